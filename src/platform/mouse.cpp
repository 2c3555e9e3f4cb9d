#include "platform/mouse.h"

#include <algorithm>

namespace {
struct Driver {
    bool installed = false;
    int x = 0, y = 0;
    bool left = false;
    int presses = 0, press_x = 0, press_y = 0;
    int releases = 0;
    int mickey_x = 0, mickey_y = 0;
    int min_x = 0, max_x = 639, min_y = 0, max_y = 199;
    int hide_count = 1;  // the cursor starts hidden
    uint16_t screen_mask = 0x77FF, cursor_mask = 0x7700;
    bool wheel_api = false;
    int wheel = 0;
} m;
constexpr int16_t WHEEL_API_ANSWER = 0x574D;

void Clamp() {
    m.x = std::clamp(m.x, m.min_x, m.max_x);
    m.y = std::clamp(m.y, m.min_y, m.max_y);
}

void Reset() {
    bool installed = m.installed;
    bool left = m.left;
    m = Driver{};
    m.installed = installed;
    m.left = left;
    m.x = 320;
    m.y = 100;
}
}  // namespace

void MouseInt33(int16_t& ax, int16_t& bx, int16_t& cx, int16_t& dx) {
    if (!m.installed) {
        if (ax == MOUSE_RESET) ax = 0;  // no driver: the reset reports absence
        return;
    }
    switch (ax) {
        case MOUSE_RESET: Reset(); ax = MOUSE_PRESENT; bx = 2; break;
        case MOUSE_SHOW_CURSOR: if (m.hide_count > 0) --m.hide_count; break;
        case MOUSE_HIDE_CURSOR: ++m.hide_count; break;
        case MOUSE_GET_STATUS:
            bx = m.left ? 1 : 0;
            if (m.wheel_api) {
                bx = static_cast<int16_t>(bx | (static_cast<uint8_t>(std::clamp(m.wheel, -128, 127)) << 8));
                m.wheel = 0;
            }
            cx = static_cast<int16_t>(m.x); dx = static_cast<int16_t>(m.y); break;
        case MOUSE_SET_POSITION: m.x = cx; m.y = dx; Clamp(); break;
        case MOUSE_GET_PRESSES:
            if (bx == 0) {
                bx = static_cast<int16_t>(m.presses);
                cx = static_cast<int16_t>(m.press_x);
                dx = static_cast<int16_t>(m.press_y);
                m.presses = 0;
            } else {
                bx = 0;
            }
            ax = m.left ? 1 : 0;
            break;
        case MOUSE_GET_RELEASES:
            if (bx == 0) {
                bx = static_cast<int16_t>(m.releases);
                m.releases = 0;  // the count is since the last query, as for presses
            } else {
                bx = 0;
            }
            ax = m.left ? 1 : 0;
            break;
        case MOUSE_SET_X_RANGE: m.min_x = std::min(cx, dx); m.max_x = std::max(cx, dx); Clamp(); break;
        case MOUSE_SET_Y_RANGE: m.min_y = std::min(cx, dx); m.max_y = std::max(cx, dx); Clamp(); break;
        case MOUSE_SET_TEXT_CURSOR: m.screen_mask = static_cast<uint16_t>(cx); m.cursor_mask = static_cast<uint16_t>(dx); break;
        case MOUSE_READ_MOTION:
            cx = static_cast<int16_t>(m.mickey_x);
            dx = static_cast<int16_t>(m.mickey_y);
            m.mickey_x = m.mickey_y = 0;
            break;
        case MOUSE_WHEEL_API:
            if (!m.wheel_api) m.wheel = 0;
            m.wheel_api = true;
            ax = WHEEL_API_ANSWER;
            bx = 0;
            cx = 1;
            break;
        default: break;
    }
}

void MouseInstall(bool present) { m.installed = present; }
bool MouseInstalled() { return m.installed; }

void MouseHwMoveTo(int x, int y) {
    m.x = x;
    m.y = y;
    Clamp();
}

void MouseHwMickeys(int dx, int dy) {
    m.mickey_x += dx;
    m.mickey_y += dy;
}

void MouseHwButton(bool left_down) {
    if (left_down && !m.left) {
        ++m.presses;
        m.press_x = m.x;
        m.press_y = m.y;
    }
    if (!left_down && m.left) ++m.releases;
    m.left = left_down;
}

MouseView MouseState() { return {m.installed && m.hide_count == 0, m.x, m.y, m.screen_mask, m.cursor_mask}; }

void MouseHwWheel(int notches) {
    if (m.wheel_api) m.wheel = std::clamp(m.wheel + notches, -128, 127);
}
