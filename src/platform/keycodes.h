// PC keyboard scan codes and the key words the BIOS delivers for characters and named keys.
#pragma once
#include <cstdint>

enum : uint8_t {
    SCAN_ESC = 0x01, SCAN_BACKSPACE = 0x0E, SCAN_TAB = 0x0F, SCAN_ENTER = 0x1C, SCAN_SPACE = 0x39,
    SCAN_F1 = 0x3B, SCAN_F2, SCAN_F3, SCAN_F4, SCAN_F5, SCAN_F6, SCAN_F7, SCAN_F8, SCAN_F9, SCAN_F10,
    SCAN_HOME = 0x47, SCAN_UP = 0x48, SCAN_PGUP = 0x49, SCAN_LEFT = 0x4B, SCAN_RIGHT = 0x4D,
    SCAN_END = 0x4F, SCAN_DOWN = 0x50, SCAN_PGDN = 0x51, SCAN_INS = 0x52, SCAN_DEL = 0x53,
    SCAN_PAD_MINUS = 0x4A, SCAN_PAD_5 = 0x4C, SCAN_PAD_PLUS = 0x4E,
    SCAN_ALT_F1 = 0x68, SCAN_ALT_F2, SCAN_ALT_F3, SCAN_ALT_F4, SCAN_ALT_F5, SCAN_ALT_F6, SCAN_ALT_F7,
    SCAN_ALT_F8, SCAN_ALT_F9, SCAN_ALT_F10,
};
constexpr uint8_t CHAR_ESC = 27;  // the character of the Esc key

// The key word a PC keyboard delivers for an ASCII character (0 when it has no key).
uint16_t KeyWordForChar(char c);
// The key word of a named key such as "Enter", "F1", "Alt-F3", "Lt" (0 when unknown).
uint16_t KeyWordForName(const char* name);
