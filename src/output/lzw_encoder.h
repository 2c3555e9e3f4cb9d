// The variable-length-code LZW encoder of the GIF writer, usable on any pixel stream: the
// classic encoder with a 5003-slot hashed string table, whose codes, clears and give-ups GIF
// files of the period depend on.
#pragma once
#include <cstdint>
#include <cstdio>

constexpr int GIF_TABLE_SLOTS = 5003;  // a prime: open addressing with a growing probe step
constexpr int GIF_MAX_CODE = 4095;
constexpr int GIF_LOOKUP_BITS = 15;    // the lookup table that finds the strings: at most 1 in 8 taken
static_assert(GIF_MAX_CODE << 3 < 1 << GIF_LOOKUP_BITS, "the hashed strings' index, code << 3 ^ (pixel << 7 ^ pixel)");
constexpr int GIF_OUT_BYTES = 16384;   // output gathered before it is written

struct GifEncoder {
    std::FILE* out;
    int min_code_size;
    int width;       // current code width in bits
    int clear_code, end_code, next_free, limit;
    int prefix;      // the string so far; -1 before the first pixel
    // Codes are packed least significant bit first into sub-blocks built in `buffer`: `block`
    // is the count byte of the open sub-block, `fill` the next byte, `bits` (fewer than 8)
    // the pending bits of `accumulator`.
    uint64_t accumulator;
    int bits;
    int block, fill;
    uint8_t buffer[GIF_OUT_BYTES + 512];
    // The string table: which of its slots are taken (bit i of slot i), for the probe
    // sequences that place new strings and the guard against a search that finds no slot;
    // the bits of the first 64 slots are repeated past the last, so that a window of 64 bits
    // can start at any slot. The lookup table finds the strings (key << 12 | code): those
    // whose prefix is below 256 at their key, one load with no probing, the others hashed
    // in the 2^GIF_LOOKUP_BITS entries after them; `where` holds each code's entry.
    uint64_t taken[(GIF_TABLE_SLOTS + 64) / 64 + 2];
    uint32_t lookup[256 * 256 + (1 << GIF_LOOKUP_BITS)];
    uint32_t where[GIF_MAX_CODE + 1];
};

int GifStartImage(GifEncoder* e, std::FILE* out, int min_code_size);  // writes the size byte; 0 or -3
void GifAddPixel(GifEncoder* e, uint8_t pixel);
void GifAddPixels(GifEncoder* e, const uint8_t* pixels, int count);  // the same as one call per pixel
void GifFinishImage(GifEncoder* e);  // the last code, the end code, the block terminator
