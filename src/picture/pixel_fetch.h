// Pixel fetch in the 15-bit colour model: the frame memory, or the file through a row-pair cache.
#pragma once
#include <cstdint>

using Rgb15 = uint16_t;  // blue bits 0-4, green 5-9, red 10-14; bit 15 not colour

// A pixel's blue, green and red bytes (a slot of a 24- or 32-bit picture) in the 15-bit model.
inline Rgb15 Rgb15OfSlot(const uint8_t* s) {
    return static_cast<Rgb15>((s[2] & 0xF8) << 7 | (s[1] & 0xF8) << 2 | s[0] >> 3);
}

struct PixelSource {
    int32_t first_row, last_row;
    int32_t pair_pixels;
    int32_t pair_bytes;
    long data_start;  // file offset of row 0: past the header, ID and colour map, or 0 in the work file
};
extern PixelSource Source;
// Some rows of the open decoded picture were left out by its plan (each fetched row is checked).
extern bool DecodedRowsPartial;
constexpr int ROW_PAIR_BYTES = 49600;

uint16_t FetchPixel(int16_t x, int16_t y);
// FetchPixel of (x0 + k * step, y) for k = 0 .. count - 1, into out: the same values and the
// same reads of the file as one call per pixel in that order.
void FetchPixelRun(int16_t x0, int step, int count, int16_t y, uint16_t* out);
uint32_t FetchFilePixel(int16_t x, int16_t y);  // tagged: 1 raw byte, 2 16-bit, 4 24-bit
void ReadNextPair();
void RereadPairAt(int32_t y);
// Sizes the row pair for the open picture (wide pictures get a larger pair).
void SizeRowPair(int32_t bytes);
void ResetPixelFetch();  // the row pair, its buffers and the fetch's memory as a fresh start has them
uint8_t* RowPairData();
void SettleRowPair();  // the pair whole, before its file is closed
