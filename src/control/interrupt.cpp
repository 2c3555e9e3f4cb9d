#include "control/interrupt.h"

#include "control/settings.h"
#include "display/host.h"
#include "display/text_mode.h"
#include "display/text_services.h"
#include "platform/console.h"
#include "platform/frontend.h"
#include "platform/graphics.h"
#include "platform/keycodes.h"
#include "platform/toolkit.h"
#include "render/render_driver.h"

namespace {

const char QUESTION[] = "Abort or Save? (A/S)";

bool batch_abort = false;

// The host of a batch run that the A answer has ended: on its way out of the rendering the
// engine says nothing, asks nothing and waits for nothing (the saved colour table's question
// stays unasked), as when the run ended at the answer.
int EndingOversize() { return OVERSIZE_QUIT; }
bool NothingShown() { return false; }

Host EndingHost() {
    Host h = SilentHost();
    h.ask_oversize = EndingOversize;
    h.show_decompressing = NothingShown;
    return h;
}

}  // namespace

bool BatchAbortAnswered() { return batch_abort; }
void ClearBatchAbort() { batch_abort = false; }

int16_t CheckInterrupt() {
    int presses = Settings.has_mouse ? MouseLeftPresses() : 0;
    CursorHidden();
    int key = 0;
    uint8_t ch = 0;
    if (presses > 0) {
        key = SCAN_INS;
    } else if (KeyAvailable(&ch, nullptr)) {
        key = GetKey();
    }
    // The key value 52h is Insert's scan code and also the character R: both ask, as they did.
    if (key != SCAN_INS && ch != 's' && ch != 'S') return ContinueRendering;

    SavePromptArea();
    FlushKeys();
    Beep();
    if (IsHerculesMode(Settings.display_mode)) {
        SetTextMode2();
        ConsolePrintf("%s", QUESTION);
    } else {
        GfxSetTextPosition(1, 1);
        GfxOutText(QUESTION);
    }
    // No keyboard to answer (a click with no keys behind it): the rendering goes on.
    int answer = KeysCanCome() ? GetKey() : 0;
    RestorePromptArea();

    if (answer == 'A' || answer == 'a') {
        if (Settings.batch_run) {  // the end of the run, which writes nothing
            batch_abort = true;
            SetHost(EndingHost());
        }
        FlushKeys();
        return AbortRendering;
    }
    if (answer == 'S' || answer == 's') {
        FlushKeys();
        return SaveNow;
    }
    return ContinueRendering;
}
