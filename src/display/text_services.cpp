#include "display/text_services.h"

#include "control/settings.h"
#include "platform/mouse.h"
#include "platform/toolkit.h"

void Beep() {
    Tone(400, 2);
    Tone(600, 4);
}

void MouseCall(int16_t* ax, int16_t* bx, int16_t* cx, int16_t* dx) { MouseInt33(*ax, *bx, *cx, *dx); }

void HideMouse() {
    if (!Settings.has_mouse) return;
    int16_t ax = MOUSE_HIDE_CURSOR, bx = 0, cx = 0, dx = 0;
    MouseCall(&ax, &bx, &cx, &dx);
}

void ShowMouse() {
    if (!Settings.has_mouse) return;
    int16_t ax = MOUSE_SHOW_CURSOR, bx = 0, cx = 0, dx = 0;
    MouseCall(&ax, &bx, &cx, &dx);
}

void SetMouseLimits() {
    if (!Settings.has_mouse) return;
    int16_t ax = MOUSE_SET_X_RANGE, bx = 0, cx = 0, dx = 632;
    MouseCall(&ax, &bx, &cx, &dx);
    ax = MOUSE_SET_Y_RANGE, bx = 0, cx = 0, dx = 192;
    MouseCall(&ax, &bx, &cx, &dx);
}

void ResetMouse() {
    if (!Settings.has_mouse) return;
    int16_t ax = MOUSE_RESET, bx = 0, cx = 0, dx = 0;
    MouseCall(&ax, &bx, &cx, &dx);
}

void ReinitMouse() {
    if (!Settings.has_mouse) return;
    ResetMouse();
    // The software cursor: screen mask 0000h, cursor mask 7F18h.
    int16_t ax = MOUSE_SET_TEXT_CURSOR, bx = 0, cx = 0x0000, dx = 0x7F18;
    MouseCall(&ax, &bx, &cx, &dx);
}

void SetMousePosition(int x, int y) {
    if (!Settings.has_mouse) return;
    int16_t ax = MOUSE_SET_POSITION, bx = 0, cx = static_cast<int16_t>(x), dx = static_cast<int16_t>(y);
    MouseCall(&ax, &bx, &cx, &dx);
}

int MouseLeftPresses() {
    if (!Settings.has_mouse) return 0;
    int16_t ax = MOUSE_GET_PRESSES, bx = 0, cx = 0, dx = 0;
    MouseCall(&ax, &bx, &cx, &dx);
    return bx;
}
