// Palette optimisation, the EGA palette, the colour records and search tables, on pictures
// read through the real pixel fetch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "control/settings.h"
#include "palette/palette_opt.h"
#include "platform/video.h"
#include "render/error_diffusion.h"
#include "render/render_fixture.h"

namespace {

struct PaletteOptTest : RenderFixture {
    void SetUp() override {
        RenderFixture::SetUp();
        std::memset(CurrentPalette, 0, sizeof CurrentPalette);
        std::memset(ColorRecords, 0, sizeof ColorRecords);
    }
    // A picture of 5-bit colours, each 8-bit component the 5-bit one shifted up.
    static RgbImage Picture5(int w, int h, const std::function<uint16_t(int, int)>& rgb15) {
        return Picture(w, h, [&](int x, int y, uint8_t* p) {
            const uint16_t c = rgb15(x, y);
            p[0] = static_cast<uint8_t>(((c >> 10) & 31) << 3);
            p[1] = static_cast<uint8_t>(((c >> 5) & 31) << 3);
            p[2] = static_cast<uint8_t>((c & 31) << 3);
        });
    }
    void OpenWhole(const RgbImage& image) {
        Open(image);
        SampleRect = {0, 0, static_cast<int16_t>(image.width - 1), static_cast<int16_t>(image.height - 1)};
    }
    static uint16_t C15(int r, int g, int b) { return static_cast<uint16_t>(r << 10 | g << 5 | b); }
    static void ExpectEntry(int i, int r, int g, int b) {
        EXPECT_EQ(CurrentPalette[i][0], r) << "entry " << i;
        EXPECT_EQ(CurrentPalette[i][1], g) << "entry " << i;
        EXPECT_EQ(CurrentPalette[i][2], b) << "entry " << i;
    }
};

TEST(DefaultPalette, MatchesTheBiosTableWithWhiteAt255) {
    struct Row {
        int index, r, g, b;
    };
    const Row rows[] = {
        {0, 0, 0, 0},     {1, 0, 0, 42},     {6, 42, 21, 0},    {7, 42, 42, 42},   {8, 21, 21, 21},
        {14, 63, 63, 21}, {15, 63, 63, 63},  {16, 0, 0, 0},     {17, 5, 5, 5},     {23, 24, 24, 24},
        {31, 63, 63, 63}, {32, 0, 0, 63},    {33, 16, 0, 63},   {36, 63, 0, 63},   {40, 63, 0, 0},
        {44, 63, 63, 0},  {48, 0, 63, 0},    {52, 0, 63, 63},   {55, 0, 16, 63},   {56, 31, 31, 63},
        {57, 39, 31, 63}, {80, 45, 45, 63},  {104, 0, 0, 28},   {128, 14, 14, 28}, {152, 20, 20, 28},
        {176, 0, 0, 16},  {200, 8, 8, 16},   {224, 11, 11, 16}, {238, 13, 16, 11}, {247, 11, 12, 16},
        {248, 0, 0, 0},   {254, 0, 0, 0},    {255, 63, 63, 63},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(DefaultPalette[row.index][0], row.r) << row.index;
        EXPECT_EQ(DefaultPalette[row.index][1], row.g) << row.index;
        EXPECT_EQ(DefaultPalette[row.index][2], row.b) << row.index;
    }
}

TEST(RgbToHsv, PeriodIntegerHsv) {
    struct Row {
        int r, g, b, hue, saturation, value;
    };
    const Row rows[] = {
        {63, 0, 0, 0, 100, 98},  {0, 63, 0, 120, 100, 98}, {0, 0, 63, 240, 100, 98},
        {20, 20, 20, 361, 0, 31}, {0, 0, 0, 361, 0, 0},     {63, 63, 0, 64, 100, 98},
        {63, 0, 63, 296, 100, 98}, {0, 63, 63, 184, 100, 98}, {63, 0, 1, 358, 100, 98},
        {10, 20, 30, 208, 66, 46},
    };
    for (const Row& row : rows) {
        int16_t h, s, v;
        RgbToHsv(static_cast<int8_t>(row.r), static_cast<int8_t>(row.g), static_cast<int8_t>(row.b), &h, &s, &v);
        EXPECT_EQ(h, row.hue) << row.r << "," << row.g << "," << row.b;
        EXPECT_EQ(s, row.saturation) << row.r << "," << row.g << "," << row.b;
        EXPECT_EQ(v, row.value) << row.r << "," << row.g << "," << row.b;
    }
}

TEST(EgaRegisterValue, StandardCodesGiveTheDefaultRegisters) {
    const int codes[16] = {0, 2, 8, 10, 32, 34, 36, 42, 21, 23, 29, 31, 53, 55, 61, 63};
    const uint8_t regs[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                              0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(EgaRegisterValue(codes[i] >> 4 & 3, codes[i] >> 2 & 3, codes[i] & 3), regs[i]) << i;
}

TEST_F(PaletteOptTest, StandardEgaPaletteInStandardOrder) {
    Settings.optimize_palette = OFF;
    Settings.display_mode = 3;
    SetDisplayMode();
    VideoPutPixel(5, 5, 9);
    ASSERT_NE(BuildEgaPalette(SampleRect, Settings.optimize_palette), -1);
    const uint8_t regs[17] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38,
                              0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0};
    EXPECT_EQ(0, std::memcmp(PaletteMap, regs, 17));
    EXPECT_EQ(ColorRecords[6].code, 36);
    EXPECT_EQ(ColorRecords[6].red, 32);
    EXPECT_EQ(ColorRecords[6].green, 16);
    EXPECT_EQ(ColorRecords[6].blue, 0);
    EXPECT_EQ(ColorRecords[15].red, 48);
    EXPECT_EQ(ColorRecords[8].default_slot, 8);
    EXPECT_EQ(ColorRecords[16].default_slot, 63);
    EXPECT_EQ(ColorRecords[16].code, 1);  // the rest keep their order
    EXPECT_EQ(VideoGetPixel(5, 5), 0);    // the screen is cleared
}

TEST_F(PaletteOptTest, EgaOptimisationPutsBlackInSlot0AndLoadsTheRegistersInMode4) {
    // No black: half red (code 48), a quarter green level 2 (8), a quarter blue level 1 (1).
    OpenWhole(Picture(64, 64, [](int x, int y, uint8_t* p) {
        p[0] = x < 32 ? 255 : 0;
        p[1] = x >= 32 && y < 32 ? 128 : 0;
        p[2] = x >= 32 && y >= 32 ? 64 : 0;
    }));
    Settings.display_mode = 4;
    Settings.optimize_palette = ON;
    SetDisplayMode();
    ASSERT_NE(BuildEgaPalette(SampleRect, Settings.optimize_palette), -1);
    // Black, the three counted codes, then the uncounted ones in code order; sorted by code.
    const int codes[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 48};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(ColorRecords[i].code, codes[i]) << i;
    EXPECT_EQ(ColorRecords[0].count, 30000);
    EXPECT_EQ(ColorRecords[15].count, 31 * 16);  // x 0, 2 .. 30 on rows 0, 2 .. 60
    EXPECT_EQ(PaletteMap[15], 0x24);
    EXPECT_EQ(PaletteMap[8], 0x02);
    EXPECT_EQ(PaletteMap[1], 0x08);
    EXPECT_EQ(0, std::memcmp(Video.palette_regs, PaletteMap, 17));
}

TEST_F(PaletteOptTest, EgaOptimisationOutsideMode4LeavesTheRegisters) {
    OpenWhole(Solid(32, 32, 255, 255, 0));
    Settings.display_mode = 3;
    Settings.optimize_palette = ON;
    SetDisplayMode();
    uint8_t before[17];
    std::memcpy(before, Video.palette_regs, 17);
    ASSERT_NE(BuildEgaPalette(SampleRect, Settings.optimize_palette), -1);
    EXPECT_EQ(ColorRecords[15].code, 60);
    EXPECT_EQ(0, std::memcmp(Video.palette_regs, before, 17));
}

TEST_F(PaletteOptTest, HistogramWeighsTheCentreUpToThreeTimes) {
    OpenWhole(Solid(32, 32, 80, 160, 40));
    SampleRect = {0, 0, 20, 20};
    Settings.display_mode = 5;
    ASSERT_NE(OptimizePalette(256, SampleRect), -1);
    // Rows 0, 2 .. 18, columns 1, 3 .. 17: 90 samples; 30 inside the quarter inset (x 5..15,
    // y 6..14), 12 inside the third (x 7..13, y 8..12).
    EXPECT_EQ(ColorHistogram[C15(10, 20, 5)], 90 + 30 + 12);
}

TEST_F(PaletteOptTest, CountersStopAt3000) {
    OpenWhole(Solid(240, 240, 80, 160, 40));
    Settings.display_mode = 5;
    ASSERT_NE(OptimizePalette(256, SampleRect), -1);
    EXPECT_GE(ColorHistogram[C15(10, 20, 5)], 3000);
    EXPECT_LE(ColorHistogram[C15(10, 20, 5)], 3002);
}

// The counters against the rule counted one sample at a time: every second row and column of
// the sample rectangle, one more inside the middle quarter and one more inside the middle
// third, nothing more once a counter is at 3000. Runs of one colour of every length, a colour
// that passes 3000 under each weight, and noise.
TEST_F(PaletteOptTest, CountersAreThoseOfTheSamplesOneByOne) {
    std::mt19937 rng(7);
    // 840 x 600: the quarter is x 210..628, y 150..448; the third x 280..558, y 200..398. One
    // colour passes 3000 under each weight, in the middle of eight samples.
    const RgbImage image = Picture5(840, 600, [&](int x, int y) -> uint16_t {
        if (x < 198) return C15(10, 20, 5);                                          // weight 1
        if (x > 210 && x < 277 && y > 150 && y < 448) return C15(20, 10, 5);         // weight 2
        if (x > 280 && x < 558 && y > 200 && y < 398) return C15(5, 10, 20);         // weight 3
        if (x < 700) return (x / (1 + y % 23)) % 2 ? C15(3, 3, 3) : C15(30, 1, 9);  // runs
        return static_cast<uint16_t>(rng() & 0x7FFF);                                // noise
    });
    OpenWhole(image);
    Settings.display_mode = 5;
    ASSERT_NE(OptimizePalette(256, SampleRect), -1);
    std::vector<int> want(32768, 0);
    const int left = 0, top = 0, right = image.width - 1, bottom = image.height - 1;
    const int w = right - left - 1, h = bottom - top - 1;
    for (int y = top; y < bottom; y += 2)
        for (int x = left + 1; x < right - 1; x += 2) {
            const bool quarter = y > top + h / 4 && y < bottom - h / 4 && x > left + w / 4 && x < right - w / 4;
            const bool third = y > top + h / 3 && y < bottom - h / 3 && x > left + w / 3 && x < right - w / 3;
            const uint8_t* p = image.At(x, y);
            int& counter = want[C15(p[0] >> 3, p[1] >> 3, p[2] >> 3)];
            if (counter < 3000) counter += 1 + quarter + third;
        }
    for (uint16_t full : {C15(10, 20, 5), C15(20, 10, 5), C15(5, 10, 20)}) EXPECT_GE(want[full], 3000);
    for (int c = 0; c < 32768; ++c) ASSERT_EQ(ColorHistogram[c], want[c]) << "colour " << c;
}

TEST_F(PaletteOptTest, OneColourPictureGivesStandardColoursItAnd62Grays) {
    OpenWhole(Solid(40, 40, 80, 160, 40));
    Settings.display_mode = 5;
    testing::internal::CaptureStdout();
    ASSERT_NE(OptimizePalette(256, SampleRect), -1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind("working\n", 0), 0u);
    EXPECT_EQ(0, std::memcmp(CurrentPalette, DefaultPalette, 16 * 3));
    ExpectEntry(16, 20, 40, 10);
    for (int i = 17; i < 255; ++i) ExpectEntry(i, 62, 62, 62);
    ExpectEntry(255, 63, 63, 63);
    EXPECT_EQ(SelectionTable[0].color, C15(10, 20, 5));
    EXPECT_EQ(SelectionTable[1].color, EMPTY_SLOT);
    // The passes ran to threshold 1: the DAC holds the palette and the records are built.
    EXPECT_EQ(0, std::memcmp(Video.dac, CurrentPalette, sizeof CurrentPalette));
    EXPECT_EQ(ColorRecords[16].green, 40);
}

TEST_F(PaletteOptTest, AStandardColourNeverEnters) {
    OpenWhole(Solid(40, 40, 168, 168, 168));  // 21, 21, 21 = standard colour 7 halved
    Settings.display_mode = 5;
    ASSERT_NE(OptimizePalette(256, SampleRect), -1);
    for (int i = 16; i < 255; ++i) ExpectEntry(i, 62, 62, 62);
}

TEST_F(PaletteOptTest, Mode6KeepsNearBlackOutAndFramesWithBlackAndWhite) {
    // Bands: near black (1, 1, 2), then red, green and blue, each less counted than the last.
    OpenWhole(Picture5(64, 64, [](int, int y) {
        if (y < 16) return C15(1, 1, 2);
        if (y < 40) return C15(20, 0, 0);
        return y < 56 ? C15(0, 20, 0) : C15(0, 0, 20);
    }));
    Settings.display_mode = 6;
    for (int i = 16; i < 256; ++i) std::memset(CurrentPalette[i], 7, 3);
    ASSERT_NE(OptimizePalette(16, SampleRect), -1);
    ExpectEntry(0, 0, 0, 0);
    ExpectEntry(1, 40, 0, 0);
    ExpectEntry(2, 0, 40, 0);
    ExpectEntry(3, 0, 0, 40);
    for (int i = 4; i < 15; ++i) ExpectEntry(i, 62, 62, 62);
    ExpectEntry(15, 63, 63, 63);
    ExpectEntry(16, 7, 7, 7);  // entries past n are left
}

// The period selection in its plain form, against what OptimizePalette chose from the same
// histogram: a candidate enters when it is at least the threshold from every slot (empty
// slots are white) and, outside display mode 6, from the standard colours 1..15 of the VGA
// BIOS palette halved to 5 bits; in mode 6 a near-black candidate (r + g + b <= 4) never does.
constexpr int STANDARD5[15][3] = {{0, 0, 21},  {0, 21, 0},   {0, 21, 21},  {21, 0, 0},  {21, 0, 21},
                                  {21, 10, 0}, {21, 21, 21}, {10, 10, 10}, {10, 10, 31}, {10, 31, 10},
                                  {10, 31, 31}, {31, 10, 10}, {31, 10, 31}, {31, 31, 10}, {31, 31, 31}};

// The period's squared distance: four times the sum of the squared 5-bit differences.
int Distance5Plain(int r1, int g1, int b1, int r2, int g2, int b2) {
    return 4 * ((r1 - r2) * (r1 - r2) + (g1 - g2) * (g1 - g2) + (b1 - b2) * (b1 - b2));
}

bool PlainDistinct(uint16_t color, const SelectionSlot* table, int threshold, int mode) {
    const int r = (color >> 10) & 31, g = (color >> 5) & 31, b = color & 31;
    if (mode == 6) {
        if (r + g + b <= 4) return false;
    } else {
        for (const int* s : STANDARD5)
            if (Distance5Plain(s[0], s[1], s[2], r, g, b) < threshold) return false;
    }
    for (int i = 0; i < 256; ++i) {
        const uint16_t c = table[i].color;
        if (Distance5Plain((c >> 10) & 31, (c >> 5) & 31, c & 31, r, g, b) < threshold) return false;
    }
    return true;
}

void ReferenceSelection(int n, int mode, SelectionSlot* table) {
    for (int i = 0; i < 256; ++i) table[i] = {EMPTY_SLOT, 0};
    int weakest = 0, accepted = 0, threshold = n == 16 ? 37 : 11;
    while (accepted < n) {
        if (threshold <= 1) break;
        --threshold;
        for (int c = 0; c < 32768; ++c) {
            if (table[weakest].count < ColorHistogram[c] &&
                PlainDistinct(static_cast<uint16_t>(c), table, threshold, mode)) {
                ++accepted;
                table[weakest] = {static_cast<uint16_t>(c), ColorHistogram[c]};
                int least = weakest;
                for (int i = 0; i < 256; ++i)
                    if (table[i].count < table[least].count) least = i;
                weakest = least;
            }
        }
    }
    std::stable_sort(table, table + 256, [](const SelectionSlot& x, const SelectionSlot& y) {
        return static_cast<int16_t>(x.count) > static_cast<int16_t>(y.count);
    });
}

TEST_F(PaletteOptTest, SelectionMatchesThePlainDistinctnessTest) {
    std::mt19937 rng(7);
    struct Case {
        int mode, n, colours;
    };
    for (Case k : {Case{5, 256, 4000}, Case{5, 256, 60}, Case{6, 16, 4000}, Case{6, 16, 9}, Case{9, 256, 400}}) {
        std::vector<uint16_t> colours(static_cast<size_t>(k.colours));
        for (auto& c : colours) c = static_cast<uint16_t>(rng() & 0x7FFF);
        std::vector<uint16_t> pixels(96 * 96);
        for (auto& p : pixels) p = colours[rng() % colours.size()];
        OpenWhole(Picture5(96, 96, [&](int x, int y) { return pixels[static_cast<size_t>(y) * 96 + x]; }));
        Settings.display_mode = static_cast<int16_t>(k.mode);
        ASSERT_NE(OptimizePalette(k.n, SampleRect), -1);
        SelectionSlot expected[256];
        ReferenceSelection(k.n, k.mode, expected);
        for (int i = 0; i < 256; ++i) {
            EXPECT_EQ(SelectionTable[i].color, expected[i].color) << "mode " << k.mode << " slot " << i;
            EXPECT_EQ(SelectionTable[i].count, expected[i].count) << "mode " << k.mode << " slot " << i;
        }
        ClosePicture();
    }
}

TEST_F(PaletteOptTest, ColourRecordsMaskTheEntriesAndTheTablesSortStably) {
    std::memcpy(CurrentPalette, DefaultPalette, sizeof CurrentPalette);
    CurrentPalette[40][0] = 0x40 | 10;  // a loaded DAC may hold bits above 63
    Settings.display_mode = 5;
    BuildColorRecords(256);
    EXPECT_EQ(ColorRecords[40].red, 10);
    EXPECT_EQ(ColorRecords[40].code, 40);
    EXPECT_EQ(PaletteMap[200], 200);
    // Value 0: entries 0, 16, 248 .. 254 in index order.
    const int blacks[9] = {0, 16, 248, 249, 250, 251, 252, 253, 254};
    for (int j = 0; j < 9; ++j) {
        EXPECT_EQ(ValueTable[j].index, blacks[j]) << j;
        EXPECT_EQ(ValueTable[j].key, 0);
    }
    EXPECT_EQ(HueTable[255].key, 361);
    for (int j = 1; j < 256; ++j) {
        EXPECT_LE(HueTable[j - 1].key, HueTable[j].key);
        if (HueTable[j - 1].key == HueTable[j].key) {
            EXPECT_LT(HueTable[j - 1].index, HueTable[j].index);
        }
        EXPECT_LE(SaturationTable[j - 1].key, SaturationTable[j].key);
    }
}

TEST_F(PaletteOptTest, Mode6RecordsStayInSlotOrder) {
    std::memcpy(CurrentPalette, DefaultPalette, sizeof CurrentPalette);
    Settings.display_mode = 6;
    BuildColorRecords(16);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(ValueTable[i].index, i);
    EXPECT_EQ(HueTable[4].key, 0);  // (42, 0, 0)
}

TEST_F(PaletteOptTest, UploadLoadsTheFirstNEntries) {
    Settings.display_mode = 5;
    SetDisplayMode();
    for (int i = 0; i < 256; ++i) std::memset(CurrentPalette[i], i & 63, 3);
    CurrentPalette[3][0] = 0x7F;
    EXPECT_NE(UploadPalette(16), -1);
    EXPECT_EQ(Video.dac[3][0], 0x3F);  // the DAC keeps six bits
    EXPECT_EQ(Video.dac[15][1], 15);
    EXPECT_EQ(Video.dac[16][0], DefaultPalette[16][0]);
    EXPECT_EQ(Video.dac[17][0], DefaultPalette[17][0]);
}

}  // namespace
