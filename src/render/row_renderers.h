// The row renderers of the eleven display modes: each ModeRenderer sets up its mode and walks
// the frame rows, filling the screen from the bottom up; each RowRenderer walks the frame
// columns of one row and writes its cells.
#pragma once
#include <cstdint>

#include "render/render_driver.h"

// Sets the video mode and starts RenderCursor at (0, Screen.max_y).
void SetRenderVideo();

// Render result (0, 1, 99), or -1 when the palette preparation was interrupted.
int16_t ModeRenderer0();
int16_t ModeRenderer1();
int16_t ModeRenderer2();
int16_t ModeRenderer3();
int16_t ModeRenderer4();
int16_t ModeRenderer5();
int16_t ModeRenderer6();
int16_t ModeRenderer7();
int16_t ModeRenderer8();
int16_t ModeRenderer9();
int16_t ModeRenderer10();
extern int16_t (*const ModeRenderers[DISPLAY_MODES])();

// One frame row: y the mapped picture row, sy the frame row, step the frame columns per cell,
// row the screen row. Returns CheckInterrupt's answer.
int16_t RowRenderer0(int16_t y, int step, int16_t row);
int16_t RowRenderer1(int16_t y, int step, int16_t row);
int16_t RowRenderer2(int16_t y, int step, int16_t row);
int16_t RowRenderer3(int16_t y, int step, int16_t row);
int16_t RowRenderer4(int16_t y, int step, int16_t row);
int16_t RowRenderer5(int16_t y, int step, int16_t row);
int16_t RowRenderer6(int16_t y, int16_t sy, int step, int16_t row);
int16_t RowRenderer7(int16_t y, int16_t sy, int step, int16_t row);
int16_t RowRenderer8(int16_t y, int16_t sy, int step, int16_t row);
int16_t RowRenderer9(int16_t y, int16_t sy, int step, int16_t row);
int16_t RowRenderer10(int16_t y, int step, int16_t row);
