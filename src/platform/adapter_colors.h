// The adapters' fixed colours, in 8-bit components, for every service that shows or stores them.
#pragma once
#include <cstdint>

// CGA mode 4 with palette 1 and high intensity: black, cyan, magenta, white.
constexpr uint8_t CGA_COLORS[4][3] = {{0, 0, 0}, {0, 255, 255}, {255, 0, 255}, {255, 255, 255}};

// The VGA BIOS's default 256-colour DAC in 6-bit components, row for row: 16 standard colours,
// 16 grays, nine rings of 24 hues, then black; `last` is the level of the gray at entry 255
// (0 on the adapter; the program's own default palette has white there).
#define VGA_BIOS_RING(a, b, c, d, e)                                                              \
    {a, a, e}, {b, a, e}, {c, a, e}, {d, a, e}, {e, a, e}, {e, a, d}, {e, a, c}, {e, a, b},       \
    {e, a, a}, {e, b, a}, {e, c, a}, {e, d, a}, {e, e, a}, {d, e, a}, {c, e, a}, {b, e, a},       \
    {a, e, a}, {a, e, b}, {a, e, c}, {a, e, d}, {a, e, e}, {a, d, e}, {a, c, e}, {a, b, e}
#define VGA_BIOS_GRAY(v) {v, v, v}
#define VGA_BIOS_DAC_TABLE(last)                                                                  \
    {                                                                                             \
        /* 0..15: the 16 standard colours */                                                      \
        {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},                                    \
        {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},                                   \
        {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},                                   \
        {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},                                   \
        /* 16..31: grays */                                                                       \
        VGA_BIOS_GRAY(0),  VGA_BIOS_GRAY(5),  VGA_BIOS_GRAY(8),  VGA_BIOS_GRAY(11),               \
        VGA_BIOS_GRAY(14), VGA_BIOS_GRAY(17), VGA_BIOS_GRAY(20), VGA_BIOS_GRAY(24),               \
        VGA_BIOS_GRAY(28), VGA_BIOS_GRAY(32), VGA_BIOS_GRAY(36), VGA_BIOS_GRAY(40),               \
        VGA_BIOS_GRAY(45), VGA_BIOS_GRAY(50), VGA_BIOS_GRAY(56), VGA_BIOS_GRAY(63),               \
        /* 32..247: nine rings of 24 hues */                                                      \
        VGA_BIOS_RING(0, 16, 31, 47, 63),                                                         \
        VGA_BIOS_RING(31, 39, 47, 55, 63),                                                        \
        VGA_BIOS_RING(45, 49, 54, 58, 63),                                                        \
        VGA_BIOS_RING(0, 7, 14, 21, 28),                                                          \
        VGA_BIOS_RING(14, 17, 21, 24, 28),                                                        \
        VGA_BIOS_RING(20, 22, 24, 26, 28),                                                        \
        VGA_BIOS_RING(0, 4, 8, 12, 16),                                                           \
        VGA_BIOS_RING(8, 10, 12, 14, 16),                                                         \
        VGA_BIOS_RING(11, 12, 13, 15, 16),                                                        \
        /* 248..254: black; 255 */                                                                \
        VGA_BIOS_GRAY(0), VGA_BIOS_GRAY(0), VGA_BIOS_GRAY(0), VGA_BIOS_GRAY(0),                   \
        VGA_BIOS_GRAY(0), VGA_BIOS_GRAY(0), VGA_BIOS_GRAY(0), VGA_BIOS_GRAY(last),                \
    }
constexpr uint8_t VGA_BIOS_DAC[256][3] = VGA_BIOS_DAC_TABLE(0);
