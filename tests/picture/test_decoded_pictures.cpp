// PNG and JPEG pictures through the real program: each writes the very file its 24-bit Targa
// (the pixels Pillow decodes from it) writes, and damaged ones are refused or read short as
// a damaged Targa is.
#include <sys/resource.h>
#include <zlib.h>

#include <csignal>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <random>
#include <memory>

#include "palette/palette_opt.h"
#include "picture/jpeg_reader.h"
#include "picture/picture_formats.h"
#include "picture/work_file.h"
#include "picture/picture_env.h"
#include "ui/test_control_screen_dump.h"

namespace {

constexpr const char* PYTHON = "/usr/bin/python3";

// The fixtures of every PNG form and the common JPEGs, made once: DIR/dec and DIR/tga.
class DecodedPictures : public PictureTest {
protected:
    static void SetUpTestSuite() {
        if (RunCommand(std::string(PYTHON) + " -c 'import PIL' 2>/dev/null") != 0) return;
        fixtures_ = new TempDir;
        const std::string script = std::string(VIRO_SOURCE_DIR) + "/tests/picture/make_decoded_fixtures.py";
        if (RunCommand(std::string(PYTHON) + " '" + script + "' '" + fixtures_->path + "'") != 0) {
            delete fixtures_;
            fixtures_ = nullptr;
        }
    }
    static void TearDownTestSuite() {
        delete fixtures_;
        fixtures_ = nullptr;
    }
    void SetUp() override {
        PictureTest::SetUp();
        if (RunCommand(std::string(PYTHON) + " -c 'import PIL' 2>/dev/null") != 0)
            GTEST_SKIP() << "Python with Pillow (/usr/bin/python3) is not installed";
        ASSERT_NE(fixtures_, nullptr) << "the fixture script failed";
    }
    static std::string Fixture(const std::string& sub, const std::string& name) {
        return fixtures_->path + "/" + sub + "/" + name;
    }
    static std::vector<std::string> Decoded() {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(fixtures_->path + "/dec"))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    static TempDir* fixtures_;
};
TempDir* DecodedPictures::fixtures_ = nullptr;

std::string Stem(const std::string& name) { return name.substr(0, name.find('.')); }

// Runs the program on a copy of picture in a directory of its own: every file it leaves
// there besides the picture, by name with the picture's stem replaced by '*'.
std::map<std::string, std::string> Outputs(const std::string& picture, const std::vector<std::string>& tokens,
                                           ViroRun* run) {
    TempDir dir;
    const std::string name = std::filesystem::path(picture).filename().string();
    std::filesystem::copy_file(picture, dir.File(name));
    std::vector<std::string> args = {name};
    args.insert(args.end(), tokens.begin(), tokens.end());
    *run = RunViro(args, dir.path);
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(dir.path)) {
        std::string f = e.path().filename().string();
        if (f == name) continue;
        if (f.rfind(Stem(name), 0) == 0) f = "*" + f.substr(Stem(name).size());
        files[f] = ReadFileBytes(e.path().string());
    }
    return files;
}

// A spread over the eleven modes, both patterns, diffusion, brightness, the colour options,
// the view sizes and the three formats; the fixtures take them in turn.
const std::vector<std::vector<std::string>> TOKEN_SETS = {
    {"M1", "F1"},
    {"M2", "p2", "F2"},
    {"M3", "D0", "F3"},
    {"M4", "D7", "Z2", "F2"},
    {"M5", "B3", "F1"},
    {"M6", "o1", "D4", "F3"},
    {"M7", "o3", "F2"},
    {"M8", "o2", "Z3", "F3"},
    {"M9", "o4", "B-2", "F1"},
    {"M10", "E2", "o4", "F2"},
    {"M11", "p2", "Z2", "F1"},
    {"M6", "o1", "Z3", "D10", "F2"},
    {"M4", "p1", "D2", "B-4", "F3"},
};

TEST_F(DecodedPictures, EachWritesTheFilesItsTargaWrites) {
    const std::vector<std::string> names = Decoded();
    ASSERT_GE(names.size(), TOKEN_SETS.size());
    for (size_t i = 0; i < names.size(); ++i) {
        const std::vector<std::string>& tokens = TOKEN_SETS[i % TOKEN_SETS.size()];
        std::string label = names[i];
        for (const std::string& t : tokens) label += " " + t;
        ViroRun decoded_run, targa_run;
        auto decoded = Outputs(Fixture("dec", names[i]), tokens, &decoded_run);
        auto targa = Outputs(Fixture("tga", Stem(names[i]) + ".TGA"), tokens, &targa_run);
        EXPECT_EQ(decoded_run.status, 0) << label << decoded_run.out;
        EXPECT_EQ(targa_run.status, 0) << label << targa_run.out;
        ASSERT_FALSE(targa.empty()) << label;
        EXPECT_EQ(decoded.size(), targa.size()) << label;
        for (const auto& [file, bytes] : targa) {
            auto it = decoded.find(file);
            ASSERT_NE(it, decoded.end()) << label << ": no " << file;
            EXPECT_TRUE(it->second == bytes) << label << ": " << file << " differs";
        }
    }
}

// The pixels as the engine fetches them, row 0 at the bottom as in a Targa with that origin.
std::vector<uint16_t> FetchAll() {
    std::vector<uint16_t> px;
    for (int y = 0; y <= ThePicture.max_y; ++y)
        for (int x = 0; x <= ThePicture.max_x; ++x) px.push_back(FetchPixel(static_cast<int16_t>(x), static_cast<int16_t>(y)));
    return px;
}

std::string PngChunk(const char* kind, const std::string& data) {
    std::string body = std::string(kind, 4) + data;
    auto be32 = [](uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
    const uint32_t crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
    return be32(static_cast<uint32_t>(data.size())) + body + be32(crc);
}

std::string PngHeaderOnly(uint32_t w, uint32_t h) {
    std::string ihdr = {char(w >> 24), char(w >> 16), char(w >> 8), char(w),
                        char(h >> 24), char(h >> 16), char(h >> 8), char(h), 8, 2, 0, 0, 0};
    return std::string("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", ihdr);
}

// An 8-bit PNG of the raw (filtered) pixel data.
std::string PngOf(uint32_t w, uint32_t h, char colour_type, bool interlaced, const std::string& raw) {
    std::string ihdr = {char(w >> 24), char(w >> 16), char(w >> 8), char(w), char(h >> 24), char(h >> 16),
                        char(h >> 8),  char(h),       8,           colour_type, 0,     0,     char(interlaced)};
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(size, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
             static_cast<uLong>(raw.size()));
    packed.resize(size);
    return std::string("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", ihdr) + PngChunk("IDAT", packed) + PngChunk("IEND", "");
}

// A damaged file is refused as a damaged Targa is; a truncated one opens, the rows it holds
// as the whole file gives them and the rows it lost black (the top rows come first in PNG and
// JPEG, so the rows lost are the bottom ones, the first the engine reads).
TEST_F(DecodedPictures, DamagedFilesAreRefusedAndTruncatedOnesReadShort) {
    struct Case {
        std::string name;
        std::string bytes;
        int open;  // OpenPicture's result
    };
    const std::string png = ReadFileBytes(Fixture("dec", "RGB8.PNG"));
    const std::string ipng = ReadFileBytes(Fixture("dec", "RGBA8I.PNG"));
    const std::string jpg = ReadFileBytes(Fixture("dec", "JBASE.JPG"));
    const std::string prog = ReadFileBytes(Fixture("dec", "JPROG.JPG"));
    std::string bad_crc = png;
    bad_crc[29] = static_cast<char>(bad_crc[29] ^ 1);  // the IHDR's CRC
    std::string bad_zlib = png;
    for (size_t i = 60; i < bad_zlib.size() - 40; i += 7) bad_zlib[i] = static_cast<char>(bad_zlib[i] ^ 0x5A);
    std::string bad_scan = jpg;
    for (size_t i = jpg.size() / 2; i < jpg.size() - 2; i += 5) bad_scan[i] = static_cast<char>(0xFF);
    const std::vector<Case> cases = {
        {"sig.png", png.substr(0, 8), -1},
        {"ihdr.png", png.substr(0, 20), -1},
        {"crc.png", bad_crc, -1},
        {"wide.png", PngHeaderOnly(40000, 10), -2},     // as a Targa 40000 wide
        {"tall.png", PngHeaderOnly(10, 1u << 30), -2},  // beyond any Targa
        {"empty.png", PngHeaderOnly(10, 10), 0},        // no pixel data at all: all black
        {"half.png", png.substr(0, png.size() / 2), 0},
        {"ihalf.png", ipng.substr(0, ipng.size() / 2), 0},
        {"zlib.png", bad_zlib, 0},
        {"soi.jpg", jpg.substr(0, 3), -1},
        {"head.jpg", jpg.substr(0, 200), -1},
        {"half.jpg", jpg.substr(0, jpg.size() * 3 / 5), 0},
        {"scan.jpg", bad_scan, 0},
        {"half_prog.jpg", prog.substr(0, prog.size() / 2), 0},
        {"garbage.jpg", std::string("\xFF\xD8\xFF\xE0garbage garbage garbage", 27), -1},
    };
    // The refused Targa to match: a header the reader refuses outright.
    TargaLayout refused;
    refused.image_type = 7;
    Write("refused.tga", refused, GradientImage(4, 4));
    ViroRun targa_run;
    Outputs(dir_.File("refused.tga"), {"M6"}, &targa_run);

    for (const Case& c : cases) {
        WriteBytes(c.name, c.bytes);
        EXPECT_EQ(OpenPicture(c.name.c_str()), c.open) << c.name;
        if (c.open == 0) {
            FetchAll();  // every pixel fetches, forwards and back
            FetchPixel(0, 0);
            // The batch run renders it and writes its file.
            ViroRun run;
            auto files = Outputs(dir_.File(c.name), {"M6", "F2"}, &run);
            EXPECT_EQ(run.status, 0) << c.name << run.out;
            EXPECT_EQ(files.size(), 1u) << c.name;
        } else {
            ViroRun run;
            auto files = Outputs(dir_.File(c.name), {"M6"}, &run);
            EXPECT_EQ(run.status, targa_run.status) << c.name;
            EXPECT_EQ(run.out, targa_run.out) << c.name;
            EXPECT_TRUE(files.empty()) << c.name;
        }
        ClosePicture();
        EXPECT_FALSE(Exists("viro.bak")) << c.name;
    }

    // The rows a truncated file holds are the whole file's; the lost ones read black.
    for (const auto& [name, whole] : {std::pair{"half.png", "RGB8.PNG"}, std::pair{"half.jpg", "JBASE.JPG"}}) {
        std::filesystem::copy_file(Fixture("dec", whole), dir_.File(whole));
        ASSERT_EQ(OpenPicture(whole), 0);
        const std::vector<uint16_t> full = FetchAll();
        ClosePicture();
        ASSERT_EQ(OpenPicture(name), 0);
        const std::vector<uint16_t> part = FetchAll();
        ClosePicture();
        ASSERT_EQ(part.size(), full.size());
        const size_t w = static_cast<size_t>(ThePicture.max_x) + 1, rows = part.size() / w;
        EXPECT_TRUE(std::equal(part.end() - static_cast<long>(w), part.end(), full.end() - static_cast<long>(w))) << name;
        EXPECT_TRUE(std::all_of(part.begin(), part.begin() + static_cast<long>(w), [](uint16_t v) { return v == 0; }))
            << name;
        EXPECT_GT(rows, 2u);
    }
}

// A plan of the rows to keep, by its number: single rows, stretches across the library's row
// groups (8 or 16 rows), the first and last rows only, all but a stretch in the middle.
int PlanKind = 0;
const RowCount* TestPlan(int height, uint8_t* wanted) {
    for (int y = 0; y < height; ++y) {
        switch (PlanKind) {
            case 0: wanted[y] = y % 2 == 0; break;
            case 1: wanted[y] = y % 2 == 1; break;
            case 2: wanted[y] = y % 29 < 5; break;
            case 3: wanted[y] = y == 0 || y == height - 1; break;
            case 4: wanted[y] = y < 9 || y > height - 18; break;
            default: wanted[y] = (y * 7 + 3) % 11 < 3; break;
        }
    }
    return nullptr;
}
constexpr int PLAN_KINDS = 6;

std::vector<std::string> Rows(int rows, int row_bytes) {
    std::vector<std::string> out(static_cast<size_t>(rows), std::string(static_cast<size_t>(row_bytes), '\0'));
    for (int y = 0; y < rows; ++y)
        GetWorkRow(y, 0, reinterpret_cast<uint8_t*>(out[static_cast<size_t>(y)].data()), row_bytes);
    return out;
}

// The rows a plan keeps are the very rows a whole decode gives, though the library skips the
// others (chroma upsampling across the skipped rows included): 4:2:0, 4:2:2, 4:4:4,
// progressive, grey, CMYK, upside down and mirrored JPEGs, and PNGs (plain and interlaced).
// A row left out that is fetched after all has the picture decoded again, whole.
TEST_F(DecodedPictures, RowsAPlanKeepsAreTheWholeDecodesRows) {
    for (const char* name : {"JBASE.JPG", "J420.JPG", "J422.JPG", "J444.JPG", "JPROG.JPG", "JGRAY.JPG", "JCMYK.JPG",
                             "JEXIF2.JPG", "JEXIF3.JPG", "JEXIF4.JPG", "JBIG7P.JPG", "JLARGE.JPG", "RGB8.PNG",
                             "RGBA8I.PNG"}) {
        std::filesystem::copy_file(Fixture("dec", name), dir_.File(name));
        SetDecodedRowPlan(nullptr);
        ASSERT_EQ(OpenPicture(name), 0) << name;
        const int rows = ThePicture.max_y + 1, row_bytes = (ThePicture.max_x + 1) * ThePicture.bytes_per_pixel;
        const std::vector<std::string> full = Rows(rows, row_bytes);
        const std::vector<uint16_t> pixels = FetchAll();
        // The large one keeps what the memory holds and the rest in the work file.
        EXPECT_EQ(std::string(WorkFileName()).empty(), static_cast<long>(rows) * row_bytes <= WORK_MEMORY_BYTES) << name;
        ClosePicture();
        for (PlanKind = 0; PlanKind < PLAN_KINDS; ++PlanKind) {
            SetDecodedRowPlan(TestPlan);
            ASSERT_EQ(OpenPicture(name), 0) << name;
            std::vector<uint8_t> wanted(static_cast<size_t>(rows));
            TestPlan(rows, wanted.data());
            EXPECT_TRUE(WorkRowsPartial()) << name << " plan " << PlanKind;
            const std::vector<std::string> kept = Rows(rows, row_bytes);
            for (int y = 0; y < rows; ++y) {
                if (wanted[static_cast<size_t>(y)]) {
                    EXPECT_EQ(kept[static_cast<size_t>(y)], full[static_cast<size_t>(y)]) << name << " plan " << PlanKind << " row " << y;
                } else {
                    EXPECT_EQ(kept[static_cast<size_t>(y)], std::string(static_cast<size_t>(row_bytes), '\0')) << name << " row " << y;
                }
            }
            // Every pixel fetched: the rows left out come after all.
            EXPECT_EQ(FetchAll(), pixels) << name << " plan " << PlanKind;
            EXPECT_FALSE(WorkRowsPartial()) << name;
            ClosePicture();
        }
        SetDecodedRowPlan(nullptr);
    }
}

// The palette pass's count, made as the picture is decoded, for the plan below.
PaletteCount CountKind = PaletteCount::COLOURS;
Rect CountArea{};
const RowCount* CountPlan(int height, uint8_t* wanted) { return PlanPaletteCount(CountKind, CountArea, height, wanted); }

// What the pass leaves: the 256-colour histogram, or the EGA build's records in their order.
std::vector<uint16_t> PassCounts(PaletteCount kind, const Rect& area) {
    if (kind == PaletteCount::COLOURS) {
        EXPECT_NE(OptimizePalette(256, area), -1);
        return std::vector<uint16_t>(ColorHistogram, ColorHistogram + 32768);
    }
    EXPECT_NE(BuildEgaPalette(area, true), -1);
    std::vector<uint16_t> out;
    for (int i = 0; i < 64; ++i) {
        out.push_back(ColorRecords[i].code);
        out.push_back(ColorRecords[i].count);
    }
    return out;
}

// The pass's counts of a picture decoded whole, against those made as it was decoded with
// only them planned. Rows come from the top (the pass's order reversed) or, upside down, in
// it; the decoders that give them neither way (turned, interlaced) keep the rows instead. The
// rows only the count reads are then not kept, and the pass fetches none of them.
void ExpectCountedAsThePassCounts(const std::string& name, PaletteCount kind, const Rect& area, bool in_order) {
    const std::string what = name + (kind == PaletteCount::EGA ? " EGA" : " 256") + " area " +
                             std::to_string(area.left) + "," + std::to_string(area.top) + "," +
                             std::to_string(area.right) + "," + std::to_string(area.bottom);
    SetDecodedRowPlan(nullptr);
    ASSERT_EQ(OpenPicture(name.c_str()), 0) << what;
    const std::vector<uint16_t> whole = PassCounts(kind, area);
    ClosePicture();
    CountKind = kind;
    CountArea = area;
    SetDecodedRowPlan(CountPlan);
    ASSERT_EQ(OpenPicture(name.c_str()), 0) << what;
    int sampled = kind == PaletteCount::EGA ? area.top : area.top + (area.top & 1);
    while (sampled < 0) sampled += 2;
    EXPECT_EQ(WorkRowWanted(sampled), !in_order) << what;
    EXPECT_EQ(PassCounts(kind, area), whole) << what;
    EXPECT_TRUE(WorkRowsPartial()) << what << ": a row was decoded again";
    ClosePicture();
    SetDecodedRowPlan(nullptr);
}

// A JPEG with an Exif block of that orientation put first.
std::string Oriented(const std::string& jpeg, int orientation) {
    std::string tiff = std::string("II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0", 18);
    tiff += {char(orientation), '\0', '\0', '\0', '\0', '\0', '\0', '\0'};
    const std::string block = std::string("Exif\0\0", 6) + tiff;
    const size_t n = block.size() + 2;
    return jpeg.substr(0, 2) + "\xFF\xE1" + std::string{char(n >> 8), char(n & 0xFF)} + block + jpeg.substr(2);
}

TEST_F(DecodedPictures, ThePalettePassCountedAsTheRowsAreDecodedIsThePassOfAWholeDecode) {
    std::vector<std::string> names = {"JBASE.JPG", "J420.JPG", "J422.JPG", "J444.JPG", "JPROG.JPG", "JGRAY.JPG",
                                      "JCMYK.JPG", "JLARGE.JPG", "RGB8.PNG", "RGBA8I.PNG", "G4.PNG"};
    for (const std::string& name : names) std::filesystem::copy_file(Fixture("dec", name), dir_.File(name));
    // Mirrored (from the top), upside down (from the bottom: the pass's order) and turned.
    for (int o : {2, 3, 4, 6, 7}) {
        const std::string name = "J420O" + std::to_string(o) + ".JPG";
        WriteBytes(name, Oriented(ReadFileBytes(Fixture("dec", "J420.JPG")), o));
        names.push_back(name);
    }
    WriteBytes("JCMYKO3.JPG", Oriented(ReadFileBytes(Fixture("dec", "JCMYK.JPG")), 3));
    names.push_back("JCMYKO3.JPG");
    for (const std::string& name : names) {
        SetDecodedRowPlan(nullptr);
        ASSERT_EQ(OpenPicture(name.c_str()), 0) << name;
        const int w = ThePicture.max_x + 1, h = ThePicture.max_y + 1;
        ClosePicture();
        if (name == "J420O6.JPG") {
            EXPECT_EQ(w, 157);  // turned indeed
        }
        const bool in_order = name.find("O6") == std::string::npos && name.find("O7") == std::string::npos &&
                              name.find("8I.") == std::string::npos;
        auto side = [](int v) { return static_cast<int16_t>(v); };
        // The whole picture, odd offsets, and an area past every edge (its outside reads black).
        for (const Rect& area : {Rect{0, 0, side(w - 1), side(h - 1)}, Rect{3, 5, side(w - 4), side(h - 2)},
                                 Rect{-3, -5, side(w + 4), side(h + 3)}})
            for (PaletteCount kind : {PaletteCount::COLOURS, PaletteCount::EGA})
                ExpectCountedAsThePassCounts(name, kind, area, in_order);
    }
}

// An RGB PNG of w x h, the pixel at (x, y) (y from the top) given by colour.
std::string RgbPng(uint32_t w, uint32_t h, const std::function<uint32_t(uint32_t, uint32_t)>& colour) {
    constexpr char colour_type = 2;
    constexpr bool interlaced = false;
    std::string raw;
    for (uint32_t y = 0; y < h; ++y) {
        raw += '\0';
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t c = colour(x, y);
            raw += {char(c >> 16), char(c >> 8), char(c)};
        }
    }
    return PngOf(w, h, colour_type, interlaced, raw);
}

// Counters that reach 3000 (the histogram's) and 0xFFFF (the EGA build's): which sample of
// weight 2 or 3 steps past 3000 decides where a counter ends, and the rows come in the
// reverse of the pass's order. A few colours strewn at random, in runs and alone, one of them
// the most, over areas of several offsets.
TEST_F(PictureTest, CountersThatFillUpEndAsThePassLeavesThem) {
    std::mt19937 random(25);
    const uint32_t colours[5] = {0xC0C0C0, 0x2050F0, 0xF08010, 0x30C040, 0x9010A0};
    std::vector<uint32_t> pixels(800u * 560u);
    for (uint32_t i = 0; i < pixels.size();) {
        const uint32_t k = random() % 12;
        const uint32_t c = colours[k < 8 ? 0 : k - 7];
        for (uint32_t run = 1 + random() % 6; run > 0 && i < pixels.size(); --run) pixels[i++] = c;
    }
    WriteBytes("STREWN.PNG", RgbPng(800, 560, [&](uint32_t x, uint32_t y) { return pixels[y * 800 + x]; }));
    bool stepped_past = false;
    for (const Rect& area : {Rect{0, 0, 799, 559}, Rect{1, 2, 798, 557}, Rect{37, 11, 600, 500}, Rect{5, 0, 790, 559}}) {
        for (PaletteCount kind : {PaletteCount::COLOURS, PaletteCount::EGA})
            ExpectCountedAsThePassCounts("STREWN.PNG", kind, area, true);
        for (uint16_t count : ColorHistogram) stepped_past |= count == 3001 || count == 3002;
    }
    EXPECT_TRUE(stepped_past) << "no counter stepped past 3000: the case is not shown";
    EXPECT_TRUE(std::any_of(ColorRecords, ColorRecords + 64, [](const ColorRecord& r) { return r.count == 0xFFFF; }));
}

// A pass whose area or count is not the plan's counts as it always did: the rows it reads were
// left out, so the picture is decoded again, whole.
TEST_F(PictureTest, APassThePlanDidNotForeseeDecodesThePictureAgain) {
    WriteBytes("RAMP.PNG", RgbPng(300, 200, [](uint32_t x, uint32_t y) { return x << 16 | y << 8 | (x ^ y); }));
    const Rect area{0, 0, 299, 199}, other{10, 10, 250, 150};
    SetDecodedRowPlan(nullptr);
    ASSERT_EQ(OpenPicture("RAMP.PNG"), 0);
    const std::vector<uint16_t> colours = PassCounts(PaletteCount::COLOURS, other);
    ClosePicture();
    SetDecodedRowPlan(CountPlan);
    for (PaletteCount planned : {PaletteCount::COLOURS, PaletteCount::EGA}) {
        CountKind = planned;
        CountArea = planned == PaletteCount::COLOURS ? area : other;
        ASSERT_EQ(OpenPicture("RAMP.PNG"), 0);
        EXPECT_TRUE(WorkRowsPartial());
        EXPECT_EQ(PassCounts(PaletteCount::COLOURS, other), colours);
        EXPECT_FALSE(WorkRowsPartial());
        ClosePicture();
    }
    SetDecodedRowPlan(nullptr);
}

// A count that runs out of room: its colours of small sums give theirs back and are still
// counted exactly (the picture is not decoded again); a colour that must give its back and
// then passes 3000 leaves the pass to count, and the picture is decoded again. The pass's
// counts are those of a whole decode either way.
TEST_F(PictureTest, ACountOutOfRoomIsThePassesOrLeavesItToThePass) {
    std::mt19937 random(7);
    std::vector<uint32_t> noise(160u * 120u);
    for (uint32_t& c : noise) c = random() & 0xFFFFFF;
    WriteBytes("NOISE.PNG", RgbPng(160, 120, [&](uint32_t x, uint32_t y) { return noise[y * 160 + x]; }));
    WriteBytes("TWO.PNG", RgbPng(200, 160, [](uint32_t x, uint32_t y) { return (x + y) % 2 ? 0xF08010u : 0x2050F0u; }));
    const struct {
        const char* name;
        Rect area;
        bool decoded_again;
    } cases[] = {{"NOISE.PNG", {0, 0, 159, 119}, false}, {"TWO.PNG", {0, 0, 199, 159}, true}};
    CountKind = PaletteCount::COLOURS;
    for (const auto& c : cases) {
        SetDecodedRowPlan(nullptr);
        ASSERT_EQ(OpenPicture(c.name), 0) << c.name;
        const std::vector<uint16_t> whole = PassCounts(PaletteCount::COLOURS, c.area);
        ClosePicture();
        SetPaletteCountRoom(4);
        CountArea = c.area;
        SetDecodedRowPlan(CountPlan);
        ASSERT_EQ(OpenPicture(c.name), 0) << c.name;
        EXPECT_TRUE(WorkRowsPartial()) << c.name;
        EXPECT_EQ(PassCounts(PaletteCount::COLOURS, c.area), whole) << c.name;
        EXPECT_EQ(WorkRowsPartial(), !c.decoded_again) << c.name;
        ClosePicture();
        SetDecodedRowPlan(nullptr);
        SetPaletteCountRoom(0);
    }
}

// A gray PNG of w x h, every row black: small on the disk, large once decoded. Interlaced, its
// rows cannot be counted as they come: a plan keeps the palette pass's rows, half of them.
std::string BlackPng(uint32_t w, uint32_t h, bool interlaced = false) {
    constexpr char colour_type = 0;
    size_t bytes = static_cast<size_t>(w + 1) * h;
    if (interlaced) {
        // The seven passes' rows, each with its filter byte.
        constexpr uint32_t PASS[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                         {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
        bytes = 0;
        for (const auto& p : PASS) {
            const uint32_t pw = w > p[0] ? (w - p[0] + p[2] - 1) / p[2] : 0;
            const uint32_t ph = h > p[1] ? (h - p[1] + p[3] - 1) / p[3] : 0;
            if (pw && ph) bytes += static_cast<size_t>(pw + 1) * ph;
        }
    }
    std::string raw(bytes, '\0');
    return PngOf(w, h, colour_type, interlaced, raw);
}

// A work file that does not fit on the disk (a file size limit stands in for it): the picture is
// refused with the work file's message (no key can come to it here) and no work file is left.
// (Smaller pictures keep their rows in memory.)
TEST_F(DecodedPictures, AWorkFileThatDoesNotFitRefusesThePicture) {
    const std::string big = BlackPng(4096, 2048, true);
    ASSERT_GT(4L * 4096 * 2048 / 2, WORK_MEMORY_BYTES);  // half its rows, as a plan keeps
    {
        const char* name = "BLACK.PNG";
        TempDir dir;
        WriteFileBytes(dir.File(name), big);
        struct rlimit old_limit;
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
        struct rlimit small = old_limit;
        small.rlim_cur = 8 * 1024;  // every work file here needs more
        auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        ViroRun r = RunViro({name, "M6", "F2"}, dir.path, {{"VIRO_KEYS", NO_KEY_SCRIPT}});
        setrlimit(RLIMIT_FSIZE, &old_limit);
        std::signal(SIGXFSZ, old_handler);
        EXPECT_EQ(r.status, 1) << name;
        EXPECT_NE(r.out.find("Can't locate and open picture.......quitting"), std::string::npos) << name;
        EXPECT_NE(r.err.find("the work file cannot be written in"), std::string::npos) << name;
        EXPECT_FALSE(std::filesystem::exists(dir.File("viro.bak"))) << name;
    }
}

// The true reason for a picture refused: viro's standard output keeps the period's one message,
// standard error and viro-convert's failure line say what it was, and a work file that cannot
// be written shows the period's work-file message on the screen as the run-length path does.
TEST_F(DecodedPictures, RefusalsSayTheirTrueReasons) {
    TempDir dir;
    WriteFileBytes(dir.File("wide.png"), PngHeaderOnly(40000, 10));
    // A progressive CMYK picture whose coefficients need more than the decoder's bound.
    ASSERT_EQ(RunCommand(std::string(PYTHON) + " -c \"import io, sys; from PIL import Image; b = io.BytesIO(); "
                         "Image.new('CMYK', (64, 64), (9, 9, 9, 9)).save(b, 'JPEG', progressive=True, subsampling=0); "
                         "d = bytearray(b.getvalue()); i = d.find(b'\\xff\\xc2'); d[i + 5:i + 9] = bytes([32, 8, 32, 8]); "
                         "open(sys.argv[1], 'wb').write(d)\" " + dir.File("mem.jpg")),
              0);
    WriteFileBytes(dir.File("BLACK.PNG"), BlackPng(4096, 2048, true));  // its rows more than memory keeps
    struct Case {
        const char* picture;
        std::string said;
        long size_limit;  // a file size limit stands in for a full disk
    };
    const Case cases[] = {
        {"wide.png", "the picture is 40000 x 10 pixels, larger than the 32767 x 32767 a picture may be", 0},
        {"mem.jpg", "the picture of 8200 x 8200 pixels needs more memory to decode than may be taken", 0},
        {"BLACK.PNG", "the work file cannot be written in " + dir.path + ": File too large", 8 * 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        ViroRun viro, convert;
        {
            std::unique_ptr<FileSizeLimit> full(c.size_limit ? new FileSizeLimit(c.size_limit) : nullptr);
            viro = RunViro({c.picture, "M6", "F2"}, dir.path, {{"VIRO_KEYS", NO_KEY_SCRIPT}});
            convert = RunConvert({"-m", "vga", "-f", "gif", c.picture}, dir.path);
        }
        EXPECT_EQ(viro.status, 1);
        EXPECT_NE(viro.out.find("Can't locate and open picture.......quitting"), std::string::npos) << viro.out;
        EXPECT_EQ(viro.err, std::string("viro: ") + c.picture + ": " + c.said + "\n");
        EXPECT_EQ(convert.status, 1);
        EXPECT_NE(convert.err.find(std::string("viro-convert: ") + c.picture + ": " + c.said + "\n"), std::string::npos)
            << convert.err;
    }
    for (const std::string& n : FolderNames(dir.path)) EXPECT_NE(n.rfind(".viro", 0), 0u) << n;

    // The message on the screen, for a key, as the run-length path shows it.
    ViroRun screen;
    {
        FileSizeLimit full(64 * 1024);  // the screen dumps fit, BLACK.PNG's work file does not
        screen = RunViro({"/F"}, dir.path,
                         {{"VIRO_KEYS", "click:19,8 type:BLACK.PNG <Enter> dumpdelay:full <Space> wait:1"},
                          {"VIRO_MOUSE", "1"}, {"VIRO_DUMP", dir.path}});
    }
    EXPECT_EQ(screen.status, 3) << screen.err;
    ScreenDump full = ReadDump(dir.path, "full");
    ASSERT_TRUE(full.ok);
    EXPECT_EQ(full.Text(11, 15, 47), "Error on write!......Check Disk Space Remaining");
}

// A full disk and a read-only folder (a small file system and a read-only mount of the
// folder, each in a mount namespace of the test's own): the work file is refused before
// decoding when it cannot fit, and the folder is named.
TEST_F(DecodedPictures, AFullDiskAndAReadOnlyFolderAreNamed) {
    if (RunCommand("command -v unshare >/dev/null") != 0) GTEST_SKIP() << "unshare (util-linux) missing";
    if (RunCommand("unshare -m true 2>/dev/null") != 0) GTEST_SKIP() << "unshare -m refused (needs root)";
    TempDir dir;
    std::filesystem::create_directory(dir.File("disk"));
    std::filesystem::create_directory(dir.File("ro"));
    WriteFileBytes(dir.File("ro/BIG.PNG"), BlackPng(4096, 2048, true));
    const std::string viro = VIRO_BINARY, convert = VIRO_CONVERT_BINARY;
    std::string out;
    ASSERT_EQ(RunCommand("cd '" + dir.path + "' && unshare -m sh -c '"
                         "mount -t tmpfs -o size=64k tmpfs disk && cp ro/BIG.PNG disk/ && "
                         "mount --bind ro ro && mount -o remount,bind,ro ro && "
                         "(cd disk && VIRO_CLOCK=virtual VIRO_DISPLAY=none " + viro + " BIG.PNG M6 F3 </dev/null; echo \" status $?\"; ls -A); "
                         "(cd ro && VIRO_CLOCK=virtual VIRO_DISPLAY=none " + viro + " BIG.PNG M6 F3 </dev/null; echo \" status $?\"); " +
                         convert + " -q -m vga -f gif disk/BIG.PNG; echo \" status $?\"; ls -A disk' 2>&1", &out),
              0) << out;
    EXPECT_NE(out.find("viro: BIG.PNG: the work file needs "), std::string::npos) << out;
    EXPECT_NE(out.find(" free in " + dir.File("disk") + "\n"), std::string::npos) << out;
    EXPECT_NE(out.find("viro: BIG.PNG: the work file cannot be written in " + dir.File("ro") + ": Read-only file system\n"),
              std::string::npos) << out;
    EXPECT_NE(out.find("viro-convert: disk/BIG.PNG: the work file needs "), std::string::npos) << out;
    EXPECT_EQ(out.find("status 0"), std::string::npos) << out;
    EXPECT_EQ(out.find(".viro"), std::string::npos) << out;  // no work file, temporary or worker folder left
    EXPECT_EQ(out.find("BIG.GIF"), std::string::npos) << out;
}

// The card's loader takes a PNG or JPEG that fits the frame no more than it takes a 24-bit
// Targa: with the C token both end the same way. A larger one goes through the file reader
// and writes what its Targa writes.
TEST_F(DecodedPictures, TheCardTakesThemAsItTakesTheirTargas) {
    for (const char* name : {"RGB8.PNG", "JBASE.JPG", "BIG.PNG", "JBIG6.JPG"}) {
        ViroRun decoded_run, targa_run;
        auto decoded = Outputs(Fixture("dec", name), {"C", "M6", "F2"}, &decoded_run);
        auto targa = Outputs(Fixture("tga", Stem(name) + ".TGA"), {"C", "M6", "F2"}, &targa_run);
        EXPECT_EQ(decoded_run.status, targa_run.status) << name;
        EXPECT_EQ(decoded_run.out, targa_run.out) << name;
        EXPECT_TRUE(decoded == targa) << name;
    }
    EXPECT_EQ(LoadBoardFile(Fixture("dec", "RGB8.PNG").c_str()), -2);
    EXPECT_EQ(LoadBoardFile(Fixture("dec", "JBASE.JPG").c_str()), -2);
}

// On the control screen: the browser lists them after the period's types; picking the PNG and
// pressing GO saves what picking its Targa saves. An oversize JPEG asks the preview question,
// and the card's monitor shows the preview its Targa shows.
TEST_F(DecodedPictures, BrowserGoAndPreview) {
    TempDir dir;
    ASSERT_TRUE(WriteTarga(dir.File("A.PIX"), TargaLayout{}, GradientImage(64, 48)));
    std::filesystem::copy_file(Fixture("tga", "RGBA8I.TGA"), dir.File("B.TGA"));
    std::filesystem::copy_file(Fixture("dec", "RGBA8I.PNG"), dir.File("C.PNG"));
    std::filesystem::copy_file(Fixture("dec", "JBASE.JPG"), dir.File("D.JPG"));
    std::filesystem::copy_file(Fixture("dec", "JGRAY.JPG"), dir.File("E.JPEG"));
    // PCX in the format box; the PNG, GO, save; the Targa, GO, save.
    ViroRun run = RunControlScreen(dir, "dump:start click:13,30 click:10,8 click:22,70 S click:9,8 click:22,70 S", true);
    EXPECT_EQ(run.status, 3) << run.err;
    ScreenDump start = ReadDump(dir.path, "start");
    ASSERT_TRUE(start.ok);
    const char* rows[] = {"A.PIX         ", "B.TGA         ", "C.PNG         ", "D.JPG         ", "E.JPEG        ",
                          "              "};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(start.Text(8 + i, 6, 14), rows[i]) << i;
    const std::string png_out = ReadFileBytes(dir.File("C.pcx")), tga_out = ReadFileBytes(dir.File("B.pcx"));
    EXPECT_GT(png_out.size(), 128u);
    EXPECT_TRUE(png_out == tga_out);

    std::string previews[2];
    for (int k = 0; k < 2; ++k) {
        TempDir card;
        const std::string name = k == 0 ? "BIG.JPG" : "BIG.TGA";
        std::filesystem::copy_file(k == 0 ? Fixture("dec", "JBIG6.JPG") : Fixture("tga", "JBIG6.TGA"), card.File(name));
        ViroRun r = RunViro({}, card.path,
                            {{"VIRO_KEYS", "click:19,8 type:" + name + " <Enter> dumpdelay:question y dump:preview"},
                             {"VIRO_MOUSE", "1"}, {"VIRO_DUMP", card.path}});
        EXPECT_EQ(r.status, 3) << r.err;
        ScreenDump q = ReadDump(card.path, "question");
        ASSERT_TRUE(q.ok) << name;
        EXPECT_EQ(q.Text(11, 9, 60), "File too big to display directly - Use Preview Mode (Y/N/Q):") << name;
        previews[k] = ReadFileBytes(card.File("preview.card.png"));
    }
    EXPECT_GT(previews[0].size(), 1000u);
    EXPECT_TRUE(previews[0] == previews[1]);
}

// The bundled PNG reads as ImageMagick decodes it, its top row last as in a bottom-up Targa;
// the bundled JPEG opens at its size.
TEST_F(PictureTest, TheBundledPngAndJpegOpen) {
    if (RunCommand("test -x /usr/bin/convert") != 0) GTEST_SKIP() << "ImageMagick is not installed";
    const std::string png = std::string(VIRO_SAMPLES) + "/HILLS.PNG";
    std::string ppm;
    ASSERT_EQ(RunCommand("/usr/bin/convert '" + png + "' -depth 8 ppm:-", &ppm), 0);
    int w = 0, h = 0, maxval = 0, used = 0;
    ASSERT_EQ(std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &w, &h, &maxval, &used), 3);
    ASSERT_EQ(OpenPicture(png.c_str()), 0);
    ASSERT_EQ(ThePicture.max_x + 1, w);
    ASSERT_EQ(ThePicture.max_y + 1, h);
    int wrong = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* c = reinterpret_cast<const uint8_t*>(ppm.data()) + used + 1 + 3 * (static_cast<size_t>(h - 1 - y) * w + x);
            wrong += FetchPixel(static_cast<int16_t>(x), static_cast<int16_t>(y)) != Rgb15Of(c[0], c[1], c[2]);
        }
    EXPECT_EQ(wrong, 0);
    ClosePicture();
    ASSERT_EQ(OpenPicture((std::string(VIRO_SAMPLES) + "/SKY.JPG").c_str()), 0);
    EXPECT_EQ(ThePicture.max_x, 639);
    EXPECT_EQ(ThePicture.max_y, 479);
}

// With the card: an oversize JPEG previewed, cropped on the card's monitor and rendered saves
// what its Targa saves; the spot meter's markers on the monitor are its Targa's too.
TEST_F(DecodedPictures, CropAndSpotMeterOnAPreview) {
    const std::string open = "click:13,30 click:8,8 dumpdelay:q y ";
    const std::string crop = "click:22,53 <Ins> <Right> <Right> <Right> <Right> <Up> <Up> <Up> <Up> <Ins> ";
    const std::string spot = "click:20,66 <Ins> <Right> <Right> <Right> <Up> <Up> <Up> <Ins> ";
    std::string saved[2], marked[2];
    for (int k = 0; k < 2; ++k) {
        TempDir dir, card;
        const std::string name = k == 0 ? "BIG.JPG" : "BIG.TGA";
        const std::string from = k == 0 ? Fixture("dec", "JBIG6.JPG") : Fixture("tga", "JBIG6.TGA");
        std::filesystem::copy_file(from, dir.File(name));
        std::filesystem::copy_file(from, card.File(name));
        ViroRun r = RunViro({}, dir.path,
                            {{"VIRO_KEYS", open + crop + "dump:cropped click:22,70 dumpdelay:shown S dump:back"},
                             {"VIRO_MOUSE", "1"}, {"VIRO_DUMP", dir.path}});
        EXPECT_EQ(r.status, 3) << r.err;
        EXPECT_EQ(ReadDump(dir.path, "cropped").Text(22, 50, 8), "CROP ON ") << name;
        saved[k] = ReadFileBytes(dir.File("BIG.pcx"));
        r = RunViro({}, card.path, {{"VIRO_KEYS", open + spot + crop + "dump:marked"}, {"VIRO_MOUSE", "1"}, {"VIRO_DUMP", card.path}});
        EXPECT_EQ(r.status, 3) << r.err;
        EXPECT_EQ(ReadDump(card.path, "marked").Text(20, 64, 14), "SPOT METER ON ") << name;
        marked[k] = ReadFileBytes(card.File("marked.card.png"));
    }
    EXPECT_GT(saved[0].size(), 128u);
    EXPECT_TRUE(saved[0] == saved[1]);
    EXPECT_GT(marked[0].size(), 1000u);
    EXPECT_TRUE(marked[0] == marked[1]);
}

TEST(ExifOrientation, ReadsIfdZeroBoundedInBothByteOrders) {
    auto block = [](bool big, uint16_t type, uint32_t value, uint32_t ifd = 8, uint16_t entries = 1) {
        std::string b = "Exif";
        b += std::string(2, '\0');
        auto put16 = [&](uint16_t v) { b += big ? std::string{char(v >> 8), char(v)} : std::string{char(v), char(v >> 8)}; };
        auto put32 = [&](uint32_t v) {
            if (big) b += std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
            else b += std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
        };
        b += big ? "MM" : "II";
        put16(42);
        put32(ifd);
        put16(entries);
        put16(0x010F);  // another tag first
        put16(2);
        put32(4);
        put32(0);
        put16(0x0112);
        put16(type);
        put32(1);
        if (type == 3) {
            put16(static_cast<uint16_t>(value));
            put16(0);
        } else {
            put32(value);
        }
        return b;
    };
    struct Case {
        std::string block;
        int orientation;
    } cases[] = {
        {block(false, 3, 6, 8, 2), 6},
        {block(true, 3, 8, 8, 2), 8},
        {block(true, 4, 3, 8, 2), 3},
        {block(false, 3, 9, 8, 2), 1},          // out of range
        {block(false, 3, 0, 8, 2), 1},
        {block(false, 5, 6, 8, 2), 1},          // not a number type
        {block(false, 3, 6, 8, 1), 1},          // the entry lies beyond the count
        {block(false, 3, 6, 8, 3), 6},          // a count past the block stops at its end
        {block(false, 3, 6, 0xFFFFFFF0u, 2), 1},  // IFD offset past the block
        {block(false, 3, 6, 8, 60000).substr(0, 20), 1},
        {"Exif", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExifOrientation(reinterpret_cast<const uint8_t*>(c.block.data()), static_cast<unsigned>(c.block.size())),
                  c.orientation)
            << testing::PrintToString(c.block);
}

}  // namespace
