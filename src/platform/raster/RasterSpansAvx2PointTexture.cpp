// The AVX2 span kernels that draw the nearest texel as it is: one family of
// RasterSpanFamilies.h.

#if defined(__SSE2__)
#include "platform/raster/RasterSpansAvx2Begin.inc"

FastSpanFn PointTextureSpans(const SpanKind& kind) { return ForKind<Sample::Point, Combine::Texture>(kind); }

#include "platform/raster/RasterSpansAvx2End.inc"
#endif
