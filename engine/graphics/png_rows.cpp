// Rows of PNG image data, once inflated, to RGBA pixels: the row filters
// (SSE2 for the four-byte pixels whose filters run pixel after pixel), the
// samples of every colour type and bit depth, and Adam7's passes.
#include "engine/graphics/png_rows.h"

#include <cstdlib>
#include <cstring>

#include "engine/graphics/spans.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::png {
namespace {

// ---------------------------------------------------------------- row filters

uint8_t paeth(uint8_t a, uint8_t b, uint8_t c) {
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

#if defined(__SSE2__)
// Four bytes at a time (one RGBA pixel), as 16-bit lanes: the filters whose
// every pixel depends on the one before it.
inline __m128i load4(const uint8_t* p) {
    int32_t v;
    memcpy(&v, p, 4);
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(v), _mm_setzero_si128());
}
inline void store4(uint8_t* p, __m128i v) {
    const int32_t w = _mm_cvtsi128_si32(_mm_packus_epi16(_mm_and_si128(v, _mm_set1_epi16(0xFF)), v));
    memcpy(p, &w, 4);
}
inline __m128i abs16(__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v)); }

void paeth4(uint8_t* dst, const uint8_t* src, const uint8_t* prior, size_t n) {
    __m128i a = _mm_setzero_si128(), c = _mm_setzero_si128();
    for (size_t i = 0; i + 4 <= n; i += 4) {
        const __m128i b = load4(prior + i);
        const __m128i pa = abs16(_mm_sub_epi16(b, c)), pb = abs16(_mm_sub_epi16(a, c));
        const __m128i pc = abs16(_mm_sub_epi16(_mm_add_epi16(a, b), _mm_add_epi16(c, c)));
        // a where pa <= pb and pa <= pc, else b where pb <= pc, else c.
        const __m128i useA =
            _mm_andnot_si128(_mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc)), _mm_set1_epi16(-1));
        const __m128i useB = _mm_andnot_si128(_mm_cmpgt_epi16(pb, pc), _mm_set1_epi16(-1));
        const __m128i bc = _mm_or_si128(_mm_and_si128(useB, b), _mm_andnot_si128(useB, c));
        const __m128i pred = _mm_or_si128(_mm_and_si128(useA, a), _mm_andnot_si128(useA, bc));
        a = _mm_and_si128(_mm_add_epi16(load4(src + i), pred), _mm_set1_epi16(0xFF));
        store4(dst + i, a);
        c = b;
    }
}

void average4(uint8_t* dst, const uint8_t* src, const uint8_t* prior, size_t n) {
    __m128i a = _mm_setzero_si128();
    for (size_t i = 0; i + 4 <= n; i += 4) {
        const __m128i b = load4(prior + i);
        a = _mm_and_si128(_mm_add_epi16(load4(src + i), _mm_srli_epi16(_mm_add_epi16(a, b), 1)), _mm_set1_epi16(0xFF));
        store4(dst + i, a);
    }
}
#endif

// Reconstructs one row: dst[i] from the filtered src[i], the bytes to its left
// in dst and the row above (prior, null for the first row). dst is src or
// lies before it, so every byte is read before it can be overwritten.
template <size_t bpp>
void unfilterAs(int filter, uint8_t* dst, const uint8_t* src, const uint8_t* prior, size_t n) {
    switch (filter) {
        case 1:  // Sub
            for (size_t i = 0; i < n && i < bpp; ++i) dst[i] = src[i];
            for (size_t i = bpp; i < n; ++i) dst[i] = static_cast<uint8_t>(src[i] + dst[i - bpp]);
            return;
        case 2:  // Up
            if (!prior) break;
            for (size_t i = 0; i < n; ++i) dst[i] = static_cast<uint8_t>(src[i] + prior[i]);
            return;
        case 3:  // Average
            if (!prior) {
                for (size_t i = 0; i < n && i < bpp; ++i) dst[i] = src[i];
                for (size_t i = bpp; i < n; ++i) dst[i] = static_cast<uint8_t>(src[i] + (dst[i - bpp] >> 1));
                return;
            }
#if defined(__SSE2__)
            if constexpr (bpp == 4) {
                average4(dst, src, prior, n);
                return;
            }
#endif
            for (size_t i = 0; i < n && i < bpp; ++i) dst[i] = static_cast<uint8_t>(src[i] + (prior[i] >> 1));
            for (size_t i = bpp; i < n; ++i) dst[i] = static_cast<uint8_t>(src[i] + ((dst[i - bpp] + prior[i]) >> 1));
            return;
        case 4:  // Paeth; on the first row it is Sub
            if (!prior) {
                unfilterAs<bpp>(1, dst, src, prior, n);
                return;
            }
#if defined(__SSE2__)
            if constexpr (bpp == 4) {
                paeth4(dst, src, prior, n);
                return;
            }
#endif
            for (size_t i = 0; i < n && i < bpp; ++i) dst[i] = static_cast<uint8_t>(src[i] + prior[i]);
            for (size_t i = bpp; i < n; ++i)
                dst[i] = static_cast<uint8_t>(src[i] + paeth(dst[i - bpp], prior[i], prior[i - bpp]));
            return;
        default:
            break;
    }
    if (dst != src) memmove(dst, src, n);  // None, or Up on the first row
}

// False for a filter type PNG does not have.
bool unfilter(int filter, int bpp, uint8_t* dst, const uint8_t* src, const uint8_t* prior, size_t n) {
    if (filter > 4) return false;
    switch (bpp) {
        case 1:
            unfilterAs<1>(filter, dst, src, prior, n);
            break;
        case 2:
            unfilterAs<2>(filter, dst, src, prior, n);
            break;
        case 3:
            unfilterAs<3>(filter, dst, src, prior, n);
            break;
        case 4:
            unfilterAs<4>(filter, dst, src, prior, n);
            break;
        case 6:
            unfilterAs<6>(filter, dst, src, prior, n);
            break;
        default:
            unfilterAs<8>(filter, dst, src, prior, n);
            break;
    }
    return true;
}

// ---------------------------------------------------------------- samples to RGBA

// 16 bits to 8, rounded to nearest (what libpng's scale-16 gives).
inline uint8_t scale16(const uint8_t* p) { return static_cast<uint8_t>((be16(p) * 255u + 32895u) >> 16); }

// One reconstructed row of `width` pixels in the file's format to 8-bit RGBA.
void toRgba(const Header& h, const uint8_t* src, uint8_t* dst, uint32_t width) {
    const bool wide = h.depth == 16;
    switch (h.type) {
        case kRgba:
            if (!wide) {
                memcpy(dst, src, static_cast<size_t>(width) * 4);
                return;
            }
            for (uint32_t x = 0; x < width; ++x, src += 8, dst += 4)
                dst[0] = scale16(src), dst[1] = scale16(src + 2), dst[2] = scale16(src + 4), dst[3] = scale16(src + 6);
            return;
        case kRgb:
            for (uint32_t x = 0; x < width; ++x, dst += 4) {
                if (wide) {
                    const bool clear =
                        h.hasKey && be16(src) == h.key[0] && be16(src + 2) == h.key[1] && be16(src + 4) == h.key[2];
                    dst[0] = scale16(src), dst[1] = scale16(src + 2), dst[2] = scale16(src + 4);
                    dst[3] = clear ? 0 : 255;
                    src += 6;
                } else {
                    const bool clear = h.hasKey && src[0] == (h.key[0] & 0xFF) && src[1] == (h.key[1] & 0xFF) &&
                                       src[2] == (h.key[2] & 0xFF);
                    dst[0] = src[0], dst[1] = src[1], dst[2] = src[2];
                    dst[3] = clear ? 0 : 255;
                    src += 3;
                }
            }
            return;
        case kGrayAlpha:
            for (uint32_t x = 0; x < width; ++x, dst += 4) {
                const uint8_t v = wide ? scale16(src) : src[0];
                const uint8_t a = wide ? scale16(src + 2) : src[1];
                dst[0] = dst[1] = dst[2] = v;
                dst[3] = a;
                src += wide ? 4 : 2;
            }
            return;
        case kGray:
            if (wide) {
                for (uint32_t x = 0; x < width; ++x, src += 2, dst += 4) {
                    dst[0] = dst[1] = dst[2] = scale16(src);
                    dst[3] = h.hasKey && be16(src) == h.key[0] ? 0 : 255;
                }
                return;
            }
            [[fallthrough]];
        default: {
            // One sample of 1, 2, 4 or 8 bits: a gray level (scaled to 8 bits) or a palette index.
            const int depth = h.depth;
            const unsigned mask = (1u << depth) - 1;
            const unsigned scale = depth == 8 ? 1 : 255 / mask;
            const unsigned key = h.key[0] & mask;
            for (uint32_t x = 0; x < width; ++x, dst += 4) {
                const size_t bit = static_cast<size_t>(x) * depth;
                const unsigned v = (src[bit >> 3] >> (8 - depth - (bit & 7))) & mask;
                if (h.type == kPalette) {
                    memcpy(dst, h.palette[v].data(), 4);
                } else {
                    dst[0] = dst[1] = dst[2] = static_cast<uint8_t>(v * scale);
                    dst[3] = h.hasKey && v == key ? 0 : 255;
                }
            }
            return;
        }
    }
}

// ---------------------------------------------------------------- passes

struct Pass {
    uint32_t x0, y0, dx, dy;
};
constexpr Pass kAdam7[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                            {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};

uint32_t passSize(uint32_t size, uint32_t start, uint32_t step) {
    return size > start ? (size - start + step - 1) / step : 0;
}

Pass passOf(const Header& h, int p) { return h.interlaced ? kAdam7[p] : Pass{0, 0, 1, 1}; }

}  // namespace

size_t inflatedSize(const Header& h) {
    size_t inflated = 0;
    for (int p = 0; p < (h.interlaced ? 7 : 1); ++p) {
        const Pass pass = passOf(h, p);
        const uint32_t w = passSize(h.width, pass.x0, pass.dx), rows = passSize(h.height, pass.y0, pass.dy);
        if (w && rows) inflated += rows * (1 + rowBytesOf(w, h.bitsPerPixel));
    }
    return inflated;
}

bool reconstructRgbaInPlace(const Header& h, uint8_t* base, bool premultiply, bool& opaque) {
    const size_t stride = static_cast<size_t>(h.width) * 4;
    for (uint32_t y = 0; y < h.height; ++y) {
        const uint8_t* src = base + y * (stride + 1);
        uint8_t* row = base + y * stride;
        if (!unfilter(src[0], 4, row, src + 1, y ? row - stride : nullptr, stride)) return false;
        if (y && premultiply && !span::premultiply(row - stride, h.width)) opaque = false;
    }
    if (premultiply && !span::premultiply(base + (h.height - 1) * stride, h.width)) opaque = false;
    return true;
}

bool reconstructRows(const Header& h, uint8_t* data, uint8_t* pixels, uint8_t* spread, bool premultiply, bool& opaque) {
    const size_t stride = static_cast<size_t>(h.width) * 4;
    for (int p = 0; p < (h.interlaced ? 7 : 1); ++p) {
        const Pass pass = passOf(h, p);
        const uint32_t w = passSize(h.width, pass.x0, pass.dx), rows = passSize(h.height, pass.y0, pass.dy);
        if (!w || !rows) continue;
        const size_t rowBytes = rowBytesOf(w, h.bitsPerPixel);
        const uint8_t* prior = nullptr;
        for (uint32_t r = 0; r < rows; ++r, data += rowBytes + 1) {
            uint8_t* row = data + 1;
            if (!unfilter(data[0], h.bytesPerPixel, row, row, prior, rowBytes)) return false;
            prior = row;
            uint8_t* line = pixels + (pass.y0 + r * pass.dy) * stride;
            if (!h.interlaced) {
                toRgba(h, row, line, w);
                continue;
            }
            toRgba(h, row, spread, w);
            for (uint32_t i = 0; i < w; ++i) memcpy(line + (pass.x0 + i * pass.dx) * 4, spread + i * 4, 4);
        }
    }
    if (premultiply)
        for (uint32_t y = 0; y < h.height; ++y)
            if (!span::premultiply(pixels + y * stride, h.width)) opaque = false;
    return true;
}

}  // namespace engine::png
