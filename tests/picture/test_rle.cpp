#include <unistd.h>

#include <cstring>

#include "picture/picture_env.h"
#include "picture/rle.h"
#include "picture/work_file.h"
#include "platform/toolkit.h"
#include "platform/video.h"

namespace {

using RleDecoder = PictureTest;

std::string Px(int a, int b) { return {char(a), char(b)}; }

TEST_F(RleDecoder, PacketsAndPacketsAcrossCalls) {
    std::string data = "\xFF" + Px(0x34, 0x12)                    // run of 128
                       + std::string(1, '\0') + Px(0x78, 0x56)      // raw of 1
                       + "\x83" + Px(0xBC, 0x9A)                    // run of 4
                       + "\x02" + Px(1, 2) + Px(3, 4) + Px(5, 6);   // raw of 3
    WriteBytes("r.bin", data);
    int f = DosOpen("r.bin", DOS_READ);
    ASSERT_GE(f, 0);
    ASSERT_EQ(SetUpRle(f, 2), 0);
    uint16_t out[200] = {};
    DecodeRle(reinterpret_cast<uint8_t*>(out), 129);
    for (int i = 0; i < 128; ++i) ASSERT_EQ(out[i], 0x1234) << i;
    EXPECT_EQ(out[128], 0x5678);
    DecodeRle(reinterpret_cast<uint8_t*>(out), 2);  // the run continues in the next call
    DecodeRle(reinterpret_cast<uint8_t*>(out + 2), 3);
    DecodeRle(reinterpret_cast<uint8_t*>(out + 5), 2);
    const uint16_t expected[] = {0x9ABC, 0x9ABC, 0x9ABC, 0x9ABC, 0x0201, 0x0403, 0x0605};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(out[i], expected[i]) << i;
    ReleaseRle();
    DosClose(f);
}

// A raw packet and a run value split by the end of the 8192-byte input buffer.
TEST_F(RleDecoder, PacketsAcrossBufferRefills) {
    std::string data, expected;
    for (int p = 0; p < 21; ++p) {
        data += '\x7F';
        for (int i = 0; i < 128 * 3; ++i) data += char((p * 31 + i) & 0xFF);
        expected += data.substr(data.size() - 384);
    }
    data += char(34);  // raw of 35 pixels: ends at byte 8190
    for (int i = 0; i < 35 * 3; ++i) data += char(i);
    expected += data.substr(data.size() - 105);
    ASSERT_EQ(data.size(), 8191u);
    data += "\x85\x0A\x0B\x0C";  // run header at 8191, its value in the next buffer
    for (int i = 0; i < 6; ++i) expected += "\x0A\x0B\x0C";
    data += "\x81\x01\x02\x03";  // and a raw packet that straddles nothing
    expected += "\x01\x02\x03\x01\x02\x03";
    WriteBytes("r.bin", data);
    int f = DosOpen("r.bin", DOS_READ);
    ASSERT_EQ(SetUpRle(f, 3), 0);
    std::string out(expected.size(), '\0');
    const int pixels = static_cast<int>(expected.size() / 3);
    DecodeRle(reinterpret_cast<uint8_t*>(out.data()), pixels - 100);
    DecodeRle(reinterpret_cast<uint8_t*>(out.data()) + 3 * (pixels - 100), 100);
    EXPECT_EQ(out, expected);
    ReleaseRle();
    DosClose(f);
}

// A depth the fetch does not decode still decodes packets without writing past the pair:
// depth 0 has pixels of no bytes, depth 255 of 32.
TEST_F(RleDecoder, OddDepthsStayInsideThePair) {
    for (uint8_t depth : {0, 1, 255}) {
        TargaLayout s = Layout(10, depth);
        std::string bytes = TargaHeaderBytes(s, 30000, 3, 0, 0);
        for (int i = 0; i < 2000; ++i) bytes += "\xFF\x01\x02\x03\x04";
        WriteBytes("odd.tga", bytes);
        ASSERT_EQ(OpenPicture("odd.tga"), 0) << int(depth);
        EXPECT_EQ(FetchPixel(29999, 2), 0);
        EXPECT_EQ(FetchPixel(0, 0), 0);
    }
}

using Decompression = PictureTest;

// A 24-bit picture decodes into 4-byte slots, in row pairs (the last pair of an odd height
// carries one row beyond the picture); a height of 1 still gets its row.
TEST_F(Decompression, WorkFileInSlotsByRowPairs) {
    for (int h : {3, 1}) {
        RgbImage image = FewColorImage(5, h, 3);
        Write("r.tga", Layout(10, 24), image);
        ASSERT_EQ(OpenPicture("r.tga"), 0);
        EXPECT_EQ(ThePicture.header.pixel_depth, 32);
        EXPECT_EQ(ThePicture.bytes_per_pixel, 4);
        EXPECT_EQ(Source.pair_bytes, 40);
        EXPECT_EQ(ThePicture.rle, 0);
        std::string work = ReadFileBytes(WorkFileName());
        ASSERT_EQ(work.size(), 40u * ((h + 1) / 2)) << h;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < 5; ++x) {
                const uint8_t* c = image.At(x, y);
                EXPECT_EQ(uint8_t(work[4 * (y * 5 + x)]), c[2]);
                EXPECT_EQ(uint8_t(work[4 * (y * 5 + x) + 2]), c[0]);
                EXPECT_EQ(FetchPixel(static_cast<int16_t>(x), static_cast<int16_t>(y)), Rgb15Of(c[0], c[1], c[2]));
            }
    }
    // The message window is gone again and the text screen is as it was.
    EXPECT_NE(std::memcmp(&Video.chars[11][25], "Decompressing", 13), 0);
}

// Opening another picture, or closing, deletes the work file.
TEST_F(Decompression, WorkFileLivesUntilTheNextOpen) {
    Write("r.tga", Layout(11, 8), FewColorImage(9, 4, 2));
    Write("u.tga", Layout(3, 8), FewColorImage(9, 4, 2));
    ASSERT_EQ(OpenPicture("r.tga"), 0);
    EXPECT_TRUE(WorkFileThere());
    ASSERT_EQ(OpenPicture("u.tga"), 0);
    EXPECT_FALSE(WorkFileThere());
    ASSERT_EQ(OpenPicture("r.tga"), 0);
    ClosePicture();
    EXPECT_FALSE(WorkFileThere());
}

// Compressed data that ends long before the picture does: the work file stops with the data
// (a damaged header cannot make it gigabytes long) and the missing rows are harmless.
TEST_F(Decompression, WorkFileEndsWithTheCompressedData) {
    std::string bytes = TargaHeaderBytes(Layout(10, 24), 30000, 30000, 0, 0);
    for (int i = 0; i < 100; ++i) bytes += "\xFF\x10\x20\xFF";
    WriteBytes("cut.tga", bytes);
    ASSERT_EQ(OpenPicture("cut.tga"), 0);
    EXPECT_LE(ReadFileBytes(WorkFileName()).size(), 4u * 8 * 30000);
    EXPECT_EQ(FetchPixel(0, 0), 0x7C82);
    FetchPixel(29999, 29999);
    FetchPixel(5, 3);
}

// Compressed data that ends exactly with an input buffer, its last run going on over several
// row pairs: every row still reaches the work file.
TEST_F(Decompression, RunPastTheLastByteOfTheFileKeepsItsRows) {
    const int width = 16, height = 515;
    std::string data;
    for (int p = 0; p < 63; ++p) {
        data += '\x7F';
        for (int i = 0; i < 128; ++i) data += char((p + i) & 0x7F);
    }
    data += char(61);  // raw of 62 pixels: the data so far ends at byte 8190
    data.append(62, '\x20');
    data += "\xF1\xC8";  // a run of 114 pixels, its value the buffer's last byte
    ASSERT_EQ(data.size(), 8192u);
    ASSERT_EQ(63 * 128 + 62 + 114, width * height);
    WriteBytes("run.tga", TargaHeaderBytes(Layout(11, 8), width, height, 0, 0) + data);
    ASSERT_EQ(OpenPicture("run.tga"), 0);
    EXPECT_EQ(ReadFileBytes(WorkFileName()).size(), 2u * width * ((height + 1) / 2));
    const uint16_t run = Rgb15Of(0xC8, 0xC8, 0xC8);
    EXPECT_EQ(FetchPixel(15, 514), run);
    EXPECT_EQ(FetchPixel(0, 509), run);
    EXPECT_EQ(FetchPixel(13, 507), Rgb15Of(0x20, 0x20, 0x20));
}

// Without a message window no work file is made and the open fails with -2.
TEST_F(Decompression, NoMessageWindow) {
    int held[8];
    int n = 0;
    for (int h; n < 8 && (h = WinCreate(3, 3, 0x70)) >= 0;) held[n++] = h;
    Write("r.tga", Layout(10, 24), FewColorImage(10, 10, 4));
    EXPECT_EQ(OpenPicture("r.tga"), -2);
    EXPECT_FALSE(WorkFileThere());
    for (int i = 0; i < n; ++i) WinDestroy(held[i]);
    EXPECT_EQ(OpenPicture("r.tga"), 0);
}

}  // namespace
