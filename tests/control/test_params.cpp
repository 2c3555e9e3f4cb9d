// The parameter file: its exact bytes, the reader's checks and limits, writer and reader in
// agreement, a failed write keeping the old file; and the file at the start and end of real runs.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "control/batch.h"
#include "control/params.h"
#include "control/program_state.h"
#include "control/settings.h"
#include "control/startup.h"
#include "output/output_fixture.h"
#include "platform/bios.h"
#include "platform/video.h"
#include "support/run_viro.h"
#include "support/targa_fixture.h"

namespace {

class ParamsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetProgramState();
        Initial();
    }

    // The initial settings with the temporary directory as the start-up directory.
    void Initial() {
        // InitSettings comes first because the directories set below must replace the ones it
        // chooses. Tests call Initial again between writing and reading, so that a value found
        // afterwards must have come from the file and not from memory.
        InitSettings();
        start = dir.path + "/";
        CopyText(Settings.start_dir, start.c_str(), PATHLENGTH + 1);
        CopyText(Settings.picture_dir, start.c_str(), PATHLENGTH + 1);
        CopyText(Settings.output_dir, start.c_str(), PATHLENGTH + 1);
    }

    // Reads content as VIRO.PRM; returns the result and puts the console output in out.
    int Read(const std::string& content, std::string* out) {
        WriteFileBytes(dir.File("VIRO.PRM"), content);
        ::testing::internal::CaptureStdout();
        int r = ReadParameterFile();
        *out = ::testing::internal::GetCapturedStdout();
        if (r == PARAMETERS_QUIT) ++quits;
        return r;
    }

    InTempDir dir;
    std::string start;
    int quits = 0;  // reads that a token ended
};

// Numbers are stored as the user would type them: D as it is, the other integer options one
// higher, so display mode 10 becomes M11. Brightness is a quarter of the adjustment with one
// decimal, so -6 becomes B-1.5. The order is fixed and Z comes last, which the reader depends on.
TEST_F(ParamsTest, WrittenAsOneLineOfTokensWithoutALineEnd) {
    CopyText(Settings.output_dir, "C:\\PICS\\", PATHLENGTH + 1);
    CopyText(Settings.picture_dir, "C:\\PICS\\", PATHLENGTH + 1);
    ASSERT_EQ(WriteParameterFile(), 0);
    EXPECT_EQ(ReadFileBytes(dir.File("VIRO.PRM")), "Default Parameters B0.0 D0 E1 F1 M4 OC:\\PICS\\ o1 PC:\\PICS\\ p1 Z1");

    Settings.bright_adjustment = -6;
    Settings.diffusion_adjustment = 10;
    Settings.expanded_vga = 2;
    Settings.output_format = 2;
    Settings.display_mode = 10;
    Settings.color_option = 5;
    Settings.pattern = 1;
    Settings.view_size = 2;
    CopyText(Settings.output_dir, "/out/", PATHLENGTH + 1);
    CopyText(Settings.picture_dir, "pics/", PATHLENGTH + 1);
    ASSERT_EQ(WriteParameterFile(), 0);
    EXPECT_EQ(ReadFileBytes(dir.File("VIRO.PRM")), "Default Parameters B-1.5 D10 E3 F3 M11 O/out/ o6 Ppics/ p2 Z3");
    // A temporary file left behind by the writer would appear in this listing.
    EXPECT_EQ(FolderNames(dir.path), std::vector<std::string>{"VIRO.PRM"});  // no temporary left
}

// One decimal cannot hold a quarter exactly, so writing and reading have to match. The writer
// rounds away from zero and the reader cuts towards zero: 5 is 1.25, written as 1.3, and 1.3 times
// four is 5.2, which gives 5 again. Written as 1.2 it would come back as 4.8 and so as 4.
TEST_F(ParamsTest, EveryQuarterStepReadsBackAsItself) {
    const char* texts[] = {"-5.0", "-4.8", "-4.5", "-4.3", "-4.0"};  // -20 .. -16, rounded half away
    for (int q = -20; q <= 20; ++q) {
        Initial();
        Settings.bright_adjustment = static_cast<int16_t>(q);
        ASSERT_EQ(WriteParameterFile(), 0);
        std::string bytes = ReadFileBytes(dir.File("VIRO.PRM"));
        if (q <= -16) {
            // "Default Parameters " is 19 characters long, so the brightness token starts at
            // offset 19. The table covers -20 to -16, hence the index q + 20.
            EXPECT_EQ(bytes.substr(19, 5), std::string("B") + texts[q + 20]) << q;
        }
        Initial();
        ASSERT_EQ(ReadParameterFile(), 0) << bytes;
        EXPECT_EQ(Settings.bright_adjustment, q) << bytes;
        // The column is not in the file; it is worked out again from the adjustment. Integer
        // division cuts towards zero, so -19 gives 13 - 9 = 4.
        EXPECT_EQ(Settings.bright_column, 13 + q / 2) << bytes;
    }
    Settings.bright_adjustment = 5;
    ASSERT_EQ(WriteParameterFile(), 0);
    EXPECT_EQ(ReadFileBytes(dir.File("VIRO.PRM")).substr(19, 5), "B1.3 ");
}

// Takes directories of the greatest length through the file, where each also carries its option
// letter. That whole token must stay within the reader's limit of 69 characters, so a larger
// PATHLENGTH could make the writer produce a file the reader refuses.
TEST_F(ParamsTest, EverySettingAndLongestDirectoriesComeBackIntact) {
    std::string path = dir.path + "/";
    path += std::string(static_cast<size_t>(PATHLENGTH) - path.size() - 1, 'p');
    ASSERT_TRUE(std::filesystem::create_directory(path));
    path += "/";
    ASSERT_EQ(path.size(), static_cast<size_t>(PATHLENGTH));
    SettingsRecord want = Settings;
    want.bright_adjustment = 14;
    // The column and optimize_palette are not written to the file, so they must be the values the
    // reader derives: 13 + 14 / 2 = 20, and OFF for colour option 3.
    want.bright_column = 20;
    want.diffusion_adjustment = 7;
    want.expanded_vga = 1;
    want.output_format = 1;
    want.display_mode = 8;
    want.color_option = 3;
    want.optimize_palette = OFF;
    want.pattern = 1;
    want.view_size = 1;
    CopyText(want.output_dir, path.c_str(), PATHLENGTH + 1);
    CopyText(want.picture_dir, path.c_str(), PATHLENGTH + 1);
    Settings = want;
    ASSERT_EQ(WriteParameterFile(), 0);
    // Clears what was just written from memory, so the comparison below tests the file alone.
    Initial();
    std::string out;
    EXPECT_EQ(Read(ReadFileBytes(dir.File("VIRO.PRM")), &out), 0);
    EXPECT_EQ(out, "");
    const SettingsRecord& got = Settings;
    for (int16_t SettingsRecord::*f :
         {&SettingsRecord::bright_adjustment, &SettingsRecord::bright_column, &SettingsRecord::diffusion_adjustment,
          &SettingsRecord::expanded_vga, &SettingsRecord::output_format, &SettingsRecord::display_mode,
          &SettingsRecord::color_option, &SettingsRecord::optimize_palette, &SettingsRecord::pattern,
          &SettingsRecord::view_size})
        EXPECT_EQ(got.*f, want.*f);
    EXPECT_STREQ(got.output_dir, want.output_dir);
    EXPECT_STREQ(got.picture_dir, want.picture_dir);
}

// A directory that a blank (or a Ctrl+Z) would split is written quoted, O"..." or P"...",
// and read back exactly, its longest form too; every other one is written as the period wrote
// it, and an old file with '%' or '"' in a directory reads as before.
TEST_F(ParamsTest, ADirectoryWithABlankIsStoredQuotedAndReadBackExactly) {
    struct Case {
        std::string dir;   // under the temporary directory
        std::string held;  // as the file holds it ("" when as the directory itself)
    };
    const std::string d = dir.path + "/";
    const std::string longest = std::string(PATHLENGTH - d.size() - 1, ' ') + "/";
    const Case cases[] = {
        {"My Pictures/", "\"" + d + "My%20Pictures/\""},
        {"tab\there/", "\"" + d + "tab%09here/\""},
        {"100% done/", "\"" + d + "100%25%20done/\""},
        {"a \"b\"/", "\"" + d + "a%20%22b%22/\""},
        {"100%/", ""},
        {"say \"/", "\"" + d + "say%20%22/\""},
        {"q\"x/", ""},
        {longest, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dir);
        const std::string path = d + c.dir;
        ASSERT_LE(path.size(), static_cast<size_t>(PATHLENGTH));
        std::filesystem::create_directory(path);
        Initial();
        CopyText(Settings.picture_dir, path.c_str(), PATHLENGTH + 1);
        CopyText(Settings.output_dir, path.c_str(), PATHLENGTH + 1);
        ASSERT_EQ(WriteParameterFile(), 0);
        const std::string bytes = ReadFileBytes(dir.File("VIRO.PRM"));
        std::string held = c.held.empty() ? path : c.held;
        if (c.dir == longest) {  // a path of PATHLENGTH, nearly all of it %20: far beyond a token's 69
            held = "\"" + d;
            for (size_t i = 1; i < longest.size(); ++i) held += "%20";
            held += "/\"";
        }
        EXPECT_NE(bytes.find(" O" + held + " o1 P" + held + " p1 Z1"), std::string::npos) << bytes;
        Initial();
        std::string out;
        EXPECT_EQ(Read(bytes, &out), 0) << bytes;
        EXPECT_EQ(out, "");
        EXPECT_EQ(std::string(Settings.picture_dir), path);
        EXPECT_EQ(std::string(Settings.output_dir), path);
    }
    // A quoted token that is not well formed is read as the period read it: a directory to try.
    Initial();
    std::string out;
    EXPECT_EQ(Read("Default Parameters B0.0 P\"/no%ZZwhere/\" p1 Z1", &out), 0);
    EXPECT_NE(out.find("Error in Picture Path"), std::string::npos) << out;
    EXPECT_STREQ(Settings.picture_dir, start.c_str());
}

// The file is checked as a whole before any token is applied: in the refused cases the earlier D
// token leaves no trace. Every accepted file in the table ends with a Z token, so one that stops
// early is recognised as incomplete. A bad value inside a complete file, such as M12, is only
// ignored and the result is still 0.
TEST_F(ParamsTest, ReaderChecksTheFileAndAppliesTheTokens) {
    const std::string bad = "Bad parameter file....ignoring";
    const std::string z2 = "Z2" + std::string(67, 'x');  // 69 characters
    std::string twenty = "Default Parameters";
    // Two words of heading and 17 D1 tokens make 19, so one more token reaches the limit of 20 and
    // two more exceed it.
    for (int i = 0; i < 17; ++i) twenty += " D1";
    struct Case {
        std::string content;
        int result;
        std::string message;
        int16_t view_size, diffusion, display_mode;
    } cases[] = {
        {"Default Parameters Z2", 0, "", 1, 0, 3},
        {"Default Parameters D4 p1", -1, bad, 0, 0, 3},
        {"", -1, bad, 0, 0, 3},
        {" \r\n\t ", -1, bad, 0, 0, 3},
        {"Default Parameters M12 D4 Z1", 0, "\nError in display selection...........ignoring\n", 0, 4, 3},
        {"Default\tParameters\r\nD3\r\nM6\r\nZ3\r\n", 0, "", 2, 3, 5},
        {twenty + " Z2", 0, "", 1, 1, 3},          // 20 tokens
        {twenty + " D2 Z2", -1, bad, 0, 0, 3},     // 21
        {"Default Parameters D6 " + z2, 0, "", 1, 6, 3},
        {"Default Parameters D6 " + z2 + "x", -1, bad, 0, 0, 3},  // a token of 70
        {"Default Parameters D" + std::string(500, '9') + " Z1", -1, bad, 0, 0, 3},
        {"Default Parameters Z2\x1A M6 p1", 0, "", 1, 0, 3},  // DOS text reading ends at Ctrl-Z
        {"Default Parameters Z2 \x1A", 0, "", 1, 0, 3},
        {"Default Parameters D2 \x1AZ2", -1, bad, 0, 0, 3},
    };
    for (const Case& c : cases) {
        // Each case starts from the initial settings; otherwise values accepted in one case would
        // look like tokens applied from a refused file in the next.
        Initial();
        std::string out;
        EXPECT_EQ(Read(c.content, &out), c.result) << c.content;
        EXPECT_EQ(out, c.message) << c.content;
        EXPECT_EQ(Settings.view_size, c.view_size) << c.content;
        EXPECT_EQ(Settings.diffusion_adjustment, c.diffusion) << c.content;
        EXPECT_EQ(Settings.display_mode, c.display_mode) << c.content;
    }
    // A refused file or an ignored value must not end the program.
    EXPECT_EQ(quits, 0);
}

TEST_F(ParamsTest, MissingFileIsSilentAndTheNameIsFoundInAnyCase) {
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(ReadParameterFile(), -1);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    WriteFileBytes(dir.File("viro.prm"), "Default Parameters Z3");
    EXPECT_EQ(ReadParameterFile(), 0);
    EXPECT_EQ(Settings.view_size, 2);
    // Written under its own name: a file of another case is no file the program made.
    ASSERT_EQ(WriteParameterFile(), 0);
    EXPECT_EQ(ReadFileBytes(dir.File("viro.prm")), "Default Parameters Z3");
    EXPECT_EQ(ReadFileBytes(dir.File("VIRO.PRM")).substr(0, 19), "Default Parameters ");
    Settings.view_size = 0;
    EXPECT_EQ(ReadParameterFile(), 0);  // the exact name first
    EXPECT_EQ(Settings.view_size, 2);
}

// The quit comes while the tokens are being applied, after the check of the whole file has passed.
// D5 therefore remains in force, while M6 is never reached and the mode keeps its initial 3.
TEST_F(ParamsTest, BadBrightnessQuitsAfterTheTokensBeforeIt) {
    std::string out;
    Read("Default Parameters D5 B9 M6 Z1", &out);
    EXPECT_EQ(out, "\nError in bright_adjustment...........quitting");
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(Settings.diffusion_adjustment, 5);
    EXPECT_EQ(Settings.display_mode, 3);
}

TEST_F(ParamsTest, AFailedWriteLeavesThePreviousFile) {
    const std::string old = "Default Parameters Z2";
    // Has to be written before the limit is set, as its 21 characters would not fit within 16
    // either.
    WriteFileBytes(dir.File("VIRO.PRM"), old);
    {
        // The limit falls inside the 19-character heading, so the write is certain to fail. The
        // braces confine it to this call, so that the failures further down come from the
        // directory and the FIFO.
        FileSizeLimit full(16);  // the new file cannot be written whole
        EXPECT_EQ(WriteParameterFile(), -1);
    }
    EXPECT_EQ(ReadFileBytes(dir.File("VIRO.PRM")), old);
    EXPECT_EQ(FolderNames(dir.path), std::vector<std::string>{"VIRO.PRM"});

    std::filesystem::remove(dir.File("VIRO.PRM"));
    std::filesystem::create_directory(dir.File("VIRO.PRM"));  // cannot be replaced
    EXPECT_EQ(WriteParameterFile(), -1);
    // The new content is complete this time and only the replacement fails; the temporary file
    // must be removed on this path too.
    EXPECT_EQ(FolderNames(dir.path), std::vector<std::string>{"VIRO.PRM"});
    std::filesystem::remove(dir.File("VIRO.PRM"));
    ASSERT_EQ(mkfifo(dir.File("VIRO.PRM").c_str(), 0644), 0);  // nor a FIFO, and nothing waits on it
    EXPECT_EQ(WriteParameterFile(), -1);
    std::string out;
    // Opening a FIFO for reading normally blocks until a writer appears, so the reader has to
    // refuse it without waiting or the start of the program would hang.
    EXPECT_EQ(ReadParameterFile(), -1);
    EXPECT_FALSE(ParameterFileTaken());
}

// The real program: the file is read at the start of an interactive run and written by its
// orderly end; a batch run neither reads nor writes it.
TEST(ParamsRunTest, InteractiveRunReadsTheFileAndExitWritesIt) {
    TempDir dir;
    // One usable value on each side of a refused one: D7 and Z2 must come back in the written
    // file, while M12 leaves the initial mode, written as M4. Options the file does not mention
    // are written with their initial values.
    WriteFileBytes(dir.File("VIRO.PRM"), "Default Parameters D7 M12 Z2");
    ViroRun run = RunViro({"/F"}, dir.path, {{"VIRO_KEYS", "click:24,72"}, {"VIRO_MOUSE", "1"}});
    EXPECT_EQ(run.status, 0) << run.err;
    // Searched for rather than compared, as the program may print other text around the message.
    EXPECT_NE(run.out.find("\nError in display selection...........ignoring\n"), std::string::npos) << run.out;
    EXPECT_EQ(ReadFileBytes(dir.File("VIRO.PRM")),
              "Default Parameters B0.0 D7 E1 F1 M4 O" + dir.path + "/ o1 P" + dir.path + "/ p1 Z2");
}

// A picture path with a blank, chosen on the control screen (the path field; a folder dropped
// on the window sets it alike), is kept by EXIT and is the next run's path.
TEST(ParamsRunTest, APicturePathWithABlankIsKeptForTheNextRun) {
    TempDir dir;
    std::filesystem::create_directory(dir.File("drop dir"));
    ASSERT_TRUE(WriteTarga(dir.File("drop dir/IN.TGA"), TargaLayout{}, GradientImage(16, 8)));
    std::string keys = "click:5,5";
    for (int i = 0; i < 30; ++i) keys += " <Del>";
    keys += " type:drop <Space> type:dir/ <Enter> click:24,72";
    ViroRun run = RunViro({"/F"}, dir.path, {{"VIRO_KEYS", keys}, {"VIRO_MOUSE", "1"}});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string prm = ReadFileBytes(dir.File("VIRO.PRM"));
    EXPECT_NE(prm.find(" P\"DROP%20DIR/\" p1 "), std::string::npos) << prm;
    ViroRun next = RunViro({"/F"}, dir.path, {{"VIRO_KEYS", "dump:start"}, {"VIRO_DUMP", dir.path}});
    EXPECT_EQ(next.status, 3) << next.err;
    const std::string text = ReadFileBytes(dir.File("start.txt"));
    EXPECT_NE(text.find("DROP DIR/"), std::string::npos) << text;
    EXPECT_NE(text.find("IN.TGA"), std::string::npos) << text;
}

// A start that quits on a token of the file (a bad value, or y to the quit question) leaves
// the file as it was: the user's other settings are not lost.
TEST(ParamsRunTest, QuittingAtStartUpLeavesTheFileAsItWas) {
    // The first two files quit on a bad value without asking, so they need no key; the third asks
    // about X and gets its y from the script.
    struct Case {
        const char* prm;
        const char* keys;
        const char* said;
    };
    const Case cases[] = {
        {"Default Parameters D3 B9 D8 Z3", "", "\nError in bright_adjustment...........quitting"},
        {"Default Parameters D3 p7 M6 Z3", "", "\nError in pattern selection...........quitting"},
        {"Default Parameters D3 X M6 Z3", "y", "Would you like to quit now ? (y/n)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prm);
        // A new folder for each case, so the listing at the end cannot contain files from the one
        // before.
        TempDir dir;
        WriteFileBytes(dir.File("VIRO.PRM"), c.prm);
        ViroRun run = RunViro({"/F"}, dir.path, {{"VIRO_KEYS", c.keys}});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find(c.said), std::string::npos) << run.out;
        // By the time of the quit only D3 has been applied. Saving then would write initial values
        // over the tokens that were never reached, such as D8 and Z3.
        EXPECT_EQ(ReadFileBytes(dir.File("VIRO.PRM")), c.prm);
        EXPECT_EQ(FolderNames(dir.path), std::vector<std::string>{"VIRO.PRM"});
    }
}

// The file has no closing Z token, so it is refused whole and D3 is not applied. The run then ends
// in the orderly way and replaces the file, which is why D0 is found in it.
TEST(ParamsRunTest, BadFileIsReportedAndTheRunGoesOn) {
    TempDir dir;
    WriteFileBytes(dir.File("VIRO.PRM"), "Default Parameters D3");
    ViroRun run = RunViro({"/F"}, dir.path, {{"VIRO_KEYS", "click:24,72"}, {"VIRO_MOUSE", "1"}});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("Bad parameter file....ignoring"), std::string::npos) << run.out;
    EXPECT_NE(ReadFileBytes(dir.File("VIRO.PRM")).find(" D0 "), std::string::npos);
}

// The stored values differ from the initial ones, so a batch run that read the file would give a
// different output, and one that saved its settings would change the bytes.
TEST(ParamsRunTest, BatchRunIgnoresTheFileAndLeavesIt) {
    TempDir dir;
    ASSERT_TRUE(WriteTarga(dir.File("PIC.TGA"), TargaLayout{}, GradientImage(32, 24)));
    const std::string prm = "Default Parameters F3 M11 Z1";
    WriteFileBytes(dir.File("VIRO.PRM"), prm);
    ViroRun run = RunViro({"PIC.TGA"}, dir.path);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadFileBytes(dir.File("VIRO.PRM")), prm);
    EXPECT_TRUE(std::filesystem::exists(dir.File("PIC.pik")));  // mode 3 and PIK: the file's F3 M11 unread
}

}  // namespace
