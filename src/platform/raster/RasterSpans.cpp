#include "platform/raster/RasterSpans.h"
#include "platform/raster/RasterStages.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Raster {

#if defined(__SSE2__)

namespace Sse2 {
#include "platform/raster/RasterSpanLanesSse2.inc"
#include "platform/raster/RasterSpanKernels.inc"
} // namespace Sse2

namespace Avx2 {
FastSpanFn Select(const DrawState& state, bool textured, bool depth, Filter filter);
} // namespace Avx2

FastSpanFn SelectFastSpan(const DrawState& state, bool textured, bool depth, Filter filter, SpanIsa isa)
{
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2 && isa == SpanIsa::Widest)
        return Avx2::Select(state, textured, depth, filter);
    return Sse2::Select(state, textured, depth, filter);
}

#else

FastSpanFn SelectFastSpan(const DrawState&, bool, bool, Filter, SpanIsa) { return nullptr; }

#endif

} // namespace Raster
