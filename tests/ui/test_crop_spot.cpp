#include <gtest/gtest.h>

#include "control/program_state.h"
#include "control/settings.h"
#include "picture/board.h"
#include "picture/targa.h"
#include "platform/bios.h"
#include "platform/keycodes.h"
#include "render/view_geometry.h"
#include "ui/crop_spot.h"

namespace {

class CropSpot : public ::testing::Test {
protected:
    void SetUp() override {
        ResetProgramState();
        PictureRect = WholeRect = CropRect = SpotRect = ViewRect = SampleRect = FrameRect;
        FillFrame(0);
    }
    static void Keys(std::initializer_list<uint16_t> keys) {
        for (uint16_t k : keys) KbdPush(k);
    }
    static int Inverted() {
        int n = 0;
        for (int16_t y = 0; y < 256; ++y)
            for (int16_t x = 0; x < 256; ++x) n += ReadFramePixel(x, y) != 0;
        return n;
    }
};

constexpr uint16_t INS = SCAN_INS << 8, RIGHT = SCAN_RIGHT << 8, UP = SCAN_UP << 8;

TEST_F(CropSpot, KeysOnlySelectionAndTheFrameOnTheMonitor) {
    Keys({INS, RIGHT, RIGHT, RIGHT, RIGHT, UP, UP, UP, UP, INS});
    ToggleCrop();
    EXPECT_TRUE(Settings.crop);
    EXPECT_EQ(CropRect.left, 64);
    EXPECT_EQ(CropRect.top, 64);
    EXPECT_EQ(CropRect.right, 84);
    EXPECT_EQ(CropRect.bottom, 84);
    // With the spot meter off, the spot rectangle follows the crop.
    EXPECT_EQ(SpotRect.right, 84);
    EXPECT_EQ(CropFrame.left, 64);
    // The 80 pixels of the four sides change, but the corners are inverted twice.
    EXPECT_EQ(Inverted(), 4 * 21 - 4 - 4);
    EXPECT_EQ(ReadFramePixel(64, 64), 0);       // a corner: inverted twice
    EXPECT_EQ(ReadFramePixel(70, 64), 0xFFFF);  // a side
    ToggleCrop();  // off again: frame gone, whole picture back
    EXPECT_FALSE(Settings.crop);
    EXPECT_EQ(Inverted(), 0);
    EXPECT_EQ(CropRect.right, WholeRect.right);
}

TEST_F(CropSpot, CornersInAnyOrderAreOrdered) {
    // First corner at (59, 59) after End, second five Home steps away at (34, 84).
    constexpr uint16_t END = SCAN_END << 8, HOME = SCAN_HOME << 8;
    Keys({END, INS, HOME, HOME, HOME, HOME, HOME, INS});
    SelectArea(SPOT_TOOL);
    EXPECT_EQ(SpotRect.left, 34);
    EXPECT_EQ(SpotRect.top, 59);
    EXPECT_EQ(SpotRect.right, 59);
    EXPECT_EQ(SpotRect.bottom, 84);
}

TEST_F(CropSpot, ZeroSizeSelectionIsRefused) {
    Keys({INS, INS});
    ToggleSpotMeter();
    EXPECT_FALSE(Settings.spot_meter);
    EXPECT_EQ(SpotRect.right, WholeRect.right);
    EXPECT_EQ(SpotRect.bottom, WholeRect.bottom);
    EXPECT_EQ(Inverted(), 0);
}

TEST_F(CropSpot, CrossHairClampsToASmallPictureAndNearTheCorner) {
    WholeRect = {0, 0, 49, 39};
    Keys({KeyWordForChar('z'), INS, INS});
    SelectArea(CROP_TOOL);  // the first pass already moves the cross-hair into the picture
    EXPECT_EQ(CropCrossHair.x, 49);
    EXPECT_EQ(CropCrossHair.y, 39);
    CrossHairMarker m;
    DrawCrossHair(10, 10, &m);
    EXPECT_EQ(m.x_from, 0);
    EXPECT_EQ(m.x_to, 40);
    EXPECT_EQ(m.y_from, 0);
    EXPECT_EQ(m.y_to, 40);
    EraseCrossHair(&m);
}

TEST_F(CropSpot, NothingHappensWithoutAPictureOnTheMonitor) {
    PictureInBoard = OFF;
    Keys({INS, RIGHT, INS});
    Rect before = CropRect;
    SelectArea(CROP_TOOL);
    EXPECT_EQ(CropRect.right, before.right);
    EXPECT_EQ(Inverted(), 0);
    KbdFlush();
}

}  // namespace
