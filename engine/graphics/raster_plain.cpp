// The rasterizer's plain C++ loops: one pixel at a time, on any CPU. What a
// build without SSE2 (the browser's) draws with; the vector loops draw the
// very same pixels.
#include "engine/graphics/raster_pixels.h"

namespace engine::raster {
namespace {

// src[0..n) onto dst.
template <Mode mode>
inline void runOf(PixelWord* dst, const PixelWord* src, int n, Modulation mod) {
    if constexpr (mode == Mode::Copy) {
        if (n > 0) memcpy(dst, src, static_cast<size_t>(n) * sizeof(PixelWord));
        return;
    }
    for (int k = 0; k < n; ++k) put1<mode>(dst + k, src[k], mod);
}

// n texels along a straight line through the texture, 16.16 from (pu, pv) in
// steps (du, dv); every sample must lie inside the texture.
template <Mode mode>
inline void lineOf(PixelWord* dst, const TexelWord* tex, int tw, int n, int64_t pu, int64_t pv, int64_t du, int64_t dv,
                   Modulation mod) {
    for (int k = 0; k < n; ++k, pu += du, pv += dv)
        put1<mode>(dst + k, tex[static_cast<size_t>(pv >> 16) * tw + static_cast<size_t>(pu >> 16)], mod);
}

// n texels of one texture row picked by a column table.
template <Mode mode>
inline void columnsOf(PixelWord* dst, const TexelWord* srcRow, const int32_t* columns, int n, Modulation mod) {
    for (int k = 0; k < n; ++k) put1<mode>(dst + k, srcRow[columns[k]], mod);
}

template <Mode mode>
void axisRows(const AxisJob& job, Modulation mod) {
    PixelWord* dst = job.dst;
    int64_t pos = job.rowPos;
    const TexelWord* above = nullptr;
    for (int j = 0; j < job.rows; ++j, dst += job.dstStride, pos += job.rowStep) {
        const TexelWord* srcRow = job.rowAt(pos);
        if (repeatsRowAbove<mode>(job, srcRow, above, dst)) continue;
        if (job.runs)
            for (const ColumnRun* r = job.runs; r != job.runs + job.runCount; ++r)
                runOf<mode>(dst + r->at, srcRow + r->column, r->length, mod);
        else if (job.columns)
            columnsOf<mode>(dst, srcRow, job.columns, job.n, mod);
        else
            runOf<mode>(dst, srcRow + job.first, job.n, mod);
    }
}

template <Mode mode>
void rotated(const RotatedDraw& draw, Modulation mod) {
    const LineJob& job = draw.line;
    Framebuffer& fb = *draw.fb;
    forEachSpan(*draw.m, draw.region, fb.width(), fb.height(), draw.inv, [&](int j, int i0, int n, double u, double v) {
        PixelWord* dst = fb.row(j) + i0;
        const int64_t pu = nearFixed(u), pv = nearFixed(v);
        if (lineInside(job, n, pu, pv))
            lineOf<mode>(dst, job.tex, job.tw, n, pu, pv, job.du, job.dv, mod);
        else
            clampedLineOf<mode>(dst, job.tex, job.tw, n, pu, pv, job.du, job.dv, job.sx0, job.sx1, job.sy0, job.sy1,
                                mod);
    });
}

void blend(PixelWord* dst, const PixelWord* src, int n) { runOf<Mode::Blend>(dst, src, n, Modulation{}); }

void blendModulated(PixelWord* dst, const PixelWord* src, int n, Modulation mod) {
    runOf<Mode::Modulate>(dst, src, n, mod);
}

void blendColor(PixelWord* dst, PixelWord color, int n) {
    for (int i = 0; i < n; ++i) dst[i] = blendPixel(dst[i], color);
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
