// The SSE2 span kernels that modulate the bilinear texel by the diffuse colour, without fog or
// a second stage: half a family of RasterSpanFamilies.h.

#if defined(__SSE2__)
#include "platform/raster/RasterSpansSse2Begin.inc"

FastSpanFn LinearModulateSpans(const SpanKind& kind)
{
    return ForBlend<Sample::Linear, Combine::Modulate, false>(kind);
}

#include "platform/raster/RasterSpansSse2End.inc"
#endif
