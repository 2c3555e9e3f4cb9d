// Helpers for the browser, output-name and help tests: text dumps of the real program, the
// in-process text screen, and keys for the BIOS queue.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "control/settings.h"
#include "platform/bios.h"
#include "platform/keycodes.h"
#include "platform/video.h"
#include "support/run_viro.h"

// A namespace of their own: other suites keep helpers of the same names.
namespace browser_test {

// NAME.txt and NAME.attr of a dump:NAME token, addressed by text cell.
struct ScreenDump {
    std::vector<std::u32string> text;
    std::vector<std::string> attr;
    bool ok = false;

    static std::u32string Decode(const std::string& s) {
        std::u32string out;
        for (size_t i = 0; i < s.size();) {
            unsigned char c = static_cast<unsigned char>(s[i]);
            char32_t u;
            int n;
            if (c < 0x80) { u = c; n = 1; }
            else if (c < 0xE0) { u = c & 0x1F; n = 2; }
            else if (c < 0xF0) { u = c & 0x0F; n = 3; }
            else { u = c & 0x07; n = 4; }
            for (int k = 1; k < n && i + k < s.size(); ++k) u = u << 6 | (s[i + k] & 0x3F);
            out += u;
            i += n;
        }
        return out;
    }
    explicit ScreenDump(const std::string& base) {
        std::ifstream t(base + ".txt"), a(base + ".attr");
        std::string line;
        while (std::getline(t, line)) text.push_back(Decode(line));
        while (std::getline(a, line)) attr.push_back(line);
        ok = text.size() == 25 && attr.size() == 25;
    }
    // Cells as ASCII; anything else shows as '?'.
    std::string Text(int row, int col, int count) const {
        std::string s;
        for (int c = col; c < col + count; ++c) {
            char32_t u = c < static_cast<int>(text[row].size()) ? text[row][c] : U' ';
            s += u < 0x80 ? static_cast<char>(u) : '?';
        }
        return s;
    }
    int Attr(int row, int col) const { return std::stoi(attr[row].substr(2 * col, 2), nullptr, 16); }
    // Every cell of the span has this attribute.
    bool AttrSpan(int row, int col, int count, int value) const {
        for (int c = col; c < col + count; ++c)
            if (Attr(row, c) != value) return false;
        return true;
    }
};

// The in-process text screen, as ScreenDump reads a dump.
inline std::string ScreenText(int row, int col, int count) {
    std::string s;
    for (int c = col; c < col + count; ++c) s += static_cast<char>(Video.chars[row][c]);
    return s;
}
inline int ScreenAttr(int row, int col) { return Video.attrs[row][col]; }

// Keys into the BIOS queue: a single character, or a named key such as "Enter" or "Del".
inline void PushKeys(std::initializer_list<const char*> keys) {
    for (const char* k : keys) {
        uint16_t w = k[0] && !k[1] ? KeyWordForChar(k[0]) : KeyWordForName(k);
        ASSERT_NE(w, 0) << k;
        ASSERT_TRUE(KbdPush(w)) << "keyboard queue full at " << k;
    }
}
inline void PushText(const std::string& text) {
    for (char c : text) ASSERT_TRUE(KbdPush(KeyWordForChar(c))) << "keyboard queue full";
}

// A key script of n copies of a token.
inline std::string Repeat(const std::string& token, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += token + " ";
    return s;
}

// Runs the program with /F in dir, the mouse on, the script given, dumps into dir.
inline ViroRun RunScript(const std::string& dir, const std::string& keys, bool mouse = true) {
    return RunViro({"/F"}, dir,
                   {{"VIRO_KEYS", keys}, {"VIRO_MOUSE", mouse ? "1" : ""}, {"VIRO_DUMP", dir}});
}

// The process's current directory for one test, put back afterwards.
struct ChangeDir {
    std::string old;
    explicit ChangeDir(const std::string& to) {
        char cwd[PATH_MAX];
        if (getcwd(cwd, sizeof cwd)) old = cwd;
        EXPECT_EQ(chdir(to.c_str()), 0);
    }
    ~ChangeDir() {
        if (!old.empty() && chdir(old.c_str()) != 0) ADD_FAILURE() << "cannot return to " << old;
    }
};

}  // namespace browser_test
