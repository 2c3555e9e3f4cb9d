// PIK files: the program's own screen dump.
#pragma once
#include <cstdint>

#include "output/output_picture.h"

// 0 written, -1 not (or cut short), PIK_NOT_CREATED when the file cannot be made at all
// ("Unable to open save file [FILE]" said): the period program ends there, after a tone.
constexpr int PIK_NOT_CREATED = -2;
int SaveScreenPik(const OutputPicture& picture);       // display modes 2 to 9
int SaveVideoMemoryPik(const OutputPicture& picture);  // display modes 0, 1, 10

constexpr int PIK_HEADER_BYTES = 2 + 17 + 768;   // layout A: mode word, registers, palette
constexpr int PIK_BLOCK_HEAD_BYTES = 7;          // FDh, segment, offset, length (BSAVE form)

// Bytes of display memory in one plane block of a BIOS mode (0Dh, 0Eh, 10h, 13h, other).
uint16_t PikPlaneLength(int bios_mode);
