// The rasterizer's geometry: which pixels a draw covers and which texels they
// take, set up once per draw and handed to the pixel loops of the widest
// instruction set allowed (spans.cpp picks them).
#include "engine/graphics/raster.h"

#include "engine/graphics/raster_pixels.h"
#include "engine/graphics/texture.h"

namespace engine {

using raster::Affine;
using raster::AxisJob;
using raster::ceilToInt;
using raster::firstCentre;
using raster::floorToInt;
using raster::LineJob;
using raster::Mode;
using raster::nearFixed;
using raster::PixelLoopSet;
using raster::Region;
using raster::TexelWord;
using raster::toFixed;

namespace {

bool finiteAffine(const AffineTransform& m) {
    return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
           std::isfinite(m.tx) && std::isfinite(m.ty);
}

bool invert(const AffineTransform& m, Affine& out) {
    const double det = static_cast<double>(m.a) * m.d - static_cast<double>(m.b) * m.c;
    if (!(std::abs(det) > 1e-12)) return false;
    const double id = 1.0 / det;
    out.a = m.d * id;
    out.b = -m.b * id;
    out.c = -m.c * id;
    out.d = m.a * id;
    out.tx = (static_cast<double>(m.c) * m.ty - static_cast<double>(m.d) * m.tx) * id;
    out.ty = (static_cast<double>(m.b) * m.tx - static_cast<double>(m.a) * m.ty) * id;
    return std::isfinite(out.a) && std::isfinite(out.b) && std::isfinite(out.c) && std::isfinite(out.d) &&
           std::isfinite(out.tx) && std::isfinite(out.ty);
}

// Whether m keeps the region's edges on pixel axes to well under a pixel's
// 1/256 (rotations of exactly 0 or 180 degrees, flips, any scale).
bool isAxisAligned(const AffineTransform& m, const Region& r) {
    return std::abs(m.b) * (r.x1 - r.x0) < 1.0 / 256 && std::abs(m.c) * (r.y1 - r.y0) < 1.0 / 256;
}

// Pixel columns [i0, i1) and rows [j0, j1) whose centres fall in the region
// under an axis-aligned m, clipped to the framebuffer.
struct PixelBox {
    int i0, i1, j0, j1;
    bool empty() const { return i0 >= i1 || j0 >= j1; }
};

PixelBox axisBox(const AffineTransform& m, const Region& r, int width, int height) {
    double px0 = m.a * r.x0 + m.tx, px1 = m.a * r.x1 + m.tx;
    double py0 = m.d * r.y0 + m.ty, py1 = m.d * r.y1 + m.ty;
    if (px0 > px1) std::swap(px0, px1);
    if (py0 > py1) std::swap(py0, py1);
    PixelBox box{firstCentre(px0, width), firstCentre(px1, width), firstCentre(py0, height), firstCentre(py1, height)};
    box.i0 = std::max(box.i0, 0);
    box.j0 = std::max(box.j0, 0);
    box.i1 = std::min(box.i1, width);
    box.j1 = std::min(box.j1, height);
    return box;
}

template <Mode mode>
void drawTextureAs(Framebuffer& fb, const Texture& texture, const Rect& texels, const AffineTransform& m,
                   Modulation mod, std::vector<int32_t>& columns, std::vector<ColumnRun>& runs) {
    const int tw = texture.getPixelsWide(), th = texture.getPixelsHigh();
    if (fb.empty() || tw <= 0 || th <= 0 || mod.a == 0 || !finiteAffine(m)) return;
    // Only the part inside the texture draws; the map stays the same.
    const Region r{std::max<double>(texels.minX(), 0), std::max<double>(texels.minY(), 0),
                   std::min<double>(texels.maxX(), tw), std::min<double>(texels.maxY(), th)};
    if (!(r.x0 < r.x1 && r.y0 < r.y1)) return;
    // Sampling limits, inclusive, inside the texture.
    const int sx0 = static_cast<int>(floorToInt(r.x0)), sx1 = static_cast<int>(ceilToInt(r.x1)) - 1;
    const int sy0 = static_cast<int>(floorToInt(r.y0)), sy1 = static_cast<int>(ceilToInt(r.y1)) - 1;
    const TexelWord* tex = reinterpret_cast<const TexelWord*>(texture.data());
    const int width = fb.width(), height = fb.height();
    const PixelLoopSet& with = raster::chosenLoops();

    if (isAxisAligned(m, r)) {
        if (m.a == 0 || m.d == 0) return;
        const PixelBox box = axisBox(m, r, width, height);
        if (box.empty()) return;
        const int n = box.i1 - box.i0;
        // Unscaled draws (the common case) need no division.
        const double ia = m.a == 1 || m.a == -1 ? m.a : 1.0 / m.a;
        const double id = m.d == 1 || m.d == -1 ? m.d : 1.0 / m.d;
        // Texel column per pixel column, shared by every row; texel row stepped per pixel row.
        // Texel coordinates of pixel centres inside the box lie in the texture: no saturation needed.
        const int64_t start = nearFixed((box.i0 + 0.5 - m.tx) * ia), step = toFixed(ia);
        // Filled field by field: an aggregate initializer here costs a memset per draw.
        AxisJob job;
        job.dst = fb.row(box.j0) + box.i0;
        job.dstStride = static_cast<size_t>(width);
        job.tex = tex;
        job.tw = tw;
        job.rows = box.j1 - box.j0;
        job.n = n;
        job.rowPos = nearFixed((box.j0 + 0.5 - m.ty) * id);
        job.rowStep = toFixed(id);
        job.sy0 = sy0;
        job.sy1 = sy1;
        job.first = start >> 16;
        job.columns = nullptr;
        job.runs = nullptr;
        job.runCount = 0;
        if (!(step == 65536 && job.first >= sx0 && job.first + n - 1 <= sx1)) {
            columns.resize(static_cast<size_t>(n));
            int64_t pos = start;
            for (int k = 0; k < n; ++k, pos += step)
                columns[k] = static_cast<int32_t>(std::clamp<int64_t>(pos >> 16, sx0, sx1));
            job.columns = columns.data();
            // Runs of eight pixels and more on average pay for themselves.
            runs.clear();
            for (int k = 0; k < n && static_cast<int>(runs.size()) * 8 <= n;) {
                int end = k + 1;
                while (end < n && columns[end] == columns[end - 1] + 1) ++end;
                runs.push_back({k, columns[k], end - k});
                k = end;
            }
            if (static_cast<int>(runs.size()) * 8 <= n) {
                job.runs = runs.data();
                job.runCount = static_cast<int>(runs.size());
            }
        }
        return with.axisRows[static_cast<int>(mode)](job, mod);
    }

    raster::RotatedDraw draw{&fb, &m, r, {}, {}};
    if (!invert(m, draw.inv)) return;
    draw.line =
        LineJob{tex, tw, toFixed(draw.inv.a), toFixed(draw.inv.b), sx0, sx1, sy0, sy1, tw <= 32767 && th <= 32767};
    with.rotated[static_cast<int>(mode)](draw, mod);
}

// Fills the pixels whose centres the region, placed by m, covers with a
// premultiplied colour blended over them (what fillRect draws, and what a
// picture of one colour draws).
void fillRegion(Framebuffer& fb, const Region& r, const AffineTransform& m, PixelWord premultiplied) {
    if (fb.empty() || !finiteAffine(m) || !(r.x0 < r.x1 && r.y0 < r.y1)) return;
    const int width = fb.width(), height = fb.height();
    if (isAxisAligned(m, r)) {
        const PixelBox box = axisBox(m, r, width, height);
        for (int j = box.j0; !box.empty() && j < box.j1; ++j)
            span::blendColor(fb.row(j) + box.i0, premultiplied, box.i1 - box.i0);
        return;
    }
    Affine inv;
    if (!invert(m, inv)) return;
    raster::forEachSpan(m, r, width, height, inv, [&](int j, int i0, int n, double, double) {
        span::blendColor(fb.row(j) + i0, premultiplied, n);
    });
}

}  // namespace

// ---------------------------------------------------------------- quads

void Rasterizer::drawTexture(Framebuffer& fb, const Texture& texture, const Rect& texels,
                             const AffineTransform& texelToPixel, Modulation mod) {
    if (texture.isUniform()) {
        // The pixels the texels would draw (those inside the texture), each given
        // the one colour as a texel would be blended: modulated, then over.
        const int tw = texture.getPixelsWide(), th = texture.getPixelsHigh();
        if (tw <= 0 || th <= 0 || mod.a == 0) return;
        const Region r{std::max<double>(texels.minX(), 0), std::max<double>(texels.minY(), 0),
                       std::min<double>(texels.maxX(), tw), std::min<double>(texels.maxY(), th)};
        // A degenerate axis-aligned map draws nothing, as on the texel path.
        if (isAxisAligned(texelToPixel, r) && (texelToPixel.a == 0 || texelToPixel.d == 0)) return;
        PixelWord color = *reinterpret_cast<const PixelWord*>(texture.data());
        if (!mod.isIdentity()) color = raster::modulatePixel(color, mod);
        if ((color >> 24) == 0) return;
        return fillRegion(fb, r, texelToPixel, color);
    }
    if (!mod.isIdentity())
        drawTextureAs<Mode::Modulate>(fb, texture, texels, texelToPixel, mod, columns_, runs_);
    else if (texture.isOpaque())
        drawTextureAs<Mode::Copy>(fb, texture, texels, texelToPixel, mod, columns_, runs_);
    else
        drawTextureAs<Mode::Blend>(fb, texture, texels, texelToPixel, mod, columns_, runs_);
}

RowSpan Rasterizer::coveredRows(const Framebuffer& fb, const Texture& texture, const Rect& texels,
                                const AffineTransform& m, Modulation mod) {
    if (!texture.isOpaque() || !mod.isIdentity() || fb.empty() || !finiteAffine(m)) return {};
    // The whole texel rectangle must lie inside the texture, or its outside part leaves holes.
    const Region r{texels.minX(), texels.minY(), texels.maxX(), texels.maxY()};
    if (!(r.x0 >= 0 && r.y0 >= 0 && r.x1 <= texture.getPixelsWide() && r.y1 <= texture.getPixelsHigh() && r.x0 < r.x1 &&
          r.y0 < r.y1))
        return {};
    if (!isAxisAligned(m, r) || m.a == 0 || m.d == 0) return {};
    // The draw's own pixel box, unclipped, must span the frame's width.
    double px0 = m.a * r.x0 + m.tx, px1 = m.a * r.x1 + m.tx, py0 = m.d * r.y0 + m.ty, py1 = m.d * r.y1 + m.ty;
    if (px0 > px1) std::swap(px0, px1);
    if (py0 > py1) std::swap(py0, py1);
    if (!(firstCentre(px0, fb.width()) <= 0 && firstCentre(px1, fb.width()) >= fb.width())) return {};
    return {std::max(firstCentre(py0, fb.height()), 0), std::min(firstCentre(py1, fb.height()), fb.height())};
}

RowSpan Rasterizer::touchedRows(const Framebuffer& fb, const Rect& area, const AffineTransform& m) {
    if (fb.empty() || !finiteAffine(m)) return {};  // such a draw draws nothing
    const double cx[4] = {area.minX(), area.maxX(), area.minX(), area.maxX()};
    const double cy[4] = {area.minY(), area.minY(), area.maxY(), area.maxY()};
    double ymin = INFINITY, ymax = -INFINITY;
    for (int k = 0; k < 4; ++k) {
        const double y = m.b * cx[k] + m.d * cy[k] + m.ty;
        ymin = std::min(ymin, y);
        ymax = std::max(ymax, y);
    }
    // A row is drawn only where its centre lies inside the quad (as SpanWalk and
    // axisBox find them); widened by more than the slant an axis-aligned draw
    // may have (axisBox leaves it out).
    constexpr double kSlack = 1.0 / 64;
    return {std::max(firstCentre(ymin - kSlack, fb.height()), 0),
            std::min(firstCentre(ymax + kSlack, fb.height()), fb.height())};
}

void Rasterizer::fillRect(Framebuffer& fb, const Rect& area, const AffineTransform& areaToPixel,
                          PixelWord premultiplied) {
    if ((premultiplied >> 24) == 0) return;
    fillRegion(fb,
               {std::min(area.minX(), area.maxX()), std::min(area.minY(), area.maxY()),
                std::max(area.minX(), area.maxX()), std::max(area.minY(), area.maxY())},
               areaToPixel, premultiplied);
}

}  // namespace engine
