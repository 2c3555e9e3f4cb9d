// Video mode set-up per display mode and chipset.
#pragma once
#include <cstdint>

struct ScreenRecord {
    int16_t max_x, max_y;
    int16_t row_bytes;
};
extern ScreenRecord Screen;

int16_t SetDisplayMode();  // 1, or -1 after "Error in VGA Init"
