// Row renderers per display mode. Frame units (sx, sy) walk FrameRect; MapToPicture turns
// them into picture coordinates; cells go to the screen from its bottom row upwards.
// Every mode runs the one set-up, the one frame-row loop and the one column walk below;
// FRAME_LOOPS and ROW_CELLS hold, one row per mode, everything in which the modes differ.
#include "render/row_renderers.h"

#include <climits>

#include "display/program_hooks.h"
#include "control/settings.h"
#include "display/pixel_access.h"
#include "display/video_modes.h"
#include "palette/palette_opt.h"
#include "palette/vga_dac.h"
#include "picture/capture.h"
#include "picture/targa.h"
#include "platform/toolkit.h"
#include "platform/video.h"
#include "render/cells.h"
#include "render/error_diffusion.h"
#include "render/view_geometry.h"

namespace {

constexpr int CELL_ENTRIES = 8;

bool LineArt() { return Settings.pattern == 1; }
bool SkipFlag() { return PalLineSkip != 0; }

// The period of dropped frame rows with the PAL skip flag.
int SkipPeriod() { return Settings.pal ? 4 : 6; }

// ---- The frame-row rules: pass counts the loop's passes from 0, sy is the frame row ----

bool Never(int16_t) { return false; }
bool NoDrop(int, int16_t) { return false; }
int NoStepOver(int) { return 0; }

// With the skip flag every P-th pass, the first included, drops its frame row.
bool SkipFlagPass(int pass, int16_t) { return SkipFlag() && pass % SkipPeriod() == 0; }
// 200 frame rows onto 175 cell rows: every 8th pass draws nothing (counted before the test).
bool EighthPass(int pass, int16_t) { return (pass + 1) % 8 == 0; }
// PAL's longer frame: every 11th frame row goes.
bool PalEleventhRow(int, int16_t sy) { return Settings.pal != 0 && sy % 11 == 0; }
// With the skip flag every P-th frame row goes.
bool SkipFlagRow(int, int16_t sy) { return SkipFlag() && sy % SkipPeriod() == 0; }
// Two periods of dropped frame rows; the passes 14, 70 and 175 are always kept.
bool HerculesPeriods(int pass, int16_t) {
    int p = 7, q = 7;
    if (SkipFlag()) p = 4, q = 14;
    else if (Settings.pal) p = 4, q = 6;
    const bool kept = pass == 14 || pass == 70 || pass == 175;
    return !kept && (pass % p == 0 || pass % q == 0);
}

// Frame rows stepped over after a drawn row, with the skip flag. Mode 4 counts its pass
// before it draws (the 6th and 28th pass), mode 5 its drawn rows from 0.
int Ega350StepOver(int pass) {
    if (!SkipFlag()) return 0;
    const int n = pass + 1;
    return (n % SkipPeriod() == 0) + (n % 28 == 0);
}
int Vga320StepOver(int pass) {
    if (!SkipFlag()) return 0;
    return (pass % SkipPeriod() == 0) + (pass % 27 == 0);
}

// 200 frame rows onto 240 cell rows: every 5th is drawn twice (not with the skip flag).
bool FifthTwice(int16_t sy) { return !SkipFlag() && sy % 5 == 0; }
// 200 frame rows onto 300 cell rows: every 2nd twice (fewer with PAL's longer frame).
bool SecondTwice(int16_t sy) {
    const int d = Settings.pal ? 6 : SkipFlag() ? 4 : 2;
    return sy % d == 0;
}
// 200 frame rows onto 240 cell rows: every 5th frame row's cells are written a second time
// one cell row higher, without sampling them again.
bool FifthDoubled(int16_t sy) { return sy % 5 == 0; }

// ---- The mode set-up and frame-row loop per mode ----

enum SetUpStep : uint8_t { END, FLUSH, VIDEO, PALETTE, CLEAR_PAGE };

enum PaletteRule : uint8_t {
    EGA_PALETTE,            // BuildEgaPalette, not optimised; an interruption ends the rendering
    EGA_PALETTE_GOES_ON,    // the same, but an interruption does not stop the mode
    EGA_PALETTE_DITHERED,   // optimised as the settings say, never for Line Art; an interruption ends it
    VGA_PALETTE,            // by ColorOption for the mode's colours; an interruption ends it
};

struct FrameLoop {
    SetUpStep set_up[4];       // in this order
    PaletteRule palette;
    int8_t start;              // first screen row: Screen.max_y - start
    int8_t sy_step;            // frame rows per pass (a drop steps as far)
    int8_t last;               // frame rows while sy <= FrameRect.bottom - last
    int8_t rows;               // screen rows per call: the cell height
    int8_t lowest;             // the loop ends at a screen row below it, tested at the loop's head ...
    bool lowest_after_draw;    // ... or once that row is drawn, before the step (the row stays)
    int8_t stop;               // the rendering ends when y + stop > ViewRect.bottom
    bool drop_advances_errors; // a dropped frame row still advances the error rows
    bool (*drop)(int pass, int16_t sy);
    int (*step_over)(int pass);   // further frame rows passed after a drawn one
    bool (*twice)(int16_t sy);    // the frame row is rendered again one cell row higher
    bool (*doubled)(int16_t sy);  // its cells are written again one cell row higher
};

constexpr FrameLoop FRAME_LOOPS[DISPLAY_MODES] = {
    // mode   set-up order                          palette               start sy last rows lowest after  stop drop adv. drop             step over       twice        doubled
    /* 0  */ {{FLUSH, VIDEO, PALETTE},              EGA_PALETTE,          0,    1, 1,   1,   1,     false, 1,   true,     SkipFlagPass,    NoStepOver,     Never,       Never},
    /* 1  */ {{VIDEO, FLUSH, PALETTE},              EGA_PALETTE_GOES_ON,  0,    1, 1,   1,   1,     false, 1,   true,     SkipFlagPass,    NoStepOver,     Never,       Never},
    /* 2  */ {{FLUSH, PALETTE, VIDEO},              EGA_PALETTE,          1,    2, 2,   2,   0,     false, 2,   true,     SkipFlagPass,    NoStepOver,     Never,       Never},
    /* 3  */ {{VIDEO, PALETTE},                     EGA_PALETTE,          0,    1, 1,   1,   1,     false, 1,   true,     SkipFlagPass,    NoStepOver,     Never,       Never},
    /* 4  */ {{VIDEO, PALETTE},                     EGA_PALETTE_DITHERED, 0,    1, 1,   2,   1,     false, 1,   true,     EighthPass,      Ega350StepOver, Never,       Never},
    /* 5  */ {{FLUSH, VIDEO, PALETTE, FLUSH},       VGA_PALETTE,          0,    1, 1,   1,   0,     false, 0,   false,    NoDrop,          Vga320StepOver, Never,       Never},
    /* 6  */ {{VIDEO, PALETTE, FLUSH},              VGA_PALETTE,          1,    1, 0,   2,   1,     true,  0,   false,    PalEleventhRow,  NoStepOver,     Never,       FifthDoubled},
    /* 7  */ {{VIDEO, PALETTE, FLUSH},              VGA_PALETTE,          1,    1, 1,   2,   0,     false, 0,   false,    SkipFlagRow,     NoStepOver,     Never,       Never},
    /* 8  */ {{VIDEO, PALETTE, FLUSH},              VGA_PALETTE,          1,    1, 1,   2,   1,     false, 0,   false,    PalEleventhRow,  NoStepOver,     FifthTwice,  Never},
    /* 9  */ {{VIDEO, PALETTE, FLUSH},              VGA_PALETTE,          1,    1, 1,   2,   0,     false, 0,   false,    NoDrop,          NoStepOver,     SecondTwice, Never},
    /* 10 */ {{FLUSH, VIDEO, PALETTE, CLEAR_PAGE},  EGA_PALETTE_GOES_ON,  1,    1, 1,   2,   2,     true,  0,   true,     HerculesPeriods, NoStepOver,     Never,       Never},
};
// A row for every mode of the table (a missing one would be zeros, without its rules).
constexpr bool EveryModeHasItsLoop() {
    for (const FrameLoop& f : FRAME_LOOPS)
        if (!f.drop || !f.step_over || !f.twice || !f.doubled) return false;
    return true;
}
static_assert(EveryModeHasItsLoop());

// ---- The cells per mode ----

enum DitheredCell : uint8_t {
    CGA_THRESHOLDS,   // CgaCell of the halved sample
    NEAREST_COLOURS,  // ReduceCell over the mode's colours
    HERCULES_LEVELS,  // HercPatterns of the sample's brightness
};

enum LineArtCell : uint8_t {
    CGA_HALVES,       // (r > 31 ? 2) | (g > 31 ? 1) | (b > 31 ? 1) in every entry
    BRIGHT_LIT,       // 1 when r + g + b > 93 in every entry
    EGA_HALVES,       // the three halves, and 8 for a bright sample, in every entry
    FIRST_NEAREST,    // ReduceCell of `reduced` entries; its first in every entry
};

enum TailRule : uint8_t { FIRST_ENTRY, CGA_CYCLE, HERCULES_CYCLE };

struct RowCells {
    int8_t step;            // frame columns per cell
    int8_t last;            // frame columns while sx <= FrameRect.right - last
    int8_t stop;            // the row ends when x + stop > ViewRect.right
    int8_t sample_kind;     // 1 the pixel, 2 the pixel and its right neighbour
    int8_t period;          // the first cell type where (y + k, or k) mod period = 0 (a power of two) ...
    bool with_y;            // ... y + k when set
    int8_t first, other;    // cell types; a type's number is its count of entries
    DitheredCell dithered;
    LineArtCell line_art;
    int8_t entries;         // Line Art entries written
    int8_t reduced;         // Line Art entries reduced (FIRST_NEAREST)
    int8_t drop_column;     // every drop_column-th cell is not written (0: none)
    bool blend;             // a blended pixel after every 4th (InsertBlend)
    TailRule tail;
    int8_t tail_rows;       // screen rows the tail fills
};

constexpr RowCells ROW_CELLS[DISPLAY_MODES] = {
    // mode   step last stop kind period with y first other dithered         line art       entries reduced drop blend  tail            tail rows
    /* 0  */ {2,   1,   2,   2,   2,     true,  2,    3,    CGA_THRESHOLDS,  CGA_HALVES,    3,      0,      0,   false, CGA_CYCLE,      1},
    /* 1  */ {1,   1,   0,   1,   2,     true,  3,    2,    CGA_THRESHOLDS,  BRIGHT_LIT,    3,      0,      0,   false, CGA_CYCLE,      1},
    /* 2  */ {2,   1,   0,   2,   2,     true,  6,    4,    NEAREST_COLOURS, EGA_HALVES,    6,      0,      0,   false, FIRST_ENTRY,    1},
    /* 3  */ {1,   1,   0,   1,   2,     true,  2,    3,    NEAREST_COLOURS, EGA_HALVES,    6,      0,      0,   false, FIRST_ENTRY,    1},
    /* 4  */ {1,   1,   0,   1,   2,     true,  6,    4,    NEAREST_COLOURS, EGA_HALVES,    6,      0,      0,   false, FIRST_ENTRY,    2},
    /* 5  */ {1,   0,   0,   1,   1,     false, 1,    1,    NEAREST_COLOURS, FIRST_NEAREST, 1,      1,      0,   true,  FIRST_ENTRY,    1},
    /* 6  */ {1,   1,   0,   2,   2,     false, 6,    4,    NEAREST_COLOURS, FIRST_NEAREST, 6,      6,      0,   false, FIRST_ENTRY,    2},
    /* 7  */ {1,   1,   0,   1,   4,     false, 8,    4,    NEAREST_COLOURS, FIRST_NEAREST, 8,      1,      0,   false, FIRST_ENTRY,    2},
    /* 8  */ {1,   1,   0,   1,   4,     false, 8,    4,    NEAREST_COLOURS, FIRST_NEAREST, 8,      1,      0,   false, FIRST_ENTRY,    2},
    /* 9  */ {1,   1,   0,   1,   2,     false, 8,    4,    NEAREST_COLOURS, FIRST_NEAREST, 8,      1,      0,   false, FIRST_ENTRY,    2},
    /* 10 */ {1,   1,   0,   1,   1,     false, 6,    6,    HERCULES_LEVELS, BRIGHT_LIT,    6,      0,      16,  false, HERCULES_CYCLE, 2},
};

// The cell types cycle with a period of a power of two, so the cycle's position is a mask of
// the column (and row) count, not a division in every cell.
constexpr bool PeriodsArePowersOfTwo() {
    for (const RowCells& c : ROW_CELLS)
        if (c.period <= 0 || (c.period & (c.period - 1)) != 0) return false;
    return true;
}
static_assert(PeriodsArePowersOfTwo());

// The tail's entries of the last cell buffer, column by column in a cycle, for the top row
// and for the rows below it.
struct TailPattern {
    int8_t cycle;
    uint8_t entry[2][3];
};
constexpr TailPattern TAILS[] = {
    {1, {{0}, {0}}},              // FIRST_ENTRY
    {3, {{0, 1, 2}, {0, 1, 2}}},  // CGA_CYCLE: the period code read on past the cell; the CGA cells have 3
    {3, {{4, 0, 2}, {1, 5, 3}}},  // HERCULES_CYCLE
};

// The rest of the row is filled only when the whole frame is shown at full size.
bool TailWanted() {
    return ViewRect.right == FrameRect.right && ViewRect.bottom == FrameRect.bottom &&
           Settings.view_size != 2;
}

// The tail up to Screen.max_x on `lines` screen rows from `top`, one pixel each, column by
// column.
void FillTail(TailRule rule, int16_t top, int lines, const uint8_t* cell) {
    const TailPattern& t = TAILS[rule];
    for (int i = 0; RenderCursor.x <= Screen.max_x; i = (i + 1) % t.cycle) {
        for (int l = 0; l < lines; ++l) {
            int16_t x = RenderCursor.x;
            WriteCell(&x, static_cast<int16_t>(top + l), &cell[t.entry[l == 0 ? 0 : 1][i]], 1);
        }
        ++RenderCursor.x;
    }
}

void Fill(uint8_t* cell, int n, uint8_t v) {
    for (int i = 0; i < n; ++i) cell[i] = v;
}

// The samples of one picture row; the last one is kept, since neighbouring frame columns
// (and mode 5's blend) often fall on the same picture column.
struct RowSampler {
    int kind;
    int16_t y;
    int x = INT_MIN;  // none yet
    uint8_t r = 0, g = 0, b = 0;
    void At(int16_t at, uint8_t* sr, uint8_t* sg, uint8_t* sb) {
        if (at != x) {
            SamplePixels(kind, &r, &g, &b, at, y);
            x = at;
        }
        *sr = r, *sg = g, *sb = b;
    }
};

void BuildCell(const RowCells& c, int colours, uint8_t r, uint8_t g, uint8_t b, uint8_t* cell,
               int type, int16_t x, int step) {
    if (LineArt()) {
        switch (c.line_art) {
            case CGA_HALVES:
                Fill(cell, c.entries, static_cast<uint8_t>((r > 31 ? 2 : 0) | (g > 31 ? 1 : 0) | (b > 31 ? 1 : 0)));
                break;
            case BRIGHT_LIT: Fill(cell, c.entries, r + g + b > 93 ? 1 : 0); break;
            case EGA_HALVES:
                Fill(cell, c.entries, static_cast<uint8_t>((r > 31 ? 4 : 0) | (g > 31 ? 2 : 0) |
                                                           (b > 31 ? 1 : 0) | (r + g + b > 93 ? 8 : 0)));
                break;
            case FIRST_NEAREST:
                ReduceCell(r, g, b, cell, c.reduced, x, step, colours);
                Fill(cell + 1, c.entries - 1, cell[0]);
                break;
        }
        return;
    }
    switch (c.dithered) {
        case CGA_THRESHOLDS: CgaCell(type, r / 2, g / 2, b / 2, cell); break;
        case NEAREST_COLOURS: ReduceCell(r, g, b, cell, type, x, step, colours); break;
        case HERCULES_LEVELS: {
            const int sum = r + g + b;
            const int level = sum > 160 ? 6 : sum > 130 ? 5 : sum > 104 ? 4 : sum > 78 ? 3
                            : sum > 52 ? 2 : sum > 28 ? 1 : 0;
            for (int i = 0; i < 6; ++i) cell[i] = HercPatterns[level][i];
            break;
        }
    }
}

// Mode 5's 256 frame columns onto 320 pixels: after every 4th pixel one more, the column
// blended with its right neighbour.
void InsertBlend(RowSampler& sample, int16_t x, uint8_t r1, uint8_t g1, uint8_t b1, uint8_t* cell,
                 int16_t row, int colours) {
    const int16_t x2 = static_cast<int16_t>(x + 1);
    uint8_t r2, g2, b2;
    sample.At(x2, &r2, &g2, &b2);
    ReduceCell(static_cast<uint8_t>((r1 + r2) / 2), static_cast<uint8_t>((g1 + g2) / 2),
               static_cast<uint8_t>((b1 + b2) / 2), cell, 1, x2, 1, colours);
    WriteCell(&RenderCursor.x, row, cell, 1);
}

// Palette of the CGA, EGA and Hercules modes; -1 when the user interrupted it.
int16_t EgaPalette(bool optimise) { return BuildEgaPalette(SampleRect, optimise) == -1 ? -1 : 0; }

// Palette of the VGA modes for their colours: optimised, or from the colour option's source.
int16_t VgaPalette(int n) {
    if (Settings.optimize_palette) {
        if (OptimizePalette(n, SampleRect) == -1) return -1;
        return 0;
    }
    switch (Settings.color_option) {
        case VGA_64_GRAYS: SetGrayPalette(n == 16 ? 16 : 64); break;
        case VGA_16_GRAYS: SetGrayPalette(16); break;
        case VGA_LOAD_DAC: LoadSavedPalette(); break;
        default: SetDefaultPalette(); break;
    }
    BuildColorRecords(256);
    return 0;
}

// The palette step of the set-up; false when the rendering ends there.
bool PreparePalette(int mode) {
    const bool optimise = Settings.optimize_palette && !RenderingDropsOptimisation(mode);
    switch (FRAME_LOOPS[mode].palette) {
        case EGA_PALETTE:
        case EGA_PALETTE_DITHERED: return EgaPalette(optimise) != -1;
        case EGA_PALETTE_GOES_ON:
            EgaPalette(optimise);
            return true;
        case VGA_PALETTE: return VgaPalette(DisplayModes[mode].colors) != -1;
    }
    return true;
}

}  // namespace

bool RenderingDropsOptimisation(int mode) {
    if (!IsDisplayMode(mode)) return false;
    const int palette = FRAME_LOOPS[mode].palette;
    return palette == EGA_PALETTE || palette == EGA_PALETTE_GOES_ON || (palette == EGA_PALETTE_DITHERED && LineArt());
}

PaletteCount PaletteCountOf(int mode) {
    if (!IsDisplayMode(mode) || !Settings.optimize_palette || RenderingDropsOptimisation(mode)) return PaletteCount::NONE;
    return FRAME_LOOPS[mode].palette == VGA_PALETTE ? PaletteCount::COLOURS : PaletteCount::EGA;
}

void SetRenderVideo() {
    SetDisplayMode();  // renders regardless of the result
    RenderCursor.row = Screen.max_y;
    // A rendering that draws no row leaves an empty picture area, not the last one's width.
    RenderCursor.x = 0;
}

int16_t RowRenderer(int mode, int16_t y, int16_t sy, int step, int16_t row) {
    const RowCells& c = ROW_CELLS[mode];
    const int colours = DisplayModes[mode].colors;
    const int16_t rows = FRAME_LOOPS[mode].rows;
    const bool doubled = FRAME_LOOPS[mode].doubled(sy);
    uint8_t cell[CELL_ENTRIES] = {};
    RowSampler sample{c.sample_kind, y};
    RenderCursor.x = 0;
    int k = 0;
    for (int16_t sx = FrameRect.left; sx <= FrameRect.right - c.last; sx = static_cast<int16_t>(sx + step), ++k) {
        const int16_t x = MapToPicture(1, sx);
        if (x + c.stop > ViewRect.right) break;
        uint8_t r, g, b;
        sample.At(x, &r, &g, &b);
        const int type = ((c.with_y ? y + k : k) & (c.period - 1)) == 0 ? c.first : c.other;
        BuildCell(c, colours, r, g, b, cell, type, x, step);
        if (c.drop_column && k % c.drop_column == 0) continue;
        int16_t start = RenderCursor.x;
        WriteCell(&RenderCursor.x, row, cell, type);
        if (doubled) WriteCell(&start, static_cast<int16_t>(row - rows), cell, type);
        if (c.blend && RenderCursor.x % 5 == 0) InsertBlend(sample, x, r, g, b, cell, row, colours);
    }
    if (TailWanted()) {
        const int lines = doubled ? 2 * c.tail_rows : c.tail_rows;
        FillTail(c.tail, static_cast<int16_t>(doubled ? row - rows : row), lines, cell);
    }
    return PollInterrupt();
}

int16_t ModeRenderer(int mode) {
    const FrameLoop& f = FRAME_LOOPS[mode];
    for (SetUpStep s : f.set_up) {
        switch (s) {
            case END: break;
            case FLUSH: FlushKeys(); break;
            case VIDEO: SetRenderVideo(); break;
            case PALETTE:
                if (!PreparePalette(mode)) return -1;
                break;
            case CLEAR_PAGE: VideoClearRaster(0); break;  // the Hercules page
        }
    }
    const int step = ROW_CELLS[mode].step;
    ResetErrorRows();
    int16_t sy = FrameRect.top;
    RenderCursor.row = static_cast<int16_t>(Screen.max_y - f.start);
    for (int pass = 0; sy <= FrameRect.bottom - f.last && RenderCursor.row <= Screen.max_y &&
                       (f.lowest_after_draw || RenderCursor.row >= f.lowest);
         ++pass) {
        if (f.drop_advances_errors) AdvanceErrorRows();
        if (f.drop(pass, sy)) {
            sy = static_cast<int16_t>(sy + f.sy_step);
            continue;
        }
        if (!f.drop_advances_errors) AdvanceErrorRows();
        const int16_t y = MapToPicture(0, sy);
        if (y + f.stop > ViewRect.bottom) return 0;
        int16_t result = RowRenderer(mode, y, sy, step, RenderCursor.row);
        if (result) return result;
        if (f.lowest_after_draw && RenderCursor.row < f.lowest) return 0;
        RenderCursor.row = static_cast<int16_t>(RenderCursor.row - (f.doubled(sy) ? 2 * f.rows : f.rows));
        if (f.twice(sy)) {
            result = RowRenderer(mode, y, sy, step, RenderCursor.row);
            if (result) return result;
            RenderCursor.row = static_cast<int16_t>(RenderCursor.row - f.rows);
        }
        sy = static_cast<int16_t>(sy + f.sy_step + f.step_over(pass));
    }
    return 0;
}
