// Batch runs of the real program: the output names and places per format, the settings the
// tokens make, every message with its ending, the quit question from the key script, and
// pictures written by ImageMagick and the bundled samples.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "output/output_fixture.h"
#include "support/run_viro.h"
#include "support/targa_fixture.h"

namespace {

namespace fs = std::filesystem;

class BatchTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(WriteTarga(dir.File("PIC.TGA"), TargaLayout{}, GradientImage(64, 48))); }

    ViroRun Run(const std::vector<std::string>& args, const std::string& keys = "") {
        std::map<std::string, std::string> env;
        if (!keys.empty()) env["VIRO_KEYS"] = keys;
        return RunViro(args, dir.path, env);
    }
    bool Has(const std::string& name) const { return fs::exists(dir.File(name)); }
    // The files of the directory besides the picture.
    std::vector<std::string> Outputs() const {
        std::vector<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(dir.path))
            if (e.is_regular_file() && e.path().filename() != "PIC.TGA") names.push_back(e.path().filename());
        return names;
    }
    int PikModeWord(const std::string& name) const {
        std::string b = ReadFileBytes(dir.File(name));
        return b.size() < 2 ? -1 : static_cast<uint8_t>(b[0]) | static_cast<uint8_t>(b[1]) << 8;
    }

    TempDir dir;
};

TEST_F(BatchTest, OnlyAPictureNameRendersMode3AsPik) {
    ViroRun run = Run({"PIC.TGA"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Outputs(), std::vector<std::string>{"PIC.pik"});  // no VIRO.PRM, no viro.bak
    EXPECT_EQ(PikModeWord("PIC.pik"), 0x0E);
    EXPECT_EQ(fs::file_size(dir.File("PIC.pik")), 787u + 4u * (7u + 20000u));
}

TEST_F(BatchTest, EachFormatIsWrittenUnderItsNameAndPlace) {
    fs::create_directory(dir.File("in"));
    fs::rename(dir.File("PIC.TGA"), dir.File("in/SUN.TGA"));
    struct Case {
        const char* format;
        const char* file;
    } cases[] = {{"F1", "SUN.pik"}, {"F2", "in/SUN.pcx"}, {"F3", "in/SUN.GIF"}};
    for (const Case& c : cases) {
        ViroRun run = Run({"in/SUN.TGA", c.format});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(Has(c.file)) << c.format;
        EXPECT_EQ(Outputs().size(), 2u) << c.format;  // the picture and this output only
        fs::remove(dir.File(c.file));
    }
}

TEST_F(BatchTest, GifNameIsThePictureNameCutAtItsFirstDot) {
    fs::rename(dir.File("PIC.TGA"), dir.File("my.pic.tga"));
    ViroRun run = Run({"my.pic.tga", "F3", "M6"});
    EXPECT_EQ(run.status, 0) << run.err;
    Decoded gif;
    ASSERT_TRUE(Decode(Decoder::Pil, dir.File("my.GIF"), &gif));
    EXPECT_GT(gif.width, 300);  // display mode 5: VGA 320 x 200
    EXPECT_LE(gif.width, 320);
    EXPECT_LE(gif.height, 200);
}

TEST_F(BatchTest, APictureNamedLikeItsOutputIsNeverReplaced) {
    fs::rename(dir.File("PIC.TGA"), dir.File("PIC.GIF"));
    std::string before = ReadFileBytes(dir.File("PIC.GIF"));
    ViroRun run = Run({"pic.gif", "F3"});
    EXPECT_EQ(run.status, 1) << run.err;  // nothing written
    EXPECT_NE(run.out.find("Output would replace the picture.......not written"), std::string::npos) << run.out;
    EXPECT_EQ(ReadFileBytes(dir.File("PIC.GIF")), before);
}

TEST_F(BatchTest, TokensChooseTheModeAndIgnoredOnesKeepIt) {
    struct Case {
        std::vector<std::string> args;
        int mode_word;
        const char* message;
    } cases[] = {
        {{"PIC.TGA", "M5"}, 0x10, nullptr},
        {{"PIC.TGA", "m3"}, 0x0D, nullptr},
        {{"PIC.TGA", "M12"}, 0x0E, "\nError in display selection...........ignoring\n"},
        {{"PIC.TGA", "E2", "M8"}, 0x0E, "\nTSENG Extended VGA does not support display selection...ignoring"},
        {{"PIC.TGA", "M8", "E3"}, 0x66 | 0x40, nullptr},  // Paradise 640 x 400: 5Eh or 40h
        {{"PIC.TGA", "D12", "M6"}, 0x13, "\nError in diffusion_adjustment...........ignoring"},
        {{"PIC.TGA", "o7", "M6"}, 0x13, "\nError in Color <O>ption selection...........ignoring\n"},
        {{"PIC.TGA", "E9"}, 0x0E, "\nError in display selection...........ignoring"},
        {{"PIC.TGA", "OA:\\"}, 0x0E, "\nTarget Drive not available.....Ignoring\n"},
        {{"PIC.TGA", "PB:\\"}, 0x0E, "Picture Drive Not Available....Ignoring\n"},
        {{"PIC.TGA", "P/nonexistent/dir/"}, 0x0E, "\nError in Picture Path........Ignoring\n"},
        {{"PIC.TGA", "F4", "Z0", "B-2.5", "p2", "d10", "z3"}, 0x0E, nullptr},
    };
    for (const Case& c : cases) {
        ViroRun run = Run(c.args);
        std::string what = c.args.back();
        EXPECT_EQ(run.status, 0) << what << run.err;
        if (c.message) {
            EXPECT_NE(run.out.find(c.message), std::string::npos) << what << ": " << run.out;
        }
        if (c.mode_word == (0x66 | 0x40)) {
            EXPECT_EQ(PikModeWord("PIC.pik") & 0xC0, 0x40) << what;
        } else {
            EXPECT_EQ(PikModeWord("PIC.pik"), c.mode_word) << what;
        }
        fs::remove(dir.File("PIC.pik"));
    }
}

TEST_F(BatchTest, QuittingErrorsEndTheRunWithoutOutput) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"PIC.TGA", "B5.1"}, "\nError in bright_adjustment...........quitting"},
        {{"PIC.TGA", "M6", "p3"}, "\nError in pattern selection...........quitting"},
        {{"NOSUCH.TGA"}, "Can't locate and open picture.......quitting"},
        {{"/F", "PIC.TGA"}, "Can't locate and open picture.......quitting"},  // "/F" is the picture
    };
    for (const Case& c : cases) {
        ViroRun run = Run(c.args);
        EXPECT_EQ(run.status, 1) << c.message << run.err;
        EXPECT_NE(run.out.find(c.message), std::string::npos) << run.out;
        EXPECT_TRUE(Outputs().empty()) << c.message;
    }
}

TEST_F(BatchTest, UnrecognisedTokenIsAnsweredFromTheKeyboard) {
    const std::string asked =
        "\nDid not recognize argument number 2 after the file name !\nWould you like to quit now ? (y/n)\n";
    ViroRun run = Run({"PIC.TGA", "M6", "X9", "F3"}, "n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find(asked + "Ignoring argument........continuing\n"), std::string::npos) << run.out;
    EXPECT_TRUE(Has("PIC.GIF"));  // the tokens after it applied
    fs::remove(dir.File("PIC.GIF"));

    for (const char* yes : {"y", "Y"}) {
        run = Run({"PIC.TGA", "M6", "X9", "F3"}, yes);
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.out.find(asked), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("continuing"), std::string::npos) << run.out;
        EXPECT_TRUE(Outputs().empty()) << yes;
    }
}

TEST_F(BatchTest, PicturesWrittenByImageMagickConvert) {
    struct Case {
        const char* make;  // convert options before the output name
        const char* name;
    } cases[] = {
        {"-size 120x90 gradient:yellow-navy", "GRAD.TGA"},
        {"-size 300x220 plasma:fractal -seed 7 -compress RLE", "RLE.TGA"},
        {"-size 50x40 gradient:white-black -colorspace Gray -depth 8", "GRAY.TGA"},
    };
    for (const Case& c : cases) {
        std::string cmd = std::string("/usr/bin/convert ") + c.make + " '" + dir.File(c.name) + "' 2>/dev/null";
        ASSERT_EQ(RunCommand(cmd), 0) << cmd;
        for (const char* mode : {"M4", "M6"}) {
            ViroRun run = Run({c.name, mode, "F3"});
            EXPECT_EQ(run.status, 0) << c.name << run.err;
            std::string gif = std::string(c.name).substr(0, std::string(c.name).find('.')) + ".GIF";
            Decoded d;
            EXPECT_TRUE(Decode(Decoder::ImageMagick, dir.File(gif), &d)) << c.name << " " << mode;
            EXPECT_GT(d.width, 0);
            fs::remove(dir.File(gif));
        }
    }
}

TEST(BatchSamplesTest, TheBundledSamplesConvert) {
    std::vector<fs::path> pictures;
    for (const auto& e : fs::directory_iterator(VIRO_SAMPLES)) {
        std::string ext = e.path().extension();
        for (char& ch : ext) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        for (const char* targa : {".TGA", ".ICB", ".PIX", ".WIN", ".BPX", ".VST"})
            if (ext == targa) pictures.push_back(e.path());
    }
    ASSERT_FALSE(pictures.empty()) << "the Targa samples are bundled in samples/";
    for (const fs::path& p : pictures) {
        TempDir dir;
        std::string name = p.filename().string(), stem = name.substr(0, name.find('.'));
        fs::copy_file(p, dir.File(name));
        ViroRun run = RunViro({name, "M6", "F3"}, dir.path);
        EXPECT_EQ(run.status, 0) << p << run.err;
        Decoded gif;
        EXPECT_TRUE(Decode(Decoder::Netpbm, dir.File(stem + ".GIF"), &gif)) << p;
        EXPECT_GT(gif.width * gif.height, 0) << p;
        run = RunViro({name, "M5", "F2", "D5"}, dir.path);
        EXPECT_EQ(run.status, 0) << p << run.err;
        Decoded pcx;
        EXPECT_TRUE(Decode(Decoder::ImageMagick, dir.File(stem + ".pcx"), &pcx)) << p;
        EXPECT_GT(pcx.width, 0) << p;  // within EGA 640 x 350
        EXPECT_LE(pcx.width, 640) << p;
        EXPECT_LE(pcx.height, 350) << p;
    }
}

}  // namespace
