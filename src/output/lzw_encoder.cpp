#include "output/lzw_encoder.h"

#include <bit>
#include <cstring>

namespace {

constexpr int LOOKUP_MASK = (1 << GIF_LOOKUP_BITS) - 1;

void ResetTable(GifEncoder* e) {
    e->width = e->min_code_size + 1;
    e->clear_code = 1 << e->min_code_size;
    e->end_code = e->clear_code + 1;
    e->next_free = e->clear_code + 2;
    e->limit = 1 << e->width;
    std::memset(e->taken, 0, sizeof e->taken);
    std::memset(e->lookup, 0, sizeof e->lookup);
}

// The home slot of a string, ((pixel << 5) xor prefix) mod 5003: the value is below 2 x 5003.
inline int HomeSlot(int prefix, int pixel) {
    const int x = (pixel << 5) ^ prefix;
    return x >= GIF_TABLE_SLOTS ? x - GIF_TABLE_SLOTS : x;
}

// The next slot of the probe sequence: steps 1, 3, 5, ...
inline void NextSlot(int* i, int* d) {
    *i += *d;
    *d += 2;
    while (*i >= GIF_TABLE_SLOTS) *i -= GIF_TABLE_SLOTS;
}

// Packed slot contents: the string's key (prefix and pixel) above the 12 bits of its code. A
// slot holds the string of `key` when slot ^ key is a code (1..4095); a free slot (0) never does.
inline bool Holds(uint32_t slot, uint32_t key) { return (slot ^ key) - 1u < static_cast<uint32_t>(GIF_MAX_CODE); }

// Ends the open sub-block (its full bytes; the partial byte begins the next one) and writes the
// gathered sub-blocks once there are enough of them.
void CloseBlock(GifEncoder* e) {
    e->buffer[e->block] = static_cast<uint8_t>(e->fill - e->block - 1);
    e->block = e->fill++;
    if (e->block >= GIF_OUT_BYTES) {
        std::fwrite(e->buffer, 1, static_cast<size_t>(e->block), e->out);
        e->buffer[0] = 0;
        e->block = 0;
        e->fill = 1;
    }
}

// Appends a code of the current width; a sub-block holding 254 full bytes or more is closed
// first, so that mid-stream sub-blocks carry 254 or 255 bytes.
inline bool BlockFull(const GifEncoder* e) { return e->fill - e->block - 1 >= 254; }

inline void PackCode(GifEncoder* e, int code) {
    e->accumulator |= static_cast<uint64_t>(code) << e->bits;
    e->bits += e->width;
    std::memcpy(e->buffer + e->fill, &e->accumulator, sizeof e->accumulator);
    const int n = e->bits >> 3;
    e->fill += n;
    e->accumulator >>= 8 * n;
    e->bits &= 7;
}

inline void WriteCode(GifEncoder* e, int code) {
    if (BlockFull(e)) CloseBlock(e);
    PackCode(e, code);
}

// Whether a new string with this code and slot is entered without widening or filling the
// table, giving up, or closing a sub-block: the common case, taken inline.
inline bool PlainNewString(const GifEncoder* e, int code, int slot) {
    return code < e->limit && code <= GIF_MAX_CODE && slot >= 0 && !BlockFull(e);
}

inline bool IsTaken(const GifEncoder* e, int i) { return e->taken[i >> 3] >> (i & 7) & 1; }

inline void Take(GifEncoder* e, int i) {
    e->taken[i >> 3] |= static_cast<uint8_t>(1u << (i & 7));
    if (i < 64) {
        const int j = GIF_TABLE_SLOTS + i;
        e->taken[j >> 3] |= static_cast<uint8_t>(1u << (j & 7));
    }
}

// The first eight slots of a probe sequence lie at 0, 1, 4, ..., 49 from the home slot.
constexpr uint64_t FIRST_PROBES = 1ull << 0 | 1ull << 1 | 1ull << 4 | 1ull << 9 | 1ull << 16 | 1ull << 25 |
                                  1ull << 36 | 1ull << 49;

// The first free slot on the probe sequence of a string the table does not hold, or -1 when
// a whole cycle of probes finds none. The first eight probes are one look at the bits from
// the home slot on; most strings find their slot among them.
int FreeSlot(const GifEncoder* e, int prefix, int pixel) {
    const int h = HomeSlot(prefix, pixel);
    uint64_t window;
    std::memcpy(&window, e->taken + (h >> 3), sizeof window);
    if constexpr (std::endian::native == std::endian::big) window = __builtin_bswap64(window);
    const uint64_t free_first = ~(window >> (h & 7)) & FIRST_PROBES;
    if (free_first) [[likely]] {
        const int i = h + __builtin_ctzll(free_first);
        return i >= GIF_TABLE_SLOTS ? i - GIF_TABLE_SLOTS : i;
    }
    int i = h + 64, d = 17;  // the ninth probe
    while (i >= GIF_TABLE_SLOTS) i -= GIF_TABLE_SLOTS;
    for (int probes = 8; probes < GIF_TABLE_SLOTS; ++probes) {
        if (!IsTaken(e, i)) return i;
        NextSlot(&i, &d);
    }
    return -1;
}

// A string not in the table: its prefix is written, and the string becomes the next code in
// `slot` (and in the lookup table's `lookup_slot`); slot -1 means no free slot was found.
// Returns the new prefix, the pixel.
[[gnu::noinline]] int NewString(GifEncoder* e, uint32_t key, int pixel, int slot, int lookup_slot) {
    const bool give_up = slot < 0;
    WriteCode(e, e->prefix);
    const int code = e->next_free;
    if (code <= GIF_MAX_CODE && !give_up) {
        Take(e, slot);
        if (lookup_slot >= 0) e->lookup[lookup_slot] = key | static_cast<uint32_t>(code);
        ++e->next_free;
    }
    bool reset = false;
    if (code == e->limit) {
        if (e->width == 12) {
            WriteCode(e, e->clear_code);
            ResetTable(e);
            reset = true;
        } else {
            ++e->width;
            e->limit <<= 1;
        }
    }
    // The probe sequence need not reach every slot; a search that finds neither its string
    // nor a free slot in a full cycle ends the table with a clear code instead of looping.
    if (give_up && !reset) {
        WriteCode(e, e->clear_code);
        ResetTable(e);
    }
    return pixel;
}

// The hashed lookup table finds the strings (a home slot of the string table is shared by
// many strings of 8-bit pixels, the lookup's by few); the table's probe sequence
// is walked only for a new string, to find its slot.
void AddHashed(GifEncoder* e, const uint8_t* pixels, int count) {
    int prefix = e->prefix;
    for (int k = 0; k < count; ++k) {
        const int c = pixels[k];
        const uint32_t key20 = static_cast<uint32_t>(prefix) << 8 | static_cast<uint32_t>(c);
        const uint32_t key = key20 << 12;
        uint32_t h = (key20 * 0x9E3779B1u) >> (32 - GIF_LOOKUP_BITS);
        uint32_t slot = e->lookup[h];
        while (slot != 0 && !Holds(slot, key)) {
            h = (h + 1) & LOOKUP_MASK;
            slot = e->lookup[h];
        }
        if (slot != 0) {
            prefix = static_cast<int>(slot ^ key);
            continue;
        }
        const int code = e->next_free;
        const int i = code <= GIF_MAX_CODE ? FreeSlot(e, prefix, c) : 0;
        if (PlainNewString(e, code, i)) [[likely]] {
            PackCode(e, prefix);
            Take(e, i);
            e->lookup[h] = key | static_cast<uint32_t>(code);
            e->next_free = code + 1;
            prefix = c;
            continue;
        }
        e->prefix = prefix;
        prefix = NewString(e, key, c, i, static_cast<int>(h));
    }
    e->prefix = prefix;
}

}  // namespace

int GifStartImage(GifEncoder* e, std::FILE* out, int min_code_size) {
    if (min_code_size == 1) min_code_size = 2;
    if (min_code_size < 2 || min_code_size > 9) return -3;
    e->out = out;
    e->min_code_size = min_code_size;
    ResetTable(e);
    e->buffer[0] = static_cast<uint8_t>(min_code_size);
    e->block = 1;
    e->fill = 2;
    e->accumulator = 0;
    e->bits = 0;
    WriteCode(e, e->clear_code);
    e->prefix = -1;
    return 0;
}

void GifAddPixels(GifEncoder* e, const uint8_t* pixels, int count) {
    if (count <= 0) return;
    if (e->prefix < 0) {
        e->prefix = pixels[0];
        ++pixels;
        --count;
    }
    AddHashed(e, pixels, count);
}

void GifAddPixel(GifEncoder* e, uint8_t c) { GifAddPixels(e, &c, 1); }

void GifFinishImage(GifEncoder* e) {
    if (e->prefix >= 0) WriteCode(e, e->prefix);
    WriteCode(e, e->end_code);
    if (e->bits > 0) ++e->fill;  // the partial byte, already stored
    const int n = e->fill - e->block - 1;
    if (n == 256) {  // one count byte holds at most 255
        e->buffer[e->block] = 255;
        e->buffer[e->fill] = e->buffer[e->fill - 1];
        e->buffer[e->fill - 1] = 1;
        ++e->fill;
    } else if (n > 0) {
        e->buffer[e->block] = static_cast<uint8_t>(n);
    } else {
        e->fill = e->block;
    }
    e->buffer[e->fill++] = 0;  // the block terminator
    std::fwrite(e->buffer, 1, static_cast<size_t>(e->fill), e->out);
    e->block = e->fill = 0;
    e->bits = 0;
    e->accumulator = 0;
}
