/*
 * Builds Targa files in memory from RGB pictures, so that readers can be tested on many layouts.
 * TargaBytes joins the header, the ID field, the colour map and the pixels, passing the pixels
 * through RleEncode for the run-length types; WriteTarga puts the result on disk. For mapped types
 * BuildMap chooses the palette, and MappedImage applies the same choice so that a test knows which
 * colours to expect back. The last two functions draw repeatable sample pictures.
 */
#include "support/targa_fixture.h"

#include <cstdio>
#include <map>

namespace {

void Put8(std::string& s, unsigned v) { s.push_back(static_cast<char>(v & 0xFF)); }
// Low byte first, as Targa stores its 16-bit fields.
void Put16(std::string& s, unsigned v) {
    Put8(s, v);
    Put8(s, v >> 8);
}

// A colour as a 15/16/24/32-bit value in file byte order.
void PutColor(std::string& s, int bits, const uint8_t* c, bool attribute_bit) {
    if (bits <= 16) {
        // 15 and 16 bits both take two bytes; the attribute bit applies here and not to the deeper
        // formats.
        Put16(s, Rgb15Of(c[0], c[1], c[2]) | (attribute_bit ? 0x8000u : 0u));
    } else {
        Put8(s, c[2]);
        Put8(s, c[1]);
        Put8(s, c[0]);
        if (bits == 32) Put8(s, 0xFF);
    }
}

bool IsMapped(uint8_t type) { return type == 1 || type == 9; }
bool IsGray(uint8_t type) { return type == 3 || type == 11; }

// The colour map of a picture: its distinct colours, or the 3-3-2 cube when there are too many.
struct MapOf {
    std::vector<uint8_t> colors;  // 3 bytes an entry
    // Packed colour to entry number. Lookups use it while cube is false.
    std::map<uint32_t, int> index;
    bool cube = false;
};

uint32_t Key(const uint8_t* c) { return uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2]; }

// The index holds red in bits 5-7, green in 2-4 and blue in 0-1, each stretched to 0-255. Index
// 166 is 5, 1, 2 and gives 182, 36, 170.
void CubeColor(int i, uint8_t out[3]) {
    out[0] = static_cast<uint8_t>((i >> 5) * 255 / 7);
    out[1] = static_cast<uint8_t>(((i >> 2) & 7) * 255 / 7);
    out[2] = static_cast<uint8_t>((i & 3) * 255 / 3);
}
// Keeps the top bits of a channel without rounding: 200, 100, 50 gives 6, 3, 0, which is index
// 204.
int CubeIndex(const uint8_t* c) { return (c[0] >> 5) << 5 | (c[1] >> 5) << 2 | (c[2] >> 6); }

MapOf BuildMap(const RgbImage& image) {
    MapOf m;
    size_t n = static_cast<size_t>(image.width) * image.height;
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* c = &image.rgb[3 * i];
        if (m.index.count(Key(c))) continue;
        // Reached by a colour not seen before, so exactly 256 colours still get an exact map and
        // the 257th switches to the cube.
        if (m.index.size() == 256) {
            m.cube = true;
            break;
        }
        // C++17 evaluates the right side first, so the size does not yet count the new key and the
        // first colour gets 0.
        m.index[Key(c)] = static_cast<int>(m.index.size());
        m.colors.insert(m.colors.end(), c, c + 3);
    }
    if (m.cube) {
        // Drops the exact entries gathered so far; the cube needs its 256 colours at their own
        // positions.
        m.colors.clear();
        for (int i = 0; i < 256; ++i) {
            uint8_t c[3];
            CubeColor(i, c);
            m.colors.insert(m.colors.end(), c, c + 3);
        }
    }
    return m;
}

// at() throws for a colour outside the map, so c must come from the picture the map was built
// from.
int MapIndex(const MapOf& m, const uint8_t* c) { return m.cube ? CubeIndex(c) : m.index.at(Key(c)); }

}  // namespace

uint16_t Rgb15Of(uint8_t r, uint8_t g, uint8_t b) {
    // Drops the low three bits of a channel: 255, 128, 8 becomes 0x7C00 | 0x0200 | 1 = 0x7E01.
    return static_cast<uint16_t>((r & 0xF8) << 7 | (g & 0xF8) << 2 | b >> 3);
}

uint8_t GrayOf(uint8_t r, uint8_t g, uint8_t b) {
    // The weights add up to 1000 and the 500 rounds to nearest: pure red is 76745 / 1000 = 76,
    // white stays 255.
    return static_cast<uint8_t>((r * 299 + g * 587 + b * 114 + 500) / 1000);
}

RgbImage MappedImage(const RgbImage& image) {
    MapOf m = BuildMap(image);
    RgbImage out = image;
    if (m.cube) {
        // 200, 100, 50 goes to index 204 and comes back as 218, 109, 0.
        for (size_t i = 0; i < out.rgb.size(); i += 3) CubeColor(CubeIndex(&image.rgb[i]), &out.rgb[i]);
    }
    return out;
}

std::string TargaHeaderBytes(const TargaLayout& layout, int width, int height, uint16_t map_length,
                             uint8_t color_map_type) {
    std::string s;
    Put8(s, layout.id_length);
    Put8(s, color_map_type);
    Put8(s, layout.image_type);
    Put16(s, layout.map_first);
    Put16(s, map_length);
    Put8(s, color_map_type ? layout.map_bits : 0);
    Put16(s, layout.x_origin);
    Put16(s, layout.y_origin);
    Put16(s, static_cast<unsigned>(width));
    Put16(s, static_cast<unsigned>(height));
    Put8(s, layout.pixel_depth);
    Put8(s, layout.descriptor);
    return s;
}

std::string RleEncode(const std::string& raw, int bpp, int row_pixels) {
    std::string out;
    const size_t total = raw.size() / bpp;
    auto same = [&](size_t a, size_t b) { return raw.compare(a * bpp, bpp, raw, b * bpp, bpp) == 0; };
    size_t i = 0;
    while (i < total) {
        size_t limit = total;
        // End of the row that holds pixel i: with 16 pixels a row, i = 20 gives (1 + 1) * 16 = 32.
        if (row_pixels > 0) limit = (i / row_pixels + 1) * row_pixels;
        size_t run = 1;
        while (i + run < limit && run < 128 && same(i, i + run)) ++run;
        if (run >= 2) {
            // The low seven bits hold the length less one, hence the limit of 128. Five equal
            // pixels become 0x84 and one pixel.
            Put8(out, 0x80 | (run - 1));
            out.append(raw, i * bpp, bpp);
            i += run;
            continue;
        }
        // Raw packet up to the next pair of equal pixels.
        size_t n = 1;
        while (i + n < limit && n < 128 && !(i + n + 1 < limit && same(i + n, i + n + 1))) ++n;
        // The high bit stays clear for raw data. One-byte pixels A B C C give 0x01 A B, then 0x81
        // C.
        Put8(out, n - 1);
        out.append(raw, i * bpp, n * bpp);
        i += n;
    }
    return out;
}

std::string TargaBytes(const TargaLayout& layout, const RgbImage& image) {
    const bool mapped = IsMapped(layout.image_type);
    MapOf m;
    if (mapped) m = BuildMap(image);
    const uint16_t map_length = mapped ? static_cast<uint16_t>(m.colors.size() / 3) : 0;

    std::string s = TargaHeaderBytes(layout, image.width, image.height, map_length, mapped ? 1 : 0);
    s.append(layout.id_length, 'I');
    for (uint16_t i = 0; i < map_length; ++i) PutColor(s, layout.map_bits, &m.colors[3 * i], layout.attribute_bit);

    std::string raw;
    // Rounds up to whole bytes, so 15 bits take 2.
    const int bpp = (layout.pixel_depth + 7) / 8;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* c = image.At(x, y);
            if (mapped) {
                // Stored indices start at map_first. Put8 keeps one byte, so map_first plus the
                // largest index must not exceed 255.
                Put8(raw, static_cast<unsigned>(MapIndex(m, c) + layout.map_first));
            } else if (IsGray(layout.image_type)) {
                Put8(raw, GrayOf(c[0], c[1], c[2]));
            } else {
                PutColor(raw, layout.pixel_depth, c, layout.attribute_bit);
            }
        }
    }
    if (layout.image_type > 8) {
        s += RleEncode(raw, bpp, layout.rle_rows_only ? image.width : 0);
    } else {
        s += raw;
    }
    return s;
}

bool WriteTarga(const std::string& path, const TargaLayout& layout, const RgbImage& image) {
    std::string bytes = TargaBytes(layout, image);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first in the expression so that the file is closed even after a short write; it
    // can also report a write that failed late.
    return std::fclose(f) == 0 && ok;
}

RgbImage GradientImage(int width, int height) {
    RgbImage im;
    im.width = width;
    im.height = height;
    im.rgb.resize(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &im.rgb[3 * (static_cast<size_t>(y) * width + x)];
            // The last column reaches exactly 255; a picture one pixel wide divides by 1 and gets
            // 0.
            p[0] = static_cast<uint8_t>(x * 255 / (width > 1 ? width - 1 : 1));
            p[1] = static_cast<uint8_t>(y * 255 / (height > 1 ? height - 1 : 1));
            p[2] = static_cast<uint8_t>((x * 7 + y * 13) & 0xFF);
        }
    }
    return im;
}

RgbImage FewColorImage(int width, int height, int colors) {
    RgbImage im;
    im.width = width;
    im.height = height;
    im.rgb.resize(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Colours fill blocks three wide and two high. With 4 colours row 0 starts 0 0 0 1 1 1
            // and row 2 starts at 5 % 4 = 1. colors must not be 0.
            int k = ((x / 3) + (y / 2) * 5) % colors;  // runs of equal pixels for the encoder
            uint8_t* p = &im.rgb[3 * (static_cast<size_t>(y) * width + x)];
            p[0] = static_cast<uint8_t>(k * 37);
            p[1] = static_cast<uint8_t>(255 - k * 23);
            p[2] = static_cast<uint8_t>(k * 71 + 9);
        }
    }
    return im;
}
