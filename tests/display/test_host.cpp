// The engine's words and notices reach whoever drives it through the host, and only there.
#include <string>
#include <vector>

#include "control/period_host.h"
#include "display/host.h"
#include "picture/picture_env.h"
#include "render/render_driver.h"

namespace {

std::vector<std::string> said;
int shown = 0, taken_down = 0;
bool can_show = true;

void Record(const char* text) { said.emplace_back(text); }
bool Show() {
    ++shown;
    return can_show;
}
void TakeDown() { ++taken_down; }

class HostTest : public PictureTest {
protected:
    void SetUp() override {
        PictureTest::SetUp();
        said.clear();
        shown = taken_down = 0;
        can_show = true;
        Host h = TheHost();
        h.message = Record;
        h.show_decompressing = Show;
        h.end_decompressing = TakeDown;
        SetHost(h);
    }
    void TearDown() override {
        InstallPeriodHost();
        PictureTest::TearDown();
    }
};

TEST_F(HostTest, AMessageIsFormattedWholeHoweverLong) {
    const std::string name(700, 'n');
    HostMessage("\nUnable to open save file [%s]\n", name.c_str());
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], "\nUnable to open save file [" + name + "]\n");
}

// The run-length picture's notice stands while it is unpacked; a host that cannot show it
// makes the open fail, with no work file left behind.
TEST_F(HostTest, TheDecompressingNoticeIsTheHosts) {
    Write("r.tga", Layout(10, 24), FewColorImage(6, 4, 3));
    ASSERT_EQ(OpenPicture("r.tga"), 0);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(taken_down, 1);
    ClosePicture();
    can_show = false;
    EXPECT_EQ(OpenPicture("r.tga"), -2);
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(taken_down, 1);
    EXPECT_FALSE(WorkFileThere());
}

// The palette passes' progress words are the host's too: none reach the console.
TEST_F(HostTest, ThePalettePassSpeaksThroughTheHost) {
    Write("p.tga", Layout(2, 24), GradientImage(64, 48));
    ASSERT_EQ(OpenPicture("p.tga"), 0);
    Settings.display_mode = VGA_320X200X256;
    testing::internal::CaptureStdout();
    ASSERT_EQ(RenderPicture(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said[0], "working\n");
}

}  // namespace
