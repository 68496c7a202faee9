#include "engine/render/raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/texture.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {
namespace {

// Texture bytes are read as whole pixel words.
using TexelWord = uint32_t __attribute__((may_alias));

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

#if defined(__SSE2__)
inline __m128i div255x8(__m128i x) {
    x = _mm_add_epi16(x, _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
}

// The alpha of each of two unpacked pixels copied into its four lanes.
inline __m128i alphaLanes(__m128i px16) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(px16, 0xFF), 0xFF); }

inline __m128i blend4(__m128i s, __m128i d) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i k255 = _mm_set1_epi16(255);
    __m128i ialo = _mm_sub_epi16(k255, alphaLanes(_mm_unpacklo_epi8(s, zero)));
    __m128i iahi = _mm_sub_epi16(k255, alphaLanes(_mm_unpackhi_epi8(s, zero)));
    __m128i dlo = div255x8(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), ialo));
    __m128i dhi = div255x8(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), iahi));
    return _mm_adds_epu8(_mm_packus_epi16(dlo, dhi), s);
}

inline __m128i modulate4(__m128i s, __m128i mod16) {
    const __m128i zero = _mm_setzero_si128();
    __m128i lo = div255x8(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), mod16));
    __m128i hi = div255x8(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), mod16));
    return _mm_packus_epi16(lo, hi);
}

// Stores s over dst[0..3], skipping the work for fully opaque or fully clear groups
// (common inside and around sprites).
inline void over4(PixelWord* dst, __m128i s) {
    const __m128i amask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    __m128i a = _mm_and_si128(s, amask);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, amask)) == 0xFFFF) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), s);
        return;
    }
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, _mm_setzero_si128())) == 0xFFFF) return;
    __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), blend4(s, d));
}
#endif

// First pixel whose centre (i + 0.5) is at or after v, with v clamped to
// [-1, limit + 1] so that huge or infinite coordinates stay representable.
inline int firstCentre(double v, int limit) {
    if (!(v > -1.0)) return -1;  // also NaN
    if (v > limit + 1.0) return limit + 1;
    return static_cast<int>(std::ceil(v - 0.5));
}

struct Affine {
    double a, b, c, d, tx, ty;
};

bool finiteAffine(const AffineTransform& m) {
    return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
           std::isfinite(m.tx) && std::isfinite(m.ty);
}

// The rectangle [x0, x1) x [y0, y1) of a source space.
struct Region {
    double x0, y0, x1, y1;
};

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
    PixelBox box{firstCentre(px0, width), firstCentre(px1, width), firstCentre(py0, height),
                 firstCentre(py1, height)};
    box.i0 = std::max(box.i0, 0);
    box.j0 = std::max(box.j0, 0);
    box.i1 = std::min(box.i1, width);
    box.j1 = std::min(box.j1, height);
    return box;
}

// The x interval where lo <= p * x + q < hi, narrowed into [xl, xr).
inline void narrow(double p, double q, double lo, double hi, double& xl, double& xr) {
    if (p > 0) {
        xl = std::max(xl, (lo - q) / p);
        xr = std::min(xr, (hi - q) / p);
    } else if (p < 0) {
        xl = std::max(xl, (hi - q) / p);
        xr = std::min(xr, (lo - q) / p);
    } else if (!(q >= lo && q < hi)) {
        xr = xl;  // the row misses the region entirely
    }
}

// Calls span(j, i0, n, u, v) for every framebuffer row the parallelogram m(r)
// crosses, with the run of n pixels from i0 whose centres map inside r and the
// region coordinates (u, v) of the first centre. Only the bounding rows are
// scanned, and each row's limits come from the inverse map, not per-pixel tests.
template <class SpanFn>
void forEachSpan(const AffineTransform& m, const Region& r, int width, int height, const Affine& inv, SpanFn&& span) {
    const double cx[4] = {r.x0, r.x1, r.x0, r.x1}, cy[4] = {r.y0, r.y0, r.y1, r.y1};
    double ymin = INFINITY, ymax = -INFINITY;
    for (int k = 0; k < 4; ++k) {
        double y = m.b * cx[k] + m.d * cy[k] + m.ty;
        ymin = std::min(ymin, y);
        ymax = std::max(ymax, y);
    }
    const int j0 = std::max(firstCentre(ymin, height), 0);
    const int j1 = std::min(firstCentre(ymax, height), height);
    for (int j = j0; j < j1; ++j) {
        const double py = j + 0.5;
        const double qu = inv.c * py + inv.tx, qv = inv.d * py + inv.ty;
        double xl = -1.0, xr = width + 1.0;
        narrow(inv.a, qu, r.x0, r.x1, xl, xr);
        narrow(inv.b, qv, r.y0, r.y1, xl, xr);
        if (!(xl < xr)) continue;
        const int i0 = std::max(firstCentre(xl, width), 0);
        const int i1 = std::min(firstCentre(xr, width), width);
        if (i0 >= i1) continue;
        const double px = i0 + 0.5;
        span(j, i0, i1 - i0, inv.a * px + qu, inv.b * px + qv);
    }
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

// 16.16 fixed point, saturated to what texture coordinates can need.
inline int64_t toFixed(double v) {
    v = std::clamp(v * 65536.0, -1e15, 1e15);
    return static_cast<int64_t>(std::llround(v));
}

}  // namespace

Modulation Modulation::of(Color3B tint, float alpha) {
    float a = std::isfinite(alpha) ? std::clamp(alpha, 0.0f, 1.0f) : 0.0f;
    Modulation m;
    m.r = static_cast<uint16_t>(std::lround(tint.r * a));
    m.g = static_cast<uint16_t>(std::lround(tint.g * a));
    m.b = static_cast<uint16_t>(std::lround(tint.b * a));
    m.a = static_cast<uint16_t>(std::lround(255 * a));
    return m;
}

// ---------------------------------------------------------------- spans

namespace span {

void copy(PixelWord* dst, const PixelWord* src, int n) {
    if (n > 0) memcpy(dst, src, static_cast<size_t>(n) * sizeof(PixelWord));
}

void blend(PixelWord* dst, const PixelWord* src, int n) {
    int i = 0;
#if defined(__SSE2__)
    for (; i + 4 <= n; i += 4) over4(dst + i, _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)));
#endif
    for (; i < n; ++i) {
        const PixelWord s = src[i];
        const uint32_t a = s >> 24;
        if (a == 255) dst[i] = s;
        else if (a != 0) dst[i] = blendPixel(dst[i], s);
    }
}

void blendModulated(PixelWord* dst, const PixelWord* src, int n, Modulation mod) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i mod16 = _mm_set_epi16(static_cast<short>(mod.a), static_cast<short>(mod.b),
                                        static_cast<short>(mod.g), static_cast<short>(mod.r),
                                        static_cast<short>(mod.a), static_cast<short>(mod.b),
                                        static_cast<short>(mod.g), static_cast<short>(mod.r));
    for (; i + 4 <= n; i += 4)
        over4(dst + i, modulate4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)), mod16));
#endif
    for (; i < n; ++i) {
        const PixelWord s = modulatePixel(src[i], mod);
        const uint32_t a = s >> 24;
        if (a == 255) dst[i] = s;
        else if (a != 0) dst[i] = blendPixel(dst[i], s);
    }
}

void fill(PixelWord* dst, PixelWord color, int n) { std::fill(dst, dst + std::max(n, 0), color); }

void blendColor(PixelWord* dst, PixelWord color, int n) {
    const uint32_t a = color >> 24;
    if (a == 255) return fill(dst, color, n);
    if (a == 0) return;
    int i = 0;
#if defined(__SSE2__)
    const __m128i s = _mm_set1_epi32(static_cast<int>(color));
    for (; i + 4 <= n; i += 4) {
        __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), blend4(s, d));
    }
#endif
    for (; i < n; ++i) dst[i] = blendPixel(dst[i], color);
}

}  // namespace span

// ---------------------------------------------------------------- quads

void Rasterizer::drawTexture(Framebuffer& fb, const Texture& texture, const Rect& texels,
                             const AffineTransform& texelToPixel, Modulation mod) {
    const int tw = texture.getPixelsWide(), th = texture.getPixelsHigh();
    if (fb.empty() || tw <= 0 || th <= 0 || mod.a == 0 || !finiteAffine(texelToPixel)) return;
    // Only the part inside the texture draws; the map stays the same.
    Region r{std::max<double>(texels.minX(), 0), std::max<double>(texels.minY(), 0),
             std::min<double>(texels.maxX(), tw), std::min<double>(texels.maxY(), th)};
    if (!(r.x0 < r.x1 && r.y0 < r.y1)) return;
    // Sampling limits, inclusive, inside the texture.
    const int sx0 = static_cast<int>(std::floor(r.x0)), sx1 = static_cast<int>(std::ceil(r.x1)) - 1;
    const int sy0 = static_cast<int>(std::floor(r.y0)), sy1 = static_cast<int>(std::ceil(r.y1)) - 1;

    const TexelWord* tex = reinterpret_cast<const TexelWord*>(texture.data());
    const AffineTransform& m = texelToPixel;
    const int width = fb.width(), height = fb.height();
    const bool plainCopy = texture.isOpaque() && mod.isIdentity();
    const bool plain = mod.isIdentity();

    if (isAxisAligned(m, r)) {
        if (m.a == 0 || m.d == 0) return;
        const PixelBox box = axisBox(m, r, width, height);
        if (box.empty()) return;
        const int n = box.i1 - box.i0;
        const double ia = 1.0 / m.a, id = 1.0 / m.d;
        // Texel column per pixel column, shared by every row.
        const int64_t start = toFixed((box.i0 + 0.5 - m.tx) * ia), step = toFixed(ia);
        const int first = static_cast<int>(std::clamp<int64_t>(start >> 16, sx0, sx1));
        const bool contiguous = step == 65536 && (start >> 16) >= sx0 && (start >> 16) + n - 1 <= sx1;
        if (!contiguous) {
            columns_.resize(static_cast<size_t>(n));
            int64_t pos = start;
            for (int k = 0; k < n; ++k, pos += step)
                columns_[k] = static_cast<int32_t>(std::clamp<int64_t>(pos >> 16, sx0, sx1));
            if (!plainCopy) row_.resize(static_cast<size_t>(n));
        }
        int lastTy = -1;
        for (int j = box.j0; j < box.j1; ++j) {
            const int ty = std::clamp(static_cast<int>(std::floor((j + 0.5 - m.ty) * id)), sy0, sy1);
            const TexelWord* srcRow = tex + static_cast<size_t>(ty) * tw;
            PixelWord* dst = fb.row(j) + box.i0;
            if (contiguous) {
                const PixelWord* src = srcRow + first;
                if (plainCopy) span::copy(dst, src, n);
                else if (plain) span::blend(dst, src, n);
                else span::blendModulated(dst, src, n, mod);
                continue;
            }
            if (plainCopy) {
                for (int k = 0; k < n; ++k) dst[k] = srcRow[columns_[k]];
                continue;
            }
            // Magnified rows repeat a texel row: gather it once.
            if (ty != lastTy) {
                for (int k = 0; k < n; ++k) row_[k] = srcRow[columns_[k]];
                lastTy = ty;
            }
            if (plain) span::blend(dst, row_.data(), n);
            else span::blendModulated(dst, row_.data(), n, mod);
        }
        return;
    }

    Affine inv;
    if (!invert(m, inv)) return;
    if (!plainCopy) row_.resize(static_cast<size_t>(width));
    const int64_t du = toFixed(inv.a), dv = toFixed(inv.b);
    forEachSpan(m, r, width, height, inv, [&](int j, int i0, int n, double u, double v) {
        int64_t pu = toFixed(u), pv = toFixed(v);
        const int64_t lastU = (pu + (n - 1) * du) >> 16, lastV = (pv + (n - 1) * dv) >> 16;
        PixelWord* out = plainCopy ? fb.row(j) + i0 : row_.data();
        // The samples run in a straight line, so if both ends are inside the
        // texel rectangle every sample between is too.
        if ((pu >> 16) >= sx0 && (pu >> 16) <= sx1 && lastU >= sx0 && lastU <= sx1 && (pv >> 16) >= sy0 &&
            (pv >> 16) <= sy1 && lastV >= sy0 && lastV <= sy1) {
            for (int k = 0; k < n; ++k, pu += du, pv += dv)
                out[k] = tex[static_cast<size_t>(pv >> 16) * tw + static_cast<size_t>(pu >> 16)];
        } else {
            for (int k = 0; k < n; ++k, pu += du, pv += dv) {
                const int64_t x = std::clamp<int64_t>(pu >> 16, sx0, sx1);
                const int64_t y = std::clamp<int64_t>(pv >> 16, sy0, sy1);
                out[k] = tex[static_cast<size_t>(y) * tw + static_cast<size_t>(x)];
            }
        }
        if (plainCopy) return;
        if (plain) span::blend(fb.row(j) + i0, row_.data(), n);
        else span::blendModulated(fb.row(j) + i0, row_.data(), n, mod);
    });
}

void Rasterizer::fillRect(Framebuffer& fb, const Rect& area, const AffineTransform& areaToPixel,
                          PixelWord premultiplied) {
    if (fb.empty() || (premultiplied >> 24) == 0 || !finiteAffine(areaToPixel)) return;
    Region r{std::min(area.minX(), area.maxX()), std::min(area.minY(), area.maxY()),
             std::max(area.minX(), area.maxX()), std::max(area.minY(), area.maxY())};
    if (!(r.x0 < r.x1 && r.y0 < r.y1)) return;
    const int width = fb.width(), height = fb.height();
    if (isAxisAligned(areaToPixel, r)) {
        const PixelBox box = axisBox(areaToPixel, r, width, height);
        for (int j = box.j0; !box.empty() && j < box.j1; ++j)
            span::blendColor(fb.row(j) + box.i0, premultiplied, box.i1 - box.i0);
        return;
    }
    Affine inv;
    if (!invert(areaToPixel, inv)) return;
    forEachSpan(areaToPixel, r, width, height, inv,
                [&](int j, int i0, int n, double, double) { span::blendColor(fb.row(j) + i0, premultiplied, n); });
}

}  // namespace engine
