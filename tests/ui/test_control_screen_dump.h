// Reading the harness's text dumps back as code page 437 cells, and the in-memory text
// screen, for the control-screen tests.
#pragma once
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "platform/video.h"
#include "support/run_viro.h"

// The code page 437 characters the control screen draws outside ASCII, by their Unicode.
inline uint8_t Cp437Of(char32_t u) {
    struct Pair { char32_t u; uint8_t c; };
    static constexpr Pair kPairs[] = {
        {U'\u2191', 0x18}, {U'\u2193', 0x19}, {U'\u2588', 0xDB}, {U'\u252C', 0xC2}, {U'\u2534', 0xC1},
        {U'\u250C', 0xDA}, {U'\u2510', 0xBF}, {U'\u2514', 0xC0}, {U'\u2518', 0xD9}, {U'\u2500', 0xC4},
        {U'\u2502', 0xB3},
    };
    if (u < 0x80) return static_cast<uint8_t>(u);
    for (const Pair& p : kPairs)
        if (p.u == u) return p.c;
    return '?';
}

struct ScreenDump {
    bool ok = false;
    uint8_t chars[TEXT_ROWS][TEXT_COLS] = {};
    uint8_t attrs[TEXT_ROWS][TEXT_COLS] = {};

    std::string Text(int row, int col, int n) const {
        return std::string(reinterpret_cast<const char*>(&chars[row][col]), static_cast<size_t>(n));
    }
    int Attr(int row, int col) const { return attrs[row][col]; }
    // True when every cell of the run has this attribute.
    bool AttrRun(int row, int col, int n, int attr) const {
        for (int i = 0; i < n; ++i)
            if (attrs[row][col + i] != attr) return false;
        return true;
    }
};

inline std::vector<char32_t> DecodeUtf8(const std::string& s) {
    std::vector<char32_t> out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        char32_t u = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        for (int k = 1; k < len && i + k < s.size(); ++k) u = u << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(u);
        i += static_cast<size_t>(len);
    }
    return out;
}

inline ScreenDump ReadDump(const std::string& dir, const std::string& name) {
    ScreenDump d;
    std::ifstream text(dir + "/" + name + ".txt"), attr(dir + "/" + name + ".attr");
    if (!text || !attr) return d;
    std::string line;
    for (int r = 0; r < TEXT_ROWS; ++r) {
        if (!std::getline(text, line)) return d;
        std::vector<char32_t> cells = DecodeUtf8(line);
        if (cells.size() < TEXT_COLS) return d;
        for (int c = 0; c < TEXT_COLS; ++c) d.chars[r][c] = Cp437Of(cells[c]);
        if (!std::getline(attr, line) || line.size() < 2 * TEXT_COLS) return d;
        for (int c = 0; c < TEXT_COLS; ++c) d.attrs[r][c] = static_cast<uint8_t>(std::stoi(line.substr(2 * c, 2), nullptr, 16));
    }
    d.ok = true;
    return d;
}

// The text screen of this process's virtual PC.
inline ScreenDump CurrentScreen() {
    ScreenDump d;
    for (int r = 0; r < TEXT_ROWS; ++r)
        for (int c = 0; c < TEXT_COLS; ++c) {
            d.chars[r][c] = Video.chars[r][c];
            d.attrs[r][c] = Video.attrs[r][c];
        }
    d.ok = true;
    return d;
}

// Runs the program on the control screen (no card) with a key script; dumps go into dir.
inline ViroRun RunControlScreen(const TempDir& dir, const std::string& keys, bool mouse = false,
                                const std::vector<std::string>& args = {"/F"}) {
    return RunViro(args, dir.path, {{"VIRO_KEYS", keys}, {"VIRO_DUMP", dir.path}, {"VIRO_MOUSE", mouse ? "1" : ""}});
}
