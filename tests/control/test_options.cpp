// ParseOptions in this process: every option's values and messages, the directory probes, the
// quit question, and the rectangles put in order at the end.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "control/batch.h"
#include "control/program_state.h"
#include "control/settings.h"
#include "control/startup.h"
#include "picture/targa.h"
#include "platform/bios.h"
#include "platform/frontend.h"
#include "platform/keycodes.h"
#include "platform/video.h"
#include "render/view_geometry.h"
#include "support/run_viro.h"

namespace {

// Runs ParseOptions on hand-built argument lists and checks the text it prints, the values it
// leaves in the global Settings, and whether it ended early. The tests go through the fixture's
// Parse, which captures standard output and adds to this counter when the parser returns false.
// Settings, the rectangles and the keyboard queue are global, so a test's second parse starts from
// what its first one left; the table tests therefore set their fields again before each row. A
// question the parser may ask is answered by a key pushed into the queue before the call.
int quits = 0;  // parses that a token ended

// Gives each test reset globals and a temporary folder of its own as start, picture and output
// directory, so a fallback to the start directory lands on a path the test knows.
class OptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset must come before the directories are filled in, so that nothing it does to the
        // settings can undo them.
        ResetProgramState();
        quits = 0;
        start = dir.path + "/";
        // The size passed counts the closing null: the field holds PATHLENGTH characters, as the
        // exact-length test below relies on.
        CopyText(Settings.start_dir, start.c_str(), PATHLENGTH + 1);
        CopyText(Settings.picture_dir, start.c_str(), PATHLENGTH + 1);
        CopyText(Settings.output_dir, start.c_str(), PATHLENGTH + 1);
    }
    // The queue outlives the fixture, so a key left unread here would answer a question in the
    // next test.
    void TearDown() override { KbdFlush(); }

    // Parses "PROGRAM PICTURE tokens..." and returns what the console printed.
    std::string Parse(const std::vector<std::string>& tokens) {
        // The tokens start at index 2, after the program and the picture, and the parser's
        // "argument number" messages count from the first token as 1.
        std::vector<std::string> words = {"viro", "PIC.TGA"};
        words.insert(words.end(), tokens.begin(), tokens.end());
        std::vector<char*> argv;
        // The pointers lead into the strings of words, so words must be complete before this loop;
        // a later insertion could move them. There is no closing null pointer, so the count is the
        // only bound the parser gets.
        for (std::string& w : words) argv.push_back(w.data());
        ::testing::internal::CaptureStdout();
        if (!ParseOptions(static_cast<int>(argv.size()), argv.data())) ++quits;
        return ::testing::internal::GetCapturedStdout();
    }

    TempDir dir;
    std::string start;
};

// The marker column is 13 plus half the adjustment, both cut toward zero. B1.9junk gives 7.6, so
// 7, and column 13 + 3 = 16; B-0.3 gives -1.2, so -1, and the column stays 13. An exponent is
// read, but hexadecimal, inf and nan count as 0.
TEST_F(OptionsTest, BrightnessIsFourTimesTheNumberTruncatedAndMovesTheMarker) {
    struct Case {
        const char* token;
        int16_t adjustment, column;
    } cases[] = {
        {"B5", 20, 23},   {"B-5", -20, 3},  {"B-2.5", -10, 8}, {"B1.3", 5, 15}, {"b.5", 2, 14},
        {"Bx", 0, 13},    {"B", 0, 13},     {"B-0.3", -1, 13}, {"B2e-1", 0, 13}, {"B0x3", 0, 13},
        {"Binf", 0, 13},  {"Bnan", 0, 13},  {"B+1.5", 6, 16},  {"B1.9junk", 7, 16},
    };
    for (const Case& c : cases) {
        // No row expects 9 or 17, so a token that left either field alone would fail.
        Settings.bright_adjustment = 9;
        Settings.bright_column = 17;
        EXPECT_EQ(Parse({c.token}), "") << c.token;
        EXPECT_EQ(Settings.bright_adjustment, c.adjustment) << c.token;
        EXPECT_EQ(Settings.bright_column, c.column) << c.token;
    }
    EXPECT_EQ(quits, 0);
}

// The limits of -5 and 5 apply to the number as typed, not to the truncated product: 5.1 times
// four is 20.4, which would truncate to the same 20 that B5 is allowed.
TEST_F(OptionsTest, BrightnessOutOfRangeQuitsWithoutTheLaterTokens) {
    for (const char* token : {"B5.1", "B-5.01", "B1e1", "B99999999999999999999"}) {
        quits = 0;
        Settings.diffusion_adjustment = 0;
        EXPECT_EQ(Parse({"D2", token, "D7"}), "\nError in bright_adjustment...........quitting") << token;
        EXPECT_EQ(quits, 1) << token;
        EXPECT_EQ(Settings.diffusion_adjustment, 2) << token;  // applied before, not after
        EXPECT_EQ(Settings.bright_adjustment, 0) << token;
    }
}

// D is stored as typed, while M, Z, o, p, F and E count from 1 on the command line and from 0 in
// Settings, so M11 becomes 10. Out of range, most keep the old value, but Z falls back to 0
// without a message and F is ignored without one.
TEST_F(OptionsTest, IntegerOptionsTakeTheLeadingIntegerAndCheckTheRange) {
    struct Case {
        const char* token;
        // A pointer to member lets one table cover several fields. The before value differs from
        // after where the token should take effect and equals it where the token should be
        // ignored.
        int16_t SettingsRecord::*field;
        int16_t before, after;
        const char* message;
    } cases[] = {
        {"D10", &SettingsRecord::diffusion_adjustment, 3, 10, ""},
        {"d", &SettingsRecord::diffusion_adjustment, 3, 0, ""},
        {"D4x", &SettingsRecord::diffusion_adjustment, 3, 4, ""},
        {"D12", &SettingsRecord::diffusion_adjustment, 3, 3, "\nError in diffusion_adjustment...........ignoring"},
        {"D-1", &SettingsRecord::diffusion_adjustment, 3, 3, "\nError in diffusion_adjustment...........ignoring"},
        {"D99999999999999999999", &SettingsRecord::diffusion_adjustment, 3, 3,
         "\nError in diffusion_adjustment...........ignoring"},
        {"M1", &SettingsRecord::display_mode, 3, 0, ""},
        {"m11", &SettingsRecord::display_mode, 3, 10, ""},
        {"M12", &SettingsRecord::display_mode, 3, 3, "\nError in display selection...........ignoring\n"},
        {"M0", &SettingsRecord::display_mode, 3, 3, "\nError in display selection...........ignoring\n"},
        {"Mx", &SettingsRecord::display_mode, 3, 3, "\nError in display selection...........ignoring\n"},
        {"Z2", &SettingsRecord::view_size, 2, 1, ""},
        {"z3", &SettingsRecord::view_size, 0, 2, ""},
        {"Z4", &SettingsRecord::view_size, 2, 0, ""},
        {"Z0", &SettingsRecord::view_size, 2, 0, ""},
        {"o6", &SettingsRecord::color_option, 2, 5, ""},
        {"o7", &SettingsRecord::color_option, 2, 2, "\nError in Color <O>ption selection...........ignoring\n"},
        {"o0", &SettingsRecord::color_option, 2, 2, "\nError in Color <O>ption selection...........ignoring\n"},
        {"p2", &SettingsRecord::pattern, 0, 1, ""},
        {"p1", &SettingsRecord::pattern, 1, 0, ""},
        {"F2", &SettingsRecord::output_format, 0, 1, ""},
        {"f3", &SettingsRecord::output_format, 0, 2, ""},
        {"F4", &SettingsRecord::output_format, 1, 1, ""},
        {"F", &SettingsRecord::output_format, 1, 1, ""},
        {"E3", &SettingsRecord::expanded_vga, 0, 2, ""},
        {"e1", &SettingsRecord::expanded_vga, 2, 0, ""},
        {"E4", &SettingsRecord::expanded_vga, 2, 2, "\nError in display selection...........ignoring"},
        {"E", &SettingsRecord::expanded_vga, 2, 2, "\nError in display selection...........ignoring"},
    };
    for (const Case& c : cases) {
        Settings.*c.field = c.before;
        EXPECT_EQ(Parse({c.token}), c.message) << c.token;
        EXPECT_EQ(Settings.*c.field, c.after) << c.token;
    }
    EXPECT_EQ(quits, 0);
}

// The flag is on when the stored option ends up as 0 or 5, that is o1 or o6. A refused number
// still sets it, from the option that was kept: o9 with 5 held gives ON.
TEST_F(OptionsTest, ColourOptionTokenAlwaysSetsOptimizePaletteFromTheOption) {
    struct Case {
        int16_t before;
        const char* token;
        int16_t optimize;
    } cases[] = {{0, "o2", OFF}, {1, "o1", ON}, {1, "o6", ON}, {1, "o5", OFF},
                 {2, "o7", OFF}, {0, "o7", ON}, {5, "o9", ON}};
    for (const Case& c : cases) {
        Settings.color_option = c.before;
        // Starting from the opposite value proves that the parse itself wrote the flag.
        Settings.optimize_palette = c.optimize ? OFF : ON;
        Parse({c.token});
        EXPECT_EQ(Settings.optimize_palette, c.optimize) << c.token << " from " << c.before;
    }
}

// E2 is stored as 1 and M8 as 7. Whichever of the two comes second is refused and the first stays.
TEST_F(OptionsTest, TsengRefusesMode8AndTheOrderOfMAndEDecides) {
    const std::string tseng = "\nTSENG Extended VGA does not support display selection...ignoring";
    EXPECT_EQ(Parse({"E2", "M8"}), tseng);
    EXPECT_EQ(Settings.expanded_vga, 1);
    EXPECT_EQ(Settings.display_mode, 3);

    // Without this the chipset from the first half would still be held, and M8 would be refused
    // instead of E2.
    InitSettings();
    EXPECT_EQ(Parse({"M8", "E2"}), tseng);
    EXPECT_EQ(Settings.display_mode, 7);
    EXPECT_EQ(Settings.expanded_vga, 0);

    // Mode 7 is still held from the parse before, so E3 is accepted alongside M8 before M9
    // replaces it.
    EXPECT_EQ(Parse({"E3", "M9"}), "");  // other chipsets and modes are free
    EXPECT_EQ(Settings.expanded_vga, 2);
    EXPECT_EQ(Settings.display_mode, 8);
}

// Unlike the other integer options, a bad pattern ends the parse, so the D5 behind it must not
// arrive.
TEST_F(OptionsTest, PatternOutOfRangeQuits) {
    EXPECT_EQ(Parse({"p3", "D5"}), "\nError in pattern selection...........quitting");
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(Settings.diffusion_adjustment, 0);
    EXPECT_EQ(Settings.pattern, 0);
}

// The text after the C is not looked at, and the token sets two globals, one of them outside
// Settings.
TEST_F(OptionsTest, CardTokenTurnsTheCardOn) {
    Settings.card_enabled = OFF;
    PictureInBoard = OFF;
    Parse({"Cwhatever"});
    EXPECT_TRUE(Settings.card_enabled);
    EXPECT_TRUE(PictureInBoard);
}

TEST_F(OptionsTest, UsableDirectoriesAreTakenAndTheProbeFileIsGone) {
    std::filesystem::create_directory(dir.File("out"));
    std::filesystem::create_directory(dir.File("pics"));
    EXPECT_EQ(Parse({"O" + dir.File("out") + "/", "P" + dir.File("pics") + "/"}), "");
    EXPECT_STREQ(Settings.output_dir, (dir.File("out") + "/").c_str());
    EXPECT_STREQ(Settings.picture_dir, (dir.File("pics") + "/").c_str());
    // The parser tests a directory by making this file in it, and must remove what it made.
    EXPECT_FALSE(std::filesystem::exists(dir.File("out/virotest.xxx")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("pics/virotest.xxx")));
}

// The fallback is the start directory, not the value held before. The drive is judged before the
// length: A: followed by 300 characters gives the drive message, not the path message.
TEST_F(OptionsTest, UnusableDirectoriesFallBackToTheStartDirectory) {
    struct Case {
        std::string token;
        bool output;
        const char* message;
    } cases[] = {
        {"O" + dir.File("missing") + "/", true, "\nError in Target Path...........Ignoring\n"},
        {"P" + dir.File("missing") + "/", false, "\nError in Picture Path........Ignoring\n"},
        {"OA:\\", true, "\nTarget Drive not available.....Ignoring\n"},
        {"Pb:\\PICS\\", false, "Picture Drive Not Available....Ignoring\n"},
        // Too long for the field: unusable, and the field is not overrun.
        {"O" + dir.path + "/" + std::string(80, 'x') + "/", true, "\nError in Target Path...........Ignoring\n"},
        {"P" + std::string(300, 'y'), false, "\nError in Picture Path........Ignoring\n"},
        {"OA:" + std::string(300, 'y'), true, "\nTarget Drive not available.....Ignoring\n"},
    };
    // A directory different from the start one tells a fallback from a field left alone, and shows
    // that the other field was not touched.
    std::filesystem::create_directory(dir.File("other"));
    const std::string other = dir.File("other") + "/";
    for (const Case& c : cases) {
        CopyText(Settings.output_dir, other.c_str(), PATHLENGTH + 1);
        CopyText(Settings.picture_dir, other.c_str(), PATHLENGTH + 1);
        EXPECT_EQ(Parse({c.token}), c.message) << c.token;
        EXPECT_STREQ(c.output ? Settings.output_dir : Settings.picture_dir, start.c_str()) << c.token;
        EXPECT_STREQ(c.output ? Settings.picture_dir : Settings.output_dir, other.c_str()) << c.token;
    }
}

TEST_F(OptionsTest, ABareDirectoryLetterTestsTheFieldAsItIs) {
    std::filesystem::create_directory(dir.File("kept"));
    const std::string kept = dir.File("kept") + "/";
    CopyText(Settings.output_dir, kept.c_str(), PATHLENGTH + 1);
    EXPECT_EQ(Parse({"O"}), "");
    EXPECT_STREQ(Settings.output_dir, kept.c_str());

    std::filesystem::remove(dir.File("kept"));  // gone since: the test of the held value fails
    EXPECT_EQ(Parse({"O"}), "\nError in Target Path...........Ignoring\n");
    EXPECT_STREQ(Settings.output_dir, start.c_str());
}

TEST_F(OptionsTest, WithoutAFinalSeparatorTheProbeIsNextToTheDirectory) {
    // "virotest.xxx" is appended directly: the probe for .../nosuch is .../nosuchvirotest.xxx,
    // which can be made in the parent, so the missing directory passes.
    EXPECT_EQ(Parse({"P" + dir.File("nosuch")}), "");
    // The path is stored as typed, with no separator added.
    EXPECT_STREQ(Settings.picture_dir, dir.File("nosuch").c_str());
    EXPECT_FALSE(std::filesystem::exists(dir.File("nosuchvirotest.xxx")));

    // An existing probe is only opened, never deleted.
    WriteFileBytes(dir.File("keepvirotest.xxx"), "mine");
    EXPECT_EQ(Parse({"O" + dir.File("keep")}), "");
    EXPECT_EQ(ReadFileBytes(dir.File("keepvirotest.xxx")), "mine");
}

TEST_F(OptionsTest, ADirectoryOfExactlyTheFieldLengthIsKept) {
    std::string path = dir.path + "/";
    // The 1 leaves room for the slash added below: after a prefix of 20 characters the name takes
    // PATHLENGTH - 21, and the whole comes to PATHLENGTH. The prefix must be shorter than that, or
    // the unsigned subtraction wraps.
    path += std::string(static_cast<size_t>(PATHLENGTH) - path.size() - 1, 'd');
    ASSERT_TRUE(std::filesystem::create_directory(path));
    path += "/";
    ASSERT_EQ(path.size(), static_cast<size_t>(PATHLENGTH));
    EXPECT_EQ(Parse({"O" + path}), "");
    EXPECT_STREQ(Settings.output_dir, path.c_str());
}

TEST_F(OptionsTest, UnrecognisedTokenAsksAndYQuits) {
    for (char yes : {'y', 'Y'}) {
        quits = 0;
        Settings.diffusion_adjustment = 0;
        // The key has to be waiting before the parse, since nothing can type while it runs.
        KbdPush(KeyWordForChar(yes));
        EXPECT_EQ(Parse({"D1", "X", "D5"}),
                  "\nDid not recognize argument number 2 after the file name !\n"
                  "Would you like to quit now ? (y/n)\n");
        EXPECT_EQ(quits, 1);
        EXPECT_EQ(Settings.diffusion_adjustment, 1);
    }
}

// Any key tried here other than y or Y counts as no, and the parse goes on to the tokens behind.
TEST_F(OptionsTest, UnrecognisedTokenAnsweredOtherwiseIsIgnored) {
    for (char other : {'n', 'q', ' '}) {
        Settings.diffusion_adjustment = 0;
        KbdPush(KeyWordForChar(other));
        EXPECT_EQ(Parse({"Q", "D5"}),
                  "\nDid not recognize argument number 1 after the file name !\n"
                  "Would you like to quit now ? (y/n)\n"
                  "Ignoring argument........continuing\n");
        EXPECT_EQ(quits, 0);
        EXPECT_EQ(Settings.diffusion_adjustment, 5);
    }
    // O and P are only the upper-case letters; an empty token is not an option either.
    KbdPush(KeyWordForChar('n'));
    // Two keys for two questions: the empty token and the bare 9 each ask and use one up. The
    // empty token still counts as a position, so the 9 is number 4.
    KbdPush(KeyWordForChar('n'));
    std::string out = Parse({"D2", "", "B1", "9"});
    EXPECT_NE(out.find("argument number 2 after"), std::string::npos) << out;
    EXPECT_NE(out.find("argument number 4 after"), std::string::npos) << out;
    EXPECT_EQ(Settings.bright_adjustment, 4);
}

TEST_F(OptionsTest, QuitQuestionWithoutAKeyTakesNAfterItsPolls) {
    // An idle with a key waiting restarts the platform's guard against waiting for ever.
    KbdPush(KeyWordForChar('z'));
    PlatformIdle();
    // The z was only there for the idle call; left in the queue, it would answer the question.
    KbdFlush();
    // The counter is a running total, so the test compares the difference.
    uint64_t polls = KbdPollCount();
    EXPECT_EQ(Parse({"W", "Z3"}),
              "\nDid not recognize argument number 1 after the file name !\n"
              "Would you like to quit now ? (y/n)\n"
              "Ignoring argument........continuing\n");
    EXPECT_GE(KbdPollCount() - polls, static_cast<uint64_t>(QUIT_QUESTION_POLLS));
    EXPECT_EQ(Settings.view_size, 2);
}

TEST_F(OptionsTest, LaterTokensOverrideAndWaitingKeysAreDiscarded) {
    KbdPush(KeyWordForChar('k'));
    Parse({"M2", "D3", "M6", "D9"});
    EXPECT_EQ(Settings.display_mode, 5);
    EXPECT_EQ(Settings.diffusion_adjustment, 9);
    // No question was asked, so the waiting k was not used as an answer; the parse itself empties
    // the queue.
    EXPECT_EQ(KbdQueued(), 0);
}

// Each axis is ordered on its own: CropRect swaps only left and right, SpotRect only top and
// bottom, PictureRect both. Negative and equal edges are covered too.
TEST_F(OptionsTest, TheEndPutsTheRectanglesInOrderAndClearsTheTextScreen) {
    Video.chars[5][5] = 'x';
    PictureRect = {10, 20, 5, 2};
    WholeRect = {0, 0, 255, 199};
    CropRect = {200, 10, 30, 150};
    SpotRect = {5, 90, 40, 12};
    ViewRect = {-3, -1, -7, -9};
    SampleRect = {7, 7, 7, 7};
    // This happens even with no options at all.
    Parse({});
    auto same = [](const Rect& r, Rect e) {
        return r.left == e.left && r.top == e.top && r.right == e.right && r.bottom == e.bottom;
    };
    EXPECT_TRUE(same(PictureRect, {5, 2, 10, 20}));
    EXPECT_TRUE(same(WholeRect, {0, 0, 255, 199}));
    EXPECT_TRUE(same(CropRect, {30, 10, 200, 150}));
    EXPECT_TRUE(same(SpotRect, {5, 12, 40, 90}));
    EXPECT_TRUE(same(ViewRect, {-7, -9, -3, -1}));
    EXPECT_TRUE(same(SampleRect, {7, 7, 7, 7}));
    EXPECT_EQ(Video.chars[5][5], ' ');
    EXPECT_EQ(Video.attrs[5][5], 0x1F);
}

}  // namespace
