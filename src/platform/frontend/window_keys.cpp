#include "platform/frontend/window_keys.h"

#include "platform/keycodes.h"

namespace {
uint16_t Word(uint8_t scan, uint8_t ch) { return static_cast<uint16_t>(scan << 8 | ch); }
}  // namespace

// PC scan codes of the main block's keys by SDL's physical scan code (US positions).
uint8_t ScanOfKey(SDL_Scancode s) {
    static constexpr uint8_t letters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                            0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                            0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z) return letters[s - SDL_SCANCODE_A];
    if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_0) return static_cast<uint8_t>(0x02 + (s - SDL_SCANCODE_1));
    switch (s) {
        case SDL_SCANCODE_MINUS: return 0x0C;
        case SDL_SCANCODE_EQUALS: return 0x0D;
        case SDL_SCANCODE_LEFTBRACKET: return 0x1A;
        case SDL_SCANCODE_RIGHTBRACKET: return 0x1B;
        case SDL_SCANCODE_BACKSLASH: return 0x2B;
        case SDL_SCANCODE_NONUSBACKSLASH: return 0x56;
        case SDL_SCANCODE_SEMICOLON: return 0x27;
        case SDL_SCANCODE_APOSTROPHE: return 0x28;
        case SDL_SCANCODE_GRAVE: return 0x29;
        case SDL_SCANCODE_COMMA: return 0x33;
        case SDL_SCANCODE_PERIOD: return 0x34;
        case SDL_SCANCODE_SLASH: return 0x35;
        case SDL_SCANCODE_SPACE: return SCAN_SPACE;
        default: return 0;
    }
}



// The key word of a key the BIOS translates without the layout's help (function and cursor
// keys, Enter, Esc, Backspace, Tab, keypad, Ctrl and Alt combinations); 0 when the key
// is a character key whose text event will follow, or has no key word at all.
uint16_t KeyWordOfKeyDown(const SDL_Keysym& k, bool* handled) {
    const Uint16 mod = k.mod;
    const bool shift = mod & KMOD_SHIFT, ctrl = mod & KMOD_CTRL;
    const bool alt = mod & KMOD_LALT;  // right Alt is AltGr on many layouts: it makes text
    const bool num = mod & KMOD_NUM;
    *handled = true;
    const SDL_Scancode s = k.scancode;
    if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F10) {
        int f = s - SDL_SCANCODE_F1;
        uint8_t base = alt ? SCAN_ALT_F1 : ctrl ? 0x5E : shift ? 0x54 : SCAN_F1;
        return Word(static_cast<uint8_t>(base + f), 0);
    }
    // The keypad: digits with Num Lock (Shift inverts it), cursor keys without.
    struct Pad { SDL_Scancode code; uint8_t scan; char digit; };
    static constexpr Pad pad[] = {
        {SDL_SCANCODE_KP_7, SCAN_HOME, '7'}, {SDL_SCANCODE_KP_8, SCAN_UP, '8'},   {SDL_SCANCODE_KP_9, SCAN_PGUP, '9'},
        {SDL_SCANCODE_KP_4, SCAN_LEFT, '4'}, {SDL_SCANCODE_KP_5, SCAN_PAD_5, '5'},{SDL_SCANCODE_KP_6, SCAN_RIGHT, '6'},
        {SDL_SCANCODE_KP_1, SCAN_END, '1'},  {SDL_SCANCODE_KP_2, SCAN_DOWN, '2'}, {SDL_SCANCODE_KP_3, SCAN_PGDN, '3'},
        {SDL_SCANCODE_KP_0, SCAN_INS, '0'},  {SDL_SCANCODE_KP_PERIOD, SCAN_DEL, '.'},
    };
    bool pad_digits = num != shift;
    for (const Pad& p : pad) {
        if (p.code != s) continue;
        if (pad_digits) return Word(p.scan, static_cast<uint8_t>(p.digit));
        if (p.scan == SCAN_PAD_5) return 0;  // keypad 5 without Num Lock gives nothing
        return Word(p.scan, 0);
    }
    switch (s) {
        case SDL_SCANCODE_KP_MINUS: return Word(SCAN_PAD_MINUS, '-');
        case SDL_SCANCODE_KP_PLUS: return Word(SCAN_PAD_PLUS, '+');
        case SDL_SCANCODE_KP_MULTIPLY: return Word(0x37, '*');
        case SDL_SCANCODE_KP_DIVIDE: return Word(0x35, '/');
        case SDL_SCANCODE_ESCAPE: return Word(SCAN_ESC, CHAR_ESC);
        case SDL_SCANCODE_BACKSPACE: return Word(SCAN_BACKSPACE, ctrl ? 0x7F : 0x08);
        case SDL_SCANCODE_TAB: return Word(SCAN_TAB, shift ? 0 : 0x09);
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER: return Word(SCAN_ENTER, ctrl ? 0x0A : 0x0D);
        case SDL_SCANCODE_HOME: return Word(ctrl ? 0x77 : SCAN_HOME, 0);
        case SDL_SCANCODE_UP: return Word(SCAN_UP, 0);
        case SDL_SCANCODE_PAGEUP: return Word(ctrl ? 0x84 : SCAN_PGUP, 0);
        case SDL_SCANCODE_LEFT: return Word(ctrl ? 0x73 : SCAN_LEFT, 0);
        case SDL_SCANCODE_RIGHT: return Word(ctrl ? 0x74 : SCAN_RIGHT, 0);
        case SDL_SCANCODE_END: return Word(ctrl ? 0x75 : SCAN_END, 0);
        case SDL_SCANCODE_DOWN: return Word(SCAN_DOWN, 0);
        case SDL_SCANCODE_PAGEDOWN: return Word(ctrl ? 0x76 : SCAN_PGDN, 0);
        case SDL_SCANCODE_INSERT: return Word(SCAN_INS, 0);
        case SDL_SCANCODE_DELETE: return Word(SCAN_DEL, 0);
        default: break;
    }
    uint8_t scan = ScanOfKey(s);
    if (scan && alt) {
        // Alt with the digit row gives scan codes 78h to 83h; with letters their own.
        if (scan >= 0x02 && scan <= 0x0D) return Word(static_cast<uint8_t>(scan - 0x02 + 0x78), 0);
        return Word(scan, 0);
    }
    if (scan && ctrl) {
        if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z) return Word(scan, static_cast<uint8_t>(1 + (s - SDL_SCANCODE_A)));
        switch (s) {
            case SDL_SCANCODE_LEFTBRACKET: return Word(scan, 0x1B);
            case SDL_SCANCODE_BACKSLASH: return Word(scan, 0x1C);
            case SDL_SCANCODE_RIGHTBRACKET: return Word(scan, 0x1D);
            case SDL_SCANCODE_6: return Word(scan, 0x1E);
            case SDL_SCANCODE_MINUS: return Word(scan, 0x1F);
            case SDL_SCANCODE_SPACE: return Word(scan, ' ');
            default: return 0;  // the BIOS has no key word for these
        }
    }
    *handled = false;  // a character key: its text event carries the character
    return 0;
}

WindowKey WindowKeyOf(const SDL_Keysym& k) {
    switch (k.scancode) {
        case SDL_SCANCODE_F11: return WindowKey::FULL_SCREEN;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER: return (k.mod & KMOD_ALT) ? WindowKey::FULL_SCREEN : WindowKey::NONE;
        case SDL_SCANCODE_F12:
        case SDL_SCANCODE_PRINTSCREEN: return WindowKey::SNAPSHOT;
        default: return WindowKey::NONE;
    }
}

// Decodes one UTF-8 code point; advances *p. Invalid bytes give U+FFFD.
uint32_t NextCodePoint(const char** p) {
    const unsigned char* s = reinterpret_cast<const unsigned char*>(*p);
    uint32_t c = s[0];
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0) {
        ++*p;
        return 0xFFFD;
    }
    c &= extra == 0 ? 0x7F : extra == 1 ? 0x1F : extra == 2 ? 0x0F : 0x07;
    for (int i = 1; i <= extra; ++i) {
        if ((s[i] & 0xC0) != 0x80) {
            *p += i;
            return 0xFFFD;
        }
        c = c << 6 | (s[i] & 0x3F);
    }
    *p += extra + 1;
    return c;
}

