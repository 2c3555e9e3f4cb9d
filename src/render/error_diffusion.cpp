#include "render/error_diffusion.h"

#include <cstring>

#include "control/settings.h"
#include "palette/palette_opt.h"
#include "render/render_driver.h"

uint16_t ColorCache[32768];

namespace {

// The run scans take whole runs at once; where the processor has wider vectors, they use them.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define WIDE_VECTORS __attribute__((target_clones("avx2", "default")))
#else
#define WIDE_VECTORS
#endif

ErrorValue ErrorRowStore[2][ERROR_ROW_POSITIONS];

// The positions ReduceCell wrote since the rows were reset: advancing (once per frame row)
// clears only that much of the row it recycles, however wide the rows are. A cell widens it
// by its own two positions, clipped to the rows when cleared.
struct WrittenSpan {
    int low = ERROR_ROW_POSITIONS, high = -1;
};
WrittenSpan Written;

void ClearWritten(ErrorValue* row) {
    const int low = Written.low < 0 ? 0 : Written.low;
    const int high = Written.high >= ERROR_ROW_POSITIONS ? ERROR_ROW_POSITIONS - 1 : Written.high;
    if (high >= low) std::memset(row + low, 0, sizeof(ErrorValue) * static_cast<size_t>(high - low + 1));
}

bool InRow(int pos) { return pos >= 0 && pos < ERROR_ROW_POSITIONS; }

int Clamp63(int v) { return v < 0 ? 0 : (v > 63 ? 63 : v); }

// Components 0..63 (clamped), so halving is a shift.
int ColorKey(int r, int g, int b) {
    return static_cast<int>(static_cast<unsigned>(r) >> 1 << 10 | static_cast<unsigned>(g) >> 1 << 5 |
                            static_cast<unsigned>(b) >> 1);
}

// The cell each sampled colour and size got last, by a hash of both. A picture has few
// distinct ones (a photograph some thousands in 60000 cells). With the same records, the
// same colour walks through the same targets as long as the cache gives the same entries, so
// the memo keeps each entry's cache key and the cell's sums: a replay checks the entries
// all at once, none waiting on the one before, and the sums need no adding up. Only a hint:
// where the cache answers differently, the cell is worked out as usual.
// Cells of one or two entries search no faster with it than without.
// Between two clears of the cache its valid entries stay as they are, so a memo made or
// checked since the last clear holds without a check: its tag carries the clear it belongs to.
constexpr int CELL_MEMO_ENTRIES = 8, CELL_MEMO_SMALLEST = 3;
constexpr int CELL_MEMO_BITS = 12;
constexpr uint32_t MEMO_CELL_BITS = (1u << 23) - 1;  // the tag without its clear
constexpr uint32_t MEMO_CLEARS = 1u << 9;           // clears told apart in the tag's top bits
struct CellMemo {
    uint32_t tag;   // R | G << 6 | B << 12 | n << 18, bit 22 set when used; the clear above
    uint32_t sums;  // red | green << 10 | blue << 20 of the cell's entries
    uint16_t key[CELL_MEMO_ENTRIES];
    uint8_t cell[CELL_MEMO_ENTRIES];
};
CellMemo CellMemos[1 << CELL_MEMO_BITS];
// The records' version the memos were made under; a memo of other colours is forgotten.
uint32_t MemoVersion = 0;
uint32_t CacheClear = 1;  // which clear of the cache this is, modulo MEMO_CLEARS (never 0)

void ForgetMemos() {
    for (CellMemo& memo : CellMemos) memo.tag = 0;
}

void ForgetMemosIfStale() {
    if (MemoVersion == ColorRecordsVersion) [[likely]] return;
    ForgetMemos();
    MemoVersion = ColorRecordsVersion;
}

// Additions keep the low 8 bits, as the 8-bit error values of the original did.
void AddError(ErrorValue* row, int pos, int red, int green, int blue) {
    ErrorValue& e = row[pos];
    e.red = static_cast<int8_t>(static_cast<uint8_t>(e.red + red));
    e.green = static_cast<int8_t>(static_cast<uint8_t>(e.green + green));
    e.blue = static_cast<int8_t>(static_cast<uint8_t>(e.blue + blue));
}

int32_t Distance(int r, int g, int b, const ColorRecord& c) {
    return static_cast<int32_t>(SquareTable[r - c.red]) + SquareTable[g - c.green] + SquareTable[b - c.blue];
}

// When nothing examined came below the start value, or the run examined nothing: the closest
// of all count entries, the lowest index among equals.
uint8_t ClosestOfAll(int r, int g, int b, int count) {
    int best = 0;
    int32_t best_d = Distance(r, g, b, ColorRecords[0]);
    for (int i = 1; i < count; ++i) {
        const int32_t d = Distance(r, g, b, ColorRecords[i]);
        if (d < best_d) {
            best_d = d;
            best = i;
        }
    }
    return static_cast<uint8_t>(best);
}

// The entry of a run the search keeps: examined in order, an exact entry at once, a smaller
// distance replacing the best (from 12000), a tie only when its red-and-green part is smaller.
// That is the entry with the least (distance, red-and-green part, place in the run), so one
// key per entry orders them all and the whole run is one minimum. Distances are counted here
// without the factor 4 of SquareTable, so only those below 3000 can win; both parts are
// capped at 4095 (12 bits: the red-and-green part never exceeds the distance), the place
// takes the low 8 bits. -1 when no entry comes below 12000.
WIDE_VECTORS int ClosestInRun(int r, int g, int b, const PackedTable* table, int first, int end) {
    const int length = end - first;
    if (length <= 0) return -1;
    const int16_t* const red = table->red + first;
    const int16_t* const green = table->green + first;
    const int16_t* const blue = table->blue + first;
    uint32_t least = UINT32_MAX;
    for (int k = 0; k < length; ++k) {
        const int16_t dr = static_cast<int16_t>(r - red[k]), dg = static_cast<int16_t>(g - green[k]),
                      db = static_cast<int16_t>(b - blue[k]);
        const uint16_t rg = static_cast<uint16_t>(dr * dr + dg * dg);  // at most 7938
        const uint16_t d = static_cast<uint16_t>(rg + db * db);        // at most 11907
        const uint32_t key = static_cast<uint32_t>(d < 4095 ? d : 4095) << 20 |
                             static_cast<uint32_t>(rg < 4095 ? rg : 4095) << 8 | static_cast<uint32_t>(k);
        least = key < least ? key : least;
    }
    if ((least >> 20) * 4 >= 12000) return -1;
    return first + static_cast<int>(least & 0xFF);
}

// ClosestOfAll for the 256-colour search, on the packed records: the least (distance, slot).
WIDE_VECTORS uint8_t ClosestOf256(int r, int g, int b) {
    const PackedTable& records = PackedRecords;
    uint32_t least = UINT32_MAX;
    for (int k = 0; k < 256; ++k) {
        const int16_t dr = static_cast<int16_t>(r - records.red[k]), dg = static_cast<int16_t>(g - records.green[k]),
                      db = static_cast<int16_t>(b - records.blue[k]);
        const uint32_t key = static_cast<uint32_t>(static_cast<uint16_t>(dr * dr + dg * dg + db * db)) << 8 |
                             static_cast<uint32_t>(k);
        least = key < least ? key : least;
    }
    return static_cast<uint8_t>(least);
}

}  // namespace

void ClearColorCache() {
    std::memset(ColorCache, 0, sizeof ColorCache);  // bit 15 clear: no entry is valid
    if (++CacheClear == MEMO_CLEARS) {
        // The count starts again: no memo may carry a number that is about to mean this clear.
        CacheClear = 1;
        ForgetMemos();
    }
}

ErrorValue* CurrentErrorRow = ErrorRowStore[0];
ErrorValue* NextErrorRow = ErrorRowStore[1];

void ResetErrorRows() {
    // Nothing but ReduceCell writes the rows, and only inside the span: the rest of the
    // 32768 positions (for the widest pictures) stay zero, and untouched.
    ClearWritten(ErrorRowStore[0]);
    ClearWritten(ErrorRowStore[1]);
    Written = WrittenSpan{};
}

void AdvanceErrorRows() {
    ClearWritten(CurrentErrorRow);
    ErrorValue* old_current = CurrentErrorRow;
    CurrentErrorRow = NextErrorRow;
    NextErrorRow = old_current;
}

namespace {

// A search for a target the cache does not know yet, and its answer kept. Out of line: most
// targets hit the cache, whose path stays short.
[[gnu::noinline]] uint8_t SearchAndKeep(uint16_t& cached, int tr, int tg, int tb, int count) {
    const uint8_t index =
        NearestColor(static_cast<uint8_t>(tr), static_cast<uint8_t>(tg), static_cast<uint8_t>(tb), count);
    cached = static_cast<uint16_t>(0x8000 | index);
    return index;
}

// One palette entry of the cell: the cached answer for the target, else a search.
inline uint8_t EntryFor(int tr, int tg, int tb, int count) {
    uint16_t& cached = ColorCache[ColorKey(tr, tg, tb)];
    if (cached & 0x8000) [[likely]] return static_cast<uint8_t>(cached);
    return SearchAndKeep(cached, tr, tg, tb, count);
}

// ReduceCell for cells of N entries (0: any n), so that the loops unroll and the residual's
// division is by a constant.
template <int N>
void ReduceCellOf(uint8_t r, uint8_t g, uint8_t b, uint8_t* cell, int n, int pos, int spread, int count) {
    const int size = N != 0 ? N : n;
    const int strength = Settings.diffusion_adjustment;
    int R, G, B;
    if (strength != 0 && InRow(pos)) {
        const ErrorValue& e = CurrentErrorRow[pos];
        R = Clamp63(r + (e.red >> 5));
        G = Clamp63(g + (e.green >> 5));
        B = Clamp63(b + (e.blue >> 5));
    } else {
        // Samples are 0..63 already; the clamp keeps the table and cache lookups in range
        // whatever a caller passes.
        R = Clamp63(r), G = Clamp63(g), B = Clamp63(b);
    }
    if (size <= 0) return;

    int tr = R, tg = G, tb = B;
    int sr = 0, sg = 0, sb = 0;
    auto add = [&](int i, uint8_t c) {
        cell[i] = c;
        const ColorRecord& rec = ColorRecords[c];
        sr += rec.red;
        sg += rec.green;
        sb += rec.blue;
        tr = Clamp63((i + 2) * R - sr);
        tg = Clamp63((i + 2) * G - sg);
        tb = Clamp63((i + 2) * B - sb);
    };
    int i = 0;
    const bool memo_used = size >= CELL_MEMO_SMALLEST && size <= CELL_MEMO_ENTRIES;
    if (memo_used) {
        ForgetMemosIfStale();
        const uint32_t tag = static_cast<uint32_t>(R | G << 6 | B << 12 | size << 18 | 1 << 22);
        CellMemo& memo = CellMemos[(tag * 2654435761u) >> (32 - CELL_MEMO_BITS)];
        const uint32_t current = tag | CacheClear << 23;
        if ((memo.tag & MEMO_CELL_BITS) == tag) {
            bool same = true;
            if (memo.tag != current) {
                for (int k = 0; k < size; ++k) same &= ColorCache[memo.key[k]] == (0x8000 | memo.cell[k]);
                if (same) memo.tag = current;
            }
            if (same) [[likely]] {
                std::memcpy(cell, memo.cell, static_cast<size_t>(size));
                sr = static_cast<int>(memo.sums & 0x3FF);
                sg = static_cast<int>(memo.sums >> 10 & 0x3FF);
                sb = static_cast<int>(memo.sums >> 20);
                i = size;
            }
        }
        if (i < size) {
            for (i = 0; i < size; ++i) {
                const int key = ColorKey(tr, tg, tb);
                memo.key[i] = static_cast<uint16_t>(key);
                add(i, EntryFor(tr, tg, tb, count));
            }
            memo.tag = current;
            memo.sums = static_cast<uint32_t>(sr | sg << 10 | sb << 20);
            std::memcpy(memo.cell, cell, static_cast<size_t>(size));
        }
    } else {
        for (; i < size; ++i) add(i, EntryFor(tr, tg, tb, count));
    }
    if (strength == 0) return;
    const int qr = (size * R - sr) / size, qg = (size * G - sg) / size, qb = (size * B - sb) / size;
    const int er = qr * strength, eg = qg * strength, eb = qb * strength;
    // Half of it, for an even strength as the residual times half the strength: no rounding
    // step on the way to the next cell.
    const bool even = (strength & 1) == 0;
    const int half = strength / 2;
    const int hr = even ? qr * half : er / 2, hg = even ? qg * half : eg / 2, hb = even ? qb * half : eb / 2;
    const int right = pos + spread;
    if (InRow(right)) {
        AddError(CurrentErrorRow, right, hr, hg, hb);
        AddError(NextErrorRow, right, er, eg, eb);
    }
    if (InRow(pos)) AddError(NextErrorRow, pos, hr, hg, hb);
    const int low = pos < right ? pos : right, high = pos < right ? right : pos;
    if (low < Written.low) Written.low = low;
    if (high > Written.high) Written.high = high;
}

}  // namespace

void ReduceCell(uint8_t r, uint8_t g, uint8_t b, uint8_t* cell, int n, int pos, int spread, int count) {
    switch (n) {
        case 1: return ReduceCellOf<1>(r, g, b, cell, n, pos, spread, count);
        case 2: return ReduceCellOf<2>(r, g, b, cell, n, pos, spread, count);
        case 3: return ReduceCellOf<3>(r, g, b, cell, n, pos, spread, count);
        case 4: return ReduceCellOf<4>(r, g, b, cell, n, pos, spread, count);
        case 6: return ReduceCellOf<6>(r, g, b, cell, n, pos, spread, count);
        case 8: return ReduceCellOf<8>(r, g, b, cell, n, pos, spread, count);
        default: return ReduceCellOf<0>(r, g, b, cell, n, pos, spread, count);
    }
}

uint8_t NearestColor(uint8_t r, uint8_t g, uint8_t b, int count) {
    r = static_cast<uint8_t>(Clamp63(r));  // keeps the square table in range
    g = static_cast<uint8_t>(Clamp63(g));
    b = static_cast<uint8_t>(Clamp63(b));
    const int mode = Settings.display_mode;
    if (Settings.color_option == VGA_64_GRAYS && IsVga256Mode(mode))
        return static_cast<uint8_t>((r + g + b) / 3);
    if (count < 1) count = 1;
    if (count > 256) count = 256;

    if (count == 16) {
        int32_t best = 12000;
        int best_index = -1;
        for (int i = 0; i < 16; ++i) {
            const int32_t d = Distance(r, g, b, ColorRecords[i]);
            if (d == 0) return static_cast<uint8_t>(i);
            if (d < best) {
                best = d;
                best_index = i;
            }
        }
        return best_index < 0 ? ClosestOfAll(r, g, b, count) : static_cast<uint8_t>(best_index);
    }

    int16_t hue, saturation, value;
    RgbToHsv(static_cast<int8_t>(r), static_cast<int8_t>(g), static_cast<int8_t>(b), &hue, &saturation, &value);
    const PackedTable* table;
    int first, end;
    if (value < 20 || saturation < 20) {
        table = value < 20 ? &PackedValue : &PackedSaturation;
        first = 1;
        end = table->run_end;
    } else {
        table = &PackedHue;
        // The halving search, stopped when the key at p equals the hue: p then stays put for
        // the remaining steps, so all seven are taken without a branch on the keys.
        int p = 128;
        for (int s = 64; s > 0; s /= 2) {
            const int key = table->key[p];
            p += key == hue ? 0 : (key < hue ? s : -s);
        }
        first = (p - 47) & 255;
        end = first + 100;
    }
    const int found = ClosestInRun(r, g, b, table, first, end);
    if (found >= 0) return table->index[found];
    return count == 256 ? ClosestOf256(r, g, b) : ClosestOfAll(r, g, b, count);
}

void ResetErrorDiffusion() {
    std::memset(ColorCache, 0, sizeof ColorCache);
    std::memset(ErrorRowStore, 0, sizeof ErrorRowStore);
    Written = WrittenSpan{};
    CurrentErrorRow = ErrorRowStore[0];
    NextErrorRow = ErrorRowStore[1];
    ForgetMemos();
    MemoVersion = 0;
    CacheClear = 1;
}
