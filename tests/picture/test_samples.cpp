// The bundled sample pictures open through the reader (and the board pictures through the
// card's loader) and give the colours ImageMagick decodes from them.
#include <cctype>
#include <algorithm>
#include <filesystem>
#include <set>

#include "picture/picture_env.h"

namespace {

// Accepts only binary PPM with a maximum sample of 255, one byte per sample. On a false return the
// image is left as it was; bytes after the last sample are ignored.
bool ReadPpm(const std::string& data, RgbImage* image) {
    int w = 0, h = 0, maxval = 0, used = 0;
    // %n is not counted in sscanf's result, so 3 means all three numbers were read. It leaves the
    // offset just past the maximum, where one whitespace byte precedes the samples, hence the + 1
    // below.
    if (std::sscanf(data.c_str(), "P6 %d %d %d%n", &w, &h, &maxval, &used) != 3 || maxval != 255) return false;
    const size_t n = static_cast<size_t>(w) * h * 3;
    if (data.size() < static_cast<size_t>(used) + 1 + n) return false;
    image->width = w;
    image->height = h;
    image->rgb.assign(data.begin() + used + 1, data.begin() + used + 1 + static_cast<long>(n));
    return true;
}

std::vector<std::string> SampleNames() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(VIRO_SAMPLES)) {
        std::string ext = e.path().extension().string();
        for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (ext == ".TGA" || ext == ".ICB" || ext == ".PIX" || ext == ".WIN" || ext == ".BPX" || ext == ".VST")
            names.push_back(e.path().filename().string());
    }
    // Directory order is unspecified; sorting makes runs repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

using Samples = PictureTest;

TEST_F(Samples, EveryFormIsPresentAndReadsAsImageMagickDecodesIt) {
    std::vector<std::string> names = SampleNames();
    ASSERT_GE(names.size(), 6u);
    std::set<std::pair<int, int>> forms;  // image type, depth (or map bits)
    bool big_photo = false;
    for (const std::string& name : names) {
        const std::string path = std::string(VIRO_SAMPLES) + "/" + name;
        const std::string bytes = ReadFileBytes(path);
        ASSERT_GE(bytes.size(), 18u) << name;
        const int type = uint8_t(bytes[2]), map_bits = uint8_t(bytes[7]), depth = uint8_t(bytes[16]);
        const int w = uint8_t(bytes[12]) | uint8_t(bytes[13]) << 8, h = uint8_t(bytes[14]) | uint8_t(bytes[15]) << 8;
        EXPECT_GE(w, 256) << name;
        EXPECT_GE(h, 200) << name;
        // Colour-mapped pixels are indexes, so the map's entry size tells these forms apart, not
        // the pixel depth.
        forms.insert({type, type == 1 || type == 9 ? map_bits : depth});
        big_photo |= type == 2 && depth == 24 && w == 512 && h == 512;

        std::string ppm;
        // The tga: prefix names the format whatever the extension, and -auto-orient puts the
        // picture's top row first in the PPM.
        ASSERT_EQ(RunCommand("/usr/bin/convert 'tga:" + path + "' -auto-orient -depth 8 ppm:-", &ppm), 0) << name;
        RgbImage shown;
        ASSERT_TRUE(ReadPpm(ppm, &shown)) << name;
        ASSERT_EQ(OpenPicture(path.c_str()), 0) << name;
        const bool top_first = (uint8_t(bytes[17]) & 0x20) != 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // FetchPixel counts rows in file order. With h = 200 and the bottom row stored
                // first, y = 0 is PPM row 199.
                const uint8_t* c = shown.At(x, top_first ? y : h - 1 - y);
                ASSERT_EQ(FetchPixel(int16_t(x), int16_t(y)) & 0x7FFF, Rgb15Of(c[0], c[1], c[2]))
                    << name << " at " << x << "," << y;
            }
        // The length test keeps size() - 4 from wrapping round on a short name.
        if (name.size() > 4 && name.substr(name.size() - 4) == ".ICB") {
            EXPECT_EQ(LoadBoardFile(path.c_str()), 0) << name;
        }
    }
    // Each file adds one pair at most, so these 14 need at least 14 samples; further forms are
    // allowed.
    const std::set<std::pair<int, int>> wanted = {{1, 16}, {1, 24}, {9, 16}, {9, 24}, {2, 15}, {2, 16}, {2, 24},
                                                  {2, 32}, {10, 15}, {10, 16}, {10, 24}, {10, 32}, {3, 8}, {11, 8}};
    for (const auto& f : wanted) EXPECT_TRUE(forms.count(f)) << "type " << f.first << " depth " << f.second;
    EXPECT_TRUE(big_photo);
}

}  // namespace
