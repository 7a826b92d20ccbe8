// The SSE2 span kernels that draw the diffuse colour alone: one family of RasterSpanFamilies.h.

#include "platform/raster/RasterSpanFamilies.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>

namespace Raster::Sse2 {
#include "platform/raster/RasterSpanLanesSse2.inc"
#include "platform/raster/RasterSpanKernels.inc"

FastSpanFn DiffuseSpans(const SpanKind& kind) { return ForKind<Sample::None, Combine::Diffuse>(kind); }
} // namespace Raster::Sse2

#endif
