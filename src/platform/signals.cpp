#include "platform/signals.h"

#include <signal.h>

#include "platform/dos.h"
#include "platform/terminal.h"

namespace {

constexpr int ENDING_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};

volatile sig_atomic_t noted = 0;
volatile sig_atomic_t state = 0;  // 0 no orderly end yet, 1 an end is set, 2 the program is ending
void (*end_handler)() = nullptr;

void OnSignal(int sig) {
    if (state != 0 && !noted) {
        noted = sig;  // the end comes at the next check (or is already under way)
        return;
    }
    // A second signal, or one before the program can end in order: at once, but tidy.
    DosRemoveTemps();
    TerminalRestore();
    signal(sig, SIG_DFL);
    raise(sig);
}

}  // namespace

void SignalsInstall() {
    struct sigaction sa = {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no SA_RESTART: a sleep or read ends early and the check comes sooner
    for (int sig : ENDING_SIGNALS) sigaction(sig, &sa, nullptr);
    // A file-size limit makes a write fail (reported, the temporary removed) instead of
    // killing the process.
    signal(SIGXFSZ, SIG_IGN);
}

void SetSignalEnd(void (*end)()) {
    end_handler = end;
    state = end ? 1 : 2;
}

void SignalsCheck() {
    if (!noted || state != 1 || !end_handler) return;
    state = 2;
    end_handler();
}

bool SignalNoted() { return noted != 0; }
