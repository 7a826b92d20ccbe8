// The SSE2 span kernels that modulate the bilinear texel by the diffuse colour, without fog or
// a second stage: half a family of RasterSpanFamilies.h.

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

FastSpanFn LinearModulateSpans(const SpanKind& kind)
{
    return ForBlend<Sample::Linear, Combine::Modulate, false>(kind);
}
} // namespace Raster::Sse2

#endif
