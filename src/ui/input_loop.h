// The control screen's input loop and command dispatch.
#pragma once

[[noreturn]] void ControlLoop();
void DrawKeyboardPointer(int x, int y);  // pointer-space pixels
