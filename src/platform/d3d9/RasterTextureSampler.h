#pragma once

// The general texture sampler of the pixel pipeline: 2D, cube and volume textures with
// their mip levels, every address mode, point and linear filtering inside a level, no,
// point or linear filtering between levels, and paletted texels.
//
// The level of detail is Direct3D's: lambda = log2 of the longer of the two screen-axis
// footprints in texels of level 0, plus the sampler's bias. Lambda at or below 0 magnifies
// (the magnification filter on the most detailed level allowed, maxMipLevel); above 0 it
// minifies with the minification filter, on the level nearest lambda (point) or between the
// two around it (linear). Without mip filtering the most detailed allowed level is used.
//
// A cube texture is sampled on the face of the direction's major axis (ties go to x, then
// y), with the face coordinates of Direct3D; faces are clamped at their edges.

#include "platform/d3d9/RasterState.h"

#include <cstdint>

namespace Raster {

class TextureSampler {
public:
    static constexpr std::uint32_t WHITE = 0xFFFFFFFFu;

    // A config without a texture, or with one of a format that cannot be sampled (depth,
    // compressed), samples opaque white.
    explicit TextureSampler(const SamplerConfig& config);
    TextureSampler() = default;

    bool HasTexture() const { return levelCount_ > 0; }

    // Samples at coord (s, t, r: r is read by volume and cube textures) whose derivatives
    // along the screen axes are ddx and ddy.
    std::uint32_t Sample(const float* coord, const float* ddx, const float* ddy) const;

private:
    std::uint32_t SampleFace(const PixelView* levels, float u, float v, float w, float lod) const;
    std::uint32_t FilterLevel(const PixelView& level, Filter filter, float u, float v, float w) const;
    std::uint32_t Texel(const PixelView& level, int x, int y, int z) const;
    std::uint32_t ReadTexel(const std::uint8_t* p) const;

    const PixelView* levels_ = nullptr; // borrowed from the config, for the draw
    int levelCount_ = 0;
    TextureKind kind_ = TextureKind::Flat;
    D3DFORMAT format_ = D3DFMT_UNKNOWN;
    int bytes_ = 0;
    const std::uint32_t* palette_ = nullptr;
    Filter minFilter_ = Filter::Point, magFilter_ = Filter::Point, mipFilter_ = Filter::None;
    Address addressU_ = Address::Wrap, addressV_ = Address::Wrap, addressW_ = Address::Wrap;
    std::uint32_t border_ = 0;
    float lodBias_ = 0;
    int baseLevel_ = 0;
    // False when every level of detail samples the same way: one level or no mip filter,
    // and one filter for magnification and minification.
    bool lodMatters_ = false;
};

} // namespace Raster
