// Video mode set-up per display mode and chipset, and the Screen it establishes.
#pragma once
#include <cstdint>

struct ScreenRecord {
    int16_t max_x, max_y;  // last column and row of the current display mode
    int16_t row_bytes;     // bytes per row of a banked 256-colour mode
};
extern ScreenRecord Screen;

int16_t SetDisplayMode();    // 1, or -1 after "Error in VGA Init"
void SetHerculesGraphics();  // 720 x 348 graphics through the CRT controller (page not cleared)
