// The PC's monitor shows every mode at 4:3: the pixel aspect of a screen, and the size at
// which a picture of it is drawn with square, sharp pixels ("as displayed").
#pragma once

// The as-displayed size of a whole screen of width x height pixels.
void PngDisplayedSize(int width, int height, int* out_width, int* out_height);
// The pixel aspect of the screen as pHYs pixels per unit, x and y, in lowest terms.
void PngPixelAspect(int width, int height, unsigned* per_unit_x, unsigned* per_unit_y);
