#include "platform/frontend.h"

#include <time.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "platform/bios.h"
#include "platform/card_hw.h"
#include "platform/dos.h"
#include "platform/fonts.h"
#include "platform/frontend/png_dump.h"
#include "platform/frontend/window.h"
#include "platform/keycodes.h"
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

// The headless harness's key script.
enum class Kind { Key, Click, Press, Move, Release, Mickey, Wait, Dump, DumpDelay, At, Drop, Wheel };
struct Token {
    Kind kind;
    uint16_t key = 0;
    int a = 0, b = 0;
    std::string name;
};
bool script_active = false;
std::vector<Token> script;
size_t next = 0;
uint32_t wait_until = 0;
bool waiting = false;
bool at_pending = false;
uint64_t at_target = 0;
std::string delayed_dump;
int idles_after_end = 0;

uint64_t NowNs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<uint64_t>(t.tv_sec) * 1000000000ull + static_cast<uint64_t>(t.tv_nsec);
}

void ScriptError(const std::string& token, const char* why) {
    std::fprintf(stderr, "key script: %s: %s\n", why, token.c_str());
}

bool ParseInt(const std::string& s, int lo, int hi, int* out) {
    if (s.empty() || s.size() > 9) return false;
    size_t i = s[0] == '-' ? 1 : 0;
    if (i == s.size()) return false;
    for (size_t k = i; k < s.size(); ++k)
        if (!std::isdigit(static_cast<unsigned char>(s[k]))) return false;
    int v = std::atoi(s.c_str());
    if (v < lo || v > hi) return false;
    *out = v;
    return true;
}

bool ParsePair(const std::string& s, int lo1, int hi1, int lo2, int hi2, int* a, int* b) {
    size_t comma = s.find(',');
    return comma != std::string::npos && ParseInt(s.substr(0, comma), lo1, hi1, a) &&
           ParseInt(s.substr(comma + 1), lo2, hi2, b);
}

bool SafeDumpName(const std::string& n) {
    if (n.empty() || n.size() > 100 || n[0] == '.') return false;
    for (char c : n)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.') return false;
    return true;
}

void ParseToken(const std::string& t) {
    Token k{Kind::Key, 0, 0, 0, {}};
    if (t.size() == 1 && t[0] != '<') {
        k.key = KeyWordForChar(t[0]);
        if (!k.key) return ScriptError(t, "no key for this character");
        script.push_back(k);
    } else if (t.size() > 2 && t[0] == '<' && t.back() == '>') {
        k.key = KeyWordForName(t.substr(1, t.size() - 2).c_str());
        if (!k.key) return ScriptError(t, "unknown key name");
        script.push_back(k);
    } else if (t.rfind("type:", 0) == 0) {
        for (char c : t.substr(5)) {
            uint16_t w = KeyWordForChar(c);
            if (!w) return ScriptError(t, "no key for a character of");
            script.push_back(Token{Kind::Key, w, 0, 0, {}});
        }
    } else if (t.rfind("click:", 0) == 0 || t.rfind("press:", 0) == 0 || t.rfind("move:", 0) == 0) {
        k.kind = t[0] == 'c' ? Kind::Click : t[0] == 'p' ? Kind::Press : Kind::Move;
        if (!ParsePair(t.substr(t.find(':') + 1), 0, 24, 0, 79, &k.a, &k.b))
            return ScriptError(t, "expected ROW,COL of a text cell");
        script.push_back(k);
    } else if (t == "release") {
        k.kind = Kind::Release;
        script.push_back(k);
    } else if (t.rfind("mickey:", 0) == 0) {
        k.kind = Kind::Mickey;
        if (!ParsePair(t.substr(7), -32767, 32767, -32767, 32767, &k.a, &k.b))
            return ScriptError(t, "expected DX,DY");
        script.push_back(k);
    } else if (t.rfind("wait:", 0) == 0) {
        k.kind = Kind::Wait;
        if (!ParseInt(t.substr(5), 0, 1000000, &k.a)) return ScriptError(t, "expected a tick count");
        script.push_back(k);
    } else if (t.rfind("dump:", 0) == 0 || t.rfind("dumpdelay:", 0) == 0) {
        k.kind = t[4] == ':' ? Kind::Dump : Kind::DumpDelay;
        k.name = t.substr(t.find(':') + 1);
        if (!SafeDumpName(k.name)) return ScriptError(t, "dump names are letters, digits, '_', '-', '.'");
        script.push_back(k);
    } else if (t.rfind("drop:", 0) == 0 && t.size() > 5) {
        k.kind = Kind::Drop;  // a file or folder dropped on the monitor, as the window delivers it
        k.name = t.substr(5);
        script.push_back(k);
    } else if (t.rfind("wheel:", 0) == 0) {
        k.kind = Kind::Wheel;
        if (!ParseInt(t.substr(6), -127, 127, &k.a)) return ScriptError(t, "expected a notch count");
        script.push_back(k);
    } else if (t.size() > 1 && t[0] == '@') {
        k.kind = Kind::At;
        if (!ParseInt(t.substr(1), 0, 1000000000, &k.a)) return ScriptError(t, "expected a poll count");
        script.push_back(k);
    } else {
        ScriptError(t, "unknown token");
    }
}

// "@FILE" names a script file; "@N ..." (digits, then a blank or the end) is a script whose
// first token is a poll count.
bool NamesScriptFile(const char* text) {
    if (text[0] != '@') return false;
    size_t i = 1;
    while (std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    return i == 1 || (text[i] != '\0' && !std::isspace(static_cast<unsigned char>(text[i])));
}

void LoadScript(const char* text) {
    std::string s;
    if (NamesScriptFile(text)) {
        FILE* f = std::fopen(text + 1, "rb");
        if (!f) {
            std::fprintf(stderr, "key script: cannot read %s\n", text + 1);
        } else {
            char buf[4096];
            size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && s.size() < (1u << 20)) s.append(buf, n);
            std::fclose(f);
        }
    } else {
        s = text;
    }
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
        size_t j = i;
        while (j < s.size() && !std::isspace(static_cast<unsigned char>(s[j]))) ++j;
        if (j > i) ParseToken(s.substr(i, j - i));
        i = j;
    }
}

void MoveToCell(int row, int col) { MouseHwMoveTo(col * 8, row * 8); }

bool NeedMouse() {
    if (MouseInstalled()) return true;
    std::fprintf(stderr, "key script: mouse tokens need VIRO_MOUSE=1\n");
    return false;
}

// Tokens that take effect as soon as the token before them has been applied.
void TakeImmediateTokens() {
    while (next < script.size()) {
        const Token& t = script[next];
        if (t.kind == Kind::DumpDelay) {
            delayed_dump = t.name;
            ++next;
        } else if (t.kind == Kind::At) {
            at_pending = true;
            at_target = KbdPollCount() + static_cast<uint64_t>(t.a);
            ++next;
            return;
        } else {
            return;
        }
    }
}

void ApplyNext() {
    if (next >= script.size()) return;
    const Token t = script[next++];
    switch (t.kind) {
        case Kind::Key:
            if (t.key == (SCAN_INS << 8)) KbdToggleInsert();
            KbdPush(t.key);
            break;
        case Kind::Click:
            if (NeedMouse()) {
                MoveToCell(t.a, t.b);
                MouseHwButton(true);
                MouseHwButton(false);
            }
            break;
        case Kind::Press:
            if (NeedMouse()) {
                MoveToCell(t.a, t.b);
                MouseHwButton(true);
            }
            break;
        case Kind::Move: if (NeedMouse()) MoveToCell(t.a, t.b); break;
        case Kind::Release: if (NeedMouse()) MouseHwButton(false); break;
        case Kind::Mickey: if (NeedMouse()) MouseHwMickeys(t.a, t.b); break;
        case Kind::Wait:
            waiting = true;
            wait_until = BiosTicks() + static_cast<uint32_t>(t.a);
            break;
        case Kind::Dump: WriteDump(t.name.c_str()); break;
        case Kind::Drop: PushDroppedPath(t.name.c_str()); break;
        case Kind::Wheel: if (NeedMouse()) MouseHwWheel(t.a); break;
        case Kind::DumpDelay: delayed_dump = t.name; break;  // after an @N: taken at its poll
        case Kind::At:  // after an @N: counts from this poll
            at_pending = true;
            at_target = KbdPollCount() + static_cast<uint64_t>(t.a);
            idles_after_end = 0;
            return;
    }
    idles_after_end = 0;
    TakeImmediateTokens();
}

void ScriptIdle() {
    if (!script_active) return;
    if (!delayed_dump.empty()) {
        WriteDump(delayed_dump.c_str());
        delayed_dump.clear();
    }
    if (waiting) {
        if (BiosTicks() < wait_until) return;
        waiting = false;
    }
    if (at_pending) return;
    if (next >= script.size()) {
        // Used up: end at once, unless the program has a key to read first.
        if (KbdQueued() == 0 || ++idles_after_end > 200) {
            std::fflush(stdout);
            std::fputs("key script exhausted\n", stderr);
            if (window) WindowClose();
            DosRemoveTemps();  // no orderly end, but no file of the run left behind
            std::_Exit(3);
        }
        return;
    }
    if (KbdQueued() > 0) return;
    ApplyNext();
}

void WriteTextDump(const std::string& base) {
    FILE* t = std::fopen((base + ".txt").c_str(), "wb");
    FILE* a = std::fopen((base + ".attr").c_str(), "wb");
    for (int r = 0; r < TEXT_ROWS; ++r) {
        for (int c = 0; c < TEXT_COLS; ++c) {
            uint32_t u = Cp437ToUnicode(Video.chars[r][c]);
            char b[4];
            int n;
            if (u < 0x80) { b[0] = static_cast<char>(u); n = 1; }
            else if (u < 0x800) { b[0] = static_cast<char>(0xC0 | u >> 6); b[1] = static_cast<char>(0x80 | (u & 0x3F)); n = 2; }
            else { b[0] = static_cast<char>(0xE0 | u >> 12); b[1] = static_cast<char>(0x80 | ((u >> 6) & 0x3F)); b[2] = static_cast<char>(0x80 | (u & 0x3F)); n = 3; }
            if (t) std::fwrite(b, 1, static_cast<size_t>(n), t);
            if (a) std::fprintf(a, "%02X", Video.attrs[r][c]);
        }
        if (t) std::fputc('\n', t);
        if (a) std::fputc('\n', a);
    }
    if (t) std::fclose(t);
    if (a) std::fclose(a);
}

}  // namespace

bool FrontendStart(bool batch_run) {
    started = true;
    VideoInit();
    if (!LoadFonts()) {
        std::fprintf(stderr, "viro: %s\n", FontError());
        return false;
    }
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
        script_active = true;
        LoadScript(keys);
        TakeImmediateTokens();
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

bool KeysCanCome() { return window || script_active || TerminalKeysActive() || KbdQueued() > 0 || !started; }

void PlatformIdle() {
    bool busy = false;
    if (window) {
        // Asking the desktop for events costs more than the rest of an idle call: a few
        // milliseconds between pumps (at once when an event ended the sleep) keep keys prompt
        // and a waiting program near zero load.
        uint64_t now = NowNs();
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
    ScriptIdle();
    if (!started) {
        // Without a front end (a unit test of the engine) no key can ever come: fail loudly
        // instead of waiting for ever.
        idle_without_input = KbdQueued() ? 0 : idle_without_input + 1;
        if (idle_without_input > 200000) {
            std::fputs("viro: waiting for input that no front end can deliver\n", stderr);
            std::_Exit(4);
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
    uint64_t now = NowNs();
    if (now - last_pump_ns < 8000000ull) return;
    last_pump_ns = now;
    WindowPump();
    CardDigitise();
    if (quit_requested && quit_handler) quit_handler();
}

void PlatformTimedWait() {
    if (!delayed_dump.empty()) {
        WriteDump(delayed_dump.c_str());
        delayed_dump.clear();
    }
}

void PlatformKeyboardPoll() {
    if (at_pending && KbdPollCount() >= at_target) {
        at_pending = false;
        ApplyNext();
    }
}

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
    if (generation) *generation = title_generation;
    return title.c_str();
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
