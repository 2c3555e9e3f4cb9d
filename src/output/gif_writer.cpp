// The GIF writer: GIF87a with one image and a global colour table, read back from the
// screen, compressed by the LZW encoder.
#include "output/gif_writer.h"

#include "control/settings.h"
#include "display/pixel_access.h"
#include "display/video_modes.h"
#include "output/lzw_encoder.h"
#include "output/output_guard.h"
#include "palette/palette_opt.h"
#include "platform/adapter_colors.h"
#include "platform/dos.h"
#include "platform/little_endian.h"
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
// Each mode's colour table holds its colours, and its code size their bits.
constexpr bool GifFormatsAgree() {
    for (int m = 0; m < DISPLAY_MODES; ++m) {
        const GifModeFormat& f = GIF_FORMATS[m];
        if (f.colors != DisplayModes[m].colors || 1 << f.code_size != f.colors || (f.packed & 7) + 1 != f.code_size)
            return false;
    }
    return true;
}
static_assert(GifFormatsAgree());


GifEncoder Encoder;  // 150 KB of tables and output: kept out of the stack

void Put16(std::FILE* f, int v) {
    uint8_t b[2];
    ::Put16(b, static_cast<unsigned>(v));
    std::fwrite(b, 1, 2, f);
}

}  // namespace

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
    const GifModeFormat& fmt = GIF_FORMATS[IsDisplayMode(mode) ? mode : VGA_320X200X256];

    std::fwrite("GIF87a", 1, 6, f);
    Put16(f, width);
    Put16(f, height);
    uint8_t descriptor[3] = {fmt.packed, 0, 0};
    std::fwrite(descriptor, 1, 3, f);
    if (fmt.colors == 4) {
        std::fwrite(CGA_COLORS, 1, sizeof CGA_COLORS, f);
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
    static uint8_t row[32768];
    for (int y = top; y <= Screen.max_y; ++y) {
        ReadPixelRow(0, static_cast<int16_t>(y), width, row);
        GifAddPixels(&Encoder, row, width);
    }
    GifFinishImage(&Encoder);
    std::fputc(';', f);
    // A file cut short (a full disk) is a failure, not a saved picture: it never takes the name.
    return DosSafeCommitFile(f, false) == 0 ? 0 : -1;
}
