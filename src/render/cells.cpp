// Pattern dithering and pixel output.
#include "render/cells.h"

#include "display/host.h"
#include "display/pixel_access.h"
#include "picture/pixel_fetch.h"
#include "platform/video.h"
#include "render/render_driver.h"
#include "render/view_geometry.h"

const uint8_t HercPatterns[7][6] = {
    {0, 0, 0, 0, 0, 0},
    {1, 0, 0, 0, 0, 0},
    {1, 1, 0, 0, 0, 0},
    {1, 1, 1, 0, 0, 0},
    {1, 1, 1, 1, 0, 0},
    {1, 1, 1, 1, 1, 0},
    {1, 1, 1, 1, 1, 1},
};

namespace {

// A cell layout: width x height pixels, and per row mod 3 the entry of each pixel, written
// row by row, left to right.
struct CellLayout {
    int8_t width, height;
    int8_t entry[3][8];
};

constexpr CellLayout LAYOUT_1 = {1, 1, {{0}, {0}, {0}}};
constexpr CellLayout LAYOUT_2 = {2, 1, {{0, 1}, {1, 0}, {0, 1}}};
constexpr CellLayout LAYOUT_3 = {3, 1, {{0, 1, 2}, {2, 1, 0}, {2, 0, 1}}};
constexpr CellLayout LAYOUT_4 = {2, 2, {{2, 3, /**/ 0, 1}, {0, 1, /**/ 2, 3}, {3, 2, /**/ 1, 0}}};
constexpr CellLayout LAYOUT_6 = {3, 2, {{0, 4, 2, /**/ 3, 1, 5},
                                         {4, 0, 2, /**/ 1, 5, 3},
                                         {4, 2, 0, /**/ 3, 1, 5}}};
constexpr CellLayout LAYOUT_8 = {4, 2, {{0, 2, 4, 6, /**/ 7, 5, 1, 3},
                                         {0, 2, 4, 6, /**/ 7, 5, 1, 3},
                                         {0, 2, 4, 6, /**/ 7, 5, 1, 3}}};

const CellLayout* LayoutOf(int type) {
    switch (type) {
        case 1: return &LAYOUT_1;
        case 2: return &LAYOUT_2;
        case 3: return &LAYOUT_3;
        case 4: return &LAYOUT_4;
        case 6: return &LAYOUT_6;
        case 8: return &LAYOUT_8;
        default: return nullptr;
    }
}

inline void Split(Rgb15 c, int* r, int* g, int* b) {
    *r = (c >> 10) & 0x1F;
    *g = (c >> 5) & 0x1F;
    *b = c & 0x1F;
}

}  // namespace

void SamplePixels(int kind, uint8_t* r, uint8_t* g, uint8_t* b, int16_t x, int16_t y) {
    int r1, g1, b1;
    if (kind == 1) {
        Split(FetchPixel(x, y), &r1, &g1, &b1);
        *r = static_cast<uint8_t>(2 * r1);
        *g = static_cast<uint8_t>(2 * g1);
        *b = static_cast<uint8_t>(2 * b1);
    } else if (kind == 2) {
        int r2, g2, b2;
        Split(FetchPixel(x, y), &r1, &g1, &b1);
        Split(FetchPixel(static_cast<int16_t>(x + 1), y), &r2, &g2, &b2);
        *r = static_cast<uint8_t>(r1 + r2);
        *g = static_cast<uint8_t>(g1 + g2);
        *b = static_cast<uint8_t>(b1 + b2);
    } else {
        HostMessage("Error in number of pixels to read\n");
    }
    ApplyBrightness(r, g, b);
}

void CgaCell(int n, uint8_t r, uint8_t g, uint8_t b, uint8_t* cell) {
    static constexpr uint8_t THRESHOLDS_2[2] = {11, 21};
    static constexpr uint8_t THRESHOLDS_3[3] = {8, 16, 24};
    (void)b;  // blue has no threshold on the CGA palettes
    if (n != 2 && n != 3) return;
    const uint8_t* t = n == 2 ? THRESHOLDS_2 : THRESHOLDS_3;
    for (int i = 0; i < n; ++i)
        cell[i] = static_cast<uint8_t>((r > t[i] ? 2 : 0) + (g > t[i] ? 1 : 0));
}

namespace {

// A cell of W x H pixels: when the block can be stored plainly and lies wholly on the raster,
// its pixels go straight into the rows, as WritePixelBlock would store them.
template <int W, int H>
void WriteBlockCell(int16_t x0, int16_t row, const uint8_t* cell, const int8_t* e) {
    const int keep = BlockStoreKeep(x0, row, W, H);
    if (keep >= 0 && x0 >= 0 && x0 + W <= Video.width && row >= 0 && row + H <= Video.height) [[likely]] {
        uint8_t* line = Video.raster + static_cast<long>(row) * Video.width + x0;
        for (int dy = 0; dy < H; ++dy, line += Video.width)
            for (int dx = 0; dx < W; ++dx)
                line[dx] = static_cast<uint8_t>(PixelValueMap[cell[e[dy * W + dx]]] & keep);
        VideoTouch();
        return;
    }
    uint16_t values[W * H];
    for (int i = 0; i < W * H; ++i) values[i] = PixelValueMap[cell[e[i]]];
    WritePixelBlock(x0, row, W, H, values);
}

}  // namespace

void WriteCell(int16_t* cursor_x, int16_t row, const uint8_t* cell, int type) {
    if (type == 1) {  // the single pixel of mode 5 and of every tail
        WritePixel(*cursor_x, row, PixelValueMap[cell[0]]);
        *cursor_x = static_cast<int16_t>(*cursor_x + 1);
        return;
    }
    const CellLayout* layout = LayoutOf(type);
    if (!layout) return;
    // Cells that start above the screen put no pixel on it; any arrangement will do there.
    int phase = row % 3;
    if (phase < 0) phase = 0;
    const int8_t* e = layout->entry[phase];
    const int16_t x0 = *cursor_x;
    switch (type) {
        case 2: WriteBlockCell<2, 1>(x0, row, cell, e); break;
        case 3: WriteBlockCell<3, 1>(x0, row, cell, e); break;
        case 4: WriteBlockCell<2, 2>(x0, row, cell, e); break;
        case 6: WriteBlockCell<3, 2>(x0, row, cell, e); break;
        case 8: WriteBlockCell<4, 2>(x0, row, cell, e); break;
        default: break;
    }
    *cursor_x = static_cast<int16_t>(x0 + layout->width);
}
