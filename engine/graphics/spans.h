#pragma once
// Runs of premultiplied pixels: copied, blended, modulated, filled, and
// straight-alpha pixels premultiplied. What the rasterizer draws with, and
// what pictures are premultiplied with when they are decoded. Each runs the
// widest pixel loops allowed.
#include <cstddef>
#include <cstdint>

#include "engine/core/geometry.h"
#include "engine/graphics/framebuffer.h"

namespace engine {

// What a textured draw multiplies each texel by: per-channel factors 0..255
// (255 keeps the channel). Colour factors are tint times alpha, so that the
// result stays premultiplied.
struct Modulation {
    uint16_t r = 255, g = 255, b = 255, a = 255;
    // The factors for a colour tint and an opacity 0..1.
    static Modulation of(Color3B tint, float alpha);
    bool isIdentity() const { return r == 255 && g == 255 && b == 255 && a == 255; }
};

// The rasterizer's pixel loops, narrowest first: plain C++ (any CPU, and all a
// build without SSE2 has, such as the browser's), SSE2 (every x86-64) and AVX2.
// Every set draws the very same pixels.
enum class PixelLoops { Plain, Sse2, Avx2 };
// Draws run the widest loops the CPU and the build have, up to `widest` (Avx2
// by default). Tests set a narrower limit to check each set on one machine.
void limitPixelLoops(PixelLoops widest);
// The loops draws run now.
PixelLoops activePixelLoops();

namespace span {
// dst = src (opaque copy).
void copy(PixelWord* dst, const PixelWord* src, int n);
// dst = src + dst * (1 - src alpha); src premultiplied.
void blend(PixelWord* dst, const PixelWord* src, int n);
// src is multiplied by mod, then blended (or copied where the result is opaque).
void blendModulated(PixelWord* dst, const PixelWord* src, int n, Modulation mod);
// dst = colour.
void fill(PixelWord* dst, PixelWord color, int n);
// dst = colour + dst * (1 - colour alpha).
void blendColor(PixelWord* dst, PixelWord color, int n);
// Multiplies the colour of n straight-alpha RGBA pixels (bytes in memory order)
// by their alpha, in place, rounded as blending rounds. True when every alpha is 255.
bool premultiply(uint8_t* rgba, size_t n);
}  // namespace span

}  // namespace engine
