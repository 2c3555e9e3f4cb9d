// PCX output: the screen window of the rendered picture through the PCX toolkit.
#include "output/pcx_writer.h"

#include "output/output_guard.h"
#include "platform/dos.h"
#include "platform/pcx_toolkit.h"

int SavePcx(const OutputPicture& picture) {
    const ScreenRegion& r = picture.region;
    // Nothing drawn (a picture too small for the mode's cells): no file, and the caller hears so.
    if (r.width <= 0 || r.height <= 0) return -1;
    if (OutputWouldReplacePicture(picture.file)) return -1;

    // The toolkit writes the window and then its palette into the file: both go into a
    // temporary that takes the name only when whole.
    const int out = DosSafeCreate(picture.file);
    if (out < 0) return -1;
    const char* temp = DosSafeTempName(out);
    const int saved = PcxSaveWindow(temp, r.left, r.top, r.left + r.width - 1, r.top + r.height - 1, 0);
    int type = PcxGetDisplay();
    if (type < 2 || type > 5) PcxGetPalette(PcxPaletteBuffer);
    if (saved != 0 || (type == 5 && PcxPutFilePalette(temp, 5, PcxPaletteBuffer) != 0)) {
        DosSafeAbandon(out);
        return -1;
    }
    return DosSafeCommit(out, false) == 0 ? 0 : -1;
}
