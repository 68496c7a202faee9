// Every PNG colour type, bit depth and interlacing arrives as the same 8-bit
// RGBA, and a premultiplying decode (what textures use) rounds exactly as
// blending does, on both vector widths.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/graphics/image.h"
#include "engine/graphics/raster.h"
#include "support/pixel_loops.h"
#include "support/temp_dir.h"

using namespace engine;

namespace {

constexpr int kW = 37, kH = 11;  // odd sizes: every Adam7 pass is partial

// The RGBA every case must decode to at (x, y).
std::array<uint8_t, 4> expected(int x, int y, int type) {
    const auto v = static_cast<uint8_t>((x * 7 + y * 23) & 0xFF);
    const auto a = static_cast<uint8_t>((x * 31 + y * 5) & 0xFF);
    switch (type) {
        case PNG_COLOR_TYPE_GRAY:
            return {v, v, v, 255};
        case PNG_COLOR_TYPE_GRAY_ALPHA:
            return {v, v, v, a};
        case PNG_COLOR_TYPE_RGB:
            return {v, static_cast<uint8_t>(255 - v), static_cast<uint8_t>(v / 2), 255};
        case PNG_COLOR_TYPE_PALETTE: {
            const int i = (x + y) % 4;
            return {static_cast<uint8_t>(i * 60), static_cast<uint8_t>(200 - i * 40), 9, static_cast<uint8_t>(i * 85)};
        }
        default:
            return {v, static_cast<uint8_t>(255 - v), static_cast<uint8_t>(v / 2), a};
    }
}

struct Format {
    const char* name;
    int type;
    int depth;
    int interlace;
};

// Writes the case with libpng's own writer.
bool writeCase(const std::string& path, const Format& f) {
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, kW, kH, f.depth, f.type, f.interlace, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (f.type == PNG_COLOR_TYPE_PALETTE) {
        png_color palette[4];
        png_byte alpha[4];
        for (int i = 0; i < 4; ++i) {
            auto c = expected(i, 0, PNG_COLOR_TYPE_PALETTE);
            palette[i] = {c[0], c[1], c[2]};
            alpha[i] = c[3];
        }
        png_set_PLTE(png, info, palette, 4);
        png_set_tRNS(png, info, alpha, 4, nullptr);
    }
    png_write_info(png, info);
    const int channels = f.type == PNG_COLOR_TYPE_GRAY         ? 1
                         : f.type == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                         : f.type == PNG_COLOR_TYPE_RGB        ? 3
                         : f.type == PNG_COLOR_TYPE_PALETTE    ? 1
                                                               : 4;
    const int bytesPer = f.depth == 16 ? 2 : 1;
    std::vector<png_byte> rows(static_cast<size_t>(kW) * channels * bytesPer * kH);
    std::vector<png_bytep> pointers;
    for (int y = 0; y < kH; ++y) {
        png_bytep row = rows.data() + static_cast<size_t>(y) * kW * channels * bytesPer;
        pointers.push_back(row);
        for (int x = 0; x < kW; ++x) {
            auto c = expected(x, y, f.type);
            for (int k = 0; k < channels; ++k) {
                uint8_t v = f.type == PNG_COLOR_TYPE_PALETTE                ? static_cast<uint8_t>((x + y) % 4)
                            : f.type == PNG_COLOR_TYPE_GRAY_ALPHA && k == 1 ? c[3]
                                                                            : c[k];
                if (bytesPer == 2) {
                    row[(x * channels + k) * 2] = v;  // v * 257: scales back to v exactly
                    row[(x * channels + k) * 2 + 1] = v;
                } else {
                    row[x * channels + k] = v;
                }
            }
        }
    }
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return fclose(file) == 0;
}

TEST(ImageFormatsTest, EveryColourTypeDepthAndInterlacingDecodesToTheSameRgba) {
    const Format formats[] = {
        {"gray 8", PNG_COLOR_TYPE_GRAY, 8, PNG_INTERLACE_NONE},
        {"gray and alpha 8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, PNG_INTERLACE_NONE},
        {"rgb 8", PNG_COLOR_TYPE_RGB, 8, PNG_INTERLACE_NONE},
        {"rgba 8", PNG_COLOR_TYPE_RGB_ALPHA, 8, PNG_INTERLACE_NONE},
        {"rgba 16", PNG_COLOR_TYPE_RGB_ALPHA, 16, PNG_INTERLACE_NONE},
        {"rgb 16 interlaced", PNG_COLOR_TYPE_RGB, 16, PNG_INTERLACE_ADAM7},
        {"palette with transparency", PNG_COLOR_TYPE_PALETTE, 8, PNG_INTERLACE_NONE},
        {"rgba 8 interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 8, PNG_INTERLACE_ADAM7},
    };
    bvtest::TempDir dir;
    for (const Format& f : formats) {
        SCOPED_TRACE(f.name);
        const std::string path = dir.path() + "/case.png";
        ASSERT_TRUE(writeCase(path, f));
        for (bool premultiply : {false, true}) {
            Image image;
            std::string error;
            ASSERT_TRUE(decodePngFile(path, image, error, {.premultiply = premultiply})) << error;
            ASSERT_EQ(image.width, kW);
            ASSERT_EQ(image.height, kH);
            bool opaque = true;
            int wrong = 0;
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) {
                    auto want = expected(x, y, f.type);
                    opaque = opaque && want[3] == 255;
                    if (premultiply)
                        for (int k = 0; k < 3; ++k) want[k] = static_cast<uint8_t>((want[k] * want[3] + 127) / 255);
                    const uint8_t* got = &image.pixels[(static_cast<size_t>(y) * kW + x) * 4];
                    if (!std::equal(want.begin(), want.end(), got) && wrong++ < 3) {
                        ADD_FAILURE() << "pixel " << x << "," << y << (premultiply ? " premultiplied" : "");
                    }
                }
            EXPECT_EQ(wrong, 0);
            EXPECT_EQ(image.premultiplied, premultiply);
            if (premultiply) {
                EXPECT_EQ(image.opaque, opaque);
            }
        }
    }
}

// Every colour and alpha, at every offset of a run (the vector bodies and their tails).
TEST(ImageFormatsTest, PremultiplyRoundsLikeBlendingOnEveryVectorWidth) {
    std::vector<uint8_t> straight;
    for (int a = 0; a < 256; ++a)
        for (int c = 0; c < 256; ++c)
            straight.insert(straight.end(), {static_cast<uint8_t>(c), static_cast<uint8_t>(255 - c),
                                             static_cast<uint8_t>(c ^ 0x5A), static_cast<uint8_t>(a)});
    for (PixelLoops loops : {PixelLoops::Avx2, PixelLoops::Sse2, PixelLoops::Plain}) {
        SCOPED_TRACE(static_cast<int>(loops));
        const bvtest::PixelLoopsLimit limit(loops);
        for (size_t start : {0u, 1u, 3u}) {
            std::vector<uint8_t> px(straight.begin() + static_cast<long>(start * 4), straight.end());
            const size_t n = px.size() / 4;
            EXPECT_FALSE(span::premultiply(px.data(), n));
            int wrong = 0;
            for (size_t i = 0; i < px.size(); ++i) {
                const unsigned v = straight[start * 4 + i], a = straight[start * 4 + (i | 3)];
                const unsigned want = (i & 3) == 3 ? v : (v * a + 127) / 255;
                if (px[i] != want && wrong++ < 3)
                    ADD_FAILURE() << "byte " << i << ": " << int(px[i]) << " not " << want;
            }
        }
        std::vector<uint8_t> opaque(4 * 19, 255);
        EXPECT_TRUE(span::premultiply(opaque.data(), 19));
    }
}

}  // namespace
