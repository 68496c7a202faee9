#pragma once
// The rasterizer: fills and textures parallelograms in a Framebuffer with
// premultiplied alpha. Coordinates here are framebuffer pixels (origin top
// left, y down); the renderer maps design space onto them.
#include <cstdint>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/graphics/framebuffer.h"
#include "engine/graphics/spans.h"

namespace engine {

class Texture;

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

// Draws into framebuffers, through the runs of pixels of spans.h; holds
// scratch rows so that a frame allocates nothing once warmed up. One
// rasterizer per thread.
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

}  // namespace engine
