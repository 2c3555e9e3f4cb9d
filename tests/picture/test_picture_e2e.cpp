// Picture input through the real program: the oversize question and the preview on the
// card's monitor, and a work file that no longer fits on the disk.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>

#include "support/run_viro.h"
#include "support/targa_fixture.h"

namespace {

// Lines of a NAME.txt text dump, one character a cell; cells outside ASCII show as '?'.
std::vector<std::string> TextDump(const std::string& base) {
    std::vector<std::string> lines;
    std::ifstream in(base + ".txt");
    for (std::string line; std::getline(in, line);) {
        std::string cells;
        for (unsigned char ch : line)
            if (ch < 0x80) cells += static_cast<char>(ch);
            else if (ch >= 0xC0) cells += '?';  // the first byte of a longer character
        lines.push_back(cells);
    }
    return lines;
}

bool ReadPng(const std::string& path, RgbImage* image) {
    std::string out;
    if (RunCommand("/usr/bin/convert '" + path + "' -depth 8 ppm:- 2>/dev/null", &out) != 0) return false;
    int maxval = 0, used = 0;
    if (std::sscanf(out.c_str(), "P6 %d %d %d%n", &image->width, &image->height, &maxval, &used) != 3) return false;
    image->rgb.assign(out.begin() + used + 1, out.end());
    return image->rgb.size() == static_cast<size_t>(image->width) * image->height * 3;
}

// Typing a name into the browser opens that picture at once.
std::string OpenByName(const std::string& name) { return "click:19,8 type:" + name + " <Enter> "; }

TEST(PictureEndToEnd, OversizeQuestionAndPreviewOnTheCardsMonitor) {
    if (RunCommand("test -x /usr/bin/convert") != 0) GTEST_SKIP() << "ImageMagick is not installed";
    TempDir dir;
    RgbImage image = GradientImage(1024, 400);
    ASSERT_TRUE(WriteTarga(dir.File("big.tga"), TargaLayout{}, image));
    ViroRun r = RunViro({}, dir.path,
                        {{"VIRO_KEYS", OpenByName("big.tga") + "dumpdelay:question y dump:preview"},
                         {"VIRO_MOUSE", "1"}, {"VIRO_DUMP", dir.path}});
    EXPECT_EQ(r.status, 3) << r.err;

    std::vector<std::string> q = TextDump(dir.File("question"));
    ASSERT_EQ(q.size(), 25u);
    const std::string question = "File too big to display directly - Use Preview Mode (Y/N/Q):";
    EXPECT_EQ(q[11].substr(9, question.size()), question);

    RgbImage card;
    ASSERT_TRUE(ReadPng(dir.File("preview.card.png"), &card));
    ASSERT_GE(card.height, 200);
    const double s = 1023.0 / 255.0;
    for (int y : {0, 37, 99})
        for (int x : {0, 100, 254}) {
            const uint8_t* want = image.At(static_cast<int>(x * s), static_cast<int>(y * s));
            // The monitor shows frame row 0, the picture's first row in the file, at the bottom.
            const uint8_t* got = card.At(x, card.height - 1 - y);
            EXPECT_EQ(Rgb15Of(got[0], got[1], got[2]), Rgb15Of(want[0], want[1], want[2])) << x << "," << y;
        }
    const uint8_t* black = card.At(10, card.height - 1 - 150);
    EXPECT_EQ(black[0] | black[1] | black[2], 0);
}

// With the disk full while decompressing (a file size limit stands in for it): the message,
// a key, the read error, and no work file left behind.
TEST(PictureEndToEnd, WorkFileWriteFailure) {
    TempDir dir;
    TargaLayout rle;
    rle.image_type = 10;
    ASSERT_TRUE(WriteTarga(dir.File("r.tga"), rle, FewColorImage(300, 200, 6)));

    struct rlimit old_limit;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    struct rlimit small = old_limit;
    small.rlim_cur = 64 * 1024;  // the work file needs 240 KiB; dumps and messages fit
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    ViroRun r = RunViro({"/F"}, dir.path,
                        {{"VIRO_KEYS", OpenByName("r.tga") + "dumpdelay:full <Space> dumpdelay:unable wait:1"},
                         {"VIRO_MOUSE", "1"}, {"VIRO_DUMP", dir.path}});
    setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_EQ(r.status, 3) << r.err;

    std::vector<std::string> full = TextDump(dir.File("full"));
    ASSERT_EQ(full.size(), 25u);
    EXPECT_EQ(full[11].substr(15, 47), "Error on write!......Check Disk Space Remaining");
    std::vector<std::string> unable = TextDump(dir.File("unable"));
    ASSERT_EQ(unable.size(), 25u);
    EXPECT_EQ(unable[13].substr(25, 29), "Unable to read file .........");
    for (const std::string& n : FolderNames(dir.path)) EXPECT_NE(n.rfind(".viro-", 0), 0u) << n;  // no work file
}

}  // namespace
