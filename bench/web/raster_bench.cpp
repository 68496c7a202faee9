// The draws of bench/raster_draws.h timed in the browser build's programs,
// run by Node.js (make web-raster-bench): built once with the plain C++ pixel
// loops and once with WebAssembly SIMD, as the page loads one or the other.
// Prints each draw's median time over rounds of about 20 ms.
//   node raster_bench_plain.js [PACK]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "../raster_draws.h"

using namespace rasterdraws;

namespace {

double medianMicros(Draw draw) {
    Framebuffer fb(kWidth, kHeight);
    Rasterizer r;
    drawOnce(r, fb, Draw::Background);
    using Clock = std::chrono::steady_clock;
    // Enough draws a round for about 20 ms, from a first timed draw.
    const auto t0 = Clock::now();
    drawOnce(r, fb, draw);
    const double once = std::chrono::duration<double>(Clock::now() - t0).count();
    const int perRound = std::max(1, static_cast<int>(0.02 / std::max(once, 1e-7)));
    std::vector<double> rounds;
    for (int k = 0; k < 15; ++k) {
        const auto start = Clock::now();
        for (int i = 0; i < perRound; ++i) drawOnce(r, fb, draw);
        rounds.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count() / perRound);
    }
    std::sort(rounds.begin(), rounds.end());
    return rounds[rounds.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    packFolder() = argc > 1 ? argv[1] : BV_BENCH_PACK;
    printf("%s loops\n", activePixelLoops() == PixelLoops::Plain ? "plain" : "SIMD (SSE2)");
    for (const NamedDraw& d : kDraws) printf("  %-18s %8.1f us\n", d.name, medianMicros(d.draw));
    return 0;
}
