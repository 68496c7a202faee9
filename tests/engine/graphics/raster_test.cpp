// The span primitives against the exact blend formula, over every run length
// the vector code splits into groups and tails.
#include "engine/graphics/raster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/pixel_loops.h"

using namespace engine;

namespace {

uint8_t channel(PixelWord p, int c) { return static_cast<uint8_t>(p >> (8 * c)); }

// round(x / 255), the reference for every 8-bit multiply.
uint32_t exactDiv255(uint32_t x) { return static_cast<uint32_t>(std::lround(x / 255.0)); }

PixelWord over(PixelWord d, PixelWord s) {
    PixelWord out = 0;
    for (int c = 0; c < 4; ++c) out |= (channel(s, c) + exactDiv255(channel(d, c) * (255u - channel(s, 3)))) << (8 * c);
    return out;
}

PixelWord modulated(PixelWord s, Modulation m) {
    const uint16_t f[4] = {m.r, m.g, m.b, m.a};
    PixelWord out = 0;
    for (int c = 0; c < 4; ++c) out |= exactDiv255(channel(s, c) * f[c]) << (8 * c);
    return out;
}

// Valid premultiplied pixels, with runs of opaque and clear ones mixed in so
// that the whole-group shortcuts are taken and skipped.
std::vector<PixelWord> sources(size_t n, uint32_t seed) {
    std::vector<PixelWord> out;
    const size_t offset = seed % 4;
    for (size_t i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        // Groups of four: opaque, clear, then two of anything.
        const size_t group = (i / 4 + offset) % 4;
        uint8_t a = group == 0 ? 255 : group == 1 ? 0 : static_cast<uint8_t>(seed >> 8);
        auto below = [&](uint32_t s) { return static_cast<uint8_t>(s % (a + 1u)); };
        out.push_back(packPixel(below(seed >> 3), below(seed >> 11), below(seed >> 19), a));
    }
    return out;
}

std::vector<PixelWord> destinations(size_t n, uint32_t seed) {
    std::vector<PixelWord> out;
    for (size_t i = 0; i < n; ++i) {
        seed = seed * 69069u + 1u;
        out.push_back(seed | 0xFF000000u);
    }
    return out;
}

// Each case runs with every set of pixel loops (AVX2 where the CPU has it, SSE2, plain C++).
class SpanTest : public ::testing::TestWithParam<PixelLoops> {
protected:
    bvtest::PixelLoopsLimit loops{GetParam()};
};

TEST_P(SpanTest, BlendIsExactForEveryRunLength) {
    for (int n = 0; n <= 35; ++n) {
        for (uint32_t seed : {1u, 77u, 4242u}) {
            auto src = sources(static_cast<size_t>(n), seed);
            auto dst = destinations(static_cast<size_t>(n), seed + 5);
            auto want = dst;
            for (int i = 0; i < n; ++i) want[i] = over(dst[i], src[i]);
            span::blend(dst.data(), src.data(), n);
            ASSERT_EQ(dst, want) << "n = " << n << ", seed " << seed;
        }
    }
}

TEST_P(SpanTest, ModulatedBlendMultipliesEachChannelFirst) {
    const Modulation mods[] = {Modulation::of({255, 255, 255}, 0.5f), Modulation::of({255, 0, 128}, 1.0f),
                               Modulation::of({10, 200, 255}, 0.8f), Modulation::of({255, 255, 255}, 1.0f)};
    for (const Modulation& m : mods)
        for (int n : {1, 3, 4, 7, 16, 33}) {
            auto src = sources(static_cast<size_t>(n), 9u + n);
            auto dst = destinations(static_cast<size_t>(n), 3u * n);
            auto want = dst;
            for (int i = 0; i < n; ++i) want[i] = over(dst[i], modulated(src[i], m));
            span::blendModulated(dst.data(), src.data(), n, m);
            ASSERT_EQ(dst, want) << "n = " << n << ", mod " << m.r << "," << m.g << "," << m.b << "," << m.a;
        }
}

TEST_P(SpanTest, ColourBlendAndFill) {
    for (PixelWord color : {packPixel(100, 50, 0, 128), packPixel(0, 0, 0, 255), packPixel(3, 2, 1, 7), 0u}) {
        for (int n : {1, 5, 8, 21}) {
            auto dst = destinations(static_cast<size_t>(n), 11u + n);
            auto want = dst;
            for (int i = 0; i < n; ++i) want[i] = over(dst[i], color);
            span::blendColor(dst.data(), color, n);
            ASSERT_EQ(dst, want) << "n = " << n << ", colour " << std::hex << color;
        }
    }
    std::vector<PixelWord> row(6, 1);
    span::fill(row.data() + 1, 0xABCDEF01u, 4);
    EXPECT_EQ(row, (std::vector<PixelWord>{1, 0xABCDEF01u, 0xABCDEF01u, 0xABCDEF01u, 0xABCDEF01u, 1}));
}

TEST_P(SpanTest, ModulationKeepsColoursPremultiplied) {
    // Tint and opacity both scale the colour channels, opacity alone the alpha.
    Modulation m = Modulation::of({255, 128, 0}, 0.5f);
    EXPECT_EQ(m.r, 128);
    EXPECT_EQ(m.g, 64);
    EXPECT_EQ(m.b, 0);
    EXPECT_EQ(m.a, 128);
    EXPECT_TRUE(Modulation::of({255, 255, 255}, 1.0f).isIdentity());
    EXPECT_EQ(Modulation::of({255, 255, 255}, NAN).a, 0);
    EXPECT_EQ(Modulation::of({255, 255, 255}, 7.0f).a, 255);
}

INSTANTIATE_TEST_SUITE_P(PixelLoops, SpanTest, bvtest::everyPixelLoopSet(), bvtest::pixelLoopsName);

}  // namespace
