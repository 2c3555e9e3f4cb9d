// The "Alternate Palette Selection" screen: shuffling the 16 colours of the 16-colour modes.
#pragma once
#include <cstdint>

extern int16_t PaletteScreenActive;
void ShowPaletteBox();
void OpenPaletteScreen();
void PaletteScreenClick(int x, int y);
void ResetPaletteMap();
void ClosePaletteScreen();
