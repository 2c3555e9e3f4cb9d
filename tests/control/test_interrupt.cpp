// The interruption check: the screen area under the question saved and put back in every
// display mode, the cheap paths of the per-row poll, and the question in real renderings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "control/interrupt.h"
#include "control/program_state.h"
#include "control/settings.h"
#include "display/pixel_access.h"
#include "display/text_mode.h"
#include "output/output_fixture.h"
#include "platform/bios.h"
#include "platform/graphics.h"
#include "platform/keycodes.h"
#include "platform/video.h"
#include "support/run_viro.h"
#include "support/targa_fixture.h"
#include "ui/test_control_screen_dump.h"

namespace {

struct ModeCase {
    int mode, chipset;
};
constexpr ModeCase ALL_MODES[] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0},
                                  {7, 0}, {8, 1}, {9, 0}, {9, 2}, {10, 0}};

uint8_t Pattern(int x, int y) { return static_cast<uint8_t>(x * 7 + y * 13 + (x ^ y) + 1); }

std::vector<uint8_t> Raster() {
    return std::vector<uint8_t>(Video.raster, Video.raster + static_cast<size_t>(Video.width) * Video.height);
}

class InterruptTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetProgramState();
    }
    void TearDown() override { KbdFlush(); }
};

TEST_F(InterruptTest, PromptAreaComesBackExactlyButForPixelZeroInMostModes) {
    for (const ModeCase& m : ALL_MODES) {
        PaintScreen(m.mode, m.chipset, Pattern);
        std::vector<uint8_t> before = Raster();
        int width = Video.width, height = Video.height;
        ASSERT_NE(before[0], 0) << m.mode;

        SavePromptArea();
        if (m.mode == 10) {
            SetTextMode2();  // the question is asked on the text screen: the page is gone
        } else {
            // All of the area the mode saves, and no more: 240 x 20 pixel by pixel in mode 9.
            int right = m.mode == 9 ? 239 : 240, bottom = m.mode == 9 ? 19 : 40;
            for (int y = 0; y <= bottom; ++y)
                for (int x = 0; x <= right; ++x) VideoPutPixel(x, y, 0);
            GfxSetTextPosition(1, 1);
            GfxOutText("Abort or Save? (A/S)");
        }
        RestorePromptArea();

        ASSERT_EQ(Video.width, width) << m.mode;
        ASSERT_EQ(Video.height, height) << m.mode;
        std::vector<uint8_t> after = Raster();
        if (m.mode != 9 && m.mode != 10) {
            EXPECT_EQ(after[0], 0) << m.mode;
            after[0] = before[0];
        }
        EXPECT_TRUE(after == before) << "display mode " << m.mode << " chipset " << m.chipset;
    }
}

TEST_F(InterruptTest, HerculesPageIsKeptInTheAdaptersInterleavedLayout) {
    PaintScreen(10, 0, [](int x, int y) { return static_cast<uint8_t>(x == 9 && y == 5); });
    SavePromptArea();
    // Row 5: bank 1 (8 KiB in), row 1 of the bank (90 bytes), byte 1, bit 6.
    EXPECT_EQ(PromptSave[0x2000 + 90 + 1], 0x40);
    size_t set = 0;
    for (size_t i = 0; i < HERCULES_PAGE_BYTES; ++i) set += PromptSave[i] != 0;
    EXPECT_EQ(set, 1u);
    EXPECT_EQ(Video.bios_mode, 7);  // saving leaves the mode alone
}

TEST_F(InterruptTest, PollWithoutRequestLeavesScreenAndConsumesOtherKeys) {
    PaintScreen(3, 0, Pattern);
    std::vector<uint8_t> before = Raster();
    EXPECT_EQ(CheckInterrupt(), ContinueRendering);
    for (char c : {'x', 'a', 'A', ' ', '\r'}) {
        KbdPush(KeyWordForChar(c));
        EXPECT_EQ(CheckInterrupt(), ContinueRendering) << c;
        EXPECT_EQ(KbdQueued(), 0) << c;
    }
    KbdPush(static_cast<uint16_t>(SCAN_F1 << 8));
    EXPECT_EQ(CheckInterrupt(), ContinueRendering);
    EXPECT_EQ(KbdQueued(), 0);
    EXPECT_TRUE(Raster() == before);  // no question: not even pixel 0 was touched
    EXPECT_TRUE(Video.cursor_start & 0x20);  // the poll hides the text cursor
}

// Real renderings: a key script brings a key at a keyboard poll in the middle of the rows.
std::string KeysAt(int poll, const std::string& rest) { return " @" + std::to_string(poll) + " " + rest; }

ViroRun Batch(const TempDir& dir, const std::vector<std::string>& args, const std::string& keys) {
    std::map<std::string, std::string> env = {{"VIRO_DUMP", dir.path}};
    if (!keys.empty()) env["VIRO_KEYS"] = keys;
    return RunViro(args, dir.path, env);
}

class InterruptRunTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(WriteTarga(dir.File("PIC.TGA"), TargaLayout{}, GradientImage(64, 48))); }
    TempDir dir;
};

TEST_F(InterruptRunTest, QuestionIsAskedOnTheGraphicsScreenAndOtherAnswersGoOn) {
    ViroRun whole = Batch(dir, {"PIC.TGA", "F3"}, "");
    ASSERT_EQ(whole.status, 0) << whole.err;
    std::string reference = ReadFileBytes(dir.File("PIC.GIF"));
    std::filesystem::remove(dir.File("PIC.GIF"));

    for (const char* request : {"<Ins>", "R", "s", "S"}) {
        ViroRun run = Batch(dir, {"PIC.TGA", "F3"}, KeysAt(50, std::string(request) + " dump:q <Space>"));
        EXPECT_EQ(run.status, 0) << request << run.err;
        EXPECT_EQ(ReadFileBytes(dir.File("PIC.GIF")), reference) << request;  // the rendering went on
        Decoded shown;
        ASSERT_TRUE(Decode(Decoder::Pil, dir.File("q.png"), &shown)) << request;
        // "Abort or Save? (A/S)" in the 8-line font at row 1, column 1: both colours in its cells.
        int lit = 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 160; ++x) lit += shown.rgb[3 * (static_cast<size_t>(y) * shown.width + x)] != 0;
        EXPECT_GT(lit, 100) << request;
        EXPECT_LT(lit, 160 * 8 - 100) << request;
        std::filesystem::remove(dir.File("PIC.GIF"));
    }
}

TEST_F(InterruptRunTest, SSavesThePartDrawnAndAEndsTheBatchWithoutOutput) {
    ViroRun run = Batch(dir, {"PIC.TGA", "F3"}, "");
    Decoded whole, part;
    ASSERT_TRUE(Decode(Decoder::Pil, dir.File("PIC.GIF"), &whole));
    run = Batch(dir, {"PIC.TGA", "F3"}, KeysAt(50, "<Ins> s"));
    EXPECT_EQ(run.status, 0) << run.err;
    ASSERT_TRUE(Decode(Decoder::Pil, dir.File("PIC.GIF"), &part));
    EXPECT_EQ(part.width, whole.width);
    EXPECT_GT(part.height, 0);
    EXPECT_LT(part.height, whole.height);  // only the rows from the cursor down
    // They are the bottom rows of the whole picture.
    size_t row = 3 * static_cast<size_t>(whole.width);
    EXPECT_TRUE(std::equal(part.rgb.begin(), part.rgb.end(),
                           whole.rgb.end() - static_cast<long>(row * part.height)));

    for (const char* abort : {"A", "a"}) {
        std::filesystem::remove(dir.File("PIC.GIF"));
        run = Batch(dir, {"PIC.TGA", "F3"}, KeysAt(50, std::string("<Ins> ") + abort));
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_FALSE(std::filesystem::exists(dir.File("PIC.GIF"))) << abort;
        EXPECT_FALSE(std::filesystem::exists(dir.File("VIRO.PRM"))) << abort;
    }
}

TEST_F(InterruptRunTest, HerculesAsksOnTheTextScreenAndTheWholePageComesBack) {
    ViroRun whole = Batch(dir, {"PIC.TGA", "M11"}, "");
    ASSERT_EQ(whole.status, 0) << whole.err;
    std::string reference = ReadFileBytes(dir.File("PIC.pik"));
    ASSERT_EQ(reference.size(), 9u + 32768u);
    std::filesystem::remove(dir.File("PIC.pik"));

    ViroRun run = Batch(dir, {"PIC.TGA", "M11"}, KeysAt(150, "<Ins> dump:q x"));
    EXPECT_EQ(run.status, 0) << run.err;
    ScreenDump q = ReadDump(dir.path, "q");
    ASSERT_TRUE(q.ok);
    EXPECT_EQ(q.Text(0, 0, 20), "Abort or Save? (A/S)");
    // The rows drawn before the question survived the text screen: the file is the whole one.
    EXPECT_EQ(ReadFileBytes(dir.File("PIC.pik")), reference);
}

TEST_F(InterruptRunTest, AClickDuringGoAsksAndAAbandonsTheRendering) {
    std::filesystem::rename(dir.File("PIC.TGA"), dir.File("PIC.PIX"));  // listed by the browser
    ViroRun run = RunViro({"/F"}, dir.path,
                          {{"VIRO_KEYS", "click:8,8 click:22,70 @40 click:2,2 a dump:back"},
                           {"VIRO_MOUSE", "1"}, {"VIRO_DUMP", dir.path}});
    EXPECT_EQ(run.status, 3) << run.err;  // the script ran out on the control screen
    ScreenDump back = ReadDump(dir.path, "back");
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(back.Text(1, 33, 14), " VIRO Ver 1.83");
    EXPECT_FALSE(std::filesystem::exists(dir.File("PIC.PIK")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("PIC.pik")));
}

}  // namespace
