#include "platform/console.h"

#include <cstdarg>
#include <cstdio>

#include "platform/video.h"

void ConsoleWrite(const char* text) {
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
