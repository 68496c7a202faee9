// The rasterizer's SSE2 loops: four pixels at a time (every x86-64 CPU has them).
#if defined(__SSE2__)
#include "engine/graphics/raster_sse2.h"

namespace engine::raster {
namespace {

using sse2::Pen;

// Draws row by row. With rowPos 0 and rowStep 0x8000 (half a texel), rows 0 and 1 both read
// texture row 0 and row 2 reads row 1, so a scaled Copy samples only rows 0 and 2.
template <Mode mode>
void axisRows(const AxisJob& job, Modulation mod) {
    const Pen pen(mod);
    sse2::prefetchRows(job);
    PixelWord* dst = job.dst;
    int64_t pos = job.rowPos;
    const TexelWord* above = nullptr;
    for (int j = 0; j < job.rows; ++j, dst += job.dstStride, pos += job.rowStep) {
        const TexelWord* srcRow = job.rowAt(pos);
        // Must run before the row is drawn: it records srcRow in above, and on a repeat copies the
        // framebuffer row just finished. The null start keeps the first row from matching.
        if (repeatsRowAbove<mode>(job, srcRow, above, dst)) continue;
        if (job.runs)
            for (const ColumnRun* r = job.runs; r != job.runs + job.runCount; ++r)
                sse2::runOf<mode>(dst + r->at, srcRow + r->column, r->length, pen);
        else if (job.columns)
            sse2::columnsOf<mode>(dst, srcRow, job.columns, job.n, pen);
        else
            sse2::runOf<mode>(dst, srcRow + job.first, job.n, pen);
    }
}

template <Mode mode>
void rotated(const RotatedDraw& draw, Modulation mod) {
    const Pen pen(mod);
    const LineJob& job = draw.line;
    Framebuffer& fb = *draw.fb;
    forEachSpan(*draw.m, draw.region, fb.width(), fb.height(), draw.inv, [&](int j, int i0, int n, double u, double v) {
        PixelWord* dst = fb.row(j) + i0;
        // Rounding can leave the region: u = 7.999999 becomes 524288, which is column 8 when sx1
        // is 7. lineOf does not clamp, so such spans take the clamped loop.
        const int64_t pu = nearFixed(u), pv = nearFixed(v);
        if (lineInside(job, n, pu, pv))
            sse2::lineOf<mode>(dst, job.tex, job.tw, n, pu, pv, job.du, job.dv, job.simd, pen);
        else
            clampedLineOf<mode>(dst, job.tex, job.tw, n, pu, pv, job.du, job.dv, job.sx0, job.sx1, job.sy0, job.sy1,
                                mod);
    });
}

// Blend mode never reads the pen, so a default Modulation will do.
void blend(PixelWord* dst, const PixelWord* src, int n) { sse2::runOf<Mode::Blend>(dst, src, n, Pen(Modulation{})); }

void blendModulated(PixelWord* dst, const PixelWord* src, int n, Modulation mod) {
    sse2::runOf<Mode::Modulate>(dst, src, n, Pen(mod));
}

void blendColor(PixelWord* dst, PixelWord color, int n) { sse2::blendColorFrom(dst, color, 0, n); }

// Returns true for n = 0, since opaque is only ever cleared.
bool premultiply(uint8_t* rgba, size_t n) {
    bool opaque = true;
    sse2::premultiplyFrom4(rgba, 0, n, opaque);
    return opaque;
}

}  // namespace

// Entries are positional: each triple follows the order of Mode.
const PixelLoopSet kSse2Loops = {
    {axisRows<Mode::Copy>, axisRows<Mode::Blend>, axisRows<Mode::Modulate>},
    {rotated<Mode::Copy>, rotated<Mode::Blend>, rotated<Mode::Modulate>},
    blend,
    blendModulated,
    blendColor,
    premultiply,
};

}  // namespace engine::raster
#endif
