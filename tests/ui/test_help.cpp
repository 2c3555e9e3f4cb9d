// HELP from VIRO.HLP, SHELL and the way back to the control screen.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "control/program_state.h"
#include "control/settings.h"
#include "platform/video.h"
#include "support/run_viro.h"
#include "support/targa_fixture.h"
#include "ui/browser.h"
#include "ui/help_shell.h"
#include "ui/input_loop.h"
#include "ui/test_browser_dump.h"

using namespace browser_test;

namespace {

// Checks how a help text becomes rows 3 to 24 of the screen, 22 lines of 80 cells, and how HELP
// and SHELL give the control screen back. The run tests put a help file or pictures in a temporary
// directory, run the program on a script and compare the dumps it saved there. The last test calls
// RunShell in the test process instead, after setting up the directories and the picture list in
// global state by hand. In the dumps read here, box lines and the keyboard pointer come out as
// '?'.
std::string Blank(int n) { return std::string(static_cast<size_t>(n), ' '); }

// The dump is taken while the help text is up, so the first of the keys passed in meets the help
// screen, not the control screen.
ViroRun ShowHelpWith(const TempDir& dir, const std::string& keys) {
    return RunScript(dir.path, "click:24,60 dump:help " + keys);
}

void ExpectTitleBox(const ScreenDump& s) {
    EXPECT_EQ(s.Text(1, 35, 8), "  Viro  ");
    EXPECT_TRUE(s.AttrSpan(1, 35, 8, 0x70));
    EXPECT_TRUE(s.AttrSpan(1, 1, 34, 0xF0));
    EXPECT_EQ(s.Attr(0, 0), 0x02);
    EXPECT_EQ(s.Attr(2, 79), 0x02);
    EXPECT_EQ(s.Text(0, 1, 78), std::string(78, '?'));  // box lines
}

TEST(HelpRun, LinesAsTheHelpScreenShowsThem) {
    TempDir dir;
    const std::string digits = "0123456789";
    std::string ten;
    for (int i = 0; i < 10; ++i) ten += digits;
    std::string file = "first line\r\n"
                       "a\tb\r\n" +
                       ten + "\r\n"           // 100 characters: 80 shown, the rest dropped
                       "next\r"               // a carriage return alone ends a line too
                       "after cr\n"
                       "\n" +                 // an empty line
                       std::string(78, 'x') + "\ttail\n"  // the tab completes 80; tail skipped
                       "zero" + std::string(1, '\0') + "hidden\n";
    for (int k = 8; k < 30; ++k) file += "line " + std::to_string(k) + "\n";
    WriteFileBytes(dir.File("viro.hlp"), file);  // found whatever its case
    ViroRun r = ShowHelpWith(dir, "click:5,5 dump:back type:zz <Enter> dump:after");
    ASSERT_EQ(r.status, 3) << r.err;

    ScreenDump help(dir.File("help"));
    ASSERT_TRUE(help.ok);
    ExpectTitleBox(help);
    const std::vector<std::string> rows = {
        "first line", "a       b", ten.substr(0, 80), "next", "after cr", "", std::string(78, 'x') + "  ", "zero",
    };
    for (size_t k = 0; k < rows.size(); ++k) {
        EXPECT_EQ(help.Text(3 + static_cast<int>(k), 0, 80), rows[k] + Blank(80 - static_cast<int>(rows[k].size())))
            << "row " << 3 + k;
    }
    EXPECT_TRUE(help.AttrSpan(3, 0, 80, 0x1F));
    for (int k = 8; k < 22; ++k)
        EXPECT_EQ(help.Text(3 + k, 0, 8), ("line " + std::to_string(k) + "   ").substr(0, 8)) << k;
    EXPECT_EQ(help.Text(24, 0, 8), "line 21 ");  // the 22nd line is the last shown

    // A click ends the help screen and does nothing else: the path field was not edited.
    ScreenDump back(dir.File("back"));
    ScreenDump after(dir.File("after"));
    const std::string d = dir.path + "/";
    // The path with its slash must fit the field's 29 cells, since Blank cannot take a negative
    // count.
    EXPECT_EQ(back.Text(5, 1, 29), d + Blank(29 - static_cast<int>(d.size())));
    EXPECT_EQ(after.Text(5, 1, 29), back.Text(5, 1, 29));
    EXPECT_EQ(back.Text(24, 50, 8), "  SHELL ");
}

TEST(HelpRun, LastLineWithoutALineEndAndAKeyToLeave) {
    TempDir dir;
    // The hex escape stops at the n, which is no hex digit; a letter from a to f there would be
    // taken into it.
    WriteFileBytes(dir.File("VIRO.HLP"), "one\ntwo\x1Anot text");  // Ctrl-Z ends a text file
    ViroRun r = ShowHelpWith(dir, "<Space> dump:back");
    ASSERT_EQ(r.status, 3) << r.err;
    ScreenDump help(dir.File("help"));
    EXPECT_EQ(help.Text(3, 0, 10), "one" + Blank(7));
    EXPECT_EQ(help.Text(4, 0, 10), "two" + Blank(7));
    EXPECT_EQ(help.Text(5, 0, 10), Blank(10));
    EXPECT_EQ(ScreenDump(dir.File("back")).Text(24, 59, 8), "  HELP  ");
}

// An empty file still counts as found: the title box appears above 22 blank rows. With no file the
// screen is cleared and the message takes the title's place.
TEST(HelpRun, EmptyAndMissingHelpFiles) {
    TempDir empty;
    WriteFileBytes(empty.File("VIRO.HLP"), "");
    ASSERT_EQ(ShowHelpWith(empty, "<Space>").status, 3);
    ScreenDump e(empty.File("help"));
    ExpectTitleBox(e);
    for (int row = 3; row < 25; ++row) EXPECT_EQ(e.Text(row, 0, 80), Blank(80)) << row;

    TempDir missing;
    ViroRun r = ShowHelpWith(missing, "<Space> dump:back");
    ASSERT_EQ(r.status, 3) << r.err;
    ScreenDump m(missing.File("help"));
    EXPECT_EQ(m.Text(14, 10, 54), "Help Screen (Viro.hlp) not Found - Any key to continue");
    EXPECT_TRUE(m.AttrSpan(14, 10, 54, 0x70));
    EXPECT_EQ(m.Attr(14, 1), 0xF0);
    EXPECT_EQ(m.Attr(13, 0), 0x02);
    EXPECT_EQ(m.Text(1, 35, 8), Blank(8));  // the screen was cleared for the message
    EXPECT_EQ(ScreenDump(missing.File("back")).Text(24, 69, 8), "  EXIT  ");
}

TEST(HelpRun, ShippedHelpFileFitsTheScreenAndTheWheelShowsTheRest) {
    const std::string path = std::string(VIRO_SAMPLES) + "/VIRO.HLP";
    std::ifstream f(path);
    ASSERT_TRUE(f) << path;
    std::vector<std::string> lines;
    for (std::string l; std::getline(f, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        // A tab or a line over 80 characters would be expanded or cut on the screen, so the
        // row-by-row comparison below needs a file free of both.
        EXPECT_LE(l.size(), 80u) << l;
        EXPECT_EQ(l.find('\t'), std::string::npos) << l;
        lines.push_back(l);
    }
    // Guards the subtraction below, which is unsigned and would wrap round for a shorter file.
    ASSERT_GE(lines.size(), 22u);

    TempDir dir;
    std::filesystem::copy_file(path, dir.File("VIRO.HLP"));
    ASSERT_EQ(ShowHelpWith(dir, "wheel:100 wait:2 dump:rest <Space>").status, 3);
    ScreenDump help(dir.File("help")), rest(dir.File("rest"));
    for (size_t k = 0; k < 22; ++k)
        EXPECT_EQ(help.Text(3 + static_cast<int>(k), 0, 80), lines[k] + Blank(80 - static_cast<int>(lines[k].size())));
    const size_t first = lines.size() - 22;
    for (size_t k = 0; k < 22; ++k)
        EXPECT_EQ(rest.Text(3 + static_cast<int>(k), 0, 80),
                  lines[first + k] + Blank(80 - static_cast<int>(lines[first + k].size())));
}

TEST(ShellRun, ComesBackWithTheSamePictureSelected) {
    TempDir dir;
    ASSERT_TRUE(WriteTarga(dir.File("a.pix"), TargaLayout{}, GradientImage(16, 8)));
    ASSERT_TRUE(WriteTarga(dir.File("b.pix"), TargaLayout{}, GradientImage(16, 8)));
    // The second picture is chosen so that a return that merely selected the first row would be
    // caught.
    ViroRun r = RunScript(dir.path, "click:9,8 click:24,52 dump:back");
    ASSERT_EQ(r.status, 3) << r.err;
    ScreenDump back(dir.File("back"));
    EXPECT_EQ(back.Text(9, 6, 14), "b.pix         ");
    EXPECT_TRUE(back.AttrSpan(9, 6, 5, 0x70));
    EXPECT_TRUE(back.AttrSpan(8, 6, 14, 0x0F));
    const std::string name = dir.path + "/b.PIK";
    EXPECT_EQ(back.Text(23, 1, 45), name + Blank(45 - static_cast<int>(name.size())));
    EXPECT_EQ(back.Text(1, 33, 14), " VIRO Ver 1.83");
}

TEST(ShellRun, KeyboardPointerStandsOnTheShellButton) {
    TempDir dir;
    // From row 3, column 3 to the button's first cell, row 24, column 50, then Insert.
    ViroRun r = RunScript(dir.path, Repeat("<Down>", 21) + Repeat("<Right>", 47) + "<Ins> dump:back <Right> dump:moved",
                          false);
    ASSERT_EQ(r.status, 3) << r.err;
    ScreenDump back(dir.File("back"));
    // The pointer covers the first of the two blanks before SHELL; after the move that blank must
    // be back and the second one covered.
    EXPECT_EQ(back.Text(24, 50, 8), "? SHELL ");
    EXPECT_EQ(back.Attr(24, 50), 0x70);
    ScreenDump moved(dir.File("moved"));
    EXPECT_EQ(moved.Text(24, 50, 8), " ?SHELL ");
}

// In process: whatever the interpreter did to the current directory, the program returns to
// its start-up directory; with nothing selected, nothing becomes selected.
TEST(ShellTest, ReturnsToTheStartUpDirectory) {
    TempDir start, elsewhere;
    ResetProgramState();
    std::string d = start.path + "/";
    CopyText(Settings.start_dir, d.c_str(), PATHLENGTH + 1);
    CopyText(Settings.picture_dir, d.c_str(), PATHLENGTH + 1);
    CopyText(Settings.output_dir, d.c_str(), PATHLENGTH + 1);
    WriteFileBytes(start.File("a.win"), "");
    ClearBrowserNames();
    FillPictureList();
    // Stands for an interpreter that left the program in another directory, which RunShell has to
    // undo.
    ChangeDir away(elsewhere.path);
    // No terminal: the interpreter step does nothing, as when none can be started.
    int saved_in = dup(0);
    int null_in = open("/dev/null", O_RDONLY);
    ASSERT_GE(null_in, 0);
    // Descriptor 0 belongs to the whole test process, so it is put back straight after RunShell,
    // ahead of the assertion that could leave the test early.
    dup2(null_in, 0);
    RunShell();
    dup2(saved_in, 0);
    close(saved_in);
    close(null_in);
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // getcwd gives a resolved path, while the temporary directory may be named through a symbolic
    // link, so both sides are resolved before they are compared.
    EXPECT_EQ(std::filesystem::canonical(cwd), std::filesystem::canonical(start.path));
    EXPECT_EQ(SelectedPicture, -1);
    EXPECT_EQ(PictureList.dir_size, 1);
    EXPECT_EQ(ScreenText(8, 6, 5), "a.win");
}

}  // namespace
