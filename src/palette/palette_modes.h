// Display modes grouped by how their palette is chosen.
#pragma once
#include "render/render_driver.h"

// The 16-colour modes on the EGA's palette registers: the three EGA modes and VGA 640x480x16.
constexpr bool IsSixteenColourMode(int mode) { return IsEgaMode(mode) || mode == VGA_640X480X16; }
// The modes whose palette ColorOption chooses: EGA 640x350 and the VGA and super-VGA modes.
constexpr bool HasColorOption(int mode) { return mode == EGA_640X350 || IsVgaMode(mode); }
