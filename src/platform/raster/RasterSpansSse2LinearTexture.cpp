// The SSE2 span kernels that draw the bilinear texel as it is, without fog or a second stage:
// half a family of RasterSpanFamilies.h.

#if defined(__SSE2__)
#include "platform/raster/RasterSpansSse2Begin.inc"

FastSpanFn LinearTextureSpans(const SpanKind& kind) { return ForBlend<Sample::Linear, Combine::Texture, false>(kind); }

#include "platform/raster/RasterSpansSse2End.inc"
#endif
