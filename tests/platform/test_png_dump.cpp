// PNG dumps of the PC's monitor and the card's monitor, drawn in this process: text cells
// with the 8 x 16 font, attributes, the hardware and mouse text cursors, every graphics
// mode through the adapter's colours at that moment, the card's frame memory; failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/card_hw.h"
#include "platform/fonts.h"
#include "platform/frontend/png_dump.h"
#include "platform/mouse.h"
#include "platform/video.h"
#include "support/run_viro.h"
#include "window/png_read.h"

namespace {

constexpr uint32_t BLACK = 0x000000, BLUE = 0x0000AA, WHITE = 0xFFFFFF, YELLOW = 0xFFFF55, GREY = 0xAAAAAA;

class PngDumpTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(LoadFonts()) << FontError();
        VideoInit();
        saved_card = std::make_unique<CardHardware>(Card);
    }
    void TearDown() override {
        Card = *saved_card;
        int16_t ax = 2, bx = 0, cx = 0, dx = 0;
        MouseInt33(ax, bx, cx, dx);
        MouseInstall(false);
        VideoInit();
    }
    PngPicture Dump() {
        std::string path = dir.File("screen.png");
        EXPECT_TRUE(WriteScreenPng(path.c_str()));
        return ReadPng(path);
    }
    // Every pixel of a text cell is the glyph's bit in fg, else bg.
    static bool CellShows(const PngPicture& p, int row, int col, uint8_t ch, uint32_t fg, uint32_t bg) {
        const Font& f = FontOfHeight(16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 8; ++x)
                if (p.At(col * 8 + x, row * 16 + y) != ((f.glyphs[ch][y] & (0x80 >> x)) ? fg : bg)) return false;
        return true;
    }
    TempDir dir;
    std::unique_ptr<CardHardware> saved_card;
};

TEST_F(PngDumpTest, TextCellsUseTheFontAndSixteenColoursOfBothHalves) {
    struct Cell { uint8_t ch, attr; uint32_t fg, bg; };
    const Cell cells[] = {
        {'A', 0x1E, YELLOW, BLUE},  {0xC4, 0x1F, WHITE, BLUE},  {0xB3, 0x2F, WHITE, 0x00AA00},
        {0x18, 0x70, BLACK, GREY},  {0x19, 0x0F, WHITE, BLACK}, {0xDB, 0x4C, 0xFF5555, 0xAA0000},
        {0xDA, 0xF0, BLACK, WHITE},  // bit 7 brightens the background; it does not blink
        {0xC9, 0x86, 0xAA5500, 0x555555},
    };
    for (int i = 0; i < 8; ++i) TextPutCell(3, 10 + i, cells[i].ch, cells[i].attr);
    PngPicture p = Dump();
    ASSERT_TRUE(p.ok);
    ASSERT_EQ(p.width, 640);
    ASSERT_EQ(p.height, 400);
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(CellShows(p, 3, 10 + i, cells[i].ch, cells[i].fg, cells[i].bg)) << "cell " << i;
    // Glyph shapes, independent of the font table: the full block fills its cell, the
    // horizontal line crosses it, the vertical line runs through every scan line.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(p.At(15 * 8 + x, 3 * 16 + y), 0xFF5555u);
    bool crossing = false;
    for (int y = 0; y < 16; ++y) {
        int lit = 0, vertical = 0;
        for (int x = 0; x < 8; ++x) {
            lit += p.At(11 * 8 + x, 3 * 16 + y) == WHITE;
            vertical += p.At(12 * 8 + x, 3 * 16 + y) == WHITE;
        }
        crossing = crossing || lit == 8;
        EXPECT_GT(vertical, 0) << "scan line " << y;
    }
    EXPECT_TRUE(crossing);
    EXPECT_TRUE(CellShows(p, 0, 1, ' ', GREY, BLACK));  // the power-on screen is grey on black
}

TEST_F(PngDumpTest, TheTextCursorTakesItsScanLinesInTheCellsForeground) {
    struct Shape { uint8_t start, end; int first, last; };  // last < first: no cursor
    const Shape shapes[] = {
        {13, 14, 13, 14}, {0, 15, 0, 15}, {12, 31, 12, 15}, {0x20 | 13, 14, 1, 0}, {14, 13, 1, 0},
    };
    for (const Shape& s : shapes) {
        TextPutCell(7, 20, ' ', 0x1E);
        TextSetCursor(7, 20);
        TextSetCursorShape(s.start, s.end);
        PngPicture p = Dump();
        ASSERT_TRUE(p.ok);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 8; ++x) {
                bool on = y >= s.first && y <= s.last;
                ASSERT_EQ(p.At(20 * 8 + x, 7 * 16 + y), on ? YELLOW : BLUE)
                    << "shape " << int(s.start) << "," << int(s.end) << " line " << y;
            }
    }
}

TEST_F(PngDumpTest, TheMouseTextCursorAppliesItsMasksToTheCellUnderThePointer) {
    MouseInstall(true);
    int16_t ax = 0, bx = 0, cx = 0, dx = 0;
    MouseInt33(ax, bx, cx, dx);
    ASSERT_EQ(ax, -1);
    TextPutCell(5, 10, 'Q', 0x1F);
    TextPutCell(6, 11, 'Z', 0x1F);
    ax = 10, bx = 0, cx = 0x0000, dx = 0x7F18;  // what the program sets: an arrow, white on grey
    MouseInt33(ax, bx, cx, dx);
    ax = 4, cx = 10 * 8 + 7, dx = 5 * 8 + 3;  // anywhere in the cell
    MouseInt33(ax, bx, cx, dx);
    TextSetCursorShape(0x20, 0);

    PngPicture hidden = Dump();  // the driver starts with its cursor hidden
    EXPECT_TRUE(CellShows(hidden, 5, 10, 'Q', WHITE, BLUE));
    ax = 1;
    MouseInt33(ax, bx, cx, dx);
    PngPicture shown = Dump();
    EXPECT_TRUE(CellShows(shown, 5, 10, 0x18, WHITE, GREY));
    EXPECT_TRUE(CellShows(shown, 6, 11, 'Z', WHITE, BLUE));

    ax = 10, bx = 0, cx = 0x77FF, dx = 0x7700;  // the driver's default: attribute inverted
    MouseInt33(ax, bx, cx, dx);
    ax = 4, cx = 11 * 8, dx = 6 * 8;
    MouseInt33(ax, bx, cx, dx);
    PngPicture inverted = Dump();
    // 1F5Ah AND 77FFh XOR 7700h = 605Ah: black on brown.
    EXPECT_TRUE(CellShows(inverted, 6, 11, 'Z', BLACK, 0xAA5500));
    EXPECT_TRUE(CellShows(inverted, 5, 10, 'Q', WHITE, BLUE));
}

TEST_F(PngDumpTest, MonochromeTextDecodesAttributesAsTheMonochromeAdapterDoes) {
    ASSERT_TRUE(VideoSetMode(7));
    TextSetCursorShape(0x20, 0);
    struct Case { uint8_t attr; uint32_t fg, bg; bool underline; };
    const Case cases[] = {
        {0x07, GREY, BLACK, false}, {0x0F, WHITE, BLACK, false}, {0x70, BLACK, GREY, false},
        {0x01, GREY, BLACK, true},  {0x09, WHITE, BLACK, true},  {0x00, BLACK, BLACK, false},
        {0x1F, WHITE, BLACK, false},  // colour backgrounds are black on this adapter
    };
    for (int i = 0; i < 7; ++i) TextPutCell(2, i, 0xDB, cases[i].attr);
    for (int i = 0; i < 7; ++i) TextPutCell(3, i, ' ', cases[i].attr);
    PngPicture p = Dump();
    ASSERT_TRUE(p.ok);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(p.At(i * 8 + 3, 2 * 16 + 5), cases[i].fg) << "attr " << int(cases[i].attr);
        EXPECT_EQ(p.At(i * 8 + 3, 3 * 16 + 5), cases[i].bg) << "attr " << int(cases[i].attr);
        EXPECT_EQ(p.At(i * 8 + 3, 3 * 16 + 14), cases[i].underline ? cases[i].fg : cases[i].bg) << "attr " << int(cases[i].attr);
    }
}

// Every graphics mode: the dump has the mode's resolution and shows pixel values in the
// colours the design gives each adapter.
TEST_F(PngDumpTest, EveryGraphicsModeAtItsResolutionThroughItsColours) {
    struct Mode { const char* name; int set; int w, h; uint8_t value; uint32_t rgb; };
    const Mode modes[] = {
        {"CGA 320x200", 0x04, 320, 200, 1, 0x00FFFF}, {"CGA 320x200 3", 0x04, 320, 200, 2, 0xFF00FF},
        {"CGA 640x200", 0x06, 640, 200, 1, WHITE},    {"Hercules", -1, 720, 348, 1, WHITE},
        {"EGA 320x200", 0x0D, 320, 200, 1, BLUE},     {"EGA 640x200", 0x0E, 640, 200, 6, 0xAA5500},
        {"EGA 640x350", 0x10, 640, 350, 15, WHITE},   {"VGA 640x480x16", 0x12, 640, 480, 9, 0x5454FC},
        {"VGA 320x200x256", 0x13, 320, 200, 40, 0xFC0000},
        {"Tseng 640x480", 0x2E, 640, 480, 7, 0xA8A8A8}, {"Tseng 800x600", 0x30, 800, 600, 31, 0xFCFCFC},
        {"Paradise 640x400", 0x5E, 640, 400, 255, BLACK}, {"Paradise 640x480", 0x5F, 640, 480, 1, 0x0000A8},
        {"Video7 640x400", 0x166, 640, 400, 20, 0x383838}, {"Video7 800x600", 0x169, 800, 600, 32, 0x0000FC},
    };
    for (const Mode& m : modes) {
        SCOPED_TRACE(m.name);
        if (m.set < 0) VideoSetHercules();
        else if (m.set > 0xFF) ASSERT_TRUE(VideoSetVideo7Mode(static_cast<uint8_t>(m.set & 0xFF)));
        else ASSERT_TRUE(VideoSetMode(static_cast<uint8_t>(m.set)));
        VideoPutPixel(m.w - 1, m.h - 1, m.value);
        VideoPutPixel(0, 0, m.value);
        PngPicture p = Dump();
        ASSERT_TRUE(p.ok);
        ASSERT_EQ(p.width, m.w);
        ASSERT_EQ(p.height, m.h);
        EXPECT_EQ(p.At(0, 0), m.rgb);
        EXPECT_EQ(p.At(m.w - 1, m.h - 1), m.rgb);
        EXPECT_EQ(p.At(1, 0), BLACK);
    }
}

TEST_F(PngDumpTest, PaletteChangesShowInTheNextDump) {
    // EGA: each palette register's rgbRGB bits give every component 85 per level.
    ASSERT_TRUE(VideoSetMode(0x10));
    for (int v = 0; v < 4; ++v) VideoPutPixel(v, 0, static_cast<uint8_t>(v));
    uint8_t regs[17] = {0x00, 0x24, 0x12, 0x09};
    VideoSetAllPaletteRegs(regs);
    PngPicture ega = Dump();
    EXPECT_EQ(ega.At(0, 0), BLACK);
    EXPECT_EQ(ega.At(1, 0), 0xFF0000u);
    EXPECT_EQ(ega.At(2, 0), 0x00FF00u);
    EXPECT_EQ(ega.At(3, 0), 0x0000FFu);
    regs[1] = 0x20;  // the small r bit alone: one level
    VideoSetAllPaletteRegs(regs);
    EXPECT_EQ(Dump().At(1, 0), 0x550000u);

    // VGA: the DAC's 6-bit components, 4 each.
    ASSERT_TRUE(VideoSetMode(0x13));
    VideoPutPixel(5, 5, 200);
    const uint8_t dac[3] = {63, 31, 1};
    VideoSetDacBlock(200, 1, dac);
    EXPECT_EQ(Dump().At(5, 5), Rgb(252, 124, 4));
    const uint8_t dark[3] = {0, 0, 10};
    VideoSetDacBlock(200, 1, dark);
    EXPECT_EQ(Dump().At(5, 5), Rgb(0, 0, 40));
}

TEST_F(PngDumpTest, TheCardMonitorShowsTheFrameBottomRowFirstInFifteenBitColour) {
    for (auto& row : Card.frame)
        for (uint16_t& w : row) w = 0;
    Card.frame[0][0] = 0x7C00;                       // red 31: bottom left
    Card.frame[199][255] = 0x8000 | 0x03E0;          // bit 15 is not colour: top right green
    Card.frame[10][20] = 16 << 10 | 8 << 5 | 1;      // widened by repeating the top bits
    Card.frame[230][0] = 0x7FFF;                     // past the monitor's 200 lines
    std::string path = dir.File("card.png");
    ASSERT_TRUE(WriteCardPng(path.c_str()));
    PngPicture p = ReadPng(path);
    ASSERT_TRUE(p.ok);
    ASSERT_EQ(p.width, 256);
    ASSERT_EQ(p.height, 200);
    EXPECT_EQ(p.At(0, 199), 0xFF0000u);
    EXPECT_EQ(p.At(255, 0), 0x00FF00u);
    EXPECT_EQ(p.At(20, 189), Rgb(132, 66, 8));
    for (int y = 0; y < 200; ++y) EXPECT_NE(p.At(0, y), WHITE);
}

TEST_F(PngDumpTest, AnUnwritablePathFailsCleanly) {
    std::string missing = dir.File("no/such/folder/x.png");
    EXPECT_FALSE(WriteScreenPng(missing.c_str()));
    EXPECT_FALSE(WriteCardPng(missing.c_str()));
    EXPECT_FALSE(std::filesystem::exists(missing));
    if (std::filesystem::exists("/dev/full")) {
        EXPECT_FALSE(WriteScreenPng("/dev/full"));  // a full disk is a failure, and the device stays
        EXPECT_TRUE(std::filesystem::exists("/dev/full"));
    }
    EXPECT_FALSE(WriteScreenPng(nullptr));
}

TEST_F(PngDumpTest, RenderTextScreenDrawsTheCellsEvenInAGraphicsMode) {
    ASSERT_TRUE(VideoSetMode(0x30));  // 800 x 600: larger than the text picture
    Video.chars[0][0] = 0xDB;
    Video.attrs[0][0] = 0x0E;
    std::vector<unsigned char> rgb(640 * 400 * 3 + 16, 0xA5);
    RenderTextScreen(rgb.data(), false);
    EXPECT_EQ(rgb[0], 255);
    EXPECT_EQ(rgb[1], 255);
    EXPECT_EQ(rgb[2], 85);
    for (size_t i = 640 * 400 * 3; i < rgb.size(); ++i) ASSERT_EQ(rgb[i], 0xA5) << "written past the picture";
}

}  // namespace
