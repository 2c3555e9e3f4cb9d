// The mouse driver (INT 33h) of the virtual PC on a 640 x 200 pointer space.
#pragma once
#include <cstdint>

// Functions 0 to 11 through four in/out words, as the driver interface passes them. The
// wheel, as later drivers added it: function 11h answers AX = 574Dh, CX bit 0 (a wheel) and
// turns the wheel report on until the next reset; function 3 then gives in BH the notches
// turned since it last did (signed; negative is away from the person, "up").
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
