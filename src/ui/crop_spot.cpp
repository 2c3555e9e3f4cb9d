/*
 * Lets the user pick a rectangle on the picture with mouse or keys, as crop or spot-meter area,
 * and keeps its frame on the monitor. The toggles flip the setting, run SelectArea, which writes
 * CropRect or SpotRect, and switch back off if the result has no width or height. Markers are
 * drawn by inversion, so each records where it was drawn and erasing inverts the same pixels
 * again. Zero is a valid position, so ResetOverlayMarkers has to set the frames to -1 before the
 * first erase.
 */
#include "ui/crop_spot.h"

#include "control/batch.h"
#include "control/settings.h"
#include "display/text_services.h"
#include "picture/board.h"
#include "picture/targa.h"
#include "platform/frontend.h"
#include "platform/keycodes.h"
#include "platform/mouse.h"
#include "platform/toolkit.h"
#include "ui/control_screen.h"

CrossHairMarker CropCrossHair, SpotCrossHair;
FrameMarker CropFrame, SpotFrame;

namespace {
constexpr int16_t ARM = 30;         // cross-hair arms reach this far from the centre
constexpr int16_t KEY_STEP = 5;     // frame units per cursor key
constexpr int16_t START = 64;       // where every selection starts

void InvertRow(int16_t y, int16_t x_from, int16_t x_to) {
    for (int16_t x = x_from; x <= x_to; ++x) InvertFramePixel(x, y);
}

void InvertColumn(int16_t x, int16_t y_from, int16_t y_to) {
    for (int16_t y = y_from; y <= y_to; ++y) InvertFramePixel(x, y);
}

// The whole picture again: no crop, and the spot rectangle follows unless it is metered.
void ResetCropView() {
    ResetViewRect();
    ResetCropRect();
    if (!Settings.spot_meter) {
        // Comes after the crop reset, because the spot rectangle is taken from the crop.
        ResetSampleRect();
        SpotFromCrop();
    }
}

// Each corner lies on a row and a column, so it is inverted twice and keeps the picture's colour.
// Needs left <= right and top <= bottom, or a loop draws nothing.
void InvertFrame(const FrameMarker& m) {
    for (int16_t x = m.left; x <= m.right; ++x) {
        InvertFramePixel(x, m.top);
        InvertFramePixel(x, m.bottom);
    }
    for (int16_t y = m.top; y <= m.bottom; ++y) {
        InvertFramePixel(m.left, y);
        InvertFramePixel(m.right, y);
    }
}
}  // namespace

void ResetOverlayMarkers() {
    CropCrossHair.x_from = -1;
    SpotCrossHair.x_from = -1;
    CropFrame.left = -1;
    SpotFrame.left = -1;
}

// Arms stop at the frame's edge: at x = 64 the row runs from 34 to 94, at x = 10 from 0 to 40. The
// clipped ends are stored for the erase. The centre is inverted twice and so shows the picture
// unchanged.
void DrawCrossHair(int16_t x, int16_t y, CrossHairMarker* m) {
    m->x_from = x > ARM ? static_cast<int16_t>(x - ARM) : 0;
    m->x_to = x < FrameRect.right - ARM ? static_cast<int16_t>(x + ARM) : FrameRect.right;
    m->y_from = y > ARM ? static_cast<int16_t>(y - ARM) : 0;
    m->y_to = y < FrameRect.bottom - ARM ? static_cast<int16_t>(y + ARM) : FrameRect.bottom;
    m->x = x;
    m->y = y;
    InvertColumn(x, m->y_from, m->y_to);
    InvertRow(y, m->x_from, m->x_to);
}

void EraseCrossHair(CrossHairMarker* m) {
    if (m->x_from == -1) return;
    InvertRow(m->y, m->x_from, m->x_to);
    InvertColumn(m->x, m->y_from, m->y_to);
}

void MoveCrossHair(int16_t x, int16_t y, CrossHairMarker* m) {
    // Must come first, since drawing overwrites the extents that the erase needs.
    EraseCrossHair(m);
    DrawCrossHair(x, y, m);
}

void DrawFrame(int16_t x1, int16_t y1, int16_t x2, int16_t y2, FrameMarker* m) {
    // A band may be dragged left or up: from (64,64) to (40,90) it is stored as left 40, right 64,
    // top 64, bottom 90.
    if (x2 < x1) { int16_t t = x1; x1 = x2; x2 = t; }
    if (y2 < y1) { int16_t t = y1; y1 = y2; y2 = t; }
    m->left = x1;
    m->right = x2;
    m->top = y1;
    m->bottom = y2;
    InvertFrame(*m);
}

void EraseFrame(FrameMarker* m) {
    if (m->left == -1) return;
    InvertFrame(*m);
    // Marks the frame as gone, so a second erase does nothing instead of drawing it back.
    m->left = -1;
}

void ReplaceFrame(int16_t x1, int16_t y1, int16_t x2, int16_t y2, FrameMarker* m) {
    EraseFrame(m);
    DrawFrame(x1, y1, x2, y2, m);
}

void ClampToWhole(int16_t* x, int16_t* y) {
    if (*x < 0) *x = 0;
    if (*x > WholeRect.right) *x = WholeRect.right;
    if (*y < 0) *y = 0;
    if (*y > WholeRect.bottom) *y = WholeRect.bottom;
}

// Blocks until two clicks have set opposite corners. Phase 1 moves the cross-hair, the first click
// fixes left and top, phase 2 stretches a frame from there, and the second click fixes right and
// bottom. With neither picture nor preview it returns at once and leaves the rectangle as it was.
void SelectArea(int tool) {
    if (!PictureInBoard && !PreviewMode) return;
    Rect& r = tool == CROP_TOOL ? CropRect : SpotRect;
    CrossHairMarker& hair = tool == CROP_TOOL ? CropCrossHair : SpotCrossHair;
    FrameMarker& frame = tool == CROP_TOOL ? CropFrame : SpotFrame;

    // Clears presses counted so far, so that the click on the button does not also set the first
    // corner.
    MouseLeftPresses();
    int16_t x = START, y = START;
    DrawCrossHair(x, y, &hair);
    if (Settings.has_mouse) {
        // The driver reports motion since the last reading; this one is thrown away so that
        // earlier movement does not make the cross-hair jump.
        int16_t ax = MOUSE_READ_MOTION, bx = 0, cx = 0, dx = 0;
        MouseCall(&ax, &bx, &cx, &dx);
    }
    int phase = 1;
    while (phase < 3) {
        PlatformIdle();
        int16_t dx = 0, dy = 0;
        bool key_read = false, click = false;
        int key = 0;
        if (KeyAvailable(nullptr, nullptr)) {
            key = GetKey();
            key_read = true;
            click = key == SCAN_INS;  // Insert, and the capital R, which has the same value
        } else if (MouseLeftPresses() > 0) {
            click = true;
        }
        if (click) {
            ++phase;
            if (phase == 2) {
                EraseCrossHair(&hair);
                r.left = x;
                r.top = y;
            } else {
                r.right = x;
                r.bottom = y;
            }
        }
        if (key_read) {
            // Key values are plain numbers: the capitals G, H, I, K, M, O, P, Q steer as well.
            switch (key) {
                case SCAN_HOME: dx = -KEY_STEP; dy = -KEY_STEP; break;
                case SCAN_UP: dy = -KEY_STEP; break;
                case SCAN_PGUP: dx = KEY_STEP; dy = -KEY_STEP; break;
                case SCAN_LEFT: dx = -KEY_STEP; break;
                case SCAN_RIGHT: dx = KEY_STEP; break;
                case SCAN_END: dx = -KEY_STEP; dy = KEY_STEP; break;
                case SCAN_DOWN: dy = KEY_STEP; break;
                case SCAN_PGDN: dx = KEY_STEP; dy = KEY_STEP; break;
                default: break;
            }
        } else if (Settings.has_mouse) {
            int16_t ax = MOUSE_READ_MOTION, bx = 0, cx = 0, mdx = 0;
            MouseCall(&ax, &bx, &cx, &mdx);
            dx = cx;
            dy = mdx;
        }
        // Upward motion is negative but raises y in the frame: the Up key gives dy = -5, so y goes
        // from 64 to 69.
        int16_t nx = static_cast<int16_t>(x + dx), ny = static_cast<int16_t>(y - dy);
        ClampToWhole(&nx, &ny);
        if (nx != x || ny != y) {
            if (phase == 1) MoveCrossHair(nx, ny, &hair);
            else if (phase == 2) ReplaceFrame(r.left, r.top, nx, ny, &frame);
            x = nx;
            y = ny;
        }
    }
    // The second corner may lie left of or below the first; the rectangle stays unordered until
    // here.
    OrderRect(&r);
    if (tool == CROP_TOOL) {
        if (!Settings.spot_meter) SpotFromCrop();
        // Makes the frame on the monitor match the final CropRect, even if the pointer did not
        // move after the first click.
        ReplaceFrame(CropRect.left, CropRect.top, CropRect.right, CropRect.bottom, &CropFrame);
    }
    SetMouseLimits();
}

// Switching off erases the frame and lets the spot rectangle follow the crop again; switching on
// waits in SelectArea for a new one.
void ToggleSpotMeter() {
    HideMouse();
    if (Settings.spot_meter) EraseFrame(&SpotFrame);
    Settings.spot_meter = Settings.spot_meter ? OFF : ON;
    ShowSpotMeter();
    if (!Settings.spot_meter) {
        SpotFromCrop();
        ResetSampleRect();
        return;
    }
    SelectArea(SPOT_TOOL);
    // Two clicks on the same column or row leave nothing to meter, so the setting goes back to off
    // and the spot covers the whole picture.
    if (SpotRect.right == SpotRect.left || SpotRect.bottom == SpotRect.top) {
        Beep();
        EraseFrame(&SpotFrame);
        SpotRect = WholeRect;
        Settings.spot_meter = OFF;
        ShowSpotMeter();
    }
    // Column 64, row 20 is the first cell of the spot meter button in ControlLayout; keep the two
    // in step.
    SetMousePosition(64 * 8, 20 * 8);
}

void ToggleCrop() {
    HideMouse();
    // Done while the old setting still tells that a frame may be on the monitor.
    if (Settings.crop) EraseFrame(&CropFrame);
    Settings.crop = Settings.crop ? OFF : ON;
    ShowCrop();
    if (!Settings.crop) {
        ResetCropView();
        return;
    }
    SelectArea(CROP_TOOL);
    if (!Settings.spot_meter) {
        ResetSampleRect();
        SpotFromCrop();
    }
    // An empty crop is refused as an empty spot is, and the view returns to the whole picture.
    if (CropRect.right == CropRect.left || CropRect.bottom == CropRect.top) {
        Beep();
        EraseFrame(&CropFrame);
        ResetCropView();
        Settings.crop = OFF;
        ShowCrop();
    }
    SetMousePosition(50 * 8, 22 * 8);
}

// The markers are dropped without inverting: the picture under the frames is being replaced, and
// an erase would leave lines on the new one.
void SwitchOffCropAndSpot() {
    CropFrame.left = -1;
    Settings.crop = OFF;
    ShowCrop();
    SpotFrame.left = -1;
    Settings.spot_meter = OFF;
    ShowSpotMeter();
}

void EraseOverlayFrames() {
    if (Settings.spot_meter) EraseFrame(&SpotFrame);
    if (Settings.crop) EraseFrame(&CropFrame);
}

// Does not erase first, so the frames must be off the monitor; otherwise the second inversion
// would remove them.
void DrawOverlayFrames() {
    if (Settings.crop) DrawFrame(CropRect.left, CropRect.top, CropRect.right, CropRect.bottom, &CropFrame);
    if (Settings.spot_meter) DrawFrame(SpotRect.left, SpotRect.top, SpotRect.right, SpotRect.bottom, &SpotFrame);
}

void RedrawOverlayFrames() {
    if (Settings.spot_meter) {
        // Does nothing if the frame is not drawn, so the rectangle is then simply drawn.
        EraseFrame(&SpotFrame);
        DrawFrame(SpotRect.left, SpotRect.top, SpotRect.right, SpotRect.bottom, &SpotFrame);
    }
    if (Settings.crop) {
        EraseFrame(&CropFrame);
        DrawFrame(CropRect.left, CropRect.top, CropRect.right, CropRect.bottom, &CropFrame);
    }
}
