#include "picture/picture_env.h"

namespace {

struct FetchCase {
    const char* name;
    TargaLayout layout;
    int width, height;
    int colors;  // 0: a gradient with many colours
};

TargaLayout With(TargaLayout s, void (*change)(TargaLayout&)) {
    change(s);
    return s;
}

const FetchCase kCases[] = {
    {"type2_24", Layout(2, 24), 61, 17, 0},
    {"type2_32", Layout(2, 32), 61, 17, 0},
    {"type2_16_attr", With(Layout(2, 16), [](TargaLayout& s) { s.attribute_bit = true; }), 61, 17, 0},
    {"type2_15", Layout(2, 15), 61, 17, 0},
    {"type3_gray", Layout(3, 8), 61, 17, 0},
    {"type1_map24", Layout(1, 8, 24), 61, 17, 40},
    {"type1_map16", Layout(1, 8, 16), 61, 17, 256},
    {"type1_map15", Layout(1, 8, 15), 61, 17, 7},
    {"type1_id_field", With(Layout(1, 8, 24), [](TargaLayout& s) { s.id_length = 200; }), 20, 9, 12},
    {"type1_map_first", With(Layout(1, 8, 24), [](TargaLayout& s) { s.map_first = 100; }), 20, 9, 12},
    {"type10_24", Layout(10, 24), 61, 17, 9},
    {"type10_24_noise", Layout(10, 24), 300, 41, 0},
    {"type10_32", Layout(10, 32), 61, 17, 9},
    {"type10_16", Layout(10, 16), 61, 17, 9},
    {"type10_15_rows", With(Layout(10, 15), [](TargaLayout& s) { s.rle_rows_only = true; }), 61, 17, 9},
    {"type11_gray", Layout(11, 8), 61, 17, 5},
    {"type9_map24", Layout(9, 8, 24), 61, 17, 30},
    {"type9_map16_odd_height", Layout(9, 8, 16), 13, 7, 30},
    {"type10_height1", Layout(10, 24), 50, 1, 3},
};

class PixelFetch : public PictureTest, public ::testing::WithParamInterface<FetchCase> {};

// The whole picture, in an order that walks forwards and steps back, matches what was written.
TEST_P(PixelFetch, EveryPixelAsWritten) {
    const FetchCase& c = GetParam();
    RgbImage image = c.colors ? FewColorImage(c.width, c.height, c.colors) : GradientImage(c.width, c.height);
    const RgbImage shown = (c.layout.image_type == 1 || c.layout.image_type == 9) ? MappedImage(image) : image;
    Write("pic.tga", c.layout, image);
    ASSERT_EQ(OpenPicture("pic.tga"), 0);
    EXPECT_EQ(ThePicture.max_x, c.width - 1);
    EXPECT_EQ(ThePicture.max_y, c.height - 1);
    for (int pass = 0; pass < 2; ++pass) {
        for (int yy = 0; yy < c.height; ++yy) {
            int y = pass == 0 ? yy : c.height - 1 - yy;  // the second pass walks back up
            for (int x = 0; x < c.width; ++x)
                ASSERT_EQ(FetchPixel(static_cast<int16_t>(x), static_cast<int16_t>(y)), ExpectedFetch(c.layout, shown, x, y))
                    << "at " << x << "," << y << " pass " << pass;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Types, PixelFetch, ::testing::ValuesIn(kCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

using PixelFetchCache = PictureTest;

TEST_F(PixelFetchCache, StepsForwardAndBackByRowPairs) {
    RgbImage image = GradientImage(8, 10);
    uint8_t* p = &image.rgb[3 * (3 * 8 + 2)];  // pixel (2, 3)
    p[0] = 0xFF, p[1] = 0x20, p[2] = 0x10;
    Write("pic.tga", Layout(2, 24), image);
    ASSERT_EQ(OpenPicture("pic.tga"), 0);
    EXPECT_EQ(Source.first_row, 0);
    EXPECT_EQ(Source.last_row, 1);
    const uint16_t forwards = FetchPixel(2, 3);
    EXPECT_EQ(forwards, 0x7C82);
    FetchPixel(0, 5);
    EXPECT_EQ(Source.first_row, 4);
    EXPECT_EQ(Source.last_row, 5);
    EXPECT_EQ(FetchPixel(2, 3), 0x7C82);  // reached by stepping back three rows
    EXPECT_EQ(Source.first_row, 3);
    EXPECT_EQ(Source.last_row, 4);
    EXPECT_EQ(FetchPixel(1, 0), Rgb15Of(image.At(1, 0)[0], image.At(1, 0)[1], image.At(1, 0)[2]));
    EXPECT_EQ(Source.first_row, 0);
}

TEST_F(PixelFetchCache, OutsideThePictureIsBlack) {
    Write("pic.tga", Layout(2, 24), FewColorImage(10, 4, 1));
    ASSERT_EQ(OpenPicture("pic.tga"), 0);
    const PixelSource before = Source;
    EXPECT_EQ(FetchPixel(10, 0), 0);
    EXPECT_EQ(FetchPixel(0, 4), 0);
    EXPECT_EQ(FetchPixel(-1, 0), 0);
    EXPECT_EQ(FetchPixel(0, -3), 0);
    EXPECT_EQ(FetchPixel(32767, 32767), 0);
    EXPECT_EQ(Source.first_row, before.first_row);  // the file was not touched
    EXPECT_NE(FetchPixel(9, 3), 0);
}

// Wider than the fixed row pair (6200 pixels at 24 bits): the pair is sized to the picture.
TEST_F(PixelFetchCache, WidePicturesOpen) {
    for (uint8_t type : {2, 10}) {
        RgbImage image = GradientImage(7001, 3);
        Write("wide.tga", Layout(type, 24), image);
        ASSERT_EQ(OpenPicture("wide.tga"), 0) << int(type);
        for (int y : {2, 0, 1})
            for (int x : {0, 6199, 6200, 7000}) {
                const uint8_t* c = image.At(x, y);
                EXPECT_EQ(FetchPixel(static_cast<int16_t>(x), static_cast<int16_t>(y)), Rgb15Of(c[0], c[1], c[2]))
                    << int(type) << " at " << x << "," << y;
            }
    }
    // A narrow picture afterwards still reads correctly from the fixed pair.
    RgbImage small = GradientImage(5, 5);
    Write("small.tga", Layout(2, 24), small);
    ASSERT_EQ(OpenPicture("small.tga"), 0);
    EXPECT_EQ(FetchPixel(4, 4), Rgb15Of(small.At(4, 4)[0], small.At(4, 4)[1], small.At(4, 4)[2]));
}

// Past the end of a short 24-bit file the last rows read are shown again as they were.
TEST_F(PixelFetchCache, RowsPastTheEndKeepTheLastPair) {
    RgbImage image = GradientImage(7, 10);
    std::string bytes = TargaBytes(Layout(2, 24), image);
    WriteBytes("short.tga", bytes.substr(0, 18 + 7 * 3 * 4));  // rows 0-3 only
    ASSERT_EQ(OpenPicture("short.tga"), 0);
    const uint8_t* c = image.At(6, 3);
    EXPECT_EQ(FetchPixel(6, 3), Rgb15Of(c[0], c[1], c[2]));
    EXPECT_EQ(FetchPixel(6, 7), Rgb15Of(c[0], c[1], c[2]));  // pair 6-7 was not in the file
    EXPECT_EQ(FetchPixel(6, 9), Rgb15Of(c[0], c[1], c[2]));
}

// Rows sampled every second one (as the palette pass does) leave each pair's second row to be
// read when asked for: asked for later it is the file's row, and a short read after it still
// finds that row's bytes in the pair, as after a read of the whole pair.
TEST_F(PixelFetchCache, SecondRowsReadLaterAreTheFilesRows) {
    RgbImage image = GradientImage(7, 10);
    Write("pic.tga", Layout(2, 24), image);
    ASSERT_EQ(OpenPicture("pic.tga"), 0);
    uint16_t run[7];
    auto expect = [&](int x, int y) {
        const uint8_t* c = image.At(x, y);
        return Rgb15Of(c[0], c[1], c[2]);
    };
    for (int16_t y = 0; y < 10; y += 2) {
        FetchPixelRun(0, 1, 7, y, run);
        EXPECT_EQ(run[6], expect(6, y));
    }
    for (int16_t y = 9; y >= 0; --y) {
        FetchPixelRun(1, 2, 3, y, run);
        EXPECT_EQ(run[2], expect(5, y)) << y;
        EXPECT_EQ(FetchPixel(6, y), expect(6, y)) << y;
    }
    std::string bytes = TargaBytes(Layout(2, 24), image);
    WriteBytes("short.tga", bytes.substr(0, 18 + 7 * 3 * 5));  // rows 0-4: pair 4-5 is short
    ASSERT_EQ(OpenPicture("short.tga"), 0);
    FetchPixelRun(0, 1, 7, 2, run);  // row 3 not read yet
    // The pair held rows 2-3 widened to 4-byte slots; row 4's bytes came in over them and the
    // whole pair was widened again: (6, 5) is read from bytes 39-41, the slot bytes of row 3's
    // pixels 2 (its fourth byte: pixel 6's blue, there from the packed read) and 3.
    const uint8_t* p3 = image.At(3, 3);
    EXPECT_EQ(FetchPixel(6, 5), Rgb15Of(p3[1], p3[2], image.At(6, 3)[2]));
    EXPECT_EQ(FetchPixel(6, 4), expect(6, 4));
}

// Truncated pixel data answers old bytes or zeros, never fails.
TEST_F(PixelFetchCache, TruncatedFileIsHarmless) {
    for (uint8_t type : {2, 10}) {
        std::string bytes = TargaBytes(Layout(type, 24), GradientImage(40, 30));
        WriteBytes("cut.tga", bytes.substr(0, 18 + 40 * 3 * 5 + 7));
        ASSERT_EQ(OpenPicture("cut.tga"), 0);
        for (int y = 29; y >= 0; y -= 3) FetchPixel(39, static_cast<int16_t>(y));
        for (int y = 0; y < 30; ++y) FetchPixel(0, static_cast<int16_t>(y));
    }
}

TEST_F(PixelFetchCache, FrameMemoryDropsBitFifteen) {
    PictureInBoard = ON;
    WriteFramePixel(7, 150, 0xFFFF);
    EXPECT_EQ(FetchPixel(7, 150), 0x7FFF);
    WriteFramePixel(7, 10, 0x8123);
    EXPECT_EQ(FetchPixel(7, 10), 0x0123);
}

// Colour-mapped pictures whose map is not applied, and depths the reader does not decode.
TEST_F(PixelFetchCache, UnmappedSamplesAndUnknownDepths) {
    // 513 entries of 16 bits (1026 bytes): the gray ramp, and no lookup above 1024 bytes.
    TargaLayout layout = Layout(1, 8, 16);
    std::string bytes = TargaHeaderBytes(layout, 4, 1, 513, 1);
    bytes.append(513 * 2, '\x55');
    bytes += std::string("\x00\x08\x80\xFF", 4);
    WriteBytes("big.tga", bytes);
    ASSERT_EQ(OpenPicture("big.tga"), 0);
    EXPECT_EQ(ThePicture.use_map, 0);
    EXPECT_EQ(FetchFilePixel(2, 0), (1u << 24) | 0x80);
    EXPECT_EQ(FetchPixel(2, 0), 16 << 10 | 16 << 5 | 16);  // shown as that gray
    EXPECT_EQ(FetchPixel(3, 0), 0x7FFF);

    TargaLayout odd = Layout(2, 12);
    bytes = TargaHeaderBytes(odd, 4, 2, 0, 0) + std::string(16, '\x7F');
    WriteBytes("odd.tga", bytes);
    ASSERT_EQ(OpenPicture("odd.tga"), 0);
    EXPECT_EQ(FetchFilePixel(1, 1), 0u);
    EXPECT_EQ(FetchPixel(1, 1), 0);
}

}  // namespace
