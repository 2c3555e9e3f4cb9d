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

struct RenderCursorRecord {
    int16_t x;
    int16_t row;
};
extern RenderCursorRecord RenderCursor;
extern uint16_t PixelValueMap[256];

int16_t RenderPicture();  // 0, 1 abort, 99 save now, -1 palette preparation interrupted
