// Sampling, the CGA threshold cell, and the cell layouts that write screen pixels.
#pragma once
#include <cstdint>

// Hercules brightness levels 0..6: six entries each, 0 dark, 1 lit (cell type 6 order).
extern const uint8_t HercPatterns[7][6];

// Three 6-bit components of picture pixel (x, y) (kind 1) or of it plus its right
// neighbour (kind 2), brightness applied.
void SamplePixels(int kind, uint8_t* r, uint8_t* g, uint8_t* b, int16_t x, int16_t y);
// The 4-colour threshold cell of n = 2 or 3 entries from halved components (0..31).
void CgaCell(int n, uint8_t r, uint8_t g, uint8_t b, uint8_t* cell);
// Lays the cell out at (cursor_x, row) in the arrangement of its type and the row, through
// PixelValueMap; advances cursor_x by the cell width. Types 1, 2, 3, 4, 6, 8.
void WriteCell(int16_t* cursor_x, int16_t row, const uint8_t* cell, int type);
