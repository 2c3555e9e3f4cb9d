// Video mode set-up: the graphics library or the video BIOS for the standard modes, the
// chipset's own set-mode call for the super-VGA modes, the Hercules CRT controller directly.
#include "display/video_modes.h"

#include "control/settings.h"
#include "display/text_mode.h"
#include "display/text_services.h"
#include "platform/adapter_ports.h"
#include "platform/console.h"
#include "platform/graphics.h"
#include "platform/video.h"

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

// The chipsets' extension registers and the Hercules mode control port's values.
constexpr uint8_t VIDEO7_EXTENSIONS = 0x06, VIDEO7_EXTENSIONS_ON = 0xEA;  // sequencer register
constexpr uint8_t PARADISE_PR5 = 0x0F, PARADISE_UNLOCK = 0x05;             // graphics controller register
constexpr uint8_t HERC_ALLOW_GRAPHICS = 0x01;                               // configuration switch
constexpr uint8_t HERC_DISPLAY_OFF = 0x00, HERC_GRAPHICS_ON_PAGE_0 = 0x0A;  // mode control

// How each display mode is set, and the Screen it gives (row_bytes 0: unchanged).
enum class SetBy : uint8_t { Library, Bios, Chipset, Hercules };
struct ModeSetUp {
    SetBy how;
    uint8_t mode;  // library or BIOS mode number; the chipset modes start from library 13h
    int16_t row_bytes, max_x, max_y;
};
constexpr int DISPLAY_MODE_COUNT = 11;
constexpr ModeSetUp MODE_SET_UP[DISPLAY_MODE_COUNT] = {
    //  how            mode                   row_bytes max_x max_y
    {SetBy::Library,   BIOS_MODE_CGA_320X200, 320, 319, 199},
    {SetBy::Library,   BIOS_MODE_CGA_640X200, 640, 639, 199},
    {SetBy::Library,   BIOS_MODE_EGA_320X200, 320, 319, 199},
    {SetBy::Library,   BIOS_MODE_EGA_640X200, 640, 639, 199},
    {SetBy::Bios,      BIOS_MODE_EGA_640X350, 640, 639, 349},
    {SetBy::Library,   BIOS_MODE_VGA_320X200, 0, 319, 199},
    {SetBy::Library,   BIOS_MODE_VGA_640X480, 0, 639, 479},
    {SetBy::Chipset,   BIOS_MODE_VGA_320X200, 640, 639, 399},
    {SetBy::Chipset,   BIOS_MODE_VGA_320X200, 640, 639, 479},
    {SetBy::Chipset,   BIOS_MODE_VGA_320X200, 800, 799, 599},
    {SetBy::Hercules,  0x00,                  720, 719, 347},
};

int16_t VgaInitError() {
    ConsolePrintf("Error in VGA Init");
    return -1;
}

// The chipset's 256-colour mode for display mode 7, 8 or 9, on top of library mode 13h.
int16_t SetChipsetMode(int index) {
    bool ok;
    switch (Settings.expanded_vga) {
        case VIDEO7:
            ok = VideoSetVideo7Mode(VIDEO7_BL[index]);
            PortOut(SEQ_INDEX, VIDEO7_EXTENSIONS);
            PortOut(SEQ_DATA, VIDEO7_EXTENSIONS_ON);
            break;
        case TSENG:
            ok = VideoSetMode(TSENG_AL[index]);
            break;
        case PARADISE:
            ok = VideoSetMode(PARADISE_AL[index]);
            PortOut(GC_INDEX, PARADISE_PR5);  // unlock the extended registers
            PortOut(GC_DATA, PARADISE_UNLOCK);
            break;
        default:
            return VgaInitError();
    }
    // The raster keeps the Screen's extents also where the chipset's mode is 640 x 480.
    if (ok) VideoSetRasterExtents(Screen.max_x + 1, Screen.max_y + 1);
    return 1;
}

}  // namespace

void SetHerculesGraphics() {
    VideoSetHercules();       // the BIOS data area now claims mode 7, 80 columns, page 8000h
    PortOut(HERC_CONFIG, HERC_ALLOW_GRAPHICS);
    PortOut(HERC_MODE_CONTROL, HERC_DISPLAY_OFF);  // while the CRT controller is programmed
    for (const CrtcValue& r : HERC_CRTC) {  // word output: index low, value high
        PortOut(HERC_CRTC_INDEX, r.index);
        PortOut(HERC_CRTC_DATA, r.value);
    }
    PortOut(HERC_MODE_CONTROL, HERC_GRAPHICS_ON_PAGE_0);  // display on
}

int16_t SetDisplayMode() {
    HideMouse();
    const int mode = Settings.display_mode;
    if (mode < 0 || mode >= DISPLAY_MODE_COUNT) return VgaInitError();
    const ModeSetUp& m = MODE_SET_UP[mode];
    if (m.row_bytes) Screen.row_bytes = m.row_bytes;
    Screen.max_x = m.max_x;
    Screen.max_y = m.max_y;
    switch (m.how) {
        case SetBy::Library: GfxSetVideoMode(m.mode); break;
        case SetBy::Bios: VideoSetMode(m.mode); break;
        case SetBy::Chipset:
            GfxSetVideoMode(m.mode);
            if (SetChipsetMode(mode - 7) < 0) return -1;
            break;
        case SetBy::Hercules:
            SetHerculesGraphics();
            VideoClearRaster(0);  // the 32 KiB page at B000h
            break;
    }
    ResetMouse();  // a mode change invalidates the driver's state
    CursorNormal();
    HideMouse();
    return 1;
}
