#include <cmath>

#include "platform/frontend/monitor.h"
#include "platform/frontend/window_display.h"
#include "platform/mouse.h"
#include "platform/video.h"

namespace {

// Where the last mickey count was taken: the window and the position in mickeys.
Uint32 mickey_window = 0;
long mickey_x = 0, mickey_y = 0;
bool left_down = false;
bool host_cursor_hidden = false;

// Window coordinates (points) to renderer pixels.
void ToPixels(const Monitor& m, int x, int y, double* px, double* py) {
    int ww = 1, wh = 1, ow = 1, oh = 1;
    SDL_GetWindowSize(m.window, &ww, &wh);
    SDL_GetRendererOutputSize(m.renderer, &ow, &oh);
    *px = ww > 0 ? x * static_cast<double>(ow) / ww : x;
    *py = wh > 0 ? y * static_cast<double>(oh) / wh : y;
}

void MoveTo(int x, int y) {
    double px, py;
    ToPixels(pc, x, y, &px, &py);
    int mx = static_cast<int>((px - pc.picture.x) * 640 / pc.picture.w);
    int my = static_cast<int>((py - pc.picture.y) * 200 / pc.picture.h);
    MouseHwMoveTo(mx < 0 ? 0 : mx > 639 ? 639 : mx, my < 0 ? 0 : my > 199 ? 199 : my);
}

// Motion counts: over the PC's monitor the driver's default of 8 mickeys per 8 pixels
// across and 16 per 8 pixels down; over the card's monitor one mickey per frame unit, so
// the markers drawn there follow the pointer. Counted from positions, so that no fraction
// is lost between events; entering a window or resizing it starts afresh.
// SDL reports the pointer leaving a window as a motion to the nearest edge pixel. The
// pointer is beyond it by then: that jump is no motion the mouse made on this monitor.
bool LeftThroughEdge(const Monitor& m, int x, int y) {
    int w = 0, h = 0;
    SDL_GetWindowSize(m.window, &w, &h);
    if (x > 0 && y > 0 && x < w - 1 && y < h - 1) return false;
    int gx = 0, gy = 0, wx = 0, wy = 0;
    SDL_GetGlobalMouseState(&gx, &gy);
    SDL_GetWindowPosition(m.window, &wx, &wy);
    return gx < wx || gy < wy || gx >= wx + w || gy >= wy + h;
}

void Mickeys(const Monitor& m, int x, int y) {
    if (LeftThroughEdge(m, x, y)) {
        mickey_window = 0;
        return;
    }
    double px, py;
    ToPixels(m, x, y, &px, &py);
    const bool on_card = &m == &card;
    double sx = (on_card ? CARD_MONITOR_W : 640.0) / m.picture.w;
    double sy = (on_card ? CardMonitorLines() : 400.0) / m.picture.h;
    long mx = static_cast<long>(std::floor(px * sx)), my = static_cast<long>(std::floor(py * sy));
    if (mickey_window == m.id && (mx != mickey_x || my != mickey_y))
        MouseHwMickeys(static_cast<int>(mx - mickey_x), static_cast<int>(my - mickey_y));
    mickey_window = m.id;
    mickey_x = mx;
    mickey_y = my;
}

void Button(bool down) {
    if (down == left_down) return;
    left_down = down;
    MouseHwButton(down);
}

}  // namespace

void MouseEvent(const SDL_Event& e) {
    if (!MouseInstalled()) return;
    switch (e.type) {
        case SDL_MOUSEMOTION: {
            Monitor* m = MonitorOf(e.motion.windowID);
            if (!m) break;
            if (m == &pc) MoveTo(e.motion.x, e.motion.y);
            Mickeys(*m, e.motion.x, e.motion.y);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.button != SDL_BUTTON_LEFT) break;
            if (MonitorOf(e.button.windowID) == &pc) MoveTo(e.button.x, e.button.y);
            Button(e.type == SDL_MOUSEBUTTONDOWN);
            break;
        case SDL_MOUSEWHEEL: {
            if (MonitorOf(e.wheel.windowID) != &pc) break;
            // SDL counts away from the person as positive (unless the desktop flips it).
            int notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? e.wheel.y : -e.wheel.y;
            if (notches) MouseHwWheel(notches);
            break;
        }
        default: break;
    }
}

void MouseFocusLost() { Button(false); }

void MouseLeftWindow(const Monitor& m) {
    if (mickey_window == m.id) mickey_window = 0;
}

void MouseRescaled() { mickey_window = 0; }

void MouseStart() {
    left_down = false;
    mickey_window = 0;
}

void UpdateHostCursor() {
    bool hide = MouseInstalled() && MouseState().visible && VideoIsText() && pc.window &&
                SDL_GetMouseFocus() == pc.window;
    if (hide != host_cursor_hidden) {
        SDL_ShowCursor(hide ? SDL_DISABLE : SDL_ENABLE);
        host_cursor_hidden = hide;
    }
}

void RestoreHostCursor() {
    if (host_cursor_hidden) SDL_ShowCursor(SDL_ENABLE);
    host_cursor_hidden = false;
}
