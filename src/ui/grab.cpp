/*
 * Shows live video until a click or the trigger key freezes a frame as the picture. Before the
 * video starts, the list selection, crop and spot meter are cleared, since they belong to the old
 * picture.
 */
#include "ui/grab.h"

#include "control/settings.h"
#include "display/text_services.h"
#include "picture/capture.h"
#include "picture/targa.h"
#include "platform/frontend.h"
#include "platform/keycodes.h"
#include "platform/toolkit.h"
#include "render/view_geometry.h"
#include "ui/browser.h"
#include "ui/crop_spot.h"
#include "ui/input_loop.h"

namespace {
constexpr int GRAB_ROW = 22, GRAB_COL = 59;
constexpr int TRIGGER = SCAN_INS;  // Insert, and the capital R, which has the same value
}

void Grab() {
    WriteText(GRAB_ROW, GRAB_COL, 0, "  GRAB  ", 15, 0);
    SelectedPicture = NO_PICTURE;
    DrawPictureList();
    // Drops waiting keys and presses, so the click on GRAB cannot freeze the first frame.
    FlushKeys();
    MouseLeftPresses();
    HideMouse();

    ComputeWholeRect();
    ResetCropRect();
    SpotFromCrop();
    SwitchOffCropAndSpot();

    StartGrabVideo();
    int key = 0;
    while (key != TRIGGER) {
        PlatformIdle();
        // Any other key is forgotten and the wait goes on.
        key = 0;
        if (MouseLeftPresses() > 0) key = TRIGGER;
        if (KeyAvailable(nullptr, nullptr)) key = GetKey();
    }
    FreezeGrabbedFrame();
    Settings.crop = OFF;
    Settings.spot_meter = OFF;

    WriteText(GRAB_ROW, GRAB_COL, 0, "  GRAB  ", 0, 7);
    if (Settings.has_mouse) SetMousePosition(GRAB_COL * 8, GRAB_ROW * 8);
    else MoveKeyboardPointer(GRAB_COL * 8, GRAB_ROW * 8);
    ShowMouse();
}
