// A hundred batch conversions one after another in this one process, each compared with a
// separate run of the real program on the same picture and options: every file the run leaves,
// its exit status (the batch run's named end) and its console text.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "control/batch.h"
#include "control/startup.h"
#include "support/run_viro.h"
#include "support/targa_fixture.h"

namespace {

namespace fs = std::filesystem;

struct Conversion {
    std::string picture;
    std::vector<std::string> tokens;
    std::string keys;  // the key script (a question that comes is answered by it)
    BatchEnd end = BatchEnd::WRITTEN;
    std::string blocker;  // a folder of this name stands where the output would go
};

Conversion Make(const std::string& picture, const std::vector<std::string>& tokens, const std::string& keys,
                BatchEnd end = BatchEnd::WRITTEN, const std::string& blocker = "") {
    return Conversion{picture, tokens, keys, end, blocker};
}

// Each display mode in each format and with the options that matter to it, then the pictures
// and endings one at a time.
std::vector<Conversion> Conversions() {
    std::vector<Conversion> all;
    const char* pictures[] = {"G.TGA", "BIG.TGA", "P.PNG", "J.JPG", "FEW.TGA"};
    const char* extras[] = {"D5", "p2", "Z2", "Z3", "B-2", "D10", "B3", "p1"};
    int k = 0;
    for (int mode = 1; mode <= 11; ++mode)
        for (int format = 1; format <= 3; ++format, ++k)
            all.push_back(Make(pictures[k % 5], {"M" + std::to_string(mode), "F" + std::to_string(format), extras[k % 8]}, ""));
    // The colour options of the 256-colour and 16-colour VGA modes (5 loads viro.dac, 6 saves it).
    for (int option = 1; option <= 6; ++option)
        for (const char* mode : {"M6", "M7", "M10"})
            all.push_back(Make(option % 2 ? "BIG.TGA" : "G.TGA", {mode, "o" + std::to_string(option), "F3"}, "Y"));
    // The chipsets of the super-VGA modes (E2 with M8: the Tseng message).
    for (const char* chipset : {"E1", "E2", "E3"})
        for (const char* mode : {"M8", "M9", "M10"}) all.push_back(Make("J.JPG", {chipset, mode, "F2"}, ""));
    // The card's frame memory.
    for (const char* mode : {"M1", "M4", "M6", "M9", "M11"}) all.push_back(Make("SUNSET.ICB", {"C", mode, "F1"}, ""));
    all.push_back(Make("CUT.ICB", {"C", "M6", "F3"}, ""));
    all.push_back(Make("LAKE.ICB", {"C", "M4", "F2"}, ""));
    all.push_back(Make("G.TGA", {"C", "M6"}, "", BatchEnd::PICTURE_NOT_OPENED));  // the card loads its own files
    all.push_back(Make("BIG.TGA", {"C", "M6", "F3"}, ""));
    // Diffusion and patterns across the modes that use them.
    for (const char* mode : {"M3", "M4", "M5", "M7"})
        for (const char* d : {"D0", "D10"}) all.push_back(Make("P.PNG", {mode, d, "F1"}, ""));
    for (const char* mode : {"M1", "M2", "M11"}) all.push_back(Make("BIG.TGA", {mode, "p2", "F3"}, ""));
    // A damaged picture (cut short, and no picture at all), a missing one.
    for (const char* mode : {"M4", "M6", "M9"}) all.push_back(Make("CUT.TGA", {mode, "F3"}, ""));
    all.push_back(Make("CUTR.TGA", {"M7", "F1"}, ""));
    all.push_back(Make("BAD.TGA", {"M6"}, "", BatchEnd::PICTURE_NOT_OPENED));
    all.push_back(Make("NONE.TGA", {}, "", BatchEnd::PICTURE_NOT_OPENED));
    // Wider than the reader's own row pair.
    all.push_back(Make("WIDE.TGA", {"M6", "F3"}, ""));
    all.push_back(Make("WIDE.TGA", {"M3", "F1"}, ""));
    // Option errors: those that end the run, those that are ignored.
    all.push_back(Make("G.TGA", {"D2", "B9", "M6"}, "", BatchEnd::OPTION_QUIT));
    all.push_back(Make("G.TGA", {"p3", "F3"}, "", BatchEnd::OPTION_QUIT));
    all.push_back(Make("G.TGA", {"X", "F3"}, "y", BatchEnd::OPTION_QUIT));
    all.push_back(Make("G.TGA", {"X", "F3", "M6"}, "n"));
    all.push_back(Make("G.TGA", {"D12", "M12", "o7", "E4", "F4", "Z9"}, ""));
    all.push_back(Make("G.TGA", {"Onowhere/", "Pnowhere/", "F2"}, ""));
    // The question of a rendering: A ends the run with nothing written, S saves what is drawn.
    all.push_back(Make("BIG.TGA", {"M6", "F3"}, "@40 <Ins> a", BatchEnd::ABORTED));
    all.push_back(Make("BIG.TGA", {"M9", "F2"}, "@3 <Ins> A", BatchEnd::ABORTED));
    all.push_back(Make("BIG.TGA", {"M6", "F3"}, "@40 <Ins> s"));
    all.push_back(Make("BIG.TGA", {"M11", "F1"}, "@30 <Ins> s"));
    // Outputs that cannot be made.
    all.push_back(Make("G.TGA", {"M4"}, "", BatchEnd::PIK_NOT_CREATED, "G.pik"));
    all.push_back(Make("G.TGA", {"M6", "F3"}, "", BatchEnd::NOT_WRITTEN, "G.GIF"));
    all.push_back(Make("G.TGA", {"M2", "F2"}, "", BatchEnd::NOT_WRITTEN, "G.pcx"));
    all.push_back(Make("G.TGA", {"M1"}, ""));
    all.push_back(Make("G.TGA", {}, ""));
    return all;
}

struct Result {
    int status = -1;
    std::string out, err;
    std::map<std::string, std::string> files;  // every file of the folder but the inputs
};

std::map<std::string, std::string> FilesBesides(const std::string& dir, const std::map<std::string, std::string>& inputs) {
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir)) {
        if (!e.is_regular_file()) continue;
        const std::string name = fs::relative(e.path(), dir).string();
        std::string bytes = ReadFileBytes(e.path().string());
        auto input = inputs.find(name);
        if (input == inputs.end() || input->second != bytes) files[name] = bytes;
    }
    return files;
}

void FillFolder(const std::string& dir, const std::map<std::string, std::string>& inputs, const Conversion& c) {
    fs::create_directory(dir);
    for (const auto& [name, bytes] : inputs) WriteFileBytes(dir + "/" + name, bytes);
    if (!c.blocker.empty()) fs::create_directory(dir + "/" + c.blocker);
}

size_t FirstDifference(const std::string& a, const std::string& b) {
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    return i;
}

std::vector<std::string> Arguments(const Conversion& c) {
    std::vector<std::string> args = {c.picture};
    args.insert(args.end(), c.tokens.begin(), c.tokens.end());
    return args;
}

std::string Label(const Conversion& c) {
    std::string s = c.picture;
    for (const std::string& t : c.tokens) s += " " + t;
    return c.keys.empty() ? s : s + " [" + c.keys + "]";
}

TEST(OneProcess, AHundredConversionsInARowAreThoseOfSeparateRuns) {
    if (std::system("command -v convert >/dev/null") != 0) GTEST_SKIP() << "needs ImageMagick's convert";
    TempDir work;
    ASSERT_TRUE(WriteTarga(work.File("G.TGA"), TargaLayout{}, GradientImage(64, 48)));
    TargaLayout rle;
    rle.image_type = 10;
    ASSERT_TRUE(WriteTarga(work.File("BIG.TGA"), rle, GradientImage(400, 300)));  // larger than the frame
    TargaLayout mapped;
    mapped.image_type = 1;
    mapped.pixel_depth = 8;
    ASSERT_TRUE(WriteTarga(work.File("FEW.TGA"), mapped, FewColorImage(120, 90, 7)));
    ASSERT_TRUE(WriteTarga(work.File("PLAIN.TGA"), TargaLayout{}, GradientImage(300, 220)));
    ASSERT_TRUE(WriteTarga(work.File("WIDE.TGA"), TargaLayout{}, GradientImage(6500, 61)));
    ASSERT_EQ(RunCommand("cd '" + work.path + "' && convert PLAIN.TGA P.PNG && convert PLAIN.TGA -quality 90 J.JPG"), 0);
    std::map<std::string, std::string> inputs;
    for (const char* name : {"G.TGA", "BIG.TGA", "FEW.TGA", "P.PNG", "J.JPG", "WIDE.TGA"}) inputs[name] = ReadFileBytes(work.File(name));
    const std::string plain = ReadFileBytes(work.File("PLAIN.TGA"));
    inputs["CUT.TGA"] = plain.substr(0, plain.size() / 2);
    inputs["CUTR.TGA"] = inputs["BIG.TGA"].substr(0, inputs["BIG.TGA"].size() / 3);
    inputs["BAD.TGA"] = std::string(40, '\x7f');
    const std::string samples = std::string(VIRO_SOURCE_DIR) + "/samples/";
    inputs["SUNSET.ICB"] = ReadFileBytes(samples + "SUNSET.ICB");
    inputs["LAKE.ICB"] = ReadFileBytes(samples + "LAKE.ICB");
    inputs["CUT.ICB"] = inputs["LAKE.ICB"].substr(0, 30000);
    std::string dac;
    for (int i = 0; i < 768; ++i) dac += static_cast<char>((i * 7) % 64);
    inputs["viro.dac"] = dac;

    const std::vector<Conversion> conversions = Conversions();
    ASSERT_GE(conversions.size(), 100u);

    // The separate runs, a few at a time.
    std::vector<Result> separate(conversions.size());
    constexpr size_t AT_ONCE = 6;
    for (size_t first = 0; first < conversions.size(); first += AT_ONCE) {
        std::vector<ViroProcess> running;
        for (size_t i = first; i < conversions.size() && i < first + AT_ONCE; ++i) {
            const std::string dir = work.File("apart" + std::to_string(i));
            FillFolder(dir, inputs, conversions[i]);
            running.push_back(StartViro(Arguments(conversions[i]), dir, {{"VIRO_KEYS", conversions[i].keys}}));
        }
        for (size_t j = 0; j < running.size(); ++j) {
            ViroRun run = FinishViro(running[j]);
            Result& r = separate[first + j];
            r.status = run.status;
            r.out = run.out;
            r.err = run.err;
            r.files = FilesBesides(work.File("apart" + std::to_string(first + j)), inputs);
        }
    }

    // The same in this process, one after another.
    const fs::path here = fs::current_path();
    setenv("VIRO_DISPLAY", "none", 1);
    setenv("VIRO_CLOCK", "virtual", 1);
    for (size_t i = 0; i < conversions.size(); ++i) {
        const Conversion& c = conversions[i];
        SCOPED_TRACE(Label(c));
        const std::string dir = work.File("here" + std::to_string(i));
        FillFolder(dir, inputs, c);
        fs::current_path(dir);
        setenv("VIRO_KEYS", c.keys.c_str(), 1);
        std::vector<std::string> words = {"viro"};
        for (const std::string& a : Arguments(c)) words.push_back(a);
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        const BatchEnd end = RunBatchInProcess(static_cast<int>(words.size()), argv.data());
        const std::string out = ::testing::internal::GetCapturedStdout();
        const std::string err = ::testing::internal::GetCapturedStderr();
        fs::current_path(here);

        const Result& apart = separate[i];
        EXPECT_EQ(end, c.end);
        EXPECT_EQ(BatchExitStatus(end), apart.status) << apart.err;
        EXPECT_EQ(out, apart.out);
        EXPECT_EQ(err, apart.err);
        std::vector<std::string> names_here, names_apart;
        const std::map<std::string, std::string> files = FilesBesides(dir, inputs);
        for (const auto& f : files) names_here.push_back(f.first);
        for (const auto& f : apart.files) names_apart.push_back(f.first);
        EXPECT_EQ(names_here, names_apart);
        for (const auto& [name, bytes] : files) {
            auto other = apart.files.find(name);
            if (other != apart.files.end()) {
                EXPECT_TRUE(bytes == other->second) << name << " differs from byte " << FirstDifference(bytes, other->second);
            }
        }
    }
    unsetenv("VIRO_KEYS");
}

}  // namespace
