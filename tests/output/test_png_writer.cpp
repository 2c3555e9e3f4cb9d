// PNG output: in every display mode the PNG shows exactly the colours that the PCX of the same
// screen decodes to, carries the mode's pixel aspect, and the as-displayed form is the same
// picture scaled to 4:3 with sharp pixels.
#include <gtest/gtest.h>

#include <cstring>

#include "control/save_by_format.h"
#include "control/settings.h"
#include "display/video_modes.h"
#include "output/output_fixture.h"
#include "output/pcx_writer.h"
#include "output/png_writer.h"
#include "platform/pcx_toolkit.h"
#include "platform/video.h"
#include "render/render_driver.h"

namespace {

uint8_t Pattern(int x, int y) { return static_cast<uint8_t>((x / 3) ^ (y * 5) ^ (x * y / 47) ^ (x == y ? 0xA5 : 0)); }

void UnusualPalette() {
    uint8_t regs[17];
    for (int i = 0; i < 16; ++i) regs[i] = static_cast<uint8_t>((i * 29 + 3) & 0x3F);
    regs[16] = 0;
    VideoSetAllPaletteRegs(regs);
    uint8_t dac[768];
    for (int i = 0; i < 768; ++i) dac[i] = static_cast<uint8_t>((i * 41 + i / 5) % 64);
    VideoSetDacBlock(0, 256, dac);
}

uint32_t Be32(const std::string& b, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) << 24 | static_cast<uint8_t>(b[at + 1]) << 16 |
           static_cast<uint8_t>(b[at + 2]) << 8 | static_cast<uint8_t>(b[at + 3]);
}

struct PngFacts {
    int width = 0, height = 0, depth = 0, color_type = -1, palette_entries = 0;
    uint32_t phys_x = 0, phys_y = 0;
    int phys_unit = -1;
};

PngFacts ReadFacts(const std::string& b) {
    PngFacts f;
    for (size_t at = 8; at + 8 <= b.size();) {
        uint32_t n = Be32(b, at);
        std::string type = b.substr(at + 4, 4);
        size_t d = at + 8;
        if (type == "IHDR") {
            f.width = static_cast<int>(Be32(b, d));
            f.height = static_cast<int>(Be32(b, d + 4));
            f.depth = static_cast<uint8_t>(b[d + 8]);
            f.color_type = static_cast<uint8_t>(b[d + 9]);
        } else if (type == "PLTE") {
            f.palette_entries = static_cast<int>(n / 3);
        } else if (type == "pHYs") {
            f.phys_x = Be32(b, d);
            f.phys_y = Be32(b, d + 4);
            f.phys_unit = static_cast<uint8_t>(b[d + 8]);
        }
        at = d + n + 4;
    }
    return f;
}

struct Case {
    int mode, chipset, depth;
    uint32_t phys_x, phys_y;   // pixels per unit: 3W : 4H in lowest terms
    int shown_w, shown_h;      // as displayed, whole screen
};
const Case CASES[] = {
    {0, 0, 2, 6, 5, 1600, 1200},    {1, 0, 1, 12, 5, 1280, 960},   {2, 0, 4, 6, 5, 1600, 1200},
    {3, 0, 4, 12, 5, 1280, 960},    {4, 0, 4, 48, 35, 1280, 960},  {5, 0, 8, 6, 5, 1600, 1200},
    {6, 0, 4, 1, 1, 640, 480},      {7, 0, 8, 6, 5, 1280, 960},    {7, 2, 8, 6, 5, 1280, 960},
    {8, 0, 8, 1, 1, 640, 480},      {8, 1, 8, 1, 1, 640, 480},     {8, 2, 8, 1, 1, 640, 480},
    {9, 0, 8, 1, 1, 800, 600},      {9, 1, 8, 1, 1, 800, 600},     {10, 0, 1, 45, 29, 1440, 1080},
};

}  // namespace

TEST(SavePng, EveryDisplayModeShowsThePcxColoursWithItsAspect) {
    InTempDir dir;
    PcxInstallPaletteHook(PcxPaletteBuffer);
    const bool pngcheck = RunCommand("command -v pngcheck >/dev/null") == 0;
    if (!pngcheck) std::fprintf(stderr, "pngcheck missing: PNG structure not checked by it\n");
    for (const Case& c : CASES) {
        for (bool partial : {false, true}) {
            SCOPED_TRACE("display mode " + std::to_string(c.mode) + " chipset " + std::to_string(c.chipset) +
                         (partial ? " partial" : " whole"));
            PaintScreen(c.mode, c.chipset, Pattern);
            UnusualPalette();
            const int w = Screen.max_x + 1, h = Screen.max_y + 1;
            if (partial) {  // a rendering stopped part way: the region is the rows drawn so far
                RenderCursor.x = static_cast<int16_t>(w - 13);
                RenderCursor.row = static_cast<int16_t>(h / 3 + 1);
            }
            ASSERT_EQ(SavePcxAs("SHOT"), 0);
            ASSERT_EQ(SavePng(RenderedPicture("SHOT.png"), PNG_PLAIN), 0);
            ASSERT_EQ(SavePng(RenderedPicture("WIDE.png"), PNG_AS_DISPLAYED), 0);
            Decoded pcx;
            ASSERT_TRUE(Decode(Decoder::Netpbm, dir.File("SHOT.pcx"), &pcx));

            const std::string bytes = ReadFileBytes(dir.File("SHOT.png"));
            PngFacts f = ReadFacts(bytes);
            EXPECT_EQ(f.color_type, 3);  // indexed
            EXPECT_EQ(f.depth, c.depth);
            EXPECT_EQ(f.palette_entries, 1 << c.depth);
            EXPECT_EQ(f.phys_x, c.phys_x);
            EXPECT_EQ(f.phys_y, c.phys_y);
            EXPECT_EQ(f.phys_unit, 0);
            EXPECT_EQ(f.width, pcx.width);
            EXPECT_EQ(f.height, pcx.height);
            if (pngcheck) {
                EXPECT_EQ(RunCommand("pngcheck -q '" + dir.File("SHOT.png") + "' >/dev/null"), 0);
                EXPECT_EQ(RunCommand("pngcheck -q '" + dir.File("WIDE.png") + "' >/dev/null"), 0);
            }
            for (Decoder d : {Decoder::ImageMagick, Decoder::Pil}) {
                SCOPED_TRACE(DecoderName(d));
                Decoded png;
                ASSERT_TRUE(Decode(d, dir.File("SHOT.png"), &png));
                ASSERT_EQ(png.width, pcx.width);
                ASSERT_EQ(png.height, pcx.height);
                EXPECT_TRUE(png.rgb == pcx.rgb);
            }

            // As displayed: every pixel is the screen pixel under it at the whole screen's scale.
            PngFacts wf = ReadFacts(ReadFileBytes(dir.File("WIDE.png")));
            EXPECT_EQ(wf.phys_x, 1u);
            EXPECT_EQ(wf.phys_y, 1u);
            EXPECT_EQ(wf.depth, c.depth);
            Decoded wide;
            ASSERT_TRUE(Decode(Decoder::Pil, dir.File("WIDE.png"), &wide));
            const int top = h - pcx.height;
            const int first = (top * c.shown_h + h - 1) / h;
            ASSERT_EQ(wide.height, c.shown_h - first);
            ASSERT_EQ(wide.width, (pcx.width * c.shown_w + w - 1) / w);
            int wrong = 0;
            for (int y = 0; y < wide.height; ++y)
                for (int x = 0; x < wide.width; ++x) {
                    int sy = (first + y) * h / c.shown_h - top, sx = x * w / c.shown_w;
                    const uint8_t* a = &wide.rgb[3 * (static_cast<size_t>(y) * wide.width + x)];
                    const uint8_t* b = &pcx.rgb[3 * (static_cast<size_t>(sy) * pcx.width + sx)];
                    wrong += std::memcmp(a, b, 3) != 0;
                }
            EXPECT_EQ(wrong, 0);
        }
    }
}

TEST(SavePng, NothingDrawnWritesNothingAndAFailedWriteLeavesTheTargetAlone) {
    InTempDir dir;
    PaintScreen(5, 0, Pattern);
    WriteFileBytes(dir.File("KEEP.png"), "old");
    RenderCursor.x = 0;  // a save request before the first cell
    EXPECT_NE(SavePng(RenderedPicture("KEEP.png"), PNG_PLAIN), 0);
    EXPECT_EQ(ReadFileBytes(dir.File("KEEP.png")), "old");
    RenderCursor.x = static_cast<int16_t>(Screen.max_x + 1);
    EXPECT_NE(SavePng(RenderedPicture("nofolder/KEEP.png"), PNG_PLAIN), 0);
    EXPECT_EQ(SavePng(RenderedPicture("KEEP.png"), PNG_PLAIN), 0);  // a finished file replaces the old one
    EXPECT_EQ(ReadFileBytes(dir.File("KEEP.png")).substr(1, 3), "PNG");
    EXPECT_EQ(RunCommand("ls '" + dir.path + "' | grep -c tmp"), 1);  // grep finds none
}

TEST(SavePng, NeverWritesOverTheOpenPicture) {
    InTempDir dir;
    WriteFileBytes(dir.File("PIC.png"), "picture");
    PictureFileNamed open("PIC.png");
    PaintScreen(5, 0, Pattern);
    EXPECT_NE(SavePng(RenderedPicture("PIC.png"), PNG_PLAIN), 0);
    EXPECT_EQ(ReadFileBytes(dir.File("PIC.png")), "picture");
}
