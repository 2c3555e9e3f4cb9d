// GRAB, crop and GO through the real program, with the simulated card looking at a fixture.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/run_viro.h"
#include "support/targa_fixture.h"

namespace {

struct Picture {
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    const uint8_t* At(int x, int y) const { return &rgb[3 * (static_cast<size_t>(y) * w + x)]; }
};

// Any picture ImageMagick reads, as plain RGB (top row first).
Picture Decode(const std::string& path) {
    Picture p;
    std::string out;
    if (RunCommand("/usr/bin/convert '" + path + "' -depth 8 ppm:- 2>/dev/null", &out) != 0) return p;
    int maxval = 0, consumed = 0;
    if (std::sscanf(out.c_str(), "P6 %d %d %d%n", &p.w, &p.h, &maxval, &consumed) != 3) return p;
    p.rgb.assign(out.begin() + consumed + 1, out.end());
    if (p.rgb.size() != static_cast<size_t>(p.w) * p.h * 3) p.w = p.h = 0;
    return p;
}

// Left half red, right half blue in the lower half of the picture, green above.
RgbImage Quadrants() {
    RgbImage im;
    im.width = 256;
    im.height = 200;
    im.rgb.resize(256 * 200 * 3);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 256; ++x) {
            uint8_t* p = &im.rgb[3 * (static_cast<size_t>(y) * 256 + x)];
            // File row 0 is the bottom of the picture.
            if (y >= 100) { p[0] = 0; p[1] = 200; p[2] = 0; }
            else if (x < 128) { p[0] = 220; p[1] = 0; p[2] = 0; }
            else { p[0] = 0; p[1] = 0; p[2] = 220; }
        }
    return im;
}

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

bool Near(const uint8_t* c, int r, int g, int b) {
    return std::abs(c[0] - r) < 40 && std::abs(c[1] - g) < 40 && std::abs(c[2] - b) < 40;
}

TEST(GrabEndToEnd, TheGrabbedFrameIsRenderedAndSavedAndTheCropFrameComesAndGoes) {
    if (RunCommand("test -x /usr/bin/convert") != 0) GTEST_SKIP() << "ImageMagick is not installed";
    TempDir t;
    ASSERT_TRUE(WriteTarga(t.File("CAM.TGA"), TargaLayout{}, Quadrants()));
    std::string keys =
        // VGA 320x200x256, GIF, and a name typed over the proposed directory (overwrite mode).
        "click:9,50 click:14,30 click:14,30 click:23,5 type:GRABBED.GIF " + Repeat("<Del> ", 30) + "<Enter> "
        "click:22,59 wait:2 dump:live R dump:frozen "                             // GRAB; R freezes
        "click:22,50 <Ins> <Right> <Right> <Right> <Right> <Up> <Up> <Up> <Up> <Ins> dump:cropped "
        "click:22,50 dump:uncropped "                                             // crop off again
        "click:22,69 wait:2 S dump:back";                                         // GO, save
    ViroRun r = RunViro({}, t.path,
                        {{"VIRO_VIDEO", t.File("CAM.TGA")}, {"VIRO_MOUSE", "1"}, {"VIRO_KEYS", keys},
                         {"VIRO_DUMP", t.path}});
    ASSERT_EQ(r.status, 3) << r.err;

    // The card's monitor: the camera's picture, upright.
    Picture frozen = Decode(t.File("frozen.card.png"));
    ASSERT_EQ(frozen.w, 256);
    EXPECT_TRUE(Near(frozen.At(64, 20), 0, 200, 0));
    EXPECT_TRUE(Near(frozen.At(64, 180), 220, 0, 0));
    EXPECT_TRUE(Near(frozen.At(200, 180), 0, 0, 220));

    // The crop frame from (64, 64) to (84, 84) in frame units, drawn by inverting pixels;
    // the card's row 0 is the bottom of its monitor.
    Picture cropped = Decode(t.File("cropped.card.png"));
    ASSERT_EQ(cropped.w, 256);
    auto at = [](const Picture& p, int x, int y) { return p.At(x, 199 - y); };
    EXPECT_FALSE(Near(at(cropped, 70, 64), 220, 0, 0));   // a side: inverted
    EXPECT_TRUE(Near(at(cropped, 64, 64), 220, 0, 0));    // a corner: inverted twice
    EXPECT_TRUE(Near(at(cropped, 70, 70), 220, 0, 0));    // inside: untouched
    EXPECT_FALSE(Near(at(cropped, 84, 75), 220, 0, 0));

    // Switched off, nothing remains on the monitor.
    EXPECT_EQ(ReadFileBytes(t.File("uncropped.card.png")), ReadFileBytes(t.File("frozen.card.png")));

    // The saved GIF shows the camera's picture: green above, red and blue below.
    Picture gif = Decode(t.File("GRABBED.GIF"));
    ASSERT_GT(gif.w, 0) << r.out;
    EXPECT_TRUE(Near(gif.At(gif.w / 4, gif.h / 5), 0, 200, 0));
    EXPECT_TRUE(Near(gif.At(gif.w / 4, gif.h * 4 / 5), 220, 0, 0));
    EXPECT_TRUE(Near(gif.At(gif.w * 3 / 4, gif.h * 4 / 5), 0, 0, 220));
}

TEST(GrabEndToEnd, WithoutACameraTheTestSignalMovesUntilTheGrab) {
    TempDir t;
    ViroRun r = RunViro({}, t.path,
                        {{"VIRO_VIDEO", ""}, {"VIRO_MOUSE", "1"}, {"VIRO_DUMP", t.path},
                         {"VIRO_KEYS", "click:22,59 wait:2 dump:one wait:5 dump:two x r R dump:held wait:5 dump:still"}});
    ASSERT_EQ(r.status, 3) << r.err;
    EXPECT_NE(ReadFileBytes(t.File("one.card.png")), ReadFileBytes(t.File("two.card.png")));  // live: moving
    EXPECT_EQ(ReadFileBytes(t.File("held.card.png")), ReadFileBytes(t.File("still.card.png")));  // frozen
}

}  // namespace

namespace {

TEST(GrabEndToEnd, PalVideoFillsTheWholeMemoryAndTheMonitorShowsItAll) {
    TempDir t;
    ViroRun r = RunViro({"/P"}, t.path,
                        {{"VIRO_VIDEO", ""}, {"VIRO_MOUSE", "1"}, {"VIRO_DUMP", t.path},
                         {"VIRO_KEYS", "click:22,59 wait:2 R dump:pal"}});
    ASSERT_EQ(r.status, 3) << r.err;
    std::string info;
    ASSERT_EQ(RunCommand("/usr/bin/identify -format %wx%h '" + t.File("pal.card.png") + "'", &info), 0);
    EXPECT_EQ(info, "256x256");
}

}  // namespace

namespace {

TEST(GrabEndToEnd, ALeftClickGrabsAndTheButtonGetsItsColoursBack) {
    TempDir t;
    ViroRun r = RunViro({}, t.path,
                        {{"VIRO_VIDEO", ""}, {"VIRO_MOUSE", "1"}, {"VIRO_DUMP", t.path},
                         {"VIRO_KEYS", "click:22,59 wait:2 dump:live click:5,5 dump:held wait:5 dump:still"}});
    ASSERT_EQ(r.status, 3) << r.err;
    std::string live = ReadFileBytes(t.File("live.attr"));
    std::string held = ReadFileBytes(t.File("held.attr"));
    auto attr = [](const std::string& a, int row, int col) { return a.substr(static_cast<size_t>(row) * 161 + col * 2, 2); };
    EXPECT_EQ(attr(live, 22, 60), "0F");  // grabbing: white on black
    EXPECT_EQ(attr(held, 22, 60), "70");  // done: the button's own colours
    EXPECT_EQ(ReadFileBytes(t.File("held.card.png")), ReadFileBytes(t.File("still.card.png")));
}

}  // namespace

namespace {

TEST(GrabEndToEnd, AfterAPalGrabTheCrossHairStaysOnTheGrabbedFrame) {
    // PAL's start-up frame has 512 lines, the grabbed one 200: forty steps up end on row 199.
    if (RunCommand("test -x /usr/bin/convert") != 0) GTEST_SKIP() << "ImageMagick is not installed";
    TempDir t;
    ViroRun r = RunViro({"/P"}, t.path,
                        {{"VIRO_VIDEO", ""}, {"VIRO_MOUSE", "1"}, {"VIRO_DUMP", t.path},
                         {"VIRO_KEYS", "click:22,59 wait:2 R dump:frozen click:22,50 " + Repeat("<Up> ", 40) +
                                           "dump:hair"}});
    ASSERT_EQ(r.status, 3) << r.err;
    Picture frozen = Decode(t.File("frozen.card.png")), hair = Decode(t.File("hair.card.png"));
    ASSERT_EQ(hair.h, 256);
    const int line = 255 - 199;  // the monitor shows row 0 at the bottom of its 256 lines
    EXPECT_NE(std::vector<uint8_t>(hair.At(40, line), hair.At(40, line) + 3),
              std::vector<uint8_t>(frozen.At(40, line), frozen.At(40, line) + 3));
}

}  // namespace
