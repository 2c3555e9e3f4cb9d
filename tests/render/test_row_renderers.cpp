#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/cells.h"
#include "render/row_renderers.h"
#include "render_fixture.h"

namespace {

struct RowRendererTest : RenderFixture {
    void SetUp() override {
        RenderFixture::SetUp();
        Settings.optimize_palette = OFF;
        Settings.color_option = DEFAULT_PALETTE;
    }
    // A whole-frame picture whose frame rows are white where `white` says, else black.
    void OpenRows(const std::function<bool(int)>& white) {
        Open(Picture(256, 200, [&](int, int y, uint8_t* p) {
            uint8_t v = white(y) ? 255 : 0;
            p[0] = p[1] = p[2] = v;
        }));
    }
    // The whole frame at scale 1, as PrepareView leaves it for a 256 x 200 picture.
    void FullFrameView() {
        ResetViewRect();
        PrepareView();
    }
    void SetMode(int mode) {
        Settings.display_mode = static_cast<int16_t>(mode);
        SetRenderVideo();
    }
    int16_t RunRow(int mode, int16_t y, int16_t row) {
        switch (mode) {
            case 0: return RowRenderer0(y, 2, row);
            case 1: return RowRenderer1(y, 1, row);
            case 2: return RowRenderer2(y, 2, row);
            case 3: return RowRenderer3(y, 1, row);
            case 4: return RowRenderer4(y, 1, row);
            case 5: return RowRenderer5(y, 1, row);
            case 6: return RowRenderer6(y, 1, 1, row);
            case 7: return RowRenderer7(y, 1, 1, row);
            case 8: return RowRenderer8(y, 1, 1, row);
            case 9: return RowRenderer9(y, 1, 1, row);
            default: return RowRenderer10(y, 1, row);
        }
    }
    static std::string RowText(int y, int from, int to) {
        std::string s;
        for (int x = from; x <= to; ++x)
            s += static_cast<char>('0' + ReadPixel(static_cast<int16_t>(x), static_cast<int16_t>(y)));
        return s;
    }
    static std::vector<int> Range(int from, int down_to) {
        std::vector<int> v;
        for (int r = from; r >= down_to; --r) v.push_back(r);
        return v;
    }
};

TEST_F(RowRendererTest, PixelsPerRowAndTheTailToTheScreenEdge) {
    OpenRows([](int) { return true; });
    FullFrameView();
    struct Case { int mode; int16_t y; int cells_width; };
    const Case cases[] = {
        {0, 0, 317},  // 127 cells of 2 and 3 (sx 0..252)
        {1, 0, 638},  // 255 cells of 3 and 2
        {2, 0, 320},  // 128 cells of 3 and 2 columns
        {3, 0, 637}, {3, 1, 638},
        {4, 0, 638},
        {5, 0, 319},  // 256 columns and 63 inserted pixels
        {6, 0, 638},
        {7, 0, 638}, {8, 0, 638},  // 64 cells of 4 and 191 of 2
        {9, 0, 766},  // 128 of 4 and 127 of 2
        {10, 0, 717}, // 239 of 255 cells of 3
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " y " << c.y);
        SetMode(c.mode);
        Settings.view_size = 2;  // no tail
        EXPECT_EQ(RunRow(c.mode, c.y, 100), 0);
        EXPECT_EQ(RenderCursor.x, c.cells_width);
        Settings.view_size = 0;
        RunRow(c.mode, c.y, 100);
        EXPECT_EQ(RenderCursor.x, Screen.max_x + 1);
    }
}

TEST_F(RowRendererTest, CgaCellsAlternateWithTheRowParity) {
    // Red 5-bit 15 summed over two pixels and halved: 15 passes threshold 11 of the 2-entry
    // cell and 8 of the 3-entry cell only. Row 99 (mod 3 = 0) lays them out in order.
    Open(Solid(256, 200, 15 << 3, 0, 0));
    FullFrameView();
    SetMode(0);
    RowRenderer0(0, 2, 99);  // y + k even: 2 pixels first
    EXPECT_EQ(RowText(99, 0, 11), "20" "200" "20" "200" "20");
    RowRenderer0(1, 2, 99);
    EXPECT_EQ(RowText(99, 0, 11), "200" "20" "200" "20" "20");
}

TEST_F(RowRendererTest, Mode0TailTakesEntriesLeftFromTheLastCells) {
    Open(Picture(256, 200, [](int x, int, uint8_t* p) {
        p[0] = x >= 252 ? 255 : 0;  // only the last cell (x 252, 253) is red
        p[1] = p[2] = 0;
    }));
    FullFrameView();
    SetMode(0);
    // The last cell (k = 126, 2 entries, both 2) ends at 316; the tail takes its entries
    // 0 and 1 and entry 2 of the 3-entry black cell before it.
    RowRenderer0(0, 2, 99);
    EXPECT_EQ(RowText(99, 312, 319), "000" "22" "220");
}

TEST_F(RowRendererTest, LongCgaTailCyclesThreeEntriesInsteadOfReadingPastTheCell) {
    // A crop of the right half at scale 1 keeps the tail (the view still ends at frame
    // column 255) but stops the cells after 63: the tail is 163 columns long.
    Open(Solid(256, 200, 15 << 3, 0, 0));
    CropRect = {128, 0, 255, 199};
    ResetViewRect();
    PrepareView();
    SetMode(0);
    RowRenderer0(0, 2, 99);
    EXPECT_EQ(RenderCursor.x, 320);
    std::string tail = RowText(99, 157, 319);
    for (size_t i = 0; i < tail.size(); ++i) EXPECT_EQ(tail[i], "200"[i % 3]) << 157 + i;
}

TEST_F(RowRendererTest, CropLeavesTheRestOfTheRowAlone) {
    OpenRows([](int) { return true; });
    SetMode(3);
    Settings.pattern = 1;
    for (int x = 0; x < 640; ++x) WritePixel(static_cast<int16_t>(x), 50, 5);
    CropRect = {0, 0, 127, 199};
    ResetViewRect();
    PrepareView();  // ViewRect.right 127 is below FrameRect.right
    ASSERT_EQ(ViewRect.right, 127);
    RowRenderer3(0, 1, 50);
    int16_t end = RenderCursor.x;
    EXPECT_LT(end, 640);
    EXPECT_EQ(RowText(50, end, 639), std::string(640 - end, '5'));
    EXPECT_EQ(end, 320);  // 128 cells of 2 and 3
    EXPECT_EQ(ReadPixel(0, 50), 15);  // white Line Art: 4 | 2 | 1 | 8
}

struct SequenceCase {
    int mode;
    std::vector<int> rows;  // screen rows drawn, bottom up
};

TEST_F(RowRendererTest, ScreenRowsDrawnPerMode) {
    OpenRows([](int) { return true; });
    Settings.pattern = 1;  // white Line Art: every drawn pixel is lit
    const SequenceCase cases[] = {
        {0, Range(199, 1)},   // 199 frame rows, row 0 untouched
        {1, Range(199, 1)},
        {2, Range(199, 2)},   // 99 calls of two rows: 198 .. 2
        {3, Range(199, 1)},
        {4, Range(349, 1)},   // 175 cell rows of two from 349 (350 is off the screen)
        {10, Range(347, 2)},  // 173 cell rows from 346 down to 2
    };
    for (const SequenceCase& c : cases) {
        SCOPED_TRACE(c.mode);
        Settings.display_mode = static_cast<int16_t>(c.mode);
        ASSERT_EQ(RenderPicture(), 0);
        EXPECT_EQ(DrawnRows(), c.rows);
    }
}

TEST_F(RowRendererTest, Mode4DropsEveryEighthFrameRow) {
    OpenRows([](int y) { return y % 8 == 7; });  // only the dropped rows are white
    Settings.pattern = 1;
    Settings.display_mode = 4;
    ASSERT_EQ(RenderPicture(), 0);
    EXPECT_TRUE(DrawnRows().empty());
    OpenRows([](int y) { return y == 8; });  // the eighth drawn frame row
    ASSERT_EQ(RenderPicture(), 0);
    EXPECT_EQ(DrawnRows(), (std::vector<int>{336, 335}));
}

TEST_F(RowRendererTest, HerculesDropsSevenPeriodRowsButKeeps14_70_175) {
    OpenRows([](int y) { return y == 0 || y == 7 || y == 21 || y == 28 || y == 196; });
    Settings.pattern = 1;
    Settings.display_mode = 10;
    ASSERT_EQ(RenderPicture(), 0);
    EXPECT_TRUE(DrawnRows().empty());
    // Frame row 14 is the 13th drawn (rows 0 and 7 dropped): cell row 346 - 2 * 12.
    OpenRows([](int y) { return y == 14; });
    ASSERT_EQ(RenderPicture(), 0);
    EXPECT_EQ(DrawnRows(), (std::vector<int>{323, 322}));
}

TEST_F(RowRendererTest, HerculesColumnDropAndTail) {
    // r + g + b = 3 x 30 = 90: level 3, entries 1 1 1 0 0 0.
    Open(Solid(256, 200, 15 << 3, 15 << 3, 15 << 3));
    FullFrameView();
    SetMode(10);
    RowRenderer10(0, 1, 30);  // 30 mod 3 = 0: e0 e4 e2 / e3 e1 e5
    EXPECT_EQ(RowText(30, 0, 5), "101101");
    EXPECT_EQ(RowText(31, 0, 5), "010010");
    // Tail: (e4, e1), (e0, e5), (e2, e3).
    EXPECT_EQ(RowText(30, 717, 719), "011");
    EXPECT_EQ(RowText(31, 717, 719), "100");
}

TEST_F(RowRendererTest, PalSkipFlagDropsTheFirstFrameRowInMode0) {
    OpenRows([](int) { return true; });
    Settings.pattern = 1;
    PalLineSkip = -1;
    Settings.display_mode = 0;
    ASSERT_EQ(RenderPicture(), 0);
    // 199 passes, every 6th from the first dropped: 165 rows, 199 down to 35.
    EXPECT_EQ(DrawnRows(), Range(199, 35));
}

// Gray 24 lies halfway between the EGA records (16, 16, 16) of slot 8 and (32, 32, 32) of
// slot 7; the tie goes to slot 7, and each further entry aims at what the others left over:
// 7, 8, 7, 8, ... The layouts of row 199 and 349 (mod 3 = 1) then put them on the screen.
TEST_F(RowRendererTest, EgaDitheredCellsMixTheTwoNearestColours) {
    Open(Solid(256, 200, 12 << 3, 12 << 3, 12 << 3));
    Settings.display_mode = 3;
    ASSERT_EQ(RenderPicture(), 0);
    // Cells of 2 (e1 e0) and 3 (e2 e1 e0) on row 199; on row 198 (mod 3 = 0) e0 e1, e0 e1 e2
    // with y = 1 starting on the 3-entry cell.
    EXPECT_EQ(RowText(199, 0, 9), "87" "787" "87" "787");
    EXPECT_EQ(RowText(198, 0, 9), "787" "78" "787" "78");
    Settings.display_mode = 4;
    ASSERT_EQ(RenderPicture(), 0);
    // Type 6 (e4 e0 e2 / e1 e5 e3) and type 4 (e0 e1 / e2 e3); row 350 is off the screen.
    EXPECT_EQ(RowText(349, 0, 9), "777" "78" "777" "78");
    // Row 348 is the bottom of the cell row at 347 (mod 3 = 2), y = 1: e1 e0, then e3 e1 e5.
    EXPECT_EQ(RowText(348, 0, 9), "87" "888" "87" "888");
    // Mode 2 sums two pixels (12 + 12) and starts on row 198 (mod 3 = 0): type 6 as
    // e0 e4 e2 / e3 e1 e5, type 4 as e2 e3 / e0 e1.
    Settings.display_mode = 2;
    ASSERT_EQ(RenderPicture(), 0);
    EXPECT_EQ(RowText(198, 0, 9), "777" "78" "777" "78");
    EXPECT_EQ(RowText(199, 0, 9), "888" "78" "888" "78");
}

// The CGA threshold cells of a dark gray: halved 12 passes only the first threshold.
TEST_F(RowRendererTest, CgaDitheredCellsOnTheTwoColourScreen) {
    Open(Solid(256, 200, 12 << 3, 12 << 3, 12 << 3));
    Settings.display_mode = 1;
    ASSERT_EQ(RenderPicture(), 0);
    // 3-entry cell (3, 0, 0) as e2 e1 e0, then the 2-entry (3, 0) as e1 e0; 3 shows as 1.
    EXPECT_EQ(RowText(199, 0, 9), "001" "01" "001" "01");
    EXPECT_EQ(RowText(198, 0, 9), "10" "100" "10" "100");  // y = 1: the 2-entry cell first
}

// Mode 4 with the skip flag counts the pass first; after drawing on the 6th (and 28th) pass
// it steps over one more frame row; the 8th pass draws nothing.
TEST_F(RowRendererTest, Mode4SkipFlagStepsOverRowsAfterDrawing) {
    PalLineSkip = -1;
    Settings.pattern = 1;
    Settings.display_mode = 4;
    OpenRows([](int y) { return y == 6 || y == 8; });
    ASSERT_EQ(RenderPicture(), 0);
    EXPECT_TRUE(DrawnRows().empty());
    OpenRows([](int y) { return y == 7 || y == 9; });  // passes 7 and 9: rows 337 and 335
    ASSERT_EQ(RenderPicture(), 0);
    EXPECT_EQ(DrawnRows(), (std::vector<int>{338, 337, 336, 335}));
}

// Where a single white frame row lands with the skip flag (and PAL), and which rows vanish.
TEST_F(RowRendererTest, SkipFlagRowsInModes2And10) {
    struct Case { int mode, white; std::vector<int> rows; };
    const Case cases[] = {
        {2, 0, {}},              // the first pair is dropped (P = 4 with PAL)
        {2, 8, {}},              // and the 5th
        {2, 2, {199, 198}},      // the first drawn pair
        {2, 12, {191, 190}},     // pairs 2, 4, 6 and 10 drawn before it
        {2, 14, {189, 188}},
        {10, 4, {}},             // n = 4 is a multiple of P = 4
        {10, 14, {327, 326}},    // n = 14 is kept; rows 0, 4, 8, 12 dropped before it
        {10, 15, {325, 324}},
        {10, 16, {}},
    };
    Settings.pattern = 1;
    PalLineSkip = -1;
    Settings.pal = ON;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " frame row " << c.white);
        OpenRows([&](int y) { return y == c.white; });
        Settings.display_mode = static_cast<int16_t>(c.mode);
        ASSERT_EQ(RenderPicture(), 0);
        EXPECT_EQ(DrawnRows(), c.rows);
    }
}

// A frame row that the skip rule drops advances the error rows in the CGA and EGA modes, so
// the next drawn row reads no error from the row above it; in the VGA modes it does not.
// Frame row sy samples picture row 2 sy here, so dropping a frame row keeps the parity of y.
TEST_F(RowRendererTest, DroppedFrameRowsAdvanceTheErrorRowsOnlyBelowTheVgaModes) {
    const RgbImage picture = Picture(512, 400, [](int x, int y, uint8_t* p) {
        p[0] = static_cast<uint8_t>(40 + (x * 13 + y * 7) % 180);
        p[1] = static_cast<uint8_t>(20 + (x * 5) % 90);
        p[2] = static_cast<uint8_t>(60 + (y * 11) % 120);
    });
    // The picture without the frame rows that the skip flag drops (0 and 6 with P = 6).
    const RgbImage packed = Picture(512, 400, [&](int x, int y, uint8_t* p) {
        const int k = y / 2, from = 2 * (k < 5 ? k + 1 : k + 2) + y % 2;
        const uint8_t* q = picture.At(x, from < 400 ? from : 399);
        p[0] = q[0], p[1] = q[1], p[2] = q[2];
    });
    Settings.diffusion_adjustment = 10;
    Settings.color_option = VGA_64_GRAYS;
    for (int mode : {3, 7}) {
        SCOPED_TRACE(mode);
        Settings.display_mode = static_cast<int16_t>(mode);
        // Frame rows 5 and 7, either side of the dropped row 6: the fifth and sixth cell rows.
        const int lines = mode == 3 ? 1 : 2, after = mode == 3 ? 194 : 388;
        auto render = [&](const RgbImage& image, bool skip) {
            Open(image);
            PalLineSkip = static_cast<int16_t>(skip ? -1 : 0);
            EXPECT_EQ(RenderPicture(), 0);
            std::vector<std::string> rows;
            for (int y = after; y < after + 2 * lines; ++y) rows.push_back(RowText(y, 0, Screen.max_x));
            return rows;
        };
        const std::vector<std::string> skipped = render(picture, true), plain = render(packed, false);
        for (int l = lines; l < 2 * lines; ++l) EXPECT_EQ(skipped[l], plain[l]);  // before the drop
        for (int l = 0; l < lines; ++l) {
            if (mode == 3)
                EXPECT_NE(skipped[l], plain[l]);
            else
                EXPECT_EQ(skipped[l], plain[l]);
        }
    }
}

}  // namespace
