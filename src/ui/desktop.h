// The control screen on today's desktop: the window's title, the snapshot folder, a picture
// or folder dropped on the monitor, and the mouse wheel. None of it changes what the PC shows
// until the person uses it.
#pragma once
#include <cstdint>

// Once a pass of the control screen's loop: tells the window the title and the output
// directory, turns the mouse driver's wheel report on, opens what was dropped.
void DesktopPass();
// A dropped path: a picture file opens as if chosen from the list (its folder becomes the
// picture path), a folder becomes the picture path; anything else gets the beep.
void OpenDroppedPath(const char* path);
// The wheel notches of a mouse reading (function 3's BH): the picture list scrolls one row a
// notch, as its arrows do.
void ScrollListByWheel(int16_t buttons);
// The notches in a mouse reading's BX (0 without a mouse).
int WheelNotches(int16_t buttons);
// Turns the driver's wheel report on (function 11h); without a mouse nothing.
void EnableWheel();
