#include "display/host.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace {
int NoOneAsked() { return OVERSIZE_PREVIEW; }
void NoWait() {}
bool NoOneAnswers() { return false; }
void NoSound(unsigned) {}
void NoWords(const char*) {}
bool NothingShown() { return true; }
void NothingToTakeDown() {}
constexpr Host SILENT = {.ask_oversize = NoOneAsked,
                         .await_key = NoWait,
                         .ask_overwrite_dac = NoOneAnswers,
                         .sound = NoSound,
                         .message = NoWords,
                         .show_decompressing = NothingShown,
                         .end_decompressing = NothingToTakeDown,
                         .work_file_error = NothingToTakeDown,
                         .disk_full = NothingToTakeDown};
Host host = SILENT;
}  // namespace

Host SilentHost() { return SILENT; }

void SetHost(const Host& h) { host = h; }
const Host& TheHost() { return host; }

void HostMessage(const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (n < 0) return;
    if (static_cast<size_t>(n) < sizeof text) {
        host.message(text);
        return;
    }
    std::string longer(static_cast<size_t>(n) + 1, '\0');  // a long file name: never cut
    va_start(args, format);
    std::vsnprintf(longer.data(), longer.size(), format, args);
    va_end(args);
    host.message(longer.c_str());
}
