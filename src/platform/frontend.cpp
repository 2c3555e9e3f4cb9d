#include "platform/frontend.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "platform/bios.h"
#include "platform/card_hw.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/fonts.h"
#include "platform/frontend/monitor.h"
#include "platform/frontend/png_dump.h"
#include "platform/frontend/window.h"
#include "platform/key_script.h"
#include "platform/mouse.h"
#include "platform/signals.h"
#include "platform/terminal.h"
#include "platform/video.h"

namespace {

bool started = false;
bool window = false;
int idle_without_input = 0;
unsigned idle_calls = 0;
bool quit_requested = false;
void (*quit_handler)() = nullptr;
uint64_t last_pump_ns = 0;
bool event_woke = false;  // the window's idle sleep ended early: an event waits to be pumped

void WriteTextDump(const std::string& base) {
    FILE* t = std::fopen((base + ".txt").c_str(), "wb");
    FILE* a = std::fopen((base + ".attr").c_str(), "wb");
    if (t) {
        std::string text = TextScreenUtf8();
        std::fwrite(text.data(), 1, text.size(), t);
        std::fclose(t);
    }
    if (a) {
        for (int r = 0; r < TEXT_ROWS; ++r) {
            for (int c = 0; c < TEXT_COLS; ++c) std::fprintf(a, "%02X", Video.attrs[r][c]);
            std::fputc('\n', a);
        }
        std::fclose(a);
    }
}

}  // namespace

std::string TextScreenUtf8() {
    std::string out;
    out.reserve(TEXT_ROWS * (TEXT_COLS * 3 + 1));
    for (int r = 0; r < TEXT_ROWS; ++r) {
        for (int c = 0; c < TEXT_COLS; ++c) {
            uint32_t u = Cp437ToUnicode(Video.chars[r][c]);
            if (u < 0x80) {
                out += static_cast<char>(u);
            } else if (u < 0x800) {
                out += static_cast<char>(0xC0 | u >> 6);
                out += static_cast<char>(0x80 | (u & 0x3F));
            } else {
                out += static_cast<char>(0xE0 | u >> 12);
                out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (u & 0x3F));
            }
        }
        out += '\n';
    }
    return out;
}

bool FrontendStart(bool batch_run) {
    started = true;
    quit_requested = false;
    idle_without_input = 0;
    idle_calls = 0;
    KeyScriptClear();
    VideoInit();
    if (!LoadFonts()) {
        std::fprintf(stderr, "viro: %s\n", FontError());
        return false;
    }
    // The monitor matters to what is shown and to the "as displayed" PNG; a batch run shows
    // nothing, so only a person at the screen is told of a value refused.
    const char* refused = MonitorFromEnvironment();
    if (refused && !batch_run) std::fprintf(stderr, "viro: %s\n", refused);
    const char* display = std::getenv("VIRO_DISPLAY");
    bool want_window = display ? std::strcmp(display, "window") == 0 : (!batch_run && WindowAvailable());
    if (want_window) {
        window = WindowOpen();
        if (!window && WindowModuleError())
            std::fprintf(stderr, "viro: no window (%s); running without a display\n", WindowModuleError());
        else if (!window)
            std::fprintf(stderr, "viro: no window could be opened; running without a display\n");
    }
    if (!window) {
        const char* m = std::getenv("VIRO_MOUSE");
        MouseInstall(m && std::strcmp(m, "1") == 0);
    }
    // Only a given script can run out; without one a headless machine simply has no keys
    // (the batch run's quit question then takes its default after its polls).
    const char* keys = std::getenv("VIRO_KEYS");
    if (keys) {
        KeyScriptLoad(keys);
    } else if (!window) {
        TerminalKeysStart();  // a person at the terminal is the keyboard
    }
    return true;
}

void FrontendStop() {
    TerminalKeysStop();
    if (window) WindowClose();
    window = false;
}

bool WindowFrontend() { return window; }

bool KeysCanCome() { return window || KeyScriptActive() || TerminalKeysActive() || KbdQueued() > 0 || !started; }

void PlatformIdle() {
    ConsoleFlush();  // a program waiting for a key has shown all it wrote
    bool busy = false;
    if (window) {
        // Asking the desktop for events costs more than the rest of an idle call: a few
        // milliseconds between pumps (at once when an event ended the sleep) keep keys prompt
        // and a waiting program near zero load.
        uint64_t now = ClockHostNs();
        if (event_woke || now - last_pump_ns >= 8000000ull) {
            busy = WindowPump();
            last_pump_ns = now;
            event_woke = false;
        }
        if (quit_requested && quit_handler) quit_handler();
    }
    SignalsCheck();
    TerminalKeysPump();
    CardDigitise();
    if (ClockIsVirtual()) ClockAdvance(1);
    if (!KeyScriptIdle()) {
        // Used up: end at once, so that a test never hangs.
        std::fflush(stdout);
        std::fputs("key script exhausted\n", stderr);
        if (window) WindowClose();
        DosRemoveTemps();  // no orderly end, but no file of the run left behind
        std::_Exit(EXIT_KEY_SCRIPT_EXHAUSTED);
    }
    if (!started) {
        // Without a front end (a unit test of the engine) no key can ever come: fail loudly
        // instead of waiting for ever.
        idle_without_input = KbdQueued() ? 0 : idle_without_input + 1;
        if (idle_without_input > 200000) {
            std::fflush(stdout);
            std::fputs("viro: waiting for input that no front end can deliver\n", stderr);
            std::_Exit(EXIT_NO_INPUT);
        }
    }
    // A sleep every few idle calls: a wait counted in polls (the quit question's 50,000) lasts
    // seconds, and a program waiting for a key leaves the processor idle. The window sleeps a
    // frame time at once (asking the desktop is what costs), and an event ends its sleep.
    if (busy) {
        idle_calls = 0;
    } else if (!ClockIsVirtual() && ++idle_calls % 64 == 0) {
        if (window) event_woke = WindowWait(16);
        else ClockSleepMs(4);
    }
}

void PlatformPoll() {
    SignalsCheck();
    if (!window) {
        TerminalKeysPump();
        return;
    }
    uint64_t now = ClockHostNs();
    if (now - last_pump_ns < 8000000ull) return;
    last_pump_ns = now;
    WindowPump();
    CardDigitise();
    if (quit_requested && quit_handler) quit_handler();
}

void PlatformTimedWait() { KeyScriptTimedWait(); }

void PlatformKeyboardPoll() { KeyScriptKeyboardPoll(); }

void WriteDump(const char* name) {
    const char* dir = std::getenv("VIRO_DUMP");
    std::string base = std::string(dir && *dir ? dir : ".") + "/" + name;
    if (VideoIsText()) WriteTextDump(base);
    WriteScreenPng((base + ".png").c_str());
    if (Card.in_use) WriteCardPng((base + ".card.png").c_str());
}

bool QuitRequested() { return quit_requested; }
void RequestQuit() { quit_requested = true; }
void SetQuitHandler(void (*handler)()) { quit_handler = handler; }

namespace {
std::string title = "VIRO";
unsigned title_generation = 0;
std::string snapshot_dir;
std::deque<std::string> dropped;
constexpr size_t DROPPED_KEPT = 8;
constexpr int SNAPSHOT_NAMES = 10000;
}  // namespace

void SetWindowTitle(const char* picture, const char* mode) {
    std::string t = "VIRO";
    if (picture && *picture) t += std::string(": ") + picture + (mode && *mode ? ", " : "");
    else if (mode && *mode) t += ": ";
    if (mode) t += mode;
    if (t == title) return;
    title = t;
    ++title_generation;
}

const char* WindowTitle(unsigned* generation) {
    // Both counts only grow, so their sum changes whenever either does.
    if (generation) *generation = title_generation + MonitorGeneration();
    const MonitorChoice m = CurrentMonitor();
    if (m.kind == MonitorKind::SHARP) return title.c_str();
    static std::string shown;
    shown = title + " (" + MonitorKindName(m.kind) + " monitor";
    if ((m.kind == MonitorKind::COMPOSITE || m.kind == MonitorKind::COMPOSITE_OLD) && m.hue)
        shown += ", hue " + std::string(m.hue > 0 ? "+" : "") + std::to_string(m.hue);
    return (shown += ")").c_str();
}

void SetSnapshotDir(const char* dir) { snapshot_dir = dir ? dir : ""; }

void PushDroppedPath(const char* path) {
    if (path && *path && dropped.size() < DROPPED_KEPT) dropped.emplace_back(path);
}

bool TakeDroppedPath(char* buf, size_t size) {
    if (dropped.empty()) return false;
    std::string p = dropped.front();
    dropped.pop_front();
    if (p.size() + 1 > size) {
        if (size) buf[0] = 0;  // too long to be opened: the program refuses an empty path
        return true;
    }
    std::memcpy(buf, p.c_str(), p.size() + 1);
    return true;
}

bool WriteSnapshot(bool card_monitor, char* message, size_t size) {
    std::string dir = snapshot_dir.empty() ? "./" : snapshot_dir;
    if (dir.back() != '/' && dir.back() != '\\') dir += '/';
    // Written under a name of our own, then linked to the first free VIROnnnn.PNG: a file
    // that appears meanwhile under that name is never replaced.
    std::string part = dir + ".viro-snapshot-" + std::to_string(getpid()) + ".part";
    if (!WriteSnapshotPng(part.c_str(), card_monitor)) {
        std::snprintf(message, size, "no snapshot: cannot write into %s", dir.c_str());
        return false;
    }
    for (int n = 0; n < SNAPSHOT_NAMES; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "VIRO%04d.PNG", n);
        std::string path = dir + name;
        if (access(path.c_str(), F_OK) == 0) continue;
        bool done = link(part.c_str(), path.c_str()) == 0;
        if (done) unlink(part.c_str());
        // A file system without hard links: the name was free a moment ago.
        else if (errno != EEXIST) done = rename(part.c_str(), path.c_str()) == 0;
        if (done) {
            std::snprintf(message, size, "snapshot %s written", name);
            return true;
        }
    }
    unlink(part.c_str());
    std::snprintf(message, size, "no snapshot: no free name VIROnnnn.PNG in %s", dir.c_str());
    return false;
}
