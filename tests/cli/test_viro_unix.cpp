// The period viro meets the shell: usage and version, exit statuses, the last line ended.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/run_viro.h"
#include "support/targa_fixture.h"

namespace fs = std::filesystem;

TEST(ViroUnix, HelpAndVersionAsTheOnlyArgument) {
    TempDir dir;
    for (const char* a : {"--help", "-h"}) {
        ViroRun run = RunViro({a}, dir.path);
        EXPECT_EQ(run.status, 0) << a;
        for (const char* word : {"Usage: viro", "M", "TSTAMP", "ICBSET", "/F", "Exit status"})
            EXPECT_NE(run.out.find(word), std::string::npos) << a << " " << word;
    }
    ViroRun version = RunViro({"--version"}, dir.path);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("viro ", 0), 0u);
}

TEST(ViroUnix, ExitStatusTellsWhetherTheBatchRunWroteItsOutput) {
    TempDir dir;
    WriteTarga(dir.File("PIC.TGA"), TargaLayout{}, GradientImage(120, 90));
    ViroRun missing = RunViro({"missing.tga"}, dir.path);
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out.back(), '\n');
    ViroRun ok = RunViro({"PIC.TGA", "M6", "F3"}, dir.path);
    EXPECT_EQ(ok.status, 0);
    ASSERT_GE(ok.out.size(), 2u);
    EXPECT_EQ(ok.out.substr(ok.out.size() - 2), ".\n") << ok.out;  // the dots, then a newline
    ViroRun quit = RunViro({"PIC.TGA", "X"}, dir.path, {{"VIRO_KEYS", "y"}});  // "y" at the quit question
    EXPECT_EQ(quit.status, 1);
    ViroRun bad = RunViro({"PIC.TGA", "p3"}, dir.path);  // a quitting error
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.out.back(), '\n');
    fs::create_directory(dir.File("PIC.pcx"));  // the output's name is taken by a folder
    ViroRun unwritable = RunViro({"PIC.TGA", "M6", "F2"}, dir.path);
    EXPECT_EQ(unwritable.status, 1);
    ViroRun aborted = RunViro({"PIC.TGA", "M6"}, dir.path, {{"VIRO_KEYS", "@40 <Ins> A"}});
    EXPECT_EQ(aborted.status, 1) << aborted.out;
}

TEST(ViroUnix, TheControlScreensExitEndsWithStatusZero) {
    TempDir dir;
    ViroRun run = RunViro({"/F"}, dir.path, {{"VIRO_MOUSE", "1"}, {"VIRO_KEYS", "wait:3 click:24,72"}});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::exists(dir.File("VIRO.PRM")));
}
