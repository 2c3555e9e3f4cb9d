// Hue, saturation and value adjustment of the shown palette, and the negative.
// Only CurrentPalette and the DAC change; the picture's pixels are never touched.
#pragma once
#include <cstdint>

extern uint8_t SavedPalette[256][3];  // CurrentPalette as it was when the adjustment began
extern double HsvTable[256][3];       // SavedPalette in HSV: hue 0..<360 or 361 (gray), s and v 0..1
extern double HueOffset;              // 5-degree steps, 0..72
extern double SaturationOffset;       // 1/20 steps, -20..+20
extern double ValueOffset;            // 1/20 steps, -20..+20
extern int16_t NegativeOn;            // flag: show the negative of the adjusted palette

void BeginPaletteAdjustment();  // keep CurrentPalette, build HsvTable, offsets 0, negative off
// Steps: hue any number of 5-degree steps; saturation and value +-1 one step, +-99 to the end,
// 0 no change. All three 0 re-applies the current offsets.
void AdjustPalette(int16_t hue_step, int16_t saturation_step, int16_t value_step);
void RestorePalette();  // back to SavedPalette (256 entries), offsets 0, negative off
void NegatePalette();   // entries below the adjusted count complemented and loaded

int AdjustedEntries();  // 16 in display mode 6, else 256
void PaletteToHsv(int i);  // SavedPalette entry i into HsvTable entry i
void HsvToPalette(double hue, double saturation, double value, uint8_t rgb[3]);
