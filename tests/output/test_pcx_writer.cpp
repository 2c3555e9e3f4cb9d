// PCX output: files written from the screen of every display mode, read by ImageMagick,
// netpbm and PIL, must show the colours the screen shows.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>

#include "control/settings.h"
#include "display/video_modes.h"
#include "output/output_fixture.h"
#include "output/pcx_writer.h"
#include "picture/targa.h"
#include "platform/pcx_toolkit.h"
#include "platform/video.h"
#include "render/render_driver.h"

namespace {

uint8_t Pattern(int x, int y) { return static_cast<uint8_t>((x / 5) ^ (y * 3) ^ (x * y / 61) ^ (x == y ? 0xC7 : 0)); }

// A palette unlike the adapter's default, so that a file with the default colours fails.
void ShuffleAdapterPalette() {
    uint8_t regs[17];
    for (int i = 0; i < 16; ++i) regs[i] = static_cast<uint8_t>((i * 23 + 5) & 0x3F);
    regs[16] = 0;
    VideoSetAllPaletteRegs(regs);
    uint8_t dac[768];
    for (int i = 0; i < 768; ++i) dac[i] = static_cast<uint8_t>((i * 37 + i / 3) % 64);
    VideoSetDacBlock(0, 256, dac);
}

struct Header {
    int version, encoding, bits, planes, xmax, ymax, hres, vres, bytes_per_line;
    std::string palette;
};

Header ReadHeader(const std::string& b) {
    auto u16 = [&](size_t at) { return static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8; };
    return Header{b[1], b[2], b[3], b[65], u16(8), u16(10), u16(12), u16(14), u16(66), b.substr(16, 48)};
}

}  // namespace

TEST(SavePcx, EveryDisplayModeDecodesToTheColoursOnTheScreen) {
    struct Case {
        int mode, chipset, bits, planes, hres, vres;
    };
    const Case cases[] = {
        {0, 0, 2, 1, 320, 200}, {1, 0, 1, 1, 640, 200}, {2, 0, 1, 4, 320, 200}, {3, 0, 1, 4, 640, 200},
        {4, 0, 1, 4, 640, 350}, {5, 0, 8, 1, 320, 200}, {6, 0, 1, 4, 640, 480}, {7, 0, 8, 1, 640, 400},
        {7, 2, 8, 1, 640, 400}, {8, 0, 8, 1, 640, 480}, {8, 1, 8, 1, 640, 480}, {8, 2, 8, 1, 640, 480},
        {9, 0, 8, 1, 800, 600}, {9, 1, 8, 1, 800, 600}, {10, 0, 1, 1, 720, 348},
    };
    InTempDir dir;
    PcxInstallPaletteHook(PcxPaletteBuffer);  // as start-up does
    for (const Case& c : cases) {
        SCOPED_TRACE("display mode " + std::to_string(c.mode) + " chipset " + std::to_string(c.chipset));
        PaintScreen(c.mode, c.chipset, Pattern);
        ShuffleAdapterPalette();
        SavePcxAs("SHOT.PIK");
        const std::string file = dir.File("SHOT.pcx");
        const std::string bytes = ReadFileBytes(file);
        ASSERT_GT(bytes.size(), 128u);
        Header h = ReadHeader(bytes);
        const int w = Screen.max_x + 1, ht = Screen.max_y + 1;
        EXPECT_EQ(bytes[0], 0x0A);
        EXPECT_EQ(h.version, 5);
        EXPECT_EQ(h.encoding, 1);
        EXPECT_EQ(h.bits, c.bits);
        EXPECT_EQ(h.planes, c.planes);
        EXPECT_EQ(h.xmax, w - 1);
        EXPECT_EQ(h.ymax, ht - 1);
        EXPECT_EQ(h.hres, c.hres);
        EXPECT_EQ(h.vres, c.vres);
        EXPECT_EQ(h.bytes_per_line % 2, 0);
        EXPECT_GE(h.bytes_per_line * 8, w * c.bits);
        if (c.bits == 8) {
            ASSERT_EQ(bytes[bytes.size() - 769], 0x0C);
        }

        for (Decoder d : ALL_DECODERS) {
            SCOPED_TRACE(DecoderName(d));
            Decoded out;
            bool decoded = Decode(d, file, &out);
            if (c.mode == 0 && d == Decoder::Pil && !decoded) continue;  // PIL reads no 2-bit PCX
            ASSERT_TRUE(decoded);
            ASSERT_EQ(out.width, w);
            ASSERT_EQ(out.height, ht);
            if (c.mode == 0) {
                // Decoders read the CGA header palette in their own ways: the pixels must fall
                // into four distinct colours laid out as the screen's values.
                uint8_t seen[4][3];
                bool have[4] = {};
                size_t bad = 0;
                for (int y = 0; y < ht; ++y)
                    for (int x = 0; x < w; ++x) {
                        int v = VideoGetPixel(x, y);
                        const uint8_t* rgb = &out.rgb[3 * (static_cast<size_t>(y) * w + x)];
                        if (!have[v]) std::memcpy(seen[v], rgb, 3), have[v] = true;
                        else if (std::memcmp(seen[v], rgb, 3) != 0) ++bad;
                    }
                EXPECT_EQ(bad, 0u);
                for (int a = 0; a < 4; ++a)
                    for (int b = a + 1; b < 4; ++b)
                        if (have[a] && have[b]) {
                            EXPECT_NE(0, std::memcmp(seen[a], seen[b], 3)) << a << " " << b;
                        }
                continue;
            }
            // ImageMagick reads a set bit of a 1-bit, 1-plane PCX as black, against ZSoft's
            // convention that netpbm and PIL follow: it must see the exact complement.
            const bool inverted = d == Decoder::ImageMagick && c.bits == 1 && c.planes == 1;
            size_t bad = 0;
            for (int y = 0; y < ht; ++y)
                for (int x = 0; x < w; ++x) {
                    uint8_t shown[3];
                    ShownColor(x, y, shown);
                    if (inverted)
                        for (uint8_t& v : shown) v = static_cast<uint8_t>(255 - v);
                    if (std::memcmp(shown, &out.rgb[3 * (static_cast<size_t>(y) * w + x)], 3) != 0) ++bad;
                }
            EXPECT_EQ(bad, 0u);
        }
    }
    PcxRemovePaletteHook();
}

TEST(SavePcx, WindowFromTheCursorRowDownAndNeverAboveTheScreen) {
    InTempDir dir;
    PaintScreen(3, 0, Pattern);
    struct Case {
        int16_t x, row;
        int width, height, first_row;
    };
    const Case cases[] = {{640, -1, 640, 200, 0}, {301, 120, 301, 80, 120}, {17, 199, 17, 1, 199}};
    for (const Case& c : cases) {
        RenderCursor.x = c.x;
        RenderCursor.row = c.row;
        SavePcxAs("PART");
        Decoded out;
        ASSERT_TRUE(Decode(Decoder::Netpbm, dir.File("PART.pcx"), &out));
        ASSERT_EQ(out.width, c.width);
        ASSERT_EQ(out.height, c.height);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                uint8_t shown[3];
                ShownColor(x, c.first_row + y, shown);
                ASSERT_EQ(0, std::memcmp(shown, &out.rgb[3 * (static_cast<size_t>(y) * c.width + x)], 3)) << x << "," << y;
            }
    }
}

TEST(SavePcx, NameIsCutAtTheFirstDotOfItsFileNameAndKeepsItsDirectory) {
    InTempDir dir;
    PaintScreen(5, 0, Pattern);
    mkdir(dir.File("OUT").c_str(), 0755);
    mkdir(dir.File("a.b").c_str(), 0755);
    EXPECT_EQ(SavePcxAs("OUT\\SUNSET.PCX"), 0);
    EXPECT_GT(ReadFileBytes(dir.File("OUT/SUNSET.pcx")).size(), 128u);
    EXPECT_EQ(SavePcxAs("a.b/PIC.X.TGA"), 0);  // a dot in a directory is no extension
    EXPECT_GT(ReadFileBytes(dir.File("a.b/PIC.pcx")).size(), 128u);
    EXPECT_EQ(SavePcxAs("./PIC.TGA"), 0);
    EXPECT_GT(ReadFileBytes(dir.File("PIC.pcx")).size(), 128u);
    EXPECT_FALSE(std::filesystem::exists(dir.File("a.pcx")));
    EXPECT_FALSE(std::filesystem::exists(dir.File(".pcx")));
    EXPECT_NE(SavePcxAs("no-such-dir/X.PCX"), 0);
}

TEST(SavePcx, ModesWithoutATypeOfTheirOwnKeepThePreviousType) {
    InTempDir dir;
    PaintScreen(5, 0, Pattern);  // type 8, 256 colours
    PaintScreen(7, 1, Pattern);  // Tseng 640 x 400: no type
    EXPECT_EQ(PcxGetDisplay(), 8);
    SavePcxAs("TSENG");
    Header h = ReadHeader(ReadFileBytes(dir.File("TSENG.pcx")));
    EXPECT_EQ(h.bits, 8);
    EXPECT_EQ(h.xmax, 639);
    EXPECT_EQ(h.ymax, 399);
    Decoded out;
    ASSERT_TRUE(Decode(Decoder::Pil, dir.File("TSENG.pcx"), &out));
    for (int i = 0; i < 640 * 400; ++i) ASSERT_EQ(out.index[i], VideoGetPixel(i % 640, i / 640));

    PaintScreen(3, 0, Pattern);  // type 3, 16 colours in 4 planes
    PaintScreen(9, 2, Pattern);  // Paradise 800 x 600: no type
    EXPECT_EQ(PcxGetDisplay(), 3);
    SavePcxAs("PARADISE");
    h = ReadHeader(ReadFileBytes(dir.File("PARADISE.pcx")));
    EXPECT_EQ(h.bits, 1);
    EXPECT_EQ(h.planes, 4);
}

TEST(SavePcx, Mode4HeaderColoursComeFromThePaletteBuffer) {
    InTempDir dir;
    PcxInstallPaletteHook(PcxPaletteBuffer);
    PaintScreen(4, 0, Pattern);
    uint8_t regs[17] = {0x3F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x07, 0x38, 0x09, 0x12, 0x24, 0x1B, 0x2D, 0x36, 0x00, 0};
    VideoSetAllPaletteRegs(regs);
    SavePcxAs("EGA350");
    Header h = ReadHeader(ReadFileBytes(dir.File("EGA350.pcx")));
    for (int i = 0; i < 16; ++i) {
        uint8_t shown[3];
        VideoColorOf(static_cast<uint8_t>(i), shown);
        EXPECT_EQ(h.palette.substr(3 * i, 3), std::string(reinterpret_cast<char*>(shown), 3)) << i;
        EXPECT_EQ(0, std::memcmp(shown, PcxPaletteBuffer + 3 * i, 3));
    }
    PcxRemovePaletteHook();
}

TEST(SavePcx, NeverReplacesThePicture) {
    InTempDir dir;
    PaintScreen(5, 0, Pattern);
    WriteFileBytes(dir.File("shot.pcx"), "a Targa picture");
    PictureFileNamed picture("SHOT.PCX");
    testing::internal::CaptureStdout();
    SavePcxAs("SHOT.PCX");
    std::string said = testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find("Output would replace the picture.......not written"), std::string::npos);
    EXPECT_EQ(ReadFileBytes(dir.File("shot.pcx")), "a Targa picture");
}
