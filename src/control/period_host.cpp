#include "control/period_host.h"

#include "display/host.h"
#include "display/prompt_area.h"
#include "display/text_mode.h"
#include "display/text_services.h"
#include "platform/console.h"
#include "platform/frontend.h"
#include "platform/toolkit.h"

int AskOversize() {
    int window = WinCreate(3, 63, 0x70);
    if (window < 0) return OVERSIZE_PREVIEW;  // a question that cannot be shown counts as Y
    if (WinOpen(window, 10, 8, 1, 4) != 0) {
        WinDestroy(window);
        return OVERSIZE_PREVIEW;
    }
    if (WinWrite(window, 1, 1, "File too big to display directly - Use Preview Mode (Y/N/Q):") != 0 || WinError()) {
        WinClose(window);
        WinDestroy(window);
        return OVERSIZE_PREVIEW;
    }
    int key = GetKey();
    int closed = WinClose(window);
    WinDestroy(window);
    CursorHidden();
    if (closed != 0 || WinError()) return OVERSIZE_PREVIEW;
    if (key == 'y' || key == 'Y') return OVERSIZE_PREVIEW;
    if (key == 'q' || key == 'Q') return OVERSIZE_QUIT;
    return OVERSIZE_NO_PREVIEW;
}

void AwaitKey() {
    if (KeysCanCome()) GetKey();
}

bool AskOverwriteDac() {
    SavePromptArea();
    FlushKeys();
    Beep();
    WriteText(0, 0, 0, "Write Over Saved DAC ? (Y/N)", 15, 0);
    const int key = KeysCanCome() ? GetKey() : 'n';
    RestorePromptArea();
    return key != 'n' && key != 'N';
}

void Sound(unsigned ticks) {
    Beep();
    if (ticks) Delay(ticks);
}

void Say(const char* text) { ConsolePrintf("%s", text); }

namespace {

int decompress_window = -1;  // the window of "Decompressing Image", while it stands

int OpenDecompressWindow() {
    int window = WinCreate(3, 68, 0x70);
    if (window < 0) return -1;
    if (WinOpen(window, 10, 5, 1, 4) != 0) {
        WinDestroy(window);
        return -1;
    }
    return window;
}

void CloseWindow(int window) {
    WinClose(window);
    WinDestroy(window);
}

}  // namespace

bool ShowDecompressing() {
    decompress_window = OpenDecompressWindow();
    if (decompress_window < 0) return false;
    WinWrite(decompress_window, 1, 20, "Decompressing Image .........");
    CursorHidden();
    FlushKeys();
    return true;
}

void EndDecompressing() {
    if (decompress_window >= 0) CloseWindow(decompress_window);
    decompress_window = -1;
}

void WorkFileError() {
    const int window = decompress_window >= 0 ? decompress_window : OpenDecompressWindow();
    decompress_window = -1;
    if (window < 0) return;
    WinWrite(window, 1, 10, "Error on write!......Check Disk Space Remaining");
    Tone(500, 5);
    AwaitKey();  // no keyboard: the message stands, the open fails
    CloseWindow(window);
}

void DiskFull() {
    ClearTextScreen();
    Say(DISK_FULL_WORDS);
    AwaitKey();
}

void InstallPeriodHost() {
    SetHost({AskOversize, AwaitKey, AskOverwriteDac, Sound, Say, ShowDecompressing, EndDecompressing, WorkFileError,
             DiskFull});
}
