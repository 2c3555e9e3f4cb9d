// Palette data and optimisation: CurrentPalette, colour records, search tables.
#pragma once
#include <cstdint>

struct ColorRecord {
    uint16_t code;
    uint16_t count;
    uint8_t default_slot;
    uint8_t red, green, blue;
};
struct KeyEntry {
    uint8_t index;
    int16_t key;
};

extern uint8_t CurrentPalette[256][3];
extern const uint8_t DefaultPalette[256][3];
extern ColorRecord ColorRecords[256];
extern uint8_t PaletteMap[257];
extern KeyEntry HueTable[256], SaturationTable[256], ValueTable[256];

int OptimizePalette(int n);   // -1 interrupted
int BuildEgaPalette();        // -1 interrupted
void BuildColorRecords(int n);
void RgbToHsv(int8_t red, int8_t green, int8_t blue, int16_t* hue, int16_t* saturation, int16_t* value);
uint8_t EgaRegisterValue(int r2, int g2, int b2);
int UploadPalette(int n);
