#include "platform/console.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/bios.h"
#include "platform/process.h"
#include "platform/video.h"

namespace {

bool mid_line = false;

// On a terminal each piece of text shows at once: a row of dots is the user's progress bar.
// Into a pipe or a file (as the C library itself would) the text is gathered and written at
// each line's end, and at least every tenth of a second so that a reader still sees the dots
// come, instead of a system call per dot.
constexpr uint64_t GATHER_NS = 100'000'000;
bool pending = false;
uint64_t last_flush_ns = 0;

bool ToTerminal() {
    static const bool terminal = IsTerminal(1);
    return terminal;
}

// The shell's prompt starts a line of its own: a program that ends after "quitting" or a row
// of dots ends that line on the host's standard output.
void EndLine() {
    if (mid_line) std::fputc('\n', stdout);
    mid_line = false;
    std::fflush(stdout);
    pending = false;
}

}  // namespace

void ConsoleFlush() {
    if (!pending) return;
    std::fflush(stdout);
    pending = false;
    last_flush_ns = ClockHostNs();
}

void ConsoleWrite(const char* text) {
    static bool registered = std::atexit(EndLine) == 0;
    (void)registered;
    const size_t n = std::strlen(text);
    if (n) mid_line = text[n - 1] != '\n';
    std::fputs(text, stdout);
    pending = true;
    if (ToTerminal() || std::memchr(text, '\n', n) || ClockHostNs() - last_flush_ns >= GATHER_NS) ConsoleFlush();
    for (const char* p = text; *p; ++p) TextTeletype(*p);
}

void ConsolePrintf(const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    ConsoleWrite(buffer);
}

void ConsoleEndRun() { EndLine(); }
