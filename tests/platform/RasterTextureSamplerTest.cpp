// The sampler reads 32-bit textures that wrap on power-of-two levels without addressing or
// conversion; it must return what the road every other format takes returns. The same
// texels in R8G8B8 take that road, so over a table of filters, mip settings, coordinates
// beyond the texture and footprints from magnification to the smallest level, both must
// give the same word. Four pixels sampled together must give what each gives alone.

#include "platform/raster/RasterTextureSampler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace Raster;

namespace {

// A mip chain of one format, 16 by 8 down to 1 by 1, its texels noise with opaque alpha.
struct Chain {
    std::vector<std::vector<std::uint8_t>> bytes;
    std::vector<PixelView> levels;

    explicit Chain(D3DFORMAT format)
    {
        const int texelBytes = format == D3DFMT_R8G8B8 ? 3 : format == D3DFMT_V8U8 || format == D3DFMT_L6V5U5 ? 2 : 4;
        for (int w = 16, h = 8, level = 0; w >= 1; w /= 2, h = h > 1 ? h / 2 : 1, ++level) {
            std::vector<std::uint8_t> data(static_cast<std::size_t>(w) * h * texelBytes);
            for (int i = 0; i < w * h; ++i) {
                const std::uint32_t texel =
                    0xFF000000u | ((static_cast<std::uint32_t>(i + level * 97) * 2654435761u) >> 8);
                std::memcpy(data.data() + static_cast<std::ptrdiff_t>(i) * texelBytes, &texel, texelBytes);
            }
            bytes.push_back(std::move(data));
            levels.push_back({nullptr, w * texelBytes, w, h, format});
        }
        for (std::size_t i = 0; i < levels.size(); ++i)
            levels[i].bits = bytes[i].data();
    }

    SamplerConfig Config(Filter min, Filter mag, Filter mip, float bias, int maxLevel) const
    {
        SamplerConfig c;
        c.texture = &levels[0];
        c.levels = levels.data();
        c.levelCount = static_cast<int>(levels.size());
        c.minFilter = min;
        c.magFilter = mag;
        c.mipFilter = mip;
        c.lodBias = bias;
        c.maxMipLevel = maxLevel;
        return c;
    }
};

TEST(RasterTextureSampler, WrappedWordTexturesSampleAsEveryOtherFormat)
{
    const Chain reference(D3DFMT_R8G8B8);
    const Chain x8(D3DFMT_X8R8G8B8);
    const Chain a8(D3DFMT_A8R8G8B8);
    struct Case {
        Filter min, mag, mip;
        float bias;
        int maxLevel;
    };
    const Case cases[] = {
        {Filter::Point, Filter::Point, Filter::None, 0, 0},
        {Filter::Linear, Filter::Linear, Filter::None, 0, 0},
        {Filter::Linear, Filter::Point, Filter::Point, 0, 0},
        {Filter::Linear, Filter::Linear, Filter::Linear, 0, 0},
        {Filter::Point, Filter::Linear, Filter::Linear, 0.7f, 1},
        {Filter::Linear, Filter::Linear, Filter::Linear, -1.3f, 0},
    };
    // Footprints along x and y, in texture units: magnified, around each level, past the last.
    const float footprints[] = {0, 0.01f, 0.07f, 0.13f, 0.2f, 0.31f, 0.6f, 1.7f, 9};
    for (const Case& c : cases) {
        const TextureSampler expected(reference.Config(c.min, c.mag, c.mip, c.bias, c.maxLevel));
        const TextureSampler words[] = {TextureSampler(x8.Config(c.min, c.mag, c.mip, c.bias, c.maxLevel)),
                                        TextureSampler(a8.Config(c.min, c.mag, c.mip, c.bias, c.maxLevel))};
        int differences = 0;
        for (const float f : footprints) {
            const float ddx[4] = {f, 0.3f * f, 0, 0}, ddy[4] = {-0.2f * f, 0.5f * f, 0, 0};
            for (float v = -1.37f; v < 1.4f; v += 0.0913f) {
                for (float u = -2.21f; u < 2.3f; u += 0.0371f) {
                    const float coord[4] = {u, v, 0, 1};
                    const std::uint32_t want = expected.Sample(coord, ddx, ddy);
                    for (const TextureSampler& sampler : words)
                        differences += sampler.Sample(coord, ddx, ddy) != want;
                }
            }
        }
        EXPECT_EQ(differences, 0) << "min " << static_cast<int>(c.min) << ", mag " << static_cast<int>(c.mag)
                                  << ", mip " << static_cast<int>(c.mip) << ", bias " << c.bias;
    }
}

// Four pixels, each lane at its own coordinates and footprint, so that one call
// mixes levels, filters and pixels far outside the texture.
TextureSampler::Four FourPixels(int n)
{
    const float footprints[] = {0, 0.02f, 0.09f, 0.17f, 0.33f, 0.8f, 5};
    const float far[] = {0, 3e9f, -7e8f, 1e20f};
    TextureSampler::Four at{};
    for (int i = 0; i < 4; ++i) {
        const int k = n * 4 + i;
        const float f = footprints[(k * 5 + n) % 7];
        at.c[0][i] = -2.3f + static_cast<float>(k % 97) * 0.0491f + far[(k / 89) % 4];
        at.c[1][i] = -1.4f + static_cast<float>(k % 61) * 0.0477f;
        at.c[3][i] = 1;
        at.dx[0][i] = f;
        at.dx[1][i] = 0.3f * f;
        at.dy[0][i] = -0.2f * f;
        at.dy[1][i] = 0.5f * f * static_cast<float>(i % 3);
    }
    return at;
}

struct FourCase {
    Filter min, mag, mip;
    float bias;
    int maxLevel;
};

const FourCase FourCases[] = {
    {Filter::Linear, Filter::Linear, Filter::Linear, 0, 0},   {Filter::Linear, Filter::Linear, Filter::Point, 0, 0},
    {Filter::Linear, Filter::Point, Filter::Linear, 0.4f, 0}, {Filter::Point, Filter::Point, Filter::Linear, 0, 0},
    {Filter::Linear, Filter::Linear, Filter::None, 0, 0},     {Filter::Linear, Filter::Linear, Filter::Linear, 1.6f, 2},
};

// 32-bit words, converted bytes, and the signed formats, whose texels the colour stages see
// through the registers.
const D3DFORMAT FourFormats[] = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R8G8B8,
                                 D3DFMT_V8U8,     D3DFMT_L6V5U5,   D3DFMT_Q8W8V8U8};

// Every format and case over 600 groups of four pixels: differences(sampler, at) counts the
// lanes where the four-pixel road and the one-pixel road disagree.
template <class Differences>
void ExpectFourPixelsAsEachAlone(Differences&& differences)
{
    for (const D3DFORMAT format : FourFormats) {
        const Chain chain(format);
        for (const FourCase& c : FourCases) {
            const TextureSampler sampler(chain.Config(c.min, c.mag, c.mip, c.bias, c.maxLevel));
            int count = 0;
            for (int n = 0; n < 600; ++n)
                count += differences(sampler, FourPixels(n));
            EXPECT_EQ(count, 0) << "format " << format << ", min " << static_cast<int>(c.min) << ", mag "
                                << static_cast<int>(c.mag) << ", mip " << static_cast<int>(c.mip) << ", bias "
                                << c.bias;
        }
    }
}

TEST(RasterTextureSampler, FourPixelsSampleAsEachAlone)
{
    ExpectFourPixelsAsEachAlone([](const TextureSampler& sampler, const TextureSampler::Four& at) {
        std::uint32_t four[4];
        sampler.SampleFour(at, four);
        int differences = 0;
        for (int i = 0; i < 4; ++i) {
            const TextureSampler::Four::Lane lane = at.At(i);
            differences += four[i] != sampler.Sample(lane.c, lane.dx, lane.dy);
        }
        return differences;
    });
}

// A bump map's texel and its (du, dv, luminance), four pixels at once.
TEST(RasterTextureSampler, FourPixelsSampleWithBumpAsEachAlone)
{
    ExpectFourPixelsAsEachAlone([](const TextureSampler& sampler, const TextureSampler::Four& at) {
        std::uint32_t four[4];
        TextureSampler::BumpFour bumps;
        sampler.SampleWithBumpFour(at, four, bumps);
        int differences = 0;
        for (int i = 0; i < 4; ++i) {
            const TextureSampler::Four::Lane lane = at.At(i);
            TextureSampler::Bump bump;
            differences += four[i] != sampler.SampleWithBump(lane.c, lane.dx, lane.dy, bump);
            differences += bumps.du[i] != bump.du || bumps.dv[i] != bump.dv || bumps.luminance[i] != bump.luminance;
        }
        return differences;
    });
}

} // namespace

namespace {

// A signed component's -1..1, from its two's-complement byte.
float SignedValue(std::uint32_t byte) { return std::max((static_cast<float>(byte ^ 0x80) - 128.0f) / 127.0f, -1.0f); }

} // namespace

// What a bump stage reads, for every byte of each component: signed (du, dv), unsigned
// luminance, and signed luminance as the 0..1 registers hold it (negative reads 0).
TEST(RasterTextureSampler, BumpValuesOfEveryByte)
{
    for (std::uint32_t b = 0; b < 256; ++b) {
        const std::uint8_t bytes[2][4] = {
            {static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(255 - b), static_cast<std::uint8_t>(b), 0},
            {static_cast<std::uint8_t>(255 - b), static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(b), 0}};
        const PixelView views[2] = {{const_cast<std::uint8_t*>(bytes[0]), 4, 1, 1, D3DFMT_X8L8V8U8},
                                    {const_cast<std::uint8_t*>(bytes[1]), 4, 1, 1, D3DFMT_Q8W8V8U8}};
        const float coord[4] = {0.5f, 0.5f, 0, 1}, zero[4] = {};
        SamplerConfig config;
        config.texture = &views[0];
        const TextureSampler::Bump unsignedLuminance = TextureSampler(config).SampleBump(coord, zero, zero);
        EXPECT_EQ(unsignedLuminance.du, SignedValue(b)) << b;
        EXPECT_EQ(unsignedLuminance.dv, SignedValue(255 - b)) << b;
        EXPECT_EQ(unsignedLuminance.luminance, static_cast<float>(b) / 255.0f) << b;
        config.texture = &views[1];
        const TextureSampler::Bump signedLuminance = TextureSampler(config).SampleBump(coord, zero, zero);
        const std::uint32_t offset = b ^ 0x80;
        const std::uint32_t reg = offset <= 128 ? 0 : ((offset - 128) * 255 + 63) / 127;
        EXPECT_EQ(signedLuminance.du, SignedValue(255 - b)) << b;
        EXPECT_EQ(signedLuminance.luminance, static_cast<float>(reg) / 255.0f) << b;
    }
}
