#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/run_viro.h"
#include "support/targa_fixture.h"

namespace {

// Width, height and the gray levels of three pixels of a GIF (top-left, (0, 10) or the last row,
// bottom-right), decoded by PIL.
std::string GifFacts(const std::string& path) {
    std::string out;
    std::string cmd = "/usr/bin/python3 -c \"from PIL import Image; im = Image.open('" + path +
                      "').convert('L'); w, h = im.size; print(w, h, im.getpixel((0, 0)), "
                      "im.getpixel((0, min(10, h - 1))), im.getpixel((w - 1, h - 1)))\"";
    if (RunCommand(cmd, &out) != 0) return "decode failed";
    return out;
}

// The picture area of a rendering is what the writers save: full width thanks to the tail,
// and the rows from RenderCursor.row down, so the row above the last one drawn comes first.
TEST(RenderEndToEnd, BatchGifHasTheRenderedAreaOfEachMode) {
    TempDir dir;
    RgbImage white;
    white.width = 256;
    white.height = 200;
    white.rgb.assign(256 * 200 * 3, 255);
    ASSERT_TRUE(WriteTarga(dir.File("pic.tga"), TargaLayout{}, white));
    struct Case { std::vector<std::string> options; const char* facts; };
    const Case cases[] = {
        {{"M1", "p2"}, "320 200 0 255 255\n"},     // rows 199..1; row 0 above them
        {{"M4", "p2"}, "640 200 0 192 192\n"},     // EGA white through the 2-bit levels
        {{"M5", "p2"}, "640 350 0 192 192\n"},     // 175 cell rows of two from 349
        {{"M11", "p2"}, "720 348 0 255 255\n"},    // rows 346 .. 2 of two lines
        {{"M6", "o3"}, "320 200 0 248 248\n"},     // gray 62 of the ramp
        {{"M7", "o3"}, "640 480 252 252 252\n"},   // the 16-gray ramp; the last frame row on row 0
        {{"M10", "o3"}, "800 600 0 248 248\n"},    // 299 calls from row 598
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options[0]);
        std::vector<std::string> args = {"pic.tga", "F3"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        ViroRun run = RunViro(args, dir.path);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(GifFacts(dir.File("pic.GIF")), c.facts);
    }
}

// S at the per-row prompt ends the rendering with the rows drawn so far, and SAVE DAC still
// asks to save the colour table, also when the palette pass itself was interrupted.
TEST(RenderEndToEnd, SaveNowStillOffersTheDacSave) {
    TempDir dir;
    RgbImage white;
    white.width = 256;
    white.height = 200;
    white.rgb.assign(256 * 200 * 3, 255);
    ASSERT_TRUE(WriteTarga(dir.File("pic.tga"), TargaLayout{}, white));
    struct Case { int poll; const char* facts; };
    const Case cases[] = {
        {1, nullptr},                   // the palette pass's poll: nothing drawn
        {2, "320 1 248 248 248\n"},     // the first row's poll: row 199 only
        {3, "320 2 248 248 248\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.poll);
        std::remove(dir.File("viro.dac").c_str());
        WriteFileBytes(dir.File("keys"), "@" + std::to_string(c.poll) + " s s y");
        ViroRun run = RunViro({"pic.tga", "M6", "o6", "F3"}, dir.path, {{"VIRO_KEYS", "@keys"}});
        EXPECT_EQ(run.status, c.facts ? 0 : 1) << run.err;  // 1: an empty picture is not written
        EXPECT_EQ(ReadFileBytes(dir.File("viro.dac")).size(), 768u);
        if (c.facts) {
            EXPECT_EQ(GifFacts(dir.File("pic.GIF")), c.facts);
        }
    }
}

}  // namespace
