// The AVX2 span kernels that modulate the bilinear texel's colour by the diffuse colour and
// keep its alpha, without fog or a second stage: half a family of RasterSpanFamilies.h, eight
// pixels a group in 256-bit registers (RasterSpanLanesAvx2.inc). Every header is read before
// the target changes, so that no inline function shared with the rest of the program is built
// for AVX2.

#include "platform/raster/RasterSpanFamilies.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace Raster::Avx2 {
#include "platform/raster/RasterSpanLanesAvx2.inc"
#include "platform/raster/RasterSpanKernels.inc"

FastSpanFn LinearModulateColorSpans(const SpanKind& kind)
{
    return ForBlend<Sample::Linear, Combine::ModulateColor, false>(kind);
}
} // namespace Raster::Avx2

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif
