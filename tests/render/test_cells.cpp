/*
 * Tests the steps from picture pixels to screen pixels one at a time: sampling into 6-bit
 * components, reduction to CGA entries by thresholds, and writing a cell's entries through
 * PixelValueMap. Each step gets hand-made input, not the output of the step before it.
 * SamplePixels and WriteCell depend on global settings and on the open picture or screen, so their
 * tests run on a fixture, while CgaCell is called without one.
 */
#include <gtest/gtest.h>

#include "render/cells.h"
#include "render_fixture.h"

namespace {

struct CellTest : RenderFixture {};

TEST_F(CellTest, SamplesAreDoubledOrSummedAndBrightened) {
    Open(Picture(2, 1, [](int x, int, uint8_t* p) {
        if (x == 0) { p[0] = 255; p[1] = 255; p[2] = 255; }   // 7FFFh
        else { p[0] = 8; p[1] = 80; p[2] = 248; }             // 5-bit 1, 10, 31
    }));
    uint8_t r, g, b;
    SamplePixels(1, &r, &g, &b, 0, 0);
    EXPECT_EQ(r, 62); EXPECT_EQ(g, 62); EXPECT_EQ(b, 62);
    // Kind 2 adds the right neighbour's 5-bit values: 31 + 1 = 32, 31 + 10 = 41, 31 + 31 = 62.
    // Kind 1 doubles the single pixel, so white gives 62, not 63.
    SamplePixels(2, &r, &g, &b, 0, 0);
    EXPECT_EQ(r, 32); EXPECT_EQ(g, 41); EXPECT_EQ(b, 62);
    SamplePixels(2, &r, &g, &b, 1, 0);  // the right neighbour is off the picture: black
    EXPECT_EQ(r, 1); EXPECT_EQ(g, 10); EXPECT_EQ(b, 31);
    // White already stands at 62, so brightening can lift it only to 63, the top of the 6-bit
    // range.
    Settings.bright_adjustment = 4;
    SamplePixels(1, &r, &g, &b, 0, 0);
    EXPECT_EQ(r, 63); EXPECT_EQ(g, 63); EXPECT_EQ(b, 63);
}

TEST_F(CellTest, UnknownSampleKindSaysSoAndKeepsTheOutputs) {
    Open(Solid(2, 2, 255, 255, 255));
    uint8_t r = 5, g = 6, b = 7;
    testing::internal::CaptureStdout();
    SamplePixels(3, &r, &g, &b, 0, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error in number of pixels to read\n");
    EXPECT_EQ(r, 5); EXPECT_EQ(g, 6); EXPECT_EQ(b, 7);
}

TEST(CgaCell, ThresholdsMustBeExceeded) {
    struct Case { int n; uint8_t r, g; uint8_t want[3]; };
    // Red above a threshold adds 2 to the entry and green adds 1; blue is 31 throughout and adds
    // nothing. For n = 2, r = 12 and g = 21 both exceed 11, giving 3, but neither exceeds 21,
    // giving 0.
    const Case cases[] = {
        {2, 11, 22, {1, 1}},    // r = 11 does not count, g = 22 passes both
        {2, 12, 21, {3, 0}},    // g = 21 passes 11 only
        {3, 31, 0, {2, 2, 2}},
        {3, 9, 17, {3, 1, 0}},
        {3, 24, 24, {3, 3, 0}},
    };
    for (const Case& c : cases) {
        uint8_t cell[8] = {9, 9, 9, 9, 9, 9, 9, 9};
        CgaCell(c.n, c.r, c.g, 31, cell);
        for (int i = 0; i < c.n; ++i) EXPECT_EQ(cell[i], c.want[i]) << "n " << c.n << " entry " << i;
        // The 9 behind the last entry must survive: no more than n entries may be written.
        EXPECT_EQ(cell[c.n], 9);
    }
}

struct WriteCellTest : RenderFixture {
    void SetUp() override {
        RenderFixture::SetUp();
        Settings.display_mode = 5;
        ASSERT_EQ(SetDisplayMode(), 1);
        // The offset of 10 tells a written entry 0 from a blank pixel, which reads 0.
        for (int i = 0; i < 8; ++i) PixelValueMap[i] = static_cast<uint16_t>(10 + i);
    }
    // The entries (value - 10) of the cell's rows, left to right, "/" between rows.
    static std::string Seen(int16_t x0, int16_t row, int w, int h) {
        std::string s;
        for (int dy = 0; dy < h; ++dy) {
            if (dy) s += '/';
            for (int dx = 0; dx < w; ++dx)
                s += static_cast<char>('0' + ReadPixel(static_cast<int16_t>(x0 + dx), static_cast<int16_t>(row + dy)) - 10);
        }
        return s;
    }
};

TEST_F(WriteCellTest, LayoutsPerTypeAndRow) {
    const uint8_t cell[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    struct Case { int type, w, h; const char* by_row[3]; };
    const Case cases[] = {
        {1, 1, 1, {"0", "0", "0"}},
        {2, 2, 1, {"01", "10", "01"}},
        {3, 3, 1, {"012", "210", "201"}},
        {4, 2, 2, {"23/01", "01/23", "32/10"}},
        {6, 3, 2, {"042/315", "402/153", "420/315"}},
        {8, 4, 2, {"0246/7513", "0246/7513", "0246/7513"}},
    };
    for (const Case& c : cases)
        for (int16_t row = 6; row < 9; ++row) {  // 6 mod 3 = 0
            int16_t x = 20;
            WriteCell(&x, row, cell, c.type);
            EXPECT_EQ(x, 20 + c.w);
            // Two-row cells overlap the next row tried, so each is read back before the next
            // write.
            EXPECT_EQ(Seen(20, row, c.w, c.h), c.by_row[row - 6]) << "type " << c.type << " row " << row;
        }
}

TEST_F(WriteCellTest, WorkedExamplesAndTheShuffledMap) {
    const uint8_t cell[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    int16_t x = 0;
    WriteCell(&x, 7, cell, 3);
    EXPECT_EQ(Seen(0, 7, 3, 1), "210");
    x = 0;
    WriteCell(&x, 8, cell, 4);
    EXPECT_EQ(Seen(0, 8, 2, 2), "32/10");
    PixelValueMap[3] = 10 + 6;  // a shuffled entry 3
    x = 0;
    WriteCell(&x, 30, cell, 4);
    EXPECT_EQ(Seen(0, 30, 2, 2), "26/01");
}

TEST_F(WriteCellTest, OtherTypesWriteNothing) {
    const uint8_t cell[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    for (int type : {0, 5, 7, 9, -1}) {
        int16_t x = 4;
        WriteCell(&x, 0, cell, type);
        EXPECT_EQ(x, 4);
    }
    for (int i = 0; i < 20; ++i) EXPECT_EQ(ReadPixel(static_cast<int16_t>(i), 0), 0);
}

}  // namespace
