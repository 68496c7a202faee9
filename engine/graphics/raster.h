#pragma once
// The rasterizer: fills and textures parallelograms in a Framebuffer with
// premultiplied alpha. Coordinates here are framebuffer pixels (origin top
// left, y down); the renderer maps design space onto them.
#include <cstdint>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/graphics/framebuffer.h"

namespace engine {

class Texture;

// What a textured draw multiplies each texel by: per-channel factors 0..255
// (255 keeps the channel). Colour factors are tint times alpha, so that the
// result stays premultiplied.
struct Modulation {
    uint16_t r = 255, g = 255, b = 255, a = 255;
    // The factors for a colour tint and an opacity 0..1.
    static Modulation of(Color3B tint, float alpha);
    bool isIdentity() const { return r == 255 && g == 255 && b == 255 && a == 255; }
};

// Framebuffer rows [first, last).
struct RowSpan {
    int first = 0, last = 0;
    bool empty() const { return first >= last; }
};

// Pixels [at, at + length) of a scaled draw's row take texels [column,
// column + length) of a texture row (the rasterizer's scratch).
struct ColumnRun {
    int32_t at, column, length;
};

// Draws into framebuffers; holds scratch rows so that a frame allocates nothing
// once warmed up. One rasterizer per thread.
class Rasterizer {
public:
    // Draws the texel rectangle `texels` (texture pixels, origin top left) of the
    // texture through texelToPixel (texel space to framebuffer pixels). A pixel is
    // drawn when its centre maps inside the rectangle; texels are sampled nearest.
    // Parts of the rectangle outside the texture draw nothing.
    void drawTexture(Framebuffer& fb, const Texture& texture, const Rect& texels, const AffineTransform& texelToPixel,
                     Modulation mod);
    // The rows that drawTexture with these arguments overwrites across the whole
    // width of fb with opaque texels (what is drawn there before it, and
    // clearing them, can be skipped); empty when it overwrites no whole row.
    static RowSpan coveredRows(const Framebuffer& fb, const Texture& texture, const Rect& texels,
                               const AffineTransform& texelToPixel, Modulation mod);
    // The rows of fb that a draw of `area` (texels, or a rectangle's own space)
    // placed by areaToPixel can touch at most; empty when it touches none.
    static RowSpan touchedRows(const Framebuffer& fb, const Rect& area, const AffineTransform& areaToPixel);
    // Fills the rectangle `area` (any space) placed by areaToPixel with a
    // premultiplied colour.
    void fillRect(Framebuffer& fb, const Rect& area, const AffineTransform& areaToPixel, PixelWord premultiplied);

private:
    std::vector<int32_t> columns_;  // texel column per framebuffer column (axis-aligned draws)
    std::vector<ColumnRun> runs_;   // the same as runs of consecutive texels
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

// Span primitives (exposed for the benchmarks' floor measurements and tests).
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
