/*
 * Runs whole renderings through RenderPicture and checks what they leave behind: screen pixels,
 * the cursor, PixelValueMap, the colour cache and the toolkit's display type. The fixture opens a
 * plain white picture, so the expected pixel is one known colour and a wrong value points at the
 * mapping. Tests set the global Settings before each call, because the renderer takes its mode and
 * options from there. Settings persist from one rendering to the next within a test, so loops set
 * again whatever their cases vary.
 */
#include <gtest/gtest.h>

#include "platform/pcx_toolkit.h"
#include "render/error_diffusion.h"
#include "render_fixture.h"

namespace {

struct RenderDriverTest : RenderFixture {
    void SetUp() override {
        RenderFixture::SetUp();
        Settings.optimize_palette = OFF;
        Settings.pattern = 1;  // Line Art: white gives logical colour 15 in the 16-colour modes
        Open(Solid(256, 200, 255, 255, 255));
    }
};

TEST_F(RenderDriverTest, ShuffledEgaMapDrawsAndSurvives) {
    PixelValueMap[15] = 3;
    Settings.display_mode = 2;
    // The second pass starts from the map the first one left, so a map that was changed and not
    // put back would show here as a wrong pixel too.
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_EQ(RenderPicture(), 0);
        EXPECT_EQ(ReadPixel(0, 199), 3);
        EXPECT_EQ(ReadPixel(319, 2), 3);
        EXPECT_EQ(PixelValueMap[15], 3);
    }
}

TEST_F(RenderDriverTest, IdentityWhileRenderingWhereTheModeWantsIt) {
    struct Case { int mode; int16_t color_option; uint16_t pixel; };
    const Case cases[] = {
        {4, OPTIMIZE_PALETTE, 15}, {4, DEFAULT_PALETTE, 3},
        {3, OPTIMIZE_PALETTE, 3}, {0, DEFAULT_PALETTE, 3 /* CGA 3 */}, {10, DEFAULT_PALETTE, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // The reversed map makes identity visible. CGA white is 3 where the map holds 12, and
        // Hercules white is 1 where it holds 14. In mode 4 an optimized palette gives 15 by
        // identity, while the default palette goes through the map to 3. After each rendering the
        // caller's map must be back.
        for (int i = 0; i < 16; ++i) PixelValueMap[i] = static_cast<uint16_t>(15 - i);
        PixelValueMap[15] = 3;
        Settings.display_mode = static_cast<int16_t>(c.mode);
        Settings.color_option = c.color_option;
        Settings.optimize_palette = OFF;
        ASSERT_EQ(RenderPicture(), 0);
        EXPECT_EQ(ReadPixel(10, 100), c.pixel);
        EXPECT_EQ(PixelValueMap[15], 3);
        EXPECT_EQ(PixelValueMap[0], 15);
    }
}

TEST_F(RenderDriverTest, ToolkitDisplayTypePerModeAndChipset) {
    struct Case { int mode, chipset, type; };
    const Case cases[] = {
        {0, 0, 0}, {1, 2, 1}, {2, 0, 2}, {3, 0, 3}, {4, 0, 5}, {5, 0, 8}, {6, 1, 7},
        {7, 0, 19}, {7, 2, 16}, {7, 1, -1}, {8, 0, 20}, {8, 1, 12}, {8, 2, 17},
        {9, 0, 21}, {9, 1, 13}, {9, 2, -1}, {10, 0, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << "/" << c.chipset);
        EXPECT_EQ(PcxDisplayType(c.mode, c.chipset), c.type);
        if (c.mode != 9 && c.mode != 7) continue;
        // Type -1 means the toolkit has no display type for that mode and chipset. RenderPicture
        // must then leave the current type alone, so a known 3 is set first and expected
        // afterwards.
        PcxSetDisplay(3);
        Settings.display_mode = static_cast<int16_t>(c.mode);
        Settings.expanded_vga = static_cast<int16_t>(c.chipset);
        Settings.color_option = DEFAULT_PALETTE;
        ASSERT_EQ(RenderPicture(), 0);
        EXPECT_EQ(PcxGetDisplay(), c.type < 0 ? 3 : c.type);
    }
}

TEST_F(RenderDriverTest, EveryRenderingStartsWithAnEmptyColourCache) {
    Settings.display_mode = 5;
    Settings.pattern = 0;
    Settings.color_option = VGA_64_GRAYS;
    ASSERT_EQ(RenderPicture(), 0);
    // The key packs each component halved to 5 bits, so white sampled as 62 lands on 31, 31, 31.
    // Bit 8000h marks the key as answered and the low byte holds the colour.
    const int white_key = 31 << 10 | 31 << 5 | 31;
    EXPECT_EQ(ColorCache[white_key], 0x8000 | 62);
    // A black picture never asks for the white key, so an answer still found there would be left
    // over from the gray rendering.
    Open(Solid(256, 200, 0, 0, 0));
    Settings.color_option = DEFAULT_PALETTE;
    ASSERT_EQ(RenderPicture(), 0);
    EXPECT_EQ(ColorCache[white_key] & 0x8000, 0);
    EXPECT_EQ(ColorCache[0] & 0x8000, 0x8000);
}

TEST_F(RenderDriverTest, PostageStampShowsAFifthWithoutTail) {
    Settings.display_mode = 3;
    Settings.view_size = 2;
    ASSERT_EQ(RenderPicture(), 0);
    EXPECT_DOUBLE_EQ(ViewScale, 5.0);
    // Columns while 5 sx <= 255: 52 cells of 2 and 3; rows while 5 sy + 1 <= 199: 40.
    EXPECT_EQ(DrawnRows(), (std::vector<int>{199, 198, 197, 196, 195, 194, 193, 192, 191, 190,
                                             189, 188, 187, 186, 185, 184, 183, 182, 181, 180,
                                             179, 178, 177, 176, 175, 174, 173, 172, 171, 170,
                                             169, 168, 167, 166, 165, 164, 163, 162, 161, 160}));
    // Half of the 52 cells are 2 pixels wide and half are 3, which makes 130 lit pixels.
    EXPECT_EQ(LitInRow(199), 26 * 2 + 26 * 3);
    // Rows are drawn upward from 199, so after 40 of them the cursor waits at 199 - 40 = 159.
    EXPECT_EQ(RenderCursor.row, 159);
}

TEST_F(RenderDriverTest, DisplayModeTableAndAnUnknownMode) {
    EXPECT_STREQ(DisplayModes[1].label, " 640x200-BW ");
    EXPECT_STREQ(DisplayModes[5].label, " 320x200x256 ");
    EXPECT_EQ(DisplayModes[9].width, 800);
    EXPECT_EQ(DisplayModes[10].colors, 2);
    Settings.display_mode = 11;
    // An unknown mode also returns 0, so that result alone does not prove that anything was drawn.
    EXPECT_EQ(RenderPicture(), 0);
    Settings.display_mode = -1;
    EXPECT_EQ(RenderPicture(), 0);
}

}  // namespace

namespace {

// Odd pictures and views in every mode: the rendering ends, stays on the screen and leaves a
// cursor the writers can use.
TEST_F(RenderDriverTest, OddViewsInEveryModeEndCleanly) {
    struct View { int w, h; int16_t view_size; double stamp; Rect crop; };
    const View views[] = {
        {1000, 3, 0, 0.2, {0, 0, 0, 0}},        // wide and flat: ViewScale about 3.9
        {3, 700, 1, 0.2, {0, 0, 0, 0}},         // tall, screen resolution
        {256, 200, 2, 0.0001, {0, 0, 0, 0}},    // a tiny stamp: ViewScale 10000, mapped values wrap
        {256, 200, 0, 0.2, {250, 190, 255, 199}},  // a corner crop enlarged 40 times
    };
    for (const View& v : views) {
        Open(Picture(v.w, v.h, [](int x, int y, uint8_t* p) {
            p[0] = static_cast<uint8_t>(x * 7);
            p[1] = static_cast<uint8_t>(y * 5);
            p[2] = static_cast<uint8_t>(x ^ y);
        }));
        // A right edge of 0 marks a view without a crop, and CropRect is then not touched here.
        if (v.crop.right) CropRect = v.crop;
        Settings.view_size = v.view_size;
        StampFraction = v.stamp;
        for (int16_t pattern : {0, 1})
            for (int mode = 0; mode < 11; ++mode) {
                SCOPED_TRACE(testing::Message() << v.w << "x" << v.h << " mode " << mode << " pattern " << pattern);
                Settings.display_mode = static_cast<int16_t>(mode);
                Settings.pattern = pattern;
                // ReduceCell passes on the residual times this strength, so errors can leave the
                // int8_t range and wrap: 30 * 10 = 300 becomes 44.
                Settings.diffusion_adjustment = 10;
                Settings.color_option = DEFAULT_PALETTE;
                Settings.optimize_palette = OFF;
                ASSERT_EQ(RenderPicture(), 0);
                EXPECT_GE(RenderCursor.x, 0);
                // The cursor may stand one column past the right edge, but no further.
                EXPECT_LE(RenderCursor.x, Screen.max_x + 1);
                EXPECT_LE(RenderCursor.row, Screen.max_y);
                if (v.w == 1000 && mode == 10) {
                    EXPECT_EQ(RenderCursor.x, 0);  // no row drawn
                }
            }
    }
}

}  // namespace
