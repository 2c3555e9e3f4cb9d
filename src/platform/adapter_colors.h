// The adapters' fixed colours, in 8-bit components, for every service that shows or stores them.
#pragma once
#include <cstdint>

// CGA mode 4 with palette 1 and high intensity: black, cyan, magenta, white.
constexpr uint8_t CGA_COLORS[4][3] = {{0, 0, 0}, {0, 255, 255}, {255, 0, 255}, {255, 255, 255}};
