// The mouse driver (INT 33h) of the virtual PC on a 640 x 200 pointer space.
#pragma once
#include <cstdint>

// Functions 0 to 11 through four in/out words, as the driver interface passes them. The
// wheel, as later drivers added it: function 11h answers AX = 574Dh, CX bit 0 (a wheel) and
// turns the wheel report on until the next reset; function 3 then gives in BH the notches
// turned since it last did (signed; negative is away from the person, "up").
// The driver's functions, by the number in AX.
enum : int16_t {
    MOUSE_RESET = 0,             // answers MOUSE_PRESENT in AX and the buttons in BX
    MOUSE_SHOW_CURSOR = 1,
    MOUSE_HIDE_CURSOR = 2,
    MOUSE_GET_STATUS = 3,        // buttons in BX, position in CX, DX
    MOUSE_SET_POSITION = 4,
    MOUSE_GET_PRESSES = 5,       // of button BX: count in BX, last press in CX, DX
    MOUSE_GET_RELEASES = 6,
    MOUSE_SET_X_RANGE = 7,
    MOUSE_SET_Y_RANGE = 8,
    MOUSE_SET_TEXT_CURSOR = 10,  // screen mask in CX, cursor mask in DX
    MOUSE_READ_MOTION = 11,      // mickeys since the last call in CX, DX
    MOUSE_WHEEL_API = 0x11,
};
constexpr int16_t MOUSE_PRESENT = -1;  // the reset's answer where a driver is installed
void MouseInt33(int16_t& ax, int16_t& bx, int16_t& cx, int16_t& dx);

// Hardware side, fed by the front end.
void MouseInstall(bool present);     // whether a driver answers the reset
bool MouseInstalled();
void MouseHwMoveTo(int x, int y);    // absolute position in pointer-space pixels
void MouseHwMickeys(int dx, int dy); // motion counts
void MouseHwButton(bool left_down);
void MouseHwWheel(int notches);     // positive: towards the person
struct MouseView {                   // what the front end needs to draw the text cursor
    bool visible;
    int x, y;
    uint16_t screen_mask, cursor_mask;
};
MouseView MouseState();
