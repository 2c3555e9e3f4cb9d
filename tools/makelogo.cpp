// Draws the VIRO title and writes the start-up logo pictures through the PCX toolkit:
// zedvga.pcx (320 x 200, 256 colours), zedega.pcx (640 x 200, 16 colours) and girlega.pcx,
// the 16-colour palette card whose colours the EGA logo is shown with.
//   makelogo [DIRECTORY]   (default: samples)
#include <cstdio>
#include <string>

#include "platform/fonts.h"
#include "platform/pcx_toolkit.h"
#include "platform/video.h"

namespace {

// Block letters, 5 cells by 7.
constexpr const char* LETTERS[4][7] = {
    {"X...X", "X...X", "X...X", "X...X", ".X.X.", ".X.X.", "..X.."},  // V
    {"XXXXX", "..X..", "..X..", "..X..", "..X..", "..X..", "XXXXX"},  // I
    {"XXXX.", "X...X", "X...X", "XXXX.", "X.X..", "X..X.", "X...X"},  // R
    {".XXX.", "X...X", "X...X", "X...X", "X...X", "X...X", ".XXX."},  // O
};

// The title: each letter cell cw x ch pixels, letters gap pixels apart, top-left at (x0, y0).
// shade(y) gives the colour of a letter pixel on row y; shadow is drawn offset by (dx, dy).
template <typename Shade>
void DrawTitle(int x0, int y0, int cw, int ch, int gap, int dx, int dy, uint8_t shadow, Shade shade) {
    for (int pass = 0; pass < 2; ++pass)
        for (int l = 0; l < 4; ++l)
            for (int r = 0; r < 7; ++r)
                for (int c = 0; c < 5; ++c) {
                    if (LETTERS[l][r][c] != 'X') continue;
                    int left = x0 + l * (5 * cw + gap) + c * cw, top = y0 + r * ch;
                    for (int y = 0; y < ch; ++y)
                        for (int x = 0; x < cw; ++x) {
                            if (pass == 0) VideoPutPixel(left + x + dx, top + y + dy, shadow);
                            else VideoPutPixel(left + x, top + y, shade(top + y - y0));
                        }
                }
}

void DrawText(int x0, int y0, const char* text, uint8_t color, int xscale) {
    const Font& f = FontOfHeight(8);
    for (int i = 0; text[i]; ++i)
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8 * xscale; ++x)
                if (f.glyphs[static_cast<uint8_t>(text[i])][y] & (0x80 >> (x / xscale)))
                    VideoPutPixel(x0 + (8 * i) * xscale + x, y0 + y, color);
}

int TextWidth(const char* text, int xscale) { return static_cast<int>(std::string(text).size()) * 8 * xscale; }

bool Save(const std::string& dir, const char* name, int type, int w, int h) {
    std::string path = dir + "/" + name;
    PcxSetDisplay(type);
    if (PcxSaveWindow(path.c_str(), 0, 0, w - 1, h - 1, 0) != PCX_OK) {
        std::fprintf(stderr, "makelogo: cannot write %s\n", path.c_str());
        return false;
    }
    std::printf("%s\n", path.c_str());
    return true;
}

constexpr const char* SUBTITLE = "TRUE COLOUR FOR THE PC ADAPTERS";

bool MakeVgaLogo(const std::string& dir) {
    VideoSetMode(0x13);
    uint8_t dac[256][3] = {};
    for (int i = 0; i < 64; ++i) {  // 0..63: the night-blue backdrop, dark at the top
        dac[i][0] = static_cast<uint8_t>(i / 6);
        dac[i][1] = static_cast<uint8_t>(i / 5);
        dac[i][2] = static_cast<uint8_t>(12 + i * 3 / 4);
    }
    for (int i = 0; i < 64; ++i) {  // 64..127: the letters, white gold to deep orange
        dac[64 + i][0] = 63;
        dac[64 + i][1] = static_cast<uint8_t>(60 - i * 5 / 8);
        dac[64 + i][2] = static_cast<uint8_t>(i < 16 ? 48 - 3 * i : 0);
    }
    for (int i = 0; i < 24; ++i) {  // 128..151: a rainbow strip
        int h = i * 6 / 24, f = (i * 6) % 24 * 63 / 24;
        const int rgb[6][3] = {{63, f, 0}, {63 - f, 63, 0}, {0, 63, f}, {0, 63 - f, 63}, {f, 0, 63}, {63, 0, 63 - f}};
        for (int c = 0; c < 3; ++c) dac[128 + i][c] = static_cast<uint8_t>(rgb[h][c]);
    }
    dac[252][0] = dac[252][1] = dac[252][2] = 4;   // shadow
    dac[253][0] = dac[253][1] = dac[253][2] = 40;  // small text
    dac[254][0] = dac[254][1] = dac[254][2] = 63;  // white
    VideoSetDacBlock(0, 256, &dac[0][0]);

    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) VideoPutPixel(x, y, static_cast<uint8_t>(y * 64 / 200));
    DrawTitle(39, 30, 10, 12, 14, 4, 4, 252, [](int y) { return static_cast<uint8_t>(64 + y * 63 / 83); });
    for (int x = 0; x < 240; ++x)
        for (int y = 132; y < 136; ++y) VideoPutPixel(40 + x, y, static_cast<uint8_t>(128 + x / 10));
    DrawText((320 - TextWidth(SUBTITLE, 1)) / 2, 148, SUBTITLE, 254, 1);
    DrawText((320 - TextWidth("CGA  EGA  VGA  SUPER-VGA  HERCULES", 1)) / 2, 166,
             "CGA  EGA  VGA  SUPER-VGA  HERCULES", 253, 1);
    return Save(dir, "zedvga.pcx", 8, 320, 200);
}

// The 16 colours of the EGA logo as palette register values (rgbRGB).
constexpr uint8_t EGA_REGS[17] = {
    0x00,  // 0 black
    0x01,  // 1 blue: backdrop
    0x09,  // 2 light blue
    0x08,  // 3 dark blue
    0x3E,  // 4 light yellow
    0x36,  // 5 yellow
    0x26,  // 6 orange
    0x24,  // 7 red-orange
    0x07,  // 8 light gray: small text
    0x38,  // 9 dark gray: shadow
    0x3F,  // 10 white
    0x04,  // 11 red
    0x02,  // 12 green
    0x03,  // 13 cyan
    0x05,  // 14 magenta
    0x3B,  // 15 light cyan
    0x00,  // border
};

bool MakeEgaPictures(const std::string& dir) {
    VideoSetMode(0x0E);
    VideoSetAllPaletteRegs(EGA_REGS);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 640; ++x) VideoPutPixel(x, y, y < 6 || y >= 194 ? 3 : 1);
    DrawTitle(78, 30, 20, 12, 28, 8, 4, 9, [](int y) { return static_cast<uint8_t>(4 + y * 4 / 84); });
    const uint8_t strip[6] = {11, 6, 5, 12, 13, 14};
    for (int x = 0; x < 480; ++x)
        for (int y = 132; y < 136; ++y) VideoPutPixel(80 + x, y, strip[x / 80]);
    DrawText((640 - TextWidth(SUBTITLE, 2)) / 2, 148, SUBTITLE, 10, 2);
    DrawText((640 - TextWidth("CGA  EGA  VGA  SUPER-VGA  HERCULES", 2)) / 2, 166,
             "CGA  EGA  VGA  SUPER-VGA  HERCULES", 8, 2);
    if (!Save(dir, "zedega.pcx", 3, 640, 200)) return false;

    // The palette card: the 16 colours as swatches, numbered.
    VideoClearRaster(0);
    for (int i = 0; i < 16; ++i) {
        int left = (i % 8) * 80, top = (i / 8) * 100;
        for (int y = 8; y < 80; ++y)
            for (int x = 8; x < 72; ++x) VideoPutPixel(left + x, top + y, static_cast<uint8_t>(i));
        char label[4];
        std::snprintf(label, sizeof label, "%d", i);
        DrawText(left + 8, top + 84, label, 10, 2);
    }
    return Save(dir, "girlega.pcx", 3, 640, 200);
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir = argc > 1 ? argv[1] : "samples";
    if (!LoadFonts()) {
        std::fprintf(stderr, "makelogo: %s\n", FontError());
        return 1;
    }
    VideoInit();
    bool ok = MakeVgaLogo(dir);
    ok = MakeEgaPictures(dir) && ok;
    return ok ? 0 : 1;
}
