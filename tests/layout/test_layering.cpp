// The floors as the sources' includes show them: each floor includes only itself and the floors
// below it (every floor may read the Settings record); only the platform includes the operating
// system's headers, only the window front end SDL's and X11's, and a format library's header
// is included only where that format is read or written. A failure names the offending line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Include {
    std::string file;  // below src/, as "picture/targa.cpp"
    int line;
    std::string text;  // the line as written
    bool system;       // <name> rather than "name"
    std::string name;
};

std::vector<Include> SourceIncludes() {
    std::vector<Include> all;
    const fs::path src = fs::path(VIRO_SOURCE_DIR) / "src";
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(src)) {
        const std::string ext = e.path().extension().string();
        if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        std::ifstream in(e.path());
        std::string text;
        for (int n = 1; std::getline(in, text); ++n) {
            size_t p = text.find_first_not_of(" \t");
            if (p == std::string::npos || text.compare(p, 1, "#") != 0) continue;
            p = text.find_first_not_of(" \t", p + 1);
            if (p == std::string::npos || text.compare(p, 7, "include") != 0) continue;
            p = text.find_first_of("<\"", p + 7);
            if (p == std::string::npos) continue;
            const size_t end = text.find(text[p] == '<' ? '>' : '"', p + 1);
            if (end == std::string::npos) continue;
            all.push_back({fs::relative(e.path(), src).generic_string(), n, text, text[p] == '<',
                           text.substr(p + 1, end - p - 1)});
        }
    }
    return all;
}

bool StartsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// A rule's places: a folder ends in "/", a "*" at the end stands for any rest of the name,
// anything else is one file (or header).
bool Matches(const std::string& path, const std::vector<std::string>& places) {
    for (const std::string& p : places) {
        if (p.back() == '/' && StartsWith(path, p)) return true;
        if (p.back() == '*' && StartsWith(path, p.substr(0, p.size() - 1))) return true;
        if (path == p) return true;
    }
    return false;
}

const std::vector<std::string> ENGINE_MAY = {"picture/", "render/", "palette/", "output/", "display/", "platform/",
                                             "control/settings.h"};

// The project's own headers each floor may include, top to bottom. main.cpp and src/cli (the
// two front doors) stand above every floor.
struct FloorRule {
    std::vector<std::string> folders;
    std::vector<std::string> may_include;
    const char* floor;
};
const FloorRule FLOORS[] = {
    {{"control/", "ui/"}, {"control/", "ui/", "picture/", "render/", "palette/", "output/", "display/", "platform/"},
     "control and ui include no front door (cli/)"},
    {{"control/batch.h", "control/batch.cpp"},
     {"control/", "picture/", "render/", "palette/", "output/", "display/", "platform/"},
     "the batch run includes no ui header (it runs without the control screen)"},
    {{"control/settings.h", "control/settings.cpp"}, {"control/settings.h", "display/", "platform/"},
     "the settings record includes only display and platform"},
    {{"palette/"}, {"palette/", "picture/", "output/", "display/", "platform/", "control/settings.h"},
     "the palette includes no render header (the render calls the palette, not the other way)"},
    {{"picture/", "render/", "palette/", "output/"}, ENGINE_MAY,
     "the engine (picture, render, palette, output) includes only the engine, display, platform and control/settings.h"},
    {{"output/"}, {"output/", "picture/", "display/", "platform/"},
     "the writers are given what they write: output includes no render, palette or control header"},
    {{"display/"}, {"display/", "platform/", "control/settings.h"},
     "display includes only display, platform and control/settings.h"},
    {{"platform/"}, {"platform/"}, "the platform includes only the platform"},
};

TEST(Layering, EachFloorIncludesOnlyTheFloorsBelowIt) {
    const std::vector<Include> includes = SourceIncludes();
    int checked = 0;
    for (const FloorRule& rule : FLOORS) {
        int in_floor = 0;
        for (const Include& i : includes) {
            if (i.system || !Matches(i.file, rule.folders)) continue;
            ++in_floor;
            if (!Matches(i.name, rule.may_include))
                ADD_FAILURE() << "src/" << i.file << ":" << i.line << ": " << i.text << "\n  rule: " << rule.floor;
        }
        EXPECT_GT(in_floor, 0) << "no includes found for: " << rule.floor;
        checked += in_floor;
    }
    EXPECT_GT(checked, 200) << "too few sources under " << VIRO_SOURCE_DIR << "/src";
}

// The display services name display modes and chipsets through the one table
// (display/display_modes.h), never by their bare numbers: no comparison of a mode or chipset
// with a number, and no numbered case in a switch on one.
TEST(Layering, DisplayNamesModesThroughTheTable) {
    const std::regex compared(R"((display_mode|expanded_vga|\bmode|\bchipset)\s*(==|!=|<=|>=|<|>)\s*[0-9])");
    const std::regex switched(R"(switch\s*\(\s*(Settings\.display_mode|Settings\.expanded_vga|mode|chipset)\s*\))");
    const std::regex numbered_case(R"(\bcase\s+[0-9])");
    const std::regex own_name(R"(\b[A-Z0-9_]*(MODE|CHIPSET)[A-Z0-9_]*\s*=\s*[0-9])");  // a mode's number named anew
    const fs::path display = fs::path(VIRO_SOURCE_DIR) / "src" / "display";
    int files = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(display)) {
        if (e.path().extension() != ".cpp" && e.path().extension() != ".h") continue;
        if (e.path().filename() == "display_modes.h") continue;  // the table itself
        ++files;
        std::ifstream in(e.path());
        std::string text;
        int depth = 0, switch_depth = -1;  // the brace depth inside a switch on a mode or chipset
        for (int n = 1; std::getline(in, text); ++n) {
            const std::string code = text.substr(0, text.find("//"));
            const std::string where = "src/display/" + e.path().filename().string() + ":" + std::to_string(n) + ": " + text;
            if (std::regex_search(code, compared) || std::regex_search(code, own_name))
                ADD_FAILURE() << where << "\n  rule: a mode or chipset by its number";
            if (switch_depth < 0 && std::regex_search(code, switched)) switch_depth = depth + 1;
            if (switch_depth >= 0 && std::regex_search(code, numbered_case))
                ADD_FAILURE() << where << "\n  rule: a numbered case of a mode or chipset";
            for (char c : code) depth += c == '{' ? 1 : c == '}' ? -1 : 0;
            if (switch_depth >= 0 && depth < switch_depth) switch_depth = -1;
        }
    }
    EXPECT_GT(files, 5) << "too few sources under " << display;
}

// Headers of the system and of libraries, and the only places that may include them.
struct HeaderRule {
    std::vector<std::string> headers;
    std::vector<std::string> places;
    const char* rule;
};
const HeaderRule HEADERS[] = {
    {{"unistd.h", "sys/", "signal.h", "csignal", "fcntl.h", "dirent.h", "termios.h", "dlfcn.h", "sched.h", "poll.h",
      "pthread.h", "spawn.h"},
     {"platform/"},
     "only the platform includes the operating system's headers"},
    {{"SDL*", "X11/"}, {"platform/frontend/window*"}, "SDL2 and X11 belong to the window front end's module"},
    {{"png.h"}, {"platform/", "picture/png_reader.cpp", "output/png_writer.cpp"},
     "libpng: the platform, the PNG reader and the PNG writer"},
    {{"jpeglib.h", "jerror.h"}, {"picture/jpeg_reader.cpp"}, "libjpeg: the JPEG reader"},
    {{"zlib.h"}, {"platform/"}, "zlib: the platform"},
};

TEST(Layering, SystemAndLibraryHeadersOnlyWhereTheyBelong) {
    const std::vector<Include> includes = SourceIncludes();
    for (const HeaderRule& rule : HEADERS) {
        int used = 0;
        for (const Include& i : includes) {
            if (!i.system || !Matches(i.name, rule.headers)) continue;
            ++used;
            if (!Matches(i.file, rule.places))
                ADD_FAILURE() << "src/" << i.file << ":" << i.line << ": " << i.text << "\n  rule: " << rule.rule;
        }
        EXPECT_GT(used, 0) << "no includes found for: " << rule.rule;
    }
}

// The engine floors reach the person only through the host (display/host.h): no key read, tone,
// wait, console text, window or end of the process of their own.
TEST(Layering, TheEngineSpeaksOnlyThroughTheHost) {
    const std::regex call(
        R"((^|[^A-Za-z0-9_.>])(std::exit|exit|abort|GetKey|GetKeyWord|Beep|Delay|Tone|ConsolePrintf|WinCreate|WinOpen|WinWrite)\s*\()");
    int files = 0;
    for (const char* floor : {"picture", "render", "palette", "output"}) {
        const fs::path folder = fs::path(VIRO_SOURCE_DIR) / "src" / floor;
        for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
            if (e.path().extension() != ".cpp" && e.path().extension() != ".h") continue;
            ++files;
            std::ifstream in(e.path());
            std::string text;
            for (int n = 1; std::getline(in, text); ++n) {
                const std::string code = text.substr(0, text.find("//"));
                if (std::regex_search(code, call) || code.find("\"platform/console.h\"") != std::string::npos)
                    ADD_FAILURE() << "src/" << floor << "/" << e.path().filename().string() << ":" << n << ": " << text
                                  << "\n  rule: the engine asks, says and ends through the host";
            }
        }
    }
    EXPECT_GT(files, 20) << "too few sources under " << VIRO_SOURCE_DIR << "/src";
}

}  // namespace
