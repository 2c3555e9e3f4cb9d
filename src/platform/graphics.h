// The compiler's graphics library of the virtual PC: video mode by number, text position and
// text output in graphics modes, saving and restoring a screen area.
#pragma once
#include <cstddef>
#include <cstdint>

// The video BIOS's mode numbers.
enum : uint8_t {
    BIOS_MODE_TEXT_BW80 = 0x02,     // 80 x 25 text, colour burst off
    BIOS_MODE_TEXT_CO80 = 0x03,     // 80 x 25 colour text
    BIOS_MODE_CGA_320X200 = 0x04,   // 4 colours
    BIOS_MODE_CGA_640X200 = 0x06,   // 2 colours
    BIOS_MODE_MONO_TEXT = 0x07,     // the monochrome (Hercules) adapter's text screen
    BIOS_MODE_EGA_320X200 = 0x0D,   // 16 colours
    BIOS_MODE_EGA_640X200 = 0x0E,   // 16 colours
    BIOS_MODE_EGA_640X350 = 0x10,   // 16 colours
    BIOS_MODE_VGA_640X480 = 0x12,   // 16 colours
    BIOS_MODE_VGA_320X200 = 0x13,   // 256 colours, one byte a pixel
};
// Returns non-zero when the adapter accepts the mode (one of the BIOS modes above).
int GfxSetVideoMode(int mode);
void GfxSetTextPosition(int row, int col);  // 1-based, in character cells of the mode's font
void GfxOutText(const char* text);          // drawn in the mode's highest colour on colour 0
void GfxDrawChar(int row, int col, uint8_t ch, uint8_t fg, uint8_t bg);  // 0-based cell
int GfxCharHeight();                        // 8 in 200-line modes, 14 in 350-line modes, else 16
size_t GfxImageSize(int x1, int y1, int x2, int y2);
void GfxGetImage(int x1, int y1, int x2, int y2, uint8_t* buffer, size_t buffer_size);
void GfxPutImage(int x, int y, const uint8_t* buffer);  // replace mode (PSET)
