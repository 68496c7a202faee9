// The rasterizer's plain C++ loops, on any CPU: what a build without SSE2 (the
// browser's) draws with; the vector loops draw the very same pixels. Without
// vector registers they work on two pixels in a 64-bit word, four channels to
// a 32-bit half (bits 0-7 and 16-23, or 8-15 and 24-31), so one multiply
// scales four channels: a blend by one alpha, a colour over a run, a
// modulation whose four factors are the same (an opacity) all take one
// multiply per channel pair of two pixels. Opaque pairs are stored, clear
// ones skipped; what is left goes pixel by pixel as put1 does.
#include "engine/graphics/raster_pixels.h"

namespace engine::raster {
namespace {

// Two pixels, the first in the low half (little-endian, as in memory).
using Pair = uint64_t;

constexpr Pair kLanes = 0x00FF00FF00FF00FFull;  // the red and blue bytes of both pixels
constexpr Pair kHalfs = 0x0080008000800080ull;
constexpr Pair kAlphas = 0xFF000000FF000000ull;
constexpr Pair kTopBits = 0x8000000080000000ull;

inline Pair load2(const PixelWord* p) {
    Pair w;
    memcpy(&w, p, sizeof w);
    return w;
}
inline void store2(PixelWord* p, Pair w) { memcpy(p, &w, sizeof w); }
inline Pair pairOf(PixelWord lo, PixelWord hi) { return static_cast<Pair>(lo) | static_cast<Pair>(hi) << 32; }

// Every channel of both pixels times f / 255, rounded as div255 rounds.
inline Pair scale2(Pair w, uint32_t f) {
    Pair rb = (w & kLanes) * f + kHalfs;
    rb = ((rb + ((rb >> 8) & kLanes)) >> 8) & kLanes;
    Pair ga = ((w >> 8) & kLanes) * f + kHalfs;
    ga = (ga + ((ga >> 8) & kLanes)) & ~kLanes;
    return rb | ga;
}

// a + b in each 32-bit half on its own, wrapping as a 32-bit pixel sum does.
inline Pair add2(Pair a, Pair b) { return ((a & ~kTopBits) + (b & ~kTopBits)) ^ ((a ^ b) & kTopBits); }

// One pixel over d, its four channels in the 16-bit lanes of a 64-bit word:
// one multiply where blendPixel takes two, the same result.
inline PixelWord blendWide(PixelWord d, PixelWord s) {
    const uint32_t ia = 255 - (s >> 24);
    Pair x = (static_cast<Pair>(d & 0x00FF00FFu) | static_cast<Pair>(d & 0xFF00FF00u) << 24) * ia + kHalfs;
    x = ((x + ((x >> 8) & kLanes)) >> 8) & kLanes;
    return s + (static_cast<PixelWord>(x) | static_cast<PixelWord>(x >> 24));
}

// What a draw multiplies its texels by, with the single factor of a modulation
// whose four factors are equal (an opacity, the common case).
struct Pen {
    Modulation mod;
    bool uniform;
    explicit Pen(Modulation m) : mod(m), uniform(m.r == m.a && m.g == m.a && m.b == m.a) {}
};

template <Mode mode>
inline Pair modulate2(Pair s, const Pen& pen) {
    if constexpr (mode == Mode::Modulate) {
        if (pen.uniform) return scale2(s, pen.mod.a);
        return pairOf(modulatePixel(static_cast<PixelWord>(s), pen.mod),
                      modulatePixel(static_cast<PixelWord>(s >> 32), pen.mod));
    }
    return s;
}

// Two texels s onto dst[0..1], as put1 puts each. Inlined into every loop: a
// call per pair costs more than the pair.
template <Mode mode>
[[gnu::always_inline]] inline void put2(PixelWord* dst, Pair s, const Pen& pen) {
    if constexpr (mode == Mode::Copy) {
        store2(dst, s);
        return;
    }
    s = modulate2<mode>(s, pen);
    const Pair a = s & kAlphas;
    if (a == kAlphas) return store2(dst, s);
    if (a == 0) return;
    if ((a >> 32) == (a & 0xFFFFFFFFu)) {  // one alpha for both: one product per channel pair
        const uint32_t ia = 255 - (static_cast<uint32_t>(s) >> 24);
        return store2(dst, add2(s, scale2(load2(dst), ia)));
    }
    for (int k = 0; k < 2; ++k, s >>= 32) {
        const auto p = static_cast<PixelWord>(s);
        const uint32_t alpha = p >> 24;
        if (alpha == 255)
            dst[k] = p;
        else if (alpha != 0)
            dst[k] = blendWide(dst[k], p);
    }
}

template <Mode mode>
inline void putLast(PixelWord* dst, PixelWord s, const Pen& pen) {
    put1<mode>(dst, s, pen.mod);
}

// src[0..n) onto dst.
template <Mode mode>
inline void runOf(PixelWord* dst, const PixelWord* src, int n, const Pen& pen) {
    if constexpr (mode == Mode::Copy) {
        if (n > 0) memcpy(dst, src, static_cast<size_t>(n) * sizeof(PixelWord));
        return;
    }
    int k = 0;
    // Four at a time first: inside and around a sprite whole groups are opaque or clear.
    for (; k + 4 <= n; k += 4) {
        const Pair s0 = load2(src + k), s1 = load2(src + k + 2);
        if (((s0 | s1) & kAlphas) == 0) continue;
        if constexpr (mode == Mode::Blend) {
            if ((s0 & s1 & kAlphas) == kAlphas) {
                store2(dst + k, s0);
                store2(dst + k + 2, s1);
                continue;
            }
        }
        put2<mode>(dst + k, s0, pen);
        put2<mode>(dst + k + 2, s1, pen);
    }
    for (; k + 2 <= n; k += 2) put2<mode>(dst + k, load2(src + k), pen);
    if (k < n) putLast<mode>(dst + k, src[k], pen);
}

// n texels along a straight line through the texture, 16.16 from (pu, pv) in
// steps (du, dv); every sample must lie inside the texture.
template <Mode mode>
inline void lineOf(PixelWord* dst, const TexelWord* tex, int tw, int n, int64_t pu, int64_t pv, int64_t du, int64_t dv,
                   const Pen& pen) {
    const auto at = [&](int64_t u, int64_t v) {
        return tex[static_cast<size_t>(v >> 16) * tw + static_cast<size_t>(u >> 16)];
    };
    int k = 0;
    for (; k + 2 <= n; k += 2, pu += 2 * du, pv += 2 * dv)
        put2<mode>(dst + k, pairOf(at(pu, pv), at(pu + du, pv + dv)), pen);
    if (k < n) putLast<mode>(dst + k, at(pu, pv), pen);
}

// n texels of one texture row picked by a column table.
template <Mode mode>
inline void columnsOf(PixelWord* dst, const TexelWord* srcRow, const int32_t* columns, int n, const Pen& pen) {
    int k = 0;
    for (; k + 2 <= n; k += 2) put2<mode>(dst + k, pairOf(srcRow[columns[k]], srcRow[columns[k + 1]]), pen);
    if (k < n) putLast<mode>(dst + k, srcRow[columns[k]], pen);
}

template <Mode mode>
void axisRows(const AxisJob& job, Modulation mod) {
    const Pen pen(mod);
    PixelWord* dst = job.dst;
    int64_t pos = job.rowPos;
    const TexelWord* above = nullptr;
    for (int j = 0; j < job.rows; ++j, dst += job.dstStride, pos += job.rowStep) {
        const TexelWord* srcRow = job.rowAt(pos);
        if (repeatsRowAbove<mode>(job, srcRow, above, dst)) continue;
        if (job.runs)
            for (const ColumnRun* r = job.runs; r != job.runs + job.runCount; ++r)
                runOf<mode>(dst + r->at, srcRow + r->column, r->length, pen);
        else if (job.columns)
            columnsOf<mode>(dst, srcRow, job.columns, job.n, pen);
        else
            runOf<mode>(dst, srcRow + job.first, job.n, pen);
    }
}

template <Mode mode>
void rotated(const RotatedDraw& draw, Modulation mod) {
    const Pen pen(mod);
    const LineJob& job = draw.line;
    Framebuffer& fb = *draw.fb;
    forEachSpan(*draw.m, draw.region, fb.width(), fb.height(), draw.inv, [&](int j, int i0, int n, double u, double v) {
        PixelWord* dst = fb.row(j) + i0;
        const int64_t pu = nearFixed(u), pv = nearFixed(v);
        if (lineInside(job, n, pu, pv))
            lineOf<mode>(dst, job.tex, job.tw, n, pu, pv, job.du, job.dv, pen);
        else
            clampedLineOf<mode>(dst, job.tex, job.tw, n, pu, pv, job.du, job.dv, job.sx0, job.sx1, job.sy0, job.sy1,
                                mod);
    });
}

void blend(PixelWord* dst, const PixelWord* src, int n) { runOf<Mode::Blend>(dst, src, n, Pen(Modulation{})); }

void blendModulated(PixelWord* dst, const PixelWord* src, int n, Modulation mod) {
    runOf<Mode::Modulate>(dst, src, n, Pen(mod));
}

// A colour over a run (a fade, a shade): its alpha's complement, and the
// colour as a pair, are the same for every pixel.
void blendColor(PixelWord* dst, PixelWord color, int n) {
    const uint32_t a = color >> 24, ia = 255 - a;
    const Pair s = pairOf(color, color);
    int i = 0;
    // A true premultiplied colour (no channel above its alpha) plus what shows
    // through (at most 255 - alpha a channel) never carries out of a byte.
    if ((color & 0xFF) <= a && ((color >> 8) & 0xFF) <= a && ((color >> 16) & 0xFF) <= a)
        for (; i + 2 <= n; i += 2) store2(dst + i, s + scale2(load2(dst + i), ia));
    else
        for (; i + 2 <= n; i += 2) store2(dst + i, add2(s, scale2(load2(dst + i), ia)));
    if (i < n) dst[i] = blendPixel(dst[i], color);
}

bool premultiply(uint8_t* rgba, size_t n) {
    bool opaque = true;
    premultiplyFrom(rgba, 0, n, opaque);
    return opaque;
}

}  // namespace

const PixelLoopSet kPlainLoops = {
    {axisRows<Mode::Copy>, axisRows<Mode::Blend>, axisRows<Mode::Modulate>},
    {rotated<Mode::Copy>, rotated<Mode::Blend>, rotated<Mode::Modulate>},
    blend,
    blendModulated,
    blendColor,
    premultiply,
};

}  // namespace engine::raster
