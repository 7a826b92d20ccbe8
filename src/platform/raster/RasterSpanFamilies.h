#pragma once

// The span kernels come in families, one for each way of sampling and combining the first
// stage; every family's kernels are built in a file of their own for each instruction set
// (RasterSpansSse2*.cpp, RasterSpansAvx2*.cpp), so that they build side by side rather than
// in one long compilation. The bilinear families, the largest, build in two halves: without
// extras and with them (the "...Extras" files). SelectFastSpan reads the draw's state once
// and asks the family for the kernel of the rest of the choice.

#include "platform/raster/RasterSpans.h"

namespace Raster {

enum class SpanSample { None, Point, Linear };
// ModulateColor modulates the colour and takes the texture's alpha, the stage's defaults.
enum class SpanCombine { Diffuse, Modulate, ModulateColor, Texture };
// Dim scales the target by the source's transparency and adds nothing, as shadows draw; only
// the kernels with extras are built for it, one-stage shadows included.
enum class SpanOver { Opaque, Alpha, Premultiplied, Dim };
enum class SpanTarget { X8R8G8B8, A8R8G8B8, R5G6B5 };

// The choices within a family: the blend, the depth test, whether fog or a second stage run
// ("extras"), and the target's format.
struct SpanKind {
    SpanOver over = SpanOver::Opaque;
    bool depth = false;
    bool extras = false;
    SpanTarget target = SpanTarget::X8R8G8B8;
};

using SpanFamilyFn = FastSpanFn (*)(const SpanKind&);

#if defined(__SSE2__)

namespace Sse2 {
FastSpanFn DiffuseSpans(const SpanKind& kind);
FastSpanFn PointModulateSpans(const SpanKind& kind);
FastSpanFn PointModulateColorSpans(const SpanKind& kind);
FastSpanFn PointTextureSpans(const SpanKind& kind);
FastSpanFn LinearModulateSpans(const SpanKind& kind);
FastSpanFn LinearModulateExtrasSpans(const SpanKind& kind);
FastSpanFn LinearModulateColorSpans(const SpanKind& kind);
FastSpanFn LinearModulateColorExtrasSpans(const SpanKind& kind);
FastSpanFn LinearTextureSpans(const SpanKind& kind);
FastSpanFn LinearTextureExtrasSpans(const SpanKind& kind);
} // namespace Sse2

namespace Avx2 {
FastSpanFn DiffuseSpans(const SpanKind& kind);
FastSpanFn PointModulateSpans(const SpanKind& kind);
FastSpanFn PointModulateColorSpans(const SpanKind& kind);
FastSpanFn PointTextureSpans(const SpanKind& kind);
FastSpanFn LinearModulateSpans(const SpanKind& kind);
FastSpanFn LinearModulateExtrasSpans(const SpanKind& kind);
FastSpanFn LinearModulateColorSpans(const SpanKind& kind);
FastSpanFn LinearModulateColorExtrasSpans(const SpanKind& kind);
FastSpanFn LinearTextureSpans(const SpanKind& kind);
FastSpanFn LinearTextureExtrasSpans(const SpanKind& kind);
} // namespace Avx2

#endif

} // namespace Raster
