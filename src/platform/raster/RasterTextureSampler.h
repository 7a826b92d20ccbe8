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
//
// The signed formats (V8U8, L6V5U5, X8L8V8U8, Q8W8V8U8) are filtered on their signed values,
// each held as value + 128 on a 0..255 channel, from -1 (1) to +1 (255). Their components are
// u in red, v in green, then luminance or w in blue and q in alpha; a component the format
// lacks reads 1. A bump stage reads the signed values (SampleBump); any other stage sees them
// through the 0..1 registers of the fixed-function cascade, negative values as 0 (Sample).

#include "platform/raster/RasterState.h"

#include <cstdint>

namespace Raster {

class TextureSampler {
public:
    static constexpr std::uint32_t WHITE = 0xFFFFFFFFu;

    // A config without a texture, or with one of a format that cannot be sampled (depth; the
    // device hands compressed levels over decoded), samples opaque white.
    explicit TextureSampler(const SamplerConfig& config);
    TextureSampler() = default;

    bool HasTexture() const { return levelCount_ > 0; }

    // False when the level of detail cannot change what is sampled: then Sample and
    // SampleBump read no derivatives, and callers need not compute them.
    bool NeedsDerivatives() const { return lodMatters_; }

    // Samples at coord (s, t, r: r is read by volume and cube textures) whose derivatives
    // along the screen axes are ddx and ddy.
    std::uint32_t Sample(const float* coord, const float* ddx, const float* ddy) const;

    // What a bump-mapping stage reads: the perturbation (du, dv) in -1..1 (0..1 from an
    // unsigned format) and the luminance in 0..1. Without a texture nothing is perturbed.
    struct Bump {
        float du = 0, dv = 0, luminance = 1;
    };
    Bump SampleBump(const float* coord, const float* ddx, const float* ddy) const;

private:
    // The filtered texel as stored, signed channels still offset by 128.
    std::uint32_t SampleStored(const float* coord, const float* ddx, const float* ddy) const;
    std::uint32_t SampleFace(const PixelView* levels, float u, float v, float w, float lod) const;
    std::uint32_t FilterLevel(const PixelView& level, Filter filter, float u, float v, float w) const;
    std::uint32_t Texel(const PixelView& level, int x, int y, int z) const;
    std::uint32_t ReadTexel(const std::uint8_t* p) const;
    bool AddressTexel(int& x, int& y, int width, int height) const;

    const PixelView* levels_ = nullptr; // borrowed from the config, for the draw
    int levelCount_ = 0;
    TextureKind kind_ = TextureKind::Flat;
    D3DFORMAT format_ = D3DFMT_UNKNOWN;
    int bytes_ = 0;
    std::uint32_t signedChannels_ = 0; // the bytes of a texel word that hold signed values
    const std::uint32_t* palette_ = nullptr;
    Filter minFilter_ = Filter::Point, magFilter_ = Filter::Point, mipFilter_ = Filter::None;
    Address addressU_ = Address::Wrap, addressV_ = Address::Wrap, addressW_ = Address::Wrap;
    std::uint32_t border_ = 0;
    float lodBias_ = 0;
    int baseLevel_ = 0;
    // False when every level of detail samples the same way: one level or no mip filter,
    // and one filter for magnification and minification.
    bool lodMatters_ = false;
    // 32-bit ARGB texels are read as they are stored, alpha forced for X8R8G8B8.
    bool direct_ = false;
    std::uint32_t directAlpha_ = 0;
    // Both axes wrap: on power-of-two levels a mask maps every index.
    bool wrap_ = false;
};

} // namespace Raster
