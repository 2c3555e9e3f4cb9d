// The GIF and PCX encoders on screens like a dithered photograph (the GIF encoder on the screen
// of a rendering too), and the whole writers reading the screen back, with the port record off
// as the program runs them; beside them giflib's encoder on the same pixels, when it is
// installed. Reports screen pixels per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "control/save_by_format.h"
#include "control/settings.h"
#include "display/video_modes.h"
#include "output/gif_writer.h"
#include "output/lzw_encoder.h"
#include "output/pcx_writer.h"
#include "photo.h"
#include "platform/pcx_toolkit.h"
#include "platform/video.h"
#include "render/render_driver.h"

#ifdef VIRO_BENCH_GIFLIB
#include <gif_lib.h>
#endif

namespace {

// Smooth shading broken up by dither noise, as an error-diffused rendering looks.
uint8_t DitheredPixel(int x, int y, int colors, uint32_t* seed) {
    *seed = *seed * 1103515245u + 12345u;
    double shade = 0.5 + 0.3 * std::sin(x * 0.013 + y * 0.007) + 0.2 * std::cos(y * 0.021);
    int noise = static_cast<int>((*seed >> 16) % 5) - 2;
    int v = static_cast<int>(shade * (colors - 1)) + noise;
    return static_cast<uint8_t>(v < 0 ? 0 : v >= colors ? colors - 1 : v);
}

void PaintScreen(int mode, int colors) {
    PortLogEnable(false);  // as the program runs
    Settings.display_mode = static_cast<int16_t>(mode);
    Settings.expanded_vga = 0;
    SetDisplayMode();
    uint32_t seed = 1;
    for (int y = 0; y < Video.height; ++y)
        for (int x = 0; x < Video.width; ++x) VideoPutPixel(x, y, DitheredPixel(x, y, colors, &seed));
    RenderCursor.x = static_cast<int16_t>(Screen.max_x + 1);
    RenderCursor.row = -1;
}

std::string TempFile(const char* name) { return (std::filesystem::temp_directory_path() / name).string(); }

GifEncoder Encoder;

std::vector<uint8_t> DitheredScreen(int colors) {
    std::vector<uint8_t> pixels(800 * 600);
    uint32_t seed = 1;
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = DitheredPixel(static_cast<int>(i % 800), static_cast<int>(i / 800), colors, &seed);
    return pixels;
}

// The screen of a rendering: the photograph-like picture of 512 x 512 in display mode 9
// (800 x 600 x 256), diffused, with the optimised palette.
std::vector<uint8_t> RenderedScreen() {
    bench::OpenToRender(9, true, bench::WritePhoto(512, 512));
    Settings.optimize_palette = ON;
    RenderPicture();
    std::vector<uint8_t> pixels(800 * 600);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) pixels[static_cast<size_t>(y) * 800 + x] = VideoGetPixel(x, y);
    ClosePicture();
    return pixels;
}

// The stand-in (colours 16 or 256) or, with rendered, the screen of a rendering.
std::vector<uint8_t> BenchScreen(const benchmark::State& state) {
    return state.range(1) != 0 ? RenderedScreen() : DitheredScreen(static_cast<int>(state.range(0)));
}

void Screens(benchmark::internal::Benchmark* b) {
    b->Args({16, 0})->Args({256, 0})->Args({256, 1})->ArgNames({"colours", "rendered"});
}

// The encoder fed a screen row at a time, as the writer feeds it.
void BM_GifEncoder(benchmark::State& state) {
    const int colors = static_cast<int>(state.range(0));
    const int code_size = colors == 256 ? 8 : 4;
    const std::vector<uint8_t> pixels = BenchScreen(state);
    std::FILE* sink = std::fopen("/dev/null", "wb");
    for (auto _ : state) {
        GifStartImage(&Encoder, sink, code_size);
        for (int y = 0; y < 600; ++y) GifAddPixels(&Encoder, &pixels[static_cast<size_t>(y) * 800], 800);
        GifFinishImage(&Encoder);
    }
    std::fclose(sink);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(pixels.size()));
}
BENCHMARK(BM_GifEncoder)->Apply(Screens)->Unit(benchmark::kMillisecond);

#ifdef VIRO_BENCH_GIFLIB
// giflib's encoder on the same screen, a line at a time, its output written to /dev/null.
int WriteToFile(GifFileType* gif, const GifByteType* data, int n) {
    return static_cast<int>(std::fwrite(data, 1, static_cast<size_t>(n), static_cast<std::FILE*>(gif->UserData)));
}

void BM_GiflibEncoder(benchmark::State& state) {
    const int colors = static_cast<int>(state.range(0));
    std::vector<uint8_t> pixels = BenchScreen(state);
    std::FILE* sink = std::fopen("/dev/null", "wb");
    ColorMapObject* map = GifMakeMapObject(colors, nullptr);
    for (auto _ : state) {
        int error = 0;
        GifFileType* gif = EGifOpen(sink, WriteToFile, &error);
        EGifPutScreenDesc(gif, 800, 600, colors == 256 ? 8 : 4, 0, map);
        EGifPutImageDesc(gif, 0, 0, 800, 600, false, nullptr);
        for (int y = 0; y < 600; ++y) EGifPutLine(gif, &pixels[static_cast<size_t>(y) * 800], 800);
        EGifCloseFile(gif, &error);
    }
    GifFreeMapObject(map);
    std::fclose(sink);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(pixels.size()));
}
BENCHMARK(BM_GiflibEncoder)->Apply(Screens)->Unit(benchmark::kMillisecond);
#endif

// The whole writer on display mode 9 (800 x 600 x 256) or 4 (640 x 350 x 16).
void BM_SaveGif(benchmark::State& state) {
    const int mode = static_cast<int>(state.range(0));
    PaintScreen(mode, mode == 9 ? 256 : 16);
    const std::string file = TempFile("viro_bench.gif");
    const OutputPicture picture = RenderedPicture(file.c_str());
    for (auto _ : state) SaveGif(picture);
    state.SetItemsProcessed(state.iterations() * (Screen.max_x + 1) * (Screen.max_y + 1));
    std::remove(file.c_str());
}
BENCHMARK(BM_SaveGif)->Arg(9)->Arg(4)->Unit(benchmark::kMillisecond);

// The PCX encoder on a window of the adapter: 256 colours in one plane, 16 in four.
void BM_PcxSaveWindow(benchmark::State& state) {
    const int mode = static_cast<int>(state.range(0));
    PaintScreen(mode, mode == 9 ? 256 : 16);
    PcxSetDisplay(mode == 9 ? 21 : 5);
    const std::string file = TempFile("viro_bench.pcx");
    for (auto _ : state) PcxSaveWindow(file.c_str(), 0, 0, Screen.max_x, Screen.max_y, 0);
    state.SetItemsProcessed(state.iterations() * (Screen.max_x + 1) * (Screen.max_y + 1));
    std::remove(file.c_str());
}
BENCHMARK(BM_PcxSaveWindow)->Arg(9)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace
