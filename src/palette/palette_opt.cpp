#include "palette/palette_opt.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "control/settings.h"
#include "display/display_modes.h"
#include "display/host.h"
#include "display/program_hooks.h"
#include "display/text_mode.h"
#include "display/video_modes.h"
#include "picture/pixel_fetch.h"
#include "picture/targa.h"
#include "picture/work_file.h"
#include "platform/adapter_colors.h"
#include "platform/video.h"

uint8_t CurrentPalette[256][3];
ColorRecord ColorRecords[256];
uint8_t PaletteMap[257];
KeyEntry HueTable[256], SaturationTable[256], ValueTable[256];
uint16_t ColorHistogram[32768];
SelectionSlot SelectionTable[256];
PackedTable PackedHue, PackedSaturation, PackedValue, PackedRecords;

// The VGA BIOS default 256-colour DAC, except that entry 255 is white.
const uint8_t DefaultPalette[256][3] = VGA_BIOS_DAC_TABLE(63);

namespace {

// Stable insertion sort: equal keys keep their order. The tables are at most 256 long and
// the passes must not allocate, so nothing cleverer is needed.
template <typename T, typename Before>
void StableSort(T* items, int count, Before before) {
    for (int i = 1; i < count; ++i) {
        T item = items[i];
        int j = i;
        while (j > 0 && before(item, items[j - 1])) {
            items[j] = items[j - 1];
            --j;
        }
        items[j] = item;
    }
}

int Red5(uint16_t c) { return (c >> 10) & 31; }
int Green5(uint16_t c) { return (c >> 5) & 31; }
int Blue5(uint16_t c) { return c & 31; }


// The period's selection passes test every candidate for distance against 15 standard colours
// and 256 slots. The same answer comes from looking only at the cells of the 5-bit colour
// cube within the threshold of the candidate: Occupancy counts, per cell, the slots holding
// that colour (empty slots read as 31, 31, 31) and, outside display mode 6, the halved
// standard colours 1..15.
uint16_t Occupancy[32768];
struct CubeOffset {
    int8_t dr, dg, db;
};
CubeOffset Neighbours[7 * 7 * 7];
int NeighbourCount;

void OccupancyBegin(bool mode6) {
    std::memset(Occupancy, 0, sizeof Occupancy);
    Occupancy[EMPTY_SLOT & 0x7FFF] = 256;
    if (mode6) return;
    for (int i = 1; i < 16; ++i) {
        uint16_t c = static_cast<uint16_t>((DefaultPalette[i][0] / 2) << 10 | (DefaultPalette[i][1] / 2) << 5 |
                                           (DefaultPalette[i][2] / 2));
        ++Occupancy[c];
    }
}

// The offsets closer than the threshold; thresholds stay below 37, so |d| <= 3 covers them.
void NeighboursFor(int threshold) {
    NeighbourCount = 0;
    for (int dr = -3; dr <= 3; ++dr)
        for (int dg = -3; dg <= 3; ++dg)
            for (int db = -3; db <= 3; ++db)
                if (SquareTable[dr] + SquareTable[dg] + SquareTable[db] < threshold)
                    Neighbours[NeighbourCount++] = {static_cast<int8_t>(dr), static_cast<int8_t>(dg),
                                                    static_cast<int8_t>(db)};
}

bool DistinctInCube(uint16_t c, bool mode6) {
    const int r = Red5(c), g = Green5(c), b = Blue5(c);
    if (mode6 && r + g + b <= 4) return false;
    for (int i = 0; i < NeighbourCount; ++i) {
        const int rr = r + Neighbours[i].dr, gg = g + Neighbours[i].dg, bb = b + Neighbours[i].db;
        if ((rr | gg | bb) & ~31) continue;  // outside the cube
        if (Occupancy[rr << 10 | gg << 5 | bb]) return false;
    }
    return true;
}

void PlaceInSlot(int slot, uint16_t color, uint16_t count) {
    --Occupancy[SelectionTable[slot].color & 0x7FFF];
    ++Occupancy[color & 0x7FFF];
    SelectionTable[slot] = {color, count};
}

// The slot just filled stays the weakest unless another has a smaller count; then the
// lowest-numbered slot with the smallest count.
int FindWeakest(int filled) {
    int weakest = filled;
    uint16_t least = SelectionTable[filled].count;
    for (int i = 0; i < 256; ++i)
        if (SelectionTable[i].count < least) {
            least = SelectionTable[i].count;
            weakest = i;
        }
    return weakest;
}

constexpr int SAMPLE_RUN = 1024;
// One row's samples: every second column of an area at most 65535 wide.
constexpr int MAX_ROW_SAMPLES = 32768;
uint16_t RowSamples[MAX_ROW_SAMPLES];

// The passes fetch a row's samples x = x0, x0 + 2, ... while x < end, a run at a time: run(from,
// n, at) for each run, at its first sample's index; the row's count of samples.
template <typename Run>
int ForSampleRuns(int x0, int end, Run run) {
    int at = 0;
    for (int from = x0; from < end && at < MAX_ROW_SAMPLES; from += 2 * SAMPLE_RUN) {
        const int n = std::min({(end - from + 1) / 2, SAMPLE_RUN, MAX_ROW_SAMPLES - at});
        run(from, n, at);
        at += n;
    }
    return at;
}

int FetchSampleRow(int x0, int end, int y) {
    return ForSampleRuns(x0, end, [y](int from, int n, int at) {
        FetchPixelRun(static_cast<int16_t>(from), 2, n, static_cast<int16_t>(y), RowSamples + at);
    });
}

// The same samples of a decoded row's slots (outside the picture's width they read black, as
// the fetch answers there).
int SlotSampleRow(int x0, int end, const uint8_t* slots, int width, int slot_bytes) {
    return ForSampleRuns(x0, end, [&](int from, int n, int at) {
        uint16_t* out = RowSamples + at;
        int k = 0;
        if (from >= 0) {
            // Inside the row but for its last slot, each slot read as one word (its fourth byte
            // dropped).
            const int inside = std::min(n, (width - 1 - from + 1) / 2);
            const uint8_t* p = slots + static_cast<long>(from) * slot_bytes;
            if (std::endian::native == std::endian::little)
                for (; k < inside - 1; ++k, p += 2 * slot_bytes) {
                    uint32_t v;
                    std::memcpy(&v, p, 4);
                    out[k] = static_cast<uint16_t>((v >> 9 & 0x7C00) | (v >> 6 & 0x03E0) | (v >> 3 & 0x001F));
                }
        }
        for (; k < n; ++k) {
            const int x = from + 2 * k;
            out[k] = x >= 0 && x < width ? Rgb15OfSlot(slots + static_cast<long>(x) * slot_bytes) : 0;
        }
    });
}

// The 256-colour count's area: every second row from the even row at or below its top, every
// second column from its left + 1; the EGA build's from its top and its left.
int ColourRowsFrom(const Rect& s) { return s.top + (s.top & 1); }
int ColourRowsEnd(const Rect& s) { return s.bottom; }
int EgaRowsEnd(const Rect& s) { return s.bottom - 2; }
int EgaCode(uint16_t c) { return ((c >> 13) & 3) << 4 | ((c >> 8) & 3) << 2 | ((c >> 3) & 3); }

// Each sample's counter takes the weight while it is below 3000. In the smooth parts of a
// large picture eight neighbouring samples are often one colour: they are counted at once, as
// one by one (each adds while its counter is below 3000), instead of each waiting for the
// last one's store.
constexpr int SATURATED = 3000;
void CountOne(uint16_t& counter, int weight) {
    counter = static_cast<uint16_t>(counter + (counter < SATURATED ? weight : 0));
}

void CountEight(uint16_t& counter, int weight) {
    if (counter >= SATURATED) return;
    int sum = counter + 8 * weight;
    // Past 3000 by a whole weight or more: the adds stopped at the one that reached 3000.
    if (sum >= SATURATED + weight) sum = counter + weight * ((SATURATED - counter + weight - 1) / weight);
    counter = static_cast<uint16_t>(sum);
}

void CountPiece(uint16_t* histogram, const uint16_t* samples, int n, int weight) {
    constexpr uint64_t COLOUR_BITS = 0x7FFF7FFF7FFF7FFFull, EVERY_LANE = 0x0001000100010001ull;
    int k = 0;
    for (; k + 8 <= n; k += 8) {
        uint64_t low, high;
        std::memcpy(&low, samples + k, sizeof low);
        std::memcpy(&high, samples + k + 4, sizeof high);
        const uint64_t one = (low & 0x7FFF) * EVERY_LANE;  // one lane's colour in all four
        if (((low & COLOUR_BITS) ^ one) == 0 && ((high & COLOUR_BITS) ^ one) == 0) {
            CountEight(histogram[samples[k] & 0x7FFF], weight);
            continue;
        }
        for (int j = k; j < k + 8; ++j) CountOne(histogram[samples[j] & 0x7FFF], weight);
    }
    for (; k < n; ++k) CountOne(histogram[samples[k] & 0x7FFF], weight);
}

// A sample counts once, once more inside the middle quarter and once more inside the middle
// third. The row's n samples from x0 are cut where the weight changes: piece p ends before
// sample end[p] and counts with weight[p].
struct WeightPieces {
    int count;
    int end[5];
    int weight[5];
};
WeightPieces PiecesOfRow(const Rect& sample, int y, int x0, int n) {
    const int left = sample.left, top = sample.top;
    const int right = sample.right, bottom = sample.bottom;
    const int w = right - left - 1, h = bottom - top - 1;
    const int qx0 = left + w / 4, qx1 = right - w / 4, qy0 = top + h / 4, qy1 = bottom - h / 4;
    const int tx0 = left + w / 3, tx1 = right - w / 3, ty0 = top + h / 3, ty1 = bottom - h / 3;
    const bool quarter_row = y > qy0 && y < qy1, third_row = y > ty0 && y < ty1;
    const int cuts[4] = {qx0, qx1 - 1, tx0, tx1 - 1};  // the weight changes after these x
    int ends[5];
    int pieces = 0;
    for (int c = 0; c < 4; ++c) {
        // The first k whose x = x0 + 2k lies beyond the cut.
        const int k = cuts[c] < x0 ? 0 : (cuts[c] - x0) / 2 + 1;
        ends[pieces++] = k < n ? k : n;
    }
    ends[pieces++] = n;
    std::sort(ends, ends + pieces);
    WeightPieces out{};
    int start = 0;
    for (int p = 0; p < pieces; ++p) {
        const int end = ends[p];
        if (end <= start) continue;
        const int x = x0 + 2 * start;
        out.end[out.count] = end;
        out.weight[out.count++] =
            1 + (quarter_row && x > qx0 && x < qx1 ? 1 : 0) + (third_row && x > tx0 && x < tx1 ? 1 : 0);
        start = end;
    }
    return out;
}

void CountColourRow(uint16_t* histogram, const Rect& sample, int y, int n) {
    const WeightPieces pieces = PiecesOfRow(sample, y, sample.left + 1, n);
    int start = 0;
    for (int p = 0; p < pieces.count; ++p) {
        CountPiece(histogram, RowSamples + start, pieces.end[p] - start, pieces.weight[p]);
        start = pieces.end[p];
    }
}

// counted: the counts were made as the picture was decoded; the rows' dots only.
void CountSamples(const Rect& sample, bool counted) {
    for (int y = ColourRowsFrom(sample); y < ColourRowsEnd(sample); y += 2) {
        if (y % 20 == 0) HostMessage(".");
        if (counted) continue;
        const int n = FetchSampleRow(sample.left + 1, sample.right - 1, y);
        CountColourRow(ColorHistogram, sample, y, n);
    }
}

// ---- The counts made as the picture is decoded ----

// The rows may come from the last: the pass's order reversed. Counted in that order, each
// colour's weights are summed from its end (the suffix sums r); the pass's counter stops at the
// first sample that takes it to 3000 or more, so with the total T it ends at T below 3000, and
// else at 3000 + (X - r) for the sample of weight w with r < X = T - 3000 < r + w that steps
// over X (3000 when none does: some sum meets X). Only samples of weight 2 or 3 can step over,
// and only those within 3000 of a colour's sum so far can still be the one: they are kept, per
// colour, in blocks, and the older ones given back.
// A run of n samples of one colour and weight w is one event of 16 bits, n << 2 | w (n below
// 16384; longer runs are split): a block's events follow one another from the sum `first`,
// those of weight 1 standing for the weight-1 samples between two runs, so that noise (runs of
// one sample) takes some 3 bytes a sample.
constexpr int BLOCK_EVENTS = 25;
constexpr uint32_t EVENT_SAMPLES = (1u << 14) - 1;
struct EventBlock {
    uint32_t next;
    uint32_t first, end;  // the sums where its first event starts and its last one ends
    uint16_t used;
    uint16_t event[BLOCK_EVENTS];
};
static_assert(sizeof(EventBlock) == 64);
// 4 MiB of blocks at most (taken as the pages are used). When they run out, the colours of the smallest sums give theirs back
// and keep no more: each can still be counted exactly if it ends below 3000 (a picture of many
// colours, each one rare); if one does not, the count is not the pass's and the pass counts itself.
constexpr uint32_t MAX_EVENT_BLOCKS = 1u << 16;
uint32_t EventBlockRoom = MAX_EVENT_BLOCKS;
constexpr uint64_t GIVEN_UP = ~uint64_t{0};  // the open run of a colour that keeps no events

struct AheadCount {
    PaletteCount kind = PaletteCount::NONE;
    Rect sample{};
    int height = 0;
    bool file_order = true;
    int next = 0;  // the next sample row to count, in the order the rows come
    bool counting = false, broken = false, done = false;
    int rows = 0, rows_done = 0;  // the sample rows, and those counted so far
    uint32_t serial = 0;  // the work rows it was counted from
    std::vector<uint32_t> totals;       // COLOURS from the last row: each colour's sum; EGA: each code's
    std::vector<uint32_t> head, tail;   // per colour: its first and last event block, 0 for none
    std::vector<uint64_t> open;         // per colour: its open run, 0 for none
    std::vector<EventBlock> blocks;     // block 0 unused
    uint32_t free_block = 0;
};
AheadCount Ahead;
uint16_t AheadHistogram[32768];
uint16_t AheadEga[64];

int AheadFirstRow() { return Ahead.kind == PaletteCount::EGA ? Ahead.sample.top : ColourRowsFrom(Ahead.sample); }
int AheadRowsEnd() { return Ahead.kind == PaletteCount::EGA ? EgaRowsEnd(Ahead.sample) : ColourRowsEnd(Ahead.sample); }
int AheadLastRow() {
    const int first = AheadFirstRow(), end = AheadRowsEnd();
    return end <= first ? first - 2 : first + (end - 1 - first) / 2 * 2;
}
int AheadColumnsFrom() { return Ahead.kind == PaletteCount::EGA ? Ahead.sample.left : Ahead.sample.left + 1; }
int AheadColumnsEnd() { return Ahead.kind == PaletteCount::EGA ? Ahead.sample.right - 2 : Ahead.sample.right - 1; }
bool AheadRowsLeft() { return Ahead.file_order ? Ahead.next <= AheadLastRow() : Ahead.next >= AheadFirstRow(); }

// The colours holding blocks whose sums, carried on at their pace over the rows to come, would end
// below limit give them back and keep no more events; the blocks freed.
uint32_t GiveUpBelow(uint32_t limit) {
    AheadCount& a = Ahead;
    const uint64_t done = static_cast<uint64_t>(a.rows_done > 0 ? a.rows_done : 1), rows = a.rows > 0 ? a.rows : 1;
    uint32_t freed = 0;
    for (uint32_t c = 0; c < 32768; ++c) {
        if (a.head[c] == 0 || uint64_t{a.totals[c]} * rows >= uint64_t{limit} * done) continue;
        for (uint32_t b = a.head[c]; b != 0; ++freed) {
            const uint32_t next = a.blocks[b].next;
            a.blocks[b].next = a.free_block;
            a.free_block = b;
            b = next;
        }
        a.head[c] = a.tail[c] = 0;
        a.open[c] = GIVEN_UP;
    }
    return freed;
}

uint32_t NewEventBlock(uint16_t c, uint32_t r) {
    AheadCount& a = Ahead;
    // A block whose every event ends 3000 or more below r can no longer be stepped over.
    while (a.head[c] != 0) {
        const EventBlock& b = a.blocks[a.head[c]];
        if (b.end + SATURATED > r) break;
        const uint32_t gone = a.head[c];
        a.head[c] = b.next;
        a.blocks[gone].next = a.free_block;
        a.free_block = gone;
    }
    if (a.head[c] == 0) a.tail[c] = 0;
    uint32_t fresh = a.free_block;
    if (fresh != 0) {
        a.free_block = a.blocks[fresh].next;
    } else {
        if (a.blocks.size() >= EventBlockRoom) {
            uint32_t freed = 0;
            for (uint32_t limit = 250; freed < std::max(EventBlockRoom / 4, 1u) && limit <= SATURATED / 2; limit += 250)
                freed += GiveUpBelow(limit);
            if (a.free_block == 0 || a.open[c] == GIVEN_UP) return 0;
            fresh = a.free_block;
            a.free_block = a.blocks[fresh].next;
        } else {
            fresh = static_cast<uint32_t>(a.blocks.size());
            a.blocks.emplace_back();
        }
    }
    a.blocks[fresh].next = 0;
    a.blocks[fresh].used = 0;
    a.blocks[fresh].first = a.blocks[fresh].end = r;
    if (a.tail[c] != 0) a.blocks[a.tail[c]].next = fresh;
    else a.head[c] = fresh;
    a.tail[c] = fresh;
    return fresh;
}

// The colour's newest run is held open while its samples follow one another with one weight
// (its first sum << 32 | the sum after it << 2 | w, so that one compare tells whether the next
// sample follows it); it goes to the blocks when another breaks it, or at the end.
void CloseRun(uint16_t c) {
    const uint64_t run = Ahead.open[c];
    if (run == 0 || run == GIVEN_UP) return;
    Ahead.open[c] = 0;
    uint32_t r = static_cast<uint32_t>(run >> 32);
    const uint32_t w = static_cast<uint32_t>(run & 3);
    uint32_t n = ((static_cast<uint32_t>(run) >> 2) - r) / w;
    // The weight-1 samples since the last run, where the block has room for them (a new block
    // starts at its first run's sum).
    uint32_t b = Ahead.tail[c];
    if (b != 0) {
        EventBlock& last = Ahead.blocks[b];
        for (uint32_t gap = r - last.end; gap > 0 && last.used < BLOCK_EVENTS;) {
            const uint32_t k = std::min(gap, EVENT_SAMPLES);
            last.event[last.used++] = static_cast<uint16_t>(k << 2 | 1);
            last.end += k;
            gap -= k;
        }
    }
    while (n > 0) {
        b = Ahead.tail[c];
        if (b == 0 || Ahead.blocks[b].used == BLOCK_EVENTS) b = NewEventBlock(c, r);
        if (b == 0) {
            if (Ahead.tail[c] != 0) {
                Ahead.blocks[Ahead.tail[c]].next = Ahead.free_block;
                Ahead.free_block = Ahead.head[c];
            }
            Ahead.head[c] = Ahead.tail[c] = 0;
            Ahead.open[c] = GIVEN_UP;
            return;
        }
        EventBlock& block = Ahead.blocks[b];
        const uint32_t k = std::min(n, EVENT_SAMPLES);
        block.event[block.used++] = static_cast<uint16_t>(k << 2 | w);
        r += k * w;
        block.end = r;
        n -= k;
    }
}

// n samples of colour c and weight w, counted from the last.
inline void AddRun(uint16_t c, uint32_t n, uint32_t w) {
    uint32_t* totals = Ahead.totals.data();
    const uint32_t r = totals[c];
    totals[c] = r + n * w;
    if (w == 1) return;
    uint64_t& run = Ahead.open[c];
    if (static_cast<uint32_t>(run) == (r << 2 | w)) {
        run += uint64_t{n * w} << 2;
        return;
    }
    if (run == GIVEN_UP) return;
    CloseRun(c);
    if (Ahead.open[c] != GIVEN_UP) Ahead.open[c] = uint64_t{r} << 32 | uint64_t{r + n * w} << 2 | w;
}

// CountPiece's order reversed: from the piece's end, eight equal samples as one run.
void CountPieceFromEnd(const uint16_t* samples, int n, uint32_t w) {
    constexpr uint64_t COLOUR_BITS = 0x7FFF7FFF7FFF7FFFull, EVERY_LANE = 0x0001000100010001ull;
    int k = n;
    for (; k >= 8; k -= 8) {
        const uint16_t* group = samples + k - 8;
        uint64_t low, high;
        std::memcpy(&low, group, sizeof low);
        std::memcpy(&high, group + 4, sizeof high);
        const uint64_t one = (low & 0x7FFF) * EVERY_LANE;
        if (((low & COLOUR_BITS) ^ one) == 0 && ((high & COLOUR_BITS) ^ one) == 0) {
            AddRun(group[0] & 0x7FFF, 8, w);
            continue;
        }
        for (int j = 7; j >= 0; --j) AddRun(group[j] & 0x7FFF, 1, w);
    }
    for (; k > 0; --k) AddRun(samples[k - 1] & 0x7FFF, 1, w);
}

// The row's samples from its right end, each colour's sum rising by the weight.
void CountColourRowFromEnd(const Rect& sample, int y, int n) {
    const WeightPieces pieces = PiecesOfRow(sample, y, sample.left + 1, n);
    for (int p = pieces.count - 1; p >= 0; --p) {
        const int start = p > 0 ? pieces.end[p - 1] : 0;
        CountPieceFromEnd(RowSamples + start, pieces.end[p] - start, static_cast<uint32_t>(pieces.weight[p]));
    }
}

void CountAheadRow(int y, int n) {
    ++Ahead.rows_done;
    if (Ahead.kind == PaletteCount::EGA) {
        uint32_t* totals = Ahead.totals.data();
        for (int k = 0; k < n;) {
            const uint16_t c = RowSamples[k];
            int j = k + 1;
            while (j < n && RowSamples[j] == c) ++j;
            totals[EgaCode(c)] += static_cast<uint32_t>(j - k);
            k = j;
        }
    } else if (Ahead.file_order) {
        CountColourRow(AheadHistogram, Ahead.sample, y, n);
    } else {
        CountColourRowFromEnd(Ahead.sample, y, n);
    }
}

// The rows before y in the count's order that lie outside the picture read black, as the
// pass's fetch answers there; false when one inside it was not given.
bool CountRowsOutsideBefore(int y, bool to_end) {
    const int step = Ahead.file_order ? 2 : -2;
    while (AheadRowsLeft() && (to_end || Ahead.next != y)) {
        if (Ahead.next >= 0 && Ahead.next < Ahead.height) return false;
        const int n = ForSampleRuns(AheadColumnsFrom(), AheadColumnsEnd(),
                                    [](int, int k, int at) { std::fill_n(RowSamples + at, k, uint16_t{0}); });
        CountAheadRow(Ahead.next, n);
        Ahead.next += step;
    }
    return to_end || Ahead.next == y;
}

void AheadBegin(bool file_order) {
    Ahead.file_order = file_order;
    Ahead.next = file_order ? AheadFirstRow() : AheadLastRow();
    Ahead.rows = (AheadLastRow() - AheadFirstRow()) / 2 + 1;
    Ahead.rows_done = 0;
    Ahead.counting = true;
    Ahead.broken = false;
    Ahead.done = false;
    if (Ahead.kind == PaletteCount::EGA) {
        Ahead.totals.assign(64, 0);
    } else if (file_order) {
        std::memset(AheadHistogram, 0, sizeof AheadHistogram);
    } else {
        Ahead.totals.assign(32768, 0);
        Ahead.head.assign(32768, 0);
        Ahead.tail.assign(32768, 0);
        Ahead.open.assign(32768, 0);
        Ahead.blocks.assign(1, EventBlock{});
        Ahead.blocks.reserve(EventBlockRoom);  // one block of memory, given back whole
        Ahead.free_block = 0;
    }
}

void AheadRow(int y, const uint8_t* slots, int width, int slot_bytes) {
    if (!Ahead.counting || Ahead.broken) return;
    if (!CountRowsOutsideBefore(y, false)) {
        Ahead.broken = true;
        return;
    }
    const int n = SlotSampleRow(AheadColumnsFrom(), AheadColumnsEnd(), slots, width, slot_bytes);
    CountAheadRow(y, n);
    Ahead.next += Ahead.file_order ? 2 : -2;
}

void AheadEnd(bool whole) {
    AheadCount& a = Ahead;
    bool complete = a.counting && whole && !a.broken && CountRowsOutsideBefore(0, true) && !a.broken;
    a.counting = false;
    if (complete && a.kind == PaletteCount::EGA) {
        for (int i = 0; i < 64; ++i) AheadEga[i] = static_cast<uint16_t>(std::min<uint32_t>(a.totals[i], 0xFFFF));
    } else if (complete && !a.file_order) {
        for (uint32_t c = 0; c < 32768; ++c) CloseRun(static_cast<uint16_t>(c));
    }
    if (complete && a.kind == PaletteCount::COLOURS && !a.file_order) {
        for (uint32_t c = 0; c < 32768; ++c) {
            const uint32_t t = a.totals[c];
            if (t < SATURATED) {
                AheadHistogram[c] = static_cast<uint16_t>(t);
                continue;
            }
            if (a.open[c] == GIVEN_UP) {
                complete = false;
                break;
            }
            const uint32_t x = t - SATURATED;
            uint32_t over = 0;
            for (uint32_t b = a.head[c]; b != 0 && over == 0; b = a.blocks[b].next) {
                uint32_t r = a.blocks[b].first;
                for (uint32_t i = 0; i < a.blocks[b].used; ++i) {
                    const uint32_t e = a.blocks[b].event[i], w = e & 3, end = r + (e >> 2) * w;
                    if (w > 1 && r < x && x < end && (x - r) % w != 0) {
                        over = (x - r) % w;
                        break;
                    }
                    r = end;
                }
            }
            AheadHistogram[c] = static_cast<uint16_t>(SATURATED + over);
        }
    }
    a.done = complete;
    a.serial = WorkRowsSerial();
    // Given back now, not at the end of the run ('= {}' would keep the capacity): a picture
    // whose rows must be decoded again needs the room.
    a.totals = std::vector<uint32_t>();
    a.head = std::vector<uint32_t>();
    a.tail = std::vector<uint32_t>();
    a.open = std::vector<uint64_t>();
    a.blocks = std::vector<EventBlock>();
}

constexpr RowCount AHEAD_COUNT = {AheadBegin, AheadRow, AheadEnd};

bool SameRect(const Rect& a, const Rect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Whether the counts made as the picture was decoded are this pass's.
bool CountedAhead(PaletteCount kind, const Rect& sample) {
    return Ahead.done && Ahead.kind == kind && SameRect(Ahead.sample, sample) && !PictureInBoard &&
           ThePicture.file == WORK_ROWS_HANDLE && Ahead.serial == WorkRowsSerial();
}

void SelectColors(int n) {
    const bool mode6 = Settings.display_mode == VGA_640X480X16;
    for (auto& slot : SelectionTable) slot = {EMPTY_SLOT, 0};
    OccupancyBegin(mode6);
    int weakest = 0;
    int accepted = 0;
    int threshold = n == 16 ? 37 : 11;
    while (accepted < n) {
        if (threshold <= 1) break;
        --threshold;
        NeighboursFor(threshold);
        for (int c = 0; c < 32768; ++c) {
            const uint16_t count = ColorHistogram[c];
            if (!(SelectionTable[weakest].count < count)) continue;
            if (!DistinctInCube(static_cast<uint16_t>(c), mode6)) continue;
            ++accepted;
            if ((accepted - 1) % 4 == 0) HostMessage(".");
            PlaceInSlot(weakest, static_cast<uint16_t>(c), count);
            weakest = FindWeakest(weakest);
        }
    }
    StableSort(SelectionTable, 256, [](const SelectionSlot& a, const SelectionSlot& b) {
        return static_cast<int16_t>(a.count) > static_cast<int16_t>(b.count);
    });
}

void FillFromSelection(int n) {
    int first;
    if (n == 256) {
        std::memcpy(CurrentPalette, DefaultPalette, 16 * 3);
        first = 16;
    } else {
        std::memcpy(CurrentPalette, DefaultPalette, 3);
        first = 1;
    }
    for (int j = 0; j < n - first; ++j) {
        const uint16_t c = SelectionTable[j].color;
        CurrentPalette[first + j][0] = static_cast<uint8_t>(Red5(c) << 1);
        CurrentPalette[first + j][1] = static_cast<uint8_t>(Green5(c) << 1);
        CurrentPalette[first + j][2] = static_cast<uint8_t>(Blue5(c) << 1);
    }
    CurrentPalette[n - 1][0] = CurrentPalette[n - 1][1] = CurrentPalette[n - 1][2] = 63;
}

// EGA codes of the 16 standard colours, in standard order.
constexpr uint8_t StandardEgaCodes[16] = {0, 2, 8, 10, 32, 34, 36, 42, 21, 23, 29, 31, 53, 55, 61, 63};

}  // namespace

const RowCount* PlanPaletteCount(PaletteCount kind, const Rect& sample, int height, uint8_t* wanted) {
    Ahead = AheadCount{};
    if (kind == PaletteCount::NONE || height <= 0) return nullptr;
    Ahead.kind = kind;
    Ahead.sample = sample;
    Ahead.height = height;
    for (int y = AheadFirstRow(); y < AheadRowsEnd(); y += 2)
        if (y >= 0 && y < height) wanted[y] |= ROW_COUNTED;
    return &AHEAD_COUNT;
}

void SetPaletteCountRoom(uint32_t blocks) {
    EventBlockRoom = blocks >= 2 && blocks <= MAX_EVENT_BLOCKS ? blocks : MAX_EVENT_BLOCKS;
}

int OptimizePalette(int n, const Rect& sample) {
    n = n == 16 ? 16 : 256;
    std::memset(ColorHistogram, 0, sizeof ColorHistogram);
    HostMessage("working\n");
    const bool counted = CountedAhead(PaletteCount::COLOURS, sample);
    CountSamples(sample, counted);
    if (counted) std::memcpy(ColorHistogram, AheadHistogram, sizeof ColorHistogram);
    if (PollInterrupt() != 0) return -1;
    SelectColors(n);
    FillFromSelection(n);
    BuildColorRecords(n);
    SetDisplayMode();  // erases the progress text
    return UploadPalette(n);
}

int BuildEgaPalette(const Rect& sample, bool optimise) {
    for (int i = 0; i < 64; ++i) {
        ColorRecords[i].code = static_cast<uint16_t>(i);
        ColorRecords[i].count = 0;
        ColorRecords[i].default_slot = 63;
    }
    if (optimise) {
        // Counted apart and written back only when complete, so an interrupted build leaves
        // the records as reset.
        uint16_t counts[64] = {};
        const bool counted = CountedAhead(PaletteCount::EGA, sample);
        HostMessage("working");
        for (int y = sample.top; y < EgaRowsEnd(sample); y += 2) {
            HostMessage(".");
            const int n = counted ? 0 : FetchSampleRow(sample.left, sample.right - 2, y);
            for (int k = 0; k < n; ++k) {
                const int code = EgaCode(RowSamples[k]);
                // Saturates rather than wraps: a wrapped counter would drop the commonest colour.
                if (counts[code] != 0xFFFF) ++counts[code];
            }
            if (PollInterrupt() != 0) return -1;
        }
        if (counted) std::memcpy(counts, AheadEga, sizeof counts);
        for (int i = 0; i < 64; ++i) ColorRecords[i].count = counts[i];
        ColorRecords[0].count = 30000;  // black always makes the 16
        StableSort(ColorRecords, 64, [](const ColorRecord& a, const ColorRecord& b) { return a.count > b.count; });
        StableSort(ColorRecords, 16, [](const ColorRecord& a, const ColorRecord& b) { return a.code < b.code; });
    } else {
        for (int i = 0; i < 16; ++i) ColorRecords[StandardEgaCodes[i]].default_slot = static_cast<uint8_t>(i);
        StableSort(ColorRecords, 64,
                   [](const ColorRecord& a, const ColorRecord& b) { return a.default_slot < b.default_slot; });
    }
    for (int slot = 0; slot < 16; ++slot) {
        ColorRecord& record = ColorRecords[slot];
        const int r2 = (record.code >> 4) & 3, g2 = (record.code >> 2) & 3, b2 = record.code & 3;
        PaletteMap[slot] = EgaRegisterValue(r2, g2, b2);
        record.red = static_cast<uint8_t>(r2 * 16);
        record.green = static_cast<uint8_t>(g2 * 16);
        record.blue = static_cast<uint8_t>(b2 * 16);
    }
    PaletteMap[16] = 0;
    PackColorTables();  // the records' colours changed under the tables
    if (Settings.display_mode == EGA_640X350 && optimise) VideoSetAllPaletteRegs(PaletteMap);
    if (VideoIsText())
        ClearTextScreen();
    else
        VideoClearRaster(0);
    return 0;
}

uint8_t EgaRegisterValue(int r2, int g2, int b2) {
    static constexpr uint8_t red[4] = {0x00, 0x20, 0x04, 0x24};
    static constexpr uint8_t green[4] = {0x00, 0x10, 0x02, 0x12};
    static constexpr uint8_t blue[4] = {0x00, 0x08, 0x01, 0x09};
    return red[r2 & 3] | green[g2 & 3] | blue[b2 & 3];
}

void BuildColorRecords(int n) {
    if (n > 256) n = 256;
    for (int i = 0; i < n; ++i) {
        ColorRecord& record = ColorRecords[i];
        record.code = static_cast<uint16_t>(i);
        PaletteMap[i] = static_cast<uint8_t>(i);
        record.red = CurrentPalette[i][0] & 0x3F;
        record.green = CurrentPalette[i][1] & 0x3F;
        record.blue = CurrentPalette[i][2] & 0x3F;
        int16_t hue, saturation, value;
        RgbToHsv(static_cast<int8_t>(record.red), static_cast<int8_t>(record.green),
                 static_cast<int8_t>(record.blue), &hue, &saturation, &value);
        const uint8_t index = static_cast<uint8_t>(i);
        HueTable[i] = {index, hue};
        SaturationTable[i] = {index, saturation};
        ValueTable[i] = {index, value};
    }
    if (Settings.display_mode != VGA_640X480X16) {  // its search scans the records
        auto by_key = [](const KeyEntry& a, const KeyEntry& b) { return a.key < b.key; };
        StableSort(HueTable, 256, by_key);
        StableSort(SaturationTable, 256, by_key);
        StableSort(ValueTable, 256, by_key);
    }
    PackColorTables();
}

namespace {
void Pack(const KeyEntry* table, PackedTable* packed) {
    for (int j = 0; j < PACKED_ENTRIES; ++j) {
        const KeyEntry& entry = table[j & 255];
        const ColorRecord& record = ColorRecords[entry.index];
        packed->index[j] = entry.index;
        packed->key[j] = entry.key;
        packed->red[j] = record.red;
        packed->green[j] = record.green;
        packed->blue[j] = record.blue;
    }
    int end = 1;
    while (end <= 254 && table[end].key < 40) ++end;
    packed->run_end = static_cast<int16_t>(end);
}
}  // namespace

uint32_t ColorRecordsVersion = 0;

void PackColorTables() {
    ++ColorRecordsVersion;
    Pack(HueTable, &PackedHue);
    Pack(SaturationTable, &PackedSaturation);
    Pack(ValueTable, &PackedValue);
    for (int j = 0; j < PACKED_ENTRIES; ++j) {
        const ColorRecord& record = ColorRecords[j & 255];
        PackedRecords.index[j] = static_cast<uint8_t>(j);
        PackedRecords.key[j] = 0;
        PackedRecords.red[j] = record.red;
        PackedRecords.green[j] = record.green;
        PackedRecords.blue[j] = record.blue;
    }
    PackedRecords.run_end = 256;
}

void RgbToHsv(int8_t red, int8_t green, int8_t blue, int16_t* hue, int16_t* saturation, int16_t* value) {
    const int r = red, g = green, b = blue;
    const int max = r > g ? (r > b ? r : b) : (g > b ? g : b);
    const int min = r < g ? (r < b ? r : b) : (g < b ? g : b);
    *value = static_cast<int16_t>((max * 100) >> 6);
    *saturation = static_cast<int16_t>(max != 0 ? (max - min) * 100 / max : 0);
    if (*saturation == 0) {
        *hue = 361;  // no hue
        return;
    }
    const int d = max - min;
    const int rc = ((max - r) << 6) / d, gc = ((max - g) << 6) / d, bc = ((max - b) << 6) / d;
    int h;
    if (r == max)
        h = bc - gc;
    else if (g == max)
        h = rc - bc + 120;
    else
        h = gc - rc + 240;
    if (h < 0) h += 360;
    *hue = static_cast<int16_t>(h);
}

int UploadPalette(int n) {
    if (n < 0) n = 0;
    if (n > 256) n = 256;
    VideoSetDacBlock(0, n, &CurrentPalette[0][0]);
    return 0;
}
