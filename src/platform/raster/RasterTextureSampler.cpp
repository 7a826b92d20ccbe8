/*
 * Turns texture coordinates and their screen derivatives into one filtered 0xAARRGGBB texel, or
 * into the bump values of a stage. The constructor checks the config and derives flags, and the
 * const sampling methods choose their path from those flags. A sample runs from coordinates to a
 * level of detail, then to one or two mip levels, then to a point or linear filter on each. Signed
 * channels stay in offset form (value + 128) through all filtering and are converted once at the
 * end, to 0..1 register bytes or to bump values.
 */
#include "platform/raster/RasterTextureSampler.h"

#include "platform/raster/RasterLog2.h"
#include "platform/raster/RasterPixels.h"
#include "platform/raster/RasterSampler.h"
#include "platform/raster/RasterTexelReader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Raster {

namespace {

// Bytes per texel of the formats only textures have, then of those targets have too.
int TexelBytes(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_P8:
    case D3DFMT_R3G3B2:
    case D3DFMT_A4L4:
        return 1;
    case D3DFMT_A8P8:
    case D3DFMT_A8R3G3B2:
    case D3DFMT_V8U8:
    case D3DFMT_L6V5U5:
        return 2;
    case D3DFMT_R8G8B8:
        return 3;
    case D3DFMT_X8L8V8U8:
    case D3DFMT_Q8W8V8U8:
        return 4;
    default:
        return BytesPerPixel(format);
    }
}

// The bytes of a texel word that hold signed components.
std::uint32_t SignedChannels(D3DFORMAT format)
{
    // The mask marks red and green for the first three formats, whose blue byte is unsigned
    // luminance or a constant 255. Filtering ignores the mask; only the conversions before and
    // after it use it.
    switch (format) {
    case D3DFMT_V8U8:
    case D3DFMT_L6V5U5:
    case D3DFMT_X8L8V8U8:
        return 0x00FFFF00u;
    case D3DFMT_Q8W8V8U8:
        return 0xFFFFFFFFu;
    default:
        return 0;
    }
}

// An unsigned 0..255 channel in offset form, for the border colour of a signed texture.
std::uint32_t ToOffset(std::uint32_t c) { return 128 + (c * 127 + 127) / 255; }

// A channel in offset form as the cascade's 0..1 registers hold it: negative values read 0.
std::uint32_t ToRegister(std::uint32_t offset) { return offset <= 128 ? 0 : ((offset - 128) * 255 + 63) / 127; }

// Applies f to the bytes of a texel word selected by channels.
template <class Fn>
std::uint32_t MapChannels(std::uint32_t texel, std::uint32_t channels, Fn&& f)
{
    // Bytes outside the mask pass through unchanged. The result of f is shifted in without
    // masking, so f must return 0..255 or it would spill into the next channel.
    std::uint32_t out = texel & ~channels;
    for (int shift = 0; shift < 32; shift += 8) {
        if ((channels >> shift) & 255)
            out |= f((texel >> shift) & 255) << shift;
    }
    return out;
}

// The face coordinates of a direction on one cube face: sc, tc and the major axis's
// magnitude ma, each a signed pick of x, y or z. The map is linear, so it turns
// derivatives of the direction into derivatives of sc, tc and ma.
struct FaceCoords {
    float sc, tc, ma;
};

// Faces 0 to 5 are +X, -X, +Y, -Y, +Z, -Z, the order in which the config stores them. The
// direction (2, 1, -1) on face 0 gives sc 1, tc -1 and ma 2.
FaceCoords OnFace(int face, const float* d)
{
    const float x = d[0], y = d[1], z = d[2];
    switch (face) {
    case 0:
        return {-z, -y, x};
    case 1:
        return {z, -y, -x};
    case 2:
        return {x, z, y};
    case 3:
        return {x, -z, -y};
    case 4:
        return {x, -y, z};
    default:
        return {-x, -y, -z};
    }
}

// On a tie x wins over y and y over z, so a direction along an edge or corner always picks the
// same face. A zero vector gives face 0 with ma 0, which SampleStored handles before dividing.
int MajorFace(const float* d)
{
    const float ax = std::fabs(d[0]), ay = std::fabs(d[1]), az = std::fabs(d[2]);
    if (ax >= ay && ax >= az)
        return d[0] >= 0 ? 0 : 1;
    if (ay >= az)
        return d[1] >= 0 ? 2 : 3;
    return d[2] >= 0 ? 4 : 5;
}

// log2 of the longer footprint, from the squared lengths along x and y.
float LevelOfDetail(float squaredX, float squaredY)
{
    const float longest = std::max(squaredX, squaredY);
    // Written as a negation so that a NaN is caught along with zero. Halving the logarithm
    // replaces a square root: a footprint 4 texels long arrives as 16, and 0.5 * log2(16) is level
    // 2.
    if (!(longest > 0))
        return NoFootprint;
    return 0.5f * Log2(longest);
}

// 8 & 7 is 0 while 12 & 11 is 8. Zero passes as well, so this does not show that a level has any
// texels.
bool PowerOfTwo(int n) { return (n & (n - 1)) == 0; }

// What a bump stage reads from a texel byte, by the same divisions, once for every byte:
// an unsigned channel's 0..1, a signed one's -1..1, and a signed one as the 0..1 registers
// hold it.
struct BumpValues {
    float fromUnsigned[256], fromSigned[256], signedRegister[256];

    static const BumpValues& Get()
    {
        // Built on the first call, which the language makes safe between threads, and only read
        // afterwards.
        static const BumpValues values;
        return values;
    }

private:
    BumpValues()
    {
        for (std::uint32_t i = 0; i < 256; ++i) {
            const auto v = static_cast<float>(i);
            fromUnsigned[i] = v / 255.0f;
            // Byte 128 is 0 and 255 is 1; byte 0 would give -128/127, so it is held at -1.
            fromSigned[i] = std::max((v - 128.0f) / 127.0f, -1.0f);
            signedRegister[i] = static_cast<float>(ToRegister(i)) / 255.0f;
        }
    }
};

// Four texels filtered by 8.8 weights as Sampler::Lerp does, along x then y, rounding down
// after each axis; with SSE2 every channel of both rows in one register.
std::uint32_t Bilinear(std::uint32_t t00, std::uint32_t t10, std::uint32_t t01, std::uint32_t t11, std::uint32_t fx,
                       std::uint32_t fy)
{
#if defined(__SSE2__)
    // Widens a into the low four 16-bit lanes and b into the high four, one lane per channel.
    const auto lanes = [](std::uint32_t a, std::uint32_t b) {
        const __m128i words =
            _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(a)), _mm_cvtsi32_si128(static_cast<int>(b)));
        return _mm_unpacklo_epi8(words, _mm_setzero_si128());
    };
    const auto lerp = [](__m128i a, __m128i b, std::uint32_t f) {
        // The two weights add up to 256, so a sum is at most 255 * 256 = 65280 and fits an
        // unsigned lane; the shift must therefore be the logical one. Values 100 and 200 with f 64
        // give (19200 + 12800) >> 8 = 125.
        const __m128i g = _mm_set1_epi16(static_cast<short>(256 - f));
        return _mm_srli_epi16(
            _mm_add_epi16(_mm_mullo_epi16(a, g), _mm_mullo_epi16(b, _mm_set1_epi16(static_cast<short>(f)))), 8);
    };
    // The low half blends the upper texel row and the high half the lower row, both along x.
    const __m128i rows = lerp(lanes(t00, t01), lanes(t10, t11), fx);
    // Moving the high half down lines the two rows up for the y blend. Only the low four lanes of
    // the result matter from here on.
    const __m128i v = lerp(rows, _mm_unpackhi_epi64(rows, rows), fy);
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(v, v)));
#else
    return Sampler::Lerp(Sampler::Lerp(t00, t10, fx), Sampler::Lerp(t01, t11, fx), fy);
#endif
}

// 0.25 becomes 64, and 1 becomes 256, the whole weight of the second level.
std::uint32_t Fraction256(float f) { return static_cast<std::uint32_t>(std::clamp(f, 0.0f, 1.0f) * 256.0f); }

} // namespace

TextureSampler::TextureSampler(const SamplerConfig& config)
    : m_kind(config.kind), m_palette(config.palette), m_minFilter(config.minFilter), m_magFilter(config.magFilter),
      m_mipFilter(config.mipFilter), m_addressU(config.addressU), m_addressV(config.addressV),
      m_addressW(config.addressW), m_border(config.borderColor), m_lodBias(config.lodBias),
      m_baseLevel(std::max(config.maxMipLevel, 0))
{
    // A config that names only level 0 has that one level.
    const PixelView* first = config.levels ? config.levels : config.texture;
    const int count = config.levels ? config.levelCount : 1;
    if (!first || count <= 0 || !first->bits || first->width <= 0 || first->height <= 0)
        return;
    // A size of 0 marks a format that cannot be sampled. Depth formats are turned away separately,
    // because they can have a size yet hold no colour. All checks come before the first level
    // field is set, so a rejected config leaves none of them half filled.
    const int bytes = TexelBytes(first->format);
    if (bytes == 0 || IsDepthTarget(first->format))
        return;
    m_levels = first;
    m_levelCount = count;
    m_format = first->format;
    m_bytes = bytes;
    m_signedChannels = SignedChannels(m_format);
    // Texel hands out the border in place of a stored texel and the linear filters blend the two,
    // so both must be in the same form: a signed channel of 0 becomes 128 and 255 stays 255.
    m_border = MapChannels(m_border, m_signedChannels, ToOffset);
    // Filtering at a cube edge stays within the face. This must precede m_wrap, which is derived
    // from the address modes.
    if (m_kind == TextureKind::Cube)
        m_addressU = m_addressV = Address::Clamp;
    // With equal filters and no second level to choose, the level of detail cannot change the
    // result, so the logarithm is skipped and 0 stands in for it.
    m_lodMatters = m_minFilter != m_magFilter || (m_mipFilter != Filter::None && m_levelCount > 1);
    m_direct = m_format == D3DFMT_A8R8G8B8 || m_format == D3DFMT_X8R8G8B8;
    m_directAlpha = m_format == D3DFMT_X8R8G8B8 ? 0xFF000000u : 0;
    m_wrap = m_addressU == Address::Wrap && m_addressV == Address::Wrap;
    // Every level has to qualify, since the masked path is chosen once for the texture and then
    // runs on whichever level is picked.
    bool masked = m_kind == TextureKind::Flat && m_wrap;
    for (int i = 0; i < count && masked; ++i)
        masked = first[i].bits && PowerOfTwo(first[i].width) && PowerOfTwo(first[i].height);
    m_wrapped = masked && m_direct;
    m_bilinearFour = masked && m_minFilter == Filter::Linear && m_magFilter == Filter::Linear;
}

[[gnu::flatten]] std::uint32_t TextureSampler::Sample(const float* coord, const float* ddx, const float* ddy) const
{
    // m_wrapped is set only after the constructor has accepted a flat 32-bit texture without
    // signed channels, so this path needs neither the missing-texture test nor the register
    // conversion.
    if (m_wrapped)
        return SampleFlat<true>(coord, ddx, ddy);
    const std::uint32_t texel = SampleStored(coord, ddx, ddy);
    // Converting after the filter lets negative and positive texels cancel. Bytes 64 and 192 at
    // equal weight average to 128, which reads 0; converted first they would be 0 and 129 and
    // average to 64.
    return m_signedChannels ? MapChannels(texel, m_signedChannels, ToRegister) : texel;
}

// Expects the texel as SampleStored returns it. After the register conversion the negative
// displacements would already be 0.
[[gnu::always_inline]] inline TextureSampler::Bump TextureSampler::BumpOf(std::uint32_t texel) const
{
    const BumpValues& values = BumpValues::Get();
    const auto component = [&](int shift) {
        const std::uint32_t v = (texel >> shift) & 255;
        return (m_signedChannels >> shift) & 255 ? values.fromSigned[v] : values.fromUnsigned[v];
    };
    // Luminance is the blue channel, as any stage sees it.
    const std::uint32_t blue = texel & 255;
    return {component(16), component(8),
            m_signedChannels & 255 ? values.signedRegister[blue] : values.fromUnsigned[blue]};
}

[[gnu::flatten]] TextureSampler::Bump TextureSampler::SampleBump(const float* coord, const float* ddx,
                                                                 const float* ddy) const
{
    // Without this test the White that SampleStored returns would be decoded as a real
    // displacement.
    if (!HasTexture())
        return {};
    return BumpOf(SampleStored(coord, ddx, ddy));
}

std::uint32_t TextureSampler::SampleWithBump(const float* coord, const float* ddx, const float* ddy, Bump& bump) const
{
    if (!HasTexture()) {
        bump = {};
        return White;
    }
    // One filtered texel serves both results. The bump is decoded from the stored form, and only
    // the returned colour goes through the register conversion.
    const std::uint32_t texel = SampleStored(coord, ddx, ddy);
    bump = BumpOf(texel);
    return m_signedChannels ? MapChannels(texel, m_signedChannels, ToRegister) : texel;
}

std::uint32_t TextureSampler::SampleStored(const float* coord, const float* ddx, const float* ddy) const
{
    if (!HasTexture())
        return White;
    if (m_kind != TextureKind::Cube)
        return SampleFlat<false>(coord, ddx, ddy);
    const PixelView& top = m_levels[0];
    const float w = static_cast<float>(top.width), h = static_cast<float>(top.height);
    const int face = MajorFace(coord);
    const FaceCoords f = OnFace(face, coord);
    // A zero or NaN direction points at no face, and dividing by ma would spoil the coordinates,
    // so the centre of the face is read at level of detail 0.
    if (!(f.ma > 0))
        return SampleFace<false>(m_levels + face * m_levelCount, 0.5f, 0.5f, 0, 0);
    const float inverse = 1.0f / f.ma;
    // Maps -1..1 on the face to 0..1. The direction (2, 1, -1) on face 0 gives u = 0.5 * (0.5 + 1)
    // = 0.75 and v = 0.5 * (-0.5 + 1) = 0.25.
    const float u = 0.5f * (f.sc * inverse + 1.0f), v = 0.5f * (f.tc * inverse + 1.0f);
    // d(sc / ma) = (dsc - (sc / ma) dma) / ma, and likewise for tc.
    const auto squared = [&](const float* g) {
        // The derivative is taken on the face of the pixel's own direction, even when a
        // neighbouring pixel would land on another face. Width and height then express it in
        // texels of level 0.
        const FaceCoords d = OnFace(face, g);
        const float du = 0.5f * (d.sc - f.sc * inverse * d.ma) * inverse * w;
        const float dv = 0.5f * (d.tc - f.tc * inverse * d.ma) * inverse * h;
        return du * du + dv * dv;
    };
    const float lod = m_lodMatters ? LevelOfDetail(squared(ddx), squared(ddy)) + m_lodBias : 0.0f;
    // Each face owns m_levelCount consecutive views, so with 5 levels face 2 starts at
    // m_levels[10].
    return SampleFace<false>(m_levels + face * m_levelCount, u, v, 0, lod);
}

float TextureSampler::FlatLevelOfDetail(const float* ddx, const float* ddy) const
{
    const PixelView& top = m_levels[0];
    const float w = static_cast<float>(top.width), h = static_cast<float>(top.height);
    const float d = m_kind == TextureKind::Volume ? static_cast<float>(top.depth) : 0.0f;
    const auto squared = [&](const float* g) {
        // Derivatives become texels of level 0: a step of 1/128 in u on a 256 wide texture is 2
        // texels, hence level 1. The third component is read for flat textures too, where d is 0,
        // so the arrays must hold three floats.
        const float x = g[0] * w, y = g[1] * h, z = g[2] * d;
        return x * x + y * y + z * z;
    };
    return m_lodMatters ? LevelOfDetail(squared(ddx), squared(ddy)) + m_lodBias : 0.0f;
}

template <bool Wrapped>
std::uint32_t TextureSampler::SampleFlat(const float* coord, const float* ddx, const float* ddy) const
{
    return SampleFace<Wrapped>(m_levels, coord[0], coord[1], coord[2], FlatLevelOfDetail(ddx, ddy));
}

TextureSampler::LevelPick TextureSampler::PickLevels(const PixelView* levels, float lod) const
{
    const int last = m_levelCount - 1;
    // A limit beyond the end of the chain settles on the last level.
    const int base = std::min(m_baseLevel, last);
    // At or below 0 the texture is magnified. Without a mip filter the base level is used at any
    // distance, and the sign of lod only decides between the two filters.
    if (lod <= 0 || m_mipFilter == Filter::None)
        return {&levels[base], nullptr, lod > 0 ? m_minFilter : m_magFilter, 0};
    if (m_mipFilter == Filter::Point) {
        // Rounds to the nearest level: 1.4 picks 1 and 1.5 picks 2, within base and last.
        const int level = std::clamp(static_cast<int>(std::floor(lod + 0.5f)), base, last);
        return {&levels[level], nullptr, m_minFilter, 0};
    }
    // The cap keeps the cast to int in range for an enormous footprint.
    const float whole = std::floor(std::min(lod, 64.0f));
    const int near = std::clamp(static_cast<int>(whole), base, last);
    const int far = std::clamp(static_cast<int>(whole) + 1, base, last);
    // Both ends clamp to the same level past the end of the chain or before the base, and one
    // filter pass is enough. With levels 0..4, lod 2.25 blends levels 2 and 3 with fraction 64,
    // while lod 6 reads level 4 alone.
    if (near == far)
        return {&levels[near], nullptr, m_minFilter, 0};
    return {&levels[near], &levels[far], m_minFilter, Fraction256(lod - whole)};
}

template <bool Wrapped>
std::uint32_t TextureSampler::SampleFace(const PixelView* levels, float u, float v, float w, float lod) const
{
    const LevelPick pick = PickLevels(levels, lod);
    const std::uint32_t a = FilterAt<Wrapped>(*pick.a, pick.filter, u, v, w);
    if (!pick.b)
        return a;
    return Sampler::Lerp(a, FilterAt<Wrapped>(*pick.b, pick.filter, u, v, w), pick.fraction);
}

template <bool Wrapped>
std::uint32_t TextureSampler::FilterAt(const PixelView& level, Filter filter, float u, float v, float w) const
{
    // The wrapped path drops w because it is reserved for flat textures.
    if constexpr (Wrapped)
        return FilterWrapped(level, filter, u, v);
    else
        return FilterLevel(level, filter, u, v, w);
}

// The same texels as FilterLevel reads on a wrapped power-of-two 32-bit level, where every
// index is a mask and every texel a word.
std::uint32_t TextureSampler::FilterWrapped(const PixelView& level, Filter filter, float u, float v) const
{
    // Masking wraps negative indices too: on a width of 8, -1 & 7 is 7 and 8 & 7 is 0.
    const int mx = level.width - 1, my = level.height - 1;
    const auto texel = [&](int x, int y) {
        return Load32(level.bits + static_cast<std::ptrdiff_t>(y & my) * level.pitch +
                      static_cast<std::ptrdiff_t>(x & mx) * 4) |
               m_directAlpha;
    };
    const float fw = static_cast<float>(level.width), fh = static_cast<float>(level.height);
    if (filter != Filter::Linear)
        return texel(Sampler::FloorToInt(u * fw), Sampler::FloorToInt(v * fh));
    // Fixed point with 8 fraction bits; the half texel shifts the origin to texel centres. At u =
    // 0, s is -128, so x is -1 and fx is 128, an even blend of the last and first columns.
    const int s = Sampler::FloorToInt((u * fw - 0.5f) * 256.0f);
    const int t = Sampler::FloorToInt((v * fh - 0.5f) * 256.0f);
    const int x = s >> 8, y = t >> 8;
    const auto fx = static_cast<std::uint32_t>(s & 255), fy = static_cast<std::uint32_t>(t & 255);
    return Bilinear(texel(x, y), texel(x + 1, y), texel(x, y + 1), texel(x + 1, y + 1), fx, fy);
}

std::uint32_t TextureSampler::FilterLevel(const PixelView& level, Filter filter, float u, float v, float w) const
{
    const bool volume = m_kind == TextureKind::Volume;
    const float fw = static_cast<float>(level.width), fh = static_cast<float>(level.height);
    const float fd = static_cast<float>(level.depth);
    // Filter::None is treated as point here as well.
    if (filter != Filter::Linear) {
        const int z = volume ? Sampler::FloorToInt(w * fd) : 0;
        return Texel(level, Sampler::FloorToInt(u * fw), Sampler::FloorToInt(v * fh), z);
    }
    const int s = Sampler::FloorToInt((u * fw - 0.5f) * 256.0f);
    const int t = Sampler::FloorToInt((v * fh - 0.5f) * 256.0f);
    const int x = s >> 8, y = t >> 8;
    const auto fx = static_cast<std::uint32_t>(s & 255), fy = static_cast<std::uint32_t>(t & 255);
    const auto bilinear = [&](std::uint32_t t00, std::uint32_t t10, std::uint32_t t01, std::uint32_t t11) {
        return Sampler::Lerp(Sampler::Lerp(t00, t10, fx), Sampler::Lerp(t01, t11, fx), fy);
    };
    const auto slice = [&](int z) {
        return bilinear(Texel(level, x, y, z), Texel(level, x + 1, y, z), Texel(level, x, y + 1, z),
                        Texel(level, x + 1, y + 1, z));
    };
    if (volume) {
        const int r = Sampler::FloorToInt((w * fd - 0.5f) * 256.0f);
        // The same 8.8 split along depth: two bilinear slices blended by the low byte, with Texel
        // addressing each slice index by the W mode.
        return Sampler::Lerp(slice(r >> 8), slice((r >> 8) + 1), static_cast<std::uint32_t>(r & 255));
    }
    // Four texels inside the level need no addressing.
    if (static_cast<unsigned>(x) < static_cast<unsigned>(level.width - 1) &&
        static_cast<unsigned>(y) < static_cast<unsigned>(level.height - 1)) {
        // The unsigned comparison turns negative indices into huge ones and so rejects them, and
        // the bound of width - 1 leaves room for x + 1. On a width of 8, x from 0 to 6 passes; a
        // level one texel wide or high never does.
        const std::uint8_t* p =
            level.bits + static_cast<std::ptrdiff_t>(y) * level.pitch + static_cast<std::ptrdiff_t>(x) * m_bytes;
        const std::uint8_t* below = p + level.pitch;
        // The format is decided once for the four reads, where four calls of Texel would decide it
        // each time.
        return WithReader(
            [&](auto read) { return bilinear(read(p), read(p + m_bytes), read(below), read(below + m_bytes)); });
    }
    // Everything else goes through Texel, which applies the address modes to each of the four
    // texels, so an edge can blend with the border colour.
    if (!m_wrap || !PowerOfTwo(level.width) || !PowerOfTwo(level.height))
        return slice(0);
    // Wrapping on a power-of-two level is a mask, whatever the index.
    const int mx = level.width - 1, my = level.height - 1;
    // Both rows and both columns are masked separately, because x + 1 or y + 1 may wrap to 0 while
    // its neighbour is the last index.
    const std::uint8_t* row0 = level.bits + static_cast<std::ptrdiff_t>(y & my) * level.pitch;
    const std::uint8_t* row1 = level.bits + static_cast<std::ptrdiff_t>((y + 1) & my) * level.pitch;
    const std::ptrdiff_t x0 = static_cast<std::ptrdiff_t>(x & mx) * m_bytes,
                         x1 = static_cast<std::ptrdiff_t>((x + 1) & mx) * m_bytes;
    return WithReader(
        [&](auto read) { return bilinear(read(row0 + x0), read(row0 + x1), read(row1 + x0), read(row1 + x1)); });
}

// Rewrites x and y in place to indices inside the level. False means that the texel is the
// border's, and the indices must then not be used.
bool TextureSampler::AddressTexel(int& x, int& y, int width, int height) const
{
    if (m_wrap && PowerOfTwo(width) && PowerOfTwo(height)) {
        x &= width - 1;
        y &= height - 1;
        return true;
    }
    return Sampler::AddressIndex(m_addressU, x, width) && Sampler::AddressIndex(m_addressV, y, height);
}

std::uint32_t TextureSampler::Texel(const PixelView& level, int x, int y, int z) const
{
    if (!AddressTexel(x, y, level.width, level.height))
        return m_border;
    if (m_kind == TextureKind::Volume && !Sampler::AddressIndex(m_addressW, z, level.depth))
        return m_border;
    // For flat and cube textures FilterLevel passes z as 0, so the slice term vanishes.
    const std::uint8_t* p = level.bits + static_cast<std::ptrdiff_t>(z) * level.slicePitch +
                            static_cast<std::ptrdiff_t>(y) * level.pitch + static_cast<std::ptrdiff_t>(x) * m_bytes;
    return ReadTexel(p);
}

std::uint32_t TextureSampler::ReadTexel(const std::uint8_t* p) const
{
    return WithReader([p](auto read) { return read(p); });
}

} // namespace Raster
