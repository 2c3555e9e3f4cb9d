/*
 * Each test puts known values in the shared capture globals, calls SetUpFrame or StartCapture, and
 * reads the globals back, with the port log showing whether the card was touched.
 */
#include "picture/capture.h"
#include "picture/picture_env.h"

namespace {

using FrameSetUp = PictureTest;

TEST_F(FrameSetUp, StampFractionFromTstamp) {
    // Accepted numbers lie above 0 and up to 1: "1" gives 1.0, while "0" and "1.0000001" leave
    // 0.2.
    struct Row {
        const char* text;
        double expected;
    } rows[] = {
        {"0.5", 0.5},  {"1", 1.0},       {" \t0.25xyz", 0.25}, {"+.75", 0.75}, {"0", 0.2},
        {"1.5", 0.2},  {"-0.2", 0.2},    {"abc", 0.2},         {"", 0.2},      {"1e-1", 0.1},
        {"0x0.8", 0.2}, {"nan", 0.2},    {"inf", 0.2},         {"1.0000001", 0.2},
    };
    for (const Row& r : rows) {
        // Reset per row, or a refused text would show the previous row's value.
        StampFraction = 0.2;
        setenv("TSTAMP", r.text, 1);
        EXPECT_EQ(SetUpFrame(), 0);
        EXPECT_DOUBLE_EQ(StampFraction, r.expected) << "'" << r.text << "'";
    }
    unsetenv("TSTAMP");
    // Differs from 0.2, so falling back to that value would fail here.
    StampFraction = 0.4;
    SetUpFrame();
    EXPECT_DOUBLE_EQ(StampFraction, 0.4);  // unset: kept
    StampFraction = 0.2;
}

TEST_F(FrameSetUp, FrameLinesAndPal) {
    // A stale bottom proves SetUpFrame rewrites it: 200 lines end at row 199.
    FrameRect.bottom = 512;
    SetUpFrame();
    EXPECT_EQ(FrameLines, 200);
    EXPECT_EQ(PalLineSkip, 0);
    EXPECT_EQ(FrameRect.bottom, 199);
    Settings.pal = ON;
    SetUpFrame();
    EXPECT_EQ(PalLineSkip, -1);
    EXPECT_EQ(FrameRect.bottom, 199);
}

TEST_F(FrameSetUp, StartCaptureSetsTheFrameAndProgramsTheCardWhenInUse) {
    // Junk edges, so leftovers cannot pass the checks below.
    FrameRect = {3, 4, 5, 6};
    PictureInBoard = OFF;
    EXPECT_EQ(StartCapture(), 1);
    EXPECT_EQ(CardPortLogSize(), 0u);  // the card is left alone
    EXPECT_EQ(FrameRect.left, 0);
    EXPECT_EQ(FrameRect.right, 255);
    EXPECT_EQ(FrameRect.bottom, 199);
    EXPECT_EQ(PictureRect.right, 255);
    EXPECT_EQ(ViewRect.bottom, 199);
    EXPECT_EQ(WholeRect.bottom, 199);
    EXPECT_EQ(ThePicture.max_x, 255);
    EXPECT_EQ(ThePicture.max_y, 199);
    EXPECT_NE(PreviewMode, 0);
    EXPECT_STREQ(BoardLabel, "      ICB");
    EXPECT_STREQ(BoardExtension, ".ICB");

    Settings.pal = ON;
    PictureInBoard = ON;
    EXPECT_EQ(StartCapture(), 1);
    EXPECT_EQ(FrameRect.bottom, 512);
    EXPECT_EQ(PictureRect.bottom, 512);
    EXPECT_EQ(ThePicture.max_y, 512);
    EXPECT_EQ(PalLineSkip, -1);
    // Stops the test before entry 0 of an empty log is read.
    ASSERT_GT(CardPortLogSize(), 0u);
    EXPECT_EQ(CardPortLogAt(0).value, 0xCF);
    FrameRect = {0, 0, 255, 199};
}

}  // namespace
