// The program's own small services on top of the speaker and the mouse driver, below the
// engine. "A mouse is present" is Settings.has_mouse, which the start-up sets when the driver
// answers; these services only read it, as the other display services read the display mode.
#pragma once
#include <cstdint>

void Beep();  // 400 Hz for 2 ticks, then 600 Hz for 4 ticks
// The mouse driver interface: four in/out words (function, BX, CX, DX).
void MouseCall(int16_t* ax, int16_t* bx, int16_t* cx, int16_t* dx);
void HideMouse();   // function 2 when a mouse is present
void ShowMouse();   // function 1 when a mouse is present
void SetMouseLimits();  // x 0..632, y 0..192
void ResetMouse();      // function 0 when a mouse is present: after a mode change or a program
void ReinitMouse();     // ResetMouse, then the text cursor of the control screen (function 10)
void SetMousePosition(int x, int y);  // function 4 when a mouse is present
int MouseLeftPresses(); // function 5 for the left button; 0 without a mouse
