// SDL2 is the window module's alone: a batch run and the headless harness never load it, and
// a program without the module says so only when a window is asked for.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/run_viro.h"
#include "support/targa_fixture.h"

namespace {

// The libraries the dynamic loader opened during the run, as LD_DEBUG=libs tells them.
TEST(WindowModule, BatchRunsAndTheHarnessLoadNoSdl) {
    TempDir dir;
    ASSERT_TRUE(WriteTarga(dir.File("PIC.TGA"), TargaLayout{}, GradientImage(32, 16)));
    struct Run { const char* what; std::vector<std::string> args; std::map<std::string, std::string> env; };
    const Run runs[] = {
        {"batch run", {"PIC.TGA", "M6", "F3"}, {{"LD_DEBUG", "libs"}}},
        {"batch run with a desktop named", {"PIC.TGA", "M6", "F3"}, {{"LD_DEBUG", "libs"}, {"DISPLAY", ":0"}, {"VIRO_DISPLAY", ""}}},
        {"headless harness", {"/F"}, {{"LD_DEBUG", "libs"}, {"VIRO_KEYS", "wait:2 dump:s"}, {"VIRO_DUMP", dir.path}}},
    };
    for (const Run& r : runs) {
        ViroRun v = RunViro(r.args, dir.path, r.env);
        EXPECT_TRUE(v.status == 0 || v.status == 3) << r.what << ": " << v.status;
        EXPECT_NE(v.err.find("libpng"), std::string::npos) << r.what << ": the loader's report is there";
        EXPECT_EQ(v.err.find("libSDL2"), std::string::npos) << r.what;
        EXPECT_EQ(v.err.find("libviro_window"), std::string::npos) << r.what;
    }
    EXPECT_TRUE(std::filesystem::exists(dir.File("PIC.GIF")));
}

TEST(WindowModule, WithoutTheModuleOnlyAWindowAskedForIsReported) {
    TempDir dir;
    const std::string copy = dir.File("viro");
    std::filesystem::copy_file(VIRO_BINARY, copy);
    std::filesystem::permissions(copy, std::filesystem::perms::owner_all);
    ViroRun asked = RunProgram(copy, {"/F"}, dir.path, {{"VIRO_DISPLAY", "window"}, {"DISPLAY", ":0"}});
    EXPECT_EQ(asked.status, 3) << asked.err;
    EXPECT_NE(asked.err.find("viro: no window (libviro_window.so is neither beside the program nor in"),
              std::string::npos)
        << asked.err;
    EXPECT_NE(asked.err.find("running without a display"), std::string::npos);
    ViroRun by_default = RunProgram(copy, {"/F"}, dir.path, {{"VIRO_DISPLAY", ""}, {"DISPLAY", ":0"}});
    EXPECT_EQ(by_default.status, 3) << by_default.err;
    EXPECT_EQ(by_default.err.find("no window"), std::string::npos) << by_default.err;
}

// A module that cannot be loaded (SDL2 missing behind it, or a broken file): the loader's
// reason, again only when a window is asked for.
TEST(WindowModule, AModuleThatCannotBeLoadedIsReportedWithTheLoadersReason) {
    TempDir dir;
    const std::string copy = dir.File("viro");
    std::filesystem::copy_file(VIRO_BINARY, copy);
    std::filesystem::permissions(copy, std::filesystem::perms::owner_all);
    WriteFileBytes(dir.File("libviro_window.so"), "not a library");
    ViroRun asked = RunProgram(copy, {"/F"}, dir.path, {{"VIRO_DISPLAY", "window"}, {"DISPLAY", ":0"}});
    EXPECT_EQ(asked.status, 3) << asked.err;
    EXPECT_NE(asked.err.find("viro: no window (" + dir.File("libviro_window.so")), std::string::npos) << asked.err;
    ViroRun by_default = RunProgram(copy, {"/F"}, dir.path, {{"VIRO_DISPLAY", ""}, {"DISPLAY", ":0"}});
    EXPECT_EQ(by_default.status, 3) << by_default.err;
    EXPECT_EQ(by_default.err.find("no window"), std::string::npos) << by_default.err;
}

}  // namespace
