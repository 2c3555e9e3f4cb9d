// The GIF writer: GIF87a with one image and a global colour table, read back from the
// screen, compressed by the classic LZW encoder with a 5003-slot hashed string table.
#include "output/gif_writer.h"

#include <cstring>

#include "control/settings.h"
#include "display/pixel_access.h"
#include "display/video_modes.h"
#include "output/output_guard.h"
#include "palette/palette_opt.h"
#include "platform/dos.h"
#include "render/render_driver.h"

namespace {

struct GifModeFormat {
    uint8_t packed;       // logical screen descriptor
    int16_t colors;       // global colour table entries
    uint8_t image_last;   // image descriptor's last byte
    uint8_t code_size;    // LZW minimum code size as asked (1 becomes 2)
};
//                                       packed colours last size
constexpr GifModeFormat GIF_FORMATS[DISPLAY_MODES] = {
    {0x91, 4, 1, 2},    // 0  CGA 320 x 200: the fixed CGA colours
    {0x80, 2, 0, 1},    // 1  CGA 640 x 200: black and white
    {0x93, 16, 3, 4},   // 2  EGA: ColorRecords 0..15
    {0x93, 16, 3, 4},   // 3
    {0x93, 16, 3, 4},   // 4
    {0xF7, 256, 7, 8},  // 5  VGA 256: CurrentPalette
    {0x93, 16, 3, 4},   // 6  VGA 640 x 480 x 16: ColorRecords 0..15
    {0xF7, 256, 7, 8},  // 7  super-VGA
    {0xF7, 256, 7, 8},  // 8
    {0xF7, 256, 7, 8},  // 9
    {0x80, 2, 0, 1},    // 10 Hercules: black and white
};

constexpr uint8_t CGA_TABLE[4][3] = {{0, 0, 0}, {0, 255, 255}, {255, 0, 255}, {255, 255, 255}};

GifEncoder Encoder;  // 30 KB of string table: kept out of the stack

void ResetTable(GifEncoder* e) {
    e->width = e->min_code_size + 1;
    e->clear_code = 1 << e->min_code_size;
    e->end_code = e->clear_code + 1;
    e->next_free = e->clear_code + 2;
    e->limit = 1 << e->width;
    std::memset(e->table, 0, sizeof e->table);
}

void WriteCode(GifEncoder* e, int code) {
    int k = e->bit_position >> 3;
    int o = e->bit_position & 7;
    if (k >= 254) {  // a full sub-block: 254 or 255 bytes
        uint8_t count = static_cast<uint8_t>(k);
        std::fwrite(&count, 1, 1, e->out);
        std::fwrite(e->buffer, 1, static_cast<size_t>(k), e->out);
        e->buffer[0] = e->buffer[k];
        e->bit_position = o;
        k = 0;
    }
    if (o > 0) {
        uint32_t v = static_cast<uint32_t>(code) << o;
        e->buffer[k] = static_cast<uint8_t>(e->buffer[k] | (v & 0xFF));
        e->buffer[k + 1] = static_cast<uint8_t>(v >> 8);
        e->buffer[k + 2] = static_cast<uint8_t>(v >> 16);
    } else {
        e->buffer[k] = static_cast<uint8_t>(code);
        e->buffer[k + 1] = static_cast<uint8_t>(code >> 8);
    }
    e->bit_position += e->width;
}

void Put16(std::FILE* f, int v) {
    uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
    std::fwrite(b, 1, 2, f);
}

}  // namespace

int GifStartImage(GifEncoder* e, std::FILE* out, int min_code_size) {
    if (min_code_size == 1) min_code_size = 2;
    if (min_code_size < 2 || min_code_size > 9) return -3;
    e->out = out;
    e->min_code_size = min_code_size;
    ResetTable(e);
    uint8_t m = static_cast<uint8_t>(min_code_size);
    std::fwrite(&m, 1, 1, out);
    e->bit_position = 0;
    WriteCode(e, e->clear_code);
    e->prefix = -1;
    return 0;
}

void GifAddPixel(GifEncoder* e, uint8_t c) {
    if (e->prefix < 0) {
        e->prefix = c;
        return;
    }
    int i = ((c << 5) ^ e->prefix) % GIF_TABLE_SLOTS;
    int d = 1;
    // The probe sequence need not reach every slot; a lookup that finds neither its string
    // nor a free slot in a full cycle ends the table with a clear code instead of looping.
    for (int probes = 0;; ++probes) {
        GifSlot& s = e->table[i];
        bool give_up = probes >= GIF_TABLE_SLOTS;
        if (s.code == 0 || give_up) {
            WriteCode(e, e->prefix);
            int code = e->next_free;
            if (code <= GIF_MAX_CODE && !give_up) {
                s.prefix = static_cast<uint16_t>(e->prefix);
                s.code = static_cast<uint16_t>(code);
                s.pixel = c;
                ++e->next_free;
            }
            bool reset = false;
            if (code == e->limit) {
                if (e->width == 12) {
                    WriteCode(e, e->clear_code);
                    ResetTable(e);
                    reset = true;
                } else {
                    ++e->width;
                    e->limit <<= 1;
                }
            }
            if (give_up && !reset) {
                WriteCode(e, e->clear_code);
                ResetTable(e);
            }
            e->prefix = c;
            return;
        }
        if (s.prefix == e->prefix && s.pixel == c) {
            e->prefix = s.code;
            return;
        }
        i += d;
        d += 2;
        while (i >= GIF_TABLE_SLOTS) i -= GIF_TABLE_SLOTS;
    }
}

void GifFinishImage(GifEncoder* e) {
    if (e->prefix >= 0) WriteCode(e, e->prefix);
    WriteCode(e, e->end_code);
    if (e->bit_position > 0) {
        int n = (e->bit_position + 7) / 8;
        const uint8_t* p = e->buffer;
        if (n == 256) {  // one count byte holds at most 255
            uint8_t count = 255;
            std::fwrite(&count, 1, 1, e->out);
            std::fwrite(p, 1, 255, e->out);
            p += 255;
            n = 1;
        }
        uint8_t count = static_cast<uint8_t>(n);
        std::fwrite(&count, 1, 1, e->out);
        std::fwrite(p, 1, static_cast<size_t>(n), e->out);
    }
    uint8_t terminator = 0;
    std::fwrite(&terminator, 1, 1, e->out);
}

int SaveGif(const char* name) {
    // Mode 4's row loop ends with the cursor at row -1: the region starts at row 0 at the earliest.
    const int top = RenderCursor.row < 0 ? 0 : RenderCursor.row;
    const int width = RenderCursor.x < 0 ? 0 : RenderCursor.x;
    const int height = Screen.max_y - top + 1 < 0 ? 0 : Screen.max_y - top + 1;
    // Nothing drawn yet (a save request before the first cell): no decoder reads a GIF of no
    // pixels, so none is written and the caller hears of the failure.
    if (width == 0 || height == 0) return -1;
    if (OutputWouldReplacePicture(name)) return -1;
    std::FILE* f = DosSafeFopen(name);
    if (!f) return -1;

    const int mode = Settings.display_mode;
    const GifModeFormat& fmt = GIF_FORMATS[mode >= 0 && mode < DISPLAY_MODES ? mode : 5];

    std::fwrite("GIF87a", 1, 6, f);
    Put16(f, width);
    Put16(f, height);
    uint8_t descriptor[3] = {fmt.packed, 0, 0};
    std::fwrite(descriptor, 1, 3, f);
    if (fmt.colors == 4) {
        std::fwrite(CGA_TABLE, 1, sizeof CGA_TABLE, f);
    } else if (fmt.colors == 2) {
        static constexpr uint8_t mono[6] = {0, 0, 0, 255, 255, 255};
        std::fwrite(mono, 1, sizeof mono, f);
    } else if (fmt.colors == 16) {
        for (int i = 0; i < 16; ++i) {
            uint8_t rgb[3] = {static_cast<uint8_t>(ColorRecords[i].red * 4),
                              static_cast<uint8_t>(ColorRecords[i].green * 4),
                              static_cast<uint8_t>(ColorRecords[i].blue * 4)};
            std::fwrite(rgb, 1, 3, f);
        }
    } else {
        for (int i = 0; i < 256; ++i) {
            uint8_t rgb[3] = {static_cast<uint8_t>(CurrentPalette[i][0] * 4),
                              static_cast<uint8_t>(CurrentPalette[i][1] * 4),
                              static_cast<uint8_t>(CurrentPalette[i][2] * 4)};
            std::fwrite(rgb, 1, 3, f);
        }
    }
    uint8_t image[10] = {0x2C, 0, 0, 0, 0,
                         static_cast<uint8_t>(width), static_cast<uint8_t>(width >> 8),
                         static_cast<uint8_t>(height), static_cast<uint8_t>(height >> 8), fmt.image_last};
    std::fwrite(image, 1, sizeof image, f);

    int r = GifStartImage(&Encoder, f, fmt.code_size);
    if (r != 0) {
        DosSafeAbandonFile(f);
        return r;
    }
    for (int y = top; y <= Screen.max_y; ++y)
        for (int x = 0; x < width; ++x)
            GifAddPixel(&Encoder, static_cast<uint8_t>(ReadPixel(static_cast<int16_t>(x), static_cast<int16_t>(y))));
    GifFinishImage(&Encoder);
    std::fputc(';', f);
    // A file cut short (a full disk) is a failure, not a saved picture: it never takes the name.
    return DosSafeCommitFile(f, false) == 0 ? 0 : -1;
}
