/*
 * Asks in a text window whether an oversize picture should be shown reduced, and copies the
 * reduced picture into the frame. The question returns a code and draws nothing. The copy asks
 * MapToPicture where each frame position falls in the picture, so the scale must be set before it
 * starts.
 */
#include "picture/preview.h"

#include "display/text_mode.h"
#include "picture/board.h"
#include "picture/pixel_fetch.h"
#include "picture/targa.h"
#include "platform/toolkit.h"
#include "render/view_geometry.h"

int AskOversize() {
    int window = WinCreate(3, 63, 0x70);
    if (window < 0) return OVERSIZE_PREVIEW;  // a question that cannot be shown counts as Y
    if (WinOpen(window, 10, 8, 1, 4) != 0) {
        WinDestroy(window);
        return OVERSIZE_PREVIEW;
    }
    if (WinWrite(window, 1, 1, "File too big to display directly - Use Preview Mode (Y/N/Q):") != 0 ||
        WinError()) {
        WinClose(window);
        WinDestroy(window);
        return OVERSIZE_PREVIEW;
    }
    int key = GetKey();
    int closed = WinClose(window);
    WinDestroy(window);
    CursorHidden();
    // A failed close outranks the key: even Q then gives the preview.
    if (closed != 0 || WinError()) return OVERSIZE_PREVIEW;
    if (key == 'y' || key == 'Y') return OVERSIZE_PREVIEW;
    if (key == 'q' || key == 'Q') return OVERSIZE_QUIT;
    return OVERSIZE_NO_PREVIEW;
}

void DrawPreview() {
    // Nearest-pixel subsampling in row order, so the row-pair cache reads the file forwards.
    for (int y = FrameRect.top; y <= FrameRect.bottom; ++y) {
        int16_t py = MapToPicture(0, static_cast<int16_t>(y));
        // Rows further down map past the picture too, so drawing ends here; a column past the
        // right edge ends only its own row.
        if (py >= PictureRect.bottom) return;
        for (int x = 0; x < FrameRect.right; ++x) {
            int16_t px = MapToPicture(1, static_cast<int16_t>(x));
            if (px >= PictureRect.right) break;
            WriteFramePixel(static_cast<int16_t>(x), static_cast<int16_t>(y), FetchPixel(px, py) & 0x7FFF);
        }
    }
}
