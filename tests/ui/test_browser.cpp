// The file browser: the line editor, the list's patterns, order and limits, scrolling,
// selection, typed names and the path field, in process and through the real program.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "control/program_state.h"
#include "control/settings.h"
#include "picture/targa.h"
#include "platform/bios.h"
#include "platform/keycodes.h"
#include "platform/video.h"
#include "support/run_viro.h"
#include "support/targa_fixture.h"
#include "ui/browser.h"
#include "ui/output_name.h"
#include "ui/test_browser_dump.h"

using namespace browser_test;

namespace {

void Touch(const std::string& path) { WriteFileBytes(path, ""); }

void WritePicture(const std::string& path) {
    // A failed ASSERT leaves this helper but not the test that called it.
    ASSERT_TRUE(WriteTarga(path, TargaLayout{}, GradientImage(16, 8)));
}

// Gives a test its own empty folder and puts the browser's global settings back to a known state.
// The folder is a member, so it exists before SetUp and is removed after TearDown.
class BrowserTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetProgramState();
        // The paths end in a slash, the form EditPath leaves them in.
        std::string d = dir_.path + "/";
        CopyText(Settings.start_dir, d.c_str(), PATHLENGTH + 1);
        CopyText(Settings.picture_dir, d.c_str(), PATHLENGTH + 1);
        CopyText(Settings.output_dir, d.c_str(), PATHLENGTH + 1);
        Settings.card_enabled = OFF;
        PictureInBoard = OFF;
    }
    void TearDown() override {
        // Queued keys and the insert state belong to the keyboard layer and outlive the fixture;
        // left over, they would change the next test's edits.
        KbdFlush();
        if (KbdInsertOn()) KbdToggleInsert();
    }
    // Entries count up to dir_size.
    std::vector<std::string> Names() const {
        std::vector<std::string> v;
        for (int i = 0; i < PictureList.dir_size; ++i) v.push_back(PictureList.entries[i].fname);
        return v;
    }
    TempDir dir_;
};

// Runs the editor as the fields do: the first key read by the caller, the rest by the editor.
int Edit(char* text, int width, int mode) {
    int ascii = 0;
    // Keys must be queued with PushKeys before the call. The field starts at row 2, column 10,
    // where the drawing checks look for it.
    int key = ReadEditKey(&ascii);
    return EditField(text, 2, 10, width, mode, key, ascii);
}

struct EditCase {
    const char* what;
    const char* initial;
    // width is the field's size in cells, which may be less than the text. The cases show mode 0
    // keeping lower case, mode 1 taking digits and mode 3 turning letters into capitals.
    int width, mode;
    bool insert;
    std::initializer_list<const char*> keys;
    const char* expected;
};

TEST_F(BrowserTest, EditFieldKeysAndModes) {
    // In the case typed over, a, b and c fill three cells and the cursor stays on the third, so d
    // replaces c and leaves ABD. In a full insert, x pushes ABCDE right and E falls off. Text
    // longer than the field survives Enter alone, but an insertion cuts it to the field's width.
    const EditCase cases[] = {
        {"overwrite from the first cell", "ABCDEF", 10, 3, false, {"x", "y", "Enter"}, "XYCDEF"},
        {"mode 0 keeps lower case", "AB", 10, 0, false, {"End", "c", "Enter"}, "ABc"},
        {"insert moves the rest right", "ABC", 5, 3, true, {"Right", "z", "Enter"}, "AZBC"},
        {"insert into a full field drops the last", "ABCDE", 5, 3, true, {"x", "Enter"}, "XABCD"},
        {"End on a full field is the last cell", "ABCDE", 5, 3, false, {"End", "z", "Enter"}, "ABCDZ"},
        {"Home returns to the start", "ABC", 5, 3, false, {"End", "Home", "q", "Enter"}, "QBC"},
        {"Left stops at the start", "ABC", 5, 3, false, {"Left", "Left", "q", "Enter"}, "QBC"},
        {"Right stops at the end of the text", "AB", 9, 3, false, {"Right", "Right", "Right", "x", "Enter"}, "ABX"},
        {"Right stops at the field's last cell", "ABC", 3, 3, false, {"Right", "Right", "Right", "x", "Enter"}, "ABX"},
        {"the last cell is typed over", "", 3, 3, false, {"a", "b", "c", "d", "Enter"}, "ABD"},
        {"Del removes at the cursor", "ABCD", 9, 3, false, {"Right", "Del", "Enter"}, "ACD"},
        {"Del at the end does nothing", "AB", 9, 3, false, {"End", "Del", "Enter"}, "AB"},
        {"Backspace removes before the cursor", "ABCD", 9, 3, false, {"Right", "Right", "Backspace", "Enter"}, "ACD"},
        {"Backspace at the start acts as Del", "ABCD", 9, 3, false, {"Backspace", "Enter"}, "BCD"},
        {"mode 1 takes digits only, right-aligned", "", 4, 1, false, {"1", "x", "2", "Enter"}, "  12"},
        {"trailing blanks are removed", "", 9, 3, false, {"a", "Space", "Space", "Enter"}, "A"},
        {"Esc keeps the edited text", "AB", 9, 3, false, {"x", "Esc"}, "XB"},
        {"an ending first key changes nothing", "abc", 9, 3, false, {"Tab"}, "abc"},
        {"a text longer than the field is kept", "ABCDEFGH", 4, 3, false, {"Enter"}, "ABCDEFGH"},
        {"inserting into it keeps the field's width", "ABCDEFGH", 4, 3, true, {"x", "Enter"}, "XABC"},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.what);
        KbdFlush();
        // The call flips the state, so it is made when the state differs from what the case wants.
        if (KbdInsertOn() != c.insert) KbdToggleInsert();
        char text[PATHLENGTH + 1] = {};
        std::strcpy(text, c.initial);
        PushKeys(c.keys);
        Edit(text, c.width, c.mode);
        EXPECT_STREQ(text, c.expected);
        // An empty queue shows that the edit ended on the last key and not before it.
        EXPECT_EQ(KbdQueued(), 0);
    }
}

TEST_F(BrowserTest, EditFieldEndingKeysAndDrawing) {
    const std::pair<const char*, int> ending[] = {
        {"Enter", '\r'}, {"Tab", '\t'}, {"Esc", 27}, {"F1", SCAN_F1}, {"F9", SCAN_F9},
        {"Up", SCAN_UP}, {"Down", SCAN_DOWN}};
    for (const auto& [name, value] : ending) {
        char text[16] = "AB";
        // PgDn is the key that Edit reads itself and F2 is read inside the editor, so both ways in
        // are shown to ignore such keys.
        PushKeys({"PgDn", "F2", name});  // keys that do not end the edit are ignored
        EXPECT_EQ(Edit(text, 9, 3), value) << name;
        EXPECT_STREQ(text, "AB");
    }
    // Drawing: black on grey; a deletion blanks the freed cell; the bytes after the text are 0.
    char text[16] = "ABCD";
    KbdToggleInsert();
    // With insert on, x makes XABCD and leaves the cursor on A; the two deletions take A and B,
    // leaving XCD.
    PushKeys({"x", "Del", "Del", "Enter"});
    Edit(text, 6, 3);
    EXPECT_STREQ(text, "XCD");
    EXPECT_EQ(ScreenText(2, 10, 6), "XCD   ");
    for (int c = 10; c < 14; ++c) EXPECT_EQ(ScreenAttr(2, c), 0x70);
    for (int i = 3; i < 6; ++i) EXPECT_EQ(text[i], 0);

    // While the editor waits, the text cursor stands where the next key acts, not one key
    // behind: after two typed keys on the field at column 10 it is on column 12.
    KbdToggleInsert();
    char typed[16] = "";
    PushKeys({"a", "b", "Enter"});
    Edit(typed, 9, 3);
    EXPECT_EQ(Video.cursor_row, 2);
    EXPECT_EQ(Video.cursor_col, 12);
    // The field still holds the AB typed above, so End goes to column 12 and Left back to 11.
    PushKeys({"End", "Left", "Enter"});
    Edit(typed, 9, 3);
    EXPECT_EQ(Video.cursor_col, 11);
}

// The period's five patterns, then Targa, PNG and JPEG pictures.
TEST_F(BrowserTest, FillListsThePatternsInOrderAndAtMostOneHundred) {
    // Created out of order on purpose: the list must follow its pattern order and not the order in
    // the folder. x.txt and n2.pngx match no pattern.
    for (const char* n : {"e1.jpeg", "j1.JPG", "n1.png", "v1.vst", "b1.bpx", "w1.WIN", "p2.pix", "P1.PIX", "i1.icb",
                          "t1.tga", "x.txt", "n2.pngx"})
        Touch(dir_.File(n));
    // Folders with picture extensions must stay out of the list.
    std::filesystem::create_directory(dir_.File("dir.pix"));
    std::filesystem::create_directory(dir_.File("dir.png"));
    std::strcpy(PictureList.current_name, "W1.WIN");
    FillPictureList();
    EXPECT_EQ(Names(), (std::vector<std::string>{"i1.icb", "P1.PIX", "p2.pix", "w1.WIN", "b1.bpx", "v1.vst", "t1.tga",
                                                 "n1.png", "j1.JPG", "e1.jpeg"}));
    EXPECT_EQ(SelectedPicture, 3);  // the current name is found whatever its case
    EXPECT_EQ(PictureList.top, 0);
    // The name has six characters and ends at index 6, so this also checks a byte beyond the
    // terminator.
    EXPECT_EQ(PictureList.entries[0].fname[7], 0);

    for (int i = 0; i < 120; ++i) {
        char n[16];
        std::snprintf(n, sizeof n, "Q%03d.PIX", i);
        Touch(dir_.File(n));
    }
    FillPictureList();
    ASSERT_EQ(PictureList.dir_size, 100);
    EXPECT_STREQ(PictureList.entries[0].fname, "i1.icb");
    // Capitals sort before small letters, so p2.pix falls behind the Q files. i1.icb and P1.PIX
    // take places 0 and 1, and Q000 to Q097 take 2 to 99.
    EXPECT_STREQ(PictureList.entries[99].fname, "Q097.PIX");
    EXPECT_EQ(SelectedPicture, -1);  // w1.WIN did not fit, nor did any of today's pictures
}

TEST_F(BrowserTest, LongHostNamesAreKeptWholeAndShownCut) {
    const std::string longname = "a_rather_long_picture_name.pix";
    Touch(dir_.File(longname));
    FillPictureList();
    ASSERT_EQ(PictureList.dir_size, 1);
    EXPECT_EQ(std::string(PictureList.entries[0].fname), longname);
    DrawPictureList();
    // The list column has 14 cells, so the row shows "a_rather_long_" while the entry keeps the
    // full name. The row below stays blank: a long name must not run on.
    EXPECT_EQ(ScreenText(8, 6, 14), longname.substr(0, 14));
    EXPECT_EQ(ScreenText(9, 6, 14), std::string(14, ' '));
}

TEST_F(BrowserTest, ScrollingStopsAtTheEnds) {
    // Setting the count is enough here; no files are listed.
    PictureList.dir_size = 7;
    ScrollDown();
    EXPECT_EQ(PictureList.top, 0);  // seven entries cannot scroll
    PictureList.dir_size = 100;
    for (int i = 0; i < 95; ++i) ScrollDown();
    // Nine rows are visible, so the last possible top is 100 - 9 = 91, and the further calls
    // change nothing.
    EXPECT_EQ(PictureList.top, 91);  // entry 99 on the last row
    ScrollUp();
    EXPECT_EQ(PictureList.top, 90);
    for (int i = 0; i < 95; ++i) ScrollUp();
    EXPECT_EQ(PictureList.top, 0);
}

TEST_F(BrowserTest, RefreshKeepsWhatExistsAndTakesNewBoardAndWinFiles) {
    for (const char* n : {"a.pix", "b.pix", "c.win", "d.png"}) Touch(dir_.File(n));
    FillPictureList();
    std::strcpy(PictureList.current_name, "C.WIN");
    for (const char* n : {"n.pix", "n.win", "n.icb", "n.vst", "n.png", "n.jpg", "n.tga"}) Touch(dir_.File(n));
    // a.pix stood before the current picture, so its index must move down when the entry goes.
    std::filesystem::remove(dir_.File("a.pix"));
    RefreshPictureList();
    // Survivors keep their order and new names go to the end. Of the seven new files the .icb and
    // the .win are taken; the other five, n.pix among them, stay out until the list is filled
    // again.
    EXPECT_EQ(Names(), (std::vector<std::string>{"b.pix", "c.win", "d.png", "n.icb", "n.win"}));
    EXPECT_EQ(SelectedPicture, 1);
    EXPECT_EQ(PictureList.top, 0);  // fewer than nine entries

    // Losing the current picture's file must clear both the selection and the remembered name, or
    // a later refresh could look for it again.
    std::filesystem::remove(dir_.File("c.win"));
    RefreshPictureList();
    EXPECT_EQ(Names(), (std::vector<std::string>{"b.pix", "d.png", "n.icb", "n.win"}));
    EXPECT_EQ(SelectedPicture, -1);
    EXPECT_STREQ(PictureList.current_name, "");
}

TEST_F(BrowserTest, RefreshPutsTheCurrentNameOnTop) {
    for (int i = 0; i < 12; ++i) Touch(dir_.File("p" + std::to_string(10 + i) + ".pix"));
    FillPictureList();
    std::strcpy(PictureList.current_name, "p15.pix");
    RefreshPictureList();
    EXPECT_EQ(SelectedPicture, 5);
    // The current entry goes to the top row even though twelve entries and nine rows would stop
    // ordinary scrolling at 3.
    EXPECT_EQ(PictureList.top, 5);
}

TEST_F(BrowserTest, PathIsCheckedAndGetsASeparator) {
    std::filesystem::create_directory(dir_.File("sub"));
    Touch(dir_.File("sub/x.pix"));
    std::filesystem::create_directory(dir_.File("empty"));
    std::string base = dir_.path + "/";
    // The folder on disk is "sub". The path must be found in spite of its case and keep the
    // spelling given.
    std::string sub = dir_.path + "/SUB";
    CopyText(Settings.picture_dir, sub.c_str(), PATHLENGTH + 1);
    EditPath(0);
    EXPECT_EQ(std::string(Settings.picture_dir), sub + "/");
    EXPECT_EQ(PictureList.path_ok, ON);
    ASSERT_EQ(PictureList.dir_size, 1);
    // The output name falls back to the output folder, which is not a file name, so it is marked
    // as not valid.
    EXPECT_STREQ(OutputName, base.c_str());
    EXPECT_EQ(OutputNameValid, OFF);

    std::string empty = dir_.path + "/empty/";
    CopyText(Settings.picture_dir, empty.c_str(), PATHLENGTH + 1);
    EditPath(0);
    EXPECT_EQ(PictureList.path_ok, ON);  // an empty directory exists
    EXPECT_EQ(PictureList.dir_size, 0);

    std::string missing = dir_.path + "/none";
    CopyText(Settings.picture_dir, missing.c_str(), PATHLENGTH + 1);
    EditPath(0);
    EXPECT_EQ(PictureList.path_ok, OFF);
    EXPECT_EQ(std::string(Settings.picture_dir), missing + "/");  // kept as typed

    // Unlike a missing folder, whose text is kept, a drive letter is replaced by the start folder.
    CopyText(Settings.picture_dir, "a:\\", PATHLENGTH + 1);
    EditPath(0);
    EXPECT_EQ(PictureList.path_ok, OFF);
    EXPECT_EQ(std::string(Settings.picture_dir), base);  // the start-up directory again
}

// ---- the real program ----

struct BrowserRun : ::testing::Test {
    TempDir dir;
    ScreenDump Dump(const std::string& name) { return ScreenDump(dir.File(name)); }
};

TEST_F(BrowserRun, ListSelectionProposalAndReadError) {
    for (const char* n : {"B.ICB", "sunset.pix", "c.win", "d.bpx", "e.vst", "f.tga", "g.dat"}) WritePicture(dir.File(n));
    // Two bytes are too few for a picture, so choosing this entry brings up the read error.
    WriteFileBytes(dir.File("bad.pix"), "xx");
    // c.win proposes c.PIK as its output; this file makes that name exist already and so triggers
    // the caution.
    Touch(dir.File("c.PIK"));
    std::filesystem::create_directory(dir.File("dir.pix"));
    // List entries start at screen row 8: row 10 is sunset.pix, 11 is c.win, 9 is bad.pix and 16
    // lies past the seven entries. The caution is caught with dumpdelay because the field shows
    // the proposal again afterwards.
    ViroRun r = RunScript(dir.path,
                          "dump:start click:10,8 dump:picked click:11,8 dumpdelay:caution wait:1 "
                          "dump:after_caution click:9,8 dumpdelay:readerr wait:1 dump:after_err "
                          "click:16,8 dump:below");
    ASSERT_EQ(r.status, 3) << r.err;
    const std::string d = dir.path + "/";

    ScreenDump start = Dump("start");
    ASSERT_TRUE(start.ok);
    const char* rows[] = {"B.ICB         ", "bad.pix       ", "sunset.pix    ", "c.win         ",
                          "d.bpx         ", "e.vst         ", "f.tga         ", "              "};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(start.Text(8 + i, 6, 14), rows[i]);
        EXPECT_TRUE(start.AttrSpan(8 + i, 6, 14, 0x0F)) << i;
    }
    // The field has 29 cells. The folder's path with its slash takes 22, and the padding sum
    // relies on it not being longer than the field.
    EXPECT_EQ(start.Text(5, 1, 29), d + std::string(29 - d.size(), ' '));
    EXPECT_TRUE(start.AttrSpan(5, 1, 29, 0x70));
    EXPECT_EQ(start.Text(23, 1, 45), d + std::string(45 - d.size(), ' '));

    ScreenDump picked = Dump("picked");
    EXPECT_TRUE(picked.AttrSpan(10, 6, 10, 0x70));  // the name only
    EXPECT_TRUE(picked.AttrSpan(10, 16, 4, 0x0F));
    // The proposal is the output folder plus the picture's name, with its extension replaced by
    // PIK.
    std::string proposal = d + "sunset.PIK";
    EXPECT_EQ(picked.Text(23, 1, 45), proposal + std::string(45 - proposal.size(), ' '));
    EXPECT_TRUE(picked.AttrSpan(23, 1, 45, 0x70));

    ScreenDump caution = Dump("caution");
    EXPECT_EQ(caution.Text(23, 1, 45), "CAUTION: File exists and will be overwritten ");
    EXPECT_TRUE(caution.AttrSpan(23, 1, 45, 0x4F));
    proposal = d + "c.PIK";
    EXPECT_EQ(Dump("after_caution").Text(23, 1, 45), proposal + std::string(45 - proposal.size(), ' '));

    ScreenDump err = Dump("readerr");
    EXPECT_EQ(err.Text(13, 25, 29), "Unable to read file .........");
    EXPECT_TRUE(err.AttrSpan(13, 6, 66, 0x70));
    EXPECT_EQ(err.Text(12, 5, 1), "?");  // the border
    EXPECT_EQ(err.Attr(12, 5), 0x74);
    EXPECT_EQ(err.Attr(14, 72), 0x74);
    ScreenDump after = Dump("after_err");
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(after.AttrSpan(8 + i, 6, 14, 0x0F)) << "nothing selected";
    EXPECT_EQ(after.Text(12, 5, 68), start.Text(12, 5, 68));  // the window put back what it covered
    // The failed read also withdraws the proposed output name, leaving the folder alone in the
    // field.
    EXPECT_EQ(after.Text(23, 1, 45), d + std::string(45 - d.size(), ' '));

    ScreenDump below = Dump("below");  // a row past the last entry changes nothing
    EXPECT_EQ(below.text, after.text);
    EXPECT_EQ(below.attr, after.attr);
}

TEST_F(BrowserRun, TypedNames) {
    WritePicture(dir.File("a.pix"));
    WritePicture(dir.File("sunset.pix"));
    WritePicture(dir.File("f.dat"));
    // Row 19 is the field for typed names. f.dat exists but matches no list pattern, so it can be
    // reached by typing alone.
    ViroRun r = RunScript(dir.path,
                          "click:19,8 type:sunset.pix dumpdelay:typing <Enter> dump:typed "
                          "click:19,8 type:a:b <Enter> dumpdelay:nopaths wait:1 "
                          "click:19,8 type:nofile <Enter> dumpdelay:missing wait:1 "
                          "click:19,8 type:*.pix <Enter> dumpdelay:wildcard wait:1 "
                          "click:19,8 type:f.dat <Enter> dump:appended");
    ASSERT_EQ(r.status, 3) << r.err;
    ScreenDump typing = Dump("typing");
    EXPECT_EQ(typing.Text(19, 6, 14), "SUNSET.PIX    ");
    ScreenDump typed = Dump("typed");
    // The typed capitals find the listed file, and the list keeps the file's own spelling.
    EXPECT_EQ(typed.Text(9, 6, 14), "sunset.pix    ");
    EXPECT_TRUE(typed.AttrSpan(9, 6, 10, 0x70));
    EXPECT_EQ(typed.Text(19, 6, 14), "              ");

    ScreenDump nopaths = Dump("nopaths");
    // The colon makes a:b a path, which this field refuses before it looks for a file.
    EXPECT_EQ(nopaths.Text(19, 6, 14), "   No Paths!  ");
    EXPECT_TRUE(nopaths.AttrSpan(19, 6, 14, 0x4F));
    ScreenDump missing = Dump("missing");
    EXPECT_EQ(missing.Text(19, 6, 14), " File Missing ");
    EXPECT_TRUE(missing.AttrSpan(19, 6, 14, 0x4F));

    // The star is not expanded: two .pix files are there, yet the name counts as missing.
    EXPECT_EQ(Dump("wildcard").Text(19, 6, 14), " File Missing ");
    ScreenDump appended = Dump("appended");
    // The new entry goes after the two listed ones, in the capitals that were typed, and takes the
    // highlight from sunset.pix on row 9.
    EXPECT_EQ(appended.Text(10, 6, 14), "F.DAT         ");
    EXPECT_TRUE(appended.AttrSpan(10, 6, 5, 0x70));
    EXPECT_TRUE(appended.AttrSpan(9, 6, 14, 0x0F));
}

TEST_F(BrowserRun, PathEditing) {
    std::filesystem::create_directory(dir.File("sub"));
    Touch(dir.File("sub/x.pix"));
    Touch(dir.File("a.pix"));
    // Thirty deletions are one more than the field's 29 cells. They empty it because editing
    // starts at its first cell, wherever in the field the click lands.
    const std::string clear = "click:5,5 " + Repeat("<Del>", 30);
    ViroRun r = RunScript(dir.path,
                          clear + "type:sub <Enter> dump:sub " +
                          clear + "type:nope <Enter> dumpdelay:notfound wait:1 dump:kept " +
                          clear + "<Enter> dump:current " +
                          clear + "type:a: <Enter> dumpdelay:drive wait:1 dump:restored");
    ASSERT_EQ(r.status, 3) << r.err;
    const std::string d = dir.path + "/";
    auto field = [](const std::string& s) { return s + std::string(29 - s.size(), ' '); };

    ScreenDump sub = Dump("sub");
    // A relative path stays relative; it gets capitals and a separator and is not expanded.
    EXPECT_EQ(sub.Text(5, 1, 29), field("SUB/"));
    EXPECT_EQ(sub.Text(8, 6, 14), "x.pix         ");
    // Changing the picture folder leaves the output folder as it was.
    EXPECT_EQ(sub.Text(23, 1, 45), d + std::string(45 - d.size(), ' '));

    ScreenDump notfound = Dump("notfound");
    EXPECT_EQ(notfound.Text(5, 1, 29), "      Path Not Found         ");
    EXPECT_TRUE(notfound.AttrSpan(5, 1, 29, 0x4F));
    ScreenDump kept = Dump("kept");
    // The message covers the field for a while, then the rejected path comes back for correcting,
    // with an empty list below.
    EXPECT_EQ(kept.Text(5, 1, 29), field("NOPE/"));
    EXPECT_TRUE(kept.AttrSpan(5, 1, 29, 0x70));
    EXPECT_EQ(kept.Text(8, 6, 14), "              ");

    ScreenDump current = Dump("current");  // an empty entry is the current directory
    EXPECT_EQ(current.Text(5, 1, 29), field(d));
    EXPECT_EQ(current.Text(8, 6, 14), "a.pix         ");

    ScreenDump drive = Dump("drive");
    EXPECT_EQ(drive.Text(5, 1, 29), "    A: Drive Not Available   ");
    EXPECT_TRUE(drive.AttrSpan(5, 1, 29, 0x4F));
    ScreenDump restored = Dump("restored");
    // The refused drive is not kept: the start folder returns and its pictures are listed again.
    EXPECT_EQ(restored.Text(5, 1, 29), field(d));
    EXPECT_EQ(restored.Text(8, 6, 14), "a.pix         ");
}

TEST_F(BrowserRun, ScrollingWhileTheButtonIsHeld) {
    // 120 files exceed the list's limit of 100, so P099 is the last entry.
    for (int i = 0; i < 120; ++i) {
        char n[16];
        std::snprintf(n, sizeof n, "P%03d.PIX", i);
        Touch(dir.File(n));
    }
    // The button is held on the arrow at the list's lower end long enough for the 91 steps to the
    // bottom, which shows that scrolling repeats and then stops there. The click on the upper
    // arrow moves one entry.
    ViroRun r = RunScript(dir.path, "press:16,22 wait:150 release dump:bottom click:8,22 dump:up");
    ASSERT_EQ(r.status, 3) << r.err;
    ScreenDump bottom = Dump("bottom");
    EXPECT_EQ(bottom.Text(8, 6, 14), "P091.PIX      ");
    EXPECT_EQ(bottom.Text(16, 6, 14), "P099.PIX      ");
    EXPECT_EQ(Dump("up").Text(8, 6, 14), "P090.PIX      ");
}

}  // namespace

namespace {

// Our choice where the period rule is silent: a typed name that is not listed, when the list is full, takes the last
// place, so that it is shown selected.
TEST_F(BrowserRun, TypedNameOnAFullListTakesTheLastPlace) {
    // F100 to F199 fill the list exactly, and .PIX comes before .tga, so x.tga is left out until
    // it is typed.
    for (int i = 0; i < 100; ++i) Touch(dir.File("F" + std::to_string(100 + i) + ".PIX"));
    WritePicture(dir.File("x.tga"));
    ViroRun r = RunScript(dir.path, "click:19,8 type:x.tga <Enter> dump:full");
    ASSERT_EQ(r.status, 3) << r.err;
    ScreenDump full = Dump("full");
    // The list has scrolled to its last page, top entry 91. X.TGA stands in place 99, where F199
    // was, and the entries before it are unchanged.
    EXPECT_EQ(full.Text(8, 6, 14), "F191.PIX      ");
    EXPECT_EQ(full.Text(15, 6, 14), "F198.PIX      ");
    EXPECT_EQ(full.Text(16, 6, 14), "X.TGA         ");
    EXPECT_TRUE(full.AttrSpan(16, 6, 5, 0x70));
}

}  // namespace
