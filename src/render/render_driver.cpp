// The render driver: view, toolkit display type, pixel-value map and colour cache around
// the mode renderer of the selected display mode.
#include "render/render_driver.h"

#include <cstring>

#include "control/settings.h"
#include "palette/vga_dac.h"
#include "picture/capture.h"
#include "picture/targa.h"
#include "platform/pcx_toolkit.h"
#include "platform/toolkit.h"
#include "render/error_diffusion.h"
#include "render/row_renderers.h"
#include "render/view_geometry.h"
#include "display/text_services.h"

RenderCursorRecord RenderCursor;
uint16_t PixelValueMap[256] = {
#define R16(b) b, b + 1, b + 2, b + 3, b + 4, b + 5, b + 6, b + 7, \
               b + 8, b + 9, b + 10, b + 11, b + 12, b + 13, b + 14, b + 15
    R16(0), R16(16), R16(32), R16(48), R16(64), R16(80), R16(96), R16(112),
    R16(128), R16(144), R16(160), R16(176), R16(192), R16(208), R16(224), R16(240),
#undef R16
};

namespace {

// Modes whose pixels are always written unshuffled.
bool IdentityMap(int mode) {
    switch (mode) {
        case CGA_320X200: case CGA_640X200_BW: case VGA_320X200X256: case SVGA_640X400:
        case HERCULES_720X348: return true;
        case EGA_640X350: case VGA_640X480X16: return Settings.color_option == OPTIMIZE_PALETTE;
        default: return false;
    }
}

}  // namespace

const RowCount* PlanPictureRows(int height, uint8_t* wanted) {
    const Rect view = ViewRect, crop = CropRect, spot = SpotRect, sample = SampleRect;
    const double scale = ViewScale;
    // The open ends with the crop and the spot meter on the whole picture; the rendering then
    // prepares the view as RenderPicture does.
    ResetViewRect();
    ResetCropRect();
    SpotFromCrop();
    PrepareView();
    if (Settings.view_size == 2) ViewScale /= StampFraction;
    // The palette pass's samples are counted as the rows are decoded; only the rendering's are kept.
    const RowCount* count = PlanPaletteCount(PaletteCountOf(Settings.display_mode), SampleRect, height, wanted);
    for (int sy = FrameRect.top; sy <= FrameRect.bottom; ++sy) {
        const int y = MapToPicture(0, static_cast<int16_t>(sy));
        if (y >= 0 && y < height) wanted[y] |= ROW_KEPT;
    }
    ViewRect = view;
    CropRect = crop;
    SpotRect = spot;
    SampleRect = sample;
    ViewScale = scale;
    return count;
}

int16_t RenderPicture() {
    const int mode = Settings.display_mode;
    FlushKeys();
    ResetViewRect();
    PrepareView();
    if (Settings.view_size == 2) ViewScale /= StampFraction;

    int type = PcxDisplayType(mode, Settings.expanded_vga);
    if (type >= 0) PcxSetDisplay(type);

    uint16_t saved_map[16];
    std::memcpy(saved_map, PixelValueMap, sizeof saved_map);
    if (IdentityMap(mode))
        for (int i = 0; i < 16; ++i) PixelValueMap[i] = static_cast<uint16_t>(i);

    ClearColorCache();

    int16_t result = 0;
    if (IsDisplayMode(mode)) result = ModeRenderer(mode);

    if (IsVgaMode(mode) && Settings.color_option == VGA_SAVE_DAC) SavePaletteWithPrompt();

    std::memcpy(PixelValueMap, saved_map, sizeof saved_map);

    FlushKeys();
    ShowMouse();
    ResetMouse();
    HideMouse();
    return result;
}
