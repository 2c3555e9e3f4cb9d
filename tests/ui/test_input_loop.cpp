// The control loop driven end to end through the key script: the keyboard pointer, the
// capital letters that act as cursor keys, clicks by Insert and by the mouse, the
// brightness slider and the fields whose condition fails.
#include <gtest/gtest.h>

#include <string>

#include "support/run_viro.h"
#include "ui/test_control_screen_dump.h"

namespace {

std::string Repeat(const std::string& token, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += token + " ";
    return s;
}

bool PointerAt(const ScreenDump& s, int row, int col) { return s.Text(row, col, 1) == "\x18" && s.Attr(row, col) == 0x70; }

TEST(InputLoopTest, KeyboardPointerMovesByCellsStaysOnTheScreenAndPutsBackWhatItCovered) {
    TempDir dir;
    std::string keys = "dump:start " + Repeat("<Right>", 10) + "dump:right " + Repeat("<Home>", 4) +
                       "<Left> <Up> dump:corner " + Repeat("<Down>", 30) + "<End> <PgUp> <PgDn> dump:bottom";
    ViroRun run = RunControlScreen(dir, keys);
    EXPECT_EQ(run.status, 3) << run.err;
    ScreenDump start = ReadDump(dir.path, "start"), right = ReadDump(dir.path, "right");
    ScreenDump corner = ReadDump(dir.path, "corner"), bottom = ReadDump(dir.path, "bottom");
    ASSERT_TRUE(start.ok && right.ok && corner.ok && bottom.ok);
    EXPECT_TRUE(PointerAt(start, 3, 3));
    EXPECT_TRUE(PointerAt(right, 3, 13));
    EXPECT_EQ(right.Text(3, 3, 1), "\xC4");  // the frame is back under the old place
    EXPECT_EQ(right.Attr(3, 3), 0x02);
    EXPECT_TRUE(PointerAt(corner, 0, 8));
    EXPECT_EQ(corner.Text(0, 0, 1), "\xDA");
    // End (-1, +1) stays on row 24; PgUp (+1, -1), PgDn (+1, +1).
    EXPECT_TRUE(PointerAt(bottom, 24, 9));
    EXPECT_EQ(bottom.Text(24, 8, 1), "\xC4");
    EXPECT_EQ(bottom.Attr(24, 8), 0x02);
}

TEST(InputLoopTest, CapitalLettersMoveThePointerAndRClicks) {
    TempDir dir;
    // P down, M right, then R on mode 4 (row 7, column 70); K left; G, H, I, O, Q move as
    // Home, Up, PgUp, End, PgDn. Lower-case letters do nothing.
    std::string keys = "type:PPPP type:" + std::string(67, 'M') + " R dump:mode4 K dump:left " +
                       "type:GIHOQ type:pmr dump:letters";
    ViroRun run = RunControlScreen(dir, keys);
    EXPECT_EQ(run.status, 3) << run.err;
    ScreenDump mode4 = ReadDump(dir.path, "mode4"), left = ReadDump(dir.path, "left");
    ScreenDump letters = ReadDump(dir.path, "letters");
    ASSERT_TRUE(mode4.ok && left.ok && letters.ok);
    EXPECT_TRUE(PointerAt(mode4, 7, 70));  // drawn again on the clicked cell
    EXPECT_EQ(mode4.Text(7, 71, 8), "640x350 ");
    EXPECT_TRUE(mode4.AttrRun(7, 71, 8, 0x70));
    EXPECT_TRUE(mode4.AttrRun(7, 60, 9, 0x0F));  // mode 3 no longer selected
    EXPECT_TRUE(PointerAt(left, 7, 69));
    EXPECT_EQ(left.Text(7, 70, 1), " ");
    EXPECT_EQ(left.Attr(7, 70), 0x70);
    // G (-1,-1) I (+1,-1) H (0,-1) O (-1,+1) Q (+1,+1): from (7, 69) to (6, 69).
    EXPECT_TRUE(PointerAt(letters, 6, 69));
}

TEST(InputLoopTest, BrightnessByKeysThenExitWritesTheParameterFile) {
    TempDir dir;
    // To the scale's 0 at (14, 63), Insert, Left three times (K is ignored), Insert.
    std::string keys = Repeat("<PgDn>", 11) + Repeat("<Right>", 49) + "<Ins> <Left> <Left> K <Left> <Ins> " +
                       "dump:slider " + Repeat("<Down>", 10) + Repeat("<Right>", 7) + "<Ins>";
    ViroRun run = RunControlScreen(dir, keys);
    EXPECT_EQ(run.status, 0) << run.err;
    ScreenDump s = ReadDump(dir.path, "slider");
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.Text(14, 60, 1), "\x19");
    EXPECT_EQ(s.Attr(14, 60), 0x0F);
    EXPECT_EQ(s.Text(14, 59, 4), "2\x19" "1-");  // between 2 and 1: -1.5
    EXPECT_TRUE(PointerAt(s, 14, 63));
    std::string prm = ReadFileBytes(dir.File("VIRO.PRM"));
    ASSERT_FALSE(prm.empty());
    EXPECT_NE(prm.find("Default Parameters B-1.5 D0"), std::string::npos) << prm;
}

TEST(InputLoopTest, DraggingTheBrightnessMarkerStopsAtTheRightEnd) {
    TempDir dir;
    std::string keys = "press:14,63 move:14,70 move:14,79 move:14,79 release dump:drag click:24,70";
    ViroRun run = RunControlScreen(dir, keys, true);
    EXPECT_EQ(run.status, 0) << run.err;
    ScreenDump s = ReadDump(dir.path, "drag");
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.Text(14, 73, 1), "\x19");
    EXPECT_EQ(s.Text(14, 63, 1), "0");
    std::string prm = ReadFileBytes(dir.File("VIRO.PRM"));
    ASSERT_FALSE(prm.empty());
    EXPECT_NE(prm.find("B5.0"), std::string::npos) << prm;
}

TEST(InputLoopTest, FieldsWhoseConditionFailsDoNothing) {
    TempDir dir;
    // No card and no preview: spot meter, crop and GRAB are dead; the EGA box is dead in mode 5.
    std::string keys = "click:20,66 click:22,52 click:22,62 click:9,55 click:16,30 dump:dead "
                       "click:7,72 click:16,30 dump:shuffle click:24,50 dump:back";
    ViroRun run = RunControlScreen(dir, keys, true);
    EXPECT_EQ(run.status, 3) << run.err;
    ScreenDump dead = ReadDump(dir.path, "dead"), shuffle = ReadDump(dir.path, "shuffle");
    ScreenDump back = ReadDump(dir.path, "back");
    ASSERT_TRUE(dead.ok && shuffle.ok && back.ok);
    EXPECT_EQ(dead.Text(20, 64, 14), "SPOT METER OFF");
    EXPECT_EQ(dead.Text(22, 50, 8), "CROP OFF");
    EXPECT_EQ(dead.Text(1, 33, 14), " VIRO Ver 1.83");
    EXPECT_TRUE(dead.AttrRun(9, 50, 13, 0x70));  // mode 5 was selected
    EXPECT_TRUE(dead.AttrRun(19, 6, 14, 0x70));  // every click blanks the name box in grey
    // In mode 4 with OPTIMIZE PALETTE the box is blank, yet a click on it opens the screen.
    EXPECT_EQ(shuffle.Text(2, 27, 27), "Alternate Palette Selection");
    EXPECT_EQ(back.Text(1, 33, 14), " VIRO Ver 1.83");
    EXPECT_TRUE(back.AttrRun(7, 70, 9, 0x70));
    EXPECT_EQ(back.Text(16, 28, 11), "           ");
}

TEST(InputLoopTest, InvalidColorOptionFlashesRedWhenTheModeChanges) {
    TempDir dir;
    // Mode 5 with VGA 64 GRAYS (two steps from OPTIMIZE PALETTE), then mode 6.
    ViroRun run = RunControlScreen(
        dir, "click:9,55 click:19,30 click:19,30 dump:before click:9,66 dumpdelay:flash dump:after", true);
    EXPECT_EQ(run.status, 3) << run.err;
    ScreenDump before = ReadDump(dir.path, "before"), flash = ReadDump(dir.path, "flash");
    ScreenDump after = ReadDump(dir.path, "after");
    ASSERT_TRUE(before.ok && flash.ok && after.ok);
    EXPECT_EQ(before.Text(20, 28, 11), " 64 GRAYS  ");
    EXPECT_EQ(flash.Text(19, 28, 11), "           ");
    EXPECT_TRUE(flash.AttrRun(19, 28, 11, 0x4F));
    EXPECT_TRUE(flash.AttrRun(20, 28, 11, 0x4F));
    EXPECT_EQ(after.Text(20, 28, 11), "  16 GRAYS ");
    EXPECT_TRUE(after.AttrRun(9, 65, 12, 0x70));
}

TEST(InputLoopTest, AFieldRedrawnUnderTheKeyboardPointerKeepsItsNewValue) {
    TempDir dir;
    // The diffusion digit at (18, 76): Insert steps it to 1; moving away must not put the 0 back.
    std::string keys = Repeat("<PgDn>", 15) + Repeat("<Right>", 58) + "<Ins> <Right> dump:diffusion";
    ViroRun run = RunControlScreen(dir, keys);
    EXPECT_EQ(run.status, 3) << run.err;
    ScreenDump s = ReadDump(dir.path, "diffusion");
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.Text(18, 74, 3), "  1");
    EXPECT_TRUE(PointerAt(s, 18, 77));
}

}  // namespace
