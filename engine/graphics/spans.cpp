// The span primitives, and the choice of the pixel loops that they and the
// rasterizer run: raster_plain.cpp, raster_sse2.cpp or raster_avx2.cpp.
#include "engine/graphics/spans.h"

#include "engine/graphics/raster_pixels.h"

namespace engine {

namespace {
// Read again at each chosenLoops call, so a new limit holds from the next span on.
PixelLoops g_widest = PixelLoops::Avx2;
}  // namespace

namespace raster {

const PixelLoopSet& chosenLoops() {
#if defined(BV_RASTER_AVX2)
    // A static, so the CPU is asked only once.
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2 && g_widest == PixelLoops::Avx2) return kAvx2Loops;
#endif
#if defined(__SSE2__)
    // Tested against Plain, not for Sse2, so that a limit of Avx2 also lands here when the CPU or
    // the build lacks AVX2.
    if (g_widest != PixelLoops::Plain) return kSse2Loops;
#endif
    return kPlainLoops;
}

}  // namespace raster

Modulation Modulation::of(Color3B tint, float alpha) {
    Modulation m;
    // The default factors are all 255, so isIdentity holds for an untinted opaque draw.
    if (alpha >= 1.0f && tint == Color3B::white()) return m;
    const float a = alpha > 0.0f ? std::min(alpha, 1.0f) : 0.0f;  // NaN counts as 0
    // With tint.r 200 and alpha 0.5, m.r is 100 and m.a is lround(127.5) = 128.
    m.r = static_cast<uint16_t>(std::lround(tint.r * a));
    m.g = static_cast<uint16_t>(std::lround(tint.g * a));
    m.b = static_cast<uint16_t>(std::lround(tint.b * a));
    m.a = static_cast<uint16_t>(std::lround(255.0f * a));
    return m;
}

void limitPixelLoops(PixelLoops widest) { g_widest = widest; }

PixelLoops activePixelLoops() {
    // A build with neither SSE2 nor AVX2 never reads the pointer.
    [[maybe_unused]] const raster::PixelLoopSet* active = &raster::chosenLoops();
#if defined(BV_RASTER_AVX2)
    if (active == &raster::kAvx2Loops) return PixelLoops::Avx2;
#endif
#if defined(__SSE2__)
    if (active == &raster::kSse2Loops) return PixelLoops::Sse2;
#endif
    return PixelLoops::Plain;
}

// ---------------------------------------------------------------- spans

namespace span {

void copy(PixelWord* dst, const PixelWord* src, int n) {
    // A negative n cast to size_t would become a huge length.
    if (n > 0) memcpy(dst, src, static_cast<size_t>(n) * sizeof(PixelWord));
}

void blend(PixelWord* dst, const PixelWord* src, int n) { raster::chosenLoops().blend(dst, src, n); }

void blendModulated(PixelWord* dst, const PixelWord* src, int n, Modulation mod) {
    raster::chosenLoops().blendModulated(dst, src, n, mod);
}

void fill(PixelWord* dst, PixelWord color, int n) { std::fill(dst, dst + std::max(n, 0), color); }

void blendColor(PixelWord* dst, PixelWord color, int n) {
    const uint32_t a = color >> 24;
    // An opaque colour hides dst entirely, so the span needs no reads of it.
    if (a == 255) return fill(dst, color, n);
    if (a == 0) return;
    raster::chosenLoops().blendColor(dst, color, n);
}

bool premultiply(uint8_t* rgba, size_t n) { return raster::chosenLoops().premultiply(rgba, n); }

}  // namespace span

}  // namespace engine
