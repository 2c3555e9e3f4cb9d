// GIF87a files of the rendered picture.
#pragma once
#include <cstdint>
#include <cstdio>

int SaveGif(const char* name);  // 0; non-zero when nothing was written or the file is cut short

// The variable-length-code LZW encoder of the writer, usable on any pixel stream.
constexpr int GIF_TABLE_SLOTS = 5003;  // a prime: open addressing with a growing probe step
constexpr int GIF_MAX_CODE = 4095;

struct GifSlot {
    uint16_t prefix;
    uint16_t code;  // 0: free
    uint8_t pixel;
};

struct GifEncoder {
    std::FILE* out;
    int min_code_size;
    int width;       // current code width in bits
    int clear_code, end_code, next_free, limit;
    int prefix;      // the string so far; -1 before the first pixel
    int bit_position;
    uint8_t buffer[258];
    GifSlot table[GIF_TABLE_SLOTS];
};

int GifStartImage(GifEncoder* e, std::FILE* out, int min_code_size);  // writes the size byte; 0 or -3
void GifAddPixel(GifEncoder* e, uint8_t pixel);
void GifFinishImage(GifEncoder* e);  // the last code, the end code, the block terminator
