// PCX output: the screen window of the rendered picture through the PCX toolkit.
#include "output/pcx_writer.h"

#include <cstring>

#include "control/settings.h"
#include "display/video_modes.h"
#include "output/output_guard.h"
#include "platform/dos.h"
#include "platform/pcx_toolkit.h"
#include "render/render_driver.h"

namespace {
constexpr int PCX_NAME_BYTES = PATHLENGTH + 1 + 13 + 4;  // an output name and ".pcx"
}

int SavePcx(const char* name) {
    char file[PCX_NAME_BYTES];
    CopyText(file, name ? name : "", PCX_NAME_BYTES - 4);
    *FileNameDot(file) = '\0';  // the file name's extension; a dotted directory stays whole
    std::strcat(file, ".pcx");
    // Mode 4's row loop ends with the cursor at row -1: the window starts at row 0 at the earliest.
    int top = RenderCursor.row < 0 ? 0 : RenderCursor.row;
    // Nothing drawn (a picture too small for the mode's cells): no file, and the caller hears so.
    if (RenderCursor.x <= 0 || top > Screen.max_y) return -1;
    if (OutputWouldReplacePicture(file)) return -1;

    // The toolkit writes the window and then its palette into the file: both go into a
    // temporary that takes the name only when whole.
    const int out = DosSafeCreate(file);
    if (out < 0) return -1;
    const char* temp = DosSafeTempName(out);
    const int saved = PcxSaveWindow(temp, 0, top, RenderCursor.x - 1, Screen.max_y, 0);
    int type = PcxGetDisplay();
    if (type < 2 || type > 5) PcxGetPalette(PcxPaletteBuffer);
    if (saved != 0 || (type == 5 && PcxPutFilePalette(temp, 5, PcxPaletteBuffer) != 0)) {
        DosSafeAbandon(out);
        return -1;
    }
    return DosSafeCommit(out, false) == 0 ? 0 : -1;
}
