// Pixel access on the Screen of the current display mode: per-mode dispatch, the EGA planar
// write, the banked super-VGA window and the Hercules interleave, over the in-memory adapter.
#pragma once
#include <cstdint>

void WritePixel(int16_t x, int16_t y, uint16_t value);  // outside the Screen: dropped
// A width x height block from (x0, y0), row by row, left to right: the same pixels, in the
// same order and with the same register traffic, as one WritePixel per value.
void WritePixelBlock(int16_t x0, int16_t y0, int width, int height, const uint16_t* values);
// The bits of a value that WritePixelBlock's plain store into the raster keeps for that block
// (the adapter's colours included), or -1 when its pixels need their register sequences.
int BlockStoreKeep(int16_t x0, int16_t y0, int width, int height);
uint16_t ReadPixel(int16_t x, int16_t y);               // outside the Screen: 0
// `count` pixels of row y from column x0: the same values, and the same chipset registers
// afterwards, as one ReadPixel per pixel (with the port record on, the very same traffic).
void ReadPixelRow(int16_t x0, int16_t y, int count, uint8_t* out);
void SelectBank(int bank);  // the 64 KiB window of Settings.expanded_vga, banks 0..7

// The address arithmetic of the adapters (what WritePixel and ReadPixel program).
uint16_t PlanarOffset(int16_t x, int16_t y);   // byte in segment A000h, 80 bytes a row
uint8_t PlanarMask(int16_t x);                 // graphics controller bit mask
uint32_t BankedAddress(int16_t x, int16_t y);  // linear; bank = /65536, offset = mod 65536
uint16_t HerculesOffset(int16_t x, int16_t y); // byte in segment B000h
int HerculesBit(int16_t x);                    // bit of that byte, 7 = leftmost
