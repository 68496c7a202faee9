// The rasterizer's AVX2 loops: eight pixels at a time, with gathers. Compiled
// for AVX2 function by function (the rest of the engine is not), and run only
// on CPUs that have it.
#include "engine/graphics/raster_pixels.h"

#if defined(BV_RASTER_AVX2)
#include <immintrin.h>

#include "engine/graphics/raster_sse2.h"

#define BV_AVX2 __attribute__((target("avx2")))

namespace engine::raster {
namespace {

using sse2::Pen;

BV_AVX2 inline __m256i div255x16(__m256i x) {
    x = _mm256_add_epi16(x, _mm256_set1_epi16(128));
    return _mm256_srli_epi16(_mm256_add_epi16(x, _mm256_srli_epi16(x, 8)), 8);
}

BV_AVX2 inline __m256i alphaLanes(__m256i px16) {
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(px16, 0xFF), 0xFF);
}

// Unpack and pack work within each 128-bit half, so pixel order is kept.
BV_AVX2 inline __m256i blend8(__m256i s, __m256i d) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i k255 = _mm256_set1_epi16(255);
    __m256i ialo = _mm256_sub_epi16(k255, alphaLanes(_mm256_unpacklo_epi8(s, zero)));
    __m256i iahi = _mm256_sub_epi16(k255, alphaLanes(_mm256_unpackhi_epi8(s, zero)));
    __m256i dlo = div255x16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), ialo));
    __m256i dhi = div255x16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), iahi));
    return _mm256_adds_epu8(_mm256_packus_epi16(dlo, dhi), s);
}

BV_AVX2 inline __m256i modulate8(__m256i s, __m256i mod16) {
    const __m256i zero = _mm256_setzero_si256();
    __m256i lo = div255x16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(s, zero), mod16));
    __m256i hi = div255x16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(s, zero), mod16));
    return _mm256_packus_epi16(lo, hi);
}

BV_AVX2 inline void over8(PixelWord* dst, __m256i s) {
    const __m256i amask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const __m256i a = _mm256_and_si256(s, amask);
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(a, amask)) == -1) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), s);
        return;
    }
    if (_mm256_testz_si256(a, a)) return;
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), blend8(s, d));
}

template <Mode mode>
BV_AVX2 inline void put8(PixelWord* dst, __m256i s, __m256i mod16) {
    if constexpr (mode == Mode::Copy)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), s);
    else if constexpr (mode == Mode::Blend)
        over8(dst, s);
    else
        over8(dst, modulate8(s, mod16));
}

// Lanes below count set (the last 1..7 pixels of a run).
BV_AVX2 inline __m256i laneMask(int count) {
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(count), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

template <Mode mode>
BV_AVX2 inline void putTail(PixelWord* dst, __m256i s, __m256i mask, __m256i mod16) {
    int* out = reinterpret_cast<int*>(dst);
    if constexpr (mode == Mode::Modulate) s = modulate8(s, mod16);
    if constexpr (mode != Mode::Copy) s = blend8(s, _mm256_maskload_epi32(out, mask));
    _mm256_maskstore_epi32(out, mask, s);
}

template <Mode mode>
BV_AVX2 inline void runOf(PixelWord* dst, const PixelWord* src, int n, __m256i mod16, const Pen& pen) {
    int k = 0;
    for (; k + 8 <= n; k += 8)
        put8<mode>(dst + k, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + k)), mod16);
    // Contiguous tails are cheaper in a half and singles than with masked moves.
    if (k + 4 <= n) {
        sse2::put4<mode>(dst + k, _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + k)), pen);
        k += 4;
    }
    for (; k < n; ++k) put1<mode>(dst + k, src[k], pen.mod);
}

template <Mode mode>
BV_AVX2 inline void columnsOf(PixelWord* dst, const TexelWord* srcRow, const int32_t* columns, int n, __m256i mod16,
                              const Pen& pen) {
    const int* base = reinterpret_cast<const int*>(srcRow);
    int k = 0;
    for (; k + 8 <= n; k += 8) {
        const __m256i at = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns + k));
        put8<mode>(dst + k, _mm256_i32gather_epi32(base, at, 4), mod16);
    }
    // The tail through the 128-bit code: cheaper than a masked gather for a few pixels.
    sse2::columnsOf<mode>(dst + k, srcRow, columns + k, n - k, pen);
}

template <Mode mode>
BV_AVX2 void axisRows(const AxisJob& job, Modulation mod) {
    const Pen pen(mod);
    const __m256i mod16 = _mm256_broadcastsi128_si256(pen.mod16);
    sse2::prefetchRows(job);
    PixelWord* dst = job.dst;
    int64_t pos = job.rowPos;
    const TexelWord* above = nullptr;
    for (int j = 0; j < job.rows; ++j, dst += job.dstStride, pos += job.rowStep) {
        const TexelWord* srcRow = job.rowAt(pos);
        if (repeatsRowAbove<mode>(job, srcRow, above, dst)) continue;
        if (job.runs) {
            for (const ColumnRun* r = job.runs; r != job.runs + job.runCount; ++r)
                runOf<mode>(dst + r->at, srcRow + r->column, r->length, mod16, pen);
        } else if (job.columns) {
            columnsOf<mode>(dst, srcRow, job.columns, job.n, mod16, pen);
        } else if constexpr (mode == Mode::Copy) {
            memcpy(dst, srcRow + job.first, static_cast<size_t>(job.n) * sizeof(PixelWord));
        } else {
            runOf<mode>(dst, srcRow + job.first, job.n, mod16, pen);
        }
    }
}

// What every line of one rotated draw shares, in vector form.
struct WideLine {
    __m256i laneU, laneV;  // lane k: k steps along the line
    __m256i du8, dv8;      // eight steps
    __m256i coef;          // (1, texture width) per 16-bit pair
    __m256i mod16;
    BV_AVX2 WideLine(const LineJob& job, const Pen& pen) {
        const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
        laneU = _mm256_mullo_epi32(lane, _mm256_set1_epi32(static_cast<int>(job.du)));
        laneV = _mm256_mullo_epi32(lane, _mm256_set1_epi32(static_cast<int>(job.dv)));
        du8 = _mm256_set1_epi32(static_cast<int>(8 * job.du));
        dv8 = _mm256_set1_epi32(static_cast<int>(8 * job.dv));
        coef = _mm256_set1_epi32(job.tw << 16 | 1);
        mod16 = _mm256_broadcastsi128_si256(pen.mod16);
    }
};

// n texels along a straight line through the texture in groups of eight, the last group masked.
template <Mode mode>
BV_AVX2 inline void lineOf(PixelWord* dst, const LineJob& job, const WideLine& w, int n, int64_t pu, int64_t pv) {
    __m256i u = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(pu)), w.laneU);
    __m256i v = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(pv)), w.laneV);
    const __m256i rowMask = _mm256_set1_epi32(static_cast<int>(0xFFFF0000u));
    const int* base = reinterpret_cast<const int*>(job.tex);
    int k = 0;
    for (; k + 8 <= n; k += 8) {
        // Each lane packs (column, row) as two 16-bit halves; one multiply-add
        // by (1, width) turns them into the texel's index.
        const __m256i uv = _mm256_or_si256(_mm256_srli_epi32(u, 16), _mm256_and_si256(v, rowMask));
        put8<mode>(dst + k, _mm256_i32gather_epi32(base, _mm256_madd_epi16(uv, w.coef), 4), w.mod16);
        u = _mm256_add_epi32(u, w.du8);
        v = _mm256_add_epi32(v, w.dv8);
    }
    if (k < n) {
        // Lanes past the end may hold any coordinate; masked off, they are never read.
        const __m256i mask = laneMask(n - k);
        const __m256i uv = _mm256_or_si256(_mm256_srli_epi32(u, 16), _mm256_and_si256(v, rowMask));
        const __m256i at = _mm256_and_si256(_mm256_madd_epi16(uv, w.coef), mask);
        putTail<mode>(dst + k, _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), base, at, mask, 4), mask, w.mod16);
    }
}

// A whole rotated draw in one function, so that the per-row work inlines.
// Textures too large for the 16-bit index arithmetic take the SSE2 loops,
// which then sample one texel at a time.
template <Mode mode>
BV_AVX2 void rotated(const RotatedDraw& draw, Modulation mod) {
    const LineJob& job = draw.line;
    if (!job.simd) return kSse2Loops.rotated[static_cast<int>(mode)](draw, mod);
    const Pen pen(mod);
    const WideLine w(job, pen);
    Framebuffer& fb = *draw.fb;
    SpanWalk walk(*draw.m, draw.region, fb.width(), fb.height(), draw.inv);
    int i0, n;
    double u, v;
    for (int j = walk.j0; j < walk.j1; ++j) {
        if (!walk.next(i0, n, u, v)) continue;
        PixelWord* dst = fb.row(j) + i0;
        if (j + 1 < walk.j1) {
            // The next row's run starts and ends near this one's: fetch it while this one draws.
            _mm_prefetch(reinterpret_cast<const char*>(dst + fb.width()), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(dst + fb.width() + n - 1), _MM_HINT_T0);
        }
        const int64_t pu = nearFixed(u), pv = nearFixed(v);
        if (lineInside(job, n, pu, pv))
            lineOf<mode>(dst, job, w, n, pu, pv);
        else
            clampedLineOf<mode>(dst, job.tex, job.tw, n, pu, pv, job.du, job.dv, job.sx0, job.sx1, job.sy0, job.sy1,
                                mod);
    }
}

BV_AVX2 void blend(PixelWord* dst, const PixelWord* src, int n) {
    runOf<Mode::Blend>(dst, src, n, _mm256_setzero_si256(), Pen(Modulation{}));
}

BV_AVX2 void blendModulated(PixelWord* dst, const PixelWord* src, int n, Modulation mod) {
    const Pen pen(mod);
    runOf<Mode::Modulate>(dst, src, n, _mm256_broadcastsi128_si256(pen.mod16), pen);
}

BV_AVX2 void blendColor(PixelWord* dst, PixelWord color, int n) {
    const __m256i s = _mm256_set1_epi32(static_cast<int>(color));
    int k = 0;
    for (; k + 8 <= n; k += 8) {
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + k));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + k), blend8(s, d));
    }
    sse2::blendColorFrom(dst, color, k, n);
}

// Whole groups of eight pixels, then the rest through the 128-bit code.
BV_AVX2 bool premultiply(uint8_t* rgba, size_t n) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const __m256i alphaKeep = _mm256_set1_epi64x(static_cast<long long>(0x00FF000000000000ull));
    const __m256i colourLanes = _mm256_set1_epi64x(static_cast<long long>(0x0000FFFFFFFFFFFFull));
    bool opaque = true;
    size_t k = 0;
    for (; k + 8 <= n; k += 8) {
        auto* at = reinterpret_cast<__m256i*>(rgba + k * 4);
        const __m256i p = _mm256_loadu_si256(at);
        // All eight opaque: nothing changes (the common case for backgrounds).
        if (_mm256_testc_si256(p, alphaMask)) continue;
        opaque = false;
        const __m256i lo = _mm256_unpacklo_epi8(p, zero), hi = _mm256_unpackhi_epi8(p, zero);
        const __m256i mlo = _mm256_or_si256(_mm256_and_si256(alphaLanes(lo), colourLanes), alphaKeep);
        const __m256i mhi = _mm256_or_si256(_mm256_and_si256(alphaLanes(hi), colourLanes), alphaKeep);
        _mm256_storeu_si256(
            at, _mm256_packus_epi16(div255x16(_mm256_mullo_epi16(lo, mlo)), div255x16(_mm256_mullo_epi16(hi, mhi))));
    }
    sse2::premultiplyFrom4(rgba, k, n, opaque);
    return opaque;
}

}  // namespace

const PixelLoopSet kAvx2Loops = {
    {axisRows<Mode::Copy>, axisRows<Mode::Blend>, axisRows<Mode::Modulate>},
    {rotated<Mode::Copy>, rotated<Mode::Blend>, rotated<Mode::Modulate>},
    blend,
    blendModulated,
    blendColor,
    premultiply,
};

}  // namespace engine::raster
#endif
