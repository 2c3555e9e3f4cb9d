// The VGA DAC palette sources: gray ramps, default palette, the saved colour table viro.dac.
#pragma once

constexpr int SAVED_DAC_BYTES = 768;  // viro.dac: 256 entries of red, green, blue, no header

int SetGrayPalette(int n);      // n 16 or 64: the ramp repeated over all 256 entries
int SetDefaultPalette();        // DefaultPalette; identity palette registers in modes 4 and 6
int LoadSavedPalette();         // viro.dac, when it can be opened; 0 when it cannot
void SavePaletteWithPrompt();   // asks "Write Over Saved DAC ? (Y/N)", then writes viro.dac
bool SavedPaletteFailed();      // the last Y to that question wrote nothing (a batch run fails)
void ForgetPaletteSave();       // no save tried yet, as at the start
