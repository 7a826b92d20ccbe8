#include "platform/raster/RasterTextureSampler.h"

#include "platform/raster/RasterLog2.h"
#include "platform/raster/RasterPixels.h"
#include "platform/raster/RasterSampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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

std::uint32_t Expand3(std::uint32_t v) { return (v << 5) | (v << 2) | (v >> 1); }
std::uint32_t Expand2(std::uint32_t v) { return v * 0x55; }

std::uint32_t FromR3G3B2(std::uint32_t v)
{
    return Expand3(v >> 5) << 16 | Expand3((v >> 2) & 7) << 8 | Expand2(v & 3);
}

// The bytes of a texel word that hold signed components.
std::uint32_t SignedChannels(D3DFORMAT format)
{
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

// A two's-complement byte in offset form (value + 128).
std::uint32_t Offset8(std::uint32_t v) { return (v & 255) ^ 0x80; }

// A 5-bit two's-complement field (-16..15, -16 read as -15 = -1.0) in offset form, rounded.
std::uint32_t Offset5(std::uint32_t v)
{
    const int s = std::max(static_cast<int>(v & 31) - ((v & 16) ? 32 : 0), -15);
    return static_cast<std::uint32_t>(128 + (s * 127 + (s < 0 ? -7 : 7)) / 15);
}

// An unsigned 0..255 channel in offset form, for the border colour of a signed texture.
std::uint32_t ToOffset(std::uint32_t c) { return 128 + (c * 127 + 127) / 255; }

// A channel in offset form as the cascade's 0..1 registers hold it: negative values read 0.
std::uint32_t ToRegister(std::uint32_t offset) { return offset <= 128 ? 0 : ((offset - 128) * 255 + 63) / 127; }

// Applies f to the bytes of a texel word selected by channels.
template <class Fn>
std::uint32_t MapChannels(std::uint32_t texel, std::uint32_t channels, Fn&& f)
{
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

int MajorFace(const float* d)
{
    const float ax = std::fabs(d[0]), ay = std::fabs(d[1]), az = std::fabs(d[2]);
    if (ax >= ay && ax >= az)
        return d[0] >= 0 ? 0 : 1;
    if (ay >= az)
        return d[1] >= 0 ? 2 : 3;
    return d[2] >= 0 ? 4 : 5;
}

// Far below any level: magnification wherever the footprint is empty or not a number.
constexpr float NoFootprint = -1000.0f;

// log2 of the longer footprint, from the squared lengths along x and y.
float LevelOfDetail(float squaredX, float squaredY)
{
    const float longest = std::max(squaredX, squaredY);
    if (!(longest > 0))
        return NoFootprint;
    return 0.5f * Log2(longest);
}

bool PowerOfTwo(int n) { return (n & (n - 1)) == 0; }

// What a bump stage reads from a texel byte, by the same divisions, once for every byte:
// an unsigned channel's 0..1, a signed one's -1..1, and a signed one as the 0..1 registers
// hold it.
struct BumpValues {
    float fromUnsigned[256], fromSigned[256], signedRegister[256];

    static const BumpValues& Get()
    {
        static const BumpValues values;
        return values;
    }

private:
    BumpValues()
    {
        for (std::uint32_t i = 0; i < 256; ++i) {
            const auto v = static_cast<float>(i);
            fromUnsigned[i] = v / 255.0f;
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
    const auto lanes = [](std::uint32_t a, std::uint32_t b) {
        const __m128i words =
            _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(a)), _mm_cvtsi32_si128(static_cast<int>(b)));
        return _mm_unpacklo_epi8(words, _mm_setzero_si128());
    };
    const auto lerp = [](__m128i a, __m128i b, std::uint32_t f) {
        const __m128i g = _mm_set1_epi16(static_cast<short>(256 - f));
        return _mm_srli_epi16(
            _mm_add_epi16(_mm_mullo_epi16(a, g), _mm_mullo_epi16(b, _mm_set1_epi16(static_cast<short>(f)))), 8);
    };
    const __m128i rows = lerp(lanes(t00, t01), lanes(t10, t11), fx);
    const __m128i v = lerp(rows, _mm_unpackhi_epi64(rows, rows), fy);
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(v, v)));
#else
    return Sampler::Lerp(Sampler::Lerp(t00, t10, fx), Sampler::Lerp(t01, t11, fx), fy);
#endif
}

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
    const int bytes = TexelBytes(first->format);
    if (bytes == 0 || IsDepthTarget(first->format))
        return;
    m_levels = first;
    m_levelCount = count;
    m_format = first->format;
    m_bytes = bytes;
    m_signedChannels = SignedChannels(m_format);
    m_border = MapChannels(m_border, m_signedChannels, ToOffset);
    if (m_kind == TextureKind::Cube)
        m_addressU = m_addressV = Address::Clamp;
    m_lodMatters = m_minFilter != m_magFilter || (m_mipFilter != Filter::None && m_levelCount > 1);
    m_direct = m_format == D3DFMT_A8R8G8B8 || m_format == D3DFMT_X8R8G8B8;
    m_directAlpha = m_format == D3DFMT_X8R8G8B8 ? 0xFF000000u : 0;
    m_wrap = m_addressU == Address::Wrap && m_addressV == Address::Wrap;
    bool masked = m_kind == TextureKind::Flat && m_wrap;
    for (int i = 0; i < count && masked; ++i)
        masked = first[i].bits && PowerOfTwo(first[i].width) && PowerOfTwo(first[i].height);
    m_wrapped = masked && m_direct;
    m_bilinearFour = masked && m_minFilter == Filter::Linear && m_magFilter == Filter::Linear;
}

[[gnu::flatten]] std::uint32_t TextureSampler::Sample(const float* coord, const float* ddx, const float* ddy) const
{
    if (m_wrapped)
        return SampleFlat<true>(coord, ddx, ddy);
    const std::uint32_t texel = SampleStored(coord, ddx, ddy);
    return m_signedChannels ? MapChannels(texel, m_signedChannels, ToRegister) : texel;
}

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
    const std::uint32_t texel = SampleStored(coord, ddx, ddy);
    bump = BumpOf(texel);
    return m_signedChannels ? MapChannels(texel, m_signedChannels, ToRegister) : texel;
}

void TextureSampler::SampleFour(const Four& at, std::uint32_t* out) const
{
#if defined(__SSE2__)
    __m128i stored;
    if (m_bilinearFour && BilinearFour(at, stored)) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), m_signedChannels ? RegistersOf(stored) : stored);
        return;
    }
#endif
    for (int i = 0; i < 4; ++i) {
        const Four::Lane lane = at.At(i);
        out[i] = Sample(lane.c, lane.dx, lane.dy);
    }
}

void TextureSampler::SampleWithBumpFour(const Four& at, std::uint32_t* out, BumpFour& bumps, bool luminance,
                                        std::uint32_t channels) const
{
#if defined(__SSE2__)
    __m128i stored;
    if (m_bilinearFour && BilinearFour(at, stored)) {
        BumpsOf(stored, bumps, luminance);
        if (out) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                             m_signedChannels & channels ? RegistersOf(stored) : stored);
        }
        return;
    }
#endif
    for (int i = 0; i < 4; ++i) {
        const Four::Lane lane = at.At(i);
        Bump bump;
        const std::uint32_t texel = SampleWithBump(lane.c, lane.dx, lane.dy, bump);
        if (out)
            out[i] = texel;
        bumps.du[i] = bump.du;
        bumps.dv[i] = bump.dv;
        bumps.luminance[i] = bump.luminance;
    }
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
    if (!(f.ma > 0))
        return SampleFace<false>(m_levels + face * m_levelCount, 0.5f, 0.5f, 0, 0);
    const float inverse = 1.0f / f.ma;
    const float u = 0.5f * (f.sc * inverse + 1.0f), v = 0.5f * (f.tc * inverse + 1.0f);
    // d(sc / ma) = (dsc - (sc / ma) dma) / ma, and likewise for tc.
    const auto squared = [&](const float* g) {
        const FaceCoords d = OnFace(face, g);
        const float du = 0.5f * (d.sc - f.sc * inverse * d.ma) * inverse * w;
        const float dv = 0.5f * (d.tc - f.tc * inverse * d.ma) * inverse * h;
        return du * du + dv * dv;
    };
    const float lod = m_lodMatters ? LevelOfDetail(squared(ddx), squared(ddy)) + m_lodBias : 0.0f;
    return SampleFace<false>(m_levels + face * m_levelCount, u, v, 0, lod);
}

float TextureSampler::FlatLevelOfDetail(const float* ddx, const float* ddy) const
{
    const PixelView& top = m_levels[0];
    const float w = static_cast<float>(top.width), h = static_cast<float>(top.height);
    const float d = m_kind == TextureKind::Volume ? static_cast<float>(top.depth) : 0.0f;
    const auto squared = [&](const float* g) {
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
    const int base = std::min(m_baseLevel, last);
    if (lod <= 0 || m_mipFilter == Filter::None)
        return {&levels[base], nullptr, lod > 0 ? m_minFilter : m_magFilter, 0};
    if (m_mipFilter == Filter::Point) {
        const int level = std::clamp(static_cast<int>(std::floor(lod + 0.5f)), base, last);
        return {&levels[level], nullptr, m_minFilter, 0};
    }
    const float whole = std::floor(std::min(lod, 64.0f));
    const int near = std::clamp(static_cast<int>(whole), base, last);
    const int far = std::clamp(static_cast<int>(whole) + 1, base, last);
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
    if constexpr (Wrapped)
        return FilterWrapped(level, filter, u, v);
    else
        return FilterLevel(level, filter, u, v, w);
}

// The same texels as FilterLevel reads on a wrapped power-of-two 32-bit level, where every
// index is a mask and every texel a word.
std::uint32_t TextureSampler::FilterWrapped(const PixelView& level, Filter filter, float u, float v) const
{
    const int mx = level.width - 1, my = level.height - 1;
    const auto texel = [&](int x, int y) {
        return Load32(level.bits + static_cast<std::ptrdiff_t>(y & my) * level.pitch +
                      static_cast<std::ptrdiff_t>(x & mx) * 4) |
               m_directAlpha;
    };
    const float fw = static_cast<float>(level.width), fh = static_cast<float>(level.height);
    if (filter != Filter::Linear)
        return texel(Sampler::FloorToInt(u * fw), Sampler::FloorToInt(v * fh));
    const int s = Sampler::FloorToInt((u * fw - 0.5f) * 256.0f);
    const int t = Sampler::FloorToInt((v * fh - 0.5f) * 256.0f);
    const int x = s >> 8, y = t >> 8;
    const auto fx = static_cast<std::uint32_t>(s & 255), fy = static_cast<std::uint32_t>(t & 255);
    return Bilinear(texel(x, y), texel(x + 1, y), texel(x, y + 1), texel(x + 1, y + 1), fx, fy);
}

// Formats without alpha read alpha 255; P8 takes colour from the palette and, since the
// device reports no alpha palettes, alpha 255. Signed components come in offset form,
// unsigned luminance as it is. The format is decided once for all the texels use reads.
template <class Use>
[[gnu::always_inline]] inline auto TextureSampler::WithReader(Use&& use) const
{
    if (m_direct) {
        const std::uint32_t alpha = m_directAlpha;
        return use([alpha](const std::uint8_t* p) { return Load32(p) | alpha; });
    }
    const std::uint32_t* palette = m_palette;
    const auto entry = [palette](std::uint32_t index) { return palette ? palette[index] & 0x00FFFFFFu : 0u; };
    switch (m_format) {
    case D3DFMT_P8:
        return use([entry](const std::uint8_t* p) { return 0xFF000000u | entry(p[0]); });
    case D3DFMT_A8P8:
        return use([entry](const std::uint8_t* p) {
            const std::uint32_t v = Load16(p);
            return (v >> 8) << 24 | entry(v & 255);
        });
    case D3DFMT_R8G8B8:
        return use([](const std::uint8_t* p) {
            return 0xFF000000u | static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[0];
        });
    case D3DFMT_R3G3B2:
        return use([](const std::uint8_t* p) { return 0xFF000000u | FromR3G3B2(p[0]); });
    case D3DFMT_A8R3G3B2:
        return use([](const std::uint8_t* p) {
            const std::uint32_t v = Load16(p);
            return (v >> 8) << 24 | FromR3G3B2(v & 255);
        });
    case D3DFMT_A4L4:
        return use([](const std::uint8_t* p) { return Expand4(p[0] >> 4) << 24 | Expand4(p[0] & 15u) * 0x010101u; });
    case D3DFMT_V8U8:
        return use([](const std::uint8_t* p) { return 0xFF0000FFu | Offset8(p[0]) << 16 | Offset8(p[1]) << 8; });
    case D3DFMT_L6V5U5:
        return use([](const std::uint8_t* p) {
            const std::uint32_t v = Load16(p);
            return 0xFF000000u | Offset5(v) << 16 | Offset5(v >> 5) << 8 | Expand6(v >> 10);
        });
    case D3DFMT_X8L8V8U8:
        return use([](const std::uint8_t* p) { return 0xFF000000u | Offset8(p[0]) << 16 | Offset8(p[1]) << 8 | p[2]; });
    case D3DFMT_Q8W8V8U8:
        return use([](const std::uint8_t* p) {
            return Offset8(p[3]) << 24 | Offset8(p[0]) << 16 | Offset8(p[1]) << 8 | Offset8(p[2]);
        });
    default: {
        const D3DFORMAT format = m_format;
        return use([format](const std::uint8_t* p) { return ReadColor(format, p); });
    }
    }
}

std::uint32_t TextureSampler::FilterLevel(const PixelView& level, Filter filter, float u, float v, float w) const
{
    const bool volume = m_kind == TextureKind::Volume;
    const float fw = static_cast<float>(level.width), fh = static_cast<float>(level.height);
    const float fd = static_cast<float>(level.depth);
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
        return Sampler::Lerp(slice(r >> 8), slice((r >> 8) + 1), static_cast<std::uint32_t>(r & 255));
    }
    // Four texels inside the level need no addressing.
    if (static_cast<unsigned>(x) < static_cast<unsigned>(level.width - 1) &&
        static_cast<unsigned>(y) < static_cast<unsigned>(level.height - 1)) {
        const std::uint8_t* p =
            level.bits + static_cast<std::ptrdiff_t>(y) * level.pitch + static_cast<std::ptrdiff_t>(x) * m_bytes;
        const std::uint8_t* below = p + level.pitch;
        return WithReader(
            [&](auto read) { return bilinear(read(p), read(p + m_bytes), read(below), read(below + m_bytes)); });
    }
    if (!m_wrap || !PowerOfTwo(level.width) || !PowerOfTwo(level.height))
        return slice(0);
    // Wrapping on a power-of-two level is a mask, whatever the index.
    const int mx = level.width - 1, my = level.height - 1;
    const std::uint8_t* row0 = level.bits + static_cast<std::ptrdiff_t>(y & my) * level.pitch;
    const std::uint8_t* row1 = level.bits + static_cast<std::ptrdiff_t>((y + 1) & my) * level.pitch;
    const std::ptrdiff_t x0 = static_cast<std::ptrdiff_t>(x & mx) * m_bytes,
                         x1 = static_cast<std::ptrdiff_t>((x + 1) & mx) * m_bytes;
    return WithReader(
        [&](auto read) { return bilinear(read(row0 + x0), read(row0 + x1), read(row1 + x0), read(row1 + x1)); });
}

#if defined(__SSE2__)

namespace {

// The lanes of a where mask is set, else those of b.
__m128i Select(__m128i mask, __m128i a, __m128i b)
{
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}

__m128i Clamp(__m128i v, __m128i low, __m128i high)
{
    v = Select(_mm_cmplt_epi32(v, low), low, v);
    return Select(_mm_cmpgt_epi32(v, high), high, v);
}

// Four pixels' channels as 16-bit lanes, pixels 0 and 1 in half[0], 2 and 3 in half[1].
struct Wide {
    __m128i half[2];
};

Wide Widen(__m128i words)
{
    const __m128i zero = _mm_setzero_si128();
    return {{_mm_unpacklo_epi8(words, zero), _mm_unpackhi_epi8(words, zero)}};
}

// Each pixel's weight (0..256) over its four channels.
Wide Weights(__m128i f)
{
    const __m128i pairs = _mm_unpacklo_epi16(_mm_packs_epi32(f, f), _mm_packs_epi32(f, f));
    return {{_mm_unpacklo_epi32(pairs, pairs), _mm_unpackhi_epi32(pairs, pairs)}};
}

// Sampler::Lerp, channel by channel.
Wide Lerp(const Wide& a, const Wide& b, const Wide& weight)
{
    const __m128i high = _mm_set1_epi16(256);
    Wide out;
    for (int i = 0; i < 2; ++i) {
        const __m128i w = weight.half[i];
        out.half[i] = _mm_srli_epi16(
            _mm_add_epi16(_mm_mullo_epi16(a.half[i], _mm_sub_epi16(high, w)), _mm_mullo_epi16(b.half[i], w)), 8);
    }
    return out;
}

// Four pixels' columns x, x + 1 and rows y, y + 1 wrapped on a power-of-two level, with the
// mask of its columns.
struct WrappedTexels {
    __m128i mx, x0, x1, y0, y1;
};

[[gnu::always_inline]] inline WrappedTexels Wrap(const PixelView& level, __m128i x, __m128i y)
{
    const __m128i one = _mm_set1_epi32(1);
    const __m128i mx = _mm_set1_epi32(level.width - 1), my = _mm_set1_epi32(level.height - 1);
    return {mx, _mm_and_si128(x, mx), _mm_and_si128(_mm_add_epi32(x, one), mx), _mm_and_si128(y, my),
            _mm_and_si128(_mm_add_epi32(y, one), my)};
}

// Whether some pixel's columns x and x + 1 lie at the level's two edges: its pair of texels is
// then not one load.
[[gnu::always_inline]] inline bool SomePairWraps(const WrappedTexels& t)
{
    return _mm_movemask_epi8(_mm_cmpeq_epi32(t.x0, t.mx)) != 0;
}

// row * pitch + column * bytes at four pixels, both products of 16-bit lanes: scale holds
// pitch | bytes << 16 in every lane.
[[gnu::always_inline]] inline __m128i TexelOffsets(__m128i row, __m128i column, __m128i scale)
{
    return _mm_madd_epi16(_mm_or_si128(row, _mm_slli_epi32(column, 16)), scale);
}

// Four pixels' pairs of V8U8 texels, columns x and x + 1 in one load at the byte offsets at:
// u, v, then u, v, each made offset.
[[gnu::always_inline]] inline __m128i V8U8Pairs(const std::uint8_t* bits, const std::int32_t* at)
{
    const auto pair = [&](int i) { return static_cast<int>(Load32(bits + at[i])); };
    return _mm_xor_si128(_mm_setr_epi32(pair(0), pair(1), pair(2), pair(3)), _mm_set1_epi32(0x80808080));
}

} // namespace

// SampleFlat at four pixels of a bilinear wrapped texture: the levels of detail (four log2
// at once), the levels, texel positions and weights in SSE2, the same operations as one pixel
// takes. False, with nothing written, when a lane's level of detail is not a number or a
// coordinate lies so far out that Sampler::FloorToInt saturates.
[[gnu::always_inline]] inline bool TextureSampler::BilinearFour(const Four& at, __m128i& out) const
{
    const int last = m_levelCount - 1;
    if (!m_lodMatters) {
        // PickLevels at a level of detail of 0: the most detailed allowed level alone.
        const PixelView* level = &m_levels[std::min(m_baseLevel, last)];
        const PixelView* levels[4] = {level, level, level, level};
        Wide a;
        if (!FilterFour(levels, at.c[0], at.c[1], a.half, m_format == D3DFMT_V8U8))
            return false;
        out = _mm_packus_epi16(a.half[0], a.half[1]);
        return true;
    }
    const __m128 w = _mm_set1_ps(static_cast<float>(m_levels[0].width));
    const __m128 h = _mm_set1_ps(static_cast<float>(m_levels[0].height));
    const __m128 d = _mm_setzero_ps(); // a flat texture's depth
    const auto squared = [&](const float(*g)[4]) {
        const __m128 x = _mm_mul_ps(_mm_load_ps(g[0]), w), y = _mm_mul_ps(_mm_load_ps(g[1]), h);
        const __m128 z = _mm_mul_ps(_mm_load_ps(g[2]), d);
        return _mm_add_ps(_mm_add_ps(_mm_mul_ps(x, x), _mm_mul_ps(y, y)), _mm_mul_ps(z, z));
    };
    // std::max(x, y) keeps x unless x < y, as this does.
    const __m128 longest = _mm_max_ps(squared(at.dy), squared(at.dx));
    // LevelOfDetail lane by lane: log2 where the footprint is above 0.
    const __m128 some = _mm_cmpgt_ps(longest, _mm_setzero_ps());
    const __m128 log = _mm_mul_ps(_mm_set1_ps(0.5f), Log2Four(longest));
    const __m128 l = _mm_add_ps(_mm_or_ps(_mm_and_ps(some, log), _mm_andnot_ps(some, _mm_set1_ps(NoFootprint))),
                                _mm_set1_ps(m_lodBias));
    if (_mm_movemask_ps(_mm_cmpunord_ps(l, l)))
        return false;
    // PickLevels: the most detailed allowed level unless minified with a mip filter.
    const __m128i base = _mm_set1_epi32(std::min(m_baseLevel, last)), top = _mm_set1_epi32(last);
    __m128i near = base, far = base, fraction = _mm_setzero_si128();
    const __m128i minified = _mm_castps_si128(_mm_cmpgt_ps(l, _mm_setzero_ps()));
    if (m_mipFilter == Filter::Linear) {
        // Above 0, flooring is truncating.
        const __m128i whole = _mm_cvttps_epi32(_mm_min_ps(l, _mm_set1_ps(64.0f)));
        const __m128i a = Clamp(whole, base, top), b = Clamp(_mm_add_epi32(whole, _mm_set1_epi32(1)), base, top);
        const __m128 part =
            _mm_min_ps(_mm_max_ps(_mm_sub_ps(l, _mm_cvtepi32_ps(whole)), _mm_setzero_ps()), _mm_set1_ps(1.0f));
        const __m128i weight =
            _mm_andnot_si128(_mm_cmpeq_epi32(a, b), _mm_cvttps_epi32(_mm_mul_ps(part, _mm_set1_ps(256.0f))));
        near = Select(minified, a, base);
        far = Select(minified, b, base);
        fraction = _mm_and_si128(minified, weight);
    } else if (m_mipFilter == Filter::Point) {
        if (_mm_movemask_ps(_mm_cmpge_ps(l, _mm_set1_ps(1e9f))))
            return false;
        near = far = Select(minified, Clamp(_mm_cvttps_epi32(_mm_add_ps(l, _mm_set1_ps(0.5f))), base, top), base);
    }
    alignas(16) std::int32_t nearLevel[4], farLevel[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(nearLevel), near);
    _mm_store_si128(reinterpret_cast<__m128i*>(farLevel), far);
    const PixelView* levels[4] = {&m_levels[nearLevel[0]], &m_levels[nearLevel[1]], &m_levels[nearLevel[2]],
                                  &m_levels[nearLevel[3]]};
    Wide a;
    if (!FilterFour(levels, at.c[0], at.c[1], a.half))
        return false;
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(fraction, _mm_setzero_si128())) != 0xFFFF) {
        for (int i = 0; i < 4; ++i)
            levels[i] = &m_levels[farLevel[i]];
        Wide b;
        if (!FilterFour(levels, at.c[0], at.c[1], b.half))
            return false;
        a = Lerp(a, b, Weights(fraction));
    }
    out = _mm_packus_epi16(a.half[0], a.half[1]);
    return true;
}

// BumpValues' divisions, four texels at once.
[[gnu::always_inline]] inline void TextureSampler::BumpsOf(__m128i stored, BumpFour& bumps, bool luminance) const
{
    const auto channel = [](__m128i words, int shift) {
        return _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(words, shift), _mm_set1_epi32(255)));
    };
    const auto component = [&](int shift) {
        const __m128 v = channel(stored, shift);
        if (!((m_signedChannels >> shift) & 255))
            return _mm_div_ps(v, _mm_set1_ps(255.0f));
        return _mm_max_ps(_mm_div_ps(_mm_sub_ps(v, _mm_set1_ps(128.0f)), _mm_set1_ps(127.0f)), _mm_set1_ps(-1.0f));
    };
    _mm_store_ps(bumps.du, component(16));
    _mm_store_ps(bumps.dv, component(8));
    if (!luminance)
        return;
    // Luminance is the blue channel, as any stage sees it.
    const __m128i blue = m_signedChannels & 255 ? RegistersOf(stored) : stored;
    _mm_store_ps(bumps.luminance, _mm_div_ps(channel(blue, 0), _mm_set1_ps(255.0f)));
}

// ToRegister on the signed channels of four texels, in 16-bit lanes: ((v - 128) * 255 + 63)
// / 127 above 128, else 0, the division a product by 33027 / 2^22, exact up to 127 * 255 + 63.
[[gnu::always_inline]] inline __m128i TextureSampler::RegistersOf(__m128i stored) const
{
    const __m128i zero = _mm_setzero_si128();
    const auto map = [&](__m128i v) {
        const __m128i x = _mm_max_epi16(_mm_sub_epi16(v, _mm_set1_epi16(128)), zero);
        const __m128i y = _mm_add_epi16(_mm_mullo_epi16(x, _mm_set1_epi16(255)), _mm_set1_epi16(63));
        return _mm_srli_epi16(_mm_mulhi_epu16(y, _mm_set1_epi16(static_cast<short>(33027))), 6);
    };
    const __m128i mapped = _mm_packus_epi16(map(_mm_unpacklo_epi8(stored, zero)), map(_mm_unpackhi_epi8(stored, zero)));
    return Select(_mm_set1_epi32(static_cast<int>(m_signedChannels)), mapped, stored);
}

// FilterLevel's bilinear filter on a wrapped power-of-two level, at four pixels each on its own
// level; the texels as stored, signed channels still offset.
[[gnu::always_inline]] inline bool TextureSampler::FilterFour(const PixelView* const* levels, const float* u,
                                                              const float* v, __m128i* out, bool pairs) const
{
    // One level under all four pixels, as a texture without mip levels always has: its
    // texel offsets are computed four at a time, in one multiply-add while rows and columns
    // stay below 2^15.
    const PixelView& first = *levels[0];
    const bool one = levels[1] == &first && levels[2] == &first && levels[3] == &first && first.pitch > 0 &&
                     first.pitch < 32768 && first.width <= 32768 && first.height <= 32768;
    // Vectors built from registers: storing lanes one by one and loading them whole would
    // stall on store forwarding.
    const auto lanes = [&](auto field) {
        if (one)
            return _mm_set1_ps(field(first));
        return _mm_setr_ps(field(*levels[0]), field(*levels[1]), field(*levels[2]), field(*levels[3]));
    };
    const __m128 width = lanes([](const PixelView& l) { return static_cast<float>(l.width); });
    const __m128 height = lanes([](const PixelView& l) { return static_cast<float>(l.height); });
    const __m128 half = _mm_set1_ps(0.5f), scale = _mm_set1_ps(256.0f);
    const __m128 sf = _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(_mm_load_ps(u), width), half), scale);
    const __m128 tf = _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(_mm_load_ps(v), height), half), scale);
    const __m128 low = _mm_set1_ps(-1e9f), high = _mm_set1_ps(1e9f);
    const __m128 inside = _mm_and_ps(_mm_and_ps(_mm_cmpgt_ps(sf, low), _mm_cmplt_ps(sf, high)),
                                     _mm_and_ps(_mm_cmpgt_ps(tf, low), _mm_cmplt_ps(tf, high)));
    if (_mm_movemask_ps(inside) != 15)
        return false;
    // Sampler::FloorToInt inside its range: truncation, less one where that went up.
    const auto floor = [](__m128 f) {
        const __m128i i = _mm_cvttps_epi32(f);
        return _mm_add_epi32(i, _mm_castps_si128(_mm_cmpgt_ps(_mm_cvtepi32_ps(i), f)));
    };
    const __m128i s = floor(sf), t = floor(tf);
    const __m128i x = _mm_srai_epi32(s, 8), y = _mm_srai_epi32(t, 8);
    if (pairs && one && FilterV8U8(first, x, y, s, t, out))
        return true;
    const __m128i bytes = _mm_set1_epi32(255);
    const Wide across = Weights(_mm_and_si128(s, bytes)), down = Weights(_mm_and_si128(t, bytes));
    const auto filter = [&](const __m128i(&texels)[2][2]) {
        const Wide filtered = Lerp(Lerp(Widen(texels[0][0]), Widen(texels[0][1]), across),
                                   Lerp(Widen(texels[1][0]), Widen(texels[1][1]), across), down);
        out[0] = filtered.half[0];
        out[1] = filtered.half[1];
        return true;
    };
    __m128i texels[2][2];
    if (one) {
        ReadOneLevel(first, x, y, texels);
        return filter(texels);
    }
    alignas(16) std::int32_t xs[4], ys[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(xs), x);
    _mm_store_si128(reinterpret_cast<__m128i*>(ys), y);
    const std::uint8_t* rows[4][2];
    std::ptrdiff_t columns[4][2];
    for (int i = 0; i < 4; ++i) {
        const PixelView& level = *levels[i];
        const int mx = level.width - 1, my = level.height - 1;
        rows[i][0] = level.bits + static_cast<std::ptrdiff_t>(ys[i] & my) * level.pitch;
        rows[i][1] = level.bits + static_cast<std::ptrdiff_t>((ys[i] + 1) & my) * level.pitch;
        columns[i][0] = static_cast<std::ptrdiff_t>(xs[i] & mx) * m_bytes;
        columns[i][1] = static_cast<std::ptrdiff_t>((xs[i] + 1) & mx) * m_bytes;
    }
    WithReader([&](auto read) {
        // One texel of each pixel's 2x2, read inline: an out-of-line reader costs more than
        // the read.
        for (int row = 0; row < 2; ++row) {
            for (int column = 0; column < 2; ++column) {
                const auto at = [&](int i) __attribute__((always_inline))
                {
                    return static_cast<int>(read(rows[i][row] + columns[i][column]));
                };
                texels[row][column] = _mm_setr_epi32(at(0), at(1), at(2), at(3));
            }
        }
        return true;
    });
    return filter(texels);
}

// Blue and alpha of a V8U8 texel are 255 as stored, and filtering keeps them so: only u and v
// are filtered, each pixel's pair in one 32-bit lane (v low, u high, both offset), the four
// pixels in one register where the other formats take two; the same products per channel.
[[gnu::always_inline]] inline bool TextureSampler::FilterV8U8(const PixelView& level, __m128i x, __m128i y, __m128i s,
                                                              __m128i t, __m128i* out) const
{
    const WrappedTexels wrapped = Wrap(level, x, y);
    if (SomePairWraps(wrapped))
        return false;
    alignas(16) std::int32_t at[2][4];
    const __m128i scale = _mm_set1_epi32(level.pitch | 2 << 16);
    _mm_store_si128(reinterpret_cast<__m128i*>(at[0]), TexelOffsets(wrapped.y0, wrapped.x0, scale));
    _mm_store_si128(reinterpret_cast<__m128i*>(at[1]), TexelOffsets(wrapped.y1, wrapped.x0, scale));
    const __m128i low = _mm_set1_epi32(0xFF), high = _mm_set1_epi32(0xFF0000);
    __m128i left[2], right[2];
    for (int row = 0; row < 2; ++row) {
        const __m128i both = V8U8Pairs(level.bits, at[row]);
        left[row] =
            _mm_or_si128(_mm_and_si128(_mm_srli_epi32(both, 8), low), _mm_slli_epi32(_mm_and_si128(both, low), 16));
        right[row] = _mm_or_si128(_mm_srli_epi32(both, 24), _mm_and_si128(both, high));
    }
    const __m128i bytes = _mm_set1_epi32(255);
    const auto weights = [&](__m128i f) {
        const __m128i w = _mm_and_si128(f, bytes);
        return _mm_or_si128(w, _mm_slli_epi32(w, 16));
    };
    const __m128i across = weights(s), down = weights(t);
    const auto lerp = [](__m128i a, __m128i b, __m128i w) {
        return _mm_srli_epi16(
            _mm_add_epi16(_mm_mullo_epi16(a, _mm_sub_epi16(_mm_set1_epi16(256), w)), _mm_mullo_epi16(b, w)), 8);
    };
    const __m128i filtered = lerp(lerp(left[0], right[0], across), lerp(left[1], right[1], across), down);
    // Back to blue, green, red, alpha lanes, pixels 0 and 1 then 2 and 3.
    const __m128i fixed = _mm_set1_epi64x(0x00FF0000000000FFll), zero = _mm_setzero_si128();
    out[0] = _mm_or_si128(_mm_slli_epi64(_mm_unpacklo_epi32(filtered, zero), 16), fixed);
    out[1] = _mm_or_si128(_mm_slli_epi64(_mm_unpackhi_epi32(filtered, zero), 16), fixed);
    return true;
}

// The 2x2 texels of four pixels on one level, at columns x, x + 1 and rows y, y + 1 wrapped:
// texels[row][column] holds the four pixels' words. Where no pixel's pair of columns wraps,
// each row's pair is one load, and 32-bit and V8U8 texels are converted four at a time.
[[gnu::always_inline]] inline void TextureSampler::ReadOneLevel(const PixelView& level, __m128i x, __m128i y,
                                                                __m128i (&texels)[2][2]) const
{
    const WrappedTexels wrapped = Wrap(level, x, y);
    const __m128i scale = _mm_set1_epi32(level.pitch | m_bytes << 16);
    const auto offsets = [&](__m128i row, __m128i column) { return TexelOffsets(row, column, scale); };
    const std::uint8_t* bits = level.bits;
    alignas(16) std::int32_t at[2][2][4];
    _mm_store_si128(reinterpret_cast<__m128i*>(at[0][0]), offsets(wrapped.y0, wrapped.x0));
    _mm_store_si128(reinterpret_cast<__m128i*>(at[1][0]), offsets(wrapped.y1, wrapped.x0));
    const bool paired = !SomePairWraps(wrapped) && (m_direct || m_format == D3DFMT_V8U8);
    if (paired && m_direct) {
        const __m128i alpha = _mm_set1_epi32(static_cast<int>(m_directAlpha));
        for (int row = 0; row < 2; ++row) {
            const auto pair = [&](int i) {
                std::uint64_t both;
                std::memcpy(&both, bits + at[row][0][i], sizeof both);
                return _mm_cvtsi64_si128(static_cast<long long>(both));
            };
            const __m128i low = _mm_unpacklo_epi32(pair(0), pair(1)), high = _mm_unpacklo_epi32(pair(2), pair(3));
            texels[row][0] = _mm_or_si128(_mm_unpacklo_epi64(low, high), alpha);
            texels[row][1] = _mm_or_si128(_mm_unpackhi_epi64(low, high), alpha);
        }
        return;
    }
    if (paired) {
        // u in the low byte, v in the high one, each to offset form: red and green.
        const __m128i fixed = _mm_set1_epi32(static_cast<int>(0xFF0000FFu));
        const __m128i byte = _mm_set1_epi32(0xFF), secondByte = _mm_set1_epi32(0xFF00);
        for (int row = 0; row < 2; ++row) {
            const __m128i both = V8U8Pairs(bits, at[row][0]);
            texels[row][0] = _mm_or_si128(
                fixed, _mm_or_si128(_mm_slli_epi32(_mm_and_si128(both, byte), 16), _mm_and_si128(both, secondByte)));
            texels[row][1] = _mm_or_si128(fixed, _mm_or_si128(_mm_and_si128(both, _mm_set1_epi32(0xFF0000)),
                                                              _mm_and_si128(_mm_srli_epi32(both, 16), secondByte)));
        }
        return;
    }
    _mm_store_si128(reinterpret_cast<__m128i*>(at[0][1]), offsets(wrapped.y0, wrapped.x1));
    _mm_store_si128(reinterpret_cast<__m128i*>(at[1][1]), offsets(wrapped.y1, wrapped.x1));
    WithReader([&](auto read) {
        for (int row = 0; row < 2; ++row) {
            for (int column = 0; column < 2; ++column) {
                const std::int32_t* o = at[row][column];
                texels[row][column] =
                    _mm_setr_epi32(static_cast<int>(read(bits + o[0])), static_cast<int>(read(bits + o[1])),
                                   static_cast<int>(read(bits + o[2])), static_cast<int>(read(bits + o[3])));
            }
        }
        return true;
    });
}

#endif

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
    const std::uint8_t* p = level.bits + static_cast<std::ptrdiff_t>(z) * level.slicePitch +
                            static_cast<std::ptrdiff_t>(y) * level.pitch + static_cast<std::ptrdiff_t>(x) * m_bytes;
    return ReadTexel(p);
}

std::uint32_t TextureSampler::ReadTexel(const std::uint8_t* p) const
{
    return WithReader([p](auto read) { return read(p); });
}

} // namespace Raster
