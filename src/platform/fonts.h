// The VGA console fonts (8 x 8, 8 x 14, 8 x 16) in code page 437 order.
#pragma once
#include <cstdint>

struct Font {
    int height;             // 8, 14 or 16
    uint8_t glyphs[256][16];  // one byte per scan line, bit 7 the leftmost pixel
};

// Finds the three fonts in the console-font folder (VIRO_FONTDIR overrides it). Returns false
// and sets FontError() when one is missing or unreadable.
bool LoadFonts();
const char* FontError();
// 8, 14 or 16, read at its first use; a font that does not read as one ends the program with
// FontError() (status 1).
const Font& FontOfHeight(int height);
// Unicode code point of a code page 437 character.
uint32_t Cp437ToUnicode(uint8_t ch);
