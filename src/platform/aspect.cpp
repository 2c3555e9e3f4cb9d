#include "platform/aspect.h"

#include <numeric>

void PngPixelAspect(int width, int height, unsigned* per_unit_x, unsigned* per_unit_y) {
    // A screen of W x H shown at 4:3 has pixels 4/W wide and 3/H high.
    unsigned x = 3u * static_cast<unsigned>(width), y = 4u * static_cast<unsigned>(height);
    unsigned g = std::gcd(x, y);
    if (g == 0) g = 1;
    *per_unit_x = x / g;
    *per_unit_y = y / g;
}

void PngDisplayedSize(int width, int height, int* out_width, int* out_height) {
    // Whole factors where they give 4:3 within 1600 x 1200 (320 x 200 five and six times,
    // 640 x 480 and 800 x 600 once); otherwise the columns doubled and the rows stretched by
    // nearest neighbour to 3/4 of that width (640 x 350 to 1280 x 960, rows twice or thrice).
    unsigned px, py;
    PngPixelAspect(width, height, &px, &py);
    // Square pixels need W * sx : H * sy = 4 : 3, that is sx : sy = py : px.
    if (static_cast<long>(width) * py <= 1600 && static_cast<long>(height) * px <= 1200) {
        *out_width = width * static_cast<int>(py);
        *out_height = height * static_cast<int>(px);
        return;
    }
    *out_width = 2 * width;
    *out_height = 2 * width * 3 / 4;
}
