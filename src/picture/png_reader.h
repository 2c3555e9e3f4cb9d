// PNG pictures through libpng: every colour type and depth, interlaced or not, alpha
// composited over black, 16-bit samples cut to their high byte.
#pragma once
#include <cstdint>

// A PNG is built up in 4-byte slots: an interlaced one keeps its RGBA there between passes.
constexpr int PNG_SLOT_BYTES = 4;

int ReadPngSize(int file, uint32_t* width, uint32_t* height);  // 0 or -1
int DecodePng(int file, int width, int height);     // 0, -1, -2 (see DecodedFormat)
int PngRowOrder(int file);  // see DecodedFormat: from the top, unless interlaced
