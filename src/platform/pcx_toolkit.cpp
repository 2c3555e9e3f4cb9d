// The PCX toolkit: our own encoder and decoder of the published ZSoft PCX format (version 5,
// run-length encoded scan lines), working on the in-memory adapter.
#include "platform/pcx_toolkit.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/dos.h"
#include "platform/adapter_colors.h"
#include "platform/little_endian.h"
#include "platform/video.h"

uint8_t PcxPaletteBuffer[768];

namespace {

constexpr int MAX_RUN = 63;

int current_type = PCX_ERR_NODISPLAY;

// The palette-save hook: the buffer mirrors the colours the adapter shows, refreshed whenever
// the adapter's palette state differs from what the buffer was last made from.
uint8_t* hook_buffer = nullptr;
struct PaletteState {
    PixelKind kind;
    uint8_t regs[17];
    uint8_t dac[256][3];
};
PaletteState hook_seen;
bool hook_seen_valid = false;

bool IsVgaType(int type) {
    if (type < 0 || type >= PCX_DISPLAY_TYPES) return false;
    return type == 7 || PcxDisplays[type].colors == 256 || type == 10 || type == 14 || type == 18;
}

// The colours the screen shows for pixel values 0 .. n-1 (the rest of the 256 entries 0).
void ScreenColors(uint8_t* rgb) {
    std::memset(rgb, 0, 768);
    if (VideoIsText()) return;
    int n = Video.colors > 256 ? 256 : Video.colors;
    for (int i = 0; i < n; ++i) VideoColorOf(static_cast<uint8_t>(i), rgb + 3 * i);
}

void SyncHook() {
    if (!hook_buffer || VideoIsText()) return;
    PaletteState now;
    std::memset(&now, 0, sizeof now);
    now.kind = Video.kind;
    std::memcpy(now.regs, Video.palette_regs, sizeof now.regs);
    std::memcpy(now.dac, Video.dac, sizeof now.dac);
    if (hook_seen_valid && std::memcmp(&now, &hook_seen, sizeof now) == 0) return;
    hook_seen = now;
    hook_seen_valid = true;
    ScreenColors(hook_buffer);
}

// One plane's scan line, run-length encoded; runs never cross the line.
void EncodeLine(const uint8_t* line, int n, std::vector<uint8_t>* out) {
    int i = 0;
    while (i < n) {
        uint8_t v = line[i];
        int run = 1;
        while (i + run < n && run < MAX_RUN && line[i + run] == v) ++run;
        if (run > 1 || v >= 0xC0) out->push_back(static_cast<uint8_t>(0xC0 | run));
        out->push_back(v);
        i += run;
    }
}

// Reads the header from an open stream.
int ReadHeader(std::FILE* f, PcxHeader* h) {
    uint8_t b[PCX_HEADER_BYTES];
    if (std::fread(b, 1, sizeof b, f) != sizeof b) return PCX_ERR_FORMAT;
    h->manufacturer = b[0];
    h->version = b[1];
    h->encoding = b[2];
    h->bits = b[3];
    h->xmin = static_cast<int16_t>(Get16(b + 4));
    h->ymin = static_cast<int16_t>(Get16(b + 6));
    h->xmax = static_cast<int16_t>(Get16(b + 8));
    h->ymax = static_cast<int16_t>(Get16(b + 10));
    h->hres = static_cast<int16_t>(Get16(b + 12));
    h->vres = static_cast<int16_t>(Get16(b + 14));
    std::memcpy(h->palette, b + PCX_HEADER_PALETTE, 48);
    h->planes = b[65];
    h->bytes_per_line = Get16(b + 66);
    h->palette_info = Get16(b + 68);
    if (h->manufacturer != 0x0A || h->encoding != 1) return PCX_ERR_FORMAT;
    if (h->bits != 1 && h->bits != 2 && h->bits != 4 && h->bits != 8) return PCX_ERR_FORMAT;
    if (h->planes < 1 || h->planes > 4 || h->bits * h->planes > 8) return PCX_ERR_FORMAT;
    if (h->xmax < h->xmin || h->ymax < h->ymin) return PCX_ERR_FORMAT;
    long width = static_cast<long>(h->xmax) - h->xmin + 1;
    if (h->bytes_per_line < (width * h->bits + 7) / 8) return PCX_ERR_FORMAT;
    return PCX_OK;
}

}  // namespace

int PcxSetDisplay(int type) {
    SyncHook();
    if (type < 0 || type >= PCX_DISPLAY_TYPES) return PCX_ERR_TYPE;
    current_type = type;
    return PCX_OK;
}

int PcxGetDisplay() {
    SyncHook();
    return current_type;
}

int PcxGetPalette(uint8_t* buffer) {
    SyncHook();
    if (current_type < 0) return PCX_ERR_NODISPLAY;
    if (current_type == 0) {
        std::memset(buffer, 0, 768);
        std::memcpy(buffer, CGA_COLORS, sizeof CGA_COLORS);
        return PCX_OK;
    }
    if (current_type == 1) {
        std::memset(buffer, 0, 768);
        buffer[3] = buffer[4] = buffer[5] = 255;
        return PCX_OK;
    }
    if (!IsVgaType(current_type)) return PCX_ERR_TYPE;  // EGA and Hercules palettes cannot be read
    ScreenColors(buffer);
    return PCX_OK;
}

int PcxSaveWindow(const char* file, int left, int top, int right, int bottom, int page) {
    SyncHook();
    if (current_type < 0) return PCX_ERR_NODISPLAY;
    if (left < 0 || top < 0 || right < left || bottom < top || right > 32766 || bottom > 32766)
        return PCX_ERR_WINDOW;
    const PcxDisplayInfo& info = PcxDisplays[current_type];
    const int width = right - left + 1, height = bottom - top + 1;
    int bytes_per_line = (width * info.bits + 7) / 8;
    bytes_per_line += bytes_per_line & 1;  // ZSoft: scan lines of an even number of bytes

    std::FILE* f = DosSafeFopen(file);  // takes the name only when whole
    if (!f) return PCX_ERR_FILE;

    uint8_t h[PCX_HEADER_BYTES] = {};
    h[0] = 0x0A;  // ZSoft
    h[1] = 5;     // version 5: 256-colour palette at the end where the type has one
    h[2] = 1;     // run-length encoding
    h[3] = info.bits;
    Put16(h + 8, width - 1);
    Put16(h + 10, height - 1);
    Put16(h + 12, info.width);
    Put16(h + 14, info.height);
    uint8_t screen[768];
    ScreenColors(screen);
    uint8_t* map = h + PCX_HEADER_PALETTE;
    if (info.colors == 4) std::memcpy(map, CGA_COLORS, sizeof CGA_COLORS);
    else if (info.colors == 2) map[3] = map[4] = map[5] = 255;
    else std::memcpy(map, screen, 48);
    h[65] = info.planes;
    Put16(h + 66, bytes_per_line);
    Put16(h + 68, 1);  // colour
    Put16(h + 70, info.width);
    Put16(h + 72, info.height);
    bool ok = std::fwrite(h, 1, sizeof h, f) == sizeof h;

    std::vector<uint8_t> pixels(static_cast<size_t>(width));
    std::vector<uint8_t> line(static_cast<size_t>(bytes_per_line));
    std::vector<uint8_t> out;
    out.reserve(static_cast<size_t>(bytes_per_line) * info.planes * 2);
    const int mask = (1 << info.bits) - 1;
    for (int y = top; y <= bottom && ok; ++y) {
        VideoGetRow(left, y, width, pixels.data());
        out.clear();
        for (int p = 0; p < info.planes; ++p) {
            if (info.bits == 8) {
                std::memcpy(line.data(), pixels.data(), static_cast<size_t>(width));
                if (bytes_per_line > width) line[width] = 0;
            } else {
                std::memset(line.data(), 0, line.size());
                for (int x = 0; x < width; ++x) {
                    int v = (pixels[x] >> (p * info.bits)) & mask;
                    int bit = x * info.bits;
                    line[bit >> 3] |= static_cast<uint8_t>(v << (8 - info.bits - (bit & 7)));
                }
            }
            EncodeLine(line.data(), bytes_per_line, &out);
        }
        ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    }
    if (ok && info.colors == 256) {
        uint8_t marker = 0x0C;
        ok = std::fwrite(&marker, 1, 1, f) == 1 && std::fwrite(screen, 1, 768, f) == 768;
    }
    if (!ok) {
        DosSafeAbandonFile(f);
        return PCX_ERR_FILE;
    }
    return DosSafeCommitFile(f, false) == 0 ? PCX_OK : PCX_ERR_FILE;
}

int PcxReadHeader(const char* file, PcxHeader* header) {
    std::FILE* f = DosFopen(file, "rb");
    if (!f) return PCX_ERR_FILE;
    int r = ReadHeader(f, header);
    std::fclose(f);
    return r;
}

int PcxReadFilePalette(const char* file, uint8_t* buffer) {
    SyncHook();
    std::FILE* f = DosFopen(file, "rb");
    if (!f) return PCX_ERR_FILE;
    PcxHeader h;
    int r = ReadHeader(f, &h);
    if (r == PCX_OK && h.bits * h.planes == 8) {
        uint8_t tail[PCX_VGA_PALETTE_BYTES];
        if (std::fseek(f, -PCX_VGA_PALETTE_BYTES, SEEK_END) != 0 ||
            std::fread(tail, 1, sizeof tail, f) != sizeof tail || tail[0] != 0x0C || h.version < 5)
            r = PCX_ERR_FORMAT;
        else
            std::memcpy(buffer, tail + 1, 768);
    } else if (r == PCX_OK) {
        std::memset(buffer, 0, 768);
        std::memcpy(buffer, h.palette, 48);
    }
    std::fclose(f);
    return r;
}

// The file is patched in a copy that replaces it only when whole, like every file written.
int PcxPutFilePalette(const char* file, int type, const uint8_t* buffer) {
    SyncHook();
    if (type < 0 || type >= PCX_DISPLAY_TYPES) return PCX_ERR_TYPE;
    std::FILE* f = DosFopen(file, "rb");
    if (!f) return PCX_ERR_FILE;
    PcxHeader h;
    int r = ReadHeader(f, &h);
    std::vector<uint8_t> bytes;
    if (r == PCX_OK) {
        uint8_t chunk[65536];
        std::rewind(f);
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
        if (std::ferror(f)) r = PCX_ERR_FILE;
    }
    std::fclose(f);
    if (r != PCX_OK) return r;
    if (PcxDisplays[type].colors == 256) {
        if (bytes.size() < PCX_VGA_PALETTE_BYTES || bytes[bytes.size() - PCX_VGA_PALETTE_BYTES] != 0x0C)
            return PCX_ERR_FORMAT;
        std::memcpy(bytes.data() + bytes.size() - 768, buffer, 768);
    } else {
        std::memcpy(bytes.data() + PCX_HEADER_PALETTE, buffer, 48);
    }
    std::FILE* out = DosSafeFopen(file);
    if (!out) return PCX_ERR_FILE;
    if (std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) {
        DosSafeAbandonFile(out);
        return PCX_ERR_FILE;
    }
    return DosSafeCommitFile(out, false) == 0 ? PCX_OK : PCX_ERR_FILE;
}

int PcxSetPalette(const uint8_t* buffer) {
    SyncHook();
    if (current_type < 0) return PCX_ERR_NODISPLAY;
    const PcxDisplayInfo& info = PcxDisplays[current_type];
    uint8_t dac[768];
    if (IsVgaType(current_type)) {
        int n = info.colors;
        for (int i = 0; i < 3 * n; ++i) dac[i] = static_cast<uint8_t>(buffer[i] >> 2);
        VideoSetDacBlock(0, n, dac);
    } else if (info.colors == 16) {  // EGA: the nearest of the four levels per component, rgbRGB
        uint8_t regs[17] = {};
        for (int i = 0; i < 16; ++i) {
            int level[3];
            for (int c = 0; c < 3; ++c) level[c] = (buffer[3 * i + c] * 3 + 127) / 255;
            regs[i] = static_cast<uint8_t>(((level[0] & 2) ? 0x04 : 0) | ((level[0] & 1) ? 0x20 : 0) |
                                           ((level[1] & 2) ? 0x02 : 0) | ((level[1] & 1) ? 0x10 : 0) |
                                           ((level[2] & 2) ? 0x01 : 0) | ((level[2] & 1) ? 0x08 : 0));
        }
        VideoSetAllPaletteRegs(regs);
    } else {
        return PCX_ERR_TYPE;  // CGA and monochrome colours are fixed
    }
    SyncHook();
    return PCX_OK;
}

int PcxShowFile(const char* file, int x, int y) {
    SyncHook();
    std::FILE* f = DosFopen(file, "rb");
    if (!f) return PCX_ERR_FILE;
    PcxHeader h;
    int r = ReadHeader(f, &h);
    if (r != PCX_OK) {
        std::fclose(f);
        return r;
    }
    const int width = h.xmax - h.xmin + 1, height = h.ymax - h.ymin + 1;
    const size_t total = static_cast<size_t>(h.bytes_per_line) * h.planes;
    std::vector<uint8_t> line(total);
    const int mask = (1 << h.bits) - 1;
    int run = 0, value = 0;  // a run may go on into the next scan line
    for (int row = 0; row < height && y + row < Video.height; ++row) {
        for (size_t i = 0; i < total; ++i) {
            if (run == 0) {
                int c = std::getc(f);
                if (c == EOF) {  // a short file: the rest stays as it is
                    std::fclose(f);
                    return PCX_OK;
                }
                if ((c & 0xC0) == 0xC0) {
                    run = c & 0x3F;
                    int v = std::getc(f);
                    value = v == EOF ? 0 : v;
                    if (run == 0) {  // an empty run carries no byte
                        --i;
                        continue;
                    }
                } else {
                    run = 1;
                    value = c;
                }
            }
            line[i] = static_cast<uint8_t>(value);
            --run;
        }
        for (int i = 0; i < width && x + i < Video.width; ++i) {
            int v = 0;
            int bit = i * h.bits;
            for (int p = 0; p < h.planes; ++p) {
                uint8_t byte = line[static_cast<size_t>(p) * h.bytes_per_line + (bit >> 3)];
                v |= ((byte >> (8 - h.bits - (bit & 7))) & mask) << (p * h.bits);
            }
            VideoPutPixel(x + i, y + row, static_cast<uint8_t>(v));
        }
    }
    std::fclose(f);
    return PCX_OK;
}

void PcxInstallPaletteHook(uint8_t* buffer) {
    hook_buffer = buffer;
    hook_seen_valid = false;
    SyncHook();
}

void PcxRemovePaletteHook() {
    hook_buffer = nullptr;
    hook_seen_valid = false;
}

void PcxReset() {
    current_type = PCX_ERR_NODISPLAY;
    hook_buffer = nullptr;
    hook_seen = PaletteState{};
    hook_seen_valid = false;
    std::memset(PcxPaletteBuffer, 0, sizeof PcxPaletteBuffer);
}
