// The start-up logo: a 256-colour picture where the adapter has mode 13h, otherwise a
// 16-colour one in mode 0Eh whose palette comes from another file. Missing files show nothing.
// The files are taken from the current folder, else from the installed data folder.
#include <string>

#include "control/startup.h"
#include "platform/graphics.h"
#include "platform/pcx_toolkit.h"
#include "platform/process.h"
#include "platform/toolkit.h"

namespace {
constexpr int VGA_320X200X256 = 8, EGA_640X200X16 = 3;  // toolkit display types
constexpr unsigned LOGO_TICKS = 20;
}

void ShowLogo() {
    if (GfxSetVideoMode(BIOS_MODE_VGA_320X200)) {
        PcxSetDisplay(VGA_320X200X256);
        const std::string logo = LocateDataFile("zedvga.pcx");
        if (PcxReadFilePalette(logo.c_str(), PcxPaletteBuffer) == 0) {
            PcxSetPalette(PcxPaletteBuffer);
            PcxShowFile(logo.c_str(), 0, 0);
            Delay(LOGO_TICKS);
        }
    } else if (GfxSetVideoMode(BIOS_MODE_EGA_640X200)) {
        PcxSetDisplay(EGA_640X200X16);
        if (PcxReadFilePalette(LocateDataFile("girlega.pcx").c_str(), PcxPaletteBuffer) == 0) {
            PcxSetPalette(PcxPaletteBuffer);
            PcxShowFile(LocateDataFile("zedega.pcx").c_str(), 0, 0);
            Delay(LOGO_TICKS);
        }
    }
}
