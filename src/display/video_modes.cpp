// Video mode set-up: the graphics library or the video BIOS for the standard modes, the
// chipset's own set-mode call for the super-VGA modes, the Hercules CRT controller directly.
#include "display/video_modes.h"

#include "control/settings.h"
#include "control/startup.h"
#include "platform/console.h"
#include "platform/graphics.h"
#include "platform/video.h"
#include "ui/text_services.h"

ScreenRecord Screen;

namespace {

// Hercules 720 x 348 graphics: CRT controller registers R0..R7, R9.
struct CrtcValue {
    uint8_t index, value;
};
constexpr CrtcValue HERC_CRTC[] = {
    {0, 0x35}, {1, 0x2D}, {2, 0x2E}, {3, 0x07}, {4, 0x5B},
    {5, 0x02}, {6, 0x57}, {7, 0x57}, {9, 0x03},
};

// The super-VGA set-mode calls per display mode 7, 8, 9.
constexpr uint8_t VIDEO7_BL[3] = {0x66, 0x67, 0x69};
constexpr uint8_t TSENG_AL[3] = {0x2E, 0x2E, 0x30};
constexpr uint8_t PARADISE_AL[3] = {0x5E, 0x5F, 0x5F};

void SetExtents(int16_t row_bytes, int16_t max_x, int16_t max_y) {
    if (row_bytes) Screen.row_bytes = row_bytes;
    Screen.max_x = max_x;
    Screen.max_y = max_y;
}

// The raster keeps the Screen's extents even where the chipset's BIOS mode is another size.
void MatchRaster(bool mode_set) {
    if (mode_set) VideoSetRasterExtents(Screen.max_x + 1, Screen.max_y + 1);
}

int16_t VgaInitError() {
    ConsolePrintf("Error in VGA Init");
    return -1;
}

// The chipset's 256-colour mode for display mode 7, 8 or 9, on top of library mode 13h.
int16_t SetChipsetMode(int index) {
    bool ok;
    switch (Settings.expanded_vga) {
        case 0:
            ok = VideoSetVideo7Mode(VIDEO7_BL[index]);
            PortOut(0x3C4, 0x06);  // extensions on
            PortOut(0x3C5, 0xEA);
            break;
        case 1:
            ok = VideoSetMode(TSENG_AL[index]);
            break;
        case 2:
            ok = VideoSetMode(PARADISE_AL[index]);
            PortOut(0x3CE, 0x0F);  // unlock the extended registers
            PortOut(0x3CF, 0x05);
            break;
        default:
            return VgaInitError();
    }
    MatchRaster(ok);
    return 1;
}

}  // namespace

void SetHerculesGraphics() {
    VideoSetHercules();       // the BIOS data area now claims mode 7, 80 columns, page 8000h
    PortOut(0x3BF, 0x01);     // allow graphics
    PortOut(0x3B8, 0x00);     // display off while the CRT controller is programmed
    for (const CrtcValue& r : HERC_CRTC) {  // word output: index low, value high
        PortOut(0x3B4, r.index);
        PortOut(0x3B5, r.value);
    }
    PortOut(0x3B8, 0x0A);     // graphics, display on, page 0
}

int16_t SetDisplayMode() {
    HideMouse();
    switch (Settings.display_mode) {
        case 0: SetExtents(320, 319, 199); MatchRaster(GfxSetVideoMode(0x04)); break;
        case 1: SetExtents(640, 639, 199); MatchRaster(GfxSetVideoMode(0x06)); break;
        case 2: SetExtents(320, 319, 199); MatchRaster(GfxSetVideoMode(0x0D)); break;
        case 3: SetExtents(640, 639, 199); MatchRaster(GfxSetVideoMode(0x0E)); break;
        case 4: SetExtents(640, 639, 349); MatchRaster(VideoSetMode(0x10)); break;
        case 5: SetExtents(0, 319, 199); MatchRaster(GfxSetVideoMode(0x13)); break;
        case 6: SetExtents(0, 639, 479); MatchRaster(GfxSetVideoMode(0x12)); break;
        case 7: case 8: case 9: {
            static constexpr ScreenRecord SVGA[3] = {{639, 399, 640}, {639, 479, 640}, {799, 599, 800}};
            const ScreenRecord& s = SVGA[Settings.display_mode - 7];
            GfxSetVideoMode(0x13);
            SetExtents(s.row_bytes, s.max_x, s.max_y);
            if (SetChipsetMode(Settings.display_mode - 7) < 0) return -1;
            break;
        }
        case 10:
            SetExtents(720, 719, 347);
            SetHerculesGraphics();
            VideoSetRasterExtents(720, 348);
            VideoClearRaster(0);  // the 32 KiB page at B000h
            break;
        default:
            return VgaInitError();
    }
    if (Settings.has_mouse) {  // a mode change invalidates the driver's state
        int16_t ax = 0, bx = 0, cx = 0, dx = 0;
        MouseCall(&ax, &bx, &cx, &dx);
    }
    CursorNormal();
    HideMouse();
    return 1;
}
