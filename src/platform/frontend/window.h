// The window front end: the PC's monitor (and the card's monitor) on a desktop. Its code is
// the module libviro_window.so, loaded at the first of these calls that needs it; without
// the module (or SDL2) there is no window and the program runs headless.
// The picture keeps 4:3 in a resizable window, scaled by whole pixels' nearest samples.
// Keys of the window, not of the PC: F11 and Alt+Enter switch full screen, F12 and
// PrintScreen write a snapshot. While the PC's monitor has the focus it takes the whole
// keyboard, so that the desktop's own keys (Alt+F4 ...) reach the program.
#pragma once

bool WindowAvailable();  // DISPLAY or WAYLAND_DISPLAY names a desktop that answers
// false when no window could be made (the program runs headless). Installs the mouse
// driver, unless VIRO_MOUSE=0 asks for a machine without one.
bool WindowOpen();
// Why the module could not be loaded, or nullptr when it was (or was never needed).
const char* WindowModuleError();
// Events in (keys to the BIOS queue, mouse to the driver, close requests, dropped files),
// picture out when something changed and at most ~60 times a second. true when an event came.
bool WindowPump();
void WindowClose();
void WindowTone(unsigned frequency, unsigned ms);  // speaker through SDL audio (no-op without)
// An idle wait that ends as soon as an event arrives (left for the next pump), or after
// ms (at most a frame time, so that due pictures are drawn). true when an event came.
bool WindowWait(unsigned ms);
// Pictures drawn on the PC's monitor since the window opened (frame pacing checks).
unsigned WindowFramesDrawn();
