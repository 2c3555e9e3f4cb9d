// PCX output: the screen window of the rendered picture through the PCX toolkit.
#include "output/pcx_writer.h"

#include <cstring>

#include "control/settings.h"
#include "display/video_modes.h"
#include "output/output_guard.h"
#include "platform/pcx_toolkit.h"
#include "render/render_driver.h"

namespace {
constexpr int PCX_NAME_BYTES = PATHLENGTH + 1 + 13 + 4;  // an output name and ".pcx"
}

int SavePcx(const char* name) {
    char file[PCX_NAME_BYTES];
    CopyText(file, name ? name : "", PCX_NAME_BYTES - 4);
    if (char* dot = std::strchr(file, '.')) *dot = '\0';
    std::strcat(file, ".pcx");
    if (OutputWouldReplacePicture(file)) return -1;

    // Mode 4's row loop ends with the cursor at row -1: the window starts at row 0 at the earliest.
    int top = RenderCursor.row < 0 ? 0 : RenderCursor.row;
    const int saved = PcxSaveWindow(file, 0, top, RenderCursor.x - 1, Screen.max_y, 0);  // not reported
    int type = PcxGetDisplay();
    if (type < 2 || type > 5) PcxGetPalette(PcxPaletteBuffer);
    if (saved != 0) return -1;
    if (type == 5 && PcxPutFilePalette(file, 5, PcxPaletteBuffer) != 0) return -1;
    return 0;
}
