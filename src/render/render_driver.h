// The render driver.
#pragma once
#include <cstdint>

#include "display/display_modes.h"  // the callers name modes through it

struct RenderCursorRecord {
    int16_t x;    // column where the next cell starts
    int16_t row;  // screen row of the cell row being drawn; moves up from the bottom
};
extern RenderCursorRecord RenderCursor;
extern uint16_t PixelValueMap[256];  // logical colour -> pixel value; 0..15 carry the EGA shuffle

int16_t RenderPicture();  // 0, 1 abort, 99 save now, -1 palette preparation interrupted
// The CGA, EGA and Hercules renderers build their palette unoptimised (mode 4 only with the Line
// Art pattern), and after their rendering the caller clears Settings.optimize_palette, as the
// period program's renderers did.
bool RenderingDropsOptimisation(int mode);
// The picture rows (height of them, in file order) that a rendering of the picture being
// opened will read, with the view as the open leaves it: every frame row's picture row, kept,
// and the rows of the palette pass the mode makes, counted as they are decoded (its count is
// begun; the decoder's hook is returned). Marks them in wanted; changes no other state.
struct RowCount;
const RowCount* PlanPictureRows(int height, uint8_t* wanted);
