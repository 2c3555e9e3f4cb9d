// The SDL2 window front end: the PC's monitor (and the card's monitor) on a desktop.
// The picture keeps 4:3 in a resizable window, scaled by whole pixels' nearest samples;
// F11 switches the PC's monitor to full screen and back (it is no key of the PC's BIOS).
#pragma once

bool WindowAvailable();  // DISPLAY or WAYLAND_DISPLAY names a desktop that answers
// false when no window could be made (the program runs headless). Installs the mouse
// driver, unless VIRO_MOUSE=0 asks for a machine without one.
bool WindowOpen();
// Events in (keys to the BIOS queue, mouse to the driver, close requests), picture out
// when something changed and at most ~60 times a second. Returns true when an event came.
bool WindowPump();
void WindowClose();
void WindowTone(unsigned frequency, unsigned ms);  // speaker through SDL audio (no-op without)
// An idle wait that ends as soon as an event arrives (left for the next pump), or after
// ms (at most a frame time, so that due pictures are drawn). true when an event came.
bool WindowWait(unsigned ms);
// Pictures drawn on the PC's monitor since the window opened (frame pacing checks).
unsigned WindowFramesDrawn();
