// Hue, saturation and value arithmetic of the palette adjustment and the negative.
#include <gtest/gtest.h>

#include <cstring>

#include "control/program_state.h"
#include "control/settings.h"
#include "palette/palette_adjust.h"
#include "palette/palette_opt.h"
#include "platform/video.h"

namespace {

class PaletteAdjustTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetProgramState();
        Settings.display_mode = 5;
        for (int i = 0; i < 256; ++i) Set(i, i % 64, (i * 7) % 64, (i * 13) % 64);
    }
    static void Set(int i, int r, int g, int b) {
        CurrentPalette[i][0] = static_cast<uint8_t>(r);
        CurrentPalette[i][1] = static_cast<uint8_t>(g);
        CurrentPalette[i][2] = static_cast<uint8_t>(b);
    }
    static bool Equal(const uint8_t a[3], int r, int g, int b) { return a[0] == r && a[1] == g && a[2] == b; }
};

TEST_F(PaletteAdjustTest, PaletteToHsvOfPrimariesAndGrays) {
    Set(0, 63, 0, 0);
    Set(1, 0, 63, 0);
    Set(2, 0, 0, 63);
    Set(3, 63, 0, 63);   // magenta: hue 300
    Set(4, 21, 21, 21);  // gray: no hue
    Set(5, 0, 0, 0);
    BeginPaletteAdjustment();
    const double hues[] = {0, 120, 240, 300, 361, 361};
    for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(HsvTable[i][0], hues[i]) << i;
    EXPECT_DOUBLE_EQ(HsvTable[0][1], 1.0);
    EXPECT_DOUBLE_EQ(HsvTable[4][1], 0.0);
    EXPECT_DOUBLE_EQ(HsvTable[4][2], 21 / 63.0);
    EXPECT_DOUBLE_EQ(HsvTable[5][2], 0.0);
}

TEST_F(PaletteAdjustTest, RecomputingTruncatesAfterAnExtendedPrecisionProduct) {
    Set(0, 21, 21, 21);
    Set(1, 0, 0, 0);
    Set(2, 33, 33, 33);
    Set(3, 63, 63, 63);
    BeginPaletteAdjustment();
    AdjustPalette(0, 0, 0);
    EXPECT_TRUE(Equal(CurrentPalette[0], 20, 20, 20));
    EXPECT_TRUE(Equal(CurrentPalette[1], 0, 0, 0));
    EXPECT_TRUE(Equal(CurrentPalette[2], 33, 33, 33));
    EXPECT_TRUE(Equal(CurrentPalette[3], 63, 63, 63));
}

TEST_F(PaletteAdjustTest, HueOffsetWrapsOnceAtEitherEnd) {
    Set(0, 63, 0, 0);
    BeginPaletteAdjustment();
    uint8_t start[3];
    AdjustPalette(0, 0, 0);
    std::memcpy(start, CurrentPalette[0], 3);
    for (int i = 0; i < 72; ++i) AdjustPalette(1, 0, 0);
    EXPECT_EQ(HueOffset, 72);
    EXPECT_EQ(std::memcmp(CurrentPalette[0], start, 3), 0);  // 360 degrees shows the same colour
    AdjustPalette(1, 0, 0);
    EXPECT_EQ(HueOffset, 1);
    RestorePalette();
    EXPECT_EQ(HueOffset, 0);
    AdjustPalette(-24, 0, 0);
    EXPECT_EQ(HueOffset, 48);
    // Pure red turned by 48 x 5 = 240 degrees is pure blue.
    EXPECT_TRUE(Equal(CurrentPalette[0], 0, 0, 63));
    AdjustPalette(24, 0, 0);
    AdjustPalette(24, 0, 0);
    EXPECT_EQ(HueOffset, 24);  // 96 - 72
}

TEST_F(PaletteAdjustTest, SaturationAndValueOffsetsStopAtTheirEnds) {
    struct Case { int16_t steps[3]; double expected; } cases[] = {
        {{99, 1, 0}, 20}, {{-99, -1, 0}, -20}, {{1, 1, -1}, 1}, {{99, -1, 0}, 19}, {{2, -3, 98}, 0},
    };
    for (const Case& c : cases) {
        BeginPaletteAdjustment();
        for (int16_t s : c.steps) AdjustPalette(0, s, s);
        EXPECT_EQ(SaturationOffset, c.expected);
        EXPECT_EQ(ValueOffset, c.expected);
    }
}

TEST_F(PaletteAdjustTest, ValueEndsMakeBlackAndFullValue) {
    Set(0, 63, 32, 0);
    Set(1, 10, 10, 10);
    BeginPaletteAdjustment();
    AdjustPalette(0, 0, -99);
    for (int i = 0; i < 256; ++i) EXPECT_TRUE(Equal(CurrentPalette[i], 0, 0, 0)) << i;
    AdjustPalette(0, 0, 99);
    EXPECT_EQ(CurrentPalette[0][0], 63);  // the largest component of every colour at 1
    EXPECT_TRUE(Equal(CurrentPalette[1], 63, 63, 63));
}

TEST_F(PaletteAdjustTest, GraysStayGrayUnderHueAndSaturation) {
    Set(0, 40, 40, 40);
    BeginPaletteAdjustment();
    AdjustPalette(7, 99, 0);
    EXPECT_EQ(CurrentPalette[0][0], CurrentPalette[0][1]);
    EXPECT_EQ(CurrentPalette[0][1], CurrentPalette[0][2]);
    Set(1, 63, 0, 0);
    BeginPaletteAdjustment();
    AdjustPalette(0, -99, 0);  // a colour with its saturation taken away becomes a gray
    EXPECT_EQ(CurrentPalette[1][0], CurrentPalette[1][1]);
}

TEST_F(PaletteAdjustTest, NegativeTwiceAndNegativeKeptThroughAnAdjustment) {
    uint8_t before[256][3];
    std::memcpy(before, CurrentPalette, sizeof before);
    BeginPaletteAdjustment();
    NegatePalette();
    EXPECT_TRUE(Equal(CurrentPalette[1], 62, 56, 50));
    NegatePalette();
    EXPECT_EQ(std::memcmp(before, CurrentPalette, sizeof before), 0);

    Set(0, 63, 63, 63);
    BeginPaletteAdjustment();
    NegativeOn = ON;
    AdjustPalette(0, 0, 0);
    EXPECT_TRUE(Equal(CurrentPalette[0], 0, 0, 0));
}

TEST_F(PaletteAdjustTest, Mode6AdjustsSixteenEntriesAndRestoreLoadsAll) {
    Settings.display_mode = 6;
    uint8_t before[256][3];
    std::memcpy(before, CurrentPalette, sizeof before);
    BeginPaletteAdjustment();
    AdjustPalette(0, 0, -99);
    for (int i = 0; i < 16; ++i) EXPECT_TRUE(Equal(CurrentPalette[i], 0, 0, 0)) << i;
    EXPECT_EQ(std::memcmp(before[16], CurrentPalette[16], 240 * 3), 0);
    NegatePalette();
    EXPECT_EQ(std::memcmp(before[16], CurrentPalette[16], 240 * 3), 0);

    NegativeOn = ON;
    RestorePalette();
    EXPECT_EQ(std::memcmp(before, CurrentPalette, sizeof before), 0);
    EXPECT_EQ(NegativeOn, OFF);
}

TEST_F(PaletteAdjustTest, EachOperationLoadsTheDac) {
    std::memset(Video.dac, 0, sizeof Video.dac);
    UploadPalette(2);
    ASSERT_EQ(Video.dac[1][1], CurrentPalette[1][1]);  // the upload itself
    Settings.display_mode = 6;
    BeginPaletteAdjustment();
    std::memset(Video.dac, 0, sizeof Video.dac);
    AdjustPalette(0, 0, 99);
    EXPECT_EQ(std::memcmp(Video.dac, CurrentPalette, 16 * 3), 0);
    EXPECT_EQ(Video.dac[16][0], 0);  // only the 16 adjusted entries
    NegatePalette();
    EXPECT_EQ(std::memcmp(Video.dac, CurrentPalette, 16 * 3), 0);
    std::memset(Video.dac, 0, sizeof Video.dac);
    RestorePalette();
    EXPECT_EQ(std::memcmp(Video.dac, CurrentPalette, sizeof Video.dac), 0);  // all 256
}

}  // namespace
