#include "render/error_diffusion.h"

#include <cstring>

#include "control/settings.h"
#include "palette/palette_opt.h"

uint16_t ColorCache[32768];

namespace {

ErrorValue ErrorRowStore[2][ERROR_ROW_POSITIONS];

// The span of positions ReduceCell wrote since a row was last cleared, so that advancing
// (once per frame row) clears only that much however wide the rows are.
struct DirtySpan {
    int low = ERROR_ROW_POSITIONS, high = -1;
    void Touch(int pos) {
        if (pos < low) low = pos;
        if (pos > high) high = pos;
    }
};
DirtySpan CurrentDirty, NextDirty;

void ClearSpan(ErrorValue* row, DirtySpan* span) {
    if (span->high >= span->low)
        std::memset(row + span->low, 0, sizeof(ErrorValue) * static_cast<size_t>(span->high - span->low + 1));
    *span = DirtySpan{};
}

bool InRow(int pos) { return pos >= 0 && pos < ERROR_ROW_POSITIONS; }

int Clamp63(int v) { return v < 0 ? 0 : (v > 63 ? 63 : v); }

int ColorKey(int r, int g, int b) { return (r / 2) << 10 | (g / 2) << 5 | (b / 2); }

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

}  // namespace

ErrorValue* CurrentErrorRow = ErrorRowStore[0];
ErrorValue* NextErrorRow = ErrorRowStore[1];

void ResetErrorRows() {
    std::memset(ErrorRowStore, 0, sizeof ErrorRowStore);
    CurrentDirty = NextDirty = DirtySpan{};
}

void AdvanceErrorRows() {
    ClearSpan(CurrentErrorRow, &CurrentDirty);
    ErrorValue* old_current = CurrentErrorRow;
    CurrentErrorRow = NextErrorRow;
    NextErrorRow = old_current;
    CurrentDirty = NextDirty;
    NextDirty = DirtySpan{};
}

void ReduceCell(uint8_t r, uint8_t g, uint8_t b, uint8_t* cell, int n, int pos, int spread, int count) {
    const int strength = Settings.diffusion_adjustment;
    // Samples are 0..63 already; the clamp keeps the table and cache lookups in range whatever
    // a caller passes.
    int R = Clamp63(r), G = Clamp63(g), B = Clamp63(b);
    if (strength != 0 && InRow(pos)) {
        const ErrorValue& e = CurrentErrorRow[pos];
        R = Clamp63(R + (e.red >> 5));
        G = Clamp63(G + (e.green >> 5));
        B = Clamp63(B + (e.blue >> 5));
    }
    int tr = R, tg = G, tb = B;
    int sr = 0, sg = 0, sb = 0;
    for (int i = 0; i < n; ++i) {
        uint16_t& cached = ColorCache[ColorKey(tr, tg, tb)];
        if (cached & 0x8000) {
            cell[i] = static_cast<uint8_t>(cached);
        } else {
            cell[i] = NearestColor(static_cast<uint8_t>(tr), static_cast<uint8_t>(tg), static_cast<uint8_t>(tb), count);
            cached = static_cast<uint16_t>(0x8000 | cell[i]);
        }
        const ColorRecord& c = ColorRecords[cell[i]];
        sr += c.red;
        sg += c.green;
        sb += c.blue;
        tr = Clamp63((i + 2) * R - sr);
        tg = Clamp63((i + 2) * G - sg);
        tb = Clamp63((i + 2) * B - sb);
    }
    if (strength == 0 || n <= 0) return;
    const int er = (n * R - sr) / n * strength, eg = (n * G - sg) / n * strength, eb = (n * B - sb) / n * strength;
    const int hr = er / 2, hg = eg / 2, hb = eb / 2;
    const int right = pos + spread;
    if (InRow(right)) {
        AddError(CurrentErrorRow, right, hr, hg, hb);
        CurrentDirty.Touch(right);
        AddError(NextErrorRow, right, er, eg, eb);
        NextDirty.Touch(right);
    }
    if (InRow(pos)) {
        AddError(NextErrorRow, pos, hr, hg, hb);
        NextDirty.Touch(pos);
    }
}

uint8_t NearestColor(uint8_t r, uint8_t g, uint8_t b, int count) {
    r = static_cast<uint8_t>(Clamp63(r));  // keeps the square table in range
    g = static_cast<uint8_t>(Clamp63(g));
    b = static_cast<uint8_t>(Clamp63(b));
    const int mode = Settings.display_mode;
    if (Settings.color_option == VGA_64_GRAYS && (mode == 5 || mode == 7 || mode == 8 || mode == 9))
        return static_cast<uint8_t>((r + g + b) / 3);
    if (count < 1) count = 1;
    if (count > 256) count = 256;

    int32_t best = 12000;
    int best_index = -1;
    if (count == 16) {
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

    int32_t best_rg = 0;
    const uint16_t* const sq = SquareTable;
    // Ties go to the entry whose red and green come closer.
    auto examine = [&](uint8_t index) {
        const ColorRecord& c = ColorRecords[index];
        const int32_t rg = static_cast<int32_t>(sq[r - c.red]) + sq[g - c.green];
        if (rg > best) return false;  // d >= rg: it can neither win nor be exact
        const int32_t d = rg + sq[b - c.blue];
        if (d == 0) return true;
        if (d < best || (d == best && best_index >= 0 && rg < best_rg)) {
            best = d;
            best_rg = rg;
            best_index = index;
        }
        return false;
    };
    int16_t hue, saturation, value;
    RgbToHsv(static_cast<int8_t>(r), static_cast<int8_t>(g), static_cast<int8_t>(b), &hue, &saturation, &value);
    if (value < 20 || saturation < 20) {
        const KeyEntry* table = value < 20 ? ValueTable : SaturationTable;
        for (int j = 1; j <= 254 && table[j].key < 40; ++j)
            if (examine(table[j].index)) return table[j].index;
    } else {
        int p = 128, s = 128;
        while (HueTable[p].key != hue && s > 0) {
            s /= 2;
            if (HueTable[p].key < hue)
                p += s;
            else
                p -= s;
        }
        for (int j = p - 47; j <= p + 52; ++j) {
            const uint8_t index = HueTable[j & 255].index;
            if (examine(index)) return index;
        }
    }
    return best_index < 0 ? ClosestOfAll(r, g, b, count) : static_cast<uint8_t>(best_index);
}
