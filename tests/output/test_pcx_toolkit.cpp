// The PCX toolkit: run-length scan lines, the reader on good and bad files, palettes in
// files and on the adapter, the palette-save hook, and the start-up logo.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <random>

#include "control/startup.h"
#include "output/output_fixture.h"
#include "platform/pcx_toolkit.h"
#include "platform/video.h"

namespace {

// Builds a bare 128-byte header; bytes not set here stay zero, the left and top edges among them.
// The right and bottom edges are stored as last positions, so a width of 4 is stored as 3. Nothing
// is checked, which lets the tests make impossible headers: a width of -5 stores -6, the bytes FA
// FF.
std::string Header(int bits, int planes, int w, int h, int bytes_per_line, int version = 5) {
    std::string b(128, '\0');
    b[0] = 0x0A;
    b[1] = static_cast<char>(version);
    b[2] = 1;
    b[3] = static_cast<char>(bits);
    b[8] = static_cast<char>((w - 1) & 0xFF), b[9] = static_cast<char>((w - 1) >> 8);
    b[10] = static_cast<char>((h - 1) & 0xFF), b[11] = static_cast<char>((h - 1) >> 8);
    b[65] = static_cast<char>(planes);
    b[66] = static_cast<char>(bytes_per_line & 0xFF), b[67] = static_cast<char>(bytes_per_line >> 8);
    return b;
}

// A copy of the screen, one byte per pixel, so that a picture taken before drawing can be compared
// with the raster after it.
std::vector<uint8_t> Raster() { return std::vector<uint8_t>(Video.raster, Video.raster + Video.width * Video.height); }

}  // namespace

TEST(PcxToolkit, SavedWindowsShowBackExactly) {
    // Odd widths, runs longer than 63, values with the two top bits set, every storage kind.
    struct Case {
        // The BIOS mode and the toolkit type are paired by hand and must describe the same screen.
        // The window edges are inclusive.
        uint8_t bios_mode;
        int type, left, top, right, bottom;
    };
    const Case cases[] = {
        {0x04, 0, 3, 1, 318, 198},  {0x06, 1, 0, 0, 638, 199}, {0x0E, 3, 5, 2, 632, 197},
        {0x10, 5, 0, 0, 639, 349},  {0x12, 7, 1, 0, 634, 479}, {0x13, 8, 0, 0, 318, 199},
        {0x30, 13, 0, 0, 799, 599},
    };
    InTempDir dir;
    std::mt19937 rng(5);
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type));
        ASSERT_TRUE(VideoSetMode(c.bios_mode));
        // Of each three rows, one holds runs of 100 equal values from 0xC0 up, which are too long
        // for one run and clash with the run marker. One is noise, and one holds runs of 70 small
        // values.
        for (int y = 0; y < Video.height; ++y)
            for (int x = 0; x < Video.width; ++x)
                VideoPutPixel(x, y, static_cast<uint8_t>(y % 3 == 0 ? 0xC0 + x / 100 : y % 3 == 1 ? rng() : x / 70));
        ASSERT_EQ(PcxSetDisplay(c.type), PCX_OK);
        ASSERT_EQ(PcxSaveWindow("W.PCX", c.left, c.top, c.right, c.bottom, 0), PCX_OK);
        // Taken from the raster and not from the pattern, so the values are compared as the mode
        // stored them.
        std::vector<uint8_t> before = Raster();
        // With the screen cleared, pixels inside the window can come only from the file, and
        // pixels outside must stay 0. That catches a reader that draws past its window.
        VideoClearRaster(0);
        ASSERT_EQ(PcxShowFile("w.pcx", c.left, c.top), PCX_OK);  // found whatever its case
        std::vector<uint8_t> after = Raster();
        size_t bad = 0;
        for (int y = 0; y < Video.height; ++y)
            for (int x = 0; x < Video.width; ++x) {
                bool inside = x >= c.left && x <= c.right && y >= c.top && y <= c.bottom;
                uint8_t want = inside ? before[y * Video.width + x] : 0;
                if (after[y * Video.width + x] != want) ++bad;
            }
        EXPECT_EQ(bad, 0u);
        PcxHeader h;
        ASSERT_EQ(PcxReadHeader("W.PCX", &h), PCX_OK);
        // Scan lines are padded to an even length: the 319-pixel window of type 8 needs at least
        // 320 bytes a line. The next check makes sure that the padding does not widen the picture.
        EXPECT_EQ(h.bytes_per_line % 2, 0);
        EXPECT_EQ(h.xmax - h.xmin + 1, c.right - c.left + 1);
    }
}

TEST(PcxToolkit, RefusesWhatItCannotDoWithoutWritingAnything) {
    InTempDir dir;
    VideoSetMode(0x13);
    PcxSetDisplay(8);
    EXPECT_EQ(PcxSetDisplay(22), PCX_ERR_TYPE);
    EXPECT_EQ(PcxSetDisplay(-1), PCX_ERR_TYPE);
    // The two refused types must leave the one set before in effect.
    EXPECT_EQ(PcxGetDisplay(), 8);
    EXPECT_EQ(PcxSaveWindow("E.PCX", 0, 0, -1, 199, 0), PCX_ERR_WINDOW);  // an empty window
    // The edges are inclusive, so a window one pixel wide has left equal to right. Here right is
    // one less than left, and in the next call bottom is one less than top.
    EXPECT_EQ(PcxSaveWindow("E.PCX", 5, 10, 4, 199, 0), PCX_ERR_WINDOW);
    EXPECT_EQ(PcxSaveWindow("E.PCX", 0, 10, 319, 9, 0), PCX_ERR_WINDOW);
    EXPECT_EQ(PcxSaveWindow("no-dir/E.PCX", 0, 0, 319, 199, 0), PCX_ERR_FILE);
    EXPECT_EQ(ReadFileBytes(dir.File("E.PCX")), "");
    // On Linux /dev/full opens normally and fails each write for lack of space. The error
    // therefore appears after a successful open, unlike the missing directory above.
    ASSERT_EQ(symlink("/dev/full", dir.File("FULL.PCX").c_str()), 0);
    EXPECT_EQ(PcxSaveWindow("FULL.PCX", 0, 0, 319, 199, 0), PCX_ERR_FILE);  // a full disk is no success
    uint8_t pal[768];
    PcxSetDisplay(3);
    EXPECT_EQ(PcxGetPalette(pal), PCX_ERR_TYPE);  // EGA palettes cannot be read back
    PcxSetDisplay(9);
    EXPECT_EQ(PcxGetPalette(pal), PCX_ERR_TYPE);
    PcxSetDisplay(1);
    EXPECT_EQ(PcxSetPalette(pal), PCX_ERR_TYPE);
}

TEST(PcxToolkit, DamagedFilesAreRefusedOrShownAsFarAsTheyGo) {
    InTempDir dir;
    VideoSetMode(0x13);
    PcxSetDisplay(8);
    // C4 07 is a run of four sevens and fills the first row; 1 2 3 4 are single values for the
    // second. No 256-colour palette follows, so the file shows well but has no palette to read.
    std::string good = Header(8, 1, 4, 2, 4) + std::string("\xC4\x07\x01\x02\x03\x04", 6);
    struct Case {
        const char* what;
        std::string bytes;
        int result;
        bool header_palette = false;  // a 16-colour file: its palette is in the header
    };
    // The refused files fail on their headers: 40 pixels of 8 bits, for example, cannot fit in 20
    // bytes a line. Damage in the pixel data still gives PCX_OK. The good file has to stay last,
    // because the pixel checks after the loop look at what it drew.
    const Case cases[] = {
        {"empty", "", PCX_ERR_FORMAT},
        {"short header", good.substr(0, 60), PCX_ERR_FORMAT},
        {"not ZSoft", "\x0B" + good.substr(1), PCX_ERR_FORMAT},
        {"3 bits", Header(3, 1, 4, 2, 2) + "xx", PCX_ERR_FORMAT},
        {"8 bits in 4 planes", Header(8, 4, 4, 2, 4), PCX_ERR_FORMAT},
        {"no planes", Header(8, 0, 4, 2, 4), PCX_ERR_FORMAT},
        {"lines too short", Header(8, 1, 40, 2, 20), PCX_ERR_FORMAT},
        {"right before left", Header(8, 1, -5, 2, 4), PCX_ERR_FORMAT},
        {"pixels cut short", good.substr(0, 130), PCX_OK},
        {"a run with no value", Header(8, 1, 4, 2, 4) + "\xC3", PCX_OK},
        {"empty runs", Header(8, 1, 4, 2, 4) + std::string("\xC0\x05\xC0\x05", 4) + "abcdefgh", PCX_OK},
        {"huge and empty", Header(1, 4, 32767, 32767, 4096), PCX_OK, true},
        {"good", good, PCX_OK},
    };
    for (const Case& c : cases) {
        WriteFileBytes(dir.File("BAD.PCX"), c.bytes);
        EXPECT_EQ(PcxShowFile("BAD.PCX", 0, 0), c.result) << c.what;
        uint8_t pal[768];
        // Compares success with the expected flag. Of all the cases, the 16-colour file alone must
        // yield a palette.
        EXPECT_EQ(PcxReadFilePalette("BAD.PCX", pal) == PCX_OK, c.header_palette) << c.what;
    }
    // The sevens at both ends of row 0 show that the run was spread over the whole line, and the 4
    // shows that the second line began where it should.
    EXPECT_EQ(VideoGetPixel(0, 0), 7);
    EXPECT_EQ(VideoGetPixel(3, 0), 7);
    EXPECT_EQ(VideoGetPixel(3, 1), 4);
    EXPECT_EQ(PcxShowFile("MISSING.PCX", 0, 0), PCX_ERR_FILE);
}

TEST(PcxToolkit, FilePalettesReadAndWrite) {
    InTempDir dir;
    VideoSetMode(0x13);
    uint8_t dac[768];
    // Values stay at 60 or below, within the 6 bits of a DAC level.
    for (int i = 0; i < 768; ++i) dac[i] = static_cast<uint8_t>(i % 61);
    VideoSetDacBlock(0, 256, dac);
    PcxSetDisplay(8);
    ASSERT_EQ(PcxSaveWindow("V.PCX", 0, 0, 9, 9, 0), PCX_OK);
    uint8_t pal[768];
    ASSERT_EQ(PcxReadFilePalette("V.PCX", pal), PCX_OK);
    // Files hold 8-bit levels, so a DAC level of 60 is stored as 240.
    for (int i = 0; i < 768; ++i) ASSERT_EQ(pal[i], 4 * dac[i]) << i;
    uint8_t other[768];
    // These values use all 8 bits and are mostly not multiples of 4, so a palette that passed
    // through 6-bit levels on its way would not compare equal.
    for (int i = 0; i < 768; ++i) other[i] = static_cast<uint8_t>(255 - i % 256);
    ASSERT_EQ(PcxPutFilePalette("V.PCX", 8, other), PCX_OK);
    ASSERT_EQ(PcxReadFilePalette("V.PCX", pal), PCX_OK);
    EXPECT_EQ(0, std::memcmp(pal, other, 768));

    VideoSetMode(0x10);
    PcxSetDisplay(5);
    ASSERT_EQ(PcxSaveWindow("E.PCX", 0, 0, 15, 15, 0), PCX_OK);
    const std::string before = ReadFileBytes(dir.File("E.PCX"));
    ASSERT_EQ(PcxPutFilePalette("E.PCX", 5, other), PCX_OK);
    const std::string after = ReadFileBytes(dir.File("E.PCX"));
    ASSERT_EQ(after.size(), before.size());
    // A 16-colour palette is 16 * 3 = 48 bytes at offset 16 of the header. The checks around this
    // one make sure that no other byte of the file has changed.
    EXPECT_EQ(after.substr(16, 48), std::string(reinterpret_cast<char*>(other), 48));
    EXPECT_EQ(after.substr(0, 16), before.substr(0, 16));
    EXPECT_EQ(after.substr(64), before.substr(64));
    ASSERT_EQ(PcxReadFilePalette("E.PCX", pal), PCX_OK);
    EXPECT_EQ(0, std::memcmp(pal, other, 48));
    EXPECT_EQ(PcxPutFilePalette("E.PCX", 8, other), PCX_ERR_FORMAT);  // no 256-colour palette in it
    EXPECT_EQ(PcxPutFilePalette("NONE.PCX", 5, other), PCX_ERR_FILE);
}

TEST(PcxToolkit, PaletteHookFollowsTheAdapter) {
    PcxInstallPaletteHook(PcxPaletteBuffer);
    VideoSetMode(0x10);
    // The result is dropped here and below. The buffer is looked at after such a call, so that the
    // hook has had its turn.
    PcxGetDisplay();
    uint8_t shown[3];
    VideoColorOf(6, shown);
    EXPECT_EQ(0, std::memcmp(PcxPaletteBuffer + 18, shown, 3));  // the standard brown
    uint8_t regs[17] = {};
    // Entry 6 starts at byte 18. All six bits set give 85 * 3 = 255 in each channel, which differs
    // from brown and so shows that the register change came through.
    regs[6] = 0x3F;
    VideoSetAllPaletteRegs(regs);
    PcxGetDisplay();
    EXPECT_EQ(PcxPaletteBuffer[18], 255);
    // A palette read into the buffer stays until the adapter's palette changes.
    uint8_t file_palette[768] = {1, 2, 3};
    std::memcpy(PcxPaletteBuffer, file_palette, 768);
    PcxGetDisplay();
    EXPECT_EQ(PcxPaletteBuffer[0], 1);
    VideoSetMode(0x13);
    PcxSetDisplay(8);
    uint8_t dac[3] = {10, 20, 30};
    VideoSetDacBlock(200, 1, dac);
    PcxGetDisplay();
    // Colour 200 starts at byte 600, and the levels 10 and 30 arrive as 40 and 120.
    EXPECT_EQ(PcxPaletteBuffer[600], 40);
    EXPECT_EQ(PcxPaletteBuffer[602], 120);
    PcxRemovePaletteHook();
    // This sets colour 200 to 1, 2, 3. With the hook still in place byte 600 would become 4, so
    // the 40 below shows that it is gone.
    VideoSetDacBlock(200, 1, file_palette);
    PcxGetDisplay();
    EXPECT_EQ(PcxPaletteBuffer[600], 40);
}

TEST(ShowLogo, ShowsTheVgaLogoWithItsPalette) {
    InTempDir dir;
    // ShowLogo takes no path, so the sample is copied into the temporary directory under an
    // upper-case name.
    WriteFileBytes(dir.File("ZEDVGA.PCX"), ReadFileBytes(std::string(VIRO_SAMPLES) + "/zedvga.pcx"));
    ShowLogo();
    EXPECT_EQ(Video.bios_mode, 0x13);
    std::vector<uint8_t> shown = Raster();
    Decoded d;
    ASSERT_TRUE(Decode(Decoder::Pil, dir.File("ZEDVGA.PCX"), &d));
    ASSERT_EQ(d.width, 320);
    ASSERT_EQ(d.height, 200);
    ASSERT_EQ(d.index, shown);
    // The indices were compared in full above; the colours are sampled at each seventh pixel.
    for (int i = 0; i < 320 * 200; i += 7) {
        uint8_t rgb[3];
        VideoColorOf(shown[static_cast<size_t>(i)], rgb);
        ASSERT_EQ(0, std::memcmp(rgb, &d.rgb[3 * static_cast<size_t>(i)], 3)) << i;
    }
}

TEST(ShowLogo, EgaLogoTakesItsColoursFromThePaletteCard) {
    // The 16-colour branch, as ShowLogo runs it where mode 13h is refused.
    InTempDir dir;
    ASSERT_TRUE(VideoSetMode(0x0E));
    PcxSetDisplay(3);
    const std::string samples = VIRO_SAMPLES;
    // The colours come from one file and the pixels from another. The palette has to go from file
    // to buffer and from buffer to adapter; the comparison below then holds the screen to the
    // colours in the logo's own file.
    ASSERT_EQ(PcxReadFilePalette((samples + "/girlega.pcx").c_str(), PcxPaletteBuffer), PCX_OK);
    ASSERT_EQ(PcxSetPalette(PcxPaletteBuffer), PCX_OK);
    ASSERT_EQ(PcxShowFile((samples + "/zedega.pcx").c_str(), 0, 0), PCX_OK);
    Decoded d;
    ASSERT_TRUE(Decode(Decoder::Netpbm, samples + "/zedega.pcx", &d));
    ASSERT_EQ(d.width, 640);
    size_t bad = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 640; ++x) {
            uint8_t rgb[3];
            ShownColor(x, y, rgb);
            if (std::memcmp(rgb, &d.rgb[3 * (static_cast<size_t>(y) * 640 + x)], 3) != 0) ++bad;
        }
    EXPECT_EQ(bad, 0u);
}

TEST(ShowLogo, MissingFilesShowNothing) {
    InTempDir dir;
    // The temporary directory holds no logo file, so ShowLogo has nothing to draw and must leave a
    // raster of zeros.
    ShowLogo();
    for (uint8_t v : Raster()) ASSERT_EQ(v, 0);
}
