// The "Alternate Palette Selection" screen: shuffling the 16 colours of the 16-colour modes
// through PixelValueMap entries 0..15.
#pragma once
#include <cstdint>

extern int16_t PaletteScreenActive;  // flag: the screen is up and receives every click
void ShowPaletteBox();       // the control screen's "  SHUFFLE  " / "EGA PALETTE" box
void OpenPaletteScreen();
void PaletteScreenClick(int x, int y);  // pointer-space pixels
void ResetPaletteMap();      // entries 0..15 = 0..15
void ClosePaletteScreen();   // back to the control screen
