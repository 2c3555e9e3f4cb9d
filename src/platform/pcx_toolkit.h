// The PCX toolkit of the virtual PC: display types, saving a screen window as a ZSoft PCX
// file, reading and writing palettes, and showing a PCX picture.
#pragma once
#include <cstdint>

int PcxSetDisplay(int type);        // select the toolkit's display type 0..21
int PcxGetDisplay();                // current type, or -6 when none is set
int PcxSaveWindow(const char* file, int left, int top, int right, int bottom, int page);  // 0 or -1
int PcxGetPalette(uint8_t* buffer);                  // the adapter palette into buffer (768 bytes)
int PcxPutFilePalette(const char* file, int type, const uint8_t* buffer);  // colour map of a file
int PcxReadFilePalette(const char* file, uint8_t* buffer);  // a file's palette; 0 or negative
int PcxShowFile(const char* file, int x, int y);             // display at a position; 0 or negative
void PcxInstallPaletteHook(uint8_t* buffer);  // 768-byte buffer kept up to date with the palette
void PcxRemovePaletteHook();
extern uint8_t PcxPaletteBuffer[768];
