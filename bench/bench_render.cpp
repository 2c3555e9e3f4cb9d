// RenderPicture per display mode on photograph-like pictures of 256 x 200 and 512 x 512:
// Dithered, diffusion 10, with the optimised palette where the mode has one and without.
// Reports screen pixels per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "control/program_state.h"
#include "photo.h"
#include "control/settings.h"
#include "control/startup.h"
#include "display/video_modes.h"
#include "picture/capture.h"
#include "picture/targa.h"
#include "platform/bios.h"
#include "platform/video.h"
#include "render/render_driver.h"
#include "ui/browser.h"

namespace {

using bench::WritePhoto;

void BM_RenderPicture(benchmark::State& state) {
    const int mode = static_cast<int>(state.range(0));
    const int size = static_cast<int>(state.range(1));
    const bool optimise = state.range(2) != 0;
    static const std::string small = WritePhoto(256, 200);
    static const std::string large = WritePhoto(512, 512);
    bench::OpenToRender(mode, optimise, size == 256 ? small : large);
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
