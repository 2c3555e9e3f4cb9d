#include "platform/console.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/video.h"

namespace {

bool mid_line = false;

// The shell's prompt starts a line of its own: a program that ends after "quitting" or a row
// of dots ends that line on the host's standard output.
void EndLine() {
    if (mid_line) std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace

void ConsoleWrite(const char* text) {
    static bool registered = std::atexit(EndLine) == 0;
    (void)registered;
    if (size_t n = std::strlen(text)) mid_line = text[n - 1] != '\n';
    std::fputs(text, stdout);
    std::fflush(stdout);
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
