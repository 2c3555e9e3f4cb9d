// Targa files written by other software (ImageMagick, netpbm) are read exactly: every pixel
// FetchPixel gives is the colour the writing tool itself decodes, reduced to 15 bits, row for
// row in the file's order.
#include <cctype>

#include "picture/picture_env.h"

namespace {

// A binary PPM (P6, maxval up to 255) as 8-bit RGB rows, top row first.
bool ParsePpm(const std::string& data, RgbImage* image) {
    size_t i = 0;
    auto token = [&]() {
        std::string t;
        while (i < data.size()) {
            if (data[i] == '#') {
                while (i < data.size() && data[i] != '\n') ++i;
            } else if (std::isspace(static_cast<unsigned char>(data[i]))) {
                ++i;
            } else {
                break;
            }
        }
        while (i < data.size() && !std::isspace(static_cast<unsigned char>(data[i]))) t += data[i++];
        return t;
    };
    if (token() != "P6") return false;
    image->width = std::stoi(token());
    image->height = std::stoi(token());
    const int maxval = std::stoi(token());
    if (maxval < 1 || maxval > 255) return false;
    ++i;
    const size_t n = static_cast<size_t>(image->width) * image->height * 3;
    if (data.size() < i + n) return false;
    image->rgb.resize(n);
    for (size_t k = 0; k < n; ++k) image->rgb[k] = static_cast<uint8_t>(uint8_t(data[i + k]) * 255 / maxval);
    return true;
}

std::string PpmBytes(const RgbImage& image) {
    std::string s = "P6\n" + std::to_string(image.width) + " " + std::to_string(image.height) + "\n255\n";
    s.append(image.rgb.begin(), image.rgb.end());
    return s;
}

struct ToolCase {
    const char* name;
    const char* make;    // shell command: {in} is a PPM (or PGM for gray), {out} the Targa
    const char* decode;  // shell command writing a PPM of {out} to standard output
    bool gray_input;
    int image_type;      // what the tool is expected to write
};

// ImageMagick keeps the stored row order unless asked to show the picture upright.
const char* const kMagickDecode = "/usr/bin/convert {out} -auto-orient -depth 8 ppm:-";
const char* const kNetpbmDecode = "tgatoppm {out}";

const ToolCase kTools[] = {
    {"magick_type2", "/usr/bin/convert {in} -compress None {out}", kMagickDecode, false, 2},
    {"magick_type10", "/usr/bin/convert {in} -compress RLE {out}", kMagickDecode, false, 10},
    {"magick_type3", "/usr/bin/convert {in} -type Grayscale -compress None {out}", kMagickDecode, true, 3},
    {"magick_type11", "/usr/bin/convert {in} -type Grayscale -compress RLE {out}", kMagickDecode, true, 11},
    {"magick_type1", "/usr/bin/convert {in} -type Palette -compress None {out}", kMagickDecode, false, 1},
    {"magick_type9", "/usr/bin/convert {in} -type Palette -compress RLE {out}", kMagickDecode, false, 9},
    {"netpbm_type2", "pamtotga -rgb -norle {in} > {out}", kNetpbmDecode, false, 2},
    {"netpbm_type10", "pamtotga -rgb {in} > {out}", kNetpbmDecode, false, 10},
    {"netpbm_type3", "pamtotga -mono -norle {in} > {out}", kNetpbmDecode, true, 3},
    {"netpbm_type11", "pamtotga -mono {in} > {out}", kNetpbmDecode, true, 11},
    {"netpbm_type1", "pamtotga -cmap -norle {in} > {out}", kNetpbmDecode, false, 1},
    {"netpbm_type9", "pamtotga -cmap {in} > {out}", kNetpbmDecode, false, 9},
    {"netpbm_type1_map16", "pamtotga -cmap16 -norle {in} > {out}", kNetpbmDecode, false, 1},
    {"netpbm_type9_map16", "pamtotga -cmap16 {in} > {out}", kNetpbmDecode, false, 9},
    {"ppmtotga_type10", "ppmtotga -rgb {in} > {out}", kNetpbmDecode, false, 10},
    // With an alpha channel both write 32-bit pixels; the colour is the same.
    {"magick_type2_alpha", "/usr/bin/convert {in} -alpha set -channel A -fx i/w +channel {out}", kMagickDecode,
     false, 2},
    {"magick_type10_alpha", "/usr/bin/convert {in} -alpha set -channel A -fx i/w +channel -compress RLE {out}",
     kMagickDecode, false, 10},
    {"netpbm_type2_alpha",
     "/usr/bin/convert {in} -alpha set -channel A -fx j/h +channel -depth 8 pam:- | pamtotga -norle > {out}",
     kNetpbmDecode, false, 2},
    {"netpbm_type10_alpha", "/usr/bin/convert {in} -alpha set -channel A -fx j/h +channel -depth 8 pam:- | pamtotga > {out}",
     kNetpbmDecode, false, 10},
};

std::string Fill(std::string command, const std::string& in, const std::string& out) {
    for (auto [key, value] : {std::pair<std::string, std::string>{"{in}", in}, {"{out}", out}}) {
        for (size_t p; (p = command.find(key)) != std::string::npos;) command.replace(p, key.size(), value);
    }
    return command;
}

class ForeignTarga : public PictureTest, public ::testing::WithParamInterface<ToolCase> {};

TEST_P(ForeignTarga, FetchGivesTheToolsColours) {
    const ToolCase& t = GetParam();
    // A gradient with few enough colours for the colour-mapped writers, plus runs for the encoders.
    RgbImage source = t.image_type == 1 || t.image_type == 9 ? FewColorImage(83, 37, 200) : GradientImage(83, 37);
    for (int x = 10; x < 50; ++x) std::copy_n(source.At(9, 20), 3, &source.rgb[3 * (20 * 83 + x)]);
    std::string in = dir_.File(t.gray_input ? "src.pgm" : "src.ppm");
    if (t.gray_input) {
        WriteFileBytes(dir_.File("rgb.ppm"), PpmBytes(source));
        ASSERT_EQ(RunCommand("ppmtopgm " + dir_.File("rgb.ppm") + " > " + in), 0);
    } else {
        WriteFileBytes(in, PpmBytes(source));
    }
    const std::string out = dir_.File("pic.tga");
    ASSERT_EQ(RunCommand(Fill(t.make, in, out)), 0) << Fill(t.make, in, out);
    std::string decoded;
    ASSERT_EQ(RunCommand(Fill(t.decode, in, out), &decoded), 0);
    RgbImage shown;
    ASSERT_TRUE(ParsePpm(decoded, &shown));

    const std::string file = ReadFileBytes(out);
    ASSERT_GE(file.size(), 18u);
    EXPECT_EQ(static_cast<uint8_t>(file[2]), t.image_type) << "the tool wrote another type";
    const bool top_first = (static_cast<uint8_t>(file[17]) & 0x20) != 0;

    ASSERT_EQ(OpenPicture("pic.tga"), 0);
    ASSERT_EQ(ThePicture.max_x, shown.width - 1);
    ASSERT_EQ(ThePicture.max_y, shown.height - 1);
    for (int y = 0; y < shown.height; ++y) {
        const int row = top_first ? y : shown.height - 1 - y;
        for (int x = 0; x < shown.width; ++x) {
            const uint8_t* c = shown.At(x, row);
            ASSERT_EQ(FetchPixel(static_cast<int16_t>(x), static_cast<int16_t>(y)) & 0x7FFF, Rgb15Of(c[0], c[1], c[2]))
                << "at " << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Tools, ForeignTarga, ::testing::ValuesIn(kTools),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
