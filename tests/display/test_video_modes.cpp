#include <gtest/gtest.h>

#include <vector>

#include "control/program_state.h"
#include "control/settings.h"
#include "display/pixel_access.h"
#include "display/text_mode.h"
#include "display/video_modes.h"
#include "platform/video.h"

namespace {

struct VideoModeTest : ::testing::Test {
    void SetUp() override {
        ResetProgramState();
    }
    int16_t Set(int mode, int chipset = 0) {
        Settings.display_mode = static_cast<int16_t>(mode);
        Settings.expanded_vga = static_cast<int16_t>(chipset);
        return SetDisplayMode();
    }
    static std::vector<PortWrite> Ports() {
        std::vector<PortWrite> v;
        for (size_t i = 0; i < PortLogSize(); ++i) v.push_back(PortLogAt(i));
        return v;
    }
};

TEST_F(VideoModeTest, EveryModeGetsItsExtentsAndBiosMode) {
    struct Case { int mode, chipset; int16_t row_bytes, max_x, max_y; uint8_t bios; };
    const Case cases[] = {
        {0, 0, 320, 319, 199, 0x04}, {1, 0, 640, 639, 199, 0x06}, {2, 0, 320, 319, 199, 0x0D},
        {3, 0, 640, 639, 199, 0x0E}, {4, 0, 640, 639, 349, 0x10},
        {7, 0, 640, 639, 399, 0x66}, {8, 0, 640, 639, 479, 0x67}, {9, 0, 800, 799, 599, 0x69},
        {7, 1, 640, 639, 399, 0x2E}, {8, 1, 640, 639, 479, 0x2E}, {9, 1, 800, 799, 599, 0x30},
        {7, 2, 640, 639, 399, 0x5E}, {8, 2, 640, 639, 479, 0x5F}, {9, 2, 800, 799, 599, 0x5F},
        {10, 0, 720, 719, 347, 0x07},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " chipset " << c.chipset);
        ASSERT_EQ(Set(c.mode, c.chipset), 1);
        EXPECT_EQ(Screen.row_bytes, c.row_bytes);
        EXPECT_EQ(Screen.max_x, c.max_x);
        EXPECT_EQ(Screen.max_y, c.max_y);
        EXPECT_EQ(BiosVideoMode(), c.bios);
        // The raster has the Screen's extents, also where the chipset's BIOS mode differs.
        EXPECT_EQ(Video.width, c.max_x + 1);
        EXPECT_EQ(Video.height, c.max_y + 1);
    }
}

TEST_F(VideoModeTest, VgaModesKeepThePreviousRowBytes) {
    ASSERT_EQ(Set(9), 1);
    ASSERT_EQ(Set(5), 1);
    EXPECT_EQ(Screen.row_bytes, 800);
    EXPECT_EQ(Screen.max_x, 319);
    EXPECT_EQ(Screen.max_y, 199);
    EXPECT_EQ(BiosVideoMode(), 0x13);
    ASSERT_EQ(Set(6), 1);
    EXPECT_EQ(Screen.row_bytes, 800);
    EXPECT_EQ(Screen.max_x, 639);
    EXPECT_EQ(Screen.max_y, 479);
    EXPECT_EQ(Video.kind, PixelKind::Vga16);
}

TEST_F(VideoModeTest, ChipsetExtensionRegisters) {
    ASSERT_EQ(Set(9, 0), 1);
    std::vector<PortWrite> p = Ports();
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].port, 0x3C4); EXPECT_EQ(p[0].value, 0x06);
    EXPECT_EQ(p[1].port, 0x3C5); EXPECT_EQ(p[1].value, 0xEA);
    PortLogClear();
    ASSERT_EQ(Set(8, 2), 1);
    p = Ports();
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].port, 0x3CE); EXPECT_EQ(p[0].value, 0x0F);
    EXPECT_EQ(p[1].port, 0x3CF); EXPECT_EQ(p[1].value, 0x05);
    PortLogClear();
    ASSERT_EQ(Set(8, 1), 1);
    EXPECT_EQ(Ports().size(), 0u);
}

TEST_F(VideoModeTest, HerculesProgramsTheCrtControllerAndLeavesThePageDark) {
    Settings.display_mode = 10;
    ASSERT_EQ(SetDisplayMode(), 1);
    for (int x = 0; x < 720; x += 7) WritePixel(static_cast<int16_t>(x), 100, 1);
    PortLogClear();
    ASSERT_EQ(SetDisplayMode(), 1);
    const std::vector<PortWrite> want = {
        {0x3BF, 0x01}, {0x3B8, 0x00},
        {0x3B4, 0}, {0x3B5, 0x35}, {0x3B4, 1}, {0x3B5, 0x2D}, {0x3B4, 2}, {0x3B5, 0x2E},
        {0x3B4, 3}, {0x3B5, 0x07}, {0x3B4, 4}, {0x3B5, 0x5B}, {0x3B4, 5}, {0x3B5, 0x02},
        {0x3B4, 6}, {0x3B5, 0x57}, {0x3B4, 7}, {0x3B5, 0x57}, {0x3B4, 9}, {0x3B5, 0x03},
        {0x3B8, 0x0A},
    };
    std::vector<PortWrite> got = Ports();
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].port, want[i].port) << i;
        EXPECT_EQ(got[i].value, want[i].value) << i;
    }
    EXPECT_EQ(BiosVideoMode(), 7);
    for (int y = 0; y < 348; ++y)
        for (int x = 0; x < 720; ++x) ASSERT_EQ(ReadPixel(static_cast<int16_t>(x), static_cast<int16_t>(y)), 0);
}

TEST_F(VideoModeTest, UnknownModeOrChipsetIsAnErrorInVgaInit) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(Set(11), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error in VGA Init");
    testing::internal::CaptureStdout();
    EXPECT_EQ(Set(8, 3), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error in VGA Init");
    EXPECT_EQ(BiosVideoMode(), 0x13);  // the library mode stays set
    WritePixel(5, 5, 99);              // drawn through the BIOS into that mode
    EXPECT_EQ(ReadPixel(5, 5), 99);
}

}  // namespace
