#pragma once

// The base-2 logarithm the texture sampler picks its mip levels with. The C library's log2f
// differs between builds and cannot be taken four lanes at once; this one has a scalar and an
// SSE2 form that give the same bits, the scalar being lane 0 of the four-lane one.
//
// x = 2^e * m with m in [sqrt(1/2), sqrt(2)); log2(m) = 2/ln(2) * atanh(t), t = (m - 1) / (m + 1),
// |t| <= 0.172, from the series to t^7 (the next term is under 5e-8). Exact powers of two give
// their exponent exactly (t is 0). Meant for finite x > 0: infinity gives 128, and below the
// smallest normal float the result is only known to lie in [-127, -126].

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#else
#include <bit>
#endif

namespace Raster {

namespace Log2Series {
// 2 / (ln(2) (2k + 1)) for k = 0..3.
inline constexpr float C1 = 2.88539008f;
inline constexpr float C3 = 0.961796694f;
inline constexpr float C5 = 0.577078016f;
inline constexpr float C7 = 0.412198583f;
// The bits of sqrt(2) as a float: mantissas at or above it are halved.
inline constexpr std::int32_t Sqrt2Bits = 0x3FB504F3;
} // namespace Log2Series

#if defined(__SSE2__)

inline __m128 Log2Four(__m128 x)
{
    using namespace Log2Series;
    const __m128i bits = _mm_castps_si128(x);
    __m128i exponent = _mm_sub_epi32(_mm_srli_epi32(bits, 23), _mm_set1_epi32(127));
    __m128i mantissa = _mm_or_si128(_mm_and_si128(bits, _mm_set1_epi32(0x007FFFFF)), _mm_set1_epi32(0x3F800000));
    // All ones where the mantissa is halved and the exponent goes up by one.
    const __m128i high = _mm_cmpgt_epi32(mantissa, _mm_set1_epi32(Sqrt2Bits - 1));
    mantissa = _mm_sub_epi32(mantissa, _mm_and_si128(high, _mm_set1_epi32(1 << 23)));
    exponent = _mm_sub_epi32(exponent, high);
    const __m128 m = _mm_castsi128_ps(mantissa), one = _mm_set1_ps(1.0f);
    const __m128 t = _mm_div_ps(_mm_sub_ps(m, one), _mm_add_ps(m, one));
    const __m128 t2 = _mm_mul_ps(t, t);
    __m128 p = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(C7), t2), _mm_set1_ps(C5));
    p = _mm_add_ps(_mm_mul_ps(p, t2), _mm_set1_ps(C3));
    p = _mm_add_ps(_mm_mul_ps(p, t2), _mm_set1_ps(C1));
    return _mm_add_ps(_mm_mul_ps(p, t), _mm_cvtepi32_ps(exponent));
}

inline float Log2(float x) { return _mm_cvtss_f32(Log2Four(_mm_set_ss(x))); }

#else

inline float Log2(float x)
{
    using namespace Log2Series;
    const auto bits = std::bit_cast<std::uint32_t>(x);
    auto exponent = static_cast<std::int32_t>(bits >> 23) - 127;
    auto mantissa = static_cast<std::int32_t>((bits & 0x007FFFFF) | 0x3F800000);
    if (mantissa >= Sqrt2Bits) {
        mantissa -= 1 << 23;
        ++exponent;
    }
    const float m = std::bit_cast<float>(mantissa);
    const float t = (m - 1.0f) / (m + 1.0f);
    const float t2 = t * t;
    float p = C7 * t2 + C5;
    p = p * t2 + C3;
    p = p * t2 + C1;
    return p * t + static_cast<float>(exponent);
}

#endif

} // namespace Raster
