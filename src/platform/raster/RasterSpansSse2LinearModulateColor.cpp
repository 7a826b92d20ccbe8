// The SSE2 span kernels that modulate the bilinear texel's colour by the diffuse colour and
// keep its alpha, without fog or a second stage: half a family of RasterSpanFamilies.h.

#if defined(__SSE2__)
#include "platform/raster/RasterSpansSse2Begin.inc"

FastSpanFn LinearModulateColorSpans(const SpanKind& kind)
{
    return ForBlend<Sample::Linear, Combine::ModulateColor, false>(kind);
}

#include "platform/raster/RasterSpansSse2End.inc"
#endif
