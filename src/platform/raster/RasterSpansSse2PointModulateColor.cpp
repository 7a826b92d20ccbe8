// The SSE2 span kernels that modulate the nearest texel's colour by the diffuse colour and keep
// its alpha: one family of RasterSpanFamilies.h.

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

FastSpanFn PointModulateColorSpans(const SpanKind& kind)
{
    return ForKind<Sample::Point, Combine::ModulateColor>(kind);
}
} // namespace Raster::Sse2

#endif
