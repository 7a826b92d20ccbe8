// The SSE2 span kernels that modulate the nearest texel by the diffuse colour: one family of
// RasterSpanFamilies.h.

#if defined(__SSE2__)
#include "platform/raster/RasterSpansSse2Begin.inc"

FastSpanFn PointModulateSpans(const SpanKind& kind) { return ForKind<Sample::Point, Combine::Modulate>(kind); }

#include "platform/raster/RasterSpansSse2End.inc"
#endif
