#include "platform/keycodes.h"

#include <cstring>
#include <cstdio>

namespace {
// Scan codes of the US keyboard by unshifted character; shifted characters share the key.
struct CharKey { char plain, shifted; uint8_t scan; };
constexpr CharKey kKeys[] = {
    {'1', '!', 0x02}, {'2', '@', 0x03}, {'3', '#', 0x04}, {'4', '$', 0x05}, {'5', '%', 0x06},
    {'6', '^', 0x07}, {'7', '&', 0x08}, {'8', '*', 0x09}, {'9', '(', 0x0A}, {'0', ')', 0x0B},
    {'-', '_', 0x0C}, {'=', '+', 0x0D}, {'q', 'Q', 0x10}, {'w', 'W', 0x11}, {'e', 'E', 0x12},
    {'r', 'R', 0x13}, {'t', 'T', 0x14}, {'y', 'Y', 0x15}, {'u', 'U', 0x16}, {'i', 'I', 0x17},
    {'o', 'O', 0x18}, {'p', 'P', 0x19}, {'[', '{', 0x1A}, {']', '}', 0x1B}, {'a', 'A', 0x1E},
    {'s', 'S', 0x1F}, {'d', 'D', 0x20}, {'f', 'F', 0x21}, {'g', 'G', 0x22}, {'h', 'H', 0x23},
    {'j', 'J', 0x24}, {'k', 'K', 0x25}, {'l', 'L', 0x26}, {';', ':', 0x27}, {'\'', '"', 0x28},
    {'`', '~', 0x29}, {'\\', '|', 0x2B}, {'z', 'Z', 0x2C}, {'x', 'X', 0x2D}, {'c', 'C', 0x2E},
    {'v', 'V', 0x2F}, {'b', 'B', 0x30}, {'n', 'N', 0x31}, {'m', 'M', 0x32}, {',', '<', 0x33},
    {'.', '>', 0x34}, {'/', '?', 0x35}, {' ', ' ', 0x39},
};
}  // namespace

uint16_t KeyWordForChar(char c) {
    for (const CharKey& k : kKeys)
        if (k.plain == c || k.shifted == c)
            return static_cast<uint16_t>(k.scan << 8 | static_cast<uint8_t>(c));
    if (c == '\r') return SCAN_ENTER << 8 | 0x0D;
    if (c == '\t') return SCAN_TAB << 8 | 0x09;
    if (c == CHAR_ESC) return SCAN_ESC << 8 | CHAR_ESC;
    if (c == 8) return SCAN_BACKSPACE << 8 | 8;
    return 0;
}

uint16_t KeyWordForName(const char* name) {
    struct Named { const char* name; uint16_t word; };
    static constexpr Named kNamed[] = {
        {"Enter", SCAN_ENTER << 8 | 0x0D}, {"Esc", SCAN_ESC << 8 | CHAR_ESC}, {"Tab", SCAN_TAB << 8 | 0x09},
        {"Backspace", SCAN_BACKSPACE << 8 | 0x08}, {"Space", SCAN_SPACE << 8 | 0x20},
        {"Ins", SCAN_INS << 8}, {"Del", SCAN_DEL << 8}, {"Home", SCAN_HOME << 8}, {"End", SCAN_END << 8},
        {"PgUp", SCAN_PGUP << 8}, {"PgDn", SCAN_PGDN << 8}, {"Up", SCAN_UP << 8}, {"Down", SCAN_DOWN << 8},
        {"Left", SCAN_LEFT << 8}, {"Right", SCAN_RIGHT << 8}, {"Lt", 0x33 << 8 | '<'},
    };
    for (const Named& n : kNamed)
        if (std::strcmp(n.name, name) == 0) return n.word;
    int f = 0;
    if (std::sscanf(name, "F%d", &f) == 1 && std::strncmp(name, "F", 1) == 0 && f >= 1 && f <= 10) {
        char check[8];
        std::snprintf(check, sizeof check, "F%d", f);
        if (std::strcmp(check, name) == 0) return static_cast<uint16_t>((SCAN_F1 + f - 1) << 8);
    }
    if (std::sscanf(name, "Alt-F%d", &f) == 1 && f >= 1 && f <= 10) {
        char check[12];
        std::snprintf(check, sizeof check, "Alt-F%d", f);
        if (std::strcmp(check, name) == 0) return static_cast<uint16_t>((SCAN_ALT_F1 + f - 1) << 8);
    }
    return 0;
}
