// The PIK writers: the file name rule as SaveByFormat applies it, both layouts byte for byte
// from the screen, and the failure paths.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "control/save_by_format.h"
#include "control/settings.h"
#include "display/pixel_access.h"
#include "display/video_modes.h"
#include "output/output_fixture.h"
#include "output/pik_writer.h"
#include "palette/palette_opt.h"
#include "picture/targa.h"
#include "platform/bios.h"
#include "platform/video.h"

namespace {

uint8_t Pattern(int x, int y) { return static_cast<uint8_t>((x * 7 / 3) ^ (y * 5) ^ (x * y / 43)); }

int U16(const std::string& b, size_t at) { return static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8; }

void SetPaletteData() {
    for (int i = 0; i < 257; ++i) PaletteMap[i] = static_cast<uint8_t>((i * 11 + 3) & 0x3F);
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c) CurrentPalette[i][c] = static_cast<uint8_t>((i + 21 * c) % 64);
}

// The PIK writer of the display mode, as GO calls it.
int SavePik(char* name) {
    Settings.output_format = FORMAT_PIK;
    return SaveByFormat(name, SaveNaming::OUTPUT_NAME);
}

}  // namespace

TEST(SaveByFormat, APikDropsDriveAndDirectoriesAndCutsTheNameItIsGiven) {
    struct Case {
        const char* name;
        const char* file;
        const char* left;
    };
    const Case cases[] = {
        {"C:\\PICS\\SUNSET.PIK", "SUNSET.pik", "C:\\PICS\\SUNSET"},
        {"C:SUNSET.TGA", "SUNSET.pik", "C:SUNSET"},
        {"pics/sub.dir/face.icb", "face.pik", "pics/sub.dir/face"},
        {"a\\b/c\\NAME", "NAME.pik", "a\\b/c\\NAME"},
        {"C:\\X:Y\\PIC.ONE.TWO", "PIC.pik", "C:\\X:Y\\PIC"},
        {"PLAIN", "PLAIN.pik", "PLAIN"},
        {"dir\\", ".pik", "dir\\"},
        {"", ".pik", ""},
        {"0123456789012345678901234567890123456789012345678901234567890123456789",
         "0123456789012345678901234567890123456789012345678.pik", "0123456789012345678901234567890123456789012345678"},
    };
    InTempDir dir;
    PaintScreen(3, 0, Pattern);
    for (const Case& c : cases) {
        char name[128];
        std::strcpy(name, c.name);
        EXPECT_EQ(SavePik(name), 0) << c.name;
        EXPECT_STREQ(name, c.left) << c.name;
        EXPECT_EQ(FolderNames(dir.path), std::vector<std::string>{c.file}) << c.name;
        std::remove(dir.File(c.file).c_str());
    }
}

TEST(SaveScreenPik, PlaneBlocksOfTheSixteenAndTwoFiftySixColourModes) {
    struct Case {
        int mode;
        int bios_mode;
        uint16_t length;
    };
    const Case cases[] = {{2, 0x0D, 10000}, {3, 0x0E, 20000}, {4, 0x10, 33000}, {5, 0x13, 64000}, {6, 0x12, 56000}};
    InTempDir dir;
    SetPaletteData();
    for (const Case& c : cases) {
        SCOPED_TRACE("display mode " + std::to_string(c.mode));
        PaintScreen(c.mode, 0, Pattern);
        char name[] = "C:\\OUT\\SHOT.GIF";
        SavePik(name);
        EXPECT_STREQ(name, "C:\\OUT\\SHOT");
        const std::string b = ReadFileBytes(dir.File("SHOT.pik"));
        ASSERT_EQ(b.size(), static_cast<size_t>(PIK_HEADER_BYTES + 4 * (PIK_BLOCK_HEAD_BYTES + c.length)));
        EXPECT_EQ(U16(b, 0), c.bios_mode);
        for (int i = 0; i < 17; ++i)
            EXPECT_EQ(static_cast<uint8_t>(b[2 + i]), c.mode == 6 ? (i < 16 ? i : 0) : PaletteMap[i]) << i;
        EXPECT_EQ(0, std::memcmp(b.data() + 19, CurrentPalette, 768));
        const int w = Screen.max_x + 1, h = Screen.max_y + 1;
        for (int p = 0; p < 4; ++p) {
            const size_t at = PIK_HEADER_BYTES + static_cast<size_t>(p) * (PIK_BLOCK_HEAD_BYTES + c.length);
            EXPECT_EQ(static_cast<uint8_t>(b[at]), 0xFD);
            EXPECT_EQ(U16(b, at + 1), 0xA000);
            EXPECT_EQ(U16(b, at + 3), 0);
            EXPECT_EQ(U16(b, at + 5), c.length);
            const uint8_t* block = reinterpret_cast<const uint8_t*>(b.data() + at + PIK_BLOCK_HEAD_BYTES);
            size_t used;
            if (c.mode == 5) {
                used = static_cast<size_t>(w) * h;
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) ASSERT_EQ(block[y * w + x], VideoGetPixel(x, y));
            } else {
                used = static_cast<size_t>(w / 8) * h;
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        ASSERT_EQ(block[y * (w / 8) + x / 8] >> (7 - x % 8) & 1, VideoGetPixel(x, y) >> p & 1)
                            << "plane " << p << " at " << x << "," << y;
            }
            for (size_t i = used; i < c.length; ++i) ASSERT_EQ(block[i], 0) << "filler byte " << i;
        }
    }
}

TEST(SaveScreenPik, SuperVgaRowsAndTheChipsetInTheModeWord) {
    struct Case {
        int mode, chipset, mode_word;
    };
    const Case cases[] = {
        {7, 0, 0x66 | 0x80}, {8, 0, 0x67 | 0x80}, {9, 0, 0x69 | 0x80}, {7, 1, 0x2E | 0xC0},
        {9, 1, 0x30 | 0xC0}, {7, 2, 0x5E | 0x40}, {8, 2, 0x5F | 0x40},
    };
    InTempDir dir;
    SetPaletteData();
    for (const Case& c : cases) {
        SCOPED_TRACE("display mode " + std::to_string(c.mode) + " chipset " + std::to_string(c.chipset));
        PaintScreen(c.mode, c.chipset, Pattern);
        char name[] = "VGA";
        SavePik(name);
        const std::string b = ReadFileBytes(dir.File("VGA.pik"));
        const int w = Screen.max_x + 1, h = Screen.max_y + 1;
        ASSERT_EQ(b.size(), static_cast<size_t>(PIK_HEADER_BYTES) + static_cast<size_t>(w) * h);
        EXPECT_EQ(U16(b, 0), c.mode_word);
        for (int i = 0; i < 17; ++i) EXPECT_EQ(static_cast<uint8_t>(b[2 + i]), PaletteMap[i]);
        size_t bad = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (static_cast<uint8_t>(b[PIK_HEADER_BYTES + static_cast<size_t>(y) * w + x]) != VideoGetPixel(x, y)) ++bad;
        EXPECT_EQ(bad, 0u);
    }
}

TEST(SaveVideoMemoryPik, CgaAndHerculesMemoryInTheirInterleavedLayouts) {
    InTempDir dir;
    struct Case {
        int mode, mode_word, segment, length;
    };
    const Case cases[] = {{0, 4, 0xB800, 16384}, {1, 6, 0xB800, 16384}, {10, 72, 0xB000, 32768}};
    for (const Case& c : cases) {
        SCOPED_TRACE("display mode " + std::to_string(c.mode));
        PaintScreen(c.mode, 0, Pattern);
        char name[] = "dir/CARD.TGA";
        SavePik(name);
        EXPECT_STREQ(name, "dir/CARD");
        const std::string b = ReadFileBytes(dir.File("CARD.pik"));
        ASSERT_EQ(b.size(), static_cast<size_t>(c.length) + 9);
        EXPECT_EQ(U16(b, 0), c.mode_word);
        EXPECT_EQ(static_cast<uint8_t>(b[2]), 0xFD);
        EXPECT_EQ(U16(b, 3), c.segment);
        EXPECT_EQ(U16(b, 5), 0);
        EXPECT_EQ(U16(b, 7), c.length);
        const uint8_t* m = reinterpret_cast<const uint8_t*>(b.data() + 9);
        std::vector<bool> used(static_cast<size_t>(c.length));
        const int bits = c.mode == 0 ? 2 : 1;
        for (int y = 0; y <= Screen.max_y; ++y)
            for (int x = 0; x <= Screen.max_x; ++x) {
                int at, shift;
                if (c.mode == 10) {
                    at = 0x2000 * (y % 4) + 90 * (y / 4) + x / 8;
                    shift = 7 - x % 8;
                } else {
                    at = 0x2000 * (y % 2) + 80 * (y / 2) + x * bits / 8;
                    shift = 8 - bits - (x * bits) % 8;
                }
                used[static_cast<size_t>(at)] = true;
                ASSERT_EQ(m[at] >> shift & ((1 << bits) - 1), VideoGetPixel(x, y)) << x << "," << y;
            }
        for (int i = 0; i < c.length; ++i)
            if (!used[static_cast<size_t>(i)]) {
                ASSERT_EQ(m[i], 0) << "filler byte " << i;
            }
    }
}

// A full disk: the message, a key, and no file cut short under the name; an earlier file of
// that name stays as it was.
TEST(SaveScreenPik, FullDiskStopsWithTheMessageAndLeavesNoPartialFile) {
    InTempDir dir;
    WriteFileBytes(dir.File("FULL.pik"), "earlier");
    for (int mode : {3, 7, 1}) {
        SCOPED_TRACE(mode);
        PaintScreen(mode, 0, Pattern);
        KbdFlush();
        KbdPush(0x1C0D);  // the key that answers the message
        testing::internal::CaptureStdout();
        char name[] = "FULL";
        int r;
        {
            FileSizeLimit full(5000);
            r = SavePik(name);
        }
        std::string said = testing::internal::GetCapturedStdout();
        EXPECT_NE(r, 0);
        EXPECT_NE(said.find("Disk Full..............."), std::string::npos);
        EXPECT_EQ(KbdQueued(), 0);
        EXPECT_EQ(ReadFileBytes(dir.File("FULL.pik")), "earlier");
        EXPECT_EQ(FolderNames(dir.path), std::vector<std::string>{"FULL.pik"});
    }
}

// The writer says so and gives the named result; the program then ends (SaveByFormat).
TEST(SaveScreenPik, AFileThatCannotBeCreatedIsNamedForTheCallerToEnd) {
    InTempDir dir;
    PaintScreen(3, 0, Pattern);
    mkdir(dir.File("BUSY.pik").c_str(), 0755);  // a directory of that name
    for (bool video_memory : {false, true}) {
        const OutputPicture picture = RenderedPicture("BUSY.pik");
        testing::internal::CaptureStdout();
        EXPECT_EQ(video_memory ? SaveVideoMemoryPik(picture) : SaveScreenPik(picture), PIK_NOT_CREATED);
        EXPECT_NE(testing::internal::GetCapturedStdout().find("Unable to open save file [BUSY.pik]"), std::string::npos);
    }
    Settings.output_format = FORMAT_PIK;
    char name[] = "BUSY";
    testing::internal::CaptureStdout();
    EXPECT_EQ(SaveByFormat(name, SaveNaming::PICTURE_NAME), PIK_NOT_CREATED);
    testing::internal::GetCapturedStdout();
}

TEST(SaveScreenPik, NeverReplacesThePicture) {
    InTempDir dir;
    PaintScreen(5, 0, Pattern);
    WriteFileBytes(dir.File("SUNSET.PIK"), "a Targa picture");
    PictureFileNamed picture("sunset.pik");
    testing::internal::CaptureStdout();
    char name[] = "SUNSET.PIK";
    SavePik(name);
    std::string said = testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find("Output would replace the picture.......not written"), std::string::npos);
    EXPECT_EQ(ReadFileBytes(dir.File("SUNSET.PIK")), "a Targa picture");
}
