// Hue, saturation and value adjustment of the shown palette, and the negative.
#pragma once
#include <cstdint>

extern int16_t NegativeOn;
void BeginPaletteAdjustment();
void AdjustPalette(int16_t hue_step, int16_t saturation_step, int16_t value_step);
void RestorePalette();
void NegatePalette();
