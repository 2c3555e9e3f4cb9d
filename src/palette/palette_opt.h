// Palette data and optimisation: CurrentPalette, colour records, search tables.
#pragma once
#include <cstdint>

#include "display/rect.h"
#include "picture/picture_formats.h"

struct ColorRecord {
    uint16_t code;         // slot number; in the EGA histogram the colour code rrggbb
    uint16_t count;        // occurrences of that EGA code (EGA histogram only)
    uint8_t default_slot;  // position in the standard 16 colours, 63 for none
    uint8_t red, green, blue;
};
struct KeyEntry {
    uint8_t index;  // palette index
    int16_t key;    // its hue, saturation or value
};
struct SelectionSlot {
    uint16_t color;  // Rgb15; EMPTY_SLOT when unused
    uint16_t count;
};
constexpr uint16_t EMPTY_SLOT = 0xFFFF;

extern uint8_t CurrentPalette[256][3];         // what the DAC holds, 6-bit components
extern const uint8_t DefaultPalette[256][3];   // the VGA BIOS default with white at 255
extern ColorRecord ColorRecords[256];          // per slot: colour for the nearest-colour search
extern uint8_t PaletteMap[257];                // slot -> register value (EGA) or slot; [16] border
extern KeyEntry HueTable[256], SaturationTable[256], ValueTable[256];  // sorted by key
extern uint16_t ColorHistogram[32768];         // OptimizePalette's counters, by Rgb15
extern SelectionSlot SelectionTable[256];      // OptimizePalette's chosen colours

// One search table unrolled for the 256-colour search: the key and the record colour of each
// entry in table order, so that a run is read as plain arrays. Entries 256.. repeat 0.. so the
// hue window p - 47 .. p + 52 is one stretch from (p - 47) mod 256.
constexpr int PACKED_ENTRIES = 256 + 99;
struct PackedTable {
    int16_t red[PACKED_ENTRIES], green[PACKED_ENTRIES], blue[PACKED_ENTRIES];
    int16_t key[PACKED_ENTRIES];
    uint8_t index[PACKED_ENTRIES];
    int16_t run_end;  // the first entry from 1 whose key is 40 or more, 255 when none is
};
extern PackedTable PackedHue, PackedSaturation, PackedValue;
extern PackedTable PackedRecords;  // ColorRecords in slot order, for a search of all 256
// Rebuilds the packed tables from the search tables and ColorRecords. BuildColorRecords and
// BuildEgaPalette call it; whatever else writes the records or tables must call it after.
void PackColorTables();
// Counts the calls of PackColorTables: whoever keeps results drawn from the records' colours
// knows by it when they may have changed.
extern uint32_t ColorRecordsVersion;

// Both count the colours of the picture's sample area (picture units), the render's SampleRect.
int OptimizePalette(int n, const Rect& sample);  // n 16 or 256; -1 interrupted
// BuildEgaPalette counts only when optimise; without, the records keep the standard colours.
int BuildEgaPalette(const Rect& sample, bool optimise);  // -1 interrupted
void BuildColorRecords(int n);

// A batch run knows before it decodes the picture which of the two counts its palette pass
// makes and over which area: the samples are then counted as the rows are decoded, and the pass
// that finds the same count of the same picture takes it instead of fetching them (the rows
// only it reads need not be kept). The result is the pass's own to the last counter.
enum class PaletteCount : uint8_t { NONE, COLOURS, EGA };  // OptimizePalette's, BuildEgaPalette's
// Marks the rows (of height, file order) the count reads ROW_COUNTED in wanted; the decoder's
// hook, or null for NONE.
const RowCount* PlanPaletteCount(PaletteCount kind, const Rect& sample, int height, uint8_t* wanted);
// The count's room, in blocks of seven events (4 MiB, 65536 blocks, unless told; 0 restores
// that). Tests make it small to reach with a small picture what millions of colours reach.
void SetPaletteCountRoom(uint32_t blocks);
void RgbToHsv(int8_t red, int8_t green, int8_t blue, int16_t* hue, int16_t* saturation, int16_t* value);
uint8_t EgaRegisterValue(int r2, int g2, int b2);  // 2-bit levels -> rgbRGB register value
int UploadPalette(int n);     // CurrentPalette 0..n-1 to DAC 0..n-1; never -1
