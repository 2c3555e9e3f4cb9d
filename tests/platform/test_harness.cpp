// The headless harness drives the real program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_viro.h"
#include "support/targa_fixture.h"

namespace {

std::string Row(const std::string& txt, int row) {
    size_t start = 0;
    for (int r = 0; r < row; ++r) start = txt.find('\n', start) + 1;
    return txt.substr(start, txt.find('\n', start) - start);
}

TEST(Harness, EmptyScriptEndsWithStatusThreeWithoutWritingSettings) {
    TempDir t;
    ViroRun r = RunViro({"/F"}, t.path, {{"VIRO_KEYS", ""}});
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("key script exhausted"), std::string::npos);
    EXPECT_TRUE(ReadFileBytes(t.File("VIRO.PRM")).empty());
}

TEST(Harness, DumpWritesTextAndAttributesOfTheScreen) {
    TempDir t;
    ViroRun r = RunViro({"/F"}, t.path, {{"VIRO_KEYS", "dump:start"}, {"VIRO_DUMP", t.path}});
    EXPECT_EQ(r.status, 3);
    std::string txt = ReadFileBytes(t.File("start.txt"));
    std::string attr = ReadFileBytes(t.File("start.attr"));
    int lines = 0;
    for (char c : txt) lines += c == '\n';
    EXPECT_EQ(lines, 25);
    EXPECT_NE(Row(txt, 1).find("VIRO"), std::string::npos);
    EXPECT_EQ(Row(attr, 0).size(), 160u);
    EXPECT_EQ(Row(txt, 0).substr(0, 9), "┌──");  // code page 437 box characters in UTF-8
}

TEST(Harness, PalSwitchShowsOnTheTitleLineAndOnlyTheFirstArgumentCounts) {
    TempDir t;
    ViroRun r = RunViro({"/fp"}, t.path, {{"VIRO_KEYS", "dump:s"}, {"VIRO_DUMP", t.path}});
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(Row(ReadFileBytes(t.File("s.txt")), 1).find("PAL"), std::string::npos);
    TempDir u;
    r = RunViro({"/F", "/P"}, u.path, {{"VIRO_KEYS", "dump:s"}, {"VIRO_DUMP", u.path}});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(Row(ReadFileBytes(u.File("s.txt")), 1).find("PAL"), std::string::npos);
}

TEST(Harness, BadTokensAreReportedAndSkipped) {
    TempDir t;
    ViroRun r = RunViro({"/F"}, t.path,
                        {{"VIRO_KEYS", "<Nope> click:3,3 dump:../escape wait:x dump:ok"}, {"VIRO_DUMP", t.path}});
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("unknown key name: <Nope>"), std::string::npos);
    EXPECT_NE(r.err.find("need VIRO_MOUSE=1"), std::string::npos);
    EXPECT_NE(r.err.find("../escape"), std::string::npos);
    EXPECT_NE(r.err.find("wait:x"), std::string::npos);
    EXPECT_FALSE(ReadFileBytes(t.File("ok.txt")).empty());
}

TEST(Harness, ScriptFromAFile) {
    TempDir t;
    WriteFileBytes(t.File("keys"), "wait:3\n  dump:fromfile\n");
    ViroRun r = RunViro({"/F"}, t.path, {{"VIRO_KEYS", "@" + t.File("keys")}, {"VIRO_DUMP", t.path}});
    EXPECT_EQ(r.status, 3);
    EXPECT_FALSE(ReadFileBytes(t.File("fromfile.txt")).empty());
}

TEST(Harness, AScriptMayBeginWithAPollCountAndPollCountsTakeAnyToken) {
    // "@N" first is a token, not a file name; a dumpdelay or another count after a count
    // is delivered at its poll, not dropped.
    TempDir t;
    ViroRun r = RunViro({"/F"}, t.path, {{"VIRO_KEYS", "@0 dumpdelay:late @2 @1 dump:counted"}, {"VIRO_DUMP", t.path}});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err.find("cannot read"), std::string::npos) << r.err;
    EXPECT_FALSE(ReadFileBytes(t.File("late.txt")).empty());
    EXPECT_FALSE(ReadFileBytes(t.File("counted.txt")).empty());
}

TEST(Harness, MissingFontIsAClearError) {
    TempDir t;
    ViroRun r = RunViro({"/F"}, t.path, {{"VIRO_KEYS", ""}, {"VIRO_FONTDIR", t.path}});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("console font"), std::string::npos);
}

// Each font is read when its height is first drawn: one that is there but is no font ends
// the run that needs it, clearly and leaving nothing behind, and troubles no other run.
TEST(Harness, AFontThatIsNoFontEndsOnlyTheRunThatDrawsWithIt) {
    TempDir fonts, t;
    for (const char* name : {"Uni2-VGA8.psf.gz", "Uni2-VGA14.psf.gz"})
        WriteFileBytes(fonts.File(name), ReadFileBytes(std::string("/usr/share/consolefonts/") + name));
    WriteFileBytes(fonts.File("Uni2-VGA16.psf.gz"), "not a font");
    RgbImage image{16, 16, std::vector<uint8_t>(16 * 16 * 3, 200)};
    ASSERT_TRUE(WriteTarga(t.File("GREY.TGA"), TargaLayout{}, image));

    ViroRun vga = RunViro({"GREY.TGA", "M10", "F3"}, t.path, {{"VIRO_FONTDIR", fonts.path}});  // 16 high
    EXPECT_EQ(vga.status, 1);
    EXPECT_NE(vga.err.find("cannot read the console font " + fonts.File("Uni2-VGA16.psf.gz")), std::string::npos)
        << vga.err;
    EXPECT_EQ(FolderNames(t.path), std::vector<std::string>{"GREY.TGA"});

    ViroRun ega = RunViro({"GREY.TGA", "M5", "F3"}, t.path, {{"VIRO_FONTDIR", fonts.path}});  // 14 high
    EXPECT_EQ(ega.status, 0) << ega.err;
    EXPECT_FALSE(ReadFileBytes(t.File("GREY.GIF")).empty());
}

}  // namespace
