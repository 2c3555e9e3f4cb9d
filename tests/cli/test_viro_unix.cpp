// The period viro meets the shell: usage and version, exit statuses, the last line ended.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/run_viro.h"
#include "output/output_fixture.h"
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

TEST(ViroUnix, AnInstalledProgramFindsItsHelpTextAndLogosInItsDataFolder) {
    // The installed layout: PREFIX/bin/viro beside PREFIX/share/viro.
    TempDir prefix, work, empty;
    fs::create_directories(prefix.File("bin"));
    fs::create_directories(prefix.File("share/viro"));
    fs::copy_file(VIRO_BINARY, prefix.File("bin/viro"));
    WriteFileBytes(prefix.File("share/viro/VIRO.HLP"), "Installed help, first line\n");
    for (const char* logo : {"zedvga.pcx", "zedega.pcx", "girlega.pcx"})
        fs::copy_file(std::string(VIRO_SAMPLES) + "/" + logo, prefix.File(std::string("share/viro/") + logo));
    const std::map<std::string, std::string> env = {{"VIRO_MOUSE", "1"},
                                                    {"VIRO_KEYS", "wait:3 click:24,61 dump:help <Esc> wait:3"},
                                                    {"VIRO_DUMP", work.path}};
    ViroRun run = RunProgram(prefix.File("bin/viro"), {"/F"}, empty.path, env);
    EXPECT_NE(ReadFileBytes(work.File("help.txt")).find("Installed help, first line"), std::string::npos);

    // The current folder's own help text comes first.
    WriteFileBytes(empty.File("VIRO.HLP"), "The folder's help\n");
    run = RunProgram(prefix.File("bin/viro"), {"/F"}, empty.path, env);
    EXPECT_NE(ReadFileBytes(work.File("help.txt")).find("The folder's help"), std::string::npos);

    // The logo: what the monitor shows during the logo's wait at start-up.
    const std::map<std::string, std::string> logo_env = {{"VIRO_KEYS", "dumpdelay:logo"}, {"VIRO_DUMP", work.path}};
    fs::remove(empty.File("VIRO.HLP"));
    RunProgram(prefix.File("bin/viro"), {"/F"}, empty.path, logo_env);
    Decoded logo;
    ASSERT_TRUE(Decode(Decoder::Pil, work.File("logo.png"), &logo));
    // Without a logo there is no wait on the logo's screen, and the dump shows the text screen.
    EXPECT_EQ(logo.width, 320);
    EXPECT_EQ(logo.height, 200);
}
