// The compiler's graphics library of the virtual PC: video mode by number, text position and
// text output in graphics modes, saving and restoring a screen area.
#pragma once
#include <cstddef>
#include <cstdint>

// Returns non-zero when the adapter accepts the mode (4, 6, 0Dh, 0Eh, 10h, 12h, 13h, 2, 3, 7).
int GfxSetVideoMode(int mode);
void GfxSetTextPosition(int row, int col);  // 1-based, in character cells of the mode's font
void GfxOutText(const char* text);          // drawn in the mode's highest colour on colour 0
void GfxDrawChar(int row, int col, uint8_t ch, uint8_t fg, uint8_t bg);  // 0-based cell
int GfxCharHeight();                        // 8 in 200-line modes, 14 in 350-line modes, else 16
size_t GfxImageSize(int x1, int y1, int x2, int y2);
void GfxGetImage(int x1, int y1, int x2, int y2, uint8_t* buffer, size_t buffer_size);
void GfxPutImage(int x, int y, const uint8_t* buffer);  // replace mode (PSET)
