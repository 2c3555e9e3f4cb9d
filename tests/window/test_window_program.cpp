// The real program in its window under a virtual X server, seen from outside: a new user's
// control screen in its colours and font at 4:3, the same as the harness's dump of that
// moment (also letterboxed in a resized window); the card's monitor in its own window,
// moving while live and matching its dump when frozen; closing the window ends the
// program as EXIT does.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "support/run_viro.h"
#include "support/targa_fixture.h"
#include "window/png_read.h"
#include "window/program_checks.h"
#include "window/x_session.h"

namespace {
using namespace window_checks;

class WindowProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!XToolsInstalled()) GTEST_SKIP() << "Xvfb, xdotool or ImageMagick's import is not installed";
    }
};

TEST_F(WindowProgramTest, ANewUserSeesTheControlScreenAt4To3AsTheDumpShowsIt) {
    XSession x(1600, 1200);
    ASSERT_TRUE(x.ok);
    x.Run("/usr/bin/xdotool mousemove 1599 1199");  // the pointer where the window never reaches
    TempDir dir;
    Child viro({VIRO_BINARY, "/F"}, dir.path, PersonEnv(x, dir, "wait:9 dump:start wait:300"), dir.File("out"),
               dir.File("err"));
    ASSERT_TRUE(WaitForFile(dir.File("start.png"), 8000)) << ReadFileBytes(dir.File("err"));
    std::string id = x.FindWindow("^VIRO(:|$)", 3000);
    ASSERT_FALSE(id.empty());
    PngPicture dump = ReadPng(dir.File("start.png"));
    ASSERT_TRUE(dump.ok);
    ASSERT_EQ(dump.width, 640);
    ASSERT_EQ(dump.height, 400);
    EXPECT_NE(ReadFileBytes(dir.File("start.txt")).find("VIRO Ver 1.83"), std::string::npos);

    int wx, wy, ww, wh;
    ASSERT_TRUE(x.Geometry(id, &wx, &wy, &ww, &wh));
    EXPECT_EQ(ww * 3, wh * 4) << ww << " x " << wh;  // opens at 4:3
    EXPECT_EQ(MismatchesAfterSettling(x, dir, id, dump), 0);

    // Resized to another shape, the picture keeps 4:3 between black bars.
    ASSERT_EQ(x.Run("/usr/bin/xdotool windowmove --sync " + id + " 0 0 windowsize --sync " + id + " 1000 500"), 0);
    EXPECT_EQ(MismatchesAfterSettling(x, dir, id, dump), 0);
    ASSERT_EQ(x.Run("/usr/bin/xdotool windowsize --sync " + id + " 700 900"), 0);
    EXPECT_EQ(MismatchesAfterSettling(x, dir, id, dump), 0);
    EXPECT_TRUE(viro.Running());
}

TEST_F(WindowProgramTest, ARenderedPictureShowsInTheWindowAsInItsDump) {
    struct Mode { const char* name; const char* button; int w, h; };
    for (const Mode& m : {Mode{"VGA 320x200x256", "9,52", 320, 200}, Mode{"EGA 640x350", "7,72", 640, 350}}) {
        SCOPED_TRACE(m.name);
        XSession x(1600, 1200);
        ASSERT_TRUE(x.ok);
        x.Run("/usr/bin/xdotool mousemove 1599 1199");
        TempDir dir;
        ASSERT_TRUE(WriteTarga(dir.File("PIC.PIX"), TargaLayout{}, GradientImage(64, 48)));
        std::string keys = std::string("wait:9 click:") + m.button + " click:8,8 click:22,70 wait:20 dump:view wait:300";
        Child viro({VIRO_BINARY, "/F"}, dir.path, PersonEnv(x, dir, keys), dir.File("out"), dir.File("err"));
        ASSERT_TRUE(WaitForFile(dir.File("view.png"), 10000)) << ReadFileBytes(dir.File("err"));
        std::string id = x.FindWindow("^VIRO(:|$)", 3000);
        ASSERT_FALSE(id.empty());
        PngPicture dump = ReadPng(dir.File("view.png"));
        ASSERT_TRUE(dump.ok);
        ASSERT_EQ(dump.width, m.w);  // the viewing loop's picture, not the control screen
        ASSERT_EQ(dump.height, m.h);
        EXPECT_EQ(MismatchesAfterSettling(x, dir, id, dump), 0);
    }
}

TEST_F(WindowProgramTest, ClosingTheWindowEndsTheProgramAsExitDoes) {
    XSession x(1024, 768);
    ASSERT_TRUE(x.ok);
    TempDir dir;
    Child viro({VIRO_BINARY, "/F"}, dir.path, PersonEnv(x, dir, "wait:300"), dir.File("out"), dir.File("err"));
    std::string id = x.FindWindow("^VIRO(:|$)", 5000);
    ASSERT_FALSE(id.empty()) << ReadFileBytes(dir.File("err"));
    SleepMs(300);
    ASSERT_TRUE(x.RequestClose(id));
    int status = -1;
    ASSERT_TRUE(viro.Wait(5000, &status)) << "the program did not end";
    EXPECT_EQ(status, 0) << ReadFileBytes(dir.File("err"));
    // Shutdown ran: the parameter file was written.
    EXPECT_NE(ReadFileBytes(dir.File("VIRO.PRM")).find("Default Parameters "), std::string::npos);
}

TEST_F(WindowProgramTest, TheCardsMonitorMovesWhileLiveAndShowsTheFrozenFrame) {
    XSession x(2400, 1200);  // room for both monitors side by side
    ASSERT_TRUE(x.ok);
    x.Run("/usr/bin/xdotool mousemove 0 0");
    TempDir dir;
    // GRAB goes live; Insert freezes the frame.
    Child viro({VIRO_BINARY}, dir.path,
               PersonEnv(x, dir, "wait:9 click:22,62 wait:18 dump:live wait:30 <Ins> wait:9 dump:frozen wait:150"),
               dir.File("out"), dir.File("err"));
    ASSERT_TRUE(WaitForFile(dir.File("live.card.png"), 8000)) << ReadFileBytes(dir.File("err"));
    std::string card = x.FindWindow("ICB monitor", 2000);
    ASSERT_FALSE(card.empty());
    int wx, wy, ww, wh;
    ASSERT_TRUE(x.Geometry(card, &wx, &wy, &ww, &wh));
    EXPECT_EQ(ww * 3, wh * 4);
    ASSERT_TRUE(x.Screenshot(dir.File("a.png")));
    SleepMs(250);
    ASSERT_TRUE(x.Screenshot(dir.File("b.png")));
    PngPicture a = ReadPng(dir.File("a.png")), b = ReadPng(dir.File("b.png"));
    ASSERT_TRUE(a.ok && b.ok);
    int changed = 0;
    for (int y = wy; y < wy + wh; ++y)
        for (int xx = wx; xx < wx + ww; ++xx) changed += a.At(xx, y) != b.At(xx, y);
    EXPECT_GT(changed, 0) << "the live picture did not move";

    ASSERT_TRUE(WaitForFile(dir.File("frozen.card.png"), 8000));
    PngPicture frozen = ReadPng(dir.File("frozen.card.png"));
    ASSERT_TRUE(frozen.ok);
    EXPECT_EQ(MismatchesAfterSettling(x, dir, card, frozen), 0);
}

}  // namespace
