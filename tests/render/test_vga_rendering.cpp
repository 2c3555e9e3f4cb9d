#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "palette/palette_opt.h"
#include "render/cells.h"
#include "render/error_diffusion.h"
#include "render/row_renderers.h"
#include "render_fixture.h"

namespace {

// The 256-colour modes on the 64-gray ramp: the search answers (R + G + B) / 3, so every
// pixel value can be derived by hand from the picture.
struct VgaRenderTest : RenderFixture {
    void SetUp() override {
        RenderFixture::SetUp();
        Settings.optimize_palette = OFF;
        Settings.color_option = VGA_64_GRAYS;
    }
    void OpenRows(const std::function<bool(int)>& white) {
        Open(Picture(256, 200, [&](int, int y, uint8_t* p) { p[0] = p[1] = p[2] = white(y) ? 255 : 0; }));
    }
    static std::vector<int> Rows(int from, int down_to) {
        std::vector<int> v;
        for (int r = from; r >= down_to; --r) v.push_back(r);
        return v;
    }
};

TEST_F(VgaRenderTest, Mode5InsertsABlendAfterEveryFourColumns) {
    // Gray 5-bit level x mod 32: the sample of column x is 2 (x mod 32).
    Open(Picture(256, 200, [](int x, int, uint8_t* p) { p[0] = p[1] = p[2] = static_cast<uint8_t>((x % 32) << 3); }));
    Settings.display_mode = 5;
    ASSERT_EQ(RenderPicture(), 0);
    // The blend of 8 and 10 is 9, whose colour key (4, 4, 4) the cache already holds from 8.
    const int want[] = {0, 2, 4, 6, 8, /*blend*/ 8, 10, 12, 14, 16, /*blend of 16, 18*/ 16, 18, 20};
    for (int i = 0; i < 13; ++i) EXPECT_EQ(ReadPixel(static_cast<int16_t>(i), 199), want[i]) << i;
    // Column 252 (level 28 -> 56) lands on 314, its blend on 315, columns 253..255 on 316..318.
    EXPECT_EQ(ReadPixel(314, 199), 56);
    EXPECT_EQ(ReadPixel(315, 199), 56);
    EXPECT_EQ(ReadPixel(318, 199), 62);
    EXPECT_EQ(ReadPixel(319, 199), 62);  // the tail repeats entry 0
    EXPECT_EQ(RenderCursor.x, 320);
    EXPECT_EQ(RenderCursor.row, 0);  // 199 frame rows from row 199
    EXPECT_EQ(ReadPixel(1, 1), 2);
    EXPECT_EQ(ReadPixel(1, 0), 0);
    // The ramp is in the DAC, all 256 entries.
    for (int j : {0, 31, 63}) {
        EXPECT_EQ(Video.dac[j][0], j);
        EXPECT_EQ(Video.dac[64 + j][2], j);
    }
}

TEST_F(VgaRenderTest, DiffusedErrorFeedsTheNextCellAndTheRowBelow) {
    // Constant (20, 0, 0): nearest gray 6; the residual 14 x S = 140 sends 70 to the right.
    Open(Solid(256, 200, 10 << 3, 0, 0));
    Settings.display_mode = 5;
    Settings.diffusion_adjustment = 10;
    ASSERT_EQ(RenderPicture(), 0);
    EXPECT_EQ(ReadPixel(0, 199), 6);
    EXPECT_EQ(ReadPixel(1, 199), 7);  // R = 20 + (70 >> 5) = 22, green -30 >> 5 clamps to 0
    EXPECT_EQ(ReadPixel(2, 199), 7);
    EXPECT_EQ(ReadPixel(0, 198), 7);  // the row below takes the half, 70, at its own position
    // Position 1 of the second row: red -116 (140 wrapped) + 75 + 75 = 34, green and blue
    // -60 - 35 - 35 wrap to +126: (21 + 3 + 3) / 3 = 9.
    EXPECT_EQ(ReadPixel(1, 198), 9);
}

TEST_F(VgaRenderTest, ScreenRowsDrawnPerMode) {
    OpenRows([](int) { return true; });  // white: gray 62 everywhere
    struct Case { int mode; std::vector<int> rows; };
    const Case cases[] = {
        {5, Rows(199, 1)},
        {7, Rows(399, 2)},   // 199 calls from 398
        {8, Rows(479, 2)},   // 239 calls: every fifth frame row twice
        {9, Rows(599, 2)},   // 299 calls: every even frame row twice
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Settings.display_mode = static_cast<int16_t>(c.mode);
        ASSERT_EQ(RenderPicture(), 0);
        EXPECT_EQ(DrawnRows(), c.rows);
        EXPECT_EQ(ReadPixel(Screen.max_x, Screen.max_y), 62);
    }
}

TEST_F(VgaRenderTest, RepeatedFrameRowsGoOneCellRowHigher) {
    Settings.display_mode = 8;
    OpenRows([](int y) { return y == 5; });  // after 0 (twice), 1, 2, 3, 4: rows 466 and 464
    ASSERT_EQ(RenderPicture(), 0);
    EXPECT_EQ(DrawnRows(), Rows(467, 464));
    Settings.display_mode = 9;
    OpenRows([](int y) { return y == 1; });  // after 0 twice: row 594
    ASSERT_EQ(RenderPicture(), 0);
    EXPECT_EQ(DrawnRows(), Rows(595, 594));
}

TEST_F(VgaRenderTest, Mode6DoublesEveryFifthFrameRow) {
    Settings.display_mode = 6;
    Settings.color_option = VGA_16_GRAYS;  // black is entry 0, white 14 and 15
    struct Case { int frame_row; std::vector<int> rows; };
    const Case cases[] = {
        {0, Rows(479, 476)},  // 478 and once more at 476
        {1, Rows(475, 474)},
        {4, Rows(469, 468)},
        {5, Rows(467, 464)},  // 466 and 464
        {6, Rows(463, 462)},
        {199, Rows(1, 0)},    // the last frame row lands on row 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame_row);
        OpenRows([&](int y) { return y == c.frame_row; });
        ASSERT_EQ(RenderPicture(), 0);
        EXPECT_EQ(DrawnRows(), c.rows);
        for (int y : c.rows) EXPECT_NE(ReadPixel(639, static_cast<int16_t>(y)), 0) << "tail on " << y;
    }
}

TEST_F(VgaRenderTest, Mode6SixtyFourGraysMeansTheSixteenRamp) {
    Settings.display_mode = 6;
    OpenRows([](int) { return false; });
    ASSERT_EQ(RenderPicture(), 0);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(Video.dac[i][1], 4 * i + 3);
}

TEST_F(VgaRenderTest, SvgaCellsAimAtTheAverage) {
    // (30, 0, 0): the entries of an 8-entry cell each aim at what the earlier ones left over.
    Open(Solid(256, 200, 15 << 3, 0, 0));
    Settings.display_mode = 9;
    ASSERT_EQ(RenderPicture(), 0);
    // Targets of the first cell, red only (green and blue clamp to 0): 30 -> 10, then
    // 2 x 30 - 10 = 50 -> 16, then 90 - 26 = 64 -> 63 -> 21 for the rest.
    const int cell[8] = {10, 16, 21, 21, 21, 21, 21, 21};
    // Layout 8 at row 598: e0 e2 e4 e6 / e7 e5 e1 e3.
    const int top[4] = {0, 2, 4, 6}, bottom[4] = {7, 5, 1, 3};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(ReadPixel(static_cast<int16_t>(i), 598), cell[top[i]]) << i;
        EXPECT_EQ(ReadPixel(static_cast<int16_t>(i), 599), cell[bottom[i]]) << i;
    }
}

// With the skip flag mode 5 steps over one more frame row after every 6th and every 27th
// drawn row, counting from the first: after frame row 0 it goes on at 3, after 8 at 10.
TEST_F(VgaRenderTest, Mode5SkipFlagStepsOverRowsAfterDrawing) {
    PalLineSkip = -1;
    Settings.display_mode = 5;
    OpenRows([](int y) { return y == 1 || y == 2 || y == 9; });
    ASSERT_EQ(RenderPicture(), 0);
    EXPECT_TRUE(DrawnRows().empty());
    OpenRows([](int y) { return y == 3 || y == 10; });
    ASSERT_EQ(RenderPicture(), 0);
    EXPECT_EQ(DrawnRows(), (std::vector<int>{198, 192}));
}

// Where a single white frame row lands with the skip flag and PAL in the VGA modes; the
// skipped rows move no screen row.
TEST_F(VgaRenderTest, SkipFlagAndPalRowsPerMode) {
    struct Case { int mode; bool pal; int white; std::vector<int> rows; };
    const Case cases[] = {
        {6, true, 11, {}},                 // sy mod 11 = 0
        {6, true, 10, Rows(459, 456)},     // doubled after 1..9 (5 doubled): 458 and 456
        {6, true, 12, Rows(455, 454)},
        {7, false, 6, {}},                 // skip flag, P = 6
        {7, false, 7, Rows(389, 388)},     // 1..5 drawn before it
        {8, true, 11, {}},
        {8, true, 12, Rows(459, 458)},     // no repeats with the skip flag: 1..10 before it
        {9, true, 6, Rows(585, 582)},      // D = 6: 0 and 6 twice
        {9, true, 7, Rows(581, 580)},
        {9, false, 4, Rows(589, 586)},     // skip flag alone: D = 4
        {9, false, 5, Rows(585, 584)},
    };
    PalLineSkip = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " frame row " << c.white);
        Settings.pal = c.pal ? ON : OFF;
        Settings.display_mode = static_cast<int16_t>(c.mode);
        Settings.color_option = c.mode == 6 ? VGA_16_GRAYS : VGA_64_GRAYS;
        OpenRows([&](int y) { return y == c.white; });
        ASSERT_EQ(RenderPicture(), 0);
        EXPECT_EQ(DrawnRows(), c.rows);
    }
}

// Mode 5's rows as written: every sample fetched, every pixel through WriteCell, the blend
// after the pixel that brings RenderCursor.x to a multiple of 5, the tail from entry 0.
void PlainRow5(int16_t y, int16_t row) {
    uint8_t cell[8] = {};
    RenderCursor.x = 0;
    for (int16_t sx = FrameRect.left; sx <= FrameRect.right; ++sx) {
        int16_t x = MapToPicture(1, sx);
        if (x > ViewRect.right) break;
        uint8_t r, g, b;
        SamplePixels(1, &r, &g, &b, x, y);
        ReduceCell(r, g, b, cell, 1, x, 1, 256);
        WriteCell(&RenderCursor.x, row, cell, 1);
        if (RenderCursor.x % 5 == 0) {
            uint8_t r2, g2, b2;
            int16_t x2 = static_cast<int16_t>(x + 1);
            SamplePixels(1, &r2, &g2, &b2, x2, y);
            ReduceCell(static_cast<uint8_t>((r + r2) / 2), static_cast<uint8_t>((g + g2) / 2),
                       static_cast<uint8_t>((b + b2) / 2), cell, 1, x2, 1, 256);
            WriteCell(&RenderCursor.x, row, cell, 1);
        }
    }
    if (ViewRect.right == FrameRect.right && ViewRect.bottom == FrameRect.bottom && Settings.view_size != 2)
        while (RenderCursor.x <= Screen.max_x) WriteCell(&RenderCursor.x, row, cell, 1);
}

// Pictures narrower than the frame (columns repeat), as wide (the blend's right neighbour is
// the next column), wider, and the postage stamp; diffused on the default palette and with
// brightness: every pixel as the rows as written give it, on the same view and palette.
TEST_F(VgaRenderTest, Mode5RowsAreThePlainOnes) {
    struct Case { int width, height, bright, view_size; };
    const Case cases[] = {{256, 200, 0, 0}, {100, 80, 8, 0}, {512, 512, 0, 0}, {700, 300, -6, 0},
                          {320, 200, 0, 1}, {300, 250, 3, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        std::mt19937 rng(static_cast<unsigned>(c.width));
        Open(Picture(c.width, c.height, [&](int x, int y, uint8_t* p) {
            p[0] = static_cast<uint8_t>(x * 255 / c.width + rng() % 24);
            p[1] = static_cast<uint8_t>(y * 200 / c.height + rng() % 24);
            p[2] = static_cast<uint8_t>(rng() % 7 == 0 ? rng() : 128 + rng() % 40);
        }));
        Settings.display_mode = 5;
        Settings.color_option = DEFAULT_PALETTE;
        Settings.diffusion_adjustment = 10;
        Settings.bright_adjustment = static_cast<int16_t>(c.bright);
        Settings.view_size = static_cast<int16_t>(c.view_size);
        ASSERT_EQ(RenderPicture(), 0);
        const std::vector<uint8_t> fast(Video.raster, Video.raster + 320 * 200);
        const int16_t fast_x = RenderCursor.x;

        VideoClearRaster(0);
        ClearColorCache();
        ResetErrorRows();
        int16_t row = Screen.max_y;
        for (int16_t sy = FrameRect.top; sy < FrameRect.bottom && row >= 0; ++sy, --row) {
            AdvanceErrorRows();
            const int16_t y = MapToPicture(0, sy);
            if (y > ViewRect.bottom) break;
            PlainRow5(y, row);
        }
        EXPECT_EQ(fast_x, RenderCursor.x);
        int mismatches = 0;
        for (int i = 0; i < 320 * 200 && mismatches < 5; ++i)
            if (fast[i] != Video.raster[i]) {
                ++mismatches;
                ADD_FAILURE() << "pixel " << i % 320 << ", " << i / 320 << ": " << int(fast[i]) << " instead of "
                              << int(Video.raster[i]);
            }
    }
}

}  // namespace
