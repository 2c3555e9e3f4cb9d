/*
 * Checks how a picture is placed in a frame 255 units wide and 199 high, with rectangles and
 * scales kept in global variables. SetUp resets them before a test, and OpenSized then sets the
 * picture's size in the order an open does. A test may change a crop, spot or setting before
 * ResetViewRect and PrepareView work out ViewRect, SampleRect and ViewScale, which MapToPicture
 * uses to turn a frame position into a picture position. The last test covers the brightness
 * adjustment on its own.
 */
#include <gtest/gtest.h>

#include "control/program_state.h"
#include "control/settings.h"
#include "picture/targa.h"
#include "render/view_geometry.h"

namespace {

struct ViewGeometryTest : ::testing::Test {
    void SetUp() override {
        ResetProgramState();
        InitViewGeometry();
    }
    // What opening a picture of w x h does to the geometry.
    void OpenSized(int16_t w, int16_t h, bool preview) {
        // Right and bottom are inclusive: 256 x 200 becomes 0, 0, 255, 199.
        PictureRect = {0, 0, static_cast<int16_t>(w - 1), static_cast<int16_t>(h - 1)};
        ComputeWholeRect();
        ResetViewRect();
        ResetSampleRect();
        if (preview) ComputePreviewScale();
        // The preview step can change BaseScale, so WholeRect is worked out a second time with the
        // new scale.
        ComputeWholeRect();
        ResetCropRect();
        SpotFromCrop();
    }
};

void ExpectRect(const Rect& r, int l, int t, int rt, int b) {
    EXPECT_EQ(r.left, l);
    EXPECT_EQ(r.top, t);
    EXPECT_EQ(r.right, rt);
    EXPECT_EQ(r.bottom, b);
}

TEST_F(ViewGeometryTest, PreviewOfAnOversizePictureFitsItsHeight) {
    OpenSized(512, 482, true);
    EXPECT_EQ(PreviewMode, ON);
    // Height decides, as 481/199 = 2.417 exceeds 511/255 = 2.004. The width becomes 511 / 2.417 =
    // 211.4, cut to 211; scaled back up that is 510, not 511.
    EXPECT_DOUBLE_EQ(BaseScale, 481.0 / 199.0);
    ExpectRect(WholeRect, 0, 0, 211, 199);
    ResetViewRect();
    PrepareView();  // ZOOM, no crop
    ExpectRect(ViewRect, 0, 0, 510, 481);
    EXPECT_DOUBLE_EQ(ViewScale, 481.0 / 199.0);
    ExpectRect(SampleRect, 0, 0, 510, 481);
}

TEST_F(ViewGeometryTest, ScreenResKeepsTheBaseScale) {
    OpenSized(256, 200, false);
    ExpectRect(WholeRect, 0, 0, 255, 199);
    Settings.view_size = 1;
    ResetViewRect();
    PrepareView();
    EXPECT_DOUBLE_EQ(ViewScale, 1.0);
    ExpectRect(ViewRect, 0, 0, 255, 199);
}

TEST_F(ViewGeometryTest, CropIsEnlargedWithItsAspectRatio) {
    OpenSized(256, 200, false);
    CropRect = {64, 50, 127, 99};
    ResetViewRect();
    PrepareView();
    ExpectRect(ViewRect, 64, 50, 127, 99);
    // The larger ratio wins: 63/255 = 0.2471 against 49/199 = 0.2462.
    EXPECT_DOUBLE_EQ(ViewScale, 63.0 / 255.0);
    EXPECT_EQ(MapToPicture(1, 255), 64 + 63);  // trunc(255 * 63/255) = 63 (exactly 63.0)
    EXPECT_EQ(MapToPicture(0, 199), 50 + 49);  // trunc(49.16)
}

TEST_F(ViewGeometryTest, CropIsLimitedToThePictureAndSpotScalesIntoIt) {
    OpenSized(100, 80, false);  // smaller than the frame: WholeRect is the picture
    ExpectRect(WholeRect, 0, 0, 99, 79);
    // The crop runs past the picture, so its right and bottom are cut from 200 and 150 to 99 and
    // 79.
    CropRect = {10, 5, 200, 150};
    SpotRect = {20, 10, 30, 40};
    ResetViewRect();
    PrepareView();
    ExpectRect(ViewRect, 10, 5, 99, 79);
    ExpectRect(SampleRect, 20, 10, 30, 40);
}

TEST_F(ViewGeometryTest, SmallPictureZoomsToFillTheFrame) {
    OpenSized(100, 80, false);
    ResetViewRect();
    PrepareView();
    EXPECT_DOUBLE_EQ(ViewScale, 79.0 / 199.0);  // the larger of 99/255 and 79/199
    // 254 * 79/199 = 100.8, cut to 100, while the last picture column is 99.
    EXPECT_EQ(MapToPicture(1, 254), 100);  // so frame columns run past the picture's right
}

TEST_F(ViewGeometryTest, MapToPictureTruncatesTowardZeroAndWraps) {
    ViewRect = {10, -3, 0, 0};
    ViewScale = 0.75;
    EXPECT_EQ(MapToPicture(1, 3), 10 + 2);   // 2.25
    EXPECT_EQ(MapToPicture(1, -3), 10 - 2);  // -2.25 truncates to -2
    EXPECT_EQ(MapToPicture(0, 5), -3 + 3);   // 3.75
    ViewScale = 300.0;
    EXPECT_EQ(MapToPicture(0, 200), static_cast<int16_t>(60000 - 3));  // wraps to 16 bits
    ViewScale = 1.0 / 0.0;
    EXPECT_EQ(MapToPicture(1, 1), static_cast<int16_t>(-32768 + 10));  // no undefined conversion
}

TEST_F(ViewGeometryTest, ZeroSizedFrameLeavesTheBaseScale) {
    OpenSized(256, 200, false);
    // A value other than 1.0 shows that the scale was kept and not merely reset.
    BaseScale = 1.5;
    FrameRect.right = 0;
    ResetViewRect();
    PrepareView();
    EXPECT_DOUBLE_EQ(ViewScale, 1.5);
}

TEST_F(ViewGeometryTest, BrightnessClampsToTheDacRange) {
    struct Case { int16_t adjust; uint8_t in, out; };
    // 50 + 20 = 70 is held at 63 and 15 - 20 at 0. Blue starts at 0, so it ends as the adjustment
    // itself, or 0 when that is negative.
    const Case cases[] = {{20, 50, 63}, {-20, 15, 0}, {4, 62, 63}, {-4, 30, 26}, {0, 63, 63}};
    for (const Case& c : cases) {
        Settings.bright_adjustment = c.adjust;
        uint8_t r = c.in, g = c.in, b = 0;
        ApplyBrightness(&r, &g, &b);
        EXPECT_EQ(r, c.out);
        EXPECT_EQ(g, c.out);
        EXPECT_EQ(b, c.adjust > 0 ? c.adjust : 0);
    }
}

}  // namespace
