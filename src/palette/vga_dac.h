// The VGA DAC palette sources: gray ramps, default palette, the saved colour table viro.dac.
#pragma once

int SetGrayPalette(int n);
int SetDefaultPalette();
int LoadSavedPalette();
void SavePaletteWithPrompt();
