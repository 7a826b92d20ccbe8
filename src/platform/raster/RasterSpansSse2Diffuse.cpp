// The SSE2 span kernels that draw the diffuse colour alone: one family of RasterSpanFamilies.h.

#if defined(__SSE2__)
#include "platform/raster/RasterSpansSse2Begin.inc"

FastSpanFn DiffuseSpans(const SpanKind& kind) { return ForKind<Sample::None, Combine::Diffuse>(kind); }

#include "platform/raster/RasterSpansSse2End.inc"
#endif
