#pragma once
// The rasterizer's inside, shared by its files: one pixel in plain C++, the
// geometry of a draw, the jobs a draw hands to the pixel loops, and the table
// of loops each instruction set gives (raster_plain.cpp, raster_sse2.cpp,
// raster_avx2.cpp). raster.cpp sets a draw up, spans.cpp picks the table; only
// the rasterizer's own files include this header.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/core/geometry.h"
#include "engine/graphics/framebuffer.h"
#include "engine/graphics/raster.h"

// The AVX2 loops are compiled, with a target attribute, where the compiler
// can, and chosen at run time on CPUs that have AVX2.
#if defined(__x86_64__) && defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
#define BV_RASTER_AVX2 1
#endif

namespace engine::raster {

// Texture bytes are read as whole pixel words.
using TexelWord = uint32_t __attribute__((may_alias));

// ---------------------------------------------------------------- one pixel

// x / 255 rounded, exact for 0 <= x <= 255 * 255.
inline uint32_t div255(uint32_t x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// Premultiplied "over": d * (255 - sa) / 255 + s, two channels per multiply.
inline PixelWord blendPixel(PixelWord d, PixelWord s) {
    const uint32_t ia = 255 - (s >> 24);
    uint32_t rb = (d & 0x00FF00FFu) * ia + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    uint32_t ga = ((d >> 8) & 0x00FF00FFu) * ia + 0x00800080u;
    ga = (ga + ((ga >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
    return s + rb + ga;
}

inline PixelWord modulatePixel(PixelWord s, Modulation m) {
    return div255((s & 0xFF) * m.r) | div255(((s >> 8) & 0xFF) * m.g) << 8 | div255(((s >> 16) & 0xFF) * m.b) << 16 |
           div255((s >> 24) * m.a) << 24;
}

// How sampled texels reach the framebuffer.
enum class Mode { Copy, Blend, Modulate };
constexpr int kModes = 3;

template <Mode mode>
inline void put1(PixelWord* dst, PixelWord s, Modulation mod) {
    if constexpr (mode == Mode::Copy) {
        *dst = s;
        return;
    }
    if constexpr (mode == Mode::Modulate) s = modulatePixel(s, mod);
    const uint32_t a = s >> 24;
    if (a == 255)
        *dst = s;
    else if (a != 0)
        *dst = blendPixel(*dst, s);
}

// Straight-alpha RGBA pixels [i, n) premultiplied in place, as the vector
// loops round; clears opaque if any alpha was below 255.
inline void premultiplyFrom(uint8_t* rgba, size_t i, size_t n, bool& opaque) {
    for (; i < n; ++i) {
        uint8_t* px = rgba + i * 4;
        const uint32_t a = px[3];
        if (a == 255) continue;
        opaque = false;
        for (int c = 0; c < 3; ++c) px[c] = static_cast<uint8_t>(div255(px[c] * a));
    }
}

// ---------------------------------------------------------------- geometry

// floor and ceil for values well inside the int64 range, without a libm call
// (baseline x86-64 has no rounding instruction).
inline int64_t floorToInt(double v) {
    const int64_t i = static_cast<int64_t>(v);
    return i - (v < static_cast<double>(i));
}
inline int64_t ceilToInt(double v) {
    const int64_t i = static_cast<int64_t>(v);
    return i + (v > static_cast<double>(i));
}

// First pixel whose centre (i + 0.5) is at or after v, with v clamped to
// [-1, limit + 1] so that huge or infinite coordinates stay representable.
inline int firstCentre(double v, int limit) {
    if (!(v > -1.0)) return -1;  // also NaN
    if (v > limit + 1.0) return limit + 1;
    return static_cast<int>(ceilToInt(v - 0.5));
}

// 16.16 fixed point, saturated to what texture coordinates can need.
inline int64_t toFixed(double v) {
    v = v * 65536.0 + 0.5;
    if (!(v > -1e15)) return v != v ? 0 : static_cast<int64_t>(-1e15);
    if (v > 1e15) return static_cast<int64_t>(1e15);
    return floorToInt(v);
}

// 16.16 fixed point of a coordinate known to be near the texture (a span's start).
inline int64_t nearFixed(double v) { return floorToInt(v * 65536.0 + 0.5); }

struct Affine {
    double a, b, c, d, tx, ty;
};

// The rectangle [x0, x1) x [y0, y1) of a source space.
struct Region {
    double x0, y0, x1, y1;
};

// The x interval where lo <= p * x + q < hi for one source axis, with the
// division done once per quad: x from (first - q) * scale to (last - q) * scale.
struct AxisLimit {
    bool flat;  // p == 0: the whole row is in or out
    double scale, first, last, lo, hi;
    AxisLimit(double p, double lo_, double hi_)
        : flat(p == 0),
          scale(p != 0 ? 1.0 / p : 0),
          first(p > 0 ? lo_ : hi_),
          last(p > 0 ? hi_ : lo_),
          lo(lo_),
          hi(hi_) {}
    void narrow(double q, double& xl, double& xr) const {
        if (flat) {
            if (!(q >= lo && q < hi)) xr = xl;  // the row misses the region entirely
            return;
        }
        xl = std::max(xl, (first - q) * scale);
        xr = std::min(xr, (last - q) * scale);
    }
};

// The rows of the parallelogram m(r) in a width x height frame: for each
// framebuffer row it crosses, the run of pixels whose centres map inside r.
// Only the bounding rows are visited, and each row's limits come from the
// inverse map, not from per-pixel tests.
struct SpanWalk {
    int j0, j1, width;
    AxisLimit limitU, limitV;
    double qu, qv;  // region coordinates at x = 0 of the current row
    const Affine& inv;

    SpanWalk(const AffineTransform& m, const Region& r, int width_, int height, const Affine& inv_)
        : width(width_), limitU(inv_.a, r.x0, r.x1), limitV(inv_.b, r.y0, r.y1), inv(inv_) {
        const double cx[4] = {r.x0, r.x1, r.x0, r.x1}, cy[4] = {r.y0, r.y0, r.y1, r.y1};
        double ymin = INFINITY, ymax = -INFINITY;
        for (int k = 0; k < 4; ++k) {
            double y = m.b * cx[k] + m.d * cy[k] + m.ty;
            ymin = std::min(ymin, y);
            ymax = std::max(ymax, y);
        }
        j0 = std::max(firstCentre(ymin, height), 0);
        j1 = std::min(firstCentre(ymax, height), height);
        qu = inv.c * (j0 + 0.5) + inv.tx;
        qv = inv.d * (j0 + 0.5) + inv.ty;
    }
    // The current row's run (n pixels from i0, region coordinates (u, v) at
    // the first centre), then moves to the next row. False when the row is empty.
    bool next(int& i0, int& n, double& u, double& v) {
        double xl = -1.0, xr = width + 1.0;
        limitU.narrow(qu, xl, xr);
        limitV.narrow(qv, xl, xr);
        const double rowU = qu, rowV = qv;
        qu += inv.c;
        qv += inv.d;
        if (!(xl < xr)) return false;
        // Both limits lie in [-1, width + 1] here, so no range checks are needed.
        i0 = std::max(static_cast<int>(ceilToInt(xl - 0.5)), 0);
        const int i1 = std::min(static_cast<int>(ceilToInt(xr - 0.5)), width);
        if (i0 >= i1) return false;
        n = i1 - i0;
        const double px = i0 + 0.5;
        u = inv.a * px + rowU;
        v = inv.b * px + rowV;
        return true;
    }
};

// Calls span(j, i0, n, u, v) for every row of the walk.
template <class SpanFn>
inline void forEachSpan(const AffineTransform& m, const Region& r, int width, int height, const Affine& inv,
                        const SpanFn& span) {
    SpanWalk walk(m, r, width, height, inv);
    int i0, n;
    double u, v;
    for (int j = walk.j0; j < walk.j1; ++j)
        if (walk.next(i0, n, u, v)) span(j, i0, n, u, v);
}

// ---------------------------------------------------------------- jobs

// An axis-aligned draw: `rows` framebuffer rows of n pixels from dst, each
// taking texture row (rowPos >> 16) clamped to [sy0, sy1] (rowPos advancing
// by rowStep), and from it either the n texels from column `first` or the
// ones a column table names.
struct AxisJob {
    PixelWord* dst;
    size_t dstStride;  // pixels
    const TexelWord* tex;
    int tw;
    int rows, n;
    int64_t rowPos, rowStep;
    int sy0, sy1;
    int64_t first;           // contiguous runs
    const int32_t* columns;  // or null
    // The column table as runs of consecutive texels, where it has few (a
    // slight scale): each run one contiguous copy or blend instead of a gather.
    const ColumnRun* runs;  // or null
    int runCount;
    const TexelWord* rowAt(int64_t pos) const {
        return tex + static_cast<size_t>(std::clamp<int64_t>(pos >> 16, sy0, sy1)) * tw;
    }
};

// A rotated draw: the parallelogram `m` makes of `region` in the framebuffer,
// its spans sampled along lines (inverse map `inv`).
struct LineJob {
    const TexelWord* tex;
    int tw;
    int64_t du, dv;
    int sx0, sx1, sy0, sy1;
    bool simd;  // the texture is small enough for the vector loops' 16-bit index arithmetic
};
struct RotatedDraw {
    Framebuffer* fb;
    const AffineTransform* m;
    Region region;
    Affine inv;
    LineJob line;
};

// An opaque copy through a column table (a scaled draw) whose row takes the
// same texture row as the row above gives that row again: copied, not
// gathered once more (an upscaled background, a band stretched over the frame).
template <Mode mode>
inline bool repeatsRowAbove(const AxisJob& job, const TexelWord* srcRow, const TexelWord*& above, PixelWord* dst) {
    if constexpr (mode != Mode::Copy) return false;
    if (!job.columns) return false;
    if (srcRow != above) {
        above = srcRow;
        return false;
    }
    memcpy(dst, dst - job.dstStride, static_cast<size_t>(job.n) * sizeof(PixelWord));
    return true;
}

// Whether the samples from (pu, pv) in n steps stay inside the sampling
// limits. They run in a straight line, so checking both ends is enough.
inline bool lineInside(const LineJob& job, int n, int64_t pu, int64_t pv) {
    const uint64_t w = static_cast<uint64_t>(job.sx1 - job.sx0), h = static_cast<uint64_t>(job.sy1 - job.sy0);
    const int64_t u0 = (pu >> 16) - job.sx0, v0 = (pv >> 16) - job.sy0;
    const int64_t u1 = ((pu + (n - 1) * job.du) >> 16) - job.sx0, v1 = ((pv + (n - 1) * job.dv) >> 16) - job.sy0;
    return static_cast<uint64_t>(u0) <= w && static_cast<uint64_t>(u1) <= w && static_cast<uint64_t>(v0) <= h &&
           static_cast<uint64_t>(v1) <= h;
}

// n texels along a straight line through the texture, 16.16 from (pu, pv) in
// steps (du, dv), each sample clamped into [x0, x1] x [y0, y1] (spans whose
// ends touch the rectangle's edges, where rounding may step outside).
template <Mode mode>
void clampedLineOf(PixelWord* dst, const TexelWord* tex, int tw, int n, int64_t pu, int64_t pv, int64_t du, int64_t dv,
                   int x0, int x1, int y0, int y1, Modulation mod) {
    for (int k = 0; k < n; ++k, pu += du, pv += dv) {
        const int64_t x = std::clamp<int64_t>(pu >> 16, x0, x1), y = std::clamp<int64_t>(pv >> 16, y0, y1);
        put1<mode>(dst + k, tex[static_cast<size_t>(y) * tw + static_cast<size_t>(x)], mod);
    }
}

// ---------------------------------------------------------------- the loops of one instruction set

// What a draw hands to the pixel loops. Every set of loops draws exactly the
// same pixels; the wider ones only draw them faster.
struct PixelLoopSet {
    // A whole axis-aligned draw, and a whole rotated one, by Mode.
    void (*axisRows[kModes])(const AxisJob& job, Modulation mod);
    void (*rotated[kModes])(const RotatedDraw& draw, Modulation mod);
    // The span primitives of raster.h (blendColor with an alpha strictly between 0 and 255).
    void (*blend)(PixelWord* dst, const PixelWord* src, int n);
    void (*blendModulated)(PixelWord* dst, const PixelWord* src, int n, Modulation mod);
    void (*blendColor)(PixelWord* dst, PixelWord color, int n);
    bool (*premultiply)(uint8_t* rgba, size_t n);
};

// The loops draws run: the widest the CPU and the build have, up to the limit
// set (limitPixelLoops).
const PixelLoopSet& chosenLoops();

extern const PixelLoopSet kPlainLoops;
#if defined(__SSE2__)
extern const PixelLoopSet kSse2Loops;
#endif
#if defined(BV_RASTER_AVX2)
extern const PixelLoopSet kAvx2Loops;
#endif

}  // namespace engine::raster
