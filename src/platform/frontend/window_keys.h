// The window's keyboard: SDL's keys to the key words of the PC's keyboard BIOS, and the few
// keys that belong to the window itself. A pure table, so that it is checked without a display.
#pragma once
#include <SDL_keyboard.h>

#include <cstdint>

// The PC scan code of a main-block key by SDL's physical scan code (US positions); 0 if none.
uint8_t ScanOfKey(SDL_Scancode s);
// The key word of a key the BIOS translates without the layout's help (function and cursor
// keys, Enter, Esc, Backspace, Tab, keypad, Ctrl and Alt combinations). *handled is false
// for a character key whose text event carries the character; the result is then 0. A
// handled key without a key word gives 0 too.
uint16_t KeyWordOfKeyDown(const SDL_Keysym& k, bool* handled);

// Keys of the window, not of the PC: they never reach the BIOS.
enum class WindowKey { NONE, FULL_SCREEN, SNAPSHOT };
WindowKey WindowKeyOf(const SDL_Keysym& k);  // F11, Alt+Enter; F12, PrintScreen

// Decodes one UTF-8 code point; advances *p. Invalid bytes give U+FFFD.
uint32_t NextCodePoint(const char** p);
