// What a writer is given: where the rendered picture lies on the screen, the mode and colours
// it was drawn in, and the file to write. The caller fills it from the render state; a writer
// reads the region's pixels from the screen and no other state.
#pragma once
#include <cstdint>

#include "display/display_modes.h"

// A rectangle of screen pixels.
struct ScreenRegion {
    int16_t left, top;
    int16_t width, height;  // 0 when nothing is there
};

struct OutputPicture {
    const char* file;  // the finished path, created as it stands
    DisplayMode mode;
    Chipset chipset;              // the super-VGA modes' (PIK's mode word)
    uint8_t bios_mode;            // the video BIOS's mode number while the picture is shown
    ScreenRegion screen;          // the whole screen of the mode (PIK dumps it)
    ScreenRegion region;          // the rendered picture (GIF, PCX and PNG write it)
    int16_t colors;               // the mode's colours: the entries of the tables below
    uint8_t color_table[256][3];  // the picture's colours, 8-bit (GIF's colour table)
    uint8_t shown[256][3];        // the colours the adapter shows for each value (PNG's palette)
    uint8_t registers[17];        // the palette registers and the border (PIK)
    uint8_t dac[256][3];          // the DAC's colour table, 6-bit (PIK)
};
