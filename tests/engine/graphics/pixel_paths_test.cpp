// The rasterizer's vector loops (SSE2, and AVX2 where the CPU has it) draw
// the same pixels as its plain C++ loops, which are all the browser build has:
// tests/raster_plain draws the same cases with the plain loops only.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/graphics/raster.h"
#include "support/pixel_loops.h"
#include "support/raster_cases.h"
#include "support/temp_dir.h"

namespace {

struct Picture {
    std::string name;
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
};

uint32_t get32(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
           static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// What the plain loops drew, read back from the probe's file.
std::vector<Picture> plainPictures(const std::string& file) {
    const std::string command = std::string(BV_RASTER_PLAIN_PROBE) + " " + file;
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<Picture> pictures;
    for (size_t at = 0; at + 4 <= b.size();) {
        Picture p;
        const uint32_t n = get32(b, at);
        p.name.assign(b.begin() + static_cast<long>(at) + 4, b.begin() + static_cast<long>(at + 4 + n));
        at += 4 + n;
        p.width = static_cast<int>(get32(b, at));
        p.height = static_cast<int>(get32(b, at + 4));
        at += 8;
        const size_t size = static_cast<size_t>(p.width) * p.height * 4;
        if (at + size > b.size()) break;
        p.pixels.assign(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + size));
        at += size;
        pictures.push_back(std::move(p));
    }
    return pictures;
}

// "" when equal, else where they first differ.
std::string difference(const Picture& plain, const engine::Framebuffer& fb) {
    if (plain.width != fb.width() || plain.height != fb.height()) return "the sizes differ";
    int count = 0;
    std::string first;
    for (int y = 0; y < fb.height(); ++y)
        for (int x = 0; x < fb.width(); ++x) {
            const uint8_t* a = plain.pixels.data() + (static_cast<size_t>(y) * fb.width() + x) * 4;
            const uint8_t* b = fb.data() + (static_cast<size_t>(y) * fb.width() + x) * 4;
            if (std::equal(a, a + 4, b)) continue;
            if (count++ == 0) {
                char text[160];
                snprintf(text, sizeof text, "first at (%d, %d): plain (%d,%d,%d,%d), vector (%d,%d,%d,%d)", x, y, a[0],
                         a[1], a[2], a[3], b[0], b[1], b[2], b[3]);
                first = text;
            }
        }
    return count ? std::to_string(count) + " pixels differ, " + first : "";
}

// Each set of loops this build has, the plain ones chosen at run time included,
// against the loops of a build without SSE2.
class PixelPathsTest : public ::testing::TestWithParam<engine::PixelLoops> {
protected:
    bvtest::PixelLoopsLimit loops{GetParam()};
};

TEST_P(PixelPathsTest, ThePlainLoopsDrawWhatTheVectorLoopsDraw) {
    bvtest::TempDir dir;
    const std::vector<Picture> plain = plainPictures(dir.path() + "/plain.bin");
    const auto& cases = rastercases::all();
    ASSERT_EQ(plain.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        ASSERT_EQ(plain[i].name, cases[i].name);
        EXPECT_EQ(difference(plain[i], rastercases::render(cases[i])), "") << cases[i].name;
    }
}

INSTANTIATE_TEST_SUITE_P(PixelLoops, PixelPathsTest, bvtest::everyPixelLoopSet(), bvtest::pixelLoopsName);

}  // namespace
