// Start-up as a person meets it: the directory taken, the machine's adapter, the end.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/run_viro.h"

namespace {

// Rows count from 0. The text needs at least that many line breaks before the wanted row.
std::string Row(const std::string& txt, int row) {
    size_t start = 0;
    for (int r = 0; r < row; ++r) start = txt.find('\n', start) + 1;
    return txt.substr(start, txt.find('\n', start) - start);
}

std::string StartScreen(const std::string& dir, const std::map<std::string, std::string>& extra = {}) {
    TempDir dumps;
    std::map<std::string, std::string> env = {{"VIRO_KEYS", "dump:s"}, {"VIRO_DUMP", dumps.path}};
    // insert keeps keys that are already present, so extra can add variables but cannot replace
    // the script or the dump folder.
    env.insert(extra.begin(), extra.end());
    ViroRun r = RunViro({"/F"}, dir, env);
    EXPECT_EQ(r.status, 3) << r.err;
    // The bytes are read into the result before dumps goes out of scope and removes its folder.
    return ReadFileBytes(dumps.File("s.txt"));
}

TEST(StartUp, TheStartDirectoryBecomesThePicturePath) {
    TempDir t;
    std::string screen = StartScreen(t.path);
    EXPECT_NE(Row(screen, 5).find(t.path + "/"), std::string::npos) << Row(screen, 5);
    // The root already ends in a slash; the blank after it shows that no second one was added.
    EXPECT_NE(Row(StartScreen("/"), 5).find("│/ "), std::string::npos);
}

TEST(StartUp, ACurrentDirectoryTooLongForThePathBuffersIsTakenAsDot) {
    TempDir t;
    // Thirteen characters are added a time until the path has at least 90, too long for the
    // program to hold.
    std::string deep = t.path;
    while (deep.size() < 90) deep += "/subdirectory";
    std::filesystem::create_directories(deep);
    EXPECT_NE(Row(StartScreen(deep), 5).find("│./ "), std::string::npos);
}

TEST(StartUp, AMonochromeMachineShowsTheControlScreenInTextModeSeven) {
    TempDir t, dumps;
    ViroRun r = RunViro({"/F"}, t.path, {{"VIRO_KEYS", "dump:s"}, {"VIRO_DUMP", dumps.path}, {"VIRO_ADAPTER", "mono"}});
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_NE(Row(ReadFileBytes(dumps.File("s.txt")), 1).find("VIRO"), std::string::npos);
}

TEST(StartUp, SwitchesAndABatchRunDoNotCombine) {
    // A slash in the first argument with a picture after it: the picture name is "/F".
    TempDir t;
    // With two arguments "/F" is no longer a switch, so the run fails to open a picture of that
    // name and leaves no VIRO.PRM behind.
    ViroRun r = RunViro({"/F", "PIC.TGA"}, t.path, {{"VIRO_KEYS", ""}});
    EXPECT_EQ(r.status, 1) << r.err;  // no output written
    EXPECT_NE(r.out.find("Can't locate and open picture.......quitting"), std::string::npos) << r.out;
    EXPECT_FALSE(std::filesystem::exists(t.File("VIRO.PRM")));
}

}  // namespace
