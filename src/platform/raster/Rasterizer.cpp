#include "platform/raster/Rasterizer.h"

#include "platform/raster/DrawRewrite.h"
#include "platform/raster/RasterCombiner.h"
#include "platform/raster/RasterPipeline.h"
#include "platform/raster/RasterPixels.h"
#include "platform/raster/RasterSampler.h"
#include "platform/raster/RasterSpans.h"
#include "platform/raster/RasterStages.h"
#include "platform/raster/RasterTextureSampler.h"
#include "platform/raster/RasterWorkers.h"
#include "platform/raster/VertexProcessor.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <thread>

#include <sched.h>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace Raster {

namespace {

// Varying slots: diffuse and specular carry 0..255, so a pixel only multiplies by w.
constexpr int Diffuse = Varying::Diffuse;
constexpr int Specular = Varying::Specular;
constexpr int TexU = Varying::TexCoord(0);
constexpr int TexV = Varying::TexCoord(0) + 1;

// Plane-equation slots of a triangle: 1/w, depth, then the varyings divided by w.
constexpr int InvW = 0;
constexpr int Depth = 1;
constexpr int Varyings = 2;
constexpr int PlaneCount = Varyings + VaryingCount;

// A vertex after the division by w, in pixels.
struct ScreenVertex {
    float x = 0, y = 0, z = 0;
    float attributes[PlaneCount] = {};
};

} // namespace

// A triangle after clipping and projection, waiting for the draw's rows to be dealt out,
// with the rows it may cover (by its vertices, before snapping).
struct ScreenTriangle {
    ScreenVertex v[3];
    float top = 0, bottom = 0;

    ScreenTriangle(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& d)
        : v{a, b, d}, top(std::min({a.y, b.y, d.y})), bottom(std::max({a.y, b.y, d.y}))
    {
    }

    // Whether the triangle may have pixels in rows first..last.
    bool Meets(int first, int last) const
    {
        return bottom >= static_cast<float>(first) - 1 && top <= static_cast<float>(last) + 1;
    }
};

namespace {

// ----------------------------------------------------------------------------------------
// Per-draw context
// ----------------------------------------------------------------------------------------

enum class StageShortcut;
struct Context;

// A mip level of the first stage as the kernels read it, with the sampler of its edges.
struct KernelLevel {
    Sampler sampler;
    SpanTexture texture;
};

using PixelFn = void (*)(const Context&, int x, int y, const float* attributes);
using SpanFn = void (*)(const Context&, int y, int x0, int x1, const float* start, const float* step);

struct Context {
    const DrawState* state = nullptr;
    // Varyings the vertex stage gave this draw, from slot 0.
    int varyings = VaryingCount;
    Sampler sampler{SamplerConfig{}};
    Sampler secondSampler{SamplerConfig{}}; // stage 1's, for two-stage kernels
    Rgba factor;
    bool needSpecular = false;
    bool linearMag = false, linearMin = false;
    StageShortcut shortcut{};
    int stageCount = 0; // 0 or 1 on the specialised kernels
    bool alphaOver = false;
    // No colour reaches the target (every channel masked, no alpha test): the depth test and
    // write alone decide what the draw changes.
    bool depthOnly = false;
    // A stencil mask on the general pipeline (StencilMaskDraw): its rows mark the stencil and
    // lay their depths without it.
    bool stencilMask = false;
    // Depth-only rows may take eight pixels a group (AVX2).
    bool wideDepth = false;
    bool fog = false;
    Rgba fogColor;
    // Scissor: the viewport clipped to the targets, right and bottom exclusive.
    int left = 0, top = 0, right = 0, bottom = 0;
    std::uint8_t* colorBits = nullptr;
    int colorPitch = 0, colorBytes = 0;
    D3DFORMAT colorFormat = D3DFMT_UNKNOWN;
    std::uint8_t* depthBits = nullptr;
    int depthPitch = 0, depthBytes = 0;
    D3DFORMAT depthFormat = D3DFMT_UNKNOWN;
    // Viewport mapping of normalised device coordinates.
    float offsetX = 0, offsetY = 0, scaleX = 1, scaleY = 1, minZ = 0, rangeZ = 1;
    // Kernels for magnified and minified primitives.
    SpanFn spanMag = nullptr, spanMin = nullptr;
    PixelFn pixel = nullptr;
    // Draws whose state has no kernel of its own go through the general pipeline; two-stage
    // draws the SIMD kernels know send their triangles to them, their lines and points to it.
    bool general = false;
    PixelPipeline pipeline;
    // Specialised kernels, when the state has them.
    SpanContext fast;
    FastSpanFn fastMag = nullptr, fastMin = nullptr;
    // A mip-mapped first stage the kernels draw triangle by triangle where its level of detail
    // is one over the triangle; the general pipeline draws the other triangles. The sampler
    // picks the levels as the pipeline's does; each level as the kernels read it.
    bool levelled = false;
    TextureSampler levelPicker;
    const PixelView* levelViews = nullptr; // the sampler's levels, which its picks point into
    std::vector<KernelLevel> levels;       // never grown once set up: the textures point at the samplers
    // The planes the kernels read, which a segment of a row in perspective starts them with.
    int kernelPlanes[PlaneCount] = {};
    int kernelPlaneCount = 0;
    // The planes a triangle interpolates, those the pixels read; the others stay zero.
    int planes[PlaneCount] = {};
    int planeCount = 0;
    // Of those, the planes the general pipeline's pixels read, decided once per draw.
    int planesRead[PlaneCount] = {};
    int planesReadCount = 0;
};

// ----------------------------------------------------------------------------------------
// Pixel kernels
// ----------------------------------------------------------------------------------------

// The texture-stage set-ups that have a shortcut: the general combiner handles the rest.
enum class StageShortcut { None, ModulateTextureDiffuse, ModulateColorSelectAlpha, SelectTexture };

// The blend set-up with a shortcut: source alpha over the destination.
inline bool IsAlphaOver(const BlendState& b)
{
    return b.source == BlendFactor::SrcAlpha && b.destination == BlendFactor::InvSrcAlpha && b.op == BlendOp::Add;
}

inline std::uint32_t ModulatePacked(std::uint32_t t, const Rgba& d)
{
    return static_cast<std::uint32_t>(Mul255(static_cast<int>(t >> 24), d.a)) << 24 |
           static_cast<std::uint32_t>(Mul255(static_cast<int>((t >> 16) & 255), d.r)) << 16 |
           static_cast<std::uint32_t>(Mul255(static_cast<int>((t >> 8) & 255), d.g)) << 8 |
           static_cast<std::uint32_t>(Mul255(static_cast<int>(t & 255), d.b));
}

inline std::uint32_t AlphaOver(std::uint32_t s, std::uint32_t d)
{
    const int a = static_cast<int>(s >> 24), ia = 255 - a;
    const auto channel = [&](int shift) {
        const int sc = static_cast<int>((s >> shift) & 255), dc = static_cast<int>((d >> shift) & 255);
        return static_cast<std::uint32_t>(std::min(255, Mul255(sc, a) + Mul255(dc, ia))) << shift;
    };
    return channel(24) | channel(16) | channel(8) | channel(0);
}

// Attributes of one pixel, divided back by w.
struct Fragment {
    float diffuse[4];
    float specular[4];
    float u, v;
    float fog, fogDistance; // the vertex fog factor, or the eye distance of table fog
};

inline Rgba ToRgba(const float* c) { return {ToByte(c[0]), ToByte(c[1]), ToByte(c[2]), ToByte(c[3])}; }

// The colour one pixel's stages, fog and alpha test give it; false when the alpha test drops it.
template <bool Textured, bool LinearFilter>
[[gnu::always_inline]] inline bool ShadeColor(const Context& c, float z, const Fragment& f, std::uint32_t& out)
{
    const DrawState& s = *c.state;
    const Rgba diffuse = ToRgba(f.diffuse);
    std::uint32_t texel = Sampler::NoTexture;
    if constexpr (Textured)
        texel = LinearFilter ? c.sampler.SampleLinear(f.u, f.v) : c.sampler.SamplePoint(f.u, f.v);
    std::uint32_t packed;
    if (c.shortcut == StageShortcut::ModulateTextureDiffuse) {
        packed = ModulatePacked(texel, diffuse);
    } else if (c.shortcut == StageShortcut::ModulateColorSelectAlpha) {
        packed = (ModulatePacked(texel, diffuse) & 0x00FFFFFFu) | (texel & 0xFF000000u);
    } else if (c.shortcut == StageShortcut::SelectTexture) {
        packed = texel;
    } else {
        StageColors in;
        in.diffuse = diffuse;
        if (c.needSpecular)
            in.specular = ToRgba(f.specular);
        in.factor = c.factor;
        packed = Pack(RunStages(s.stages, c.stageCount, in, [&](int) { return Unpack(texel); }));
    }
    if (c.fog) {
        Rgba fogged = Unpack(packed);
        const bool table = s.vertex.tableFog != FogMode::None;
        ApplyFog(fogged, FogFactor(s.vertex, f.fog, table && !s.fog.eyeDistance ? z : f.fogDistance), c.fogColor);
        packed = Pack(fogged);
    }
    if (s.alphaTest.enable && !Passes(s.alphaTest.func, packed >> 24, s.alphaTest.reference))
        return false;
    out = packed;
    return true;
}

// Blends a shaded colour into the target pixel and writes it, through the write mask.
template <bool Blending>
[[gnu::always_inline]] inline void WriteShaded(const Context& c, std::uint8_t* color, std::uint32_t packed)
{
    const DrawState& s = *c.state;
    const std::uint32_t mask = s.blend.writeMask;
    std::uint32_t old = 0;
    if (Blending || mask != WriteAll)
        old = c.colorFormat == D3DFMT_X8R8G8B8 ? Load32(color) | 0xFF000000u : ReadColor(c.colorFormat, color);
    if constexpr (Blending)
        packed = c.alphaOver ? AlphaOver(packed, old) : Pack(Blend(s.blend, Unpack(packed), Unpack(old)));
    if (mask != WriteAll)
        packed = ApplyWriteMask(mask, packed, old);
    if (c.colorFormat == D3DFMT_X8R8G8B8)
        Store32(color, packed | 0xFF000000u);
    else
        WriteColor(c.colorFormat, color, packed);
}

// Shades and writes one pixel.
template <bool Textured, bool LinearFilter, bool Blending, bool DepthTest>
[[gnu::always_inline]] inline void ShadePixel(const Context& c, std::uint8_t* color, std::uint8_t* depth, float z,
                                              const Fragment& f)
{
    const DrawState& s = *c.state;
    std::uint32_t zq = 0;
    if constexpr (DepthTest) {
        zq = QuantizeDepth(c.depthFormat, z);
        if (!Passes(s.depth.func, zq, ReadDepth(c.depthFormat, depth)))
            return;
    }
    std::uint32_t packed = 0;
    if (!ShadeColor<Textured, LinearFilter>(c, z, f, packed))
        return;
    WriteShaded<Blending>(c, color, packed);
    if constexpr (DepthTest) {
        if (s.depth.write)
            WriteDepth(c.depthFormat, depth, zq);
    }
}

inline std::uint8_t* ColorAt(const Context& c, int x, int y)
{
    return c.colorBits + static_cast<std::ptrdiff_t>(y) * c.colorPitch + static_cast<std::ptrdiff_t>(x) * c.colorBytes;
}

inline std::uint8_t* DepthAt(const Context& c, int x, int y)
{
    if (!c.depthBits)
        return nullptr;
    return c.depthBits + static_cast<std::ptrdiff_t>(y) * c.depthPitch + static_cast<std::ptrdiff_t>(x) * c.depthBytes;
}

// Divides the interpolated attributes by the interpolated 1/w, those the kernel reads.
template <bool Textured>
[[gnu::always_inline]] inline void Perspective(const Context& c, const float* a, Fragment& f)
{
    const float w = 1.0f / a[InvW];
    for (int i = 0; i < 4; ++i)
        f.diffuse[i] = a[Varyings + Diffuse + i] * w;
    if (c.needSpecular) {
        for (int i = 0; i < 4; ++i)
            f.specular[i] = a[Varyings + Specular + i] * w;
    }
    if constexpr (Textured) {
        f.u = a[Varyings + TexU] * w;
        f.v = a[Varyings + TexV] * w;
    }
    if (c.fog) {
        f.fog = a[Varyings + Varying::Fog] * w;
        f.fogDistance = a[Varyings + Varying::FogDepth] * w;
    }
}

template <bool Textured, bool LinearFilter, bool Blending, bool DepthTest>
void Pixel(const Context& c, int x, int y, const float* attributes)
{
    Fragment f{};
    Perspective<Textured>(c, attributes, f);
    ShadePixel<Textured, LinearFilter, Blending, DepthTest>(c, ColorAt(c, x, y), DepthAt(c, x, y), attributes[Depth],
                                                            f);
}

// Whether every pixel of an untextured span without depth test or fog shades alike: no plane
// it reads moves along the row. Full-screen colour washes and fades are such spans.
inline bool IsFlatSpan(const Context& c, const float* step)
{
    if (c.fog)
        return false;
    for (int p = 0; p < c.planeCount; ++p) {
        const int i = c.planes[p];
        if (i != Depth && step[i] != 0.0f)
            return false;
    }
    return true;
}

inline bool IsAdditive(const BlendState& b)
{
    return b.source == BlendFactor::One && b.destination == BlendFactor::One && b.op == BlendOp::Add;
}

// A flat span: the colour shaded once, then blended into each pixel; a colour added to a
// 32-bit target saturates four pixels at a time, as the per-channel blend would.
template <bool Blending>
void FlatSpan(const Context& c, int y, int x0, int x1, const float* start)
{
    Fragment f{};
    Perspective<false>(c, start, f);
    std::uint32_t packed = 0;
    if (!ShadeColor<false, false>(c, start[Depth], f, packed))
        return;
    std::uint8_t* color = ColorAt(c, x0, y);
    int x = x0;
#if defined(__SSE2__)
    const bool wide = c.colorFormat == D3DFMT_X8R8G8B8 || c.colorFormat == D3DFMT_A8R8G8B8;
    if (Blending && wide && IsAdditive(c.state->blend) && c.state->blend.writeMask == WriteAll) {
        const std::uint32_t opaque = c.colorFormat == D3DFMT_X8R8G8B8 ? 0xFF000000u : 0u;
        const __m128i add = _mm_set1_epi32(static_cast<int>(packed));
        const __m128i fill = _mm_set1_epi32(static_cast<int>(opaque));
        for (; x + 3 <= x1; x += 4, color += 16) {
            const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(color));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(color), _mm_or_si128(_mm_adds_epu8(old, add), fill));
        }
    }
#endif
    for (; x <= x1; ++x, color += c.colorBytes)
        WriteShaded<Blending>(c, color, packed);
}

#if defined(__SSE2__)
// The depths of four pixels of a D24 target as QuantizeDepth gives them, in the high 24 bits.
inline __m128i QuantizeD24Four(__m128 z)
{
    const __m128d zero = _mm_setzero_pd(), one = _mm_set1_pd(1.0);
    const __m128d scale = _mm_set1_pd(16777215.0), half = _mm_set1_pd(0.5);
    const auto quantize = [&](__m128d d) {
        d = _mm_min_pd(_mm_max_pd(d, zero), one);
        return _mm_cvttpd_epi32(_mm_add_pd(_mm_mul_pd(d, scale), half));
    };
    return _mm_unpacklo_epi64(quantize(_mm_cvtps_pd(z)), quantize(_mm_cvtps_pd(_mm_movehl_ps(z, z))));
}

// DepthOnlySpan four pixels at a time over a D24 target with the less-or-equal test, from
// pixel k of the span whose first pixel's colour and depth are at color and depth; where it
// stopped, the caller drawing the rest.
int DepthOnlyFours(const Context& c, int k, int count, float z0, float dz, std::uint8_t* color, std::uint8_t* depth)
{
    const DrawState& s = *c.state;
    if (s.depth.func != Compare::LessEqual || (c.depthFormat != D3DFMT_D24S8 && c.depthFormat != D3DFMT_D24X8))
        return k;
    const bool opaqueByte = c.colorFormat == D3DFMT_X8R8G8B8;
    const __m128 start = _mm_set1_ps(z0), step = _mm_set1_ps(dz);
    const __m128i stencil = _mm_set1_epi32(255), alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    color += k * c.colorBytes;
    depth += k * 4;
    for (; k + 4 <= count; k += 4, color += 4 * c.colorBytes, depth += 16) {
        const __m128 ks = _mm_add_ps(_mm_set1_ps(static_cast<float>(k)), _mm_set_ps(3, 2, 1, 0));
        // start + step * k, as the pixel loop evaluates the plane.
        const __m128i zq = QuantizeD24Four(_mm_add_ps(start, _mm_mul_ps(step, ks)));
        const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(depth));
        const __m128i pass = _mm_cmpeq_epi32(_mm_cmpgt_epi32(zq, _mm_srli_epi32(old, 8)), _mm_setzero_si128());
        if (_mm_movemask_epi8(pass) == 0)
            continue;
        if (opaqueByte) {
            const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(color));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(color), _mm_or_si128(pixels, _mm_and_si128(pass, alpha)));
        }
        if (!s.depth.write)
            continue;
        const __m128i written = _mm_or_si128(_mm_slli_epi32(zq, 8), _mm_and_si128(old, stencil));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(depth),
                         _mm_or_si128(_mm_and_si128(pass, written), _mm_andnot_si128(pass, old)));
    }
    return k;
}

// QuantizeD24Four in one 256-bit register of doubles.
[[gnu::target("avx2")]] inline __m128i QuantizeD24FourWide(__m128 z)
{
    const __m256d d = _mm256_min_pd(_mm256_max_pd(_mm256_cvtps_pd(z), _mm256_setzero_pd()), _mm256_set1_pd(1.0));
    return _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_mul_pd(d, _mm256_set1_pd(16777215.0)), _mm256_set1_pd(0.5)));
}

// DepthOnlyFours eight pixels at a time, in the same float and double operations, from the
// span's first pixel. Built for AVX2 alone: it calls nothing shared.
[[gnu::target("avx2")]] int DepthOnlyEights(const Context& c, int count, float z0, float dz, std::uint8_t* color,
                                            std::uint8_t* depth)
{
    const DrawState& s = *c.state;
    if (s.depth.func != Compare::LessEqual || (c.depthFormat != D3DFMT_D24S8 && c.depthFormat != D3DFMT_D24X8))
        return 0;
    const bool opaqueByte = c.colorFormat == D3DFMT_X8R8G8B8;
    const __m256 start = _mm256_set1_ps(z0), step = _mm256_set1_ps(dz), ramp = _mm256_set_ps(7, 6, 5, 4, 3, 2, 1, 0);
    const __m256i stencil = _mm256_set1_epi32(255), alpha = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const __m256i all = _mm256_set1_epi32(-1);
    int k = 0;
    for (; k + 8 <= count; k += 8, color += 8 * c.colorBytes, depth += 32) {
        const __m256 z =
            _mm256_add_ps(start, _mm256_mul_ps(step, _mm256_add_ps(_mm256_set1_ps(static_cast<float>(k)), ramp)));
        const __m256i zq = _mm256_set_m128i(QuantizeD24FourWide(_mm256_extractf128_ps(z, 1)),
                                            QuantizeD24FourWide(_mm256_castps256_ps128(z)));
        const __m256i old = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(depth));
        const __m256i pass = _mm256_xor_si256(_mm256_cmpgt_epi32(zq, _mm256_srli_epi32(old, 8)), all);
        if (_mm256_movemask_epi8(pass) == 0)
            continue;
        if (opaqueByte) {
            const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(color));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(color),
                                _mm256_or_si256(pixels, _mm256_and_si256(pass, alpha)));
        }
        if (!s.depth.write)
            continue;
        const __m256i written = _mm256_or_si256(_mm256_slli_epi32(zq, 8), _mm256_and_si256(old, stencil));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(depth),
                            _mm256_or_si256(_mm256_and_si256(pass, written), _mm256_andnot_si256(pass, old)));
    }
    return k;
}
#endif

// A span that writes no colour: only its depths, as a fixed view's scenery lays its depth
// under the picture. An X8R8G8B8 pixel that passes gets its unused byte set, as a written one.
void DepthOnlySpan(const Context& c, int y, int x0, int x1, const float* start, const float* step)
{
    const DrawState& s = *c.state;
    std::uint8_t* color = ColorAt(c, x0, y);
    std::uint8_t* depth = DepthAt(c, x0, y);
    int first = x0;
#if defined(__SSE2__)
    const int count = x1 - x0 + 1;
    const int wide = c.wideDepth ? DepthOnlyEights(c, count, start[Depth], step[Depth], color, depth) : 0;
    const int done = DepthOnlyFours(c, wide, count, start[Depth], step[Depth], color, depth);
    first += done;
    color += done * c.colorBytes;
    depth += done * c.depthBytes;
#endif
    for (int x = first; x <= x1; ++x, color += c.colorBytes, depth += c.depthBytes) {
        const float z = start[Depth] + step[Depth] * static_cast<float>(x - x0);
        const std::uint32_t zq = QuantizeDepth(c.depthFormat, z);
        if (!Passes(s.depth.func, zq, ReadDepth(c.depthFormat, depth)))
            continue;
        if (c.colorFormat == D3DFMT_X8R8G8B8)
            color[3] = 0xFF;
        if (s.depth.write)
            WriteDepth(c.depthFormat, depth, zq);
    }
}

// A draw that only marks the stencil, as a mirror's outline does: no colour reaches the
// target, the stencil test always passes and a pixel that passes the depth test (less or
// equal, or none) has its D24S8 stencil replaced by the reference, one-sided.
bool StencilMaskDraw(const DrawState& s, D3DFORMAT depthFormat)
{
    const StencilFace& face = s.stencil.front;
    const DepthState& d = s.depth;
    const bool plainDepth =
        !d.enable || (d.func == Compare::LessEqual && !d.wBuffer && d.bias == 0 && d.slopeBias == 0);
    return s.blend.writeMask == 0 && !s.alphaTest.enable && s.stencil.enable && !s.stencil.twoSided &&
           depthFormat == D3DFMT_D24S8 && face.func == Compare::Always && face.pass == StencilOp::Replace &&
           face.depthFail == StencilOp::Keep && plainDepth;
}

// The stencil and depth bits a mask's pixel of depth zq over old leaves, or old itself.
inline std::uint32_t StencilMaskPixel(const DrawState& s, std::uint32_t zq, std::uint32_t old)
{
    if (s.depth.enable && zq > old >> 8)
        return old;
    const std::uint32_t mask = s.stencil.writeMask & 255;
    std::uint32_t next = (old & ~mask) | (s.stencil.reference & mask);
    if (s.depth.enable && s.depth.write)
        next = zq << 8 | (next & 255);
    return next;
}

// A row of a stencil mask (StencilMaskDraw), as the general pipeline marks it, four pixels
// at a time where SSE2 is.
void StencilMaskSpan(const Context& c, int y, int x0, int x1, float z0, float dz)
{
    const DrawState& s = *c.state;
    std::uint8_t* depth = DepthAt(c, x0, y);
    const int count = x1 - x0 + 1;
    int k = 0;
#if defined(__SSE2__)
    const __m128 start = _mm_set1_ps(z0), step = _mm_set1_ps(dz);
    const __m128i mask = _mm_set1_epi32(static_cast<int>(s.stencil.writeMask & 255));
    const __m128i reference = _mm_and_si128(_mm_set1_epi32(static_cast<int>(s.stencil.reference)), mask);
    const __m128i stencilBits = _mm_set1_epi32(255), all = _mm_set1_epi32(-1);
    const bool test = s.depth.enable, write = s.depth.enable && s.depth.write;
    for (; k + 4 <= count; k += 4, depth += 16) {
        const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(depth));
        const __m128 ks = _mm_add_ps(_mm_set1_ps(static_cast<float>(k)), _mm_set_ps(3, 2, 1, 0));
        const __m128i zq = QuantizeD24Four(_mm_add_ps(start, _mm_mul_ps(step, ks)));
        const __m128i pass = test ? _mm_xor_si128(_mm_cmpgt_epi32(zq, _mm_srli_epi32(old, 8)), all) : all;
        __m128i next = _mm_or_si128(_mm_andnot_si128(mask, old), reference);
        if (write)
            next = _mm_or_si128(_mm_slli_epi32(zq, 8), _mm_and_si128(next, stencilBits));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(depth),
                         _mm_or_si128(_mm_and_si128(pass, next), _mm_andnot_si128(pass, old)));
    }
#endif
    for (; k < count; ++k, depth += 4) {
        const std::uint32_t zq = QuantizeDepth(D3DFMT_D24S8, z0 + dz * static_cast<float>(k));
        Store32(depth, StencilMaskPixel(s, zq, Load32(depth)));
    }
}

// Planes are evaluated as start + step * k, not accumulated, so that the specialised
// kernels, four pixels at a time, compute the very same values.
template <bool Textured, bool LinearFilter, bool Blending, bool DepthTest>
void Span(const Context& c, int y, int x0, int x1, const float* start, const float* step)
{
    if constexpr (DepthTest) {
        if (c.depthOnly) {
            DepthOnlySpan(c, y, x0, x1, start, step);
            return;
        }
    }
    if constexpr (!Textured && !DepthTest) {
        if (IsFlatSpan(c, step)) {
            FlatSpan<Blending>(c, y, x0, x1, start);
            return;
        }
    }
    float a[PlaneCount];
    std::uint8_t* color = ColorAt(c, x0, y);
    std::uint8_t* depth = DepthAt(c, x0, y);
    Fragment f{};
    for (int x = x0; x <= x1; ++x) {
        const auto k = static_cast<float>(x - x0);
        for (int p = 0; p < c.planeCount; ++p) {
            const int i = c.planes[p];
            a[i] = start[i] + step[i] * k;
        }
        Perspective<Textured>(c, a, f);
        ShadePixel<Textured, LinearFilter, Blending, DepthTest>(c, color, depth, a[Depth], f);
        color += c.colorBytes;
        if constexpr (DepthTest)
            depth += c.depthBytes;
    }
}

template <bool Textured, bool LinearFilter, bool Blending>
void SelectKernels(bool depth, SpanFn& span, PixelFn& pixel)
{
    span = depth ? Span<Textured, LinearFilter, Blending, true> : Span<Textured, LinearFilter, Blending, false>;
    pixel = depth ? Pixel<Textured, LinearFilter, Blending, true> : Pixel<Textured, LinearFilter, Blending, false>;
}

template <bool Textured, bool LinearFilter>
void SelectKernels(bool blend, bool depth, SpanFn& span, PixelFn& pixel)
{
    if (blend)
        SelectKernels<Textured, LinearFilter, true>(depth, span, pixel);
    else
        SelectKernels<Textured, LinearFilter, false>(depth, span, pixel);
}

void SelectKernels(bool textured, bool linear, bool blend, bool depth, SpanFn& span, PixelFn& pixel)
{
    if (!textured)
        SelectKernels<false, false>(blend, depth, span, pixel);
    else if (linear)
        SelectKernels<true, true>(blend, depth, span, pixel);
    else
        SelectKernels<true, false>(blend, depth, span, pixel);
}

StageShortcut FindShortcut(const StageConfig& stage)
{
    if (stage.colorOp == TextureOp::Modulate && stage.alphaOp == TextureOp::Modulate &&
        IsTextureAndDiffuse(stage.colorArg1, stage.colorArg2) && IsTextureAndDiffuse(stage.alphaArg1, stage.alphaArg2))
        return StageShortcut::ModulateTextureDiffuse;
    // The stage defaults: the colour modulated, the texture's alpha.
    if (stage.colorOp == TextureOp::Modulate && IsTextureAndDiffuse(stage.colorArg1, stage.colorArg2) &&
        stage.alphaOp == TextureOp::SelectArg1 && stage.alphaArg1 == TextureArg::Texture)
        return StageShortcut::ModulateColorSelectAlpha;
    if (stage.colorOp == TextureOp::SelectArg1 && stage.alphaOp == TextureOp::SelectArg1 &&
        stage.colorArg1 == TextureArg::Texture && stage.alphaArg1 == TextureArg::Texture)
        return StageShortcut::SelectTexture;
    return StageShortcut::None;
}

// The levels of stage 0's texture, most detailed first, and how many there are.
const PixelView* FirstLevels(const DrawState& s, int& count)
{
    const SamplerConfig& sampler = s.samplers[0];
    count = sampler.levels ? sampler.levelCount : 1;
    return sampler.levels ? sampler.levels : sampler.texture;
}

// Whether stage 0 samples by its level of detail (mip levels, a level below the first, or
// filters of its own for magnification and minification) in a way the kernels draw triangle
// by triangle (LevelledKernel): a flat texture whose every level they read directly, not
// projected, its level of detail a finite bias away from the footprint's.
bool LevelledFirstStage(const DrawState& s)
{
    const SamplerConfig& sampler = s.samplers[0];
    if ((sampler.mipFilter == Filter::None || sampler.levelCount <= 1) && sampler.maxMipLevel == 0 &&
        sampler.minFilter == sampler.magFilter)
        return false;
    int count = 0;
    const PixelView* levels = FirstLevels(s, count);
    if (sampler.kind != TextureKind::Flat || !levels || count <= 0 || s.vertex.stages[0].projected ||
        !std::isfinite(sampler.lodBias))
        return false;
    for (int i = 0; i < count; ++i) {
        const PixelView& level = levels[i];
        if (!level.bits || level.width <= 0 || level.height <= 0 || level.format != levels->format ||
            !KernelReads(&level))
            return false;
    }
    return true;
}

// Whether stage i goes beyond what the kernels draw: the temporary register, or a texture
// that is not a plain 2D one of one level (but for stage 0's levels the kernels draw
// triangle by triangle); projected coordinates only on a second stage, which must also
// filter alike when magnified and minified.
bool StageNeedsPipeline(const DrawState& s, int i)
{
    if (i < 0 || i >= MaxStages)
        return true;
    const StageConfig& stage = s.stages[i];
    const auto temp = [](std::uint32_t arg) { return (arg & TextureArg::SelectMask) == TextureArg::Temp; };
    if (temp(stage.result) || temp(stage.colorArg0) || temp(stage.colorArg1) || temp(stage.colorArg2) ||
        temp(stage.alphaArg0) || temp(stage.alphaArg1) || temp(stage.alphaArg2))
        return true;
    const SamplerConfig& sampler = s.samplers[i];
    if ((!sampler.texture && sampler.levelCount == 0) || !StageReadsTexture(s.stages, i))
        return false;
    const bool mipmapped = sampler.mipFilter != Filter::None && sampler.levelCount > 1;
    if ((i == 0 && s.vertex.stages[i].projected) || (i > 0 && sampler.minFilter != sampler.magFilter))
        return true;
    if ((mipmapped || sampler.maxMipLevel != 0) && (i > 0 || !LevelledFirstStage(s)))
        return true;
    return sampler.kind != TextureKind::Flat || !sampler.texture || BytesPerPixel(sampler.texture->format) == 0;
}

// The state the specialised kernels draw: at most stages of them (one, or two for the SIMD
// kernels, which also test the stencil their way), and no specular, w-buffer or depth bias.
bool NeedsPipeline(const DrawState& s, int stages, bool simd)
{
    const int active = ActiveStages(s.stages, MaxStages);
    if (active > stages || (s.stencil.enable && !simd) || s.vertex.specularEnable || s.depth.wBuffer ||
        s.depth.bias != 0 || s.depth.slopeBias != 0)
        return true;
    for (int i = 0; i < std::max(active, 1); ++i) {
        if (StageNeedsPipeline(s, i))
            return true;
    }
    return false;
}

PixelInput GeneralInput(const float* a)
{
    PixelInput in;
    in.invW = a[InvW];
    in.depth = a[Depth];
    in.varyings = a + Varyings;
    return in;
}

// Sets up the scissor and the targets; false when nothing can be drawn.
bool SetupTargets(const DrawState& s, Context& c)
{
    const PixelView& color = s.color;
    if (!color.bits || !IsColorTarget(color.format) || color.width <= 0 || color.height <= 0)
        return false;
    c.colorBits = color.bits;
    c.colorPitch = color.pitch;
    c.colorBytes = BytesPerPixel(color.format);
    c.colorFormat = color.format;
    const Viewport& vp = s.options.viewport;
    c.left = std::max(vp.x, 0);
    c.top = std::max(vp.y, 0);
    c.right = std::min(vp.x + vp.width, color.width);
    c.bottom = std::min(vp.y + vp.height, color.height);
    if (s.options.scissor) {
        const PixelRect& r = s.options.scissorRect;
        c.left = std::max(c.left, r.left);
        c.top = std::max(c.top, r.top);
        c.right = std::min(c.right, r.right);
        c.bottom = std::min(c.bottom, r.bottom);
    }
    const PixelView& depth = s.depthTarget;
    if ((s.depth.enable || s.stencil.enable) && depth.bits && IsDepthTarget(depth.format)) {
        c.depthBits = depth.bits;
        c.depthPitch = depth.pitch;
        c.depthBytes = BytesPerPixel(depth.format);
        c.depthFormat = depth.format;
        c.right = std::min(c.right, depth.width);
        c.bottom = std::min(c.bottom, depth.height);
    }
    return c.left < c.right && c.top < c.bottom;
}

// 1 / x where x is a power of two whose inverse is a normal float too, else 0.
float ExactInverse(float x)
{
    int exponent = 0;
    const float mantissa = std::frexp(x, &exponent);
    if (std::fabs(mantissa) != 0.5f || exponent < -125 || exponent > 127)
        return 0;
    return 1.0f / x;
}

// Where the kernels' fog factor comes from: the table over the depth (the one plane not
// divided by w) or over the eye distance, or the vertex factor.
void SetupFastFog(const DrawState& s, SpanContext& f)
{
    const VertexState& v = s.vertex;
    f.fogStart = v.fogStart;
    f.fogEnd = v.fogEnd;
    f.fogDensity = v.fogDensity;
    f.fogColor = s.fog.color;
    switch (v.tableFog) {
    case FogMode::None:
        f.fog = SpanFog::Vertex;
        f.fogPlane = Varyings + Varying::Fog;
        return;
    case FogMode::Linear:
        f.fog = SpanFog::Linear;
        f.fogScale = ExactInverse(v.fogEnd - v.fogStart);
        break;
    case FogMode::Exp:
        f.fog = SpanFog::Exp;
        break;
    case FogMode::Exp2:
        f.fog = SpanFog::Exp2;
        break;
    }
    f.fogPerspective = s.fog.eyeDistance;
    f.fogPlane = s.fog.eyeDistance ? Varyings + Varying::FogDepth : Depth;
}

void SetupSpanTexture(const SamplerConfig& config, const Sampler& sampler, SpanTexture& f)
{
    const PixelView& t = *config.texture;
    f.sampler = &sampler;
    f.texels = t.bits;
    f.texelPitch = t.pitch;
    f.texelWidth = t.width;
    f.texelHeight = t.height;
    f.texelAlpha = t.format == D3DFMT_X8R8G8B8 ? 0xFF000000u : 0;
    const auto powerOfTwo = [](int n) { return (n & (n - 1)) == 0; };
    f.wrap = config.addressU == Address::Wrap && config.addressV == Address::Wrap && powerOfTwo(t.width) &&
             powerOfTwo(t.height);
    f.clamp = config.addressU == Address::Clamp && config.addressV == Address::Clamp;
}

// The second stage of a two-stage kernel, which only draws when the kernels know it.
void SetupSecondStage(const DrawState& s, Context& c)
{
    SpanContext& f = c.fast;
    const SamplerConfig& sampler = s.samplers[1];
    c.secondSampler = Sampler(sampler);
    f.twoStages = FindSecondStage(s.stages[1], f.secondStage) && sampler.texture;
    if (!f.twoStages)
        return;
    SetupSpanTexture(sampler, c.secondSampler, f.second);
    f.secondLinear = sampler.magFilter == Filter::Linear;
    f.secondProjected = s.vertex.stages[1].projected;
    f.u1 = Varyings + Varying::TexCoord(1);
    f.v1 = f.u1 + 1;
    f.q1 = f.u1 + 3;
}

void SetupFastSpans(const DrawState& s, bool textured, bool depth, SpanIsa isa, Context& c)
{
    c.fastMag = SelectFastSpan(s, textured, depth, s.samplers[0].magFilter, isa);
    c.fastMin = SelectFastSpan(s, textured, depth, s.samplers[0].minFilter, isa);
    SpanContext& f = c.fast;
    f.sampler = &c.sampler;
    if (textured)
        SetupSpanTexture(s.samplers[0], c.sampler, f);
    f.colorBits = c.colorBits;
    f.colorPitch = c.colorPitch;
    f.depthBits = c.depthBits;
    f.depthPitch = c.depthPitch;
    f.depthWrite = s.depth.write;
    KernelStencil(s, f.stencil);
    f.stencilMask = s.stencil.readMask;
    f.stencilReference = s.stencil.reference & s.stencil.readMask & 255;
    f.invW = InvW;
    f.depth = Depth;
    f.diffuse = Varyings + Diffuse;
    f.u = Varyings + TexU;
    f.v = Varyings + TexV;
    if (c.fog)
        SetupFastFog(s, f);
    if (ActiveStages(s.stages, 2) == 2)
        SetupSecondStage(s, c);
}

// The levels of a levelled first stage (LevelledFirstStage) as the kernels read them; no
// kernel when its sampler reads none.
void SetupLevels(const DrawState& s, Context& c)
{
    c.levelPicker = TextureSampler(s.samplers[0]);
    int count = 0;
    c.levelViews = FirstLevels(s, count);
    if (!c.levelPicker.HasTexture()) {
        c.fastMag = c.fastMin = nullptr;
        return;
    }
    c.levels.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        SamplerConfig level = s.samplers[0];
        level.texture = &c.levelViews[i];
        c.levels.push_back({Sampler(level), SpanTexture{}});
        SetupSpanTexture(level, c.levels.back().sampler, c.levels.back().texture);
    }
    c.levelled = true;
    const SpanContext& f = c.fast;
    const auto use = [&](int plane, int count) {
        for (int i = 0; i < count; ++i)
            c.kernelPlanes[c.kernelPlaneCount++] = plane + i;
    };
    use(f.invW, 1);
    use(f.depth, 1);
    use(f.diffuse, 4);
    use(f.u, 1);
    use(f.v, 1);
    if (f.fog != SpanFog::None)
        use(f.fogPlane, 1);
    if (f.twoStages) {
        use(f.u1, 1);
        use(f.v1, 1);
        use(f.q1, 1);
    }
}

void SetupPlanes(bool textured, bool depth, Context& c)
{
    const auto use = [&](int plane, int count) {
        for (int i = 0; i < count; ++i)
            c.planes[c.planeCount++] = plane + i;
    };
    use(InvW, 1);
    if (depth || c.fog)
        use(Depth, 1);
    if (c.fog) {
        use(Varyings + Varying::Fog, 1);
        use(Varyings + Varying::FogDepth, 1);
    }
    use(Varyings + Diffuse, 4);
    if (c.needSpecular)
        use(Varyings + Specular, 4);
    if (textured)
        use(Varyings + TexU, 2);
}

// Every plane the general pipeline may read: 1/w, depth and the live varyings.
void SetupAllPlanes(Context& c)
{
    for (int i = 0; i < Varyings + c.varyings; ++i)
        c.planes[c.planeCount++] = i;
    c.planesRead[c.planesReadCount++] = InvW;
    if (c.pipeline.ReadsDepth())
        c.planesRead[c.planesReadCount++] = Depth;
    for (const int slot : c.pipeline.VaryingsRead()) {
        if (Varyings + slot < c.planeCount)
            c.planesRead[c.planesReadCount++] = Varyings + slot;
    }
}

void SetupContext(const DrawState& s, SpanIsa isa, bool general, bool fourPixels, Context& c)
{
    c.state = &s;
    c.sampler = Sampler(s.samplers[0]);
    c.stageCount = ActiveStages(s.stages, 1);
    const bool textured = c.sampler.HasTexture() && c.stageCount > 0 && StageReadsTexture(s.stages, 0);
    // A levelled first stage draws its triangles whose level of detail is one on the kernels,
    // the others on the general pipeline.
    const bool levelled = !general && textured && LevelledFirstStage(s);
    c.general = general || levelled || NeedsPipeline(s, 1, false);
    if (c.general) {
        c.pipeline.Prepare(s, c.colorFormat, c.depthFormat, fourPixels);
        c.spanMag = c.spanMin = nullptr;
    }
    const StageConfig& stage = s.stages[0];
    c.factor = Unpack(s.textureFactor);
    c.needSpecular = StagesRead(s.stages, 1, TextureArg::Specular);
    c.shortcut = FindShortcut(stage);
    c.alphaOver = IsAlphaOver(s.blend);
    c.depthOnly = s.blend.writeMask == 0 && !s.alphaTest.enable;
    c.stencilMask = !general && c.general && c.depthBits && StencilMaskDraw(s, c.depthFormat);
#if defined(__SSE2__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    c.wideDepth = avx2 && isa == SpanIsa::Widest;
#endif
    c.fog = s.vertex.fogEnable;
    c.fogColor = Unpack(s.fog.color);
    c.linearMag = s.samplers[0].magFilter == Filter::Linear;
    c.linearMin = s.samplers[0].minFilter == Filter::Linear;
    const Viewport& vp = s.options.viewport;
    c.scaleX = static_cast<float>(vp.width) * 0.5f;
    c.scaleY = static_cast<float>(vp.height) * 0.5f;
    c.offsetX = static_cast<float>(vp.x) + c.scaleX;
    c.offsetY = static_cast<float>(vp.y) + c.scaleY;
    c.minZ = vp.minZ;
    c.rangeZ = vp.maxZ - vp.minZ;
    const bool depth = c.depthBits != nullptr;
    if (c.general) {
        SetupAllPlanes(c);
        // Two-stage and stencil-tested draws the SIMD kernels know take them; the pipeline
        // chooses a filter pixel by pixel, so only when stage 0 filters alike either way.
        if (!general && !NeedsPipeline(s, 2, true)) {
            SetupFastSpans(s, textured, depth, isa, c);
            if (levelled)
                SetupLevels(s, c);
            else if (c.fastMag != c.fastMin)
                c.fastMag = c.fastMin = nullptr;
        }
        return;
    }
    SelectKernels(textured, c.linearMag, s.blend.enable, depth, c.spanMag, c.pixel);
    PixelFn unused = nullptr;
    SelectKernels(textured, c.linearMin, s.blend.enable, depth, c.spanMin, unused);
    SetupFastSpans(s, textured, depth, isa, c);
    SetupPlanes(textured, depth, c);
}

// ----------------------------------------------------------------------------------------
// Vertex stage
// ----------------------------------------------------------------------------------------

ScreenVertex Project(const Context& c, const ClipVertex& v)
{
    ScreenVertex s;
    const float invW = 1.0f / v.w;
    const float x = v.x * invW, y = v.y * invW, z = v.z * invW;
    if (c.state->options.pretransformed) {
        s.x = x;
        s.y = y;
        s.z = z;
    } else {
        s.x = c.offsetX + x * c.scaleX;
        s.y = c.offsetY - y * c.scaleY;
        s.z = c.minZ + z * c.rangeZ;
    }
    s.attributes[InvW] = invW;
    s.attributes[Depth] = s.z;
    for (int i = 0; i < c.varyings; ++i)
        s.attributes[Varyings + i] = v.varyings[i] * invW;
    return s;
}

// ----------------------------------------------------------------------------------------
// Triangles
// ----------------------------------------------------------------------------------------

std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

std::int64_t CeilDiv(std::int64_t a, std::int64_t b) { return -FloorDiv(-a, b); }

// An edge from a to b of a triangle wound clockwise on screen (y down): the inside is
// where dx * (Y - ya) - dy * (X - xa) >= bias. Top edges (horizontal, going right) and
// left edges (going up) own the pixels on them; the others need a strictly positive value.
struct Edge {
    std::int64_t dx, dy, xa, ya, bias;

    Edge(std::int64_t ax, std::int64_t ay, std::int64_t bx, std::int64_t by) : dx(bx - ax), dy(by - ay), xa(ax), ya(ay)
    {
        const bool topLeft = dy < 0 || (dy == 0 && dx > 0);
        bias = topLeft ? 0 : 1;
    }

    // Narrows [lo, hi] to the pixel columns of row py inside this edge.
    void Limit(std::int64_t py, std::int64_t& lo, std::int64_t& hi) const
    {
        const std::int64_t f = dx * (py * SubpixelScale - ya) + dy * xa - bias;
        const std::int64_t d = dy * SubpixelScale;
        if (dy > 0)
            hi = std::min(hi, FloorDiv(f, d));
        else if (dy < 0)
            lo = std::max(lo, CeilDiv(f, d));
        else if (f < 0)
            hi = lo - 1;
    }
};

struct Gradients {
    float dx[PlaneCount], dy[PlaneCount];
};

// One row of a triangle through the general pipeline, which reads the plane gradients for
// its texture derivatives, and the facing for two-sided stencil; four pixels at a time.
void GeneralSpan(const Context& c, int y, int x0, int x1, const float* start, const Gradients& g, bool backFacing)
{
    // The general pipeline's planes, from slot 0: those the pixels do not read stay 0.
    alignas(16) float planes[PlaneCount][4] = {};
    FourInput in;
    in.invW = planes[InvW];
    in.depth = planes[Depth];
    in.varyings = planes + Varyings;
    in.varyingCount = c.planeCount - Varyings;
    in.invWdx = g.dx[InvW];
    in.invWdy = g.dy[InvW];
    in.varyingsDx = g.dx + Varyings;
    in.varyingsDy = g.dy + Varyings;
    in.backFacing = backFacing;
    in.depthSlope = std::max(std::fabs(g.dx[Depth]), std::fabs(g.dy[Depth]));
    // Only the planes the pixels read.
    const int* read = c.planesRead;
    const int readCount = c.planesReadCount;
    const int last = x1 - x0;
#if defined(__SSE2__)
    // A plane whose step is 0 (either sign) has start + step * k alike at every k >= 0: it is
    // filled once for the row, the others at every four pixels.
    __m128 starts[PlaneCount], steps[PlaneCount];
    float* moving[PlaneCount];
    int movingCount = 0;
    for (int r = 0; r < readCount; ++r) {
        const int i = read[r];
        const __m128 first = _mm_set1_ps(start[i]), step = _mm_set1_ps(g.dx[i]);
        if (g.dx[i] == 0.0f) {
            _mm_store_ps(planes[i], _mm_add_ps(first, _mm_mul_ps(step, _mm_setzero_ps())));
            continue;
        }
        starts[movingCount] = first;
        steps[movingCount] = step;
        moving[movingCount++] = planes[i];
    }
#endif
    for (int x = x0; x <= x1; x += 4) {
        const int count = std::min(4, x1 - x + 1);
        // start + step * k, as the kernels evaluate them, so that both roads see the same
        // values; lanes past the row's end repeat its last pixel.
        const int first = x - x0;
#if defined(__SSE2__)
        // Whole numbers below 2^24, exact as floats.
        const __m128 lanes = _mm_min_ps(_mm_add_ps(_mm_set1_ps(static_cast<float>(first)), _mm_setr_ps(0, 1, 2, 3)),
                                        _mm_set1_ps(static_cast<float>(last)));
        for (int r = 0; r < movingCount; ++r)
            _mm_store_ps(moving[r], _mm_add_ps(starts[r], _mm_mul_ps(steps[r], lanes)));
#else
        for (int r = 0; r < readCount; ++r) {
            const int i = read[r];
            for (int j = 0; j < 4; ++j)
                planes[i][j] = start[i] + g.dx[i] * static_cast<float>(std::min(first + j, last));
        }
#endif
        c.pipeline.ShadeFour(in, count, ColorAt(c, x, y), c.colorBytes, DepthAt(c, x, y), c.depthBytes);
    }
}

// Texels per pixel at the triangle's centroid, squared, along the faster screen axis.
float TexelFootprint(const Context& c, const ScreenVertex* v, const Gradients& g)
{
    float centre[PlaneCount];
    for (const int i : {InvW, Varyings + TexU, Varyings + TexV})
        centre[i] = (v[0].attributes[i] + v[1].attributes[i] + v[2].attributes[i]) / 3.0f;
    const float w = 1.0f / centre[InvW];
    const float u = centre[Varyings + TexU] * w, t = centre[Varyings + TexV] * w;
    // d(a/q)/dx = (da/dx - (a/q) dq/dx) / q with a the premultiplied value and q = 1/w.
    const auto derivative = [&](int slot, float value, const float* d) { return (d[slot] - value * d[InvW]) * w; };
    const float sw = static_cast<float>(c.sampler.Width()), sh = static_cast<float>(c.sampler.Height());
    const float dudx = derivative(Varyings + TexU, u, g.dx) * sw, dvdx = derivative(Varyings + TexV, t, g.dx) * sh;
    const float dudy = derivative(Varyings + TexU, u, g.dy) * sw, dvdy = derivative(Varyings + TexV, t, g.dy) * sh;
    return std::max(dudx * dudx + dvdx * dvdx, dudy * dudy + dvdy * dvdy);
}

// Whether every value a plane takes over the triangle's pixels, times w, stays finite: the
// vertices near the screen, the planes and w far from overflowing.
bool PlanesBounded(const ScreenVertex* const* v, const Gradients& g, float w, int plane, int count)
{
    constexpr float Position = 1048576.0f, Limit = 1099511627776.0f; // 2^20, 2^40
    const auto within = [](float x, float limit) { return std::fabs(x) <= limit; };
    for (int j = 0; j < 3; ++j) {
        if (!within(v[j]->x, Position) || !within(v[j]->y, Position))
            return false;
    }
    if (!within(w, Limit))
        return false;
    for (int i = plane; i < plane + count; ++i) {
        if (!within(g.dx[i], Limit) || !within(g.dy[i], Limit))
            return false;
        for (int j = 0; j < 3; ++j) {
            if (!within(v[j]->attributes[i], Limit))
                return false;
        }
    }
    return true;
}

// The kernel that filters the levels of pick, with out (the draw's context) reading them, or
// null where the general pipeline must.
FastSpanFn PickedKernel(const Context& c, const TextureSampler::LevelPick& pick, SpanContext& out)
{
    const FastSpanFn kernel = pick.filter == c.state->samplers[0].magFilter ? c.fastMag : c.fastMin;
    if (!kernel || (pick.b && pick.fraction != 0 && !SpanBlendsLevels(*c.state, pick.filter)))
        return nullptr;
    static_cast<SpanTexture&>(out) = c.levels[static_cast<std::size_t>(pick.a - c.levelViews)].texture;
    out.nextLevel = nullptr;
    out.levelWeight = 0;
    if (pick.b && pick.fraction != 0) {
        out.nextLevel = &c.levels[static_cast<std::size_t>(pick.b - c.levelViews)].texture;
        out.levelWeight = pick.fraction;
    }
    return kernel;
}

// The kernel of a triangle of a levelled draw, with its context reading the levels the
// general pipeline filters there, or null where that pipeline must draw the triangle. Where
// 1/w does not change over the triangle (its texture coordinates affine), the pipeline's
// derivatives (da - (a / q) dq) / q are the gradients times w at every pixel: one level of
// detail, picked by the pipeline's own sampler.
FastSpanFn LevelledKernel(const Context& c, const ScreenVertex* const* v, const Gradients& g,
                          std::optional<SpanContext>& out)
{
    constexpr int Coordinates = Varyings + TexU;
    float dx[4] = {}, dy[4] = {};
    if (c.levelPicker.NeedsDerivatives()) {
        const float w = 1.0f / v[0]->attributes[InvW];
        if (g.dx[InvW] != 0 || g.dy[InvW] != 0 || !PlanesBounded(v, g, w, Coordinates, 4))
            return nullptr;
        for (int k = 0; k < 4; ++k) {
            dx[k] = g.dx[Coordinates + k] * w;
            dy[k] = g.dy[Coordinates + k] * w;
        }
    }
    out.emplace(c.fast);
    const FastSpanFn kernel = PickedKernel(c, c.levelPicker.FlatLevels(dx, dy), *out);
    if (!kernel)
        out.reset();
    return kernel;
}

// Levelled triangles in perspective whose rows are at least this long go to the kernels in
// segments (PerspectiveRow); on shorter rows the picks would cost about what the pixels do,
// and the general pipeline keeps its level of detail pixel by pixel.
constexpr int PerspectiveRowMin = 32;

// Whether a levelled triangle in perspective may take the kernels row by row: the level of
// detail matters, a kernel exists, and every value the derivatives take stays finite (w is
// largest at a vertex, 1/w being linear over the triangle).
bool PerspectiveLevels(const Context& c, const ScreenVertex* const* v, const Gradients& g)
{
    if ((g.dx[InvW] == 0 && g.dy[InvW] == 0) || !c.levelPicker.NeedsDerivatives() || (!c.fastMag && !c.fastMin))
        return false;
    float w = 0;
    for (int j = 0; j < 3; ++j) {
        const float q = v[j]->attributes[InvW];
        if (!(q > 0))
            return false;
        w = std::max(w, 1.0f / q);
    }
    return PlanesBounded(v, g, w, Varyings + TexU, 4);
}

// The levels the general pipeline filters at pixel k of a row starting with the planes
// start: its derivatives there, (da - (a / q) dq) / q, in its own float operations.
TextureSampler::LevelPick PickAt(const Context& c, const float* start, const Gradients& g, int k)
{
    constexpr int Coordinates = Varyings + TexU;
    const float at = static_cast<float>(k);
    const float w = 1.0f / (start[InvW] + g.dx[InvW] * at);
    float dx[4], dy[4];
    for (int i = 0; i < 4; ++i) {
        const float a = (start[Coordinates + i] + g.dx[Coordinates + i] * at) * w;
        dx[i] = (g.dx[Coordinates + i] - a * g.dx[InvW]) * w;
        dy[i] = (g.dy[Coordinates + i] - a * g.dy[InvW]) * w;
    }
    return c.levelPicker.FlatLevels(dx, dy);
}

// A pick's level of detail in 256ths of a level from the most detailed one.
int PickPosition(const Context& c, const TextureSampler::LevelPick& p)
{
    return static_cast<int>(p.a - c.levelViews) * 256 + static_cast<int>(p.b ? p.fraction : 0);
}

// How far apart two picks are, in 256ths of a level; a change of filter is as far as can be.
int PickDistance(const Context& c, const TextureSampler::LevelPick& a, const TextureSampler::LevelPick& b)
{
    return a.filter != b.filter ? INT_MAX : std::abs(PickPosition(c, a) - PickPosition(c, b));
}

// The pick halfway between two at most PickSteps apart: their mean where both filter the
// same first level, else the pipeline's own at the middle pixel.
TextureSampler::LevelPick MiddlePick(const Context& c, const TextureSampler::LevelPick& first,
                                     const TextureSampler::LevelPick& end, const float* start, const Gradients& g,
                                     int middle)
{
    if (first.a != end.a)
        return PickAt(c, start, g, middle);
    const int mean = (PickPosition(c, first) + PickPosition(c, end)) / 2 - PickPosition(c, {first.a, nullptr, {}, 0});
    return {first.a, first.b ? first.b : end.b, first.filter, static_cast<std::uint32_t>(mean)};
}

// Segments are drawn where the picks at their two ends lie at most PickSteps 256ths of a
// level apart: their pixels between (the level of detail running one way along a segment)
// are within PickSteps of its middle pick, which moves a filtered channel by at most that.
constexpr int PickSteps = 2;

// The longest segment and the shortest one the kernels draw; a shorter one goes to the
// general pipeline. Lengths stay whole groups of the widest kernels' eight pixels.
constexpr int SegmentMax = 256, SegmentMin = 8;

// One row of a levelled triangle in perspective: pixels x0..x1 of row y, the planes at x
// given by planesAt. A segment ends at the pick of the pixel after it (the row's last pixel
// for the last one), which starts the next; its length is what the last one's distance
// allows (at most twice the last), shortened in proportion to how far its end's pick lies
// until it lies within PickSteps.
template <class PlanesAt>
void PerspectiveRow(const Context& c, SpanContext& kernel, int y, int x0, int x1, const float* start,
                    const Gradients& g, bool backFacing, PlanesAt&& planesAt)
{
    float segment[PlaneCount] = {};
    int trial = SegmentMax;
    TextureSampler::LevelPick first = PickAt(c, start, g, 0);
    for (int x = x0; x <= x1;) {
        int length = std::min(trial, x1 - x + 1);
        const auto endAt = [&](int n) { return std::min(x + n, x1) - x0; };
        TextureSampler::LevelPick end = PickAt(c, start, g, endAt(length));
        int distance = PickDistance(c, first, end);
        while (distance > PickSteps && length > SegmentMin) {
            const int scaled = distance == INT_MAX ? length / 2 : length * PickSteps / distance;
            length = std::max(SegmentMin, scaled & ~(SegmentMin - 1));
            end = PickAt(c, start, g, endAt(length));
            distance = PickDistance(c, first, end);
        }
        const FastSpanFn fast = distance <= PickSteps
                                    ? PickedKernel(c, MiddlePick(c, first, end, start, g, endAt(length / 2)), kernel)
                                    : nullptr;
        if (fast) {
            planesAt(x, segment, c.kernelPlanes, c.kernelPlaneCount);
            fast(kernel, y, x, x + length - 1, segment, g.dx);
        } else {
            planesAt(x, segment, c.planes, c.planeCount);
            GeneralSpan(c, y, x, x + length - 1, segment, g, backFacing);
        }
        // The next segment as long as this one's distance says the picks allow.
        const int allowed = distance == 0 ? 2 * length : length * PickSteps / std::max(distance, 1);
        trial = std::clamp(std::min(allowed, 2 * length) & ~(SegmentMin - 1), SegmentMin, SegmentMax);
        first = end;
        x += length;
    }
}

// Draws the pixels of rows first..last (the scissor's, or a band of them) the triangle covers.
void RasterTriangle(const Context& c, const ScreenTriangle& triangle, int first, int last)
{
    const auto snap = [](float f) { return static_cast<std::int64_t>(std::lrint(f * SubpixelScale)); };
    const ScreenVertex& a = triangle.v[0];
    const ScreenVertex& b = triangle.v[1];
    const ScreenVertex& d = triangle.v[2];
    std::int64_t X[3] = {snap(a.x), snap(b.x), snap(d.x)};
    std::int64_t Y[3] = {snap(a.y), snap(b.y), snap(d.y)};
    const std::int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (Y[1] - Y[0]) * (X[2] - X[0]);
    if (area == 0)
        return;
    // A positive area is clockwise on screen, since y grows downwards.
    const Cull cull = c.state->options.cull;
    if ((cull == Cull::Clockwise && area > 0) || (cull == Cull::CounterClockwise && area < 0))
        return;
    const std::int64_t minY = std::min({Y[0], Y[1], Y[2]}), maxY = std::max({Y[0], Y[1], Y[2]});
    const std::int64_t rowFirst = std::max<std::int64_t>(CeilDiv(minY, SubpixelScale), first);
    const std::int64_t rowLast = std::min<std::int64_t>(FloorDiv(maxY, SubpixelScale), last);
    if (rowFirst > rowLast)
        return;
    const ScreenVertex* v[3] = {&a, &b, &d};
    if (area < 0) {
        std::swap(v[1], v[2]);
        std::swap(X[1], X[2]);
        std::swap(Y[1], Y[2]);
    }
    const Edge edges[3] = {Edge(X[0], Y[0], X[1], Y[1]), Edge(X[1], Y[1], X[2], Y[2]), Edge(X[2], Y[2], X[0], Y[0])};

    // Attribute planes over the snapped positions, for the planes the draw reads.
    const double scale = 1.0 / SubpixelScale;
    const double x10 = (X[1] - X[0]) * scale, y10 = (Y[1] - Y[0]) * scale;
    const double x20 = (X[2] - X[0]) * scale, y20 = (Y[2] - Y[0]) * scale;
    const double inverseArea = 1.0 / (x10 * y20 - x20 * y10);
    Gradients g{};
    for (int k = 0; k < c.planeCount; ++k) {
        const int i = c.planes[k];
        const double a10 = v[1]->attributes[i] - v[0]->attributes[i];
        const double a20 = v[2]->attributes[i] - v[0]->attributes[i];
        g.dx[i] = static_cast<float>((a10 * y20 - a20 * y10) * inverseArea);
        g.dy[i] = static_cast<float>((a20 * x10 - a10 * x20) * inverseArea);
    }
    const ScreenVertex corners[3] = {*v[0], *v[1], *v[2]};
    const bool minified = c.spanMin != c.spanMag && TexelFootprint(c, corners, g) > 1.0f;
    const SpanFn span = minified ? c.spanMin : c.spanMag;
    FastSpanFn fast = minified ? c.fastMin : c.fastMag;
    std::optional<SpanContext> levelled;
    if (c.levelled)
        fast = LevelledKernel(c, v, g, levelled);
    // A levelled triangle in perspective: its long rows go to the kernels segment by segment.
    std::optional<SpanContext> perspective;
    if (c.levelled && !fast && PerspectiveLevels(c, v, g))
        perspective.emplace(c.fast);
    const SpanContext& kernel = levelled ? *levelled : c.fast;

    const std::int64_t minX = std::min({X[0], X[1], X[2]}), maxX = std::max({X[0], X[1], X[2]});
    const std::int64_t columnFirst = std::max<std::int64_t>(CeilDiv(minX, SubpixelScale), c.left);
    const std::int64_t columnLast = std::min<std::int64_t>(FloorDiv(maxX, SubpixelScale), c.right - 1);
    const double x0 = X[0] * scale, y0 = Y[0] * scale;
    float start[PlaneCount] = {};
    for (std::int64_t py = rowFirst; py <= rowLast; ++py) {
        std::int64_t lo = columnFirst, hi = columnLast;
        for (const Edge& e : edges)
            e.Limit(py, lo, hi);
        if (lo > hi)
            continue;
        const auto planesAt = [&](std::int64_t px, float* out, const int* planes, int count) {
            const double ox = static_cast<double>(px) - x0, oy = static_cast<double>(py) - y0;
            for (int k = 0; k < count; ++k) {
                const int i = planes[k];
                out[i] = static_cast<float>(v[0]->attributes[i] + g.dx[i] * ox + g.dy[i] * oy);
            }
        };
        planesAt(lo, start, c.planes, c.planeCount);
        if (perspective && hi - lo + 1 >= PerspectiveRowMin)
            PerspectiveRow(c, *perspective, static_cast<int>(py), static_cast<int>(lo), static_cast<int>(hi), start, g,
                           area < 0, planesAt);
        else if (fast)
            fast(kernel, static_cast<int>(py), static_cast<int>(lo), static_cast<int>(hi), start, g.dx);
        else if (c.stencilMask)
            StencilMaskSpan(c, static_cast<int>(py), static_cast<int>(lo), static_cast<int>(hi), start[Depth],
                            g.dx[Depth]);
        else if (c.general)
            GeneralSpan(c, static_cast<int>(py), static_cast<int>(lo), static_cast<int>(hi), start, g, area < 0);
        else
            span(c, static_cast<int>(py), static_cast<int>(lo), static_cast<int>(hi), start, g.dx);
    }
}

// Pixels a batch of triangles may cover, by their bounding boxes inside the scissor.
double CoveredPixels(const Context& c, const std::vector<ScreenTriangle>& triangles)
{
    double total = 0;
    for (const ScreenTriangle& t : triangles) {
        const auto clampX = [&](float x) {
            return std::clamp(x, static_cast<float>(c.left), static_cast<float>(c.right));
        };
        const auto clampY = [&](float y) {
            return std::clamp(y, static_cast<float>(c.top), static_cast<float>(c.bottom));
        };
        const float x0 = clampX(std::min({t.v[0].x, t.v[1].x, t.v[2].x}));
        const float x1 = clampX(std::max({t.v[0].x, t.v[1].x, t.v[2].x}));
        const float y0 = clampY(std::min({t.v[0].y, t.v[1].y, t.v[2].y}));
        const float y1 = clampY(std::max({t.v[0].y, t.v[1].y, t.v[2].y}));
        total += static_cast<double>(x1 - x0) * static_cast<double>(y1 - y0);
    }
    return total;
}

// ----------------------------------------------------------------------------------------
// Lines and points
// ----------------------------------------------------------------------------------------

bool InScissor(const Context& c, std::int64_t x, std::int64_t y)
{
    return x >= c.left && x < c.right && y >= c.top && y < c.bottom;
}

// One pixel of a line or a point. Those of a triangle's outline keep its facing for
// two-sided stencil; line and point primitives are front-facing. They have no derivatives:
// the general pipeline samples the most detailed level.
void LinePixel(const Context& c, int x, int y, const float* attributes, bool backFacing)
{
    if (!c.general) {
        c.pixel(c, x, y, attributes);
        return;
    }
    PixelInput in = GeneralInput(attributes);
    in.backFacing = backFacing;
    c.pipeline.Shade(in, ColorAt(c, x, y), DepthAt(c, x, y));
}

// Steps along the major axis; a pixel is drawn when the segment leaves the diamond around
// its centre, so a segment owns its first pixel and not its last, and strips join once.
void RasterLine(const Context& c, const ScreenVertex& a, const ScreenVertex& b, bool backFacing = false)
{
    const float dx = b.x - a.x, dy = b.y - a.y;
    const bool xMajor = std::fabs(dx) >= std::fabs(dy);
    const float from = xMajor ? a.x : a.y, to = xMajor ? b.x : b.y;
    const float length = to - from;
    if (length == 0)
        return;
    std::int64_t first, last, step;
    if (length > 0) {
        first = static_cast<std::int64_t>(std::ceil(from - 0.5f));
        last = static_cast<std::int64_t>(std::ceil(to - 0.5f)) - 1;
        step = 1;
    } else {
        first = static_cast<std::int64_t>(std::floor(from + 0.5f));
        last = static_cast<std::int64_t>(std::floor(to + 0.5f)) + 1;
        step = -1;
    }
    for (std::int64_t major = first; (major - last) * step <= 0; major += step) {
        const float t = std::clamp((static_cast<float>(major) - from) / length, 0.0f, 1.0f);
        const float minor = xMajor ? a.y + dy * t : a.x + dx * t;
        const auto m = static_cast<std::int64_t>(std::floor(minor + 0.5f));
        const std::int64_t px = xMajor ? major : m, py = xMajor ? m : major;
        if (!InScissor(c, px, py))
            continue;
        float attributes[PlaneCount];
        for (int k = 0; k < c.planeCount; ++k) {
            const int i = c.planes[k];
            attributes[i] = a.attributes[i] + (b.attributes[i] - a.attributes[i]) * t;
        }
        LinePixel(c, static_cast<int>(px), static_cast<int>(py), attributes, backFacing);
    }
}

// Every stage's coordinates of a point sprite's pixel: (u, v, 0, 1), premultiplied by 1/w
// as the planes are.
void SpriteCoordinates(const Context& c, float u, float v, float invW, float* attributes)
{
    for (int stage = 0; stage < Varying::Stages; ++stage) {
        const int slot = Varying::TexCoord(stage);
        if (slot + Varying::TexCoordComponents > c.varyings)
            return;
        float* t = attributes + Varyings + slot;
        t[0] = u * invW;
        t[1] = v * invW;
        t[2] = 0;
        t[3] = invW;
    }
}

// A point of size s is the square of s by s pixels centred on the vertex, filled by the
// top-left rule: the pixels whose centres x satisfy p.x - s/2 <= x < p.x + s/2, and alike
// in y. Its attributes are the vertex's throughout, but a sprite's texture coordinates,
// which run from 0 at the square's left (top) edge to 1 at its right (bottom) edge.
void RasterPoint(const Context& c, const ScreenVertex& p, float size, bool backFacing = false)
{
    if (!(size > 0))
        return;
    const float half = std::min(size, GuardBand) * 0.5f;
    const std::int64_t x0 = std::max<std::int64_t>(static_cast<std::int64_t>(std::ceil(p.x - half)), c.left);
    const std::int64_t x1 = std::min<std::int64_t>(static_cast<std::int64_t>(std::ceil(p.x + half)), c.right);
    const std::int64_t y0 = std::max<std::int64_t>(static_cast<std::int64_t>(std::ceil(p.y - half)), c.top);
    const std::int64_t y1 = std::min<std::int64_t>(static_cast<std::int64_t>(std::ceil(p.y + half)), c.bottom);
    const bool sprite = c.state->options.pointSprite;
    float attributes[PlaneCount];
    std::copy(p.attributes, p.attributes + PlaneCount, attributes);
    const float invW = p.attributes[InvW];
    for (std::int64_t y = y0; y < y1; ++y) {
        for (std::int64_t x = x0; x < x1; ++x) {
            if (sprite)
                SpriteCoordinates(c, (static_cast<float>(x) - p.x) / size + 0.5f,
                                  (static_cast<float>(y) - p.y) / size + 0.5f, invW, attributes);
            LinePixel(c, static_cast<int>(x), static_cast<int>(y), attributes, backFacing);
        }
    }
}

// ----------------------------------------------------------------------------------------
// Primitive assembly
// ----------------------------------------------------------------------------------------

class Assembler {
public:
    // Triangles go to triangles, to be drawn together; lines and points are drawn at once.
    Assembler(const Context& c, const std::vector<ClipVertex>& vertices, std::span<const std::uint32_t> indices,
              std::vector<ScreenTriangle>& triangles)
        : m_c(c), m_vertices(vertices), m_indices(indices), m_triangles(triangles),
          m_clipper(GuardX(c), GuardY(c), !c.state->options.pretransformed, c.varyings,
                    c.state->options.pretransformed ? 0 : c.state->vertex.clipPlanes),
          m_streamLength(indices.empty() ? vertices.size() : indices.size())
    {
    }

    std::size_t StreamLength() const { return m_streamLength; }

    void Point(std::size_t k)
    {
        const ClipVertex* v = Fetch(k);
        if (v && m_clipper.Outcode(*v) == 0)
            RasterPoint(m_c, Project(m_c, *v), v->pointSize);
    }

    void Line(std::size_t k0, std::size_t k1)
    {
        const ClipVertex* v0 = Fetch(k0);
        const ClipVertex* v1 = Fetch(k1);
        if (!v0 || !v1)
            return;
        ClipVertex a = *v0, b = *v1;
        if (m_c.state->options.shade == Shade::Flat)
            CopyColors(a, b);
        if (!m_clipper.ClipLine(a, b))
            return;
        RasterLine(m_c, Project(m_c, a), Project(m_c, b));
    }

    // The first vertex gives the colours in flat shading.
    void Triangle(std::size_t k0, std::size_t k1, std::size_t k2)
    {
        const ClipVertex* v0 = Fetch(k0);
        const ClipVertex* v1 = Fetch(k1);
        const ClipVertex* v2 = Fetch(k2);
        if (!v0 || !v1 || !v2)
            return;
        const std::uint32_t o0 = m_clipper.Outcode(*v0), o1 = m_clipper.Outcode(*v1), o2 = m_clipper.Outcode(*v2);
        if (o0 & o1 & o2)
            return;
        const RasterizerOptions& options = m_c.state->options;
        if ((o0 | o1 | o2) == 0 && options.shade != Shade::Flat && options.fill == Fill::Solid) {
            // Nothing to clip or to copy: straight to the screen.
            m_triangles.emplace_back(Project(m_c, *v0), Project(m_c, *v1), Project(m_c, *v2));
            return;
        }
        ClipPolygon polygon;
        polygon[0] = *v0;
        polygon[1] = *v1;
        polygon[2] = *v2;
        if (m_c.state->options.shade == Shade::Flat) {
            CopyColors(polygon[0], polygon[1]);
            CopyColors(polygon[0], polygon[2]);
        }
        const ClipVertex corners[3] = {polygon[0], polygon[1], polygon[2]};
        int count = 3;
        if (o0 | o1 | o2)
            count = m_clipper.ClipPolygonInPlace(polygon, count, o0 | o1 | o2);
        if (count < 3)
            return;
        if (m_c.state->options.fill != Fill::Solid) {
            Outline(polygon, count, corners);
            return;
        }
        const ScreenVertex first = Project(m_c, polygon[0]);
        ScreenVertex previous = Project(m_c, polygon[1]);
        for (int i = 2; i < count; ++i) {
            const ScreenVertex next = Project(m_c, polygon[i]);
            m_triangles.emplace_back(first, previous, next);
            previous = next;
        }
    }

private:
    // Point and wireframe fill: the corners, or the edges, of a triangle that culling keeps
    // (its facing taken from what clipping left of it).
    void Outline(const ClipPolygon& polygon, int count, const ClipVertex (&corners)[3])
    {
        ScreenVertex screen[MaxClippedVertices];
        for (int i = 0; i < count; ++i)
            screen[i] = Project(m_c, polygon[i]);
        float area = 0;
        for (int i = 0; i < count; ++i) {
            const ScreenVertex& a = screen[i];
            const ScreenVertex& b = screen[(i + 1) % count];
            area += a.x * b.y - b.x * a.y;
        }
        // A positive area is clockwise on screen, since y grows downwards.
        const Cull cull = m_c.state->options.cull;
        if (area == 0 || (cull == Cull::Clockwise && area > 0) || (cull == Cull::CounterClockwise && area < 0))
            return;
        const bool backFacing = area < 0;
        for (int i = 0; i < 3; ++i) {
            if (m_c.state->options.fill == Fill::Point) {
                if (m_clipper.Outcode(corners[i]) == 0)
                    RasterPoint(m_c, Project(m_c, corners[i]), corners[i].pointSize, backFacing);
                continue;
            }
            ClipVertex a = corners[i], b = corners[(i + 1) % 3];
            if (m_clipper.ClipLine(a, b))
                RasterLine(m_c, Project(m_c, a), Project(m_c, b), backFacing);
        }
    }

    static float GuardX(const Context& c)
    {
        if (c.state->options.pretransformed)
            return GuardBand;
        return std::max(1.0f, (GuardBand - std::fabs(c.offsetX)) / std::max(c.scaleX, 1.0f));
    }

    static float GuardY(const Context& c)
    {
        if (c.state->options.pretransformed)
            return GuardBand;
        return std::max(1.0f, (GuardBand - std::fabs(c.offsetY)) / std::max(c.scaleY, 1.0f));
    }

    static void CopyColors(const ClipVertex& from, ClipVertex& to)
    {
        std::copy(from.varyings.begin() + Diffuse, from.varyings.begin() + Specular + 4, to.varyings.begin() + Diffuse);
    }

    const ClipVertex* Fetch(std::size_t k) const
    {
        if (k >= m_streamLength)
            return nullptr;
        const std::size_t index = m_indices.empty() ? k : m_indices[k];
        return index < m_vertices.size() ? &m_vertices[index] : nullptr;
    }

    const Context& m_c;
    const std::vector<ClipVertex>& m_vertices;
    std::span<const std::uint32_t> m_indices;
    std::vector<ScreenTriangle>& m_triangles;
    Clipper m_clipper;
    std::size_t m_streamLength;
};

// Assembles primitive i of the stream.
void Assemble(Assembler& assembler, Primitive type, std::size_t i)
{
    switch (type) {
    case Primitive::PointList:
        assembler.Point(i);
        break;
    case Primitive::LineList:
        assembler.Line(2 * i, 2 * i + 1);
        break;
    case Primitive::LineStrip:
        assembler.Line(i, i + 1);
        break;
    case Primitive::TriangleList:
        assembler.Triangle(3 * i, 3 * i + 1, 3 * i + 2);
        break;
    case Primitive::TriangleStrip:
        // Odd triangles swap their last two vertices, so every one keeps the winding.
        if (i % 2 == 0)
            assembler.Triangle(i, i + 1, i + 2);
        else
            assembler.Triangle(i, i + 2, i + 1);
        break;
    case Primitive::TriangleFan:
        assembler.Triangle(i + 1, i + 2, 0);
        break;
    }
}

bool IsTriangles(Primitive type)
{
    return type == Primitive::TriangleList || type == Primitive::TriangleStrip || type == Primitive::TriangleFan;
}

// The number of whole primitives a stream of this many vertices holds.
std::size_t WholePrimitives(Primitive type, std::size_t length)
{
    switch (type) {
    case Primitive::PointList:
        return length;
    case Primitive::LineList:
        return length / 2;
    case Primitive::LineStrip:
        return length >= 2 ? length - 1 : 0;
    case Primitive::TriangleList:
        return length / 3;
    case Primitive::TriangleStrip:
    case Primitive::TriangleFan:
        return length >= 3 ? length - 2 : 0;
    }
    return 0;
}

// Draws the triangles a draw gathered. When they are many pixels, the threads share
// their rows: each claims bands of BandRows rows in turn, as long as any is left, and
// draws there every triangle that meets the band, in order, so that each pixel sees the
// triangles in the order one thread would draw them; many triangles are first sorted into
// their bands. pool() gives the threads, made on
// first need, or null for one thread.
template <typename PoolFn>
void DrawTriangles(const Context& c, const std::vector<ScreenTriangle>& triangles, PoolFn pool)
{
    Workers* workers = nullptr;
    if (CoveredPixels(c, triangles) >= ParallelMinPixels)
        workers = pool();
    if (!workers) {
        for (const ScreenTriangle& t : triangles)
            RasterTriangle(c, t, c.top, c.bottom - 1);
        return;
    }
    const int bands = (c.bottom - c.top + BandRows - 1) / BandRows;
    const auto rows = [&](int band, int& first, int& last) {
        first = c.top + band * BandRows;
        last = std::min(first + BandRows, c.bottom) - 1;
    };
    std::atomic<int> next{0};
    if (triangles.size() < BinMinTriangles) {
        workers->Run([&] {
            for (int band = next++; band < bands; band = next++) {
                int first, last;
                rows(band, first, last);
                for (const ScreenTriangle& t : triangles) {
                    if (t.Meets(first, last))
                        RasterTriangle(c, t, first, last);
                }
            }
        });
        return;
    }
    // Many triangles: each band's list, in order, of those that meet it, so that a band
    // visits only its own. A triangle is tried on the bands around its rows, by Meets.
    std::vector<int> offsets(static_cast<std::size_t>(bands) + 1, 0);
    const auto near = [&](const ScreenTriangle& t, int& lo, int& hi) {
        const auto band = [&](float y) {
            const double b = std::floor((static_cast<double>(y) - c.top) / BandRows);
            return static_cast<int>(std::clamp(b, -1.0, static_cast<double>(bands)));
        };
        lo = std::max(band(t.top) - 1, 0);
        hi = std::min(band(t.bottom) + 1, bands - 1);
    };
    const auto each = [&](auto&& visit) {
        for (std::size_t i = 0; i < triangles.size(); ++i) {
            int lo, hi;
            near(triangles[i], lo, hi);
            for (int band = lo; band <= hi; ++band) {
                int first, last;
                rows(band, first, last);
                if (triangles[i].Meets(first, last))
                    visit(band, i);
            }
        }
    };
    each([&](int band, std::size_t) { ++offsets[static_cast<std::size_t>(band) + 1]; });
    for (int band = 0; band < bands; ++band)
        offsets[static_cast<std::size_t>(band) + 1] += offsets[static_cast<std::size_t>(band)];
    std::vector<std::uint32_t> order(static_cast<std::size_t>(offsets.back()));
    std::vector<int> cursor(offsets.begin(), offsets.end() - 1);
    each([&](int band, std::size_t i) {
        order[static_cast<std::size_t>(cursor[band]++)] = static_cast<std::uint32_t>(i);
    });
    workers->Run([&] {
        for (int band = next++; band < bands; band = next++) {
            int first, last;
            rows(band, first, last);
            for (int k = offsets[band]; k < offsets[band + 1]; ++k)
                RasterTriangle(c, triangles[order[static_cast<std::size_t>(k)]], first, last);
        }
    });
}

// Draws the count triangles of a solid draw, the threads sharing their clipping and
// projection: runs of AssemblyBatch primitives, each into its own list.
void AssembleShared(const Context& c, Primitive type, std::size_t count, std::span<const std::uint32_t> indices,
                    const std::vector<ClipVertex>& vertices, Workers* workers,
                    std::vector<std::vector<ScreenTriangle>>& runs, std::vector<ScreenTriangle>& gathered)
{
    const auto pool = [workers] { return workers; };
    // A round gives every thread a few runs; its triangles, put back in primitive order, are
    // drawn before the next round, as one thread would draw them.
    runs.resize(static_cast<std::size_t>(workers->Count()) * 4);
    const std::size_t round = runs.size() * AssemblyBatch;
    for (std::size_t start = 0; start < count; start += round) {
        const std::size_t end = std::min(count, start + round);
        const std::size_t used = (end - start + AssemblyBatch - 1) / AssemblyBatch;
        std::atomic<std::size_t> next{0};
        workers->Run([&] {
            for (std::size_t run = next++; run < used; run = next++) {
                std::vector<ScreenTriangle>& triangles = runs[run];
                triangles.clear();
                Assembler assembler(c, vertices, indices, triangles);
                const std::size_t first = start + run * AssemblyBatch;
                for (std::size_t i = first; i < std::min(end, first + AssemblyBatch); ++i)
                    Assemble(assembler, type, i);
            }
        });
        gathered.clear();
        for (std::size_t run = 0; run < used; ++run)
            gathered.insert(gathered.end(), runs[run].begin(), runs[run].end());
        DrawTriangles(c, gathered, pool);
    }
}

} // namespace

Rasterizer::Rasterizer() = default;
Rasterizer::~Rasterizer() = default;

void Rasterizer::SetThreads(int threads) { m_threads = std::max(threads, 0); }

int Rasterizer::ThreadCount() const
{
    if (m_threads > 0)
        return m_threads;
    // The cores this process may run on, not the machine's: under an affinity mask (taskset,
    // a container's cpuset) a thread a core of the machine only takes turns with the others.
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        return std::max(1, CPU_COUNT(&allowed));
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

Workers* Rasterizer::Pool()
{
    const int threads = ThreadCount();
    if (threads == 1)
        return nullptr;
    if (!m_workers || m_workers->Count() != threads)
        m_workers = std::make_unique<Workers>(threads);
    return m_workers.get();
}

void Rasterizer::Draw(const DrawState& state, Primitive type, unsigned primitiveCount, std::span<const Vertex> vertices,
                      std::span<const std::uint32_t> indices)
{
    if (primitiveCount == 0 || vertices.empty())
        return;
    Context c;
    if (!SetupTargets(state, c))
        return;
    const auto pool = [this] { return Pool(); };
    // Some states take the kernels once written in an equal form (DrawRewrite.h); the
    // comparisons with the general pipeline draw them as they are.
    const DrawRewrite rewrite = m_fastSpans && !m_generalPipeline ? FindDrawRewrite(state) : DrawRewrite::None;
    std::optional<DrawState> rewritten;
    if (rewrite == DrawRewrite::ProjectedAsSecondStage)
        rewritten.emplace(Rewritten(state, rewrite));
    const DrawState& processed = rewritten ? *rewritten : state;
    c.varyings = m_processor.Process(processed, vertices, m_transformed,
                                     vertices.size() >= ParallelMinVertices ? Pool() : nullptr);
    const std::optional<std::uint32_t> diffuse = FactorDiffuse(state, rewrite);
    if (diffuse && c.varyings >= Varying::Diffuse + 4 && FactorFits(m_transformed)) {
        SetDiffuse(m_transformed, *diffuse);
        rewritten.emplace(Rewritten(state, rewrite));
    }
    const DrawState& s = rewritten ? *rewritten : state;
    SetupContext(s, m_spanIsa, m_generalPipeline, m_fourPixels, c);
    if (!m_fastSpans)
        c.fastMag = c.fastMin = nullptr;
    m_triangles.clear();
    Assembler assembler(c, m_transformed, indices, m_triangles);
    // Only whole primitives of the stream are drawn.
    const std::size_t count = std::min<std::size_t>(primitiveCount, WholePrimitives(type, assembler.StreamLength()));
    if (IsTriangles(type) && s.options.fill == Fill::Solid && count >= ParallelMinTriangles && Pool()) {
        AssembleShared(c, type, count, indices, m_transformed, Pool(), m_runs, m_triangles);
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        Assemble(assembler, type, i);
        // Drawn in batches that stay in the cache, rather than all at the end.
        if (m_triangles.size() >= TriangleBatch) {
            DrawTriangles(c, m_triangles, pool);
            m_triangles.clear();
        }
    }
    DrawTriangles(c, m_triangles, pool);
}

} // namespace Raster
