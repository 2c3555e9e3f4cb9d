// The render driver and the display-mode table.
#pragma once
#include <cstdint>

struct DisplayModeInfo {
    const char* label;   // 14-byte slot text of the control screen
    const char* adapter;
    int16_t width, height;
    int16_t colors;
};
constexpr int DISPLAY_MODES = 11;
extern const DisplayModeInfo DisplayModes[DISPLAY_MODES];

// The PCX toolkit's display type of a display mode on a chipset; -1 where there is none.
int PcxDisplayType(int mode, int chipset);

struct RenderCursorRecord {
    int16_t x;    // column where the next cell starts
    int16_t row;  // screen row of the cell row being drawn; moves up from the bottom
};
extern RenderCursorRecord RenderCursor;
extern uint16_t PixelValueMap[256];  // logical colour -> pixel value; 0..15 carry the EGA shuffle

int16_t RenderPicture();  // 0, 1 abort, 99 save now, -1 palette preparation interrupted
