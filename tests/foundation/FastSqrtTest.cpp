#include "foundation/FastSqrt.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

TEST(FastSqrt, ReadsTheTablesByBitPattern)
{
    EXPECT_EQ(FastSqrt(4.0f), 2.0f);
    EXPECT_EQ(FastSqrt(0.0f), 0.0f);
    EXPECT_EQ(FastInvSqrt(0.0f), 0.0f);
    EXPECT_EQ(InvSqrtTable[2048], 0xFFFF);
    // Entry 2048 of the reciprocal table stands for 1.0 but cannot hold it.
    EXPECT_EQ(FastInvSqrt(1.0f), 1.0f - std::ldexp(1.0f, -17));
    // sqrt(2) to 16 mantissa bits: entry 0, the float's low 7 mantissa bits cleared.
    const float root2 = std::sqrt(2.0f);
    EXPECT_EQ(FastSqrt(2.0f), std::bit_cast<float>(std::bit_cast<std::uint32_t>(root2) & ~0x7Fu));
}

TEST(FastSqrt, IsCloseOverTheRange)
{
    // The index keeps 11 mantissa bits of the argument: a relative error below 2^-12.
    for (float x : {1e-6f, 0.01f, 0.5f, 1.5f, 3.0f, 7.99f, 123.456f, 65536.0f, 3.3e7f}) {
        SCOPED_TRACE(x);
        EXPECT_NEAR(FastSqrt(x) / std::sqrt(x), 1.0f, 2.5e-4f);
        EXPECT_NEAR(FastInvSqrt(x) * std::sqrt(x), 1.0f, 2.5e-4f);
    }
}
