/*
 * Holds the state of an emulated PC display in the global Video: text cells, a raster of one byte
 * per pixel, palette registers, DAC and cursor. Mode calls go through Reset, which clears the
 * screen and loads the default colours; drawing calls then change cells or pixels, and
 * VideoColorOf turns a pixel value into RGB by the current pixel kind. Visible changes raise
 * Video.generation. Code that writes to the raster must also mark the bytes it touched, because
 * clearing and scrolling take the bytes outside the marked range to be zero. A ring of recent port
 * writes is kept separately.
 */
#include "platform/video.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/fonts.h"
#include "platform/adapter_colors.h"

VideoAdapter Video;
PortFile Ports = {0, 0, 0x63, {}, {}, true};

namespace {

constexpr uint8_t kStandardRegisters[17] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38,
                                            0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x00};

// The text attribute colours of a colour adapter.
constexpr uint8_t kTextColors[16][3] = {
    {0, 0, 0},       {0, 0, 170},    {0, 170, 0},    {0, 170, 170},  {170, 0, 0},    {170, 0, 170},
    {170, 85, 0},    {170, 170, 170}, {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
    {255, 85, 85},   {255, 85, 255}, {255, 255, 85}, {255, 255, 255},
};

constexpr size_t PORT_LOG = 4096;
PortWrite port_log[PORT_LOG];
// port_log_next is the slot for the coming write and wraps round; port_log_size stops growing at
// PORT_LOG.
size_t port_log_size = 0, port_log_next = 0;

// 3 and 1 are the highest pixel values of their kinds; the 256-colour modes use 15 like the
// 16-colour ones.
uint8_t teletype_color() {
    switch (Video.kind) {
        case PixelKind::Cga4: return 3;
        case PixelKind::Mono2: return 1;
        default: return 15;
    }
}

// The bytes of the raster that something may have written since they were last cleared: all
// others are known to be zero, so a mode set clears only this range. The raster starts zero,
// as static storage does; a few glyphs of progress text mark a few rows, not the raster.
size_t DirtyFrom = 0, DirtyTo = 0;  // [DirtyFrom, DirtyTo), empty when equal

// There is one range, not a list, so a mark also takes in the gap: [10, 20) and then [100, 110)
// give [10, 110). Marking too much only costs time; marking too little would leave old pixels
// behind after a clear.
void MarkRaster(size_t from, size_t to) {
    if (to > RASTER_MAX) to = RASTER_MAX;
    if (from >= to) return;
    // An empty range is replaced, not widened; widening from 0, 0 would mark everything up to the
    // new bytes.
    if (DirtyFrom == DirtyTo) {
        DirtyFrom = from;
        DirtyTo = to;
        return;
    }
    if (from < DirtyFrom) DirtyFrom = from;
    if (to > DirtyTo) DirtyTo = to;
}

// The first n bytes made zero.
void ClearRasterBytes(size_t n) {
    if (n > RASTER_MAX) n = RASTER_MAX;
    const size_t end = DirtyTo < n ? DirtyTo : n;
    if (DirtyFrom < end) std::memset(Video.raster + DirtyFrom, 0, end - DirtyFrom);
    // What lies past n stays marked for a later, larger mode: [100, 500) with n 300 clears bytes
    // 100 to 299 and leaves [300, 500).
    if (DirtyTo <= n) DirtyFrom = DirtyTo = 0;
    else if (DirtyFrom < n) DirtyFrom = n;
}

// The whole raster of the current mode may have changed (once per cell while rendering: the
// usual answer is that it is marked already).
void MarkWholeRaster() {
    const size_t n = static_cast<size_t>(Video.width) * static_cast<size_t>(Video.height);
    if (DirtyFrom == 0 && DirtyTo >= n) [[likely]] return;
    MarkRaster(0, n);
}

void ClearText() {
    for (int r = 0; r < TEXT_ROWS; ++r)
        for (int c = 0; c < TEXT_COLS; ++c) {
            Video.chars[r][c] = ' ';
            Video.attrs[r][c] = 0x07;
        }
    Video.cursor_row = Video.cursor_col = 0;
}

void Reset(uint8_t mode, PixelKind kind, int w, int h, int colors) {
    Video.bios_mode = mode;
    Video.kind = kind;
    Video.width = w;
    Video.height = h;
    Video.colors = colors;
    // Text modes pass 0 by 0 and so clear no raster bytes; old pixels stay marked until a graphics
    // mode covers them.
    ClearRasterBytes(static_cast<size_t>(w) * static_cast<size_t>(h));
    ClearText();
    if (kind == PixelKind::Text) {
        bool mono = mode == 7;
        Video.cursor_start = mono ? 11 : 13;
        Video.cursor_end = mono ? 12 : 14;
    }
    std::memcpy(Video.palette_regs, kStandardRegisters, sizeof kStandardRegisters);
    std::memcpy(Video.dac, VGA_BIOS_DAC, sizeof VGA_BIOS_DAC);
    ++Video.generation;
}

}  // namespace

void VideoInit() {
    // Only the exact value "mono" selects the monochrome adapter. The choice is kept in the 0x30
    // bits of equipment, which the mode calls test, so this has to run before them.
    const char* adapter = std::getenv("VIRO_ADAPTER");
    bool mono = adapter && std::strcmp(adapter, "mono") == 0;
    Video.equipment = mono ? 0x0030 : 0x0020;
    Reset(mono ? 7 : 3, PixelKind::Text, 0, 0, 0);
    port_log_size = port_log_next = 0;
}

// A refused mode returns false before Reset and leaves the screen as it was. Setting the current
// mode again clears it.
bool VideoSetMode(uint8_t mode) {
    bool mono = (Video.equipment & 0x30) == 0x30;
    switch (mode) {
        case 2: case 3: if (mono) return false; Reset(mode, PixelKind::Text, 0, 0, 0); return true;
        case 7: Reset(7, PixelKind::Text, 0, 0, 0); return true;
        default: break;
    }
    if (mono) return false;  // a monochrome adapter has only text and the Hercules page
    switch (mode) {
        case 0x04: Reset(mode, PixelKind::Cga4, 320, 200, 4); return true;
        case 0x06: Reset(mode, PixelKind::Mono2, 640, 200, 2); return true;
        case 0x0D: Reset(mode, PixelKind::Ega16, 320, 200, 16); return true;
        case 0x0E: Reset(mode, PixelKind::Ega16, 640, 200, 16); return true;
        case 0x10: Reset(mode, PixelKind::Ega16, 640, 350, 16); return true;
        case 0x12: Reset(mode, PixelKind::Vga16, 640, 480, 16); return true;
        case 0x13: Reset(mode, PixelKind::Vga256, 320, 200, 256); return true;
        case 0x2E: Reset(mode, PixelKind::Vga256, 640, 480, 256); return true;  // Tseng
        case 0x30: Reset(mode, PixelKind::Vga256, 800, 600, 256); return true;  // Tseng
        case 0x5E: Reset(mode, PixelKind::Vga256, 640, 400, 256); return true;  // Paradise
        case 0x5F: Reset(mode, PixelKind::Vga256, 640, 480, 256); return true;  // Paradise
        default: return false;
    }
}

bool VideoSetVideo7Mode(uint8_t bl) {
    if ((Video.equipment & 0x30) == 0x30) return false;
    switch (bl) {
        // bl itself becomes bios_mode; VideoSetMode does not accept these three numbers.
        case 0x66: Reset(bl, PixelKind::Vga256, 640, 400, 256); return true;
        case 0x67: Reset(bl, PixelKind::Vga256, 640, 480, 256); return true;
        case 0x69: Reset(bl, PixelKind::Vga256, 800, 600, 256); return true;
        default: return false;
    }
}

// Mode 7 together with a raster is the mark of the Hercules page, by which TextTeletype and the
// toolkit's PutCell know it.
void VideoSetHercules() { Reset(7, PixelKind::Mono2, 720, 348, 2); }

void VideoSetRasterExtents(int width, int height) {
    if (width < 0 || height < 0 || width * height > RASTER_MAX) return;
    Video.width = width;
    Video.height = height;
    // Pixels laid out for the old width would fall at other places under the new one, so the
    // raster starts blank. Pixel kind and colours stay.
    ClearRasterBytes(static_cast<size_t>(width) * static_cast<size_t>(height));
    ++Video.generation;
}

bool VideoIsText() { return Video.kind == PixelKind::Text; }
bool VideoModeIsColorText() { return Video.kind == PixelKind::Text && Video.bios_mode != 7; }

void VideoPutPixel(int x, int y, uint8_t value) {
    // As unsigned, a negative coordinate becomes a huge number, so one comparison rejects both
    // sides.
    if (static_cast<unsigned>(x) >= static_cast<unsigned>(Video.width) ||
        static_cast<unsigned>(y) >= static_cast<unsigned>(Video.height))
        return;
    const size_t at = static_cast<size_t>(y) * static_cast<size_t>(Video.width) + static_cast<size_t>(x);
    // The graphics modes have 2, 4, 16 or 256 colours, so colors - 1 is a bit mask: 0x1F in a
    // 16-colour mode is stored as 15.
    Video.raster[at] = static_cast<uint8_t>(value & (Video.colors - 1));
    MarkRaster(at, at + 1);
    ++Video.generation;
}

uint8_t VideoGetPixel(int x, int y) {
    if (static_cast<unsigned>(x) >= static_cast<unsigned>(Video.width) ||
        static_cast<unsigned>(y) >= static_cast<unsigned>(Video.height))
        return 0;
    return Video.raster[y * Video.width + x];
}

void VideoGetRow(int x0, int y, int count, uint8_t* out) {
    if (count <= 0) return;
    std::memset(out, 0, static_cast<size_t>(count));
    if (static_cast<unsigned>(y) >= static_cast<unsigned>(Video.height)) return;
    // The columns of the run that lie on the raster.
    const long first = x0 < 0 ? 0 : x0;
    const long last = static_cast<long>(x0) + count < Video.width ? static_cast<long>(x0) + count : Video.width;
    // Pixels off the raster keep the zero set above. At width 320, x0 -4 and count 10 give first 0
    // and last 6: six pixels go to out + 4, after four zeros.
    if (last > first)
        std::memcpy(out + (first - x0), Video.raster + static_cast<long>(y) * Video.width + first,
                    static_cast<size_t>(last - first));
}

uint8_t* VideoRasterRow(int y) {
    if (static_cast<unsigned>(y) >= static_cast<unsigned>(Video.height)) return nullptr;
    const size_t row = static_cast<size_t>(Video.width);
    // The row is marked before the caller writes, since later writes through the pointer cannot be
    // seen here. A clear or mode set drops the mark, so the pointer should be fetched again
    // afterwards. generation is not raised here; VideoTouch does that.
    MarkRaster(static_cast<size_t>(y) * row, static_cast<size_t>(y + 1) * row);
    return Video.raster + static_cast<long>(y) * Video.width;
}

void VideoClearRaster(uint8_t value) {
    const size_t n = static_cast<size_t>(Video.width) * static_cast<size_t>(Video.height);
    // Zero needs only the marked bytes cleared; another value fills the whole raster, which is
    // then marked.
    if (value == 0) {
        ClearRasterBytes(n);
    } else {
        std::memset(Video.raster, value, n);
        MarkRaster(0, n);
    }
    ++Video.generation;
}

void VideoSetAllPaletteRegs(const uint8_t regs[17]) {
    for (int i = 0; i < 17; ++i) Video.palette_regs[i] = regs[i] & 0x3F;
    ++Video.generation;
}

void VideoSetDacBlock(int first, int count, const uint8_t* rgb) {
    // Entries past 255 are dropped, and each level is cut to the DAC's six bits, 0 to 63.
    for (int i = 0; i < count && first + i < 256; ++i)
        for (int c = 0; c < 3; ++c) Video.dac[first + i][c] = rgb[3 * i + c] & 0x3F;
    ++Video.generation;
}

void VideoColorOf(uint8_t value, uint8_t rgb[3]) {
    switch (Video.kind) {
        case PixelKind::Cga4: std::memcpy(rgb, CGA_COLORS[value & 3], 3); return;
        case PixelKind::Mono2: rgb[0] = rgb[1] = rgb[2] = (value & 1) ? 255 : 0; return;
        case PixelKind::Ega16: {
            // With the standard registers, value 6 finds 0x14: red 2, green 1, blue 0, which makes
            // 170, 85, 0, the brown of the text colours.
            uint8_t reg = Video.palette_regs[value & 15];
            // rgbRGB: the capital bit is worth 2 levels, the small one 1.
            int r = ((reg >> 2) & 1) * 2 + ((reg >> 5) & 1);
            int g = ((reg >> 1) & 1) * 2 + ((reg >> 4) & 1);
            int b = (reg & 1) * 2 + ((reg >> 3) & 1);
            rgb[0] = static_cast<uint8_t>(85 * r);
            rgb[1] = static_cast<uint8_t>(85 * g);
            rgb[2] = static_cast<uint8_t>(85 * b);
            return;
        }
        case PixelKind::Vga16:
        case PixelKind::Vga256:
            // Six-bit levels times 4 reach 252, so full white is not quite 255.
            for (int c = 0; c < 3; ++c) rgb[c] = static_cast<uint8_t>(4 * Video.dac[value][c]);
            return;
        case PixelKind::Text: TextColorOf(value & 15, rgb); return;
    }
}

void TextColorOf(int color, uint8_t rgb[3]) {
    if (Video.kind == PixelKind::Text && Video.bios_mode == 7) {
        // Three levels: 0 is black, 1 to 7 give 170, and 8 to 15 give 255.
        uint8_t level = color == 0 ? 0 : (color & 8) ? 255 : 170;
        rgb[0] = rgb[1] = rgb[2] = level;
        return;
    }
    std::memcpy(rgb, kTextColors[color & 15], 3);
}

void TextScroll(int top, int left, int bottom, int right, int lines, uint8_t attr) {
    if (top < 0) top = 0;
    if (left < 0) left = 0;
    if (bottom > TEXT_ROWS - 1) bottom = TEXT_ROWS - 1;
    if (right > TEXT_COLS - 1) right = TEXT_COLS - 1;
    if (top > bottom || left > right) return;
    int height = bottom - top + 1;
    // With lines equal to the height no row has a source inside the area, so all of it is blanked.
    if (lines <= 0 || lines >= height) lines = height;
    // From the top down, because each row must be read as a source before it is overwritten.
    for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c) {
            int from = r + lines;
            if (from <= bottom) {
                Video.chars[r][c] = Video.chars[from][c];
                Video.attrs[r][c] = Video.attrs[from][c];
            } else {
                Video.chars[r][c] = ' ';
                Video.attrs[r][c] = attr;
            }
        }
    ++Video.generation;
}

void TextPutCell(int row, int col, uint8_t ch, uint8_t attr) {
    if (row < 0 || row >= TEXT_ROWS || col < 0 || col >= TEXT_COLS) return;
    Video.chars[row][col] = ch;
    Video.attrs[row][col] = attr;
    ++Video.generation;
}

void TextSetCursor(int row, int col) {
    if (row < 0 || row >= TEXT_ROWS || col < 0 || col >= TEXT_COLS) return;
    Video.cursor_row = row;
    Video.cursor_col = col;
    ++Video.generation;
}

void TextSetCursorShape(uint8_t start, uint8_t end) {
    Video.cursor_start = start;
    Video.cursor_end = end;
    ++Video.generation;
}

// 200 lines give 25 text rows, 480 lines give 30, and the Hercules page's 348 lines use the
// 14-line font.
int VideoCellHeight() { return Video.height <= 200 ? 8 : Video.height <= 350 ? 14 : 16; }

void VideoDrawGlyph(int row, int col, uint8_t ch, uint8_t fg, uint8_t bg) {
    int h = VideoCellHeight();
    const Font& f = FontOfHeight(h);
    for (int y = 0; y < h; ++y) {
        // The top bit is the leftmost pixel. VideoPutPixel clips and marks each one, so a glyph
        // may hang over the raster's edge.
        uint8_t bits = f.glyphs[ch][y];
        for (int x = 0; x < 8; ++x)
            VideoPutPixel(col * 8 + x, row * h + y, (bits & (0x80 >> x)) ? fg : bg);
    }
}

void TextTeletype(char c) {
    bool text = Video.kind == PixelKind::Text;
    if (!text && Video.bios_mode == 7) return;  // Hercules graphics: the BIOS writes into text memory
    int rows = text ? TEXT_ROWS : Video.height / VideoCellHeight();
    int cols = text ? TEXT_COLS : Video.width / 8;
    if (rows <= 0 || cols <= 0) return;
    int& r = Video.cursor_row;
    int& col = Video.cursor_col;
    // TextSetCursor allows any row of the text screen, while VideoSetRasterExtents can leave a
    // raster with fewer.
    if (r >= rows) r = rows - 1;
    auto line_feed = [&]() {
        if (r < rows - 1) {
            ++r;
            return;
        }
        if (text) {
            TextScroll(0, 0, TEXT_ROWS - 1, TEXT_COLS - 1, 1, Video.attrs[r][col < cols ? col : cols - 1]);
        } else {
            // The raster moves up a text row; only its written bytes carry anything to move.
            // Bytes past this mode's raster (a larger mode's) stay where they are.
            const size_t n = static_cast<size_t>(Video.width) * static_cast<size_t>(Video.height);
            const size_t shift = static_cast<size_t>(Video.width) * static_cast<size_t>(VideoCellHeight());
            // The marked range is split at n: the part inside this mode's raster moves, the part
            // beyond it only keeps its mark.
            const size_t from = std::min(DirtyFrom, n), to = std::min(DirtyTo, n);
            const size_t past_from = std::max(DirtyFrom, n), past_to = DirtyTo;
            size_t moved_from = 0, moved_to = 0;
            // At width 320 with 8-line cells, shift is 2560. Marked bytes [5120, 12800) move to
            // [2560, 10240), and [10240, 12800) is then zeroed. Bytes of the top text row have
            // nowhere to go and vanish.
            if (from < to) {
                moved_from = from > shift ? from - shift : 0;
                moved_to = to > shift ? to - shift : 0;
                if (moved_to > moved_from)
                    std::memmove(Video.raster + moved_from, Video.raster + moved_from + shift,
                                 moved_to - moved_from);
                const size_t stale = std::max(from, moved_to);  // written before, zero now
                std::memset(Video.raster + stale, 0, to - stale);
            }
            // The range is rebuilt from the two parts; MarkRaster ignores an empty one.
            DirtyFrom = DirtyTo = 0;
            MarkRaster(moved_from, moved_to);
            MarkRaster(past_from, past_to);
        }
    };
    switch (c) {
        case '\n': col = 0; line_feed(); break;  // the C library's text mode sends CR LF
        case '\r': col = 0; break;
        // Backspace only moves the cursor: the character stays, and column 0 does not lead back to
        // the row above.
        case '\b': if (col > 0) --col; break;
        case '\a': break;
        default:
            if (text) {
                // The attribute is left alone, so the text takes the colours already in the cell.
                Video.chars[r][col] = static_cast<uint8_t>(c);
            } else {
                VideoDrawGlyph(r, col, static_cast<uint8_t>(c), teletype_color(), 0);
            }
            // The wrap comes right after the last column, so a character in the bottom right cell
            // scrolls the screen at once.
            if (++col >= cols) {
                col = 0;
                line_feed();
            }
    }
    ++Video.generation;
}

void PortLogWrite(uint16_t port, uint8_t value) {
    port_log[port_log_next] = {port, value};
    port_log_next = (port_log_next + 1) % PORT_LOG;
    if (port_log_size < PORT_LOG) ++port_log_size;
}

void PortLogEnable(bool on) { Ports.log_enabled = on; }

size_t PortLogSize() { return port_log_size; }
PortWrite PortLogAt(size_t i) {
    // Index 0 is the oldest write: slot 0 until the ring is full, then the slot to be overwritten
    // next. i must be below PortLogSize().
    size_t first = port_log_size < PORT_LOG ? 0 : port_log_next;
    return port_log[(first + i) % PORT_LOG];
}
void PortLogClear() { port_log_size = port_log_next = 0; }
void VideoTouch() {
    // For writes made straight into the raster, whose extent is not known here.
    MarkWholeRaster();
    ++Video.generation;
}
