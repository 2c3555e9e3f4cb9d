// The "Alternate Palette Selection" screen: its layout and how clicks shuffle PixelValueMap.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "control/program_state.h"
#include "control/settings.h"
#include "ui/ega_shuffle.h"
#include "platform/video.h"
#include "render/render_driver.h"
#include "support/run_viro.h"
#include "support/targa_fixture.h"
#include "ui/test_control_screen_dump.h"

namespace {

class EgaShuffleTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetProgramState();
        Settings.has_mouse = ON;  // no keyboard pointer in the way
        OpenPaletteScreen();
    }
    void TearDown() override {
        ResetPaletteMap();
        PaletteScreenActive = OFF;
    }
    static void ClickCell(int row, int col) { PaletteScreenClick(col * 8 + 3, row * 8 + 5); }
    static int BarColor(const ScreenDump& s, int row, int col) { return s.Attr(row, col) & 0x0F; }
};

TEST_F(EgaShuffleTest, ScreenLayout) {
    ScreenDump s = CurrentScreen();
    EXPECT_EQ(PaletteScreenActive, ON);
    EXPECT_EQ(s.Text(2, 27, 27), "Alternate Palette Selection");
    EXPECT_EQ(s.Attr(2, 27), 0x1F);
    EXPECT_EQ(s.Text(4, 15, 14), "Default Colors");
    EXPECT_EQ(s.Text(4, 42, 16), "Current Settings");
    EXPECT_EQ(s.Text(24, 10, 26), " Reset Colors to Default  ");
    EXPECT_EQ(s.Text(24, 45, 26), " Return to Control Screen ");
    EXPECT_TRUE(s.AttrRun(24, 10, 26, 0x70));
    EXPECT_TRUE(s.AttrRun(24, 45, 26, 0x70));
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(s.Text(7 + i, 15, 24), std::string(24, '\xDB'));
        EXPECT_EQ(s.Text(7 + i, 42, 24), std::string(24, '\xDB'));
        EXPECT_TRUE(s.AttrRun(7 + i, 15, 24, 0x70 | i)) << i;
        EXPECT_TRUE(s.AttrRun(7 + i, 42, 24, 0x70 | i)) << i;
        EXPECT_EQ(s.Text(7 + i, 14, 1), " ");
        EXPECT_EQ(s.Text(7 + i, 66, 1), " ");
    }
}

TEST_F(EgaShuffleTest, EitherBarStepsTheCurrentColourAndSixteenClicksComeBack) {
    ClickCell(12, 15);  // default bar of row 5
    EXPECT_EQ(PixelValueMap[5], 6);
    ScreenDump s = CurrentScreen();
    EXPECT_EQ(BarColor(s, 12, 15), 5);  // the default bar keeps its colour
    EXPECT_EQ(BarColor(s, 12, 65), 6);
    for (int k = 0; k < 15; ++k) ClickCell(12, 60);  // current bar of row 5
    EXPECT_EQ(PixelValueMap[5], 5);
    ClickCell(22, 42);  // row 15 wraps to 0
    EXPECT_EQ(PixelValueMap[15], 0);
    EXPECT_EQ(BarColor(CurrentScreen(), 22, 50), 0);
    ClickCell(5, 20);   // between heading and bars: nothing
    ClickCell(12, 40);  // between the bars: nothing
    for (int i = 0; i < 15; ++i) EXPECT_EQ(PixelValueMap[i], i) << i;
}

TEST_F(EgaShuffleTest, ResetRestoresTheIdentityAtOnce) {
    for (int row = 7; row < 23; ++row) ClickCell(row, 50);
    ClickCell(24, 10);
    ScreenDump s = CurrentScreen();
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(PixelValueMap[i], i);
        EXPECT_EQ(BarColor(s, 7 + i, 42), i);
    }
    EXPECT_EQ(PaletteScreenActive, ON);
}

TEST_F(EgaShuffleTest, ReturnPaintsTheControlScreenAndKeepsTheMap) {
    ClickCell(7, 42);
    ClickCell(24, 70);
    EXPECT_EQ(PaletteScreenActive, OFF);
    EXPECT_EQ(PixelValueMap[0], 1);
    ScreenDump s = CurrentScreen();
    EXPECT_EQ(s.Text(1, 33, 14), " VIRO Ver 1.83");
    EXPECT_EQ(s.Text(16, 28, 11), "  SHUFFLE  ");
}

TEST_F(EgaShuffleTest, KeyboardPointerIsDrawnOnTheBoxAfterReturn) {
    Settings.has_mouse = OFF;
    ClickCell(24, 45);
    ScreenDump s = CurrentScreen();
    EXPECT_EQ(s.Text(16, 28, 1), "\x18");
    EXPECT_EQ(s.Attr(16, 28), 0x70);
}

std::string Repeat(const std::string& token, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += token + " ";
    return s;
}

TEST(EgaShuffleRun, KeyboardOnlyOpensStepsAndReturns) {
    TempDir dir;
    // To the box at (16, 28), Insert; to the current bar of row 0 at (7, 42), Insert; to
    // "Return to Control Screen" at (24, 45), Insert.
    std::string keys = Repeat("<PgDn>", 13) + Repeat("<Right>", 12) + "<Ins> dump:open " + Repeat("<Up>", 9) +
                       Repeat("<Right>", 14) + "<Ins> dump:stepped " + Repeat("<Down>", 17) + Repeat("<Right>", 3) +
                       "<Ins> dump:back";
    ViroRun run = RunControlScreen(dir, keys);
    EXPECT_EQ(run.status, 3) << run.err;
    ScreenDump open = ReadDump(dir.path, "open"), stepped = ReadDump(dir.path, "stepped");
    ScreenDump back = ReadDump(dir.path, "back");
    ASSERT_TRUE(open.ok && stepped.ok && back.ok);
    EXPECT_EQ(open.Text(2, 27, 27), "Alternate Palette Selection");
    EXPECT_EQ(open.Text(16, 28, 1), "\x18");  // the pointer is drawn on the new screen
    EXPECT_EQ(stepped.Attr(7, 50), 0x71);     // logical colour 0 now shows as 1
    EXPECT_EQ(stepped.Attr(7, 20), 0x70);
    EXPECT_EQ(stepped.Text(7, 42, 1), "\x18");
    EXPECT_EQ(stepped.Attr(7, 42), 0x70);
    EXPECT_EQ(back.Text(1, 33, 14), " VIRO Ver 1.83");
    EXPECT_EQ(back.Text(16, 28, 11), "  SHUFFLE  ");
    EXPECT_EQ(back.Text(24, 45, 1), "\x18");  // the loop's pointer position wins over the box
    EXPECT_EQ(back.Text(23, 1, static_cast<int>(dir.path.size())), dir.path);  // the output name is shown
}

TEST(EgaShuffleRun, TheMapChangesMode2ButNotMode4WithOptimizePalette) {
    TempDir dir;
    ASSERT_TRUE(WriteTarga(dir.File("PIC.PIX"), TargaLayout{}, GradientImage(64, 48)));
    // Mode 4 and mode 2 rendered plain; the current bars of rows 0 and 15 stepped; both again.
    std::string keys = "click:7,72 click:8,8 click:22,70 dump:m4a A click:7,52 click:22,70 dump:m2a A "
                       "click:16,30 click:7,50 click:22,50 click:24,50 "
                       "click:22,70 dump:m2b A click:7,72 click:22,70 dump:m4b A";
    ViroRun run = RunControlScreen(dir, keys, true);
    EXPECT_EQ(run.status, 3) << run.err;
    std::string m4a = ReadFileBytes(dir.File("m4a.png")), m4b = ReadFileBytes(dir.File("m4b.png"));
    std::string m2a = ReadFileBytes(dir.File("m2a.png")), m2b = ReadFileBytes(dir.File("m2b.png"));
    ASSERT_FALSE(m4a.empty() || m2a.empty() || m2b.empty() || m4b.empty());
    EXPECT_FALSE(std::filesystem::exists(dir.File("m2b.txt")));  // a rendering, not the text screen
    EXPECT_NE(m2a, m2b);
    EXPECT_EQ(m4a, m4b);
}

}  // namespace
