// Dumps after a rendering, end to end: in every display mode the dump shows, pixel for
// pixel, the values the GIF file holds, in the screen's colours (the GIF's colour table in
// the CGA, Hercules and VGA modes; its levels at 85 each in the EGA modes),
// and a palette adjustment shows in the dump as in the file.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/run_viro.h"
#include "support/targa_fixture.h"
#include "window/png_read.h"

namespace {

// A GIF's first image as pixel indices and its colour table, read by PIL.
struct GifPicture {
    bool ok = false;
    int width = 0, height = 0;
    std::vector<uint32_t> table;  // 256 entries
    std::vector<uint8_t> index;
};

GifPicture ReadGif(const TempDir& dir, const std::string& gif) {
    GifPicture g;
    const std::string script = dir.File("gif2raw.py"), raw = dir.File("gif.raw");
    WriteFileBytes(script,
                   "import sys\nfrom PIL import Image\n"
                   "im = Image.open(sys.argv[1])\nassert im.mode == 'P'\n"
                   "pal = (im.getpalette() or []) + [0] * 768\n"
                   "open(sys.argv[2], 'wb').write(b'%d %d\\n' % im.size + bytes(pal[:768]) + im.tobytes())\n");
    if (RunCommand("/usr/bin/python3 " + script + " " + gif + " " + raw) != 0) return g;
    std::string bytes = ReadFileBytes(raw);
    size_t nl = bytes.find('\n');
    if (nl == std::string::npos || std::sscanf(bytes.c_str(), "%d %d", &g.width, &g.height) != 2) return g;
    size_t need = nl + 1 + 768 + static_cast<size_t>(g.width) * static_cast<size_t>(g.height);
    if (bytes.size() != need) return g;
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data() + nl + 1);
    for (int i = 0; i < 256; ++i) g.table.push_back(Rgb(p[3 * i], p[3 * i + 1], p[3 * i + 2]));
    g.index.assign(p + 768, p + 768 + static_cast<size_t>(g.width) * static_cast<size_t>(g.height));
    g.ok = true;
    return g;
}

// The EGA's colour of a GIF table entry: the table holds the colour records at 16 per
// level times 4, the screen shows each level as 85.
uint32_t EgaColorOf(uint32_t table_entry) {
    uint32_t out = 0;
    for (int shift : {16, 8, 0}) {
        uint32_t c = (table_entry >> shift) & 0xFF;
        if (c % 64 != 0) return 0xFFFFFFFF;  // not an EGA level: can never match
        out |= (c / 64 * 85) << shift;
    }
    return out;
}

struct ModeCase {
    const char* name;
    int row, col;  // the mode's button
    bool ega;
    const char* adapter;
};

// GO on the picture in a mode with GIF output; the dump comes from the viewing loop.
void RenderAndCompare(const ModeCase& m, const std::string& adjust = "") {
    SCOPED_TRACE(m.name);
    TempDir dir;
    ASSERT_TRUE(WriteTarga(dir.File("PIC.PIX"), TargaLayout{}, GradientImage(64, 48)));
    std::string keys = "click:13,30 click:13,30 click:" + std::to_string(m.row) + "," + std::to_string(m.col) +
                       " click:8,8 click:22,70 " + adjust + " dump:view S dump:back";
    ViroRun run = RunViro({"/F"}, dir.path,
                          {{"VIRO_KEYS", keys}, {"VIRO_DUMP", dir.path}, {"VIRO_MOUSE", "1"}, {"VIRO_ADAPTER", m.adapter}});
    ASSERT_EQ(run.status, 3) << run.err;
    PngPicture view = ReadPng(dir.File("view.png"));
    GifPicture gif = ReadGif(dir, dir.File("PIC.GIF"));
    ASSERT_TRUE(view.ok);
    ASSERT_TRUE(gif.ok);
    ASSERT_LE(gif.width, view.width);
    ASSERT_LE(gif.height, view.height);
    ASSERT_GT(gif.width * gif.height, 0);
    // The picture stands on the screen's last rows.
    int top = view.height - gif.height;
    int wrong = 0;
    for (int y = 0; y < gif.height; ++y)
        for (int x = 0; x < gif.width; ++x) {
            uint8_t v = gif.index[static_cast<size_t>(y) * static_cast<size_t>(gif.width) + static_cast<size_t>(x)];
            uint32_t want = m.ega ? EgaColorOf(gif.table[v]) : gif.table[v];
            if (view.At(x, top + y) != want && ++wrong <= 3)
                ADD_FAILURE() << "pixel " << x << "," << top + y << ": value " << int(v) << " shows " << std::hex
                              << view.At(x, top + y) << ", want " << want;
        }
    EXPECT_EQ(wrong, 0);
}

const ModeCase kModes[] = {
    {"CGA 320x200", 5, 52, false, ""},         {"CGA 640x200-BW", 5, 62, false, ""},
    {"EGA 320x200", 7, 52, true, ""},          {"EGA 640x200", 7, 62, true, ""},
    {"EGA 640x350", 7, 72, true, ""},          {"VGA 320x200x256", 9, 52, false, ""},
    {"VGA 640x480x16", 9, 67, false, ""},      {"VGA+ 640x400", 11, 52, false, ""},
    {"VGA+ 640x480", 11, 62, false, ""},       {"VGA+ 800x600", 11, 72, false, ""},
    {"Hercules", 5, 75, false, "mono"},
};

TEST(PngDumpRenderTest, EveryDisplayModeDumpsTheValuesOfTheGifInTheScreensColours) {
    for (const ModeCase& m : kModes) RenderAndCompare(m);
}

TEST(PngDumpRenderTest, APaletteAdjustmentShowsInTheDumpAsInTheFile) {
    RenderAndCompare(kModes[5], "<F2> <F2> <F2> <F7> <F5>");
}

}  // namespace
