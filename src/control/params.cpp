#include "control/params.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "control/batch.h"
#include "control/settings.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/toolkit.h"

namespace {

constexpr int PIECE_BYTES = 200;
bool taken = false;  // the file has been read (or found missing or bad) to the end
constexpr int CTRL_Z = 0x1A;  // DOS text reading ends at it

bool HasWhitespace(const char* text) {
    for (; *text; ++text)
        if (std::isspace(static_cast<unsigned char>(*text))) return true;
    return false;
}

// A directory the one-line format cannot hold (a blank inside would split the token) is
// written as the bare letter, which leaves the next run's field at its start-up directory.
const char* StorableDirectory(const char* dir) { return HasWhitespace(dir) ? "" : dir; }

// bright_adjustment / 4 as "%-2.1f" writes it with the period library's rounding, half away
// from zero (1.25 gives 1.3, where glibc gives 1.2), so that every quarter step reads back as
// itself.
const char* BrightnessText(int16_t quarters) {
    static char text[16];
    int tenths = (5 * quarters + (quarters >= 0 ? 1 : -1)) / 2;
    int magnitude = tenths < 0 ? -tenths : tenths;
    std::snprintf(text, sizeof text, "%s%d.%d", tenths < 0 ? "-" : "", magnitude / 10, magnitude % 10);
    return text;
}

bool WritePiece(std::FILE* f, const char* format, ...) __attribute__((format(printf, 2, 3)));
bool WritePiece(std::FILE* f, const char* format, ...) {
    char piece[PIECE_BYTES];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(piece, sizeof piece, format, args);
    va_end(args);
    if (n < 0 || n >= PIECE_BYTES) return false;
    return std::fwrite(piece, 1, static_cast<size_t>(n), f) == static_cast<size_t>(n);
}

bool WritePieces(std::FILE* f) {
    const SettingsRecord& s = Settings;
    if (!WritePiece(f, "Default Parameters B")) return false;
    if (std::fputs(BrightnessText(s.bright_adjustment), f) == EOF) return false;
    return WritePiece(f, " D%d", s.diffusion_adjustment) &&
           WritePiece(f, " E%d", s.expanded_vga + 1) &&
           WritePiece(f, " F%d", s.output_format + 1) &&
           WritePiece(f, " M%d", s.display_mode + 1) &&
           WritePiece(f, " O%s ", StorableDirectory(s.output_dir)) &&
           WritePiece(f, "o%d", s.color_option + 1) &&
           WritePiece(f, " P%s ", StorableDirectory(s.picture_dir)) &&
           WritePiece(f, "p%d ", s.pattern + 1) &&
           WritePiece(f, "Z%d", s.view_size + 1);
}

int BadFile() {
    ConsolePrintf("Bad parameter file....ignoring");
    Delay(50);
    return -1;
}

}  // namespace

int WriteParameterFile() {
    // Written beside the old file and renamed over it when whole, on the disk before and after:
    // a failed write, a crash or a kill at any moment leaves the previous file or the new one.
    std::FILE* f = DosSafeFopen(PARAMETER_FILE);
    if (!f) return -1;
    if (!WritePieces(f)) {
        DosSafeAbandonFile(f);
        return -1;
    }
    return DosSafeCommitFile(f, true);
}

bool ParameterFileTaken() { return taken; }

int ReadParameterFile() {
    std::FILE* f = DosFopen(PARAMETER_FILE, "r");
    if (!f) {
        taken = !DosExists(PARAMETER_FILE);  // a name that is no regular file is not replaced
        return -1;
    }

    static char slots[PARAMETER_TOKENS][PARAMETER_TOKEN_BYTES];
    char* tokens[PARAMETER_TOKENS];
    int count = 0, length = 0;
    bool bad = false, in_token = false;
    for (;;) {
        int c = std::fgetc(f);
        if (c == EOF || c == CTRL_Z || std::isspace(c)) {
            if (in_token) {
                slots[count][length] = '\0';
                tokens[count] = slots[count];
                ++count;
                in_token = false;
            }
            if (c == EOF || c == CTRL_Z) break;
            continue;
        }
        // More tokens than slots, or a token longer than a slot holds: the file is bad.
        if (!in_token) {
            if (count == PARAMETER_TOKENS) {
                bad = true;
                break;
            }
            in_token = true;
            length = 0;
        }
        if (length == PARAMETER_TOKEN_BYTES - 1) {
            bad = true;
            break;
        }
        slots[count][length++] = static_cast<char>(c);
    }
    std::fclose(f);

    if (bad || count == 0 || tokens[count - 1][0] != 'Z') {
        BadFile();
        taken = true;
        return -1;
    }
    ParseOptions(count, tokens);  // a token that quits ends the run here, the file not taken
    taken = true;
    return 0;
}
