#include "platform/terminal.h"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/bios.h"
#include "platform/keycodes.h"

namespace {

termios saved;
volatile bool raw = false;
bool exit_hook = false;
unsigned char pending[16];  // an escape sequence not yet complete
int pending_length = 0;

// The key word of a terminal's escape sequence (after ESC), 0 when unknown; *complete false
// while more bytes may follow.
uint16_t EscapeKey(const unsigned char* s, int n, bool* complete) {
    struct Sequence {
        const char* text;
        uint16_t word;
    };
    static const Sequence SEQUENCES[] = {
        {"[A", SCAN_UP << 8},    {"[B", SCAN_DOWN << 8},  {"[C", SCAN_RIGHT << 8}, {"[D", SCAN_LEFT << 8},
        {"[H", SCAN_HOME << 8},  {"[F", SCAN_END << 8},   {"OH", SCAN_HOME << 8},  {"OF", SCAN_END << 8},
        {"[1~", SCAN_HOME << 8}, {"[4~", SCAN_END << 8},  {"[2~", SCAN_INS << 8},  {"[3~", SCAN_DEL << 8},
        {"[5~", SCAN_PGUP << 8}, {"[6~", SCAN_PGDN << 8}, {"OP", SCAN_F1 << 8},    {"OQ", SCAN_F2 << 8},
        {"OR", SCAN_F3 << 8},    {"OS", SCAN_F4 << 8},    {"[15~", SCAN_F5 << 8},  {"[17~", SCAN_F6 << 8},
        {"[18~", SCAN_F7 << 8},  {"[19~", SCAN_F8 << 8},  {"[20~", SCAN_F9 << 8},  {"[21~", SCAN_F10 << 8},
    };
    *complete = true;
    for (const Sequence& q : SEQUENCES) {
        int len = static_cast<int>(std::strlen(q.text));
        if (n == len && std::memcmp(s, q.text, static_cast<size_t>(n)) == 0) return q.word;
        if (n < len && std::memcmp(s, q.text, static_cast<size_t>(n)) == 0) *complete = false;
    }
    return 0;
}

void Deliver(uint16_t word) {
    if (word == (SCAN_INS << 8)) KbdToggleInsert();
    KbdPush(word);
}

void Byte(unsigned char c) {
    if (pending_length > 0) {
        if (pending_length < static_cast<int>(sizeof pending)) pending[pending_length++] = c;
        bool complete = true;
        uint16_t word = EscapeKey(pending + 1, pending_length - 1, &complete);
        if (!complete) return;
        pending_length = 0;
        if (word) Deliver(word);  // an unknown sequence is dropped whole
        return;
    }
    if (c == CHAR_ESC) {
        pending[0] = c;
        pending_length = 1;
        return;
    }
    if (c == '\n') c = '\r';
    if (c == 127) c = 8;  // the terminal's Backspace
    uint16_t word = KeyWordForChar(static_cast<char>(c));
    if (word) Deliver(word);
}

void RestoreAtExit() { TerminalKeysStop(); }

bool Foreground() { return tcgetpgrp(0) == getpgrp(); }

}  // namespace

bool TerminalKeysStart() {
    // A run in the background of a shell leaves the terminal to the shell (and would be
    // stopped by touching it).
    if (raw || !isatty(0) || !Foreground() || tcgetattr(0, &saved) != 0) return raw;
    termios t = saved;
    t.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));  // ISIG stays: Ctrl+C ends the run in order
    t.c_iflag &= static_cast<tcflag_t>(~(ICRNL | IXON));
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    if (tcsetattr(0, TCSANOW, &t) != 0) return false;
    raw = true;
    signal(SIGTTOU, SIG_IGN);  // moved to the background later, it still restores the modes
    if (!exit_hook) {
        std::atexit(RestoreAtExit);
        exit_hook = true;
    }
    return true;
}

void TerminalKeysStop() {
    if (!raw) return;
    tcsetattr(0, TCSANOW, &saved);
    raw = false;
}

void TerminalKeysPump() {
    if (!raw || !Foreground()) return;  // stopped and sent to the background: no keys then
    unsigned char buf[64];
    for (;;) {
        ssize_t n = read(0, buf, sizeof buf);
        if (n <= 0) break;
        for (ssize_t i = 0; i < n; ++i) Byte(buf[i]);
        if (n < static_cast<ssize_t>(sizeof buf)) break;
    }
    // A lone ESC with nothing after it within a read is the Esc key.
    if (pending_length == 1) {
        pending_length = 0;
        Deliver(KeyWordForChar(CHAR_ESC));
    }
}

bool TerminalKeysActive() { return raw; }

void TerminalRestore() {
    if (raw) tcsetattr(0, TCSANOW, &saved);
}
