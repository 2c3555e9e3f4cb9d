#include <sys/stat.h>

#include <cstring>

#include "picture/picture_env.h"
#include "ui/crop_spot.h"

namespace {

TargaHeader Header(uint8_t cmap_type, uint8_t type, uint8_t depth, uint16_t w = 10, uint16_t h = 10) {
    TargaHeader t{};
    t.color_map_type = cmap_type;
    t.image_type = type;
    t.pixel_depth = depth;
    t.width = w;
    t.height = h;
    return t;
}

TEST(TargaHeaderCheck, AcceptsExactlyTheReaderTypes) {
    struct Row {
        TargaHeader h;
        int expected;
    } rows[] = {
        {Header(0, 2, 24), 0},          {Header(1, 2, 16), 0},         {Header(0, 3, 8), 0},
        {Header(0, 10, 32), 0},         {Header(0, 11, 8), 0},         {Header(1, 1, 8), 0},
        {Header(1, 9, 8), 0},           {Header(0, 2, 7), 0},  // depth of types 2, 3, 10, 11 not checked
        {Header(2, 2, 24), -1},         {Header(1, 1, 16), -1},        {Header(1, 9, 24), -1},
        {Header(0, 32, 8), -1},         {Header(0, 33, 8), -1},        {Header(0, 0, 8), -1},
        {Header(0, 2, 24, 0, 5), -1},   {Header(0, 2, 24, 5, 0), -1},  // empty pictures
        {Header(0, 2, 24, 32767, 32767), 0},
        {Header(0, 2, 24, 32768, 5), -1}, {Header(0, 2, 24, 5, 65535), -1},  // beyond 16-bit signed
    };
    for (const Row& r : rows)
        EXPECT_EQ(CheckTargaHeader(r.h), r.expected)
            << int(r.h.color_map_type) << "/" << int(r.h.image_type) << "/" << int(r.h.pixel_depth) << " "
            << r.h.width << "x" << r.h.height;
}

using TargaReader = PictureTest;

TEST_F(TargaReader, HeaderReadFieldByFieldAndTruncation) {
    TargaLayout s = Layout(1, 8, 16);
    s.id_length = 3;
    s.map_first = 0x1234;
    s.x_origin = 0x0506;
    s.y_origin = 0x0708;
    s.descriptor = 0x21;
    WriteBytes("h.tga", TargaHeaderBytes(s, 0x0102, 0x0304, 0x4321, 1));
    int handle = -1;
    TargaHeader h;
    ASSERT_EQ(ReadTargaHeader("h.tga", &handle, &h), 0);
    EXPECT_EQ(PictureOpen, ON);
    EXPECT_EQ(h.id_length, 3);
    EXPECT_EQ(h.color_map_type, 1);
    EXPECT_EQ(h.image_type, 1);
    EXPECT_EQ(h.color_map_first, 0x1234);
    EXPECT_EQ(h.color_map_length, 0x4321);
    EXPECT_EQ(h.color_map_entry_bits, 16);
    EXPECT_EQ(h.x_origin, 0x0506);
    EXPECT_EQ(h.y_origin, 0x0708);
    EXPECT_EQ(h.width, 0x0102);
    EXPECT_EQ(h.height, 0x0304);
    EXPECT_EQ(h.pixel_depth, 8);
    EXPECT_EQ(h.descriptor, 0x21);
    DosClose(handle);

    // A file cut inside the width field: the fields not read stay 0.
    WriteBytes("cut.tga", TargaHeaderBytes(Layout(2, 24), 300, 200, 0, 0).substr(0, 13));
    ASSERT_EQ(ReadTargaHeader("cut.tga", &handle, &h), 0);
    EXPECT_EQ(h.width, 300 & 0xFF);
    EXPECT_EQ(h.height, 0);
    EXPECT_EQ(h.pixel_depth, 0);
    DosClose(handle);

    WriteBytes("t32.tga", TargaHeaderBytes(Layout(32, 8), 4, 4, 0, 0));
    ASSERT_EQ(ReadTargaHeader("t32.tga", &handle, &h), 0);
    DosClose(handle);
    WriteBytes("t4.tga", TargaHeaderBytes(Layout(4, 8), 4, 4, 0, 0));
    EXPECT_EQ(ReadTargaHeader("t4.tga", &handle, &h), -1);
    DosClose(handle);
    EXPECT_EQ(ReadTargaHeader("missing.tga", &handle, &h), -1);
}

// The open's result for each way a file can fail, through the file reader.
TEST_F(TargaReader, OpenFailures) {
    WriteBytes("t32.tga", TargaHeaderBytes(Layout(32, 8), 4, 4, 0, 0) + std::string(64, '\0'));
    WriteBytes("t7.tga", TargaHeaderBytes(Layout(7, 8), 4, 4, 0, 0));
    TargaLayout bad_map = Layout(2, 24);
    WriteBytes("cmap2.tga", TargaHeaderBytes(bad_map, 4, 4, 0, 2) + std::string(64, '\0'));
    WriteBytes("zero.tga", TargaHeaderBytes(Layout(2, 24), 0, 4, 0, 0));
    WriteBytes("huge.tga", TargaHeaderBytes(Layout(2, 24), 40000, 4, 0, 0));
    WriteBytes("empty.tga", "");
    struct Row {
        const char* name;
        int expected;
    } rows[] = {
        {"missing.tga", -1}, {"t7.tga", -1}, {"empty.tga", -1},
        {"t32.tga", -2}, {"cmap2.tga", -2}, {"zero.tga", -2}, {"huge.tga", -2},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(OpenPicture(r.name), r.expected) << r.name;
        EXPECT_EQ(PictureInBoard, 0) << r.name;
    }
    // Without a selected picture the reader refuses.
    Write("ok.tga", Layout(2, 24), GradientImage(4, 4));
    SelectedPicture = -1;
    EXPECT_EQ(OpenPicture("ok.tga"), -1);
    SelectedPicture = 0;
    EXPECT_EQ(OpenPicture("ok.tga"), 0);
}

// A name without any dot gets ".TGA", for the probe as for the reader; a dot anywhere keeps
// the name as given.
TEST_F(TargaReader, TgaExtensionRule) {
    RgbImage image = GradientImage(6, 3);
    Write("PIC.TGA", Layout(2, 24), image);
    ASSERT_EQ(OpenPicture("PIC"), 0);
    EXPECT_STREQ(PicturePath, "PIC");
    EXPECT_EQ(FetchPixel(5, 2), Rgb15Of(image.At(5, 2)[0], image.At(5, 2)[1], image.At(5, 2)[2]));
    EXPECT_EQ(OpenPicture("pic"), 0);  // the lookup is case-insensitive, as DOS is

    ASSERT_EQ(mkdir(dir_.File("dir.x").c_str(), 0755), 0);
    Write("dir.x/PIC.TGA", Layout(2, 24), image);
    EXPECT_EQ(OpenPicture("dir.x/PIC"), -1);  // the directory's dot counts
    EXPECT_EQ(OpenPicture("dir.x/PIC.TGA"), 0);
}

// Every path that PicturePath holds opens as it is; a longer one is refused rather than cut
// short into the name of another file.
TEST_F(TargaReader, LongPathsAreNeverCutShort) {
    const size_t most = sizeof PicturePath - 1;
    RgbImage image = FewColorImage(4, 2, 1);
    RgbImage other = image;
    other.rgb.assign(other.rgb.size(), 0x40);
    const std::string dotted = std::string(most - 4, 'p') + ".tga";
    const std::string dotless = std::string(most, 'q');
    Write(dotted, Layout(2, 24), image);
    Write(dotless + ".TGA", Layout(2, 24), image);
    Write(dotted.substr(0, PATHLENGTH), Layout(2, 24), other);  // what a cut would open
    const uint16_t want = Rgb15Of(image.At(0, 0)[0], image.At(0, 0)[1], image.At(0, 0)[2]);
    for (const std::string& name : {dotted, dotless}) {
        ASSERT_EQ(OpenPicture(name.c_str()), 0) << name.size();
        EXPECT_EQ(FetchPixel(0, 0), want) << name.size();
        EXPECT_STREQ(PicturePath, name.c_str());
    }
    const std::string too_long = std::string(most - 3, 'p') + ".tga";
    Write(too_long, Layout(2, 24), image);
    EXPECT_EQ(OpenPicture(too_long.c_str()), -1);
    EXPECT_EQ(ProbePicture(too_long.c_str()), -2);
    Settings.card_enabled = ON;
    EXPECT_EQ(OpenPicture(too_long.c_str()), -1);
}

// A colour map is kept at slot color_map_first; one too large for the lookup gets the gray ramp;
// one that would run past the map buffer is kept only as far as it fits.
TEST_F(TargaReader, ColorMaps) {
    // 256 entries of 24 bits (768 bytes) are read and looked up.
    TargaLayout s = Layout(1, 8, 24);
    std::string map;
    for (int i = 0; i < 256; ++i) map += {char(i), char(255 - i), char(i ^ 0x55)};
    WriteBytes("m256.tga", TargaHeaderBytes(s, 2, 1, 256, 1) + map + "\x07\xFF");
    ASSERT_EQ(OpenPicture("m256.tga"), 0);
    EXPECT_EQ(ThePicture.map_bytes, 768);
    EXPECT_NE(ThePicture.use_map, 0);
    EXPECT_EQ(FetchPixel(0, 0), Rgb15Of(7 ^ 0x55, 255 - 7, 7));  // entry 7: byte 2 is red
    EXPECT_EQ(FetchPixel(1, 0), Rgb15Of(0xFF ^ 0x55, 0, 0xFF));

    // 257 entries: the ramp, and it is looked up (769 bytes is within the lookup limit).
    map += {char(1), char(2), char(3)};
    WriteBytes("m257.tga", TargaHeaderBytes(s, 2, 1, 257, 1) + map + "\x07\xC8");
    ASSERT_EQ(OpenPicture("m257.tga"), 0);
    EXPECT_EQ(ColorMap[3 * 200], 200);
    EXPECT_EQ(ColorMap[767], 255);
    EXPECT_EQ(FetchPixel(0, 0), Rgb15Of(7, 7, 7));
    EXPECT_EQ(FetchPixel(1, 0), Rgb15Of(200, 200, 200));

    // Entries from 1300 on (slot 3900): only 196 bytes fit below 4096; the pixels still read
    // from the right place, and a type 2 picture may carry a map it does not use.
    TargaLayout far = Layout(2, 24);
    far.map_first = 1300;
    std::string far_map(600, '\x11');
    WriteBytes("far.tga", TargaHeaderBytes(far, 1, 1, 200, 1).replace(7, 1, "\x18") + far_map + "\x10\x20\xFF");
    ColorMap[COLOR_MAP_BYTES - 1] = 0;
    ASSERT_EQ(OpenPicture("far.tga"), 0);
    EXPECT_EQ(ColorMap[3900], 0x11);
    EXPECT_EQ(ColorMap[COLOR_MAP_BYTES - 1], 0x11);
    EXPECT_EQ(FetchPixel(0, 0), 0x7C82);

    // Entries from 2000 on lie wholly past the buffer: nothing is stored.
    far.map_first = 2000;
    ColorMap[COLOR_MAP_BYTES - 1] = 0;
    WriteBytes("far2.tga", TargaHeaderBytes(far, 1, 1, 200, 1).replace(7, 1, "\x18") + far_map + "\x10\x20\xFF");
    ASSERT_EQ(OpenPicture("far2.tga"), 0);
    EXPECT_EQ(ColorMap[COLOR_MAP_BYTES - 1], 0);
    EXPECT_EQ(FetchPixel(0, 0), 0x7C82);

    // No colour map announced, but the length fields are honoured when skipping.
    WriteBytes("skip.tga", TargaHeaderBytes(far, 1, 1, 200, 0).replace(7, 1, "\x18") + far_map + "\x10\x20\xFF");
    ASSERT_EQ(OpenPicture("skip.tga"), 0);
    EXPECT_EQ(FetchPixel(0, 0), 0x7C82);

    // The lookup limit: a map of 1024 bytes is still applied, one of 1025 is not; type 9 always
    // is. A colour-mapped picture that announces no map skips the lengths and looks its
    // pixels up in what the buffer holds.
    struct Row {
        uint8_t type, cmap_type;
        uint16_t entries;
        bool use_map;
    } rows[] = {{1, 1, 1024, true}, {1, 1, 1025, false}, {9, 1, 1025, true}, {1, 0, 300, true}};
    for (const Row& r : rows) {
        TargaLayout one = Layout(r.type, 8, 8);
        std::string bytes = TargaHeaderBytes(one, 1, 1, r.entries, r.cmap_type).replace(7, 1, "\x08");
        bytes.append(r.entries, '\x33');
        bytes += r.type == 9 ? std::string("\x00\x05", 2) : std::string("\x05", 1);
        WriteBytes("lim.tga", bytes);
        std::memset(ColorMap, 0x44, 16);
        ASSERT_EQ(OpenPicture("lim.tga"), 0) << r.entries;
        EXPECT_EQ(ThePicture.use_map != 0, r.use_map) << int(r.type) << " " << r.entries;
        const uint16_t word = static_cast<uint16_t>(ColorMap[10] | ColorMap[11] << 8);
        EXPECT_EQ(FetchPixel(0, 0), r.use_map ? word : Rgb15Of(5, 5, 5)) << int(r.type) << " " << r.entries;
        if (r.cmap_type == 0) {
            EXPECT_EQ(word, 0x4444);  // the buffer as it was
        }
    }
}

// With the card in use: a picture that fits goes into the frame memory through the board
// loader, one that the loader refuses fails; without the card the same file opens.
TEST_F(TargaReader, BoardPathAndFileReader) {
    Settings.card_enabled = ON;
    RgbImage image = GradientImage(256, 200);
    Write("fit.icb", Layout(2, 16), image);
    ASSERT_EQ(OpenPicture("fit.icb"), 0);
    EXPECT_NE(PictureInBoard, 0);
    EXPECT_EQ(FetchPixel(255, 199), Rgb15Of(image.At(255, 199)[0], image.At(255, 199)[1], image.At(255, 199)[2]));

    Write("FIT16.TGA", Layout(2, 16), image);
    ASSERT_EQ(OpenPicture("fit16"), 0);  // the loader takes the file the probe read
    EXPECT_NE(PictureInBoard, 0);

    Write("fit24.tga", Layout(2, 24), image);
    EXPECT_EQ(OpenPicture("fit24.tga"), -1);
    WriteBytes("t32.tga", TargaHeaderBytes(Layout(32, 8), 4, 4, 0, 0) + std::string(64, '\0'));
    EXPECT_EQ(OpenPicture("t32.tga"), -1);  // the loader refuses it

    Settings.card_enabled = OFF;
    ASSERT_EQ(OpenPicture("fit24.tga"), 0);
    EXPECT_EQ(PictureInBoard, 0);
    EXPECT_EQ(FetchPixel(3, 4), Rgb15Of(image.At(3, 4)[0], image.At(3, 4)[1], image.At(3, 4)[2]));
}

// The fit test: 256 x 200 fits; one more column or row does not; PAL video fits 513 lines.
// A batch run opens an oversize picture without a question.
TEST_F(TargaReader, FitTestAndBatchRun) {
    Settings.card_enabled = ON;
    Settings.batch_run = ON;
    struct Row {
        int w, h;
        int16_t bottom;
        bool fits;
    } rows[] = {{256, 200, 199, true}, {257, 200, 199, false}, {256, 201, 199, false},
                {256, 513, 512, true}, {256, 514, 512, false}};
    for (const Row& r : rows) {
        FrameRect.bottom = r.bottom;
        Write("p.tga", Layout(2, 16), FewColorImage(r.w, r.h, 3));
        EXPECT_EQ(ProbePicture("p.tga"), r.fits ? Settings.card_enabled : 0) << r.w << "x" << r.h;
        EXPECT_EQ(KbdQueued(), 0);
        EXPECT_EQ(PictureRect.right, r.w - 1);
        EXPECT_EQ(PictureRect.bottom, r.h - 1);
    }
    FrameRect.bottom = 199;
    ASSERT_EQ(OpenPicture("p.tga"), 0);
    EXPECT_EQ(PictureInBoard, 0);
    EXPECT_EQ(PreviewMode, 0);
}

bool SameRect(const Rect& a, const Rect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The view geometry and the crop and spot-meter state after each way an open can end: reset to
// the picture and switched off when the open runs to its end (a refused header included),
// reset to the frame and left alone when the file cannot be read.
TEST_F(TargaReader, GeometryAndMarkersAfterAnOpen) {
    Write("wide.tga", Layout(2, 24), GradientImage(300, 100));
    WriteBytes("t32.tga", TargaHeaderBytes(Layout(32, 8), 40, 30, 0, 0) + std::string(64, '\0'));
    struct Row {
        const char* name;
        int result;
        Rect picture;
        bool final_steps;
    } rows[] = {
        {"wide.tga", 0, {0, 0, 299, 99}, true},
        {"t32.tga", -2, {0, 0, 39, 29}, true},
        {"missing.tga", -1, {0, 0, 255, 199}, false},
    };
    for (const Row& r : rows) {
        BaseScale = ViewScale = 3.0;
        CropRect = SpotRect = SampleRect = {1, 2, 3, 4};
        Settings.crop = Settings.spot_meter = ON;
        CropFrame.left = SpotFrame.left = 7;
        ASSERT_EQ(OpenPictureOnScreen(r.name), r.result) << r.name;
        EXPECT_EQ(BaseScale, 1.0) << r.name;
        EXPECT_EQ(ViewScale, 1.0) << r.name;
        EXPECT_TRUE(SameRect(PictureRect, r.picture)) << r.name;
        EXPECT_TRUE(SameRect(ViewRect, r.final_steps ? r.picture : FrameRect)) << r.name;
        EXPECT_TRUE(SameRect(SampleRect, ViewRect)) << r.name;
        EXPECT_TRUE(SameRect(WholeRect, r.final_steps ? r.picture : FrameRect)) << r.name;
        EXPECT_TRUE(SameRect(CropRect, WholeRect)) << r.name;
        EXPECT_TRUE(SameRect(SpotRect, CropRect)) << r.name;
        EXPECT_EQ(Settings.crop, r.final_steps ? OFF : ON) << r.name;
        EXPECT_EQ(Settings.spot_meter, r.final_steps ? OFF : ON) << r.name;
        EXPECT_EQ(CropFrame.left, r.final_steps ? -1 : 7) << r.name;
        EXPECT_EQ(SpotFrame.left, r.final_steps ? -1 : 7) << r.name;
    }
    // In preview the whole picture is scaled into the frame.
    Settings.card_enabled = ON;
    KbdPush(KeyWordForChar('y'));
    ASSERT_EQ(OpenPicture("wide.tga"), 0);
    const double s = 299.0 / 255;
    EXPECT_DOUBLE_EQ(BaseScale, s);
    EXPECT_TRUE(SameRect(WholeRect, {0, 0, int16_t(299 / s), int16_t(99 / s)}));
    EXPECT_EQ(WholeRect.bottom, 84);
    EXPECT_TRUE(SameRect(CropRect, WholeRect));
    EXPECT_TRUE(SameRect(ViewRect, {0, 0, 299, 99}));
}

// Whether an open ran to its end, where the control screen's part follows: with every result
// of the file reader and a loaded board, not after a refused probe, a Q or a failed board load.
TEST_F(TargaReader, EachWayAnOpenEndsSaysWhetherItReachedTheEnd) {
    Write("fit.tga", Layout(2, 16), GradientImage(256, 200));
    Write("fit24.tga", Layout(2, 24), GradientImage(256, 200));
    Write("big.tga", Layout(2, 24), GradientImage(300, 10));
    WriteBytes("t32.tga", TargaHeaderBytes(Layout(32, 8), 4, 4, 0, 0) + std::string(64, '\0'));
    struct Row {
        const char* name;
        int16_t card, selected;
        int key;  // the answer to the oversize question, 0 for none
        int result;
        int16_t reached_end;
    } rows[] = {
        {"fit24.tga", OFF, 0, 0, 0, ON},    // the file reader
        {"t32.tga", OFF, 0, 0, -2, ON},     // the reader refuses the header
        {"fit24.tga", OFF, -1, 0, -1, ON},  // the reader refuses without a selection
        {"missing.tga", OFF, 0, 0, -1, OFF},
        {"fit.tga", ON, 0, 0, 0, ON},       // the board
        {"fit24.tga", ON, 0, 0, -1, OFF},   // the board's loader refuses it
        {"big.tga", ON, 0, 'y', 0, ON},     // preview
        {"big.tga", ON, 0, 'q', -3, OFF},
    };
    for (const Row& r : rows) {
        Settings.card_enabled = r.card;
        SelectedPicture = r.selected;
        if (r.key) KbdPush(KeyWordForChar(static_cast<char>(r.key)));
        int16_t reached_end = r.reached_end ? OFF : ON;  // the other answer, to see it set
        EXPECT_EQ(OpenPicture(r.name, &reached_end), r.result) << r.name;
        EXPECT_EQ(reached_end, r.reached_end) << r.name << " card " << r.card << " selected " << r.selected;
        KbdFlush();
    }
}

// Q to the oversize question: -3, and the picture open before is still the one answered.
TEST_F(TargaReader, QuitAnswerKeepsThePreviousPicture) {
    RgbImage image = GradientImage(20, 10);
    Write("small.tga", Layout(2, 24), image);
    ASSERT_EQ(OpenPicture("small.tga"), 0);
    Settings.card_enabled = ON;
    Write("big.tga", Layout(2, 24), GradientImage(300, 10));
    KbdPush(KeyWordForChar('q'));
    EXPECT_EQ(OpenPicture("big.tga"), -3);
    EXPECT_EQ(PictureInBoard, Settings.card_enabled);
    PictureInBoard = OFF;
    EXPECT_EQ(FetchPixel(19, 9), Rgb15Of(image.At(19, 9)[0], image.At(19, 9)[1], image.At(19, 9)[2]));
    EXPECT_EQ(ThePicture.max_x, 19);
}

}  // namespace
