// The row renderers of the eleven display modes: the mode renderer sets up its mode and walks
// the frame rows, filling the screen from the bottom up; the row renderer walks the frame
// columns of one row and writes its cells. One set-up, one frame-row loop and one column
// walk serve every mode; two tables in row_renderers.cpp say how the modes differ.
#pragma once
#include <cstdint>

#include "palette/palette_opt.h"
#include "render/render_driver.h"

// The count of the picture's samples the palette step of a display mode makes, as the settings
// stand.
PaletteCount PaletteCountOf(int mode);

// Sets the video mode and starts RenderCursor at (0, Screen.max_y).
void SetRenderVideo();

// The mode renderer of a display mode: render result (0, 1, 99), or -1 when the palette
// preparation was interrupted.
int16_t ModeRenderer(int mode);

// One frame row of a display mode: y the mapped picture row, sy the frame row, step the frame
// columns per cell, row the screen row. Returns PollInterrupt's answer.
int16_t RowRenderer(int mode, int16_t y, int16_t sy, int step, int16_t row);

// The row renderer of each mode by its own name; only mode 6 looks at the frame row.
inline int16_t RowRenderer0(int16_t y, int step, int16_t row) { return RowRenderer(CGA_320X200, y, 0, step, row); }
inline int16_t RowRenderer1(int16_t y, int step, int16_t row) { return RowRenderer(CGA_640X200_BW, y, 0, step, row); }
inline int16_t RowRenderer2(int16_t y, int step, int16_t row) { return RowRenderer(EGA_320X200, y, 0, step, row); }
inline int16_t RowRenderer3(int16_t y, int step, int16_t row) { return RowRenderer(EGA_640X200, y, 0, step, row); }
inline int16_t RowRenderer4(int16_t y, int step, int16_t row) { return RowRenderer(EGA_640X350, y, 0, step, row); }
inline int16_t RowRenderer5(int16_t y, int step, int16_t row) { return RowRenderer(VGA_320X200X256, y, 0, step, row); }
inline int16_t RowRenderer6(int16_t y, int16_t sy, int step, int16_t row) { return RowRenderer(VGA_640X480X16, y, sy, step, row); }
inline int16_t RowRenderer7(int16_t y, int16_t sy, int step, int16_t row) { return RowRenderer(SVGA_640X400, y, sy, step, row); }
inline int16_t RowRenderer8(int16_t y, int16_t sy, int step, int16_t row) { return RowRenderer(SVGA_640X480, y, sy, step, row); }
inline int16_t RowRenderer9(int16_t y, int16_t sy, int step, int16_t row) { return RowRenderer(SVGA_800X600, y, sy, step, row); }
inline int16_t RowRenderer10(int16_t y, int step, int16_t row) { return RowRenderer(HERCULES_720X348, y, 0, step, row); }
