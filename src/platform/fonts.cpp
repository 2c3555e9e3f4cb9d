/*
 * Finds three gzip-compressed console fonts, decodes them on demand and hands out their glyphs
 * indexed by code page 437 character. LoadFonts settles the folder and checks that every file can
 * be read, without opening any of them. The first FontOfHeight call for a height then goes through
 * ReadFont, which inflates the file with ReadGzip and has ParsePsf reorder its glyphs; later calls
 * return the cached font. The same code page table serves that reordering and Cp437ToUnicode.
 */
#include "platform/fonts.h"

#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/little_endian.h"

namespace {

// Indexed by the character byte. Codes 0 and 32 both give a plain space, while 255 gives the
// no-break space 0x00A0.
constexpr uint16_t kCp437[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640,
    0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, 0x2191, 0x2193,
    0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026,
    0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033,
    0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, 0x0040,
    0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047, 0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D,
    0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A,
    0x005B, 0x005C, 0x005D, 0x005E, 0x005F, 0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074,
    0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC,
    0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4,
    0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF,
    0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561,
    0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C,
    0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584,
    0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398,
    0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7,
    0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Evaluated at compile time. The largest entry is 0x266B, so CODE_POINTS_ASKED is 0x266C (9836)
// and an array of that size can be indexed by every value in the table.
constexpr uint32_t MaxCodePoint() {
    uint32_t m = '?';
    for (uint16_t cp : kCp437) m = cp > m ? cp : m;
    return m;
}
constexpr uint32_t CODE_POINTS_ASKED = MaxCodePoint() + 1;

// The fonts are looked for at start and each is read (inflated) when a glyph of its height is
// first wanted: a batch run draws in one height at most, and inflating all three at start cost
// a small picture's run a few percent.
constexpr struct {
    const char* file;
    int height;
} FONT_FILES[3] = {{"Uni2-VGA8.psf.gz", 8}, {"Uni2-VGA14.psf.gz", 14}, {"Uni2-VGA16.psf.gz", 16}};
// Shares its index with FONT_FILES and font_read, and FontOfHeight hard-codes the same order. An
// entry holds a usable font only once its font_read flag is set.
Font fonts[3];  // heights 8, 14, 16
bool font_read[3] = {};
std::string font_folder;
std::string error_text;
bool found = false;

std::string FontPath(int i) { return font_folder + "/" + FONT_FILES[i].file; }

void SetError(const std::string& path) {
    error_text = "cannot read the console font " + path +
                 " (install Debian's console-setup-linux package, or set VIRO_FONTDIR)";
}

// A file that cannot be opened gives an empty vector, which ReadFont treats as a failure. A read
// error later on just ends the loop, and ParsePsf's size checks judge the bytes obtained so far.
std::vector<uint8_t> ReadGzip(const std::string& path) {
    std::vector<uint8_t> data;
    gzFile f = gzopen(path.c_str(), "rb");
    if (!f) return data;
    uint8_t buf[16384];
    int n;
    // Console fonts are a few kilobytes; anything far larger is not one.
    while ((n = gzread(f, buf, sizeof buf)) > 0 && data.size() < (1u << 22))
        data.insert(data.end(), buf, buf + n);
    gzclose(f);
    return data;
}

// A PSF1 or PSF2 font with its Unicode table, re-ordered into code page 437.
bool ParsePsf(const std::vector<uint8_t>& d, int want_height, Font* out) {
    size_t glyphs = 0, charsize = 0, header = 0, height = 0;
    bool has_table = false, psf2 = false;
    // PSF1: bit 0 of the mode byte selects 512 glyphs, bit 1 or 2 announces a Unicode table, and
    // one byte gives both the height and the glyph size.
    if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {
        glyphs = (d[2] & 1) ? 512 : 256;
        has_table = (d[2] & 6) != 0;
        charsize = height = d[3];
        header = 4;
    } else if (d.size() >= 32 && d[0] == 0x72 && d[1] == 0xB5 && d[2] == 0x4A && d[3] == 0x86) {
        auto u32 = [&](size_t o) { return Get32(&d[o]); };
        header = u32(8);
        has_table = u32(12) & 1;
        glyphs = u32(16);
        charsize = u32(20);
        height = u32(24);
        psf2 = true;
        // Only fonts 8 pixels wide fit the one byte per scan line of Font.
        if (u32(28) != 8) return false;
    } else {
        return false;
    }
    // With charsize at least height, copying height bytes stays inside one glyph; as height equals
    // want_height, it also fits the 16 rows of Font.
    if (static_cast<int>(height) != want_height || charsize < height || glyphs == 0 || glyphs > 65536) return false;
    // All bitmaps must be present: 256 glyphs of 16 bytes after a 4-byte header need 4100 bytes.
    if (header + glyphs * charsize > d.size()) return false;
    // The first glyph of each code point the code page asks for; the others are never looked up.
    std::vector<int32_t> by_code(CODE_POINTS_ASKED, -1);
    auto known = [&](uint32_t cp) { return cp < CODE_POINTS_ASKED && by_code[cp] >= 0; };
    if (has_table) {
        size_t p = header + glyphs * charsize;
        // The table holds one list per glyph, in glyph order, each closed by a terminator. A table
        // cut short keeps the mappings read up to there.
        for (size_t g = 0; g < glyphs && p < d.size(); ++g) {
            bool in_sequence = false;
            while (p < d.size()) {
                uint32_t cp;
                if (!psf2) {
                    if (p + 1 >= d.size()) { p = d.size(); break; }
                    cp = Get16(&d[p]);
                    p += 2;
                    if (cp == 0xFFFF) break;
                    // What follows this mark are sequences of several code points, so the rest of
                    // this glyph's list is skipped; mapping their parts singly would assign wrong
                    // glyphs.
                    if (cp == 0xFFFE) { in_sequence = true; continue; }
                } else {
                    uint8_t b = d[p];
                    if (b == 0xFF) { ++p; break; }
                    if (b == 0xFE) { ++p; in_sequence = true; continue; }
                    int len = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : 4;
                    if (p + static_cast<size_t>(len) > d.size()) { p = d.size(); break; }
                    // UTF-8: the lead byte keeps its payload bits and each further byte adds six.
                    // E2 98 BA has length 3: 2, then 0x98, then 0x263A.
                    cp = len == 1 ? b : b & (0x3F >> (len - 1));
                    for (int k = 1; k < len; ++k) cp = cp << 6 | (d[p + k] & 0x3F);
                    p += static_cast<size_t>(len);
                }
                if (!in_sequence && cp < CODE_POINTS_ASKED && by_code[cp] < 0) by_code[cp] = static_cast<int32_t>(g);
            }
        }
    }
    out->height = static_cast<int>(height);
    // Without a mapped question mark, glyph 63, its ASCII position, stands in for missing
    // characters.
    const size_t fallback = known('?') ? static_cast<size_t>(by_code['?']) : '?';
    for (int c = 0; c < 256; ++c) {
        size_t g;
        // Without a table the glyphs are taken to be in code page order already.
        if (!has_table) g = static_cast<size_t>(c);
        else if (c == 0) g = known(0x20) ? static_cast<size_t>(by_code[0x20]) : 0;
        else g = known(kCp437[c]) ? static_cast<size_t>(by_code[kCp437[c]]) : fallback;
        // Reached when a font has fewer glyphs than the index chosen, for instance under 256 and
        // no table.
        if (g >= glyphs) g = 0;
        // Blanks the rows below the height, so an 8-line glyph leaves rows 8 to 15 empty.
        std::memset(out->glyphs[c], 0, 16);
        std::memcpy(out->glyphs[c], &d[header + g * charsize], height);
    }
    return true;
}

}  // namespace

// After a success the folder stays fixed and further calls return at once; after a failure the
// next call reads the environment and checks again.
bool LoadFonts() {
    if (found) return true;
    const char* dir = std::getenv("VIRO_FONTDIR");
    font_folder = dir && *dir ? dir : "/usr/share/consolefonts";
    for (int i = 0; i < 3; ++i) {
        if (access(FontPath(i).c_str(), R_OK) != 0) {
            SetError(FontPath(i));
            return false;
        }
    }
    found = true;
    return true;
}

namespace {

// A font that was there at start but does not read as one ends the run as a missing one
// would have at start, in order (the terminal restored, the run's temporaries removed).
[[noreturn]] void EndForTheFont() {
    std::fflush(stdout);
    std::fprintf(stderr, "viro: %s\n", FontError());
    std::exit(1);
}

// Calls LoadFonts itself, so a font can be asked for before any explicit start. It returns only
// with a complete font, since each failure ends the program.
[[gnu::noinline]] void ReadFont(int i) {
    if (!LoadFonts()) EndForTheFont();
    const std::string path = FontPath(i);
    std::vector<uint8_t> data = ReadGzip(path);
    if (data.empty() || !ParsePsf(data, FONT_FILES[i].height, &fonts[i])) {
        SetError(path);
        EndForTheFont();
    }
    font_read[i] = true;
}

}  // namespace

// Empty until a failure; the pointer holds only until the next SetError.
const char* FontError() { return error_text.c_str(); }

// Heights between the sizes round up, so 10 gives the 14-line font, and anything above 14 gives
// the 16-line one. The reference stays valid for the whole run.
const Font& FontOfHeight(int height) {
    const int i = height <= 8 ? 0 : height <= 14 ? 1 : 2;
    if (!font_read[i]) [[unlikely]] ReadFont(i);
    return fonts[i];
}

uint32_t Cp437ToUnicode(uint8_t ch) { return kCp437[ch]; }
