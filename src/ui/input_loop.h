// The control screen's input loop and command dispatch, driven by one pointer: the mouse
// cursor with a mouse driver, otherwise a keyboard pointer moved with the cursor keys.
#pragma once
#include <cstdint>

constexpr int SOURCE_KEYBOARD = -1;
constexpr int SOURCE_MOUSE = 0;
constexpr uint8_t KEYBOARD_POINTER = 0x18;  // drawn black on grey in the pointer's cell

extern int16_t PointerX, PointerY;  // pointer-space pixels, x 0..632, y 0..192

[[noreturn]] void ControlLoop();
void DispatchClick(int x, int y, int source);  // source -1 keyboard, 0 mouse
void BrightnessSlider(int source);
void DrawKeyboardPointer(int x, int y);  // save the cell under it, draw it, remember the cell
void MoveKeyboardPointer(int x, int y);  // put the remembered cell back, then draw at x, y
