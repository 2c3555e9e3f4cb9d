// The photograph-like picture the benchmarks render and sample: smooth shading, hard
// edges and grain, written once as a 24-bit Targa in the temporary folder.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "control/program_state.h"
#include "control/settings.h"
#include "control/startup.h"
#include "picture/targa.h"
#include "platform/video.h"

namespace bench {

// Smooth shading, a few edges and some grain, like a scanned photograph.
inline std::vector<uint8_t> Photo(int w, int h) {
    std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
    uint32_t seed = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double u = static_cast<double>(x) / w, v = static_cast<double>(y) / h;
            seed = seed * 1103515245u + 12345u;
            int grain = static_cast<int>((seed >> 16) % 13) - 6;
            double face = std::exp(-((u - 0.5) * (u - 0.5) + (v - 0.45) * (v - 0.45)) * 12.0);
            int r = static_cast<int>(60 + 170 * face + 25 * std::sin(9 * u) + grain);
            int g = static_cast<int>(50 + 120 * face + 40 * v + grain);
            int b = static_cast<int>(90 + 60 * std::cos(7 * v + 3 * u) - 50 * face + grain);
            if ((x / 37 + y / 29) % 7 == 0) r = 255 - r;  // hard edges
            uint8_t* p = &rgb[3 * (static_cast<size_t>(y) * w + x)];
            p[0] = static_cast<uint8_t>(std::clamp(r, 0, 255));
            p[1] = static_cast<uint8_t>(std::clamp(g, 0, 255));
            p[2] = static_cast<uint8_t>(std::clamp(b, 0, 255));
        }
    return rgb;
}

// A plain 24-bit Targa (type 2), rows in file order.
inline std::string WritePhoto(int w, int h) {
    std::string path = (std::filesystem::temp_directory_path() /
                        ("viro_bench_" + std::to_string(w) + "x" + std::to_string(h) + ".tga")).string();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return path;
    uint8_t header[18] = {0, 0, 2};
    header[12] = static_cast<uint8_t>(w), header[13] = static_cast<uint8_t>(w >> 8);
    header[14] = static_cast<uint8_t>(h), header[15] = static_cast<uint8_t>(h >> 8);
    header[16] = 24;
    std::fwrite(header, 1, sizeof header, f);
    std::vector<uint8_t> rgb = Photo(w, h);
    for (size_t i = 0; i < rgb.size(); i += 3) {
        uint8_t bgr[3] = {rgb[i + 2], rgb[i + 1], rgb[i]};
        std::fwrite(bgr, 1, 3, f);
    }
    std::fclose(f);
    return path;
}

// A fresh program with the picture open for a batch rendering in that display mode: Dithered,
// diffusion 10, the optimised palette or the default one.
inline void OpenToRender(int mode, bool optimise, const std::string& path) {
    ResetProgramState();
    InstallEngineHooks();  // the per-row interruption poll, as the program runs
    PortLogEnable(false);  // as the program runs
    Settings.card_enabled = OFF;
    Settings.batch_run = ON;
    Settings.display_mode = static_cast<int16_t>(mode);
    Settings.diffusion_adjustment = 10;
    Settings.pattern = 0;
    Settings.color_option = optimise ? OPTIMIZE_PALETTE : DEFAULT_PALETTE;
    PictureInBoard = OFF;
    SelectedPicture = 0;
    FrameRect = {0, 0, 255, 199};
    OpenPicture(path.c_str());
}

}  // namespace bench
