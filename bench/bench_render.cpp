// RenderPicture per display mode on photograph-like pictures of 256 x 200 and 512 x 512:
// Dithered, diffusion 10, with the optimised palette where the mode has one and without.
// Reports screen pixels per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "control/settings.h"
#include "display/video_modes.h"
#include "picture/capture.h"
#include "picture/targa.h"
#include "platform/bios.h"
#include "platform/video.h"
#include "render/render_driver.h"
#include "ui/browser.h"

namespace {

// Smooth shading, a few edges and some grain, like a scanned photograph.
std::vector<uint8_t> Photo(int w, int h) {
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
std::string WritePhoto(int w, int h) {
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

void Prepare(int mode, bool optimise, const std::string& path) {
    static bool started = false;
    if (!started) {
        VideoInit();
        PortLogEnable(false);  // as the program runs
        started = true;
    }
    InitSettings();
    BuildSquareTable();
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

void BM_RenderPicture(benchmark::State& state) {
    const int mode = static_cast<int>(state.range(0));
    const int size = static_cast<int>(state.range(1));
    const bool optimise = state.range(2) != 0;
    static const std::string small = WritePhoto(256, 200);
    static const std::string large = WritePhoto(512, 512);
    Prepare(mode, optimise, size == 256 ? small : large);
    int64_t pixels = 0;
    for (auto _ : state) {
        Settings.optimize_palette = optimise ? ON : OFF;  // the renderers clear it
        benchmark::DoNotOptimize(RenderPicture());
        pixels += static_cast<int64_t>(Screen.max_x + 1) * (Screen.max_y + 1);
    }
    state.counters["pixels/s"] = benchmark::Counter(static_cast<double>(pixels), benchmark::Counter::kIsRate);
    ClosePicture();
}

// Modes with an optimised palette: 4 (the EGA's 16 of 64) and the VGA modes 5 to 9.
void Modes(benchmark::internal::Benchmark* b) {
    for (int size : {256, 512})
        for (int mode = 0; mode <= 10; ++mode) {
            b->Args({mode, size, 0});
            if (mode >= 4 && mode <= 9) b->Args({mode, size, 1});
        }
}

}  // namespace

BENCHMARK(BM_RenderPicture)->Apply(Modes)->ArgNames({"mode", "size", "optimise"})->Unit(benchmark::kMillisecond);
