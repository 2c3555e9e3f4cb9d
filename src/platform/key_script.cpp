#include "platform/key_script.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/bios.h"
#include "platform/console.h"
#include "platform/frontend.h"
#include "platform/keycodes.h"
#include "platform/mouse.h"

namespace {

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

void ScriptError(const std::string& token, const char* why) {
    ConsoleFlush();  // after what the run wrote before it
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
            ConsoleFlush();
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
    ConsoleFlush();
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

bool ScriptIdle() {
    if (!script_active) return true;
    if (!delayed_dump.empty()) {
        WriteDump(delayed_dump.c_str());
        delayed_dump.clear();
    }
    if (waiting) {
        if (BiosTicks() < wait_until) return true;
        waiting = false;
    }
    if (at_pending) return true;
    if (next >= script.size()) {
        // Used up: the end, unless the program has a key to read first.
        return KbdQueued() > 0 && ++idles_after_end <= 200;
    }
    if (KbdQueued() > 0) return true;
    ApplyNext();
    return true;
}

}  // namespace

void KeyScriptLoad(const char* text) {
    KeyScriptClear();
    script_active = true;
    LoadScript(text);
    TakeImmediateTokens();
}

bool KeyScriptActive() { return script_active; }

bool KeyScriptIdle() { return ScriptIdle(); }

void KeyScriptTimedWait() {
    if (!delayed_dump.empty()) {
        WriteDump(delayed_dump.c_str());
        delayed_dump.clear();
    }
}

void KeyScriptKeyboardPoll() {
    if (at_pending && KbdPollCount() >= at_target) {
        at_pending = false;
        ApplyNext();
    }
}

void KeyScriptClear() {
    script_active = false;
    script.clear();
    next = 0;
    wait_until = 0;
    waiting = false;
    at_pending = false;
    at_target = 0;
    delayed_dump.clear();
    idles_after_end = 0;
}
