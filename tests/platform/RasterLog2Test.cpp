// The mip levels hang on the sampler's own log2: its scalar and four-lane forms must give
// the same bits for every input the sampler feeds them, exact powers of two their exponent,
// and everything else close enough to the true logarithm that only the rounding of a level's
// 1/256 blend weight can move.

#include "platform/raster/RasterLog2.h"
#include "platform/raster/RasterTextureSampler.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace Raster;

namespace {

TEST(RasterLog2, PowersOfTwoGiveTheirExponent)
{
    for (int e = -126; e <= 127; ++e) {
        const float x = std::ldexp(1.0f, e);
        EXPECT_EQ(Log2(x), static_cast<float>(e)) << "2^" << e;
    }
}

// Every 997th positive normal float, over the whole range: four lanes at once against each
// alone, and against the logarithm in double precision.
TEST(RasterLog2, FourLanesGiveEachLanesBitsCloseToTheLogarithm)
{
    const std::uint32_t first = 0x00800000, last = 0x7F7FFFFF;
    int differences = 0;
    double worst = 0;
    for (std::uint32_t bits = first; bits <= last - 3 * 997; bits += 4 * 997) {
        alignas(16) float x[4], four[4];
        for (int i = 0; i < 4; ++i)
            x[i] = std::bit_cast<float>(bits + static_cast<std::uint32_t>(i) * 997);
#if defined(__SSE2__)
        _mm_store_ps(four, Log2Four(_mm_load_ps(x)));
#else
        for (int i = 0; i < 4; ++i)
            four[i] = Log2(x[i]);
#endif
        for (int i = 0; i < 4; ++i) {
            const float one = Log2(x[i]);
            differences += std::bit_cast<std::uint32_t>(one) != std::bit_cast<std::uint32_t>(four[i]);
            const double exact = std::log2(static_cast<double>(x[i]));
            // Two steps of the result's own precision, or 3e-7 near 1 where the result is small.
            const double allowed = std::max(3e-7, std::fabs(exact) * 0x1p-22);
            worst = std::max(worst, std::fabs(one - exact) / allowed);
        }
    }
    EXPECT_EQ(differences, 0);
    EXPECT_LE(worst, 1.0);
}

// A mip chain of noise, 64 by 64 down to 1 by 1.
struct Chain {
    std::vector<std::vector<std::uint8_t>> bytes;
    std::vector<PixelView> levels;

    Chain()
    {
        for (int w = 64, level = 0; w >= 1; w /= 2, ++level) {
            std::vector<std::uint8_t> data(static_cast<std::size_t>(w) * w * 4);
            for (int i = 0; i < w * w; ++i) {
                const std::uint32_t texel =
                    0xFF000000u | ((static_cast<std::uint32_t>(i + level * 131) * 2654435761u) >> 8);
                std::memcpy(data.data() + static_cast<std::ptrdiff_t>(i) * 4, &texel, 4);
            }
            bytes.push_back(std::move(data));
            levels.push_back({nullptr, w * 4, w, w, D3DFMT_A8R8G8B8});
        }
        for (std::size_t i = 0; i < levels.size(); ++i)
            levels[i].bits = bytes[i].data();
    }

    TextureSampler Sampler(Filter mip) const
    {
        SamplerConfig c;
        c.texture = &levels[0];
        c.levels = levels.data();
        c.levelCount = static_cast<int>(levels.size());
        c.minFilter = Filter::Linear;
        c.magFilter = Filter::Linear;
        c.mipFilter = mip;
        return TextureSampler(c);
    }
};

// A footprint of exactly 2^k texels reads level k alone: linear blending between levels
// gives what the nearest level gives, one pixel or four at a time.
TEST(RasterLog2, FootprintsOfPowersOfTwoTexelsReadThatLevelAlone)
{
    const Chain chain;
    const TextureSampler blended = chain.Sampler(Filter::Linear), nearest = chain.Sampler(Filter::Point);
    for (int k = 1; k <= 5; ++k) {
        const float f = std::ldexp(1.0f, k) / 64.0f;
        int differences = 0;
        for (int n = 0; n < 64; ++n) {
            TextureSampler::Four at{};
            for (int i = 0; i < 4; ++i) {
                at.c[0][i] = static_cast<float>(n * 4 + i) * 0.0173f;
                at.c[1][i] = static_cast<float>(n) * 0.0291f;
                at.c[3][i] = 1;
                // Along x, along y, or both at once.
                at.dx[0][i] = i % 3 != 1 ? f : 0;
                at.dy[1][i] = i % 3 != 0 ? f : 0;
            }
            std::uint32_t four[4];
            blended.SampleFour(at, four);
            for (int i = 0; i < 4; ++i) {
                const float coord[4] = {at.c[0][i], at.c[1][i], 0, 1};
                const float ddx[4] = {at.dx[0][i], 0, 0, 0}, ddy[4] = {0, at.dy[1][i], 0, 0};
                const std::uint32_t want = nearest.Sample(coord, ddx, ddy);
                differences += blended.Sample(coord, ddx, ddy) != want;
                differences += four[i] != want;
            }
        }
        EXPECT_EQ(differences, 0) << "2^" << k << " texels";
    }
}

} // namespace
