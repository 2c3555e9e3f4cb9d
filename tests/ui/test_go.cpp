// GO end to end: the refusal, rendering, the viewing loop's endings, saving on S in each
// output format, the pointer on GO afterwards; and the viewing loop's adjustment keys.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

#include "control/go_command.h"
#include "control/program_state.h"
#include "control/settings.h"
#include "palette/palette_adjust.h"
#include "palette/palette_opt.h"
#include "platform/bios.h"
#include "platform/keycodes.h"
#include "platform/video.h"
#include "support/run_viro.h"
#include "support/targa_fixture.h"
#include "ui/test_control_screen_dump.h"

namespace {


// Runs the program on scripted keys and clicks, then judges GO by what it leaves behind: text
// screens dumped as characters and attributes, graphics screens dumped as PNG files, and output
// pictures in a temporary directory. The GoTest scripts stop without reaching EXIT, which is why
// they expect status 3. A second group works inside the test process: it fills CurrentPalette
// itself and hands ViewingPass a single key at a time. That group shares the palette and the
// offsets as global state, so its fixture sets them up anew before each test.
std::string Repeat(const std::string& token, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += token + " ";
    return s;
}

void WritePicture(const TempDir& dir, const char* name = "PIC.PIX") {
    ASSERT_TRUE(WriteTarga(dir.File(name), TargaLayout{}, GradientImage(64, 48)));
}

TEST(GoTest, RefusedWithoutAPictureShowsNoOutputNameThenTheName) {
    TempDir dir;
    ViroRun run = RunControlScreen(dir, "click:22,70 dumpdelay:refused dump:after", true);
    EXPECT_EQ(run.status, 3) << run.err;
    ScreenDump refused = ReadDump(dir.path, "refused"), after = ReadDump(dir.path, "after");
    ASSERT_TRUE(refused.ok && after.ok);
    // The 15 characters of the message are centred in the 45 cells of the name field, with 15
    // blanks on either side.
    EXPECT_EQ(refused.Text(23, 1, 45), "               No Output Name!               ");
    EXPECT_TRUE(refused.AttrRun(23, 1, 45, 0x4F));
    EXPECT_EQ(after.Text(23, 1, static_cast<int>(dir.path.size())), dir.path);
    EXPECT_FALSE(after.AttrRun(23, 1, 45, 0x4F));
}

// The pointer starts at (3, 3), so 5 rows down and 5 columns right reach (8, 8), and 14 down and
// 61 right reach (22, 69). The second Insert follows with no movement, so GO runs again just
// because the pointer was left standing on it.
TEST(GoTest, EscAndAReturnWithoutSavingAndTheKeyboardPointerStandsOnGo) {
    TempDir dir;
    WritePicture(dir);
    // Keyboard only: the first list row at (8, 8), Insert; GO at (22, 69), Insert; Esc; again with a.
    std::string keys = Repeat("<Down>", 5) + Repeat("<Right>", 5) + "<Ins> " + Repeat("<Down>", 14) +
                       Repeat("<Right>", 61) + "<Ins> <Esc> dump:esc <Ins> a dump:a";
    ViroRun run = RunControlScreen(dir, keys);
    EXPECT_EQ(run.status, 3) << run.err;
    ScreenDump esc = ReadDump(dir.path, "esc"), a = ReadDump(dir.path, "a");
    ASSERT_TRUE(esc.ok && a.ok);
    for (const ScreenDump* s : {&esc, &a}) {
        EXPECT_EQ(s->Text(1, 33, 14), " VIRO Ver 1.83");
        EXPECT_EQ(s->Text(22, 69, 1), "\x18");
        EXPECT_EQ(s->Attr(22, 69), 0x70);
        EXPECT_EQ(s->Text(8, 6, 7), "PIC.PIX");  // the list and the selection come back
        EXPECT_EQ(s->Attr(8, 6), 0x70);
        EXPECT_EQ(s->Text(23, 1 + static_cast<int>(dir.path.size()), 8), "/PIC.PIK");
    }
    EXPECT_FALSE(std::filesystem::exists(dir.File("PIC.pik")));
}

// Each click on the format box moves one step on, so the count picks the format: 0 stays at PIK, 1
// gives PCX and 2 gives GIF.
struct FormatCase {
    int clicks;  // on the output format box, from PIK
    const char* name;
};

TEST(GoTest, SOnTheViewingScreenSavesInTheChosenFormat) {
    const FormatCase cases[] = {
        {0, "PIC.pik"},  // in the current directory, its own extension
        {1, "PIC.pcx"},
        {2, "PIC.GIF"},
    };
    for (const FormatCase& c : cases) {
        // A new directory for each format keeps a file saved by one case from satisfying the next.
        TempDir dir;
        WritePicture(dir);
        std::string keys = Repeat("click:13,30", c.clicks) + "click:8,8 click:22,70 S dump:back";
        ViroRun run = RunControlScreen(dir, keys, true);
        EXPECT_EQ(run.status, 3) << run.err;
        EXPECT_TRUE(std::filesystem::exists(dir.File(c.name))) << c.name;
        ScreenDump back = ReadDump(dir.path, "back");
        ASSERT_TRUE(back.ok);
        EXPECT_EQ(back.Text(1, 33, 14), " VIRO Ver 1.83");
        // PIK is left out here; the other two are handed to ImageMagick's identify, which must be
        // installed at this path and exits with 0 when it can read the file.
        if (c.clicks > 0) {
            std::string out;
            EXPECT_EQ(RunCommand("/usr/bin/identify " + dir.File(c.name), &out), 0) << c.name;
        }
    }
}

// In a folder whose path holds a dot, the name the control screen shows is the file GO writes.
TEST(GoTest, InADottedFolderTheShownNameIsTheFileWritten) {
    TempDir top;
    // The dot belongs to the folder, not to the file name. Cutting the path at its first dot would
    // give my.pcx or my.GIF beside the folder, which the last two checks rule out.
    const std::string folder = top.File("my.pics");
    std::filesystem::create_directory(folder);
    ASSERT_TRUE(WriteTarga(folder + "/PIC.PIX", TargaLayout{}, GradientImage(64, 48)));
    for (int clicks : {1, 2}) {  // PCX, then GIF
        SCOPED_TRACE(clicks);
        std::string keys = Repeat("click:13,30", clicks) + "click:8,8 dump:named click:22,70 S";
        ViroRun run = RunViro({"/F"}, folder, {{"VIRO_KEYS", keys}, {"VIRO_DUMP", folder}, {"VIRO_MOUSE", "1"}});
        EXPECT_EQ(run.status, 3) << run.err;
        ScreenDump named = ReadDump(folder, "named");
        ASSERT_TRUE(named.ok);
        const std::string shown = named.Text(23, 1, 45);
        const std::string file = clicks == 1 ? "PIC.pcx" : "PIC.GIF";
        EXPECT_NE(shown.find(folder + "/PIC." + (clicks == 1 ? "PCX" : "GIF")), std::string::npos) << shown;
        EXPECT_TRUE(std::filesystem::exists(folder + "/" + file)) << file;
        EXPECT_FALSE(std::filesystem::exists(top.File("my.pcx")));
        EXPECT_FALSE(std::filesystem::exists(top.File("my.GIF")));
    }
}

TEST(GoTest, PaletteKeysChangeTheShownColoursInVgaAndF10BringsThemBack) {
    TempDir dir;
    WritePicture(dir);
    std::string keys = "click:9,55 click:8,8 click:22,70 dump:rendered " + Repeat("<F2>", 10) + "dump:turned " +
                       "<F10> dump:restored <F7> dump:negative A dump:back";
    ViroRun run = RunControlScreen(dir, keys, true);
    EXPECT_EQ(run.status, 3) << run.err;
    std::string rendered = ReadFileBytes(dir.File("rendered.png")), turned = ReadFileBytes(dir.File("turned.png"));
    std::string restored = ReadFileBytes(dir.File("restored.png"));
    std::string negative = ReadFileBytes(dir.File("negative.png"));
    ASSERT_FALSE(rendered.empty());
    EXPECT_FALSE(std::filesystem::exists(dir.File("rendered.txt")));  // still in graphics mode
    EXPECT_NE(rendered, turned);
    EXPECT_EQ(rendered, restored);
    EXPECT_NE(rendered, negative);
    ScreenDump back = ReadDump(dir.path, "back");
    ASSERT_TRUE(back.ok);
    EXPECT_TRUE(back.AttrRun(9, 50, 13, 0x70));
    EXPECT_FALSE(std::filesystem::exists(dir.File("PIC.pik")));
}

TEST(GoTest, TheInterruptionQuestionSavesOnSAndAbandonsOnAWithoutTheViewingLoop) {
    for (const char* answer : {"S", "A"}) {
        TempDir dir;
        WritePicture(dir);
        // The Insert arrives while the picture is being rendered and brings up the question. The
        // answer settles both the saving and the return, so the script sends no further key before
        // the dump.
        ViroRun run = RunControlScreen(dir, std::string("click:8,8 click:22,70 @3 <Ins> ") + answer + " dump:back", true);
        EXPECT_EQ(run.status, 3) << run.err;
        EXPECT_EQ(std::filesystem::exists(dir.File("PIC.pik")), answer[0] == 'S') << answer;
        ScreenDump back = ReadDump(dir.path, "back");
        ASSERT_TRUE(back.ok) << answer;  // back in text mode without a key for the viewing loop
        EXPECT_EQ(back.Text(1, 33, 14), " VIRO Ver 1.83");
    }
}

TEST(GoTest, EveryGoWithOptimizePaletteOptimisesAgain) {
    TempDir dir;
    WritePicture(dir);
    // GO in mode 2, whose renderer turns optimisation off; then mode 5 with OPTIMIZE PALETTE:
    // GO, ten hue steps, A; GO again, A. Both renderings in mode 5 optimise.
    std::string keys = "click:7,52 click:8,8 click:22,70 A click:9,55 click:22,70 " + Repeat("<F2>", 10) +
                       "A click:22,70 A dump:back";
    ViroRun run = RunControlScreen(dir, keys, true);
    EXPECT_EQ(run.status, 3) << run.err;
    // Three GOs are run but two optimisations are expected: the one in mode 2 adds none, and the
    // two in mode 5 add one each, the second in spite of the hue steps made in between. Each is
    // counted by the word it prints.
    size_t optimisations = 0;
    for (size_t at = run.out.find("working"); at != std::string::npos; at = run.out.find("working", at + 1))
        ++optimisations;
    EXPECT_EQ(optimisations, 2u) << run.out;
    EXPECT_TRUE(ReadDump(dir.path, "back").ok);
    for (const char* name : {"PIC.pik", "PIC.pcx", "PIC.GIF"}) EXPECT_FALSE(std::filesystem::exists(dir.File(name)));
}

// The viewing loop's passes in this process, one key at a time: a pass that sees a key
// empties the keyboard buffer, so keys typed ahead are lost.
class ViewingLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetProgramState();
        Settings.display_mode = 5;
        for (int i = 0; i < 256; ++i) {
            // Each component stays within 0 to 63, the range of a VGA palette register. Entry 70,
            // for instance, becomes 6, 17 and 57, and entry 0 becomes 0, 0 and 63, which the F7
            // test relies on.
            CurrentPalette[i][0] = static_cast<uint8_t>(i % 64);
            CurrentPalette[i][1] = static_cast<uint8_t>((i / 4) % 64);
            CurrentPalette[i][2] = static_cast<uint8_t>(63 - i % 64);
        }
        std::memcpy(rendered, CurrentPalette, sizeof rendered);
        // Comes after the fill, because the adjustment keys work from the palette as it stands
        // here and F10 has to bring back exactly these entries.
        BeginPaletteAdjustment();
    }
    // One key, one pass: true when the pass ended the loop.
    static bool Pass(uint16_t word, bool adjust, uint8_t* ending) {
        // Leftover keys are dropped first so that the pass sees just this one word; the check
        // afterwards confirms that nothing stays in the buffer.
        KbdFlush();
        EXPECT_TRUE(KbdPush(word));
        bool ended = ViewingPass(adjust, ending);
        EXPECT_EQ(KbdQueued(), 0);
        return ended;
    }
    // A key without a character has its scan code in the high byte and 0 in the low byte, which is
    // why Insert gives an ending of 0.
    static uint16_t Scan(uint8_t scan) { return static_cast<uint16_t>(scan << 8); }
    uint8_t rendered[256][3];
};

TEST_F(ViewingLoopTest, AdjustmentKeysActAtOnceAndTheEndingCharacterIsReturned) {
    uint8_t ending = 0xFF;
    for (int i = 0; i < 10; ++i) EXPECT_FALSE(Pass(Scan(SCAN_F2), true, &ending));
    EXPECT_EQ(HueOffset, 10);
    EXPECT_NE(std::memcmp(rendered, CurrentPalette, sizeof rendered), 0);
    EXPECT_TRUE(Pass(KeyWordForChar('A'), true, &ending));
    EXPECT_EQ(ending, 'A');

    EXPECT_FALSE(Pass(Scan(SCAN_F10), true, &ending));
    EXPECT_EQ(HueOffset, 0);
    EXPECT_EQ(std::memcmp(rendered, CurrentPalette, sizeof rendered), 0);
    EXPECT_TRUE(Pass(KeyWordForChar('s'), true, &ending));
    EXPECT_EQ(ending, 's');
    EXPECT_TRUE(Pass(Scan(SCAN_INS), true, &ending));
    EXPECT_EQ(ending, 0);
    EXPECT_TRUE(Pass(static_cast<uint16_t>(SCAN_ESC << 8 | 27), true, &ending));
    EXPECT_EQ(ending, 27);
}

TEST_F(ViewingLoopTest, EveryTableKeyReachesItsOffset) {
    // The hue runs round a circle of 72 steps, so one step down from 0 gives 71 and 24 steps down
    // give 48. Saturation and value carry a sign instead and go to -1 or -20. The Alt keys are
    // written as offsets since their scan codes follow one another.
    struct Case { uint8_t scan; double hue, saturation, value; } cases[] = {
        {SCAN_F1, 71, 0, 0},  {SCAN_F2, 1, 0, 0},  {SCAN_ALT_F1, 48, 0, 0}, {SCAN_ALT_F1 + 1, 24, 0, 0},
        {SCAN_F3, 0, -1, 0},  {SCAN_F4, 0, 1, 0},  {SCAN_ALT_F1 + 2, 0, -20, 0}, {SCAN_ALT_F1 + 3, 0, 20, 0},
        {SCAN_F5, 0, 0, -1},  {SCAN_F6, 0, 0, 1},  {SCAN_ALT_F1 + 4, 0, 0, -20}, {SCAN_ALT_F1 + 5, 0, 0, 20},
    };
    uint8_t ending;
    for (const Case& c : cases) {
        // Starts each case from zero offsets; otherwise the steps of earlier keys would add up.
        BeginPaletteAdjustment();
        EXPECT_FALSE(Pass(Scan(c.scan), true, &ending));
        EXPECT_EQ(HueOffset, c.hue) << std::hex << int(c.scan);
        EXPECT_EQ(SaturationOffset, c.saturation) << std::hex << int(c.scan);
        EXPECT_EQ(ValueOffset, c.value) << std::hex << int(c.scan);
    }
}

TEST_F(ViewingLoopTest, F7ShowsTheNegativeOfTheAdjustedPalette) {
    uint8_t ending;
    EXPECT_FALSE(Pass(Scan(SCAN_F7), true, &ending));
    EXPECT_EQ(NegativeOn, ON);
    EXPECT_EQ(CurrentPalette[0][2], 0);  // the blue 63, negated
    EXPECT_FALSE(Pass(Scan(SCAN_F7), true, &ending));
    EXPECT_EQ(NegativeOn, OFF);
}

TEST_F(ViewingLoopTest, WithoutAdjustmentOnlyTheEndingKeysCount) {
    uint8_t ending;
    EXPECT_FALSE(Pass(Scan(SCAN_F2), false, &ending));
    // The code of 'R' is 0x52, the same number as Insert's scan code, so a pass that mixed up the
    // two bytes would end here.
    EXPECT_FALSE(Pass(KeyWordForChar('R'), false, &ending));  // a character, not the Insert key
    EXPECT_FALSE(Pass(KeyWordForChar('x'), false, &ending));
    EXPECT_EQ(HueOffset, 0);
    EXPECT_EQ(std::memcmp(rendered, CurrentPalette, sizeof rendered), 0);
    EXPECT_TRUE(Pass(KeyWordForChar('S'), false, &ending));
    EXPECT_EQ(ending, 'S');
}

}  // namespace
