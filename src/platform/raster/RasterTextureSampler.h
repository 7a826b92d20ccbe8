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

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Raster {

class TextureSampler {
public:
    static constexpr std::uint32_t White = 0xFFFFFFFFu;

    // A config without a texture, or with one of a format that cannot be sampled (depth; the
    // device hands compressed levels over decoded), samples opaque white.
    explicit TextureSampler(const SamplerConfig& config);
    TextureSampler() = default;

    bool HasTexture() const { return m_levelCount > 0; }

    // False when the level of detail cannot change what is sampled: then Sample and
    // SampleBump read no derivatives, and callers need not compute them.
    bool NeedsDerivatives() const { return m_lodMatters; }

    // Samples at coord (s, t, r: r is read by volume and cube textures) whose derivatives
    // along the screen axes are ddx and ddy.
    std::uint32_t Sample(const float* coord, const float* ddx, const float* ddy) const;

    // What a bump-mapping stage reads: the perturbation (du, dv) in -1..1 (0..1 from an
    // unsigned format) and the luminance in 0..1. Without a texture nothing is perturbed.
    struct Bump {
        float du = 0, dv = 0, luminance = 1;
    };
    Bump SampleBump(const float* coord, const float* ddx, const float* ddy) const;

    // Sample and SampleBump at once, the texture filtered once.
    std::uint32_t SampleWithBump(const float* coord, const float* ddx, const float* ddy, Bump& bump) const;

    // Four pixels' coordinates and derivatives, component by component: c[k][i] is
    // component k of pixel i.
    struct Four {
        alignas(16) float c[4][4];
        alignas(16) float dx[4][4];
        alignas(16) float dy[4][4];

        // Pixel i's coordinates and derivatives, as Sample takes them.
        struct Lane {
            float c[4], dx[4], dy[4];
        };
        Lane At(int i) const
        {
            return {{c[0][i], c[1][i], c[2][i], c[3][i]},
                    {dx[0][i], dx[1][i], dx[2][i], dx[3][i]},
                    {dy[0][i], dy[1][i], dy[2][i], dy[3][i]}};
        }
    };

    // Four pixels' bump values, component by component: du[i] is pixel i's.
    struct BumpFour {
        alignas(16) float du[4];
        alignas(16) float dv[4];
        alignas(16) float luminance[4];

        Bump At(int i) const { return {du[i], dv[i], luminance[i]}; }
    };

    // What Sample gives at each of the four pixels, bit for bit; a flat texture that wraps on
    // power-of-two levels is filtered four pixels at a time.
    void SampleFour(const Four& at, std::uint32_t* out) const;

    // What SampleWithBump gives at each of the four pixels, bit for bit; out may be null when
    // only the bump values are wanted. Without luminance, for a stage that does not read it,
    // the bumps' luminance is left unset. Channels are the bytes of out's words the caller
    // reads: the others may be left as stored, signed values still offset.
    void SampleWithBumpFour(const Four& at, std::uint32_t* out, BumpFour& bumps, bool luminance = true,
                            std::uint32_t channels = White) const;

    // The levels and weights one pixel filters: level b enters by fraction / 256.
    struct LevelPick {
        const PixelView* a;
        const PixelView* b;
        Filter filter;
        std::uint32_t fraction;
    };
    // The levels Sample filters a flat texture on (HasTexture) where the derivatives are ddx
    // and ddy: for callers whose derivatives hold over many pixels, so that they pick once.
    LevelPick FlatLevels(const float* ddx, const float* ddy) const
    {
        return PickLevels(m_levels, FlatLevelOfDetail(ddx, ddy));
    }

private:
    LevelPick PickLevels(const PixelView* levels, float lod) const;
    float FlatLevelOfDetail(const float* ddx, const float* ddy) const;
#if defined(__SSE2__)
    // The filtered texels as stored, signed channels still offset.
    bool BilinearFour(const Four& at, __m128i& out) const;
    // The filtered texels as 16-bit channels, pixels 0 and 1 in out[0], 2 and 3 in out[1];
    // with pairs, V8U8 texels on one level go by FilterV8U8.
    bool FilterFour(const PixelView* const* levels, const float* u, const float* v, __m128i* out,
                    bool pairs = false) const;
    void ReadOneLevel(const PixelView& level, __m128i x, __m128i y, __m128i (&texels)[2][2]) const;
    // FilterFour on one V8U8 level, u and v alone filtered: false, with nothing written, where
    // a pixel's pair of columns wraps.
    bool FilterV8U8(const PixelView& level, __m128i x, __m128i y, __m128i s, __m128i t, __m128i* out) const;
#endif
    Bump BumpOf(std::uint32_t stored) const;
#if defined(__SSE2__)
    // BumpOf and the registers' view of four filtered texels as stored.
    void BumpsOf(__m128i stored, BumpFour& bumps, bool luminance) const;
    __m128i RegistersOf(__m128i stored) const;
#endif
    // The filtered texel as stored, signed channels still offset by 128.
    std::uint32_t SampleStored(const float* coord, const float* ddx, const float* ddy) const;
    // Wrapped: the level's texels are read as FilterWrapped does (m_wrapped).
    template <bool Wrapped>
    std::uint32_t SampleFlat(const float* coord, const float* ddx, const float* ddy) const;
    template <bool Wrapped>
    std::uint32_t SampleFace(const PixelView* levels, float u, float v, float w, float lod) const;
    template <bool Wrapped>
    std::uint32_t FilterAt(const PixelView& level, Filter filter, float u, float v, float w) const;
    std::uint32_t FilterLevel(const PixelView& level, Filter filter, float u, float v, float w) const;
    std::uint32_t FilterWrapped(const PixelView& level, Filter filter, float u, float v) const;
    std::uint32_t Texel(const PixelView& level, int x, int y, int z) const;
    std::uint32_t ReadTexel(const std::uint8_t* p) const;
    // use(read), read giving the texel at a pointer in this texture's format.
    template <class Use>
    auto WithReader(Use&& use) const;
    bool AddressTexel(int& x, int& y, int width, int height) const;

    const PixelView* m_levels = nullptr; // borrowed from the config, for the draw
    int m_levelCount = 0;
    TextureKind m_kind = TextureKind::Flat;
    D3DFORMAT m_format = D3DFMT_UNKNOWN;
    int m_bytes = 0;
    std::uint32_t m_signedChannels = 0; // the bytes of a texel word that hold signed values
    const std::uint32_t* m_palette = nullptr;
    Filter m_minFilter = Filter::Point, m_magFilter = Filter::Point, m_mipFilter = Filter::None;
    Address m_addressU = Address::Wrap, m_addressV = Address::Wrap, m_addressW = Address::Wrap;
    std::uint32_t m_border = 0;
    float m_lodBias = 0;
    int m_baseLevel = 0;
    // False when every level of detail samples the same way: one level or no mip filter,
    // and one filter for magnification and minification.
    bool m_lodMatters = false;
    // 32-bit ARGB texels are read as they are stored, alpha forced for X8R8G8B8.
    bool m_direct = false;
    std::uint32_t m_directAlpha = 0;
    // Both axes wrap: on power-of-two levels a mask maps every index.
    bool m_wrap = false;
    // A flat 32-bit texture wrapping on power-of-two levels only: its texels need neither
    // addressing nor conversion.
    bool m_wrapped = false;
    // A flat texture of any format wrapping on power-of-two levels, filtered bilinear whatever
    // the level of detail: four pixels are filtered together (BilinearFour).
    bool m_bilinearFour = false;
};

} // namespace Raster
