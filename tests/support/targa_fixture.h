// A small Targa writer for test fixtures: any of image types 1, 2, 3, 9, 10, 11 at pixel
// depths 8, 15, 16, 24 and 32, colour maps of 15, 16, 24 or 32 bits, from an RGB buffer.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct TargaLayout {
    uint8_t image_type = 2;      // 1, 2, 3, 9, 10, 11
    uint8_t pixel_depth = 24;    // 8 for types 1, 3, 9, 11; 15, 16, 24, 32 for 2 and 10
    uint8_t map_bits = 24;       // colour-mapped types: bits per map entry
    uint16_t map_first = 0;      // color_map_first: index of the first stored entry (pixels index from it)
    uint8_t id_length = 0;       // an ID field of this many bytes ('I') follows the header
    uint8_t descriptor = 0;      // written as given
    uint16_t x_origin = 0, y_origin = 0;
    bool attribute_bit = false;  // 15/16-bit pixels and map entries: set bit 15
    bool rle_rows_only = false;  // run-length types: no packet crosses a row boundary
};

// A picture: width x height RGB triples, rows in file order (row 0 is stored first).
struct RgbImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    const uint8_t* At(int x, int y) const { return &rgb[3 * (static_cast<size_t>(y) * width + x)]; }
};

// The file's bytes. Colour-mapped types take the picture's distinct colours as the map when
// there are at most 256 of them, otherwise a 3-3-2 colour cube (see MappedColor). Gray types
// store the luminance GrayOf.
std::string TargaBytes(const TargaLayout& layout, const RgbImage& image);
bool WriteTarga(const std::string& path, const TargaLayout& layout, const RgbImage& image);

// Just the 18-byte header with these fields (for header tests with no pixel data).
std::string TargaHeaderBytes(const TargaLayout& layout, int width, int height, uint16_t map_length,
                             uint8_t color_map_type);

// Encodes pixel data with Targa run-length packets (bpp bytes per pixel); rows of
// row_pixels pixels when packets must not cross rows (0: no such limit).
std::string RleEncode(const std::string& raw, int bpp, int row_pixels);

// The 15-bit colour (blue bits 0-4, green 5-9, red 10-14) of an 8-bit-per-channel colour.
uint16_t Rgb15Of(uint8_t r, uint8_t g, uint8_t b);
uint8_t GrayOf(uint8_t r, uint8_t g, uint8_t b);
// The picture as a colour-mapped file of it shows it: the same, or in 3-3-2 cube colours
// when it has more than 256.
RgbImage MappedImage(const RgbImage& image);

// Handy pictures.
RgbImage GradientImage(int width, int height);           // smooth, many colours
RgbImage FewColorImage(int width, int height, int colors);  // at most 'colors' distinct colours
