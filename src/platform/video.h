// The video adapter of the virtual PC: BIOS modes, the 80 x 25 text screen, the graphics
// raster of the current mode, palette registers, the VGA DAC, ports and the equipment word.
// Everything is in memory; the front end shows it.
#pragma once
#include <cstdint>
#include <cstddef>

enum class PixelKind : uint8_t {
    Text,     // text mode: no raster
    Cga4,     // BIOS mode 4: fixed colours black, cyan, magenta, white
    Mono2,    // BIOS mode 6 and Hercules: black and white
    Ega16,    // modes 0Dh, 0Eh, 10h: through the 16 palette registers (rgbRGB, 85 per level)
    Vga16,    // mode 12h: pixel value is the DAC index
    Vga256,   // mode 13h and the super-VGA modes: DAC index
};

constexpr int TEXT_ROWS = 25;
constexpr int TEXT_COLS = 80;
constexpr int RASTER_MAX = 800 * 600;

struct VideoAdapter {
    uint8_t bios_mode;          // current BIOS video mode number
    PixelKind kind;
    int width, height;          // raster extents (0 in text mode)
    int colors;                 // pixel values are kept modulo this
    uint8_t raster[RASTER_MAX]; // row-major, width bytes per row
    uint8_t chars[TEXT_ROWS][TEXT_COLS];
    uint8_t attrs[TEXT_ROWS][TEXT_COLS];
    int cursor_row, cursor_col;
    uint8_t cursor_start, cursor_end;  // scan lines; cursor_start bit 5 hides it
    uint8_t palette_regs[17];   // 16 palette registers and the border
    uint8_t dac[256][3];        // 6-bit components
    uint16_t equipment;         // INT 11h word
    uint32_t generation;        // bumped on every change, so front ends redraw only then
};

extern VideoAdapter Video;

void VideoInit();                    // power-on: text mode (3, or 7 on a monochrome machine)
// BIOS set mode (AH = 0): text 2, 3, 7; graphics 4, 6, 0Dh, 0Eh, 10h, 12h, 13h; super-VGA
// 2Eh, 30h (Tseng), 5Eh, 5Fh (Paradise). Clears the screen, reloads the default DAC and the
// standard palette registers. Returns false for a mode this adapter does not have.
bool VideoSetMode(uint8_t mode);
bool VideoSetVideo7Mode(uint8_t bl); // AX = 6F05h with BL = 66h, 67h, 69h
void VideoSetHercules();             // Hercules graphics 720 x 348 (BIOS data area claims mode 7)
void VideoSetRasterExtents(int width, int height);  // keep the raster at these extents (cleared)
bool VideoIsText();
bool VideoModeIsColorText();

// Pixels of the raster; out-of-range positions are ignored on write and read as 0.
void VideoPutPixel(int x, int y, uint8_t value);
uint8_t VideoGetPixel(int x, int y);
// `count` pixels of row y from column x0, as VideoGetPixel gives them (0 outside the raster).
void VideoGetRow(int x0, int y, int count, uint8_t* out);
// Row y of the raster for direct stores of values already within the mode's colours, or null
// when the row is outside it; VideoTouch afterwards.
uint8_t* VideoRasterRow(int y);
void VideoClearRaster(uint8_t value);

// Palette services (INT 10h AX = 1002h, 1012h).
void VideoSetAllPaletteRegs(const uint8_t regs[17]);
void VideoSetDacBlock(int first, int count, const uint8_t* rgb);  // 3 bytes per register, 6-bit
// The 8-bit colour a pixel value shows in the current mode.
void VideoColorOf(uint8_t value, uint8_t rgb[3]);
// The 8-bit colour of text attribute colour 0..15.
void TextColorOf(int color, uint8_t rgb[3]);

// Text screen services (INT 10h).
void TextScroll(int top, int left, int bottom, int right, int lines, uint8_t attr);  // lines 0: blank
void TextPutCell(int row, int col, uint8_t ch, uint8_t attr);
void TextSetCursor(int row, int col);
void TextSetCursorShape(uint8_t start, uint8_t end);
void TextTeletype(char c);           // the BIOS teletype: console output on the screen
// Graphics modes: the character cell's height (8 in 200-line modes, 14 in 350-line, else
// 16) and one character drawn into the raster at a 0-based cell.
int VideoCellHeight();
void VideoDrawGlyph(int row, int col, uint8_t ch, uint8_t fg, uint8_t bg);

// Ports. Writes are recorded (the last 4096) so that tests can check register protocols;
// the program turns the record off, since the pixel paths write ports for every pixel.
struct PortFile {
    uint8_t seq_index, gc_index, misc_output;
    uint8_t seq[256], gc[256];
    bool log_enabled;
};
extern PortFile Ports;
void PortLogWrite(uint16_t port, uint8_t value);
inline void PortOut(uint16_t port, uint8_t value) {
    if (Ports.log_enabled) PortLogWrite(port, value);
    switch (port) {
        case 0x3C4: Ports.seq_index = value; break;
        case 0x3C5: Ports.seq[Ports.seq_index] = value; break;
        case 0x3CE: Ports.gc_index = value; break;
        case 0x3CF: Ports.gc[Ports.gc_index] = value; break;
        case 0x3C2: Ports.misc_output = value; break;
        default: break;
    }
}
inline uint8_t PortIn(uint16_t port) {
    switch (port) {
        case 0x3C5: return Ports.seq[Ports.seq_index];
        case 0x3CF: return Ports.gc[Ports.gc_index];
        case 0x3CC: return Ports.misc_output;
        default: return 0xFF;
    }
}
struct PortWrite { uint16_t port; uint8_t value; };
size_t PortLogSize();
PortWrite PortLogAt(size_t i);
void PortLogClear();
void PortLogEnable(bool on);

void VideoTouch();  // note a change made directly in Video (the raster included)
