// The control screen on the desktop, through the real program and its harness: a picture or
// folder dropped on the monitor, the wheel on the picture list and on the help text.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/run_viro.h"
#include "support/targa_fixture.h"
#include "ui/test_browser_dump.h"

using namespace browser_test;

namespace {

// Runs the real program with a script of drops, wheel turns, clicks and waits, then compares the
// text screens it dumped on the way. The script runs in order, so a dump shows the effect of the
// tokens before it, and waits give the program time to act on them. Dumps land in the test's own
// temporary directory, which is also the program's working directory. Expected fields are padded
// with blanks to their full width, so leftover characters would be noticed.
std::string Blank(int n) { return std::string(static_cast<size_t>(n), ' '); }
// The text must not be longer than n, since a negative count would turn into a huge size_t in
// Blank.
std::string Padded(const std::string& s, int n) { return s + Blank(n - static_cast<int>(s.size())); }

TEST(DroppedPath, APictureInAnotherFolderOpensAsIfChosenFromTheList) {
    TempDir dir, other;
    ASSERT_TRUE(WriteTarga(other.File("A.PIX"), TargaLayout{}, GradientImage(16, 8)));
    ASSERT_TRUE(WriteTarga(other.File("SHOT.TGA"), TargaLayout{}, GradientImage(16, 8)));  // not a listed kind
    for (const char* name : {"SHOT.TGA", "A.PIX"}) {
        SCOPED_TRACE(name);
        ViroRun r = RunScript(dir.path, "wait:2 drop:" + other.File(name) + " wait:2 dump:s", false);
        ASSERT_EQ(r.status, 3) << r.err;
        ScreenDump s(dir.File("s"));
        // ScreenDump indexes its rows unchecked, so an incomplete dump must end the test before
        // any cell is read.
        ASSERT_TRUE(s.ok);
        EXPECT_EQ(s.Text(5, 1, 29), Padded(other.path + "/", 29).substr(0, 29));  // the picture path
        int row = std::string(name) == "A.PIX" ? 8 : 9;  // the TGA is added after the listed A.PIX
        EXPECT_EQ(s.Text(row, 6, 14), Padded(name, 14));
        EXPECT_TRUE(s.AttrSpan(row, 6, 5, 0x70)) << "selected";
        // The output name proposed: the output directory and the picture's name.
        std::string base = std::string(name).substr(0, std::string(name).find('.'));
        // The comparison stops after the dot, leaving the extension open. For A.PIX the length is
        // the directory's plus 3, for the slash, the A and the dot.
        EXPECT_EQ(s.Text(23, 1, 45).substr(0, dir.path.size() + 1 + base.size() + 1), dir.path + "/" + base + ".");
    }
}

TEST(DroppedPath, AFolderBecomesThePicturePathAndAnythingElseIsRefused) {
    TempDir dir, other;
    ASSERT_TRUE(WriteTarga(other.File("B.PIX"), TargaLayout{}, GradientImage(16, 8)));
    WriteFileBytes(other.File("NOTES.TXT"), "not a picture");
    // The folder is taken first and dumped as the reference. Four drops follow that must change
    // nothing: a file of another kind, a missing file, an overlong path and an overlong name.
    ViroRun r = RunScript(dir.path,
                          "wait:2 drop:" + other.path + " wait:2 dump:folder drop:" + other.File("NOTES.TXT") +
                              " drop:" + other.File("GONE.PIX") + " drop:/" + std::string(1200, 'a') + ".PIX" +
                              " drop:" + other.File(std::string(70, 'L') + ".PIX") + " wait:30 dump:refused",
                          false);
    ASSERT_EQ(r.status, 3) << r.err;
    ScreenDump folder(dir.File("folder"));
    EXPECT_EQ(folder.Text(5, 1, 29), Padded(other.path + "/", 29).substr(0, 29));
    EXPECT_EQ(folder.Text(8, 6, 14), Padded("B.PIX", 14));
    EXPECT_TRUE(folder.AttrSpan(8, 6, 14, 0x0F)) << "listed, not selected";
    ScreenDump refused(dir.File("refused"));
    // Comparing the full width of all 25 rows covers the path, the list and the output name
    // together.
    for (int row = 0; row < 25; ++row) EXPECT_EQ(refused.Text(row, 0, 80), folder.Text(row, 0, 80)) << row;
}

TEST(Wheel, ScrollsThePictureListOneRowANotchWithinItsEnds) {
    TempDir dir;
    // Two-digit numbers make name order equal to number order. Nine rows show at once, 8 to 16, so
    // the list can start no later than entry 12 - 9 + 1 = 4, where wheel:50 must stop.
    for (int i = 1; i <= 12; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "P%02d.PIX", i);
        WriteFileBytes(dir.File(name), "");
    }
    ViroRun r = RunScript(dir.path, "wait:2 wheel:2 wait:2 dump:two wheel:-1 wait:2 dump:back wheel:50 wait:60 dump:end "
                                    "wheel:-50 wait:60 dump:top");
    ASSERT_EQ(r.status, 3) << r.err;
    EXPECT_EQ(ScreenDump(dir.File("two")).Text(8, 6, 7), "P03.PIX");
    EXPECT_EQ(ScreenDump(dir.File("back")).Text(8, 6, 7), "P02.PIX");
    ScreenDump end(dir.File("end"));
    EXPECT_EQ(end.Text(8, 6, 7), "P04.PIX");  // the last entry on the last row
    EXPECT_EQ(end.Text(16, 6, 7), "P12.PIX");
    EXPECT_EQ(ScreenDump(dir.File("top")).Text(8, 6, 7), "P01.PIX");
}

TEST(Wheel, ScrollsALongHelpTextOneLineANotch) {
    TempDir dir;
    std::string text;
    // Rows 3 to 24 show 22 lines, so the last possible top line is 30 - 22 + 1 = 9.
    for (int i = 1; i <= 30; ++i) text += "LINE" + std::to_string(i) + "\n";
    WriteFileBytes(dir.File("VIRO.HLP"), text);
    // The click falls on the HELP button, and Space leaves the help text again.
    ViroRun r = RunScript(dir.path, "click:24,60 wait:2 dump:first wheel:3 wait:2 dump:down wheel:40 wait:2 dump:last "
                                    "wheel:-40 wait:2 dump:up <Space> dump:back");
    ASSERT_EQ(r.status, 3) << r.err;
    ScreenDump first(dir.File("first")), down(dir.File("down")), last(dir.File("last")), up(dir.File("up"));
    // Eight cells are compared so that the blanks tell LINE1 from LINE10.
    EXPECT_EQ(first.Text(3, 0, 8), "LINE1   ");
    EXPECT_EQ(down.Text(3, 0, 8), "LINE4   ");
    EXPECT_EQ(down.Text(24, 0, 8), "LINE25  ");
    EXPECT_EQ(last.Text(3, 0, 8), "LINE9   ");
    EXPECT_EQ(last.Text(24, 0, 8), "LINE30  ");
    EXPECT_EQ(up.Text(3, 0, 80), first.Text(3, 0, 80));
    EXPECT_TRUE(down.AttrSpan(24, 0, 80, 0x1F));
    EXPECT_EQ(ScreenDump(dir.File("back")).Text(24, 69, 8), "  EXIT  ");
}

}  // namespace
