// The control screen painted in this process: every field at its place, in its colours,
// the mode refusals and the colour-option rules.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "control/program_state.h"
#include "control/settings.h"
#include "display/text_mode.h"
#include "platform/video.h"
#include "render/render_driver.h"
#include "ui/control_screen.h"
#include "ui/ega_shuffle.h"
#include "ui/test_control_screen_dump.h"

namespace {

// Checks the control screen by running its painting and setting functions in the test process and
// reading back the characters and attributes they leave in Video. A test changes the global
// Settings, then either repaints everything through Paint or calls a single Select, Cycle or Show
// function and looks at what that alone redraws. CurrentScreen copies Video at that moment, so a
// fresh copy is needed after every further change. Settings and Video are shared by the whole
// process, which is why SetUp resets the program state and the text mode before a test begins.
class ControlScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetProgramState();
        RestoreTextMode();
    }
    ScreenDump Paint() {
        PaintControlScreen();
        return CurrentScreen();
    }
};

// One expected run of cells. The strlen of text gives the width, and attr must hold over that
// whole width. Text is compared as raw code page 437 bytes, so frame corners and arrows are
// written as hex escapes.
struct Cell {
    int row, col;
    const char* text;
    int attr;
};

TEST_F(ControlScreenTest, PaintPutsEveryFieldAtItsPlaceInItsColours) {
    ScreenDump s = Paint();
    // The high four bits of an attribute are the background and the low four the foreground: 0x70
    // is black on grey, 0x1F white on blue. The table relies on the settings left by the reset.
    // The brightness scale is split in three, columns 50 to 62, the arrow at 63 and columns 64 to
    // 76, because the arrow has its own attribute.
    const Cell cells[] = {
        {0, 0, "\xDA", 0x02},  {3, 79, "\xD9", 0x02},  {1, 33, " VIRO Ver 1.83", 0x70},
        {1, 69, "      ICB", 0x70}, {1, 1, " ", 0xF0}, {2, 78, " ", 0xF0},
        {4, 0, "\xDA", 0x02},  {6, 30, "\xD9", 0x02},  {4, 9, "Picture Path", 0x0F},
        {7, 5, "\xDA", 0x02},  {7, 20, "\xC2", 0x02},  {17, 20, "\xC1", 0x02}, {7, 24, "\xBF", 0x02},
        {17, 24, "\xD9", 0x02}, {7, 9, "Pictures", 0x0F}, {18, 5, "\xDA", 0x02}, {20, 20, "\xD9", 0x02},
        {8, 21, " ", 0xF0},    {8, 22, "\x18", 0x70},  {8, 23, " ", 0xF0},    {16, 21, " ", 0xF0},
        {16, 22, "\x19", 0x70}, {12, 22, " ", 0x1F},
        {22, 0, "\xDA", 0x02}, {24, 46, "\xD9", 0x02}, {22, 14, "Output File Name", 0x0F},
        {5, 45, "CGA", 0x1F},  {7, 45, "EGA", 0x1F},   {9, 45, "VGA", 0x1F},  {11, 44, "VGA+", 0x1F},
        {18, 42, "Pattern", 0x1F}, {15, 58, "Brightness", 0x1F}, {18, 64, "Diffusion", 0x1F},
        {14, 50, "   5-4-3-2-1-", 0x70}, {14, 63, "\x19", 0x0F}, {14, 64, "-1-2-3-4-5   ", 0x70},
        {22, 59, "  GRAB  ", 0x70}, {22, 69, "   GO   ", 0x70}, {24, 50, "  SHELL ", 0x70},
        {24, 59, "  HELP  ", 0x70}, {24, 69, "  EXIT  ", 0x70},
        {13, 28, "OUTPUT FILE", 0x70}, {14, 28, "    PIK    ", 0x70},
        {18, 74, "  0 ", 0x70}, {18, 50, "  Dithered   ", 0x70}, {20, 50, "     ZOOM    ", 0x70},
        {20, 64, "SPOT METER OFF", 0x0F}, {22, 50, "CROP OFF", 0x0F},
        {16, 28, "  SHUFFLE  ", 0x70}, {17, 28, "EGA PALETTE", 0x70},
        {19, 28, "           ", 0x1F}, {20, 28, "           ", 0x1F},
        {9, 28, "            ", 0x1F}, {10, 28, "            ", 0x1F},
    };
    for (const Cell& c : cells) {
        int n = static_cast<int>(std::strlen(c.text));
        EXPECT_EQ(s.Text(c.row, c.col, n), c.text) << "at " << c.row << "," << c.col;
        EXPECT_TRUE(s.AttrRun(c.row, c.col, n, c.attr)) << "attribute at " << c.row << "," << c.col;
    }
    // From here to the list rows only attributes are compared, so these checks do not depend on
    // the text in the fields.
    EXPECT_TRUE(s.AttrRun(19, 6, 14, 0xF0));  // name box
    EXPECT_TRUE(s.AttrRun(5, 1, 29, 0x70));   // picture path field
    EXPECT_TRUE(s.AttrRun(23, 1, 45, 0xF0));  // output name field
    for (int r = 8; r <= 16; ++r) EXPECT_TRUE(s.AttrRun(r, 6, 14, 0x07)) << "list row " << r;
    EXPECT_EQ(s.Text(2, 15, 1), " ");
    EXPECT_EQ(s.Attr(2, 15), 0x70);  // the second title line
}

TEST_F(ControlScreenTest, ModeButtonsShowTheSelectedModeOnGrey) {
    // Mode 8 with chipset 1 makes the chipset and colour-option boxes appear, whose cells the test
    // above expects to be blank blue.
    Settings.display_mode = 8;
    Settings.expanded_vga = 1;
    ScreenDump s = Paint();
    for (int m = 0; m < DISPLAY_MODES; ++m) {
        // Adding m to FIELD_MODE_0 needs the mode fields of ControlLayout to be consecutive and in
        // the same order as DisplayModes.
        const FieldRect& f = ControlLayout[FIELD_MODE_0 + m];
        int n = static_cast<int>(std::strlen(DisplayModes[m].label));
        EXPECT_EQ(s.Text(f.top, f.left, n), DisplayModes[m].label);
        EXPECT_TRUE(s.AttrRun(f.top, f.left, n, m == 8 ? 0x70 : 0x0F)) << "mode " << m;
    }
    EXPECT_EQ(s.Text(9, 28, 12), "Expanded VGA");
    EXPECT_EQ(s.Text(10, 28, 12), "   Tseng    ");
    EXPECT_EQ(s.Text(19, 28, 11), "  OPTIMIZE ");
    EXPECT_EQ(s.Text(20, 28, 11), "  PALETTE  ");
    EXPECT_EQ(s.Text(16, 28, 11), "           ");  // no EGA palette in a 256-colour mode
}

TEST_F(ControlScreenTest, PalAndValueTexts) {
    Settings.pal = ON;
    Settings.pattern = 1;
    Settings.diffusion_adjustment = 10;
    Settings.view_size = 2;
    Settings.spot_meter = ON;
    Settings.crop = ON;
    Settings.output_format = FORMAT_GIF;
    Settings.bright_column = 3;
    ScreenDump s = Paint();
    // The shorter ON texts carry a trailing blank to match the width of OFF, so the whole button
    // is checked. The arrow stands bright_column cells right of column 50, here 50 + 3 = 53, and
    // the 0 it would otherwise cover shows again at column 63.
    const Cell cells[] = {
        {1, 1, " PAL    ", 0x70},       {18, 50, "  Line Art   ", 0x70}, {18, 74, " 10 ", 0x70},
        {20, 50, "POSTAGE STAMP", 0x70}, {20, 64, "SPOT METER ON ", 0x70}, {22, 50, "CROP ON ", 0x70},
        {14, 28, "    GIF    ", 0x70},   {14, 53, "\x19", 0x0F},            {14, 63, "0", 0x70},
    };
    for (const Cell& c : cells) {
        int n = static_cast<int>(std::strlen(c.text));
        EXPECT_EQ(s.Text(c.row, c.col, n), c.text) << "at " << c.row << "," << c.col;
        EXPECT_TRUE(s.AttrRun(c.row, c.col, n, c.attr)) << "attribute at " << c.row << "," << c.col;
    }
}

TEST_F(ControlScreenTest, ColorOptionTextsInAVgaMode) {
    // Indexed by colour option, with the texts of rows 19 and 20. The padding is part of the
    // expected text: VGA starts one column further left above 64 GRAYS than above the other VGA
    // options.
    const char* lines[6][2] = {{"  OPTIMIZE ", "  PALETTE  "}, {"  DEFAULT  ", "  PALETTE  "},
                               {"   VGA     ", " 64 GRAYS  "}, {"    VGA    ", "  16 GRAYS "},
                               {"    VGA    ", "  LOAD DAC "}, {"    VGA    ", "  SAVE DAC "}};
    // Mode 5 accepts all six options, so one mode is enough to show every text.
    Settings.display_mode = 5;
    for (int16_t o = 0; o < 6; ++o) {
        Settings.color_option = o;
        ShowColorOption();
        ScreenDump s = CurrentScreen();
        EXPECT_EQ(s.Text(19, 28, 11), lines[o][0]);
        EXPECT_EQ(s.Text(20, 28, 11), lines[o][1]);
        EXPECT_TRUE(s.AttrRun(19, 28, 11, 0x70));
    }
}

// The three values before the call and the display mode that must be current after it.
struct Refusal {
    int16_t current, requested, chipset;
    int video_mode;  // BIOS mode the adapter is in
    int16_t expected;
};

TEST_F(ControlScreenTest, SelectDisplayModeRefusals) {
    // A refused request keeps the current mode, unless that is the very mode being refused; then
    // the selection falls back to mode 4. For example, 7 requested with chipset 1 leaves 3 at 3
    // but turns 7 into 4. BIOS mode 7 is the monochrome text mode, the one case here that lets
    // Hercules through.
    const Refusal cases[] = {
        {3, 7, 1, 3, 3},   // 640x400 with Tseng: the mode stays
        {7, 7, 1, 3, 4},   // ... or 640x350 when 640x400 was current
        {3, 9, 2, 3, 3},   // 800x600 with Paradise
        {9, 9, 2, 3, 4},
        {5, 10, 0, 3, 5},  // Hercules on a colour adapter
        {10, 10, 0, 3, 4},
        {3, 10, 0, 7, 10}, // Hercules on a monochrome adapter
        {3, 7, 0, 3, 7},   // Video7 has 640x400
        {3, 9, 1, 3, 9},   // Tseng has 800x600
    };
    for (const Refusal& c : cases) {
        // The previous case may have changed the mode, so all three inputs are set again before
        // the call.
        Settings.display_mode = c.current;
        Settings.expanded_vga = c.chipset;
        Video.bios_mode = static_cast<uint8_t>(c.video_mode);
        SelectDisplayMode(c.requested);
        EXPECT_EQ(Settings.display_mode, c.expected) << c.current << " -> " << c.requested;
    }
}

TEST_F(ControlScreenTest, InvalidColorOptionIsRejectedAndCycled) {
    // An option the new mode lacks is advanced to the next valid one, wrapping after the last.
    // Going to mode 6, 64 grays moves on to 16 grays; going to mode 4, LOAD DAC passes SAVE DAC
    // and wraps to OPTIMIZE_PALETTE.
    struct Case { int16_t from_mode, option, to_mode, shown; const char* line2; } cases[] = {
        {5, VGA_64_GRAYS, 6, VGA_16_GRAYS, "  16 GRAYS "},
        {5, VGA_LOAD_DAC, 4, OPTIMIZE_PALETTE, "  PALETTE  "},
        {5, VGA_SAVE_DAC, 4, OPTIMIZE_PALETTE, "  PALETTE  "},
        {5, VGA_64_GRAYS, 7, VGA_64_GRAYS, " 64 GRAYS  "},  // valid: kept
    };
    for (const Case& c : cases) {
        Settings.display_mode = c.from_mode;
        Settings.color_option = c.option;
        SelectDisplayMode(c.to_mode);
        EXPECT_EQ(Settings.color_option, c.shown);
        EXPECT_EQ(CurrentScreen().Text(20, 28, 11), c.line2);
    }
    // Read once, after the last case, so the flag must still be on while the kept option is
    // VGA_64_GRAYS.
    EXPECT_EQ(Settings.optimize_palette, ON);
}

TEST_F(ControlScreenTest, ColorOptionValidityByMode) {
    // Rows: option 0..5; columns: display modes 0..10.
    const char* valid[6] = {"....XXXXXX.", "....XXXXXX.", ".....X.XXX.",
                            ".....XXXXX.", ".....XXXXX.", ".....XXXXX."};
    // Each string is indexed by mode. Modes 0 to 3 and 10 take no option, mode 4 takes the first
    // two, and mode 6 lacks only option 2.
    for (int16_t o = 0; o < 6; ++o)
        for (int16_t m = 0; m < 11; ++m)
            EXPECT_EQ(ColorOptionValid(o, m), valid[o][m] == 'X') << "option " << o << " mode " << m;
}

TEST_F(ControlScreenTest, CycleColorOptionSkipsInvalidOptionsAndSetsOptimize) {
    Settings.display_mode = 6;  // 64 grays is not offered
    Settings.color_option = DEFAULT_PALETTE;
    // Five steps make the full circle of the options valid in mode 6, passing over 64 grays. The
    // optimize flag is on for VGA_SAVE_DAC as well as for OPTIMIZE_PALETTE.
    const int16_t expected[] = {VGA_16_GRAYS, VGA_LOAD_DAC, VGA_SAVE_DAC, OPTIMIZE_PALETTE, DEFAULT_PALETTE};
    const int16_t optimize[] = {OFF, OFF, ON, ON, OFF};
    for (int i = 0; i < 5; ++i) {
        CycleColorOption();
        EXPECT_EQ(Settings.color_option, expected[i]);
        EXPECT_EQ(Settings.optimize_palette, optimize[i]);
    }
    Settings.display_mode = 4;  // only the two palettes
    CycleColorOption();
    EXPECT_EQ(Settings.color_option, OPTIMIZE_PALETTE);
    // No option is valid in mode 3, so looking for the next valid one could not succeed; the call
    // has to leave the option alone.
    Settings.display_mode = 3;  // no colour option: nothing changes, the box is blank
    CycleColorOption();
    EXPECT_EQ(Settings.color_option, OPTIMIZE_PALETTE);
    EXPECT_TRUE(CurrentScreen().AttrRun(19, 28, 11, 0x1F));
}

TEST_F(ControlScreenTest, CycleExpandedVgaSkipsTheChipsetsWithoutTheMode) {
    // The sequence holds the chipset after each of three successive calls. In mode 7, starting
    // from 0, chipset 1 is passed over, which gives 2, 0, 2.
    struct Case { int16_t mode, from; int16_t sequence[3]; } cases[] = {
        {7, 0, {2, 0, 2}},  // Tseng has no 640x400
        {9, 0, {1, 0, 1}},  // Paradise has no 800x600
        {8, 0, {1, 2, 0}},
        {5, 0, {0, 0, 0}},  // not a super-VGA mode
    };
    for (const Case& c : cases) {
        Settings.display_mode = c.mode;
        Settings.expanded_vga = c.from;
        for (int16_t v : c.sequence) {
            CycleExpandedVga();
            EXPECT_EQ(Settings.expanded_vga, v) << "mode " << c.mode;
        }
    }
    Settings.display_mode = 7;
    Settings.expanded_vga = 0;
    CycleExpandedVga();
    EXPECT_EQ(CurrentScreen().Text(10, 28, 12), "  Paradise  ");
}

TEST_F(ControlScreenTest, StepOperationsWrap) {
    // The ranges are 0 to 10 for diffusion, 0 to 2 for the view size and 0 to 1 for the pattern,
    // each wrapping to 0. The pattern steps start from the 0 left by the reset.
    Settings.diffusion_adjustment = 9;
    CycleDiffusion();
    EXPECT_EQ(CurrentScreen().Text(18, 74, 4), " 10 ");
    CycleDiffusion();
    EXPECT_EQ(Settings.diffusion_adjustment, 0);
    EXPECT_EQ(CurrentScreen().Text(18, 74, 4), "  0 ");
    Settings.view_size = 1;
    CycleViewSize();
    EXPECT_EQ(CurrentScreen().Text(20, 50, 13), "POSTAGE STAMP");
    CycleViewSize();
    EXPECT_EQ(Settings.view_size, 0);
    CyclePattern();
    EXPECT_EQ(CurrentScreen().Text(18, 50, 13), "  Line Art   ");
    CyclePattern();
    EXPECT_EQ(Settings.pattern, 0);
}

TEST_F(ControlScreenTest, EgaPaletteBoxByModeAndOption) {
    // Modes 2 and 3 show the box with option 0, while modes 4 and 6 hide it with option 0 and show
    // it with 1 and 3 respectively.
    struct Case { int16_t mode, option; bool shown; } cases[] = {
        {2, 0, true}, {3, 0, true}, {4, 0, false}, {4, 1, true}, {6, 0, false},
        {6, 3, true}, {5, 1, false}, {0, 0, false}, {10, 0, false},
    };
    for (const Case& c : cases) {
        Settings.display_mode = c.mode;
        Settings.color_option = c.option;
        // The screen is not cleared between cases, so a hidden case after a shown one, such as 4/0
        // after 3/0, proves that the old box is erased.
        ShowPaletteBox();
        ScreenDump s = CurrentScreen();
        EXPECT_EQ(s.Text(16, 28, 11), c.shown ? "  SHUFFLE  " : "           ") << c.mode << "/" << c.option;
        EXPECT_EQ(s.Text(17, 28, 11), c.shown ? "EGA PALETTE" : "           ");
        EXPECT_TRUE(s.AttrRun(16, 28, 11, c.shown ? 0x70 : 0x1F));
    }
}

}  // namespace
