#include "display/text_services.h"

#include "control/settings.h"
#include "platform/mouse.h"
#include "platform/toolkit.h"

void Beep() {
    Tone(400, 2);
    Tone(600, 4);
}

void MouseCall(int16_t* ax, int16_t* bx, int16_t* cx, int16_t* dx) { MouseInt33(*ax, *bx, *cx, *dx); }

namespace {
// One driver function when a mouse is present; BX as the driver left it (0 without a mouse).
int16_t MouseFunction(int16_t function, int16_t cx = 0, int16_t dx = 0) {
    if (!Settings.has_mouse) return 0;
    int16_t ax = function, bx = 0;
    MouseCall(&ax, &bx, &cx, &dx);
    return bx;
}
}  // namespace

void HideMouse() { MouseFunction(MOUSE_HIDE_CURSOR); }

void ShowMouse() { MouseFunction(MOUSE_SHOW_CURSOR); }

void SetMouseLimits() {
    MouseFunction(MOUSE_SET_X_RANGE, 0, 632);
    MouseFunction(MOUSE_SET_Y_RANGE, 0, 192);
}

void ResetMouse() { MouseFunction(MOUSE_RESET); }

void ReinitMouse() {
    ResetMouse();
    MouseFunction(MOUSE_SET_TEXT_CURSOR, 0x0000, 0x7F18);  // software cursor: screen mask 0000h, cursor mask 7F18h
}

void SetMousePosition(int x, int y) {
    MouseFunction(MOUSE_SET_POSITION, static_cast<int16_t>(x), static_cast<int16_t>(y));
}

int MouseLeftPresses() { return MouseFunction(MOUSE_GET_PRESSES); }
