// Row renderers per display mode. Frame units (sx, sy) walk FrameRect; MapToPicture turns
// them into picture coordinates; cells go to the screen from its bottom row upwards.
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

// The period of dropped frame rows with the PAL skip flag.
int SkipPeriod() { return Settings.pal ? 4 : 6; }

// The rest of the row is filled only when the whole frame is shown at full size.
bool TailWanted() {
    return ViewRect.right == FrameRect.right && ViewRect.bottom == FrameRect.bottom &&
           Settings.view_size != 2;
}

// One tail column on `lines` screen rows from `top`, one pixel each, then the next column.
void TailColumn(int16_t top, int lines, const uint8_t* entry) {
    for (int l = 0; l < lines; ++l) {
        int16_t x = RenderCursor.x;
        WriteCell(&x, static_cast<int16_t>(top + l), entry, 1);
    }
    ++RenderCursor.x;
}

void FillTail(int16_t top, int lines, const uint8_t* entry) {
    while (RenderCursor.x <= Screen.max_x) TailColumn(top, lines, entry);
}

// The 16-colour Line Art cell: the three halves, and 8 for a bright sample.
uint8_t EgaLineArt(uint8_t r, uint8_t g, uint8_t b) {
    return static_cast<uint8_t>((r > 31 ? 4 : 0) | (g > 31 ? 2 : 0) | (b > 31 ? 1 : 0) |
                                (r + g + b > 93 ? 8 : 0));
}

void Fill(uint8_t* cell, int n, uint8_t v) {
    for (int i = 0; i < n; ++i) cell[i] = v;
}

bool Even(int v) { return (v & 1) == 0; }

// Palette of the CGA, EGA and Hercules modes; -1 when the user interrupted it.
int16_t EgaPalette() { return BuildEgaPalette() == -1 ? -1 : 0; }

// Palette of the VGA modes: optimised, or from the colour option's source.
int16_t VgaPalette(int n) {
    if (Settings.optimize_palette) {
        if (OptimizePalette(n) == -1) return -1;
        return 0;
    }
    switch (Settings.color_option) {
        case VGA_64_GRAYS: SetGrayPalette(Settings.display_mode == 6 ? 16 : 64); break;
        case VGA_16_GRAYS: SetGrayPalette(16); break;
        case VGA_LOAD_DAC: LoadSavedPalette(); break;
        default: SetDefaultPalette(); break;
    }
    BuildColorRecords(256);
    return 0;
}

// The frame-row loop of modes 0, 1 and 3: one screen row per frame row; with the skip flag
// every P-th pass, the first included, drops its frame row.
int16_t SingleRowLoop(int16_t (*row_renderer)(int16_t, int, int16_t), int step) {
    const int period = SkipPeriod();
    ResetErrorRows();
    int16_t sy = FrameRect.top;
    int n = 0;
    RenderCursor.row = Screen.max_y;
    while (sy < FrameRect.bottom && RenderCursor.row <= Screen.max_y && RenderCursor.row > 0) {
        AdvanceErrorRows();
        bool skip = PalLineSkip && n % period == 0;
        ++n;
        if (skip) {
            ++sy;
            continue;
        }
        int16_t y = MapToPicture(0, sy);
        if (y + 1 > ViewRect.bottom) return 0;
        int16_t result = row_renderer(y, step, RenderCursor.row);
        if (result) return result;
        --RenderCursor.row;
        ++sy;
    }
    return 0;
}

// The super-VGA cell of modes 7, 8 and 9: `big` chooses the 8-entry 4 x 2 cell over the
// 4-entry 2 x 2 one.
void SvgaCell(uint8_t r, uint8_t g, uint8_t b, uint8_t* cell, bool big, int16_t x) {
    if (LineArt()) {
        ReduceCell(r, g, b, cell, 1, x, 1, 256);
        Fill(cell + 1, CELL_ENTRIES - 1, cell[0]);
    } else {
        ReduceCell(r, g, b, cell, big ? 8 : 4, x, 1, 256);
    }
}

// Row renderer of modes 7, 8 and 9; `every` is how often in k the big cell comes.
int16_t SvgaRow(int16_t y, int step, int16_t row, int every) {
    uint8_t cell[CELL_ENTRIES] = {};
    RenderCursor.x = 0;
    int k = 0;
    for (int16_t sx = FrameRect.left; sx < FrameRect.right; sx = static_cast<int16_t>(sx + step), ++k) {
        int16_t x = MapToPicture(1, sx);
        if (x > ViewRect.right) break;
        uint8_t r, g, b;
        SamplePixels(1, &r, &g, &b, x, y);
        bool big = k % every == 0;
        SvgaCell(r, g, b, cell, big, x);
        WriteCell(&RenderCursor.x, row, cell, big ? 8 : 4);
    }
    if (TailWanted()) FillTail(row, 2, cell);
    return PollInterrupt();
}

// Frame-row loop of modes 8 and 9: a frame row may be drawn twice, the second time one cell
// row higher with the same error rows and no new row test.
int16_t RepeatLoop(int16_t (*row_renderer)(int16_t, int16_t, int, int16_t), bool row_zero_ok,
                   bool (*skip)(int16_t), bool (*twice)(int16_t)) {
    ResetErrorRows();
    int16_t sy = FrameRect.top;
    RenderCursor.row = static_cast<int16_t>(Screen.max_y - 1);
    while (sy < FrameRect.bottom && RenderCursor.row <= Screen.max_y &&
           (row_zero_ok ? RenderCursor.row >= 0 : RenderCursor.row > 0)) {
        if (skip(sy)) {
            ++sy;
            continue;
        }
        AdvanceErrorRows();
        int16_t y = MapToPicture(0, sy);
        if (y > ViewRect.bottom) return 0;
        int16_t result = row_renderer(y, sy, 1, RenderCursor.row);
        if (result) return result;
        RenderCursor.row = static_cast<int16_t>(RenderCursor.row - 2);
        if (twice(sy)) {
            result = row_renderer(y, sy, 1, RenderCursor.row);
            if (result) return result;
            RenderCursor.row = static_cast<int16_t>(RenderCursor.row - 2);
        }
        ++sy;
    }
    return 0;
}

}  // namespace

void SetRenderVideo() {
    SetDisplayMode();  // renders regardless of the result
    RenderCursor.row = Screen.max_y;
    // A rendering that draws no row leaves an empty picture area, not the last one's width.
    RenderCursor.x = 0;
}

// ---- Mode 0: CGA 320 x 200, 4 colours ----

int16_t RowRenderer0(int16_t y, int step, int16_t row) {
    uint8_t cell[CELL_ENTRIES] = {};
    RenderCursor.x = 0;
    int k = 0;
    for (int16_t sx = FrameRect.left; sx < FrameRect.right; sx = static_cast<int16_t>(sx + step), ++k) {
        int16_t x = MapToPicture(1, sx);
        if (x + step > ViewRect.right) break;
        uint8_t r, g, b;
        SamplePixels(2, &r, &g, &b, x, y);
        bool even = Even(y + k);
        if (LineArt())
            Fill(cell, 3, static_cast<uint8_t>((r > 31 ? 2 : 0) | (g > 31 ? 1 : 0) | (b > 31 ? 1 : 0)));
        else
            CgaCell(even ? 2 : 3, r / 2, g / 2, b / 2, cell);
        WriteCell(&RenderCursor.x, row, cell, even ? 2 : 3);
    }
    // Entries 0, 1, 2 in turn (the period code read on past the cell; the CGA cells have 3).
    if (TailWanted())
        for (int i = 0; RenderCursor.x <= Screen.max_x; ++i) TailColumn(row, 1, &cell[i % 3]);
    return PollInterrupt();
}

int16_t ModeRenderer0() {
    FlushKeys();
    SetRenderVideo();
    Settings.optimize_palette = OFF;
    if (EgaPalette() == -1) return -1;
    return SingleRowLoop(RowRenderer0, 2);
}

// ---- Mode 1: CGA 640 x 200, 2 colours ----

int16_t RowRenderer1(int16_t y, int step, int16_t row) {
    uint8_t cell[CELL_ENTRIES] = {};
    RenderCursor.x = 0;
    int k = 0;
    for (int16_t sx = FrameRect.left; sx < FrameRect.right; sx = static_cast<int16_t>(sx + step), ++k) {
        int16_t x = MapToPicture(1, sx);
        if (x > ViewRect.right) break;
        uint8_t r, g, b;
        SamplePixels(1, &r, &g, &b, x, y);
        bool even = Even(y + k);
        if (LineArt())
            Fill(cell, 3, r + g + b > 93 ? 1 : 0);
        else
            CgaCell(even ? 3 : 2, r / 2, g / 2, b / 2, cell);
        WriteCell(&RenderCursor.x, row, cell, even ? 3 : 2);
    }
    if (TailWanted())
        for (int i = 0; RenderCursor.x <= Screen.max_x; ++i) TailColumn(row, 1, &cell[i % 3]);
    return PollInterrupt();
}

int16_t ModeRenderer1() {
    SetRenderVideo();
    FlushKeys();
    Settings.optimize_palette = OFF;
    EgaPalette();  // an interruption here does not stop this mode
    return SingleRowLoop(RowRenderer1, 1);
}

// ---- Mode 2: EGA 320 x 200, 16 colours ----

int16_t RowRenderer2(int16_t y, int step, int16_t row) {
    uint8_t cell[CELL_ENTRIES] = {};
    RenderCursor.x = 0;
    int k = 0;
    for (int16_t sx = FrameRect.left; sx < FrameRect.right; sx = static_cast<int16_t>(sx + step), ++k) {
        int16_t x = MapToPicture(1, sx);
        if (x > ViewRect.right) break;
        uint8_t r, g, b;
        SamplePixels(2, &r, &g, &b, x, y);
        bool even = Even(y + k);
        if (LineArt())
            Fill(cell, 6, EgaLineArt(r, g, b));
        else
            ReduceCell(r, g, b, cell, even ? 6 : 4, x, step, 16);
        WriteCell(&RenderCursor.x, row, cell, even ? 6 : 4);
    }
    if (TailWanted()) FillTail(row, 1, cell);
    return PollInterrupt();
}

int16_t ModeRenderer2() {
    FlushKeys();
    Settings.optimize_palette = OFF;
    if (EgaPalette() == -1) return -1;
    SetRenderVideo();
    const int period = SkipPeriod();
    ResetErrorRows();
    int16_t sy = FrameRect.top;
    int n = 0;
    RenderCursor.row = static_cast<int16_t>(Screen.max_y - 1);
    while (sy <= FrameRect.bottom - 2 && RenderCursor.row <= Screen.max_y && RenderCursor.row >= 0) {
        AdvanceErrorRows();
        bool skip = PalLineSkip && n % period == 0;  // n counts pairs
        ++n;
        if (skip) {
            sy = static_cast<int16_t>(sy + 2);
            continue;
        }
        int16_t y = MapToPicture(0, sy);
        if (y + 2 > ViewRect.bottom) return 0;
        int16_t result = RowRenderer2(y, 2, RenderCursor.row);
        if (result) return result;
        RenderCursor.row = static_cast<int16_t>(RenderCursor.row - 2);
        sy = static_cast<int16_t>(sy + 2);
    }
    return 0;
}

// ---- Mode 3: EGA 640 x 200, 16 colours ----

int16_t RowRenderer3(int16_t y, int step, int16_t row) {
    uint8_t cell[CELL_ENTRIES] = {};
    RenderCursor.x = 0;
    int k = 0;
    for (int16_t sx = FrameRect.left; sx < FrameRect.right; sx = static_cast<int16_t>(sx + step), ++k) {
        int16_t x = MapToPicture(1, sx);
        if (x > ViewRect.right) break;
        uint8_t r, g, b;
        SamplePixels(1, &r, &g, &b, x, y);
        bool even = Even(y + k);
        if (LineArt())
            Fill(cell, 6, EgaLineArt(r, g, b));
        else
            ReduceCell(r, g, b, cell, even ? 2 : 3, x, step, 16);
        WriteCell(&RenderCursor.x, row, cell, even ? 2 : 3);
    }
    if (TailWanted()) FillTail(row, 1, cell);
    return PollInterrupt();
}

int16_t ModeRenderer3() {
    SetRenderVideo();
    Settings.optimize_palette = OFF;
    if (EgaPalette() == -1) return -1;
    return SingleRowLoop(RowRenderer3, 1);
}

// ---- Mode 4: EGA 640 x 350, 16 colours ----

int16_t RowRenderer4(int16_t y, int step, int16_t row) {
    uint8_t cell[CELL_ENTRIES] = {};
    RenderCursor.x = 0;
    int k = 0;
    for (int16_t sx = FrameRect.left; sx < FrameRect.right; sx = static_cast<int16_t>(sx + step), ++k) {
        int16_t x = MapToPicture(1, sx);
        if (x > ViewRect.right) break;
        uint8_t r, g, b;
        SamplePixels(1, &r, &g, &b, x, y);
        bool even = Even(y + k);
        if (LineArt())
            Fill(cell, 6, EgaLineArt(r, g, b));
        else
            ReduceCell(r, g, b, cell, even ? 6 : 4, x, step, 16);
        WriteCell(&RenderCursor.x, row, cell, even ? 6 : 4);
    }
    if (TailWanted()) FillTail(row, 2, cell);
    return PollInterrupt();
}

int16_t ModeRenderer4() {
    SetRenderVideo();
    if (LineArt()) Settings.optimize_palette = OFF;
    if (EgaPalette() == -1) return -1;
    const int period = SkipPeriod();
    ResetErrorRows();
    int16_t sy = FrameRect.top;
    int n = 0;
    RenderCursor.row = 349;
    while (sy < FrameRect.bottom && RenderCursor.row <= Screen.max_y && RenderCursor.row > 0) {
        AdvanceErrorRows();
        ++n;
        if (n % 8 == 0) {  // 200 frame rows onto 175 cell rows: every 8th draws nothing
            ++sy;
            continue;
        }
        int16_t y = MapToPicture(0, sy);
        if (y + 1 > ViewRect.bottom) return 0;
        int16_t result = RowRenderer4(y, 1, RenderCursor.row);
        if (result) return result;
        RenderCursor.row = static_cast<int16_t>(RenderCursor.row - 2);
        if (RenderCursor.row < 0) return 0;
        ++sy;
        if (PalLineSkip) {
            if (n % period == 0) ++sy;
            if (n % 28 == 0) ++sy;
        }
    }
    return 0;
}

// ---- Mode 5: VGA 320 x 200, 256 colours ----

int16_t RowRenderer5(int16_t y, int step, int16_t row) {
    uint8_t cell[CELL_ENTRIES] = {};
    // The cursor lives here for the row; nothing the row calls looks at RenderCursor.
    int16_t cursor = 0;
    const int16_t last = ViewRect.right;
    // The last column sampled: with the row fixed a second fetch gives the same, so the blend's
    // right neighbour serves as the next column's sample when that is the same column.
    int sampled = INT_MIN;  // none yet
    uint8_t r = 0, g = 0, b = 0;
    auto sample = [&](int16_t x, uint8_t* sr, uint8_t* sg, uint8_t* sb) {
        if (x != sampled) {
            SamplePixels(1, &r, &g, &b, x, y);
            sampled = x;
        }
        *sr = r, *sg = g, *sb = b;
    };
    auto put = [&](int16_t x, uint8_t pr, uint8_t pg, uint8_t pb, int spread) {
        ReduceCell(pr, pg, pb, cell, 1, x, spread, 256);
        WritePixel(cursor, row, PixelValueMap[cell[0]]);
        cursor = static_cast<int16_t>(cursor + 1);
    };
    for (int16_t sx = FrameRect.left; sx <= FrameRect.right; sx = static_cast<int16_t>(sx + step)) {
        const int16_t x = MapToPicture(1, sx);
        if (x > last) break;
        uint8_t r1, g1, b1;
        sample(x, &r1, &g1, &b1);
        put(x, r1, g1, b1, step);
        // 256 columns onto 320 pixels: a blend with the right neighbour after every 4th.
        if (cursor % 5 == 0) {
            const int16_t x2 = static_cast<int16_t>(x + 1);
            uint8_t r2, g2, b2;
            sample(x2, &r2, &g2, &b2);
            put(x2, static_cast<uint8_t>((r1 + r2) / 2), static_cast<uint8_t>((g1 + g2) / 2),
                static_cast<uint8_t>((b1 + b2) / 2), 1);
        }
    }
    RenderCursor.x = cursor;
    if (TailWanted()) FillTail(row, 1, cell);
    return PollInterrupt();
}

int16_t ModeRenderer5() {
    FlushKeys();
    SetRenderVideo();
    if (VgaPalette(256) == -1) return -1;
    FlushKeys();
    const int period = SkipPeriod();
    ResetErrorRows();
    int16_t sy = FrameRect.top;
    int n = 0;  // drawn rows
    RenderCursor.row = Screen.max_y;
    while (sy < FrameRect.bottom && RenderCursor.row <= Screen.max_y && RenderCursor.row >= 0) {
        AdvanceErrorRows();
        int16_t y = MapToPicture(0, sy);
        if (y > ViewRect.bottom) return 0;
        int16_t result = RowRenderer5(y, 1, RenderCursor.row);
        if (result) return result;
        --RenderCursor.row;
        ++sy;
        if (PalLineSkip) {
            if (n % period == 0) ++sy;
            if (n % 27 == 0) ++sy;
        }
        ++n;
    }
    return 0;
}

// ---- Mode 6: VGA 640 x 480, 16 colours ----

int16_t RowRenderer6(int16_t y, int16_t sy, int step, int16_t row) {
    uint8_t cell[CELL_ENTRIES] = {};
    const bool doubled = sy % 5 == 0;  // 200 frame rows onto 240 cell rows
    RenderCursor.x = 0;
    int k = 0;
    for (int16_t sx = FrameRect.left; sx < FrameRect.right; sx = static_cast<int16_t>(sx + step), ++k) {
        int16_t x = MapToPicture(1, sx);
        if (x > ViewRect.right) break;
        uint8_t r, g, b;
        SamplePixels(2, &r, &g, &b, x, y);
        bool even = Even(k);
        if (LineArt()) {
            ReduceCell(r, g, b, cell, 6, x, step, 16);
            Fill(cell + 1, 5, cell[0]);
        } else {
            ReduceCell(r, g, b, cell, even ? 6 : 4, x, step, 16);
        }
        int16_t start = RenderCursor.x;
        WriteCell(&RenderCursor.x, row, cell, even ? 6 : 4);
        if (doubled) WriteCell(&start, static_cast<int16_t>(row - 2), cell, even ? 6 : 4);
    }
    if (TailWanted()) {
        if (doubled)
            FillTail(static_cast<int16_t>(row - 2), 4, cell);
        else
            FillTail(row, 2, cell);
    }
    return PollInterrupt();
}

int16_t ModeRenderer6() {
    SetRenderVideo();
    if (VgaPalette(16) == -1) return -1;
    FlushKeys();
    ResetErrorRows();
    int16_t sy = FrameRect.top;
    RenderCursor.row = 478;
    while (sy <= FrameRect.bottom && RenderCursor.row <= Screen.max_y) {
        if (Settings.pal && sy % 11 == 0) {
            ++sy;
            continue;
        }
        AdvanceErrorRows();
        int16_t y = MapToPicture(0, sy);
        if (y > ViewRect.bottom) return 0;
        int16_t result = RowRenderer6(y, sy, 1, RenderCursor.row);
        if (result) return result;
        if (RenderCursor.row <= 0) return 0;
        RenderCursor.row = static_cast<int16_t>(RenderCursor.row - (sy % 5 == 0 ? 4 : 2));
        ++sy;
    }
    return 0;
}

// ---- Modes 7, 8, 9: super-VGA 640 x 400, 640 x 480, 800 x 600, 256 colours ----

int16_t RowRenderer7(int16_t y, int16_t, int step, int16_t row) { return SvgaRow(y, step, row, 4); }
int16_t RowRenderer8(int16_t y, int16_t, int step, int16_t row) { return SvgaRow(y, step, row, 4); }
int16_t RowRenderer9(int16_t y, int16_t, int step, int16_t row) { return SvgaRow(y, step, row, 2); }

int16_t ModeRenderer7() {
    SetRenderVideo();
    if (VgaPalette(256) == -1) return -1;
    FlushKeys();
    const int period = SkipPeriod();
    ResetErrorRows();
    int16_t sy = FrameRect.top;
    RenderCursor.row = static_cast<int16_t>(Screen.max_y - 1);
    while (sy < FrameRect.bottom && RenderCursor.row <= Screen.max_y && RenderCursor.row >= 0) {
        if (PalLineSkip && sy % period == 0) {
            ++sy;
            continue;
        }
        AdvanceErrorRows();
        int16_t y = MapToPicture(0, sy);
        if (y > ViewRect.bottom) return 0;
        int16_t result = RowRenderer7(y, sy, 1, RenderCursor.row);
        if (result) return result;
        RenderCursor.row = static_cast<int16_t>(RenderCursor.row - 2);
        ++sy;
    }
    return 0;
}

int16_t ModeRenderer8() {
    SetRenderVideo();
    if (VgaPalette(256) == -1) return -1;
    FlushKeys();
    // 200 frame rows onto 240 cell rows: every 5th twice.
    return RepeatLoop(RowRenderer8, false,
                      [](int16_t sy) { return Settings.pal != 0 && sy % 11 == 0; },
                      [](int16_t sy) { return !PalLineSkip && sy % 5 == 0; });
}

int16_t ModeRenderer9() {
    SetRenderVideo();
    if (VgaPalette(256) == -1) return -1;
    FlushKeys();
    // 200 frame rows onto 300 cell rows: every 2nd twice (fewer with PAL's longer frame).
    return RepeatLoop(RowRenderer9, true, [](int16_t) { return false; },
                      [](int16_t sy) {
                          int d = Settings.pal ? 6 : PalLineSkip ? 4 : 2;
                          return sy % d == 0;
                      });
}

// ---- Mode 10: Hercules 720 x 348, 2 colours ----

int16_t RowRenderer10(int16_t y, int step, int16_t row) {
    uint8_t cell[CELL_ENTRIES] = {};
    RenderCursor.x = 0;
    int k = 0;
    for (int16_t sx = FrameRect.left; sx < FrameRect.right; sx = static_cast<int16_t>(sx + step), ++k) {
        int16_t x = MapToPicture(1, sx);
        if (x > ViewRect.right) break;
        uint8_t r, g, b;
        SamplePixels(1, &r, &g, &b, x, y);
        int sum = r + g + b;
        if (LineArt()) {
            Fill(cell, 6, sum > 93 ? 1 : 0);
        } else {
            int level = sum > 160 ? 6 : sum > 130 ? 5 : sum > 104 ? 4 : sum > 78 ? 3
                      : sum > 52 ? 2 : sum > 28 ? 1 : 0;
            for (int i = 0; i < 6; ++i) cell[i] = HercPatterns[level][i];
        }
        if (k % 16 != 0) WriteCell(&RenderCursor.x, row, cell, 6);  // 255 columns onto 720 pixels
    }
    if (TailWanted()) {
        static constexpr uint8_t TAIL_TOP[3] = {4, 0, 2};
        static constexpr uint8_t TAIL_BOTTOM[3] = {1, 5, 3};
        for (int i = 0; RenderCursor.x <= Screen.max_x; i = (i + 1) % 3) {
            int16_t x = RenderCursor.x;
            WriteCell(&x, row, &cell[TAIL_TOP[i]], 1);
            x = RenderCursor.x;
            WriteCell(&x, static_cast<int16_t>(row + 1), &cell[TAIL_BOTTOM[i]], 1);
            ++RenderCursor.x;
        }
    }
    return PollInterrupt();
}

int16_t ModeRenderer10() {
    FlushKeys();
    SetRenderVideo();
    Settings.optimize_palette = OFF;
    EgaPalette();  // an interruption here does not stop this mode
    VideoClearRaster(0);  // the Hercules page
    // Periods of dropped frame rows; the rows 14, 70 and 175 are always kept.
    int p = 7, q = 7;
    if (PalLineSkip) p = 4, q = 14;
    else if (Settings.pal) p = 4, q = 6;
    ResetErrorRows();
    int16_t sy = FrameRect.top;
    int n = 0;
    RenderCursor.row = static_cast<int16_t>(Screen.max_y - 1);
    while (sy < FrameRect.bottom && RenderCursor.row <= Screen.max_y) {
        AdvanceErrorRows();
        bool kept = n == 14 || n == 70 || n == 175;
        bool drop = !kept && (n % p == 0 || n % q == 0);
        ++n;
        if (drop) {
            ++sy;
            continue;
        }
        int16_t y = MapToPicture(0, sy);
        if (y > ViewRect.bottom) return 0;
        int16_t result = RowRenderer10(y, 1, RenderCursor.row);
        if (result) return result;
        if (RenderCursor.row < 2) return 0;
        RenderCursor.row = static_cast<int16_t>(RenderCursor.row - 2);
        ++sy;
    }
    return 0;
}

int16_t (*const ModeRenderers[DISPLAY_MODES])() = {
    ModeRenderer0, ModeRenderer1, ModeRenderer2, ModeRenderer3, ModeRenderer4, ModeRenderer5,
    ModeRenderer6, ModeRenderer7, ModeRenderer8, ModeRenderer9, ModeRenderer10,
};
