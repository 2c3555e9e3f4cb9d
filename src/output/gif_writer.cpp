// The GIF writer: GIF87a with one image and a global colour table, read back from the
// screen, compressed by the LZW encoder.
#include "output/gif_writer.h"

#include "display/pixel_access.h"
#include "output/lzw_encoder.h"
#include "output/output_guard.h"
#include "platform/dos.h"
#include "platform/little_endian.h"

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


GifEncoder Encoder;  // some 430 KB of tables and output: kept out of the stack

void Put16(std::FILE* f, int v) {
    uint8_t b[2];
    ::Put16(b, static_cast<unsigned>(v));
    std::fwrite(b, 1, 2, f);
}

}  // namespace

int SaveGif(const OutputPicture& picture) {
    static uint8_t row[32768];  // the widest region a 16-bit width gives
    const ScreenRegion& r = picture.region;
    // Nothing drawn yet (a save request before the first cell): no decoder reads a GIF of no
    // pixels, so none is written and the caller hears of the failure.
    if (r.width <= 0 || r.height <= 0) return -1;
    if (OutputWouldReplacePicture(picture.file)) return -1;
    std::FILE* f = DosSafeFopen(picture.file);
    if (!f) return -1;

    const int mode = ModeIndex(picture.mode);
    const GifModeFormat& fmt = GIF_FORMATS[IsDisplayMode(mode) ? mode : VGA_320X200X256];

    std::fwrite("GIF87a", 1, 6, f);
    Put16(f, r.width);
    Put16(f, r.height);
    uint8_t descriptor[3] = {fmt.packed, 0, 0};
    std::fwrite(descriptor, 1, 3, f);
    std::fwrite(picture.color_table, 3, static_cast<size_t>(fmt.colors), f);
    uint8_t image[10] = {0x2C, 0, 0, 0, 0,
                         static_cast<uint8_t>(r.width), static_cast<uint8_t>(r.width >> 8),
                         static_cast<uint8_t>(r.height), static_cast<uint8_t>(r.height >> 8), fmt.image_last};
    std::fwrite(image, 1, sizeof image, f);

    int result = GifStartImage(&Encoder, f, fmt.code_size);
    if (result != 0) {
        DosSafeAbandonFile(f);
        return result;
    }
    for (int y = r.top; y < r.top + r.height; ++y) {
        ReadPixelRow(r.left, static_cast<int16_t>(y), r.width, row);
        GifAddPixels(&Encoder, row, r.width);
    }
    GifFinishImage(&Encoder);
    std::fputc(';', f);
    // A file cut short (a full disk) is a failure, not a saved picture: it never takes the name.
    return DosSafeCommitFile(f, false) == 0 ? 0 : -1;
}
