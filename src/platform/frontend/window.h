// The SDL2 window front end: the PC's monitor (and the card's monitor) on a desktop.
#pragma once

bool WindowAvailable();  // a display can be opened
bool WindowOpen();       // false when no window could be made (the program runs headless)
// Events in (keys to the BIOS queue, mouse to the driver, close requests), picture out
// when something changed and at most ~60 times a second. Returns true when an event came.
bool WindowPump();
void WindowClose();
void WindowTone(unsigned frequency, unsigned ms);  // speaker through SDL audio (no-op without)
// Pictures drawn on the PC's monitor since the window opened (frame pacing checks).
unsigned WindowFramesDrawn();
