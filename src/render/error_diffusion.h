// Error diffusion and the nearest-colour search.
#pragma once
#include <cstdint>

extern uint16_t ColorCache[32768];
void ResetErrorRows();
void AdvanceErrorRows();
void ReduceCell(uint8_t r, uint8_t g, uint8_t b, uint8_t* cell, int n, int pos, int spread, int count);
uint8_t NearestColor(uint8_t r, uint8_t g, uint8_t b, int count);
