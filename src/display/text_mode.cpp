#include "display/text_mode.h"

#include "platform/bios.h"
#include "platform/graphics.h"
#include "platform/toolkit.h"
#include "platform/video.h"

void RestoreTextMode() {
    GfxSetVideoMode(0x0E);
    VideoSetMode(2);
    if (VideoState(nullptr, nullptr, nullptr)) {
        SetTextMode(3, 25);
        SetAreaColors(0, 0, 24, 79, 15, 1);
    } else {
        SetTextMode(7, 25);
    }
}

void ClearTextScreen() {
    TextScroll(0, 0, 24, 79, 0, 0x1F);
    SetAreaColors(0, 0, 24, 79, 15, 1);
}

void SetTextMode2() { VideoSetMode(2); }

void CursorNormal() { SetCursorShape(false, 12, 13); }
void CursorHidden() { SetCursorShape(true, 12, 13); }

int DriveReady(int drive) { return BiosVerifySector(drive); }

int BiosVideoMode() { return Video.bios_mode; }
