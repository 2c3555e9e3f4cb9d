// The display adapters' I/O ports.
#pragma once
#include <cstdint>

constexpr uint16_t SEQ_INDEX = 0x3C4, SEQ_DATA = 0x3C5;    // EGA/VGA sequencer
constexpr uint16_t GC_INDEX = 0x3CE, GC_DATA = 0x3CF;      // EGA/VGA graphics controller
constexpr uint16_t MISC_READ = 0x3CC, MISC_WRITE = 0x3C2;  // VGA miscellaneous output
constexpr uint16_t HERC_CRTC_INDEX = 0x3B4, HERC_CRTC_DATA = 0x3B5;  // Hercules CRT controller
constexpr uint16_t HERC_MODE_CONTROL = 0x3B8, HERC_CONFIG = 0x3BF;
