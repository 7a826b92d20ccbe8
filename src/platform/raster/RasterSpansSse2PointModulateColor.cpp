// The SSE2 span kernels that modulate the nearest texel's colour by the diffuse colour and keep
// its alpha: one family of RasterSpanFamilies.h.

#if defined(__SSE2__)
#include "platform/raster/RasterSpansSse2Begin.inc"

FastSpanFn PointModulateColorSpans(const SpanKind& kind)
{
    return ForKind<Sample::Point, Combine::ModulateColor>(kind);
}

#include "platform/raster/RasterSpansSse2End.inc"
#endif
