// The GO command: render, view (with palette adjustment), save, back to the control screen.
#pragma once
#include <cstdint>

int GoCommand();  // -1 when refused

// The palette-adjustment keys of the viewing loop (display modes 5 to 9), by scan code.
// Returns false for a scan code that is not one of them.
bool PaletteAdjustmentKey(uint8_t scan);
// Waits with the picture on the screen until Insert, a click, Esc, A or S; carries out the
// adjustment keys at once when adjust is set. Returns the character that ended it (0 for
// Insert or a click).
uint8_t ViewingLoop(bool adjust);
// One pass of it, without the idle call: true when the pass ended the loop, with *ending set.
bool ViewingPass(bool adjust, uint8_t* ending);
