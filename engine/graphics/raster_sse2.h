#pragma once
// The rasterizer's four-pixel (SSE2) building blocks, shared by its SSE2 loops
// and by the AVX2 loops, which finish their runs' tails with them.
#include <emmintrin.h>

#include "engine/graphics/raster_pixels.h"

namespace engine::raster::sse2 {

// A modulation, and the same as 16-bit lanes for two unpacked pixels.
struct Pen {
    Modulation mod;
    __m128i mod16;
    explicit Pen(Modulation m)
        : mod(m),
          mod16(_mm_set_epi16(static_cast<short>(m.a), static_cast<short>(m.b), static_cast<short>(m.g),
                              static_cast<short>(m.r), static_cast<short>(m.a), static_cast<short>(m.b),
                              static_cast<short>(m.g), static_cast<short>(m.r))) {}
};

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

// Four straight-alpha pixels premultiplied: colour lanes times alpha, alpha times 255 (kept).
inline __m128i premultiply4(__m128i p) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaKeep = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
    const __m128i colourLanes = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
    const __m128i lo = _mm_unpacklo_epi8(p, zero), hi = _mm_unpackhi_epi8(p, zero);
    const __m128i mlo = _mm_or_si128(_mm_and_si128(alphaLanes(lo), colourLanes), alphaKeep);
    const __m128i mhi = _mm_or_si128(_mm_and_si128(alphaLanes(hi), colourLanes), alphaKeep);
    return _mm_packus_epi16(div255x8(_mm_mullo_epi16(lo, mlo)), div255x8(_mm_mullo_epi16(hi, mhi)));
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

template <Mode mode>
inline void put4(PixelWord* dst, __m128i s, const Pen& pen) {
    if constexpr (mode == Mode::Copy)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), s);
    else if constexpr (mode == Mode::Blend)
        over4(dst, s);
    else
        over4(dst, modulate4(s, pen.mod16));
}

// src[0..n) onto dst.
template <Mode mode>
inline void runOf(PixelWord* dst, const PixelWord* src, int n, const Pen& pen) {
    if constexpr (mode == Mode::Copy) {
        if (n > 0) memcpy(dst, src, static_cast<size_t>(n) * sizeof(PixelWord));
        return;
    }
    int k = 0;
    for (; k + 4 <= n; k += 4) put4<mode>(dst + k, _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + k)), pen);
    for (; k < n; ++k) put1<mode>(dst + k, src[k], pen.mod);
}

// n texels along a straight line through the texture, 16.16 from (pu, pv) in
// steps (du, dv); every sample must lie inside the texture, which for the
// vector code (simd) is at most 32767 wide and high (16-bit index arithmetic).
template <Mode mode>
inline void lineOf(PixelWord* dst, const TexelWord* tex, int tw, int n, int64_t pu, int64_t pv, int64_t du, int64_t dv,
                   bool simd, const Pen& pen) {
    int k = 0;
    if (simd && n >= 4) {
        __m128i u = _mm_set_epi32(static_cast<int>(pu + 3 * du), static_cast<int>(pu + 2 * du),
                                  static_cast<int>(pu + du), static_cast<int>(pu));
        __m128i v = _mm_set_epi32(static_cast<int>(pv + 3 * dv), static_cast<int>(pv + 2 * dv),
                                  static_cast<int>(pv + dv), static_cast<int>(pv));
        const __m128i du4 = _mm_set1_epi32(static_cast<int>(4 * du)), dv4 = _mm_set1_epi32(static_cast<int>(4 * dv));
        // Each lane packs (column, row) as two 16-bit halves; one multiply-add
        // by (1, width) turns them into the texel's index.
        const __m128i rowMask = _mm_set1_epi32(static_cast<int>(0xFFFF0000u));
        const __m128i coef = _mm_set1_epi32(tw << 16 | 1);
        alignas(16) int32_t at[4];
        for (; k + 4 <= n; k += 4) {
            const __m128i uv = _mm_or_si128(_mm_srli_epi32(u, 16), _mm_and_si128(v, rowMask));
            _mm_store_si128(reinterpret_cast<__m128i*>(at), _mm_madd_epi16(uv, coef));
            const __m128i s = _mm_set_epi32(static_cast<int>(tex[at[3]]), static_cast<int>(tex[at[2]]),
                                            static_cast<int>(tex[at[1]]), static_cast<int>(tex[at[0]]));
            put4<mode>(dst + k, s, pen);
            u = _mm_add_epi32(u, du4);
            v = _mm_add_epi32(v, dv4);
        }
    }
    for (pu += k * du, pv += k * dv; k < n; ++k, pu += du, pv += dv)
        put1<mode>(dst + k, tex[static_cast<size_t>(pv >> 16) * tw + static_cast<size_t>(pu >> 16)], pen.mod);
}

// n texels of one texture row picked by a column table.
template <Mode mode>
inline void columnsOf(PixelWord* dst, const TexelWord* srcRow, const int32_t* columns, int n, const Pen& pen) {
    int k = 0;
    for (; k + 4 <= n; k += 4) {
        const __m128i s =
            _mm_set_epi32(static_cast<int>(srcRow[columns[k + 3]]), static_cast<int>(srcRow[columns[k + 2]]),
                          static_cast<int>(srcRow[columns[k + 1]]), static_cast<int>(srcRow[columns[k]]));
        put4<mode>(dst + k, s, pen);
    }
    for (; k < n; ++k) put1<mode>(dst + k, srcRow[columns[k]], pen.mod);
}

// Small draws land anywhere in a frame much larger than the caches: asking
// for all their rows at once overlaps the misses instead of taking them one
// row after another.
inline void prefetchRows(const AxisJob& job) {
    if (job.rows > 32) return;
    const PixelWord* p = job.dst;
    for (int j = 0; j < job.rows; ++j, p += job.dstStride) {
        _mm_prefetch(reinterpret_cast<const char*>(p), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(p + job.n - 1), _MM_HINT_T0);
    }
}

// dst[i, n) = colour over dst, four at a time and then one by one.
inline void blendColorFrom(PixelWord* dst, PixelWord color, int i, int n) {
    const __m128i s = _mm_set1_epi32(static_cast<int>(color));
    for (; i + 4 <= n; i += 4) {
        __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), blend4(s, d));
    }
    for (; i < n; ++i) dst[i] = blendPixel(dst[i], color);
}

// Pixels [i, n) premultiplied, four at a time and then one by one; clears
// opaque if any alpha was below 255.
inline void premultiplyFrom4(uint8_t* rgba, size_t i, size_t n, bool& opaque) {
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (; i + 4 <= n; i += 4) {
        auto* at = reinterpret_cast<__m128i*>(rgba + i * 4);
        const __m128i p = _mm_loadu_si128(at);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(p, alphaMask), alphaMask)) == 0xFFFF) continue;
        opaque = false;
        _mm_storeu_si128(at, premultiply4(p));
    }
    premultiplyFrom(rgba, i, n, opaque);
}

}  // namespace engine::raster::sse2
