/*
 * Draws rows and single pixels of a prepared draw, with variants compiled per combination of
 * texturing, filtering, blending and depth test. SelectKernels turns the draw's flags into a span
 * and a pixel function; both divide the attributes by 1/w, test depth, work out the colour with
 * fog and alpha test, then write colour before depth. Span passes depth-only and flat rows to
 * shorter routines, which take groups of pixels with SSE2 or AVX2 and leave the remainder to a
 * scalar loop. StencilMaskSpan is a separate entry that marks stencil bits. The Context is read
 * and not changed; results go to the target memory.
 */
#include "platform/raster/RasterDrawContext.h"

#include "platform/raster/RasterCombiner.h"
#include "platform/raster/RasterPixels.h"
#include "platform/raster/RasterStages.h"

#include <algorithm>
#include <cstdint>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace Raster {

namespace {

// ----------------------------------------------------------------------------------------
// Pixel kernels
// ----------------------------------------------------------------------------------------

inline std::uint32_t ModulatePacked(std::uint32_t t, const Rgba& d)
{
    // The packed word holds alpha in its top byte, then red, green and blue, so each texel byte is
    // shifted down, multiplied by its diffuse channel and put back in the same place.
    return static_cast<std::uint32_t>(Mul255(static_cast<int>(t >> 24), d.a)) << 24 |
           static_cast<std::uint32_t>(Mul255(static_cast<int>((t >> 16) & 255), d.r)) << 16 |
           static_cast<std::uint32_t>(Mul255(static_cast<int>((t >> 8) & 255), d.g)) << 8 |
           static_cast<std::uint32_t>(Mul255(static_cast<int>(t & 255), d.b));
}

inline std::uint32_t AlphaOver(std::uint32_t s, std::uint32_t d)
{
    // Source alpha weighs all four channels, alpha included. With a = 128 over an old alpha of 255
    // the new alpha is about 64 + 127 = 191, not 255.
    const int a = static_cast<int>(s >> 24), ia = 255 - a;
    const auto channel = [&](int shift) {
        const int sc = static_cast<int>((s >> shift) & 255), dc = static_cast<int>((d >> shift) & 255);
        // The clamp keeps the sum within its byte; a value above 255 would carry into the next
        // channel once shifted.
        return static_cast<std::uint32_t>(std::min(255, Mul255(sc, a) + Mul255(dc, ia))) << shift;
    };
    return channel(24) | channel(16) | channel(8) | channel(0);
}

// Attributes of one pixel, divided back by w.
struct Fragment {
    float diffuse[4];
    // Filled by Perspective when the draw needs specular. Since the kernels start from a zeroed
    // Fragment, it is otherwise zero, as are the texture coordinates of untextured kernels and the
    // fog values of draws without fog.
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
    // The shortcuts replace the full cascade with a few operations on the packed texel. They hold
    // just one texel and the diffuse colour, so a draw that needs specular or the texture factor
    // has to take the last branch.
    if (c.shortcut == StageShortcut::ModulateTextureDiffuse) {
        packed = ModulatePacked(texel, diffuse);
    } else if (c.shortcut == StageShortcut::ModulateColorSelectAlpha) {
        // Colour is texel times diffuse, but the alpha byte comes from the texel unchanged, so a
        // fading diffuse alpha has no effect here.
        packed = (ModulatePacked(texel, diffuse) & 0x00FFFFFFu) | (texel & 0xFF000000u);
    } else if (c.shortcut == StageShortcut::SelectTexture) {
        packed = texel;
    } else {
        StageColors in;
        in.diffuse = diffuse;
        if (c.needSpecular)
            in.specular = ToRgba(f.specular);
        in.factor = c.factor;
        // The callback ignores the stage number: any stage that asks for a texture gets the one
        // texel sampled above, so these kernels suit draws with a single sampled texture.
        packed = Pack(RunStages(s.stages, c.stageCount, in, [&](int) { return Unpack(texel); }));
    }
    // Fog comes before the alpha test, which still sees the unfogged alpha because ApplyFog keeps
    // it.
    if (c.fog) {
        Rgba fogged = Unpack(packed);
        const bool table = s.vertex.tableFog != FogMode::None;
        // Table fog goes by the pixel's depth z unless the state asks for eye distance. z is the
        // interpolated plane value, not the quantised depth, so fog does not depend on the depth
        // format.
        ApplyFog(fogged, FogFactor(s.vertex, f.fog, table && !s.fog.eyeDistance ? z : f.fogDistance), c.fogColor);
        packed = Pack(fogged);
    }
    // A false return must stop the caller before it writes anything: a pixel dropped here leaves
    // colour and depth as they were.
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
    // The target is read back only when blending or a partial write mask needs the old value. An
    // X8R8G8B8 pixel has no stored alpha, so its top byte is forced to 255 and blend factors that
    // use destination alpha see an opaque target.
    if (Blending || mask != WriteAll)
        old = c.colorFormat == D3DFMT_X8R8G8B8 ? Load32(color) | 0xFF000000u : ReadColor(c.colorFormat, color);
    if constexpr (Blending)
        packed = c.alphaOver ? AlphaOver(packed, old) : Pack(Blend(s.blend, Unpack(packed), Unpack(old)));
    // The mask goes on after blending, as the blend needs the full old and new colours; the
    // masked-out channels then take the old value again.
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
        // The depth is quantised once and the same value is compared and later stored, so
        // redrawing the same surface gives equal depths and an equal or less-or-equal test passes.
        zq = QuantizeDepth(c.depthFormat, z);
        if (!Passes(s.depth.func, zq, ReadDepth(c.depthFormat, depth)))
            return;
    }
    std::uint32_t packed = 0;
    if (!ShadeColor<Textured, LinearFilter>(c, z, f, packed))
        return;
    WriteShaded<Blending>(c, color, packed);
    // Depth is stored after ShadeColor, not straight after the test. Writing it earlier would let
    // pixels dropped by the alpha test, such as the holes in a cut-out texture, hide what is drawn
    // behind them.
    if constexpr (DepthTest) {
        if (s.depth.write)
            WriteDepth(c.depthFormat, depth, zq);
    }
}

// Divides the interpolated attributes by the interpolated 1/w, those the kernel reads.
template <bool Textured>
[[gnu::always_inline]] inline void Perspective(const Context& c, const float* a, Fragment& f)
{
    // Attributes arrive multiplied by 1/w, which makes them linear on the screen. With 1/w = 0.25
    // and a stored diffuse of 0.125, w is 4 and the true value 0.5. The interpolated 1/w must not
    // be zero.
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
    // Fog can vary along the row even when the colour does not, so such a span takes the general
    // loop.
    if (c.fog)
        return false;
    for (int p = 0; p < c.planeCount; ++p) {
        const int i = c.planes[p];
        // Depth may slope, because without a depth test or fog the colour does not depend on it.
        // Any other plane must have a step of exactly zero.
        if (i != Depth && step[i] != 0.0f)
            return false;
    }
    return true;
}

inline bool IsAdditive(const BlendState& b)
{
    // With these factors each channel is source plus destination, limited to 255, which is what a
    // saturating byte addition gives: 200 + 100 becomes 255.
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
    // All pixels share one alpha, so a failed alpha test drops the whole span.
    if (!ShadeColor<false, false>(c, start[Depth], f, packed))
        return;
    std::uint8_t* color = ColorAt(c, x0, y);
    int x = x0;
#if defined(__SSE2__)
    const bool wide = c.colorFormat == D3DFMT_X8R8G8B8 || c.colorFormat == D3DFMT_A8R8G8B8;
    // The wide path adds all four bytes without looking at the write mask, so it requires a full
    // mask as well as a 32-bit target; anything else goes through WriteShaded below.
    if (Blending && wide && IsAdditive(c.state->blend) && c.state->blend.writeMask == WriteAll) {
        const std::uint32_t opaque = c.colorFormat == D3DFMT_X8R8G8B8 ? 0xFF000000u : 0u;
        const __m128i add = _mm_set1_epi32(static_cast<int>(packed));
        const __m128i fill = _mm_set1_epi32(static_cast<int>(opaque));
        // x1 is inclusive, so four pixels are left while x + 3 <= x1. For x0 = 0 and x1 = 9 this
        // covers 0 to 7, and the loop below draws 8 and 9.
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
    // Doubles are needed because a float's 24-bit mantissa cannot hold 16777215 + 0.5. A z of 0.5
    // gives 8388607.5 + 0.5 = 8388608. Each lane holds the plain value 0 to 16777215; callers
    // shift it left by 8 to place it above the stencil byte.
    const __m128d zero = _mm_setzero_pd(), one = _mm_set1_pd(1.0);
    const __m128d scale = _mm_set1_pd(16777215.0), half = _mm_set1_pd(0.5);
    const auto quantize = [&](__m128d d) {
        // The operand order matters: the SSE maximum returns its second operand when one is NaN,
        // so a NaN depth becomes 0.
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
    // Returning k unchanged tells the caller that nothing was drawn, so its scalar loop handles
    // the other tests and formats from there.
    if (s.depth.func != Compare::LessEqual || (c.depthFormat != D3DFMT_D24S8 && c.depthFormat != D3DFMT_D24X8))
        return k;
    const bool opaqueByte = c.colorFormat == D3DFMT_X8R8G8B8;
    const __m128 start = _mm_set1_ps(z0), step = _mm_set1_ps(dz);
    const __m128i stencil = _mm_set1_epi32(255), alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    // color and depth point at the span's first pixel, so they are moved past the k pixels already
    // drawn.
    color += k * c.colorBytes;
    depth += k * 4;
    for (; k + 4 <= count; k += 4, color += 4 * c.colorBytes, depth += 16) {
        const __m128 ks = _mm_add_ps(_mm_set1_ps(static_cast<float>(k)), _mm_set_ps(3, 2, 1, 0));
        // start + step * k, as the pixel loop evaluates the plane.
        const __m128i zq = QuantizeD24Four(_mm_add_ps(start, _mm_mul_ps(step, ks)));
        const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(depth));
        // Less-or-equal is the inverse of greater-than, hence the comparison with zero. The signed
        // compare is correct because both depths are below 2 to the 24th.
        const __m128i pass = _mm_cmpeq_epi32(_mm_cmpgt_epi32(zq, _mm_srli_epi32(old, 8)), _mm_setzero_si128());
        if (_mm_movemask_epi8(pass) == 0)
            continue;
        // The byte is set before the depth-write check, since a passing pixel counts as written
        // even when its depth is not stored.
        if (opaqueByte) {
            const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(color));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(color), _mm_or_si128(pixels, _mm_and_si128(pass, alpha)));
        }
        if (!s.depth.write)
            continue;
        // The new depth goes above the old stencil byte: depth 0x123456 over stencil 0x07 gives
        // 0x12345607. Failing lanes get their old word back in the store.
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
        // The upper four floats fill the upper half, so lane i of the depths stays pixel k + i and
        // lines up with the words loaded from the target.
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
    // Each routine returns the index of the first pixel it did not draw, and the next goes on from
    // there. With AVX2 enabled and 15 pixels of a supported format and test, the first draws 8,
    // the second 4 and the loop the last 3.
    const int wide = c.wideDepth ? DepthOnlyEights(c, count, start[Depth], step[Depth], color, depth) : 0;
    const int done = DepthOnlyFours(c, wide, count, start[Depth], step[Depth], color, depth);
    first += done;
    color += done * c.colorBytes;
    depth += done * c.depthBytes;
#endif
    for (int x = first; x <= x1; ++x, color += c.colorBytes, depth += c.depthBytes) {
        // The offset is counted from x0, not from the first remaining pixel, so the plane gives
        // the same depth whichever loop reaches the pixel.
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

// The stencil and depth bits a mask's pixel of depth zq over old leaves, or old itself.
inline std::uint32_t StencilMaskPixel(const DrawState& s, std::uint32_t zq, std::uint32_t old)
{
    // A farther pixel leaves the word alone. With the depth test off every pixel passes, and its
    // depth bits are kept.
    if (s.depth.enable && zq > old >> 8)
        return old;
    const std::uint32_t mask = s.stencil.writeMask & 255;
    // Only the bits in the write mask take the reference. With mask 0x0F, reference 0x35 and old
    // stencil 0xA2, the result is 0xA0 | 0x05 = 0xA5.
    std::uint32_t next = (old & ~mask) | (s.stencil.reference & mask);
    if (s.depth.enable && s.depth.write)
        next = zq << 8 | (next & 255);
    return next;
}

} // namespace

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
    // The reference is masked once for the row, so the loop has only to clear the same bits of the
    // old word and combine the two.
    const __m128i reference = _mm_and_si128(_mm_set1_epi32(static_cast<int>(s.stencil.reference)), mask);
    const __m128i stencilBits = _mm_set1_epi32(255), all = _mm_set1_epi32(-1);
    const bool test = s.depth.enable, write = s.depth.enable && s.depth.write;
    for (; k + 4 <= count; k += 4, depth += 16) {
        const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(depth));
        const __m128 ks = _mm_add_ps(_mm_set1_ps(static_cast<float>(k)), _mm_set_ps(3, 2, 1, 0));
        const __m128i zq = QuantizeD24Four(_mm_add_ps(start, _mm_mul_ps(step, ks)));
        // Without a depth test the pass mask is all ones, so the final selection takes the new
        // word in all four lanes.
        const __m128i pass = test ? _mm_xor_si128(_mm_cmpgt_epi32(zq, _mm_srli_epi32(old, 8)), all) : all;
        __m128i next = _mm_or_si128(_mm_andnot_si128(mask, old), reference);
        if (write)
            next = _mm_or_si128(_mm_slli_epi32(zq, 8), _mm_and_si128(next, stencilBits));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(depth),
                         _mm_or_si128(_mm_and_si128(pass, next), _mm_andnot_si128(pass, old)));
    }
#endif
    // k carries on from the vector loop and still counts from x0, so the remaining pixels use the
    // same plane formula; without SSE2 this loop does the whole row.
    for (; k < count; ++k, depth += 4) {
        const std::uint32_t zq = QuantizeDepth(D3DFMT_D24S8, z0 + dz * static_cast<float>(k));
        Store32(depth, StencilMaskPixel(s, zq, Load32(depth)));
    }
}

namespace {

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
        // The flat check is made once per row and is compiled only for untextured kernels without
        // a depth test, where one shaded colour can serve the whole span.
        if (IsFlatSpan(c, step)) {
            FlatSpan<Blending>(c, y, x0, x1, start);
            return;
        }
    }
    // Only the planes listed in the context are filled in; the other entries stay uninitialised.
    // The list must therefore include 1/w and whatever Perspective and the depth test read for
    // this draw.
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
    // Span and pixel functions are picked with the same arguments, so a draw's rows and its single
    // pixels are shaded and blended alike.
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

} // namespace

void SelectKernels(bool textured, bool linear, bool blend, bool depth, SpanFn& span, PixelFn& pixel)
{
    // The filter is ignored without a texture, so three texture cases, with blending and depth
    // test each on or off, give twelve pairs of kernels. A new run-time flag of this kind would
    // double that number.
    if (!textured)
        SelectKernels<false, false>(blend, depth, span, pixel);
    else if (linear)
        SelectKernels<true, true>(blend, depth, span, pixel);
    else
        SelectKernels<true, false>(blend, depth, span, pixel);
}

} // namespace Raster
