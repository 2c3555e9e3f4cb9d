// The brightness marker dragged by a person in the window, where the pointer arrives in
// single pixels rather than whole cells.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "support/run_viro.h"
#include "window/x_session.h"

namespace {

TEST(InputLoopWindowTest, ASlowDragInSinglePixelsStillMovesTheBrightnessMarker) {
    if (!XToolsInstalled()) GTEST_SKIP() << "Xvfb, xdotool or ImageMagick's import is not installed";
    XSession x(1024, 768);
    ASSERT_TRUE(x.ok);
    TempDir dir;
    std::map<std::string, std::string> env = {{"DISPLAY", x.display}, {"VIRO_DISPLAY", ""}, {"VIRO_CLOCK", ""},
                                              {"VIRO_MOUSE", ""},     {"VIRO_KEYS", ""},    {"SDL_AUDIODRIVER", "dummy"}};
    Child viro({VIRO_BINARY, "/F"}, dir.path, env, dir.File("out"), dir.File("err"));
    std::string id = x.FindWindow("^VIRO(:|$)", 5000);
    ASSERT_FALSE(id.empty()) << ReadFileBytes(dir.File("err"));
    int wx, wy, ww, wh;
    ASSERT_TRUE(x.Geometry(id, &wx, &wy, &ww, &wh));
    ASSERT_EQ(ww, 640) << "one window pixel per pointer pixel";
    auto at = [&](int px, int row) {
        return " " + std::to_string(px) + " " + std::to_string(static_cast<int>((row + 0.5) * wh / 25));
    };
    SleepMs(300);
    // The marker stands at column 63; 40 moves of 2 pixels, each read of the driver seeing
    // less than a cell, add up to 10 columns: the right end, +5.
    const int start = 63 * 8 + 4;
    ASSERT_EQ(x.Run("/usr/bin/xdotool mousemove --window " + id + at(start, 14)), 0);
    SleepMs(200);
    x.Run("/usr/bin/xdotool mousedown 1");
    SleepMs(200);
    for (int i = 1; i <= 40; ++i) {
        x.Run("/usr/bin/xdotool mousemove --window " + id + at(start + 2 * i, 14));
        SleepMs(80);
    }
    x.Run("/usr/bin/xdotool mouseup 1");
    SleepMs(300);
    x.Run("/usr/bin/xdotool mousemove --window " + id + at(72 * 8 + 4, 24) + " click 1");  // EXIT
    int status = -1;
    ASSERT_TRUE(viro.Wait(5000, &status)) << ReadFileBytes(dir.File("err"));
    EXPECT_EQ(status, 0);
    std::string prm = ReadFileBytes(dir.File("VIRO.PRM"));
    EXPECT_NE(prm.find("B5.0"), std::string::npos) << prm;
}

}  // namespace
