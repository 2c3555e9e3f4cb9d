/*
 * Exercises the board code against a simulated card that the tests can inspect: Board holds the
 * configuration, Card the registers, control byte and frame memory, and a log records the port
 * writes in order. The first tests parse the ICB and ICBSET strings into Board and check that
 * InitBoard turns the result into an exact sequence of writes. The later ones go through banked
 * frame memory, video control and the loading of picture files, and each of them calls InitBoard
 * first. All three suites use the same fixture under alias names, and the log accumulates until a
 * test clears it.
 */
#include <vector>

#include "picture/picture_env.h"

namespace {

using BoardConfig = PictureTest;

// Puts back the defaults before each row. The parsers change only the fields their text names, so
// values from one row would otherwise carry over into the next.
void ResetBoardConfig() {
    Board.base_port = 0x3A8;
    Board.window_segment = 0xA000;
    Board.x_offset = Board.y_offset = 0;
    Board.mode = 0;
    Board.control_bit7 = 1;
    Board.cv = 0x46;
    Board.hs = 0xF3;
}

TEST_F(BoardConfig, IcbSwitchGroups) {
    struct Row {
        const char* text;
        uint16_t port, segment;
    } rows[] = {
        {nullptr, 0x3A8, 0xA000},
        {"IIII XXIX XIXI", 0x3A8, 0xA000},      // v = 13 and v = 10, given explicitly
        {"iiii iiii iiii", 0x208, 0x0000},
        {"\t1 1 1 1\t1111 I I I X", 0x3E8, 0x1000},  // blanks and tabs before a character skipped
        {"IIIIXIII", 0x308, 0xA000},             // the third group missing
        {"IIIIXII", 0x3A8, 0xA000},              // ends inside the second group
        {"IIII", 0x3A8, 0xA000},
        {"", 0x3A8, 0xA000},
    };
    for (const Row& r : rows) {
        ResetBoardConfig();
        ReadIcbVariable(r.text);
        EXPECT_EQ(Board.base_port, r.port) << (r.text ? r.text : "(unset)");
        EXPECT_EQ(Board.window_segment, r.segment) << (r.text ? r.text : "(unset)");
    }
}

TEST_F(BoardConfig, IcbsetLetters) {
    struct Row {
        const char* text;
        // C fills the low seven bits of cv: C50 is 50 * 127 / 100 = 63, or 0x3F, and in "C100 V"
        // the V adds bit 7. H fills the low five bits of hs, so H100 turns 0xF3 into 0xFF while
        // the top three bits, which belong to S, stay.
        uint8_t cv, hs;
        // Offsets are signed 16-bit, so 99999 wraps to 34463 and is then read as -31073.
        int16_t x, y;
        uint16_t mode;
    } rows[] = {
        {"C50", 0x3F, 0xF3, 0, 0, 0},
        {"c101", 0x46, 0xF3, 0, 0, 0},           // out of range: ignored
        {"C-1", 0x46, 0xF3, 0, 0, 0},
        {"C100 V", 0xFF, 0xF3, 0, 0, 0},
        {"H100", 0x46, 0xFF, 0, 0, 0},
        {"H0 S0", 0x46, 0x00, 0, 0, 0},
        {"S50", 0x46, 0x73, 0, 0, 0},            // 50 * 7 / 100 = 3 in bits 5-7
        {"X-8 Y12", 0x46, 0xF3, -8, 12, 0},
        {"x 7y\t-3", 0x46, 0xF3, 7, -3, 0},
        {"X--5", 0x46, 0xF3, 0, 0, 0},           // dashes without digits right after: 0
        {"X -", 0x46, 0xF3, 0, 0, 0},
        {"Xa", 0x46, 0xF3, 0, 0, 0},             // no number can start: X changes nothing
        {"N", 0x46, 0xF3, 0, 0, 2},
        {"N3", 0x46, 0xF3, 0, 0, 3},
        {"N ", 0x46, 0xF3, 0, 0, 0},             // a blank starts a number worth 0
        {"N2 I", 0x46, 0xF3, 0, 0, 0},
        {"I5", 0x46, 0xF3, 0, 0, 5},
        {"Q*C50!", 0x3F, 0xF3, 0, 0, 0},         // other characters skipped
        {"X99999", 0x46, 0xF3, int16_t(99999 - 65536 * 1), 0, 0},  // read as a 16-bit integer
    };
    for (const Row& r : rows) {
        ResetBoardConfig();
        ReadIcbsetVariable(r.text);
        EXPECT_EQ(Board.cv, r.cv) << r.text;
        EXPECT_EQ(Board.hs, r.hs) << r.text;
        EXPECT_EQ(Board.x_offset, r.x) << r.text;
        EXPECT_EQ(Board.y_offset, r.y) << r.text;
        EXPECT_EQ(Board.mode, r.mode) << r.text;
        // No letter in these rows may touch this field, so it keeps the 1 from the reset.
        EXPECT_EQ(Board.control_bit7, 1) << r.text;
    }
}

std::vector<CardPortWrite> PortLog() {
    std::vector<CardPortWrite> v;
    for (size_t i = 0; i < CardPortLogSize(); ++i) v.push_back(CardPortLogAt(i));
    return v;
}

// The expected register programme for a base port and offsets.
std::vector<CardPortWrite> Programme(uint16_t base, int x, int y, int mode, uint8_t hs, uint8_t cv) {
    // The control byte goes out before any register is programmed.
    std::vector<CardPortWrite> v = {{base, 0xCF}};
    // Pairs of register number and value, in the order they must be written. The offsets move the
    // picture by shifting registers 0, 1, 16 and 17 for x and 2, 3, 6 and 7 for y.
    const int regs[][2] = {{20, mode & 3}, {18, 0},       {19, 3},       {2, 40 - y},   {3, 240 - y},
                           {0, x + 88},    {1, x + 344},  {16, x + 88},  {17, x + 344}, {4, 0},
                           {5, 1},         {6, 240 - y},  {7, 241 - y},  {8, 0},        {9, 2},
                           {10, 4},        {11, 260},     {12, 352},     {13, 354},     {14, 4},
                           {15, 260}};
    for (const auto& r : regs) {
        uint16_t value = static_cast<uint16_t>(r[1]);
        v.push_back({uint16_t(base + 7), uint8_t(r[0])});
        // A register takes nine bits: the low byte goes to base + 5 when bit 8 is clear and to
        // base + 4 when it is set. 344 is 0x158, so 0x58 goes to base + 4. A negative value
        // follows the same rule: -12 is 0xFFF4, so 0xF4 goes to base + 4.
        v.push_back({uint16_t(base + ((value & 0x100) ? 4 : 5)), uint8_t(value & 0xFF)});
    }
    // Both bytes are expected twice in a row, and the log comparison fails if either repeat is
    // dropped.
    v.push_back({uint16_t(base + 2), hs});
    v.push_back({uint16_t(base + 2), hs});
    v.push_back({uint16_t(base + 3), cv});
    v.push_back({uint16_t(base + 3), cv});
    return v;
}

void ExpectLog(const std::vector<CardPortWrite>& expected) {
    std::vector<CardPortWrite> got = PortLog();
    // The sizes must match before the loop indexes both lists. A fatal failure here leaves only
    // this helper, and the calling test carries on.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].port, expected[i].port) << "write " << i;
        EXPECT_EQ(got[i].value, expected[i].value) << "write " << i;
    }
}

TEST_F(BoardConfig, InitBoardWritesTheRegistersInOrder) {
    EXPECT_EQ(InitBoard(), 0);
    ExpectLog(Programme(0x3A8, 0, 0, 0, 0xF3, 0x46));
    // The simulated register holds the whole 344, so the ninth bit carried by the choice of port
    // has arrived.
    EXPECT_EQ(Card.registers[1], 344);
    EXPECT_EQ(Card.control, 0xCF);

    setenv("ICB", "IIII IIII XIXI", 1);
    setenv("ICBSET", "X-8 Y4 C50 N", 1);
    // Without clearing, the writes of the first InitBoard would still stand at the front of the
    // log.
    CardPortLogClear();
    EXPECT_EQ(InitBoard(), 0);
    ExpectLog(Programme(0x208, -8, 4, 2, 0xF3, 0x3F));
    EXPECT_EQ(Card.registers[0], 80);
    EXPECT_EQ(Card.registers[1], 336);

    // Offsets that take a value below zero still write its low nine bits' byte.
    setenv("ICBSET", "X-100", 1);
    CardPortLogClear();
    InitBoard();
    // The new ICBSET no longer has Y, C or N, and those settings are back at their defaults:
    // InitBoard starts from the defaults each time instead of adding to the last configuration.
    // ICB is still set, so the port stays 0x208.
    ExpectLog(Programme(0x208, -100, 0, 0, 0xF3, 0x46));
    unsetenv("ICB");
    unsetenv("ICBSET");
    // Run once more with both variables gone, so that the global board state is back at its
    // defaults.
    InitBoard();
}

using FrameMemory = PictureTest;

TEST_F(FrameMemory, BanksAndAddressing) {
    InitBoard();
    WriteFramePixel(5, 130, 0x1234);
    // The low two control bits select the bank: 3 for rows 0 to 127 and 2 for rows 128 to 255.
    EXPECT_EQ(Card.control & 3, 2);
    // A row takes 512 bytes and a pixel two. Row 130 is row 2 of its bank, so the offset is 2 *
    // 512 + 2 * 5 = 1034.
    EXPECT_EQ(CardWindowRead(Board.window_segment, 1034), 0x1234);  // 2 * 512 + 2 * 5 in bank 2
    EXPECT_EQ(Card.frame[130][5], 0x1234);
    WriteFramePixel(7, 3, 0x0042);
    EXPECT_EQ(Card.control & 3, 3);
    EXPECT_EQ(Card.frame[3][7], 0x0042);
    EXPECT_EQ(Card.control & ~3, 0xCC);  // the other control bits are kept

    // Rows of 256 and more address bank 2 again, modulo 128.
    WriteFramePixel(9, 300, 0x0777);
    // 300 % 128 is 44, and row 44 of bank 2 is frame row 172. Row 428 leaves the same remainder
    // and reaches the same pixel.
    EXPECT_EQ(Card.frame[172][9], 0x0777);
    EXPECT_EQ(ReadFramePixel(9, 172), 0x0777);
    EXPECT_EQ(ReadFramePixel(9, 428), 0x0777);

    InvertFramePixel(9, 172);
    // All sixteen bits flip, including the top one, so a second call restores the pixel exactly.
    EXPECT_EQ(Card.frame[172][9], 0xF888);
    InvertFramePixel(9, 172);
    EXPECT_EQ(Card.frame[172][9], 0x0777);
}

TEST_F(FrameMemory, FillAndVideoControl) {
    InitBoard();
    Card.frame[0][0] = 1;
    Card.frame[255][255] = 2;
    CardPortLogClear();
    FillFrame(0x5A5A);
    // Rows 127 and 128 lie on either side of the bank boundary.
    for (int y : {0, 127, 128, 255})
        for (int x : {0, 255}) EXPECT_EQ(Card.frame[y][x], 0x5A5A);
    std::vector<CardPortWrite> log = PortLog();
    // Only the two bank selections are port writes, bank 3 and then bank 2. The pixels go through
    // the memory window and leave no trace in the log.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].value & 3, 3);
    EXPECT_EQ(log[1].value & 3, 2);

    LiveVideo();
    EXPECT_EQ(Card.control, 0xCA);
    EXPECT_TRUE(CardIsLive());
    CardPortLogClear();
    TriggerGrab();
    ASSERT_EQ(CardPortLogSize(), 1u);
    EXPECT_EQ(CardPortLogAt(0).port, 0x3A9);
    EXPECT_EQ(CardPortLogAt(0).value, 0);
    Freeze();
    // Live and frozen differ in bit 2 alone: 0xCA has it clear, 0xCE has it set. Both keep bank 2,
    // the last one the fill selected.
    EXPECT_EQ(Card.control, 0xCE);
    EXPECT_FALSE(CardIsLive());
    ShutDownBoard();
    EXPECT_EQ(Card.control, 0xCC);
}

using BoardLoader = PictureTest;

TEST_F(BoardLoader, TrueColorFillsRowsAndStopsAt200) {
    InitBoard();
    for (int h : {200, 240}) {
        // Refilled for each height, so the untouched rows below 200 can be recognised and nothing
        // remains of the previous load.
        FillFrame(0x7FFF);
        RgbImage image = GradientImage(256, h);
        Write("tc.icb", Layout(2, 16), image);
        ASSERT_EQ(LoadBoardFile("tc.icb"), 0);
        for (int y : {0, 127, 128, 199})
            for (int x : {0, 100, 255}) {
                const uint8_t* c = image.At(x, y);
                ASSERT_EQ(Card.frame[y][x], Rgb15Of(c[0], c[1], c[2])) << h << " at " << x << "," << y;
            }
        EXPECT_EQ(Card.frame[200][0], 0x7FFF);  // rows beyond 200 are not loaded
        EXPECT_EQ(Card.frame[239][5], 0x7FFF);
    }
    // 15-bit and a narrow picture (several rows per chunk; the rest of the frame row kept).
    FillFrame(0);
    RgbImage narrow = GradientImage(100, 150);
    TargaLayout s = Layout(2, 15);
    s.descriptor = 1;
    Write("n.icb", s, narrow);
    ASSERT_EQ(LoadBoardFile("n.icb"), 0);
    EXPECT_EQ(Card.frame[149][99], Rgb15Of(narrow.At(99, 149)[0], narrow.At(99, 149)[1], narrow.At(99, 149)[2]));
    // The column just past the 100-pixel picture keeps the fill value.
    EXPECT_EQ(Card.frame[149][100], 0);
}

TEST_F(BoardLoader, ColorMappedIsPlacedAtItsOrigin) {
    InitBoard();
    FillFrame(0);
    RgbImage image = FewColorImage(30, 120, 20);
    TargaLayout mapped = Layout(1, 8, 16);
    mapped.x_origin = 10;
    mapped.y_origin = 20;
    Write("m.icb", mapped, image);
    ASSERT_EQ(LoadBoardFile("m.icb"), 0);
    // With an origin of 20, picture rows 107 and 108 land on frame rows 127 and 128, so the load
    // has to change banks between them.
    for (int y : {0, 107, 108, 119})
        for (int x : {0, 29}) {
            const uint8_t* c = image.At(x, y);
            ASSERT_EQ(Card.frame[20 + y][10 + x], Rgb15Of(c[0], c[1], c[2])) << x << "," << y;
        }
    EXPECT_EQ(Card.frame[19][10], 0);
    EXPECT_EQ(Card.frame[20][9], 0);
    // The same picture as 16-bit true colour appears at 0, 0.
    TargaLayout tc = Layout(2, 16);
    tc.x_origin = 10;
    tc.y_origin = 20;
    Write("t.icb", tc, image);
    ASSERT_EQ(LoadBoardFile("t.icb"), 0);
    EXPECT_EQ(Card.frame[0][0], Rgb15Of(image.At(0, 0)[0], image.At(0, 0)[1], image.At(0, 0)[2]));
}

// Colour-map entries past the 256-entry table are read and dropped; the pixels after them
// are still found.
TEST_F(BoardLoader, ColorTableBounded) {
    InitBoard();
    TargaLayout s = Layout(1, 8, 16);
    // Entries run from 250 to 269: the first six fill 250 to 255 and the other fourteen have no
    // place in the table.
    s.map_first = 250;
    std::string bytes = TargaHeaderBytes(s, 3, 1, 20, 1);
    // Low byte first, each entry is 0x1000 plus its number counted from 1. Pixel 0xFA therefore
    // reads 0x1001 and pixel 0xFF, the last entry that fits, reads 0x1006.
    for (int e = 0; e < 20; ++e) bytes += {char(e + 1), char(0x10)};
    bytes += std::string("\xFA\xFF\x00", 3);
    WriteBytes("b.icb", bytes);
    ASSERT_EQ(LoadBoardFile("b.icb"), 0);
    EXPECT_EQ(Card.frame[0][0], 0x1001);
    EXPECT_EQ(Card.frame[0][1], 0x1006);
}

TEST_F(BoardLoader, NamesAndRefusals) {
    InitBoard();
    RgbImage image = FewColorImage(8, 8, 2);
    Write("A.ICB", Layout(2, 16), image);
    Write("b.vda", Layout(2, 16), image);
    Write("c.tga", Layout(2, 16), image);
    EXPECT_EQ(LoadBoardFile("a"), 0);  // ".icb" appended, found case-insensitively
    EXPECT_EQ(LoadBoardFile("b"), 0);  // then ".vda"
    // ".tga" is not among the extensions tried, so a bare name fails although the same file loads
    // under its full name.
    EXPECT_EQ(LoadBoardFile("c"), -1);
    EXPECT_EQ(LoadBoardFile("c.tga"), 0);
    EXPECT_EQ(LoadBoardFile("missing.icb"), -1);

    // These files exist but have a layout the loader does not take, which is -2, where a name that
    // is not found gives -1. Types 9 and 10 are the run-length forms, refused even at depths that
    // load uncompressed.
    struct Row {
        const char* name;
        TargaLayout layout;
    } refused[] = {
        {"t24.icb", Layout(2, 24)}, {"t32.icb", Layout(2, 32)}, {"map24.icb", Layout(10, 16)},
        {"g.icb", Layout(3, 8)},    {"m9.icb", Layout(9, 8, 16)},
    };
    for (const Row& r : refused) {
        Write(r.name, r.layout, image);
        EXPECT_EQ(LoadBoardFile(r.name), -2) << r.name;
    }
    TargaLayout top = Layout(2, 16);
    top.descriptor = 0x20;  // top-left origin
    Write("top.icb", top, image);
    EXPECT_EQ(LoadBoardFile("top.icb"), -2);
    TargaLayout map_desc = Layout(1, 8, 16);
    // A colour-mapped file is refused for the same descriptor value that a 15-bit true-colour file
    // may carry.
    map_desc.descriptor = 1;
    Write("md.icb", map_desc, image);
    EXPECT_EQ(LoadBoardFile("md.icb"), -2);
    // A width of 0 could not be staged in chunks.
    WriteBytes("w0.icb", TargaHeaderBytes(Layout(2, 16), 0, 10, 0, 0) + std::string(100, '\1'));
    EXPECT_EQ(LoadBoardFile("w0.icb"), -2);
    WriteBytes("w0m.icb", TargaHeaderBytes(Layout(1, 8, 16), 0, 10, 2, 1) + std::string(100, '\1'));
    EXPECT_EQ(LoadBoardFile("w0m.icb"), -2);
}

// Writes past the frame's right edge or bottom stay inside the frame memory.
TEST_F(BoardLoader, PlacementOutsideTheFrameStaysInMemory) {
    InitBoard();
    RgbImage image = FewColorImage(200, 300, 5);
    TargaLayout s = Layout(1, 8, 16);
    // Both origins are far past the 256 by 256 frame and too large for a signed 16-bit number.
    s.x_origin = 60000;
    s.y_origin = 65000;
    Write("far.icb", s, image);
    EXPECT_EQ(LoadBoardFile("far.icb"), 0);
    // 5000 pixels by 3 rows at two bytes each is exactly the 30000 bytes supplied, so the file is
    // complete and only its width exceeds the frame.
    WriteBytes("wide.icb", TargaHeaderBytes(Layout(2, 16), 5000, 3, 0, 0) + std::string(30000, '\2'));
    EXPECT_EQ(LoadBoardFile("wide.icb"), 0);
}

}  // namespace
