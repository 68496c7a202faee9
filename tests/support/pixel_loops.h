#pragma once
// The rasterizer's pixel loops for tests that run each case with every set
// (AVX2 where the CPU has it, SSE2, plain C++), which must draw the same pixels.
#include <gtest/gtest.h>

#include <string>

#include "engine/graphics/spans.h"

namespace bvtest {

inline auto everyPixelLoopSet() {
    return ::testing::Values(engine::PixelLoops::Avx2, engine::PixelLoops::Sse2, engine::PixelLoops::Plain);
}

inline std::string pixelLoopsName(const ::testing::TestParamInfo<engine::PixelLoops>& info) {
    switch (info.param) {
        case engine::PixelLoops::Avx2:
            return "Widest";
        case engine::PixelLoops::Sse2:
            return "Sse2";
        case engine::PixelLoops::Plain:
            return "Plain";
    }
    return "Unknown";
}

// Limits the loops for as long as it lives; the widest are allowed again afterwards.
class PixelLoopsLimit {
public:
    explicit PixelLoopsLimit(engine::PixelLoops widest) { engine::limitPixelLoops(widest); }
    ~PixelLoopsLimit() { engine::limitPixelLoops(engine::PixelLoops::Avx2); }
    PixelLoopsLimit(const PixelLoopsLimit&) = delete;
    PixelLoopsLimit& operator=(const PixelLoopsLimit&) = delete;
};

}  // namespace bvtest
