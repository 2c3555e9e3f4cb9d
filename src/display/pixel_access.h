// Pixel access on the Screen of the current display mode.
#pragma once
#include <cstdint>

void WritePixel(int16_t x, int16_t y, uint16_t value);
uint16_t ReadPixel(int16_t x, int16_t y);
void SelectBank(int bank);
