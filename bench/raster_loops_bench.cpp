// The rasterizer's pixel loops side by side, plain C++ (the browser build
// without WebAssembly SIMD draws with these), SSE2 (what the browser's SIMD
// program compiles to vector instructions) and AVX2, on the draws of
// raster_draws.h. Each loop set draws the very same pixels; only the time
// differs. bench/web/raster_bench.cpp times the same draws in the browser
// build's two programs.
#include <benchmark/benchmark.h>

#include <string>

#include "raster_draws.h"

using namespace rasterdraws;

namespace {

// Each draw costs the same round after round (the loops' branches depend on
// the texels, not on what is below), so the frame is drawn over as it is.
void drawWith(benchmark::State& state, PixelLoops loops, Draw draw) {
    limitPixelLoops(loops);
    if (activePixelLoops() != loops) {
        state.SkipWithError("this CPU or build lacks these loops");
        limitPixelLoops(PixelLoops::Avx2);
        return;
    }
    Framebuffer fb(kWidth, kHeight);
    Rasterizer r;
    drawOnce(r, fb, Draw::Background);
    for (auto _ : state) {
        drawOnce(r, fb, draw);
        benchmark::DoNotOptimize(fb.data());
        benchmark::ClobberMemory();
    }
    limitPixelLoops(PixelLoops::Avx2);
}

}  // namespace

int main(int argc, char** argv) {
    packFolder() = std::string(BV_BINARY_DIR) + "/assets";
    const std::pair<const char*, PixelLoops> sets[] = {
        {"plain", PixelLoops::Plain}, {"sse2", PixelLoops::Sse2}, {"avx2", PixelLoops::Avx2}};
    for (const auto& [drawName, draw] : kDraws)
        for (const auto& [setName, loops] : sets)
            benchmark::RegisterBenchmark((std::string("BM_") + drawName + "/" + setName).c_str(), drawWith, loops, draw)
                ->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
