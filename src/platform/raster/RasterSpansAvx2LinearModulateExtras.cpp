// The AVX2 span kernels that modulate the bilinear texel by the diffuse colour, with fog or a
// second stage: half a family of RasterSpanFamilies.h.

#if defined(__SSE2__)
#include "platform/raster/RasterSpansAvx2Begin.inc"

FastSpanFn LinearModulateExtrasSpans(const SpanKind& kind)
{
    return ForBlend<Sample::Linear, Combine::Modulate, true>(kind);
}

#include "platform/raster/RasterSpansAvx2End.inc"
#endif
