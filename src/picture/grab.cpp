#include "control/settings.h"
#include "output/output_guard.h"
#include "picture/board.h"
#include "picture/capture.h"
#include "picture/targa.h"
#include "platform/frontend.h"
#include "platform/toolkit.h"
#include "render/view_geometry.h"
#include "ui/browser.h"
#include "ui/control_screen.h"
#include "ui/crop_spot.h"
#include "ui/input_loop.h"
#include "display/text_services.h"

namespace {
constexpr int GRAB_ROW = 22, GRAB_COL = 59;
constexpr int TRIGGER = 0x52;  // Insert, and the capital R, which has the same value
}

void Grab() {
    NoteBoardPictureFile("");  // the board holds live video from here on
    WriteText(GRAB_ROW, GRAB_COL, 0, "  GRAB  ", 15, 0);
    SelectedPicture = -1;
    DrawPictureList();
    FlushKeys();
    MouseLeftPresses();
    HideMouse();

    ComputeWholeRect();
    ResetCropRect();
    SpotFromCrop();
    CropFrame.left = -1;
    SpotFrame.left = -1;
    Settings.crop = OFF;
    Settings.spot_meter = OFF;
    ShowCrop();
    ShowSpotMeter();

    LiveVideo();
    int key = 0;
    while (key != TRIGGER) {
        PlatformIdle();
        key = 0;
        if (MouseLeftPresses() > 0) key = TRIGGER;
        if (KeyAvailable(nullptr, nullptr)) key = GetKey();
    }
    TriggerGrab();
    Freeze();

    Settings.crop = OFF;
    Settings.spot_meter = OFF;
    BoardDefaults();
    SetUpFrame();
    PictureRectToFrame();
    // The grabbed frame is the whole picture now: the crop and spot meter clamp to it, not to
    // what was there before (a smaller board picture, or PAL's 512 lines at start-up).
    ComputeWholeRect();
    ResetViewRect();
    ResetCropRect();
    ResetSampleRect();
    SpotFromCrop();

    WriteText(GRAB_ROW, GRAB_COL, 0, "  GRAB  ", 0, 7);
    if (Settings.has_mouse) {
        int16_t ax = 4, bx = 0, cx = GRAB_COL * 8, dx = GRAB_ROW * 8;
        MouseCall(&ax, &bx, &cx, &dx);
    } else {
        MoveKeyboardPointer(GRAB_COL * 8, GRAB_ROW * 8);
    }
    ShowMouse();
}
