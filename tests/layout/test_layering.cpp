// The floors as the sources' includes show them: each floor includes only itself and the floors
// below it (every floor may read the Settings record); only the platform includes the operating
// system's headers, only the window front end SDL's and X11's, and a format library's header
// is included only where that format is read or written. A failure names the offending line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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
    {{"picture/", "render/", "palette/", "output/"}, ENGINE_MAY,
     "the engine (picture, render, palette, output) includes only the engine, display, platform and control/settings.h"},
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

}  // namespace
