#include "palette/palette_opt.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "control/settings.h"
#include "display/display_modes.h"
#include "display/host.h"
#include "display/program_hooks.h"
#include "display/text_mode.h"
#include "display/video_modes.h"
#include "picture/pixel_fetch.h"
#include "platform/adapter_colors.h"
#include "platform/video.h"

uint8_t CurrentPalette[256][3];
ColorRecord ColorRecords[256];
uint8_t PaletteMap[257];
KeyEntry HueTable[256], SaturationTable[256], ValueTable[256];
uint16_t ColorHistogram[32768];
SelectionSlot SelectionTable[256];
PackedTable PackedHue, PackedSaturation, PackedValue, PackedRecords;

// The VGA BIOS default 256-colour DAC, except that entry 255 is white.
const uint8_t DefaultPalette[256][3] = VGA_BIOS_DAC_TABLE(63);

namespace {

// Stable insertion sort: equal keys keep their order. The tables are at most 256 long and
// the passes must not allocate, so nothing cleverer is needed.
template <typename T, typename Before>
void StableSort(T* items, int count, Before before) {
    for (int i = 1; i < count; ++i) {
        T item = items[i];
        int j = i;
        while (j > 0 && before(item, items[j - 1])) {
            items[j] = items[j - 1];
            --j;
        }
        items[j] = item;
    }
}

int Red5(uint16_t c) { return (c >> 10) & 31; }
int Green5(uint16_t c) { return (c >> 5) & 31; }
int Blue5(uint16_t c) { return c & 31; }


// The period's selection passes test every candidate for distance against 15 standard colours
// and 256 slots. The same answer comes from looking only at the cells of the 5-bit colour
// cube within the threshold of the candidate: Occupancy counts, per cell, the slots holding
// that colour (empty slots read as 31, 31, 31) and, outside display mode 6, the halved
// standard colours 1..15.
uint16_t Occupancy[32768];
struct CubeOffset {
    int8_t dr, dg, db;
};
CubeOffset Neighbours[7 * 7 * 7];
int NeighbourCount;

void OccupancyBegin(bool mode6) {
    std::memset(Occupancy, 0, sizeof Occupancy);
    Occupancy[EMPTY_SLOT & 0x7FFF] = 256;
    if (mode6) return;
    for (int i = 1; i < 16; ++i) {
        uint16_t c = static_cast<uint16_t>((DefaultPalette[i][0] / 2) << 10 | (DefaultPalette[i][1] / 2) << 5 |
                                           (DefaultPalette[i][2] / 2));
        ++Occupancy[c];
    }
}

// The offsets closer than the threshold; thresholds stay below 37, so |d| <= 3 covers them.
void NeighboursFor(int threshold) {
    NeighbourCount = 0;
    for (int dr = -3; dr <= 3; ++dr)
        for (int dg = -3; dg <= 3; ++dg)
            for (int db = -3; db <= 3; ++db)
                if (SquareTable[dr] + SquareTable[dg] + SquareTable[db] < threshold)
                    Neighbours[NeighbourCount++] = {static_cast<int8_t>(dr), static_cast<int8_t>(dg),
                                                    static_cast<int8_t>(db)};
}

bool DistinctInCube(uint16_t c, bool mode6) {
    const int r = Red5(c), g = Green5(c), b = Blue5(c);
    if (mode6 && r + g + b <= 4) return false;
    for (int i = 0; i < NeighbourCount; ++i) {
        const int rr = r + Neighbours[i].dr, gg = g + Neighbours[i].dg, bb = b + Neighbours[i].db;
        if ((rr | gg | bb) & ~31) continue;  // outside the cube
        if (Occupancy[rr << 10 | gg << 5 | bb]) return false;
    }
    return true;
}

void PlaceInSlot(int slot, uint16_t color, uint16_t count) {
    --Occupancy[SelectionTable[slot].color & 0x7FFF];
    ++Occupancy[color & 0x7FFF];
    SelectionTable[slot] = {color, count};
}

// The slot just filled stays the weakest unless another has a smaller count; then the
// lowest-numbered slot with the smallest count.
int FindWeakest(int filled) {
    int weakest = filled;
    uint16_t least = SelectionTable[filled].count;
    for (int i = 0; i < 256; ++i)
        if (SelectionTable[i].count < least) {
            least = SelectionTable[i].count;
            weakest = i;
        }
    return weakest;
}

constexpr int SAMPLE_RUN = 1024;
uint16_t SampleRun[SAMPLE_RUN];

// Each sample's counter takes the weight while it is below 3000. In the smooth parts of a
// large picture eight neighbouring samples are often one colour: they are counted at once, as
// one by one (each adds while its counter is below 3000), instead of each waiting for the
// last one's store.
void CountOne(uint16_t& counter, int weight) {
    counter = static_cast<uint16_t>(counter + (counter < 3000 ? weight : 0));
}

void CountEight(uint16_t& counter, int weight) {
    if (counter >= 3000) return;
    int sum = counter + 8 * weight;
    // Past 3000 by a whole weight or more: the adds stopped at the one that reached 3000.
    if (sum >= 3000 + weight) sum = counter + weight * ((3000 - counter + weight - 1) / weight);
    counter = static_cast<uint16_t>(sum);
}

void CountPiece(const uint16_t* samples, int n, int weight) {
    constexpr uint64_t COLOUR_BITS = 0x7FFF7FFF7FFF7FFFull, EVERY_LANE = 0x0001000100010001ull;
    int k = 0;
    for (; k + 8 <= n; k += 8) {
        uint64_t low, high;
        std::memcpy(&low, samples + k, sizeof low);
        std::memcpy(&high, samples + k + 4, sizeof high);
        const uint64_t one = (low & 0x7FFF) * EVERY_LANE;  // one lane's colour in all four
        if (((low & COLOUR_BITS) ^ one) == 0 && ((high & COLOUR_BITS) ^ one) == 0) {
            CountEight(ColorHistogram[samples[k] & 0x7FFF], weight);
            continue;
        }
        for (int j = k; j < k + 8; ++j) CountOne(ColorHistogram[samples[j] & 0x7FFF], weight);
    }
    for (; k < n; ++k) CountOne(ColorHistogram[samples[k] & 0x7FFF], weight);
}

void CountSamples(const Rect& sample) {
    const int left = sample.left, top = sample.top;
    const int right = sample.right, bottom = sample.bottom;
    const int w = right - left - 1, h = bottom - top - 1;
    const int qx0 = left + w / 4, qx1 = right - w / 4, qy0 = top + h / 4, qy1 = bottom - h / 4;
    const int tx0 = left + w / 3, tx1 = right - w / 3, ty0 = top + h / 3, ty1 = bottom - h / 3;
    int y = top;
    if (y & 1) ++y;
    for (; y < bottom; y += 2) {
        if (y % 20 == 0) HostMessage(".");
        const bool quarter_row = y > qy0 && y < qy1, third_row = y > ty0 && y < ty1;
        // The row's samples, every second column, fetched a run at a time.
        for (int from = left + 1; from < right - 1; from += 2 * SAMPLE_RUN) {
            const int n = std::min((right - 1 - from + 1) / 2, SAMPLE_RUN);
            FetchPixelRun(static_cast<int16_t>(from), 2, n, static_cast<int16_t>(y), SampleRun);
            // A sample counts once, once more inside the middle quarter and once more inside the
            // middle third; a counter at 3000 or more takes nothing. The run is cut where the
            // weight changes, so each piece counts with one weight.
            const int cuts[4] = {qx0, qx1 - 1, tx0, tx1 - 1};  // the weight changes after these x
            int pieces = 0;
            int ends[6];
            for (int c = 0; c < 4; ++c) {
                // The first k whose x = from + 2k lies beyond the cut.
                const int k = cuts[c] < from ? 0 : (cuts[c] - from) / 2 + 1;
                ends[pieces++] = k < n ? k : n;
            }
            ends[pieces++] = n;
            std::sort(ends, ends + pieces);
            int start = 0;
            for (int p = 0; p < pieces; ++p) {
                const int end = ends[p];
                if (end <= start) continue;
                const int x = from + 2 * start;
                const int weight = 1 + (quarter_row && x > qx0 && x < qx1 ? 1 : 0) +
                                   (third_row && x > tx0 && x < tx1 ? 1 : 0);
                CountPiece(SampleRun + start, end - start, weight);
                start = end;
            }
        }
    }
}

void SelectColors(int n) {
    const bool mode6 = Settings.display_mode == VGA_640X480X16;
    for (auto& slot : SelectionTable) slot = {EMPTY_SLOT, 0};
    OccupancyBegin(mode6);
    int weakest = 0;
    int accepted = 0;
    int threshold = n == 16 ? 37 : 11;
    while (accepted < n) {
        if (threshold <= 1) break;
        --threshold;
        NeighboursFor(threshold);
        for (int c = 0; c < 32768; ++c) {
            const uint16_t count = ColorHistogram[c];
            if (!(SelectionTable[weakest].count < count)) continue;
            if (!DistinctInCube(static_cast<uint16_t>(c), mode6)) continue;
            ++accepted;
            if ((accepted - 1) % 4 == 0) HostMessage(".");
            PlaceInSlot(weakest, static_cast<uint16_t>(c), count);
            weakest = FindWeakest(weakest);
        }
    }
    StableSort(SelectionTable, 256, [](const SelectionSlot& a, const SelectionSlot& b) {
        return static_cast<int16_t>(a.count) > static_cast<int16_t>(b.count);
    });
}

void FillFromSelection(int n) {
    int first;
    if (n == 256) {
        std::memcpy(CurrentPalette, DefaultPalette, 16 * 3);
        first = 16;
    } else {
        std::memcpy(CurrentPalette, DefaultPalette, 3);
        first = 1;
    }
    for (int j = 0; j < n - first; ++j) {
        const uint16_t c = SelectionTable[j].color;
        CurrentPalette[first + j][0] = static_cast<uint8_t>(Red5(c) << 1);
        CurrentPalette[first + j][1] = static_cast<uint8_t>(Green5(c) << 1);
        CurrentPalette[first + j][2] = static_cast<uint8_t>(Blue5(c) << 1);
    }
    CurrentPalette[n - 1][0] = CurrentPalette[n - 1][1] = CurrentPalette[n - 1][2] = 63;
}

// EGA codes of the 16 standard colours, in standard order.
constexpr uint8_t StandardEgaCodes[16] = {0, 2, 8, 10, 32, 34, 36, 42, 21, 23, 29, 31, 53, 55, 61, 63};

}  // namespace

int OptimizePalette(int n, const Rect& sample) {
    n = n == 16 ? 16 : 256;
    std::memset(ColorHistogram, 0, sizeof ColorHistogram);
    HostMessage("working\n");
    CountSamples(sample);
    if (PollInterrupt() != 0) return -1;
    SelectColors(n);
    FillFromSelection(n);
    BuildColorRecords(n);
    SetDisplayMode();  // erases the progress text
    return UploadPalette(n);
}

int BuildEgaPalette(const Rect& sample, bool optimise) {
    for (int i = 0; i < 64; ++i) {
        ColorRecords[i].code = static_cast<uint16_t>(i);
        ColorRecords[i].count = 0;
        ColorRecords[i].default_slot = 63;
    }
    if (optimise) {
        // Counted apart and written back only when complete, so an interrupted build leaves
        // the records as reset.
        uint16_t counts[64] = {};
        const int left = sample.left, top = sample.top;
        const int right = sample.right, bottom = sample.bottom;
        HostMessage("working");
        for (int y = top; y < bottom - 2; y += 2) {
            HostMessage(".");
            for (int from = left; from < right - 2; from += 2 * SAMPLE_RUN) {
                const int n = std::min((right - 2 - from + 1) / 2, SAMPLE_RUN);
                FetchPixelRun(static_cast<int16_t>(from), 2, n, static_cast<int16_t>(y), SampleRun);
                for (int k = 0; k < n; ++k) {
                    const uint16_t c = SampleRun[k];
                    const int code = ((c >> 13) & 3) << 4 | ((c >> 8) & 3) << 2 | ((c >> 3) & 3);
                    // Saturates rather than wraps: a wrapped counter would drop the commonest colour.
                    if (counts[code] != 0xFFFF) ++counts[code];
                }
            }
            if (PollInterrupt() != 0) return -1;
        }
        for (int i = 0; i < 64; ++i) ColorRecords[i].count = counts[i];
        ColorRecords[0].count = 30000;  // black always makes the 16
        StableSort(ColorRecords, 64, [](const ColorRecord& a, const ColorRecord& b) { return a.count > b.count; });
        StableSort(ColorRecords, 16, [](const ColorRecord& a, const ColorRecord& b) { return a.code < b.code; });
    } else {
        for (int i = 0; i < 16; ++i) ColorRecords[StandardEgaCodes[i]].default_slot = static_cast<uint8_t>(i);
        StableSort(ColorRecords, 64,
                   [](const ColorRecord& a, const ColorRecord& b) { return a.default_slot < b.default_slot; });
    }
    for (int slot = 0; slot < 16; ++slot) {
        ColorRecord& record = ColorRecords[slot];
        const int r2 = (record.code >> 4) & 3, g2 = (record.code >> 2) & 3, b2 = record.code & 3;
        PaletteMap[slot] = EgaRegisterValue(r2, g2, b2);
        record.red = static_cast<uint8_t>(r2 * 16);
        record.green = static_cast<uint8_t>(g2 * 16);
        record.blue = static_cast<uint8_t>(b2 * 16);
    }
    PaletteMap[16] = 0;
    PackColorTables();  // the records' colours changed under the tables
    if (Settings.display_mode == EGA_640X350 && optimise) VideoSetAllPaletteRegs(PaletteMap);
    if (VideoIsText())
        ClearTextScreen();
    else
        VideoClearRaster(0);
    return 0;
}

uint8_t EgaRegisterValue(int r2, int g2, int b2) {
    static constexpr uint8_t red[4] = {0x00, 0x20, 0x04, 0x24};
    static constexpr uint8_t green[4] = {0x00, 0x10, 0x02, 0x12};
    static constexpr uint8_t blue[4] = {0x00, 0x08, 0x01, 0x09};
    return red[r2 & 3] | green[g2 & 3] | blue[b2 & 3];
}

void BuildColorRecords(int n) {
    if (n > 256) n = 256;
    for (int i = 0; i < n; ++i) {
        ColorRecord& record = ColorRecords[i];
        record.code = static_cast<uint16_t>(i);
        PaletteMap[i] = static_cast<uint8_t>(i);
        record.red = CurrentPalette[i][0] & 0x3F;
        record.green = CurrentPalette[i][1] & 0x3F;
        record.blue = CurrentPalette[i][2] & 0x3F;
        int16_t hue, saturation, value;
        RgbToHsv(static_cast<int8_t>(record.red), static_cast<int8_t>(record.green),
                 static_cast<int8_t>(record.blue), &hue, &saturation, &value);
        const uint8_t index = static_cast<uint8_t>(i);
        HueTable[i] = {index, hue};
        SaturationTable[i] = {index, saturation};
        ValueTable[i] = {index, value};
    }
    if (Settings.display_mode != VGA_640X480X16) {  // its search scans the records
        auto by_key = [](const KeyEntry& a, const KeyEntry& b) { return a.key < b.key; };
        StableSort(HueTable, 256, by_key);
        StableSort(SaturationTable, 256, by_key);
        StableSort(ValueTable, 256, by_key);
    }
    PackColorTables();
}

namespace {
void Pack(const KeyEntry* table, PackedTable* packed) {
    for (int j = 0; j < PACKED_ENTRIES; ++j) {
        const KeyEntry& entry = table[j & 255];
        const ColorRecord& record = ColorRecords[entry.index];
        packed->index[j] = entry.index;
        packed->key[j] = entry.key;
        packed->red[j] = record.red;
        packed->green[j] = record.green;
        packed->blue[j] = record.blue;
    }
    int end = 1;
    while (end <= 254 && table[end].key < 40) ++end;
    packed->run_end = static_cast<int16_t>(end);
}
}  // namespace

uint32_t ColorRecordsVersion = 0;

void PackColorTables() {
    ++ColorRecordsVersion;
    Pack(HueTable, &PackedHue);
    Pack(SaturationTable, &PackedSaturation);
    Pack(ValueTable, &PackedValue);
    for (int j = 0; j < PACKED_ENTRIES; ++j) {
        const ColorRecord& record = ColorRecords[j & 255];
        PackedRecords.index[j] = static_cast<uint8_t>(j);
        PackedRecords.key[j] = 0;
        PackedRecords.red[j] = record.red;
        PackedRecords.green[j] = record.green;
        PackedRecords.blue[j] = record.blue;
    }
    PackedRecords.run_end = 256;
}

void RgbToHsv(int8_t red, int8_t green, int8_t blue, int16_t* hue, int16_t* saturation, int16_t* value) {
    const int r = red, g = green, b = blue;
    const int max = r > g ? (r > b ? r : b) : (g > b ? g : b);
    const int min = r < g ? (r < b ? r : b) : (g < b ? g : b);
    *value = static_cast<int16_t>((max * 100) >> 6);
    *saturation = static_cast<int16_t>(max != 0 ? (max - min) * 100 / max : 0);
    if (*saturation == 0) {
        *hue = 361;  // no hue
        return;
    }
    const int d = max - min;
    const int rc = ((max - r) << 6) / d, gc = ((max - g) << 6) / d, bc = ((max - b) << 6) / d;
    int h;
    if (r == max)
        h = bc - gc;
    else if (g == max)
        h = rc - bc + 120;
    else
        h = gc - rc + 240;
    if (h < 0) h += 360;
    *hue = static_cast<int16_t>(h);
}

int UploadPalette(int n) {
    if (n < 0) n = 0;
    if (n > 256) n = 256;
    VideoSetDacBlock(0, n, &CurrentPalette[0][0]);
    return 0;
}
