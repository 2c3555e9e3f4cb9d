#include "control/params.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "control/batch.h"
#include "control/period_number.h"
#include "control/settings.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/toolkit.h"

namespace {

constexpr int PIECE_BYTES = 200;
bool taken = false;  // the file has been read (or found missing or bad) to the end
constexpr int CTRL_Z = 0x1A;  // DOS text reading ends at it

// A character the one-line format cannot hold in a token: a blank would split it, a Ctrl+Z
// end the file.
bool Unstorable(unsigned char c) { return std::isspace(c) || c == CTRL_Z; }

// A directory with such a character is written quoted, O"..." or P"...", each of those, '"'
// and '%' as %XX: a form no file of the period's holds (its directories had no blanks) and one
// read back exactly. Any other directory is written as it is held, as the period wrote it.
constexpr char QUOTE = '"', ESCAPE = '%';
constexpr int QUOTED_BYTES = 3 * (PATHLENGTH + 1) + 3;

bool NeedsQuotes(const char* dir) {
    if (dir[0] == QUOTE) return true;  // so that every token of that form is a quoted one
    for (const char* c = dir; *c; ++c)
        if (Unstorable(static_cast<unsigned char>(*c))) return true;
    return false;
}

// A quoted directory token decoded into out (the letter, then the directory); false when the
// token is not of that form.
bool DecodeQuoted(const char* raw, int length, char* out, int size) {
    if (length < 3 || (raw[0] != 'O' && raw[0] != 'P') || raw[1] != QUOTE || raw[length - 1] != QUOTE) return false;
    int n = 0;
    out[n++] = raw[0];
    for (int i = 2; i < length - 1; ++i) {
        char c = raw[i];
        if (c == QUOTE) return false;
        if (c == ESCAPE) {
            const int hi = i + 2 < length - 1 ? HexDigit(raw[i + 1]) : -1, lo = hi >= 0 ? HexDigit(raw[i + 2]) : -1;
            if (lo < 0 || (hi == 0 && lo == 0)) return false;
            c = static_cast<char>(16 * hi + lo);
            i += 2;
        }
        if (n == size - 1) return false;
        out[n++] = c;
    }
    out[n] = '\0';
    return true;
}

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

bool WriteDirectory(std::FILE* f, char letter, const char* dir) {
    if (!NeedsQuotes(dir)) return WritePiece(f, " %c%s ", letter, dir);
    char quoted[QUOTED_BYTES];
    int n = 0;
    quoted[n++] = QUOTE;
    for (const char* c = dir; *c && n < QUOTED_BYTES - 4; ++c) {
        const unsigned char u = static_cast<unsigned char>(*c);
        if (Unstorable(u) || u == QUOTE || u == ESCAPE) n += std::snprintf(quoted + n, 4, "%%%02X", u);
        else quoted[n++] = static_cast<char>(u);
    }
    quoted[n++] = QUOTE;
    quoted[n] = '\0';
    return WritePiece(f, " %c", letter) && std::fputs(quoted, f) != EOF && WritePiece(f, " ");
}

bool WritePieces(std::FILE* f) {
    const SettingsRecord& s = Settings;
    if (!WritePiece(f, "Default Parameters B")) return false;
    if (std::fputs(BrightnessText(s.bright_adjustment), f) == EOF) return false;
    return WritePiece(f, " D%d", s.diffusion_adjustment) &&
           WritePiece(f, " E%d", s.expanded_vga + 1) &&
           WritePiece(f, " F%d", s.output_format + 1) &&
           WritePiece(f, " M%d", s.display_mode + 1) &&
           WriteDirectory(f, 'O', s.output_dir) &&
           WritePiece(f, "o%d", s.color_option + 1) &&
           WriteDirectory(f, 'P', s.picture_dir) &&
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
void ForgetParameterFile() { taken = false; }

int ReadParameterFile() {
    std::FILE* f = DosFopen(PARAMETER_FILE, "r");
    if (!f) {
        taken = !DosExists(PARAMETER_FILE);  // a name that is no regular file is not replaced
        return -1;
    }

    static char slots[PARAMETER_TOKENS][PARAMETER_TOKEN_BYTES];
    char* tokens[PARAMETER_TOKENS];
    char raw[QUOTED_BYTES];  // a token as the file holds it; a quoted directory is longer
    int count = 0, length = 0;
    bool bad = false, in_token = false;
    for (;;) {
        int c = std::fgetc(f);
        if (c == EOF || c == CTRL_Z || std::isspace(c)) {
            if (in_token) {
                // A token longer than a slot holds is bad, unless it is a quoted directory.
                if (!DecodeQuoted(raw, length, slots[count], PARAMETER_TOKEN_BYTES)) {
                    if (length > PARAMETER_TOKEN_BYTES - 1) {
                        bad = true;
                        break;
                    }
                    std::memcpy(slots[count], raw, static_cast<size_t>(length));
                    slots[count][length] = '\0';
                }
                tokens[count] = slots[count];
                ++count;
                in_token = false;
            }
            if (c == EOF || c == CTRL_Z) break;
            continue;
        }
        // More tokens than slots, or a token longer than the longest quoted one: the file is bad.
        if (!in_token) {
            if (count == PARAMETER_TOKENS) {
                bad = true;
                break;
            }
            in_token = true;
            length = 0;
        }
        if (length == QUOTED_BYTES - 1) {
            bad = true;
            break;
        }
        raw[length++] = static_cast<char>(c);
    }
    std::fclose(f);

    if (bad || count == 0 || tokens[count - 1][0] != 'Z') {
        BadFile();
        taken = true;
        return -1;
    }
    if (!ParseOptions(count, tokens)) return PARAMETERS_QUIT;  // the run ends, the file not taken
    taken = true;
    return 0;
}
