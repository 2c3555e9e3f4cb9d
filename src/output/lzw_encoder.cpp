#include "output/lzw_encoder.h"

#include <bit>
#include <cstring>

namespace {

constexpr uint32_t DIRECT = 256 * 256;  // the entries of the strings whose prefix is below 256
constexpr uint32_t LOOKUP_END = DIRECT + (1u << GIF_LOOKUP_BITS);

void ResetTable(GifEncoder* e) {
    e->width = e->min_code_size + 1;
    e->clear_code = 1 << e->min_code_size;
    e->end_code = e->clear_code + 1;
    e->limit = 1 << e->width;
    std::memset(e->taken, 0, sizeof e->taken);
    // The strings entered, rather than the whole lookup table (a clear comes every few
    // thousand pixels).
    for (int code = e->clear_code + 2; code < e->next_free; ++code) e->lookup[e->where[code]] = 0;
    e->next_free = e->clear_code + 2;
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

inline void Pack(uint8_t* buffer, uint64_t* accumulator, int* bits, int* fill, int code, int width) {
    *accumulator |= static_cast<uint64_t>(code) << *bits;
    *bits += width;
    std::memcpy(buffer + *fill, accumulator, sizeof *accumulator);
    const int n = *bits >> 3;
    *fill += n;
    *accumulator >>= 8 * n;
    *bits &= 7;
}

inline void PackCode(GifEncoder* e, int code) { Pack(e->buffer, &e->accumulator, &e->bits, &e->fill, code, e->width); }

inline void WriteCode(GifEncoder* e, int code) {
    if (BlockFull(e)) CloseBlock(e);
    PackCode(e, code);
}

inline bool IsTaken(const GifEncoder* e, int i) { return e->taken[i >> 6] >> (i & 63) & 1; }

inline void Take(GifEncoder* e, int i) {
    e->taken[i >> 6] |= 1ull << (i & 63);
    if (i < 64) {
        const int j = GIF_TABLE_SLOTS + i;
        e->taken[j >> 6] |= 1ull << (j & 63);
    }
}

// The taken bits of the slots from slot p on (p below 5003), slot p in bit 0: valid for the
// first WINDOW_SLOTS (a load of whole bytes from the one that holds slot p).
constexpr int WINDOW_SLOTS = 57;
inline uint64_t Window(const GifEncoder* e, int p) {
    if constexpr (std::endian::native == std::endian::little) {
        uint64_t w;
        std::memcpy(&w, reinterpret_cast<const uint8_t*>(e->taken) + (p >> 3), sizeof w);
        return w >> (p & 7);
    } else {
        const int s = p & 63;
        return e->taken[p >> 6] >> s | e->taken[(p >> 6) + 1] << 1 << (63 - s);
    }
}

// The probes of a sequence (k * k slots from the home slot, k = 0, 1, 2, ...) gathered into
// windows of WINDOW_SLOTS: the first holds eight probes, and most strings find their slot there.
struct ProbeWindow {
    int offset;       // of the window's first probe from the home slot
    uint64_t probes;  // its probes, by distance from that one
};
constexpr int WINDOW_PROBES = 64;  // the probes looked at a window at a time; the rest one by one
constexpr auto PROBE_WINDOWS = [] {
    struct {
        ProbeWindow w[WINDOW_PROBES];
        int count = 0;
    } t{};
    for (int k = 0; k < WINDOW_PROBES; ++t.count) {
        ProbeWindow& w = t.w[t.count];
        w.offset = k * k;
        for (; k < WINDOW_PROBES && k * k - w.offset < WINDOW_SLOTS; ++k) w.probes |= 1ull << (k * k - w.offset);
    }
    return t;
}();

inline int Wrap(int i) { return i >= GIF_TABLE_SLOTS ? i - GIF_TABLE_SLOTS : i; }

// The first free slot on the probe sequence from home slot h after the first window, or -1
// when a whole cycle of probes finds none.
[[gnu::noinline]] int FarSlot(const GifEncoder* e, int h) {
    for (int n = 1; n < PROBE_WINDOWS.count; ++n) {
        const ProbeWindow& w = PROBE_WINDOWS.w[n];
        const int p = Wrap(h + w.offset);
        if (const uint64_t free = ~Window(e, p) & w.probes) return Wrap(p + __builtin_ctzll(free));
    }
    int i = Wrap(h + WINDOW_PROBES * WINDOW_PROBES % GIF_TABLE_SLOTS), d = 2 * WINDOW_PROBES + 1;
    for (int probes = WINDOW_PROBES; probes < GIF_TABLE_SLOTS; ++probes) {
        if (!IsTaken(e, i)) return i;
        NextSlot(&i, &d);
    }
    return -1;
}

// The first free slot on the probe sequence of a string the table does not hold, or -1.
inline int FreeSlot(const GifEncoder* e, int h) {
    if (const uint64_t free = ~Window(e, h) & PROBE_WINDOWS.w[0].probes) [[likely]]
        return Wrap(h + __builtin_ctzll(free));
    return FarSlot(e, h);
}

// A string not in the table, with a width change, a full table, a give-up (slot -1: no free
// slot was found) or a full sub-block: its prefix is written, and the string becomes the next
// code in `slot` and in the lookup table's entry `at`; the pixel begins the next string.
[[gnu::noinline]] void NewString(GifEncoder* e, uint32_t key, int pixel, uint32_t at, int slot) {
    const bool give_up = slot < 0;
    WriteCode(e, e->prefix);
    const int code = e->next_free;
    if (code <= GIF_MAX_CODE && !give_up) {
        Take(e, slot);
        e->lookup[at] = key | static_cast<uint32_t>(code);
        e->where[code] = at;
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
    e->prefix = pixel;
}

// The lookup table finds the strings (a home slot of the string table is shared by many
// strings of 8-bit pixels, the lookup's by few); the string table's probe sequence is walked
// only for a new string, to find its slot. The encoder's state is kept in locals here: in the
// structure every byte written to the output or the tables would make the compiler reload it.
// The slot search is a third of the time, most of it spent by the windows' loads waiting on the
// taken bits just stored (read from a table nothing stores to, the same work is 15 % faster);
// placing the strings later, a table at a time, makes that wait the whole of the work instead.
void AddPixels(GifEncoder* e, const uint8_t* pixels, int count) {
    int prefix = e->prefix;
    int next_free = e->next_free;
    uint64_t acc = e->accumulator;
    int bits = e->bits;
    int fill = e->fill;
    for (int k = 0; k < count; ++k) {
        const uint32_t c = pixels[k];
        const uint32_t key20 = static_cast<uint32_t>(prefix) << 8 | c;
        const uint32_t key = key20 << 12;
        uint32_t at, slot;
        if (prefix < 256) {
            at = key20;
            slot = e->lookup[at];
        } else {
            // A shift and an exclusive or after the prefix is known (a multiply would add its
            // latency to every string found); codes made one after another land 8 entries apart.
            at = DIRECT + (static_cast<uint32_t>(prefix) << 3 ^ (c << 7 ^ c));
            slot = e->lookup[at];
            while (slot != 0 && !Holds(slot, key)) {
                at = at + 1 < LOOKUP_END ? at + 1 : DIRECT;
                slot = e->lookup[at];
            }
        }
        if (slot != 0) {
            prefix = static_cast<int>(slot ^ key);
            continue;
        }
        // A new string. Entered here unless it needs a wider code (or a clear), gives up, or
        // closes the sub-block (as BlockFull; code >= limit covers a full table too).
        const int i = FreeSlot(e, HomeSlot(prefix, static_cast<int>(c)));
        const int code = next_free;
        if (i < 0 || code >= e->limit || fill >= e->block + 255) [[unlikely]] {
            e->prefix = prefix;
            e->next_free = next_free;
            e->accumulator = acc;
            e->bits = bits;
            e->fill = fill;
            NewString(e, key, static_cast<int>(c), at, i);
            prefix = e->prefix;
            next_free = e->next_free;
            acc = e->accumulator;
            bits = e->bits;
            fill = e->fill;
            continue;
        }
        Take(e, i);
        e->lookup[at] = key | static_cast<uint32_t>(code);
        e->where[code] = at;
        next_free = code + 1;
        Pack(e->buffer, &acc, &bits, &fill, prefix, e->width);
        prefix = static_cast<int>(c);
    }
    e->prefix = prefix;
    e->next_free = next_free;
    e->accumulator = acc;
    e->bits = bits;
    e->fill = fill;
}

}  // namespace

int GifStartImage(GifEncoder* e, std::FILE* out, int min_code_size) {
    if (min_code_size == 1) min_code_size = 2;
    if (min_code_size < 2 || min_code_size > 9) return -3;
    e->out = out;
    e->min_code_size = min_code_size;
    std::memset(e->lookup, 0, sizeof e->lookup);
    e->next_free = 0;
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
    AddPixels(e, pixels, count);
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
