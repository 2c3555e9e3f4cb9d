#include "control/go_command.h"

#include "control/save_by_format.h"
#include "control/settings.h"
#include "control/startup.h"
#include "display/program_hooks.h"
#include "display/text_services.h"
#include "output/pik_writer.h"
#include "palette/palette_adjust.h"
#include "picture/targa.h"
#include "platform/console.h"
#include "platform/frontend.h"
#include "platform/keycodes.h"
#include "platform/toolkit.h"
#include "render/error_diffusion.h"
#include "render/render_driver.h"
#include "render/view_geometry.h"
#include "ui/browser.h"
#include "ui/control_screen.h"
#include "ui/crop_spot.h"
#include "ui/input_loop.h"
#include "ui/output_name.h"

namespace {
constexpr int GO_X = 69 * 8, GO_Y = 22 * 8;

struct AdjustmentKey {
    uint8_t scan;
    int16_t hue, saturation, value;
};
constexpr AdjustmentKey AdjustmentKeys[] = {
    {SCAN_F1, -1, 0, 0},
    {SCAN_F2, +1, 0, 0},
    {SCAN_ALT_F1, -24, 0, 0},
    {SCAN_ALT_F2, +24, 0, 0},
    {SCAN_F3, 0, -1, 0},
    {SCAN_F4, 0, +1, 0},
    {SCAN_ALT_F3, 0, -99, 0},
    {SCAN_ALT_F4, 0, +99, 0},
    {SCAN_F5, 0, 0, -1},
    {SCAN_F6, 0, 0, +1},
    {SCAN_ALT_F5, 0, 0, -99},
    {SCAN_ALT_F6, 0, 0, +99},
};
constexpr uint8_t SCAN_NEGATIVE = SCAN_F7;
constexpr uint8_t SCAN_RESTORE = SCAN_F10;

}  // namespace

bool PaletteAdjustmentKey(uint8_t scan) {
    for (const AdjustmentKey& k : AdjustmentKeys)
        if (k.scan == scan) {
            AdjustPalette(k.hue, k.saturation, k.value);
            return true;
        }
    if (scan == SCAN_NEGATIVE) {
        NegativeOn = NegativeOn ? OFF : ON;
        AdjustPalette(0, 0, 0);
        return true;
    }
    if (scan == SCAN_RESTORE) {
        RestorePalette();
        return true;
    }
    return false;
}

bool ViewingPass(bool adjust, uint8_t* ending) {
    uint8_t scan = 0, ch = 0;
    if (MouseLeftPresses() > 0) {
        scan = SCAN_INS;
    } else if (KeyAvailable(&ch, &scan)) {
        FlushKeys();  // keys typed ahead are dropped, as the period program did
    }
    if (adjust && ch == 0 && scan != 0 && PaletteAdjustmentKey(scan)) return false;
    *ending = ch;
    return scan == SCAN_INS || ch == CHAR_ESC || ch == 'A' || ch == 'a' || ch == 'S' || ch == 's';
}

uint8_t ViewingLoop(bool adjust) {
    uint8_t ending = 0;
    do PlatformIdle();
    while (!ViewingPass(adjust, &ending));
    return ending;
}

int GoCommand() {
    HideMouse();
    MouseLeftPresses();
    if ((!PictureInBoard && SelectedPicture == NO_PICTURE) || !OutputNameValid) {
        Beep();
        WriteText(23, 1, 0, "               No Output Name!               ", 15, 4);
        Delay(25);
        ShowOutputName();
        return -1;
    }
    EraseOverlayFrames();
    ResetErrorRows();
    FlushKeys();

    int16_t result = RenderPicture();
    if (RenderingDropsOptimisation(Settings.display_mode)) Settings.optimize_palette = OFF;
    uint8_t ending = 0;
    if (result == 0) {
        Beep();
        int m = Settings.display_mode;
        if (IsVgaMode(m)) {
            BeginPaletteAdjustment();
            ending = ViewingLoop(true);
        } else {
            ending = ViewingLoop(false);
        }
    }
    if (ending == 'S' || ending == 's' || result == SaveNow) {
        if (SaveByFormat(OutputName, SaveNaming::OUTPUT_NAME) == PIK_NOT_CREATED) Shutdown();
    }

    ViewScale = BaseScale;  // undo the POSTAGE STAMP division of the rendering
    DrawOverlayFrames();
    FlushKeys();
    if (Settings.color_option == OPTIMIZE_PALETTE) Settings.optimize_palette = ON;

    RestoreTextMode();
    RepaintControlScreen();

    if (Settings.has_mouse) {
        ReinitMouse();
        SetMousePosition(GO_X, GO_Y);
        SetMouseLimits();
        MouseLeftPresses();
    } else {
        DrawKeyboardPointer(GO_X, GO_Y);
    }
    return 0;
}
