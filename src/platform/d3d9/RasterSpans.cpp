/*
 * Draws horizontal spans of pixels four at a time with SSE2, through kernels whose texture, blend,
 * depth and format choices are fixed at compile time. SelectFastSpan matches the draw state
 * against the cases the kernels know and returns a Span instance, or nullptr when one piece of
 * state has no match. Span finds the row addresses, broadcasts the interpolation planes once and
 * passes them to Pixels, which calls Group for every four pixels and for a padded remainder. Group
 * runs depth test, shading, blending and store in that order. Between these steps a colour travels
 * as two registers of 16-bit channels, two pixels each, in b, g, r, a order. Without SSE2 the
 * selector has no kernel to offer.
 */
#include "platform/d3d9/RasterSpans.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Raster {

#if defined(__SSE2__)

namespace {

// None is paired only with Combine::Diffuse, the one combination that never looks at the texture.
enum class Sample { None, Point, Linear };
// ModulateColor modulates the colour and takes the texture's alpha, the stage's defaults.
enum class Combine { Diffuse, Modulate, ModulateColor, Texture };
// Alpha and Premultiplied both weigh the destination by 255 minus the source alpha; they differ
// only in whether the source is first multiplied by its own alpha.
enum class Over { Opaque, Alpha, Premultiplied };
// X8R8G8B8 and A8R8G8B8 share their layout, but the first reads its top byte as 255 and writes it
// as 255.
enum class Target { X8R8G8B8, A8R8G8B8, R5G6B5 };

// The planes a kernel reads, each as its value at the span's start and its step,
// broadcast to the four lanes.
struct Planes {
    // q is 1/w. The u, v and diffuse planes hold values already divided by w, so Group and Diffuse
    // multiply them by w again; z is used as interpolated.
    __m128 q0, dq, z0, dz, u0, du, v0, dv;
    __m128 d0[4], dd[4];
    // Holds 255 in the alpha lane of both pixels, or nothing, ready to be ORed into widened
    // texels. SampleLinear uses it, while SamplePoint ORs c.texelAlpha into the packed word
    // instead.
    __m128i texelAlpha;

    // The SpanContext members invW, depth, u, v and diffuse are indices into start and step;
    // diffuse is the first of four consecutive entries, red, green, blue and alpha.
    Planes(const SpanContext& c, const float* start, const float* step)
        : q0(_mm_set1_ps(start[c.invW])), dq(_mm_set1_ps(step[c.invW])), z0(_mm_set1_ps(start[c.depth])),
          dz(_mm_set1_ps(step[c.depth])), u0(_mm_set1_ps(start[c.u])), du(_mm_set1_ps(step[c.u])),
          v0(_mm_set1_ps(start[c.v])), dv(_mm_set1_ps(step[c.v])),
          texelAlpha(c.texelAlpha ? _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0) : _mm_setzero_si128())
    {
        for (int i = 0; i < 4; ++i) {
            d0[i] = _mm_set1_ps(start[c.diffuse + i]);
            dd[i] = _mm_set1_ps(step[c.diffuse + i]);
        }
    }
};

// start + step * k, as the general path evaluates a plane.
inline __m128 Plane(__m128 start, __m128 step, __m128 k) { return _mm_add_ps(start, _mm_mul_ps(step, k)); }

// Rounds toward minus infinity, as Sampler::FloorToInt does inside its range; values
// outside give indices the direct path rejects.
inline __m128i Floor(__m128 f)
{
    // The conversion truncates toward zero, so a negative fraction lands one too high. The
    // comparison yields -1 exactly there, and adding it corrects the result: -0.25 truncates to 0,
    // 0 > -0.25 gives -1, and the sum is -1.
    const __m128i i = _mm_cvttps_epi32(f);
    return _mm_add_epi32(i, _mm_castps_si128(_mm_cmpgt_ps(_mm_cvtepi32_ps(i), f)));
}

// a * b / 255 rounded, as Mul255, on 16-bit lanes.
inline __m128i Mul255(__m128i a, __m128i b)
{
    // With inputs up to 255 nothing overflows 16 unsigned bits: 255 * 255 + 128 = 65153, plus its
    // own high byte 254 is 65407, and the shift gives 255. The shifts must be logical, since such
    // sums have the top bit set.
    const __m128i t = _mm_add_epi16(_mm_mullo_epi16(a, b), _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

// Four 0xAARRGGBB words to 16-bit channels: pixels 0-1 and 2-3.
inline void Widen(__m128i c, __m128i& lo, __m128i& hi)
{
    lo = _mm_unpacklo_epi8(c, _mm_setzero_si128());
    hi = _mm_unpackhi_epi8(c, _mm_setzero_si128());
}

// The interpolated diffuse colour, rounded and clamped as ToByte does.
inline void Diffuse(const Planes& p, __m128 k, __m128 w, __m128i& lo, __m128i& hi)
{
    // Channels are indexed in plane order, red first, while the output needs blue first, hence the
    // crossed packs below. The packs saturate to signed 16 bits, so 70000 becomes 32767 and is
    // still cut to 255 by the final clamp instead of wrapping.
    __m128i channel[4];
    for (int i = 0; i < 4; ++i)
        channel[i] = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(Plane(p.d0[i], p.dd[i], k), w), _mm_set1_ps(0.5f)));
    const __m128i bg = _mm_packs_epi32(channel[2], channel[1]); // b0..b3 g0..g3
    const __m128i ra = _mm_packs_epi32(channel[0], channel[3]); // r0..r3 a0..a3
    // Two rounds of interleaving transpose the planes: b0 r0 b1 r1 with g0 a0 g1 a1 becomes b0 g0
    // r0 a0 b1 g1 r1 a1, the same order Widen produces.
    const __m128i br = _mm_unpacklo_epi16(bg, ra), ga = _mm_unpackhi_epi16(bg, ra);
    const __m128i zero = _mm_setzero_si128(), top = _mm_set1_epi16(255);
    lo = _mm_min_epi16(_mm_max_epi16(_mm_unpacklo_epi16(br, ga), zero), top);
    hi = _mm_min_epi16(_mm_max_epi16(_mm_unpackhi_epi16(br, ga), zero), top);
}

// The 16-bit weights of four pixels, each repeated over the pixel's four channels, for
// pixels 0-1 and 2-3: fx (in 0..255) and 256 - fx.
struct Weights {
    __m128i f01, f23, g01, g23;

    explicit Weights(__m128i f)
    {
        // Doubling twice spreads the weights: f0 f1 f2 f3 becomes f0 f0 f1 f1 and so on, then four
        // copies of f0 followed by four of f1.
        const __m128i f16 = _mm_packs_epi32(f, f);
        const __m128i pairs = _mm_unpacklo_epi16(f16, f16);
        f01 = _mm_unpacklo_epi32(pairs, pairs);
        f23 = _mm_unpackhi_epi32(pairs, pairs);
        const __m128i whole = _mm_set1_epi16(256);
        g01 = _mm_sub_epi16(whole, f01);
        g23 = _mm_sub_epi16(whole, f23);
    }
};

// Sampler::Lerp of two pixels' texel pairs: pairs holds the left and right texels of two
// pixels, in that order.
[[gnu::always_inline]] inline __m128i LerpPairs(__m128i pairs, __m128i g, __m128i f)
{
    const __m128i m = _mm_shuffle_epi32(pairs, _MM_SHUFFLE(3, 1, 2, 0)); // left, left, right, right
    const __m128i left = _mm_unpacklo_epi8(m, _mm_setzero_si128());
    const __m128i right = _mm_unpackhi_epi8(m, _mm_setzero_si128());
    // The two weights add up to 256, so the sum is at most 255 * 256 = 65280 and fits an unsigned
    // lane. For 100 and 200 with f = 64: 100 * 192 + 200 * 64 = 32000, and the shift gives 125.
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(left, g), _mm_mullo_epi16(right, f)), 8);
}

// The vertical step of the bilinear filter, on rows LerpPairs has already widened and blended.
// Each step drops its fraction, so swapping the horizontal and vertical steps could change the
// last bit.
[[gnu::always_inline]] inline __m128i LerpRows(__m128i top, __m128i bottom, __m128i g, __m128i f)
{
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(top, g), _mm_mullo_epi16(bottom, f)), 8);
}

// Eight bytes at a and eight at b, in one register.
[[gnu::always_inline]] inline __m128i LoadPairs(const std::uint8_t* a, const std::uint8_t* b)
{
    // Neither load needs alignment, which matters because a texel pair can start at any multiple
    // of four bytes.
    const __m128 low = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a)));
    return _mm_castps_si128(_mm_loadh_pi(low, reinterpret_cast<const __m64*>(b)));
}

// Byte offsets of texels (x, y): the texel pitch is below 32768, so y * pitch is one
// 16-by-16-bit multiplication.
[[gnu::always_inline]] inline __m128i TexelOffsets(const SpanContext& c, __m128i x, __m128i y)
{
    // The upper half of each 32-bit lane must be zero in both factors, so y has to be non-negative
    // and callers test the coordinates first. SelectFastSpan guarantees the limits on pitch and
    // height. For x = 5, y = 3 and a pitch of 1024 the offset is 3072 + 20 = 3092.
    return _mm_add_epi32(_mm_madd_epi16(y, _mm_set1_epi32(c.texelPitch)), _mm_slli_epi32(x, 2));
}

// Bilinear texels of four pixels, 16 bits a channel.
[[gnu::always_inline]] inline void SampleLinear(const SpanContext& c, const Planes& p, __m128 u, __m128 v,
                                                __m128i& lo, __m128i& hi)
{
    const __m128 half = _mm_set1_ps(0.5f), scale = _mm_set1_ps(256.0f);
    // Coordinates in 1/256 of a texel, shifted by half a texel because texel centres lie at .5.
    // With u = 0.5 and a width of 64, 31.5 * 256 = 8064: texel 31 in the upper bits and weight 128
    // in the low eight.
    const __m128i s = Floor(_mm_mul_ps(_mm_sub_ps(_mm_mul_ps(u, _mm_set1_ps(static_cast<float>(c.texelWidth))), half), scale));
    const __m128i t = Floor(_mm_mul_ps(_mm_sub_ps(_mm_mul_ps(v, _mm_set1_ps(static_cast<float>(c.texelHeight))), half), scale));
    // The arithmetic shift keeps negative positions negative, so s = -1 gives x = -1 and fails the
    // test below.
    const __m128i x = _mm_srai_epi32(s, 8), y = _mm_srai_epi32(t, 8);
    const __m128i minus1 = _mm_set1_epi32(-1);
    // The last column and row are excluded because the filter also reads x + 1 and y + 1. A
    // texture one texel wide or high therefore never takes the direct path.
    const __m128i inside = _mm_and_si128(
        _mm_and_si128(_mm_cmpgt_epi32(x, minus1), _mm_cmpgt_epi32(_mm_set1_epi32(c.texelWidth - 1), x)),
        _mm_and_si128(_mm_cmpgt_epi32(y, minus1), _mm_cmpgt_epi32(_mm_set1_epi32(c.texelHeight - 1), y)));
    if (_mm_movemask_ps(_mm_castsi128_ps(inside)) != 15) [[unlikely]] {
        // A pixel reads the border or wraps: the sampler addresses all four.
        alignas(16) float us[4], vs[4];
        _mm_store_ps(us, u);
        _mm_store_ps(vs, v);
        // _mm_set_epi32 takes its highest lane first, so the pixels are listed from 3 down to 0.
        // The sampler's words are used as returned, without p.texelAlpha.
        Widen(_mm_set_epi32(static_cast<int>(c.sampler->SampleLinear(us[3], vs[3])),
                            static_cast<int>(c.sampler->SampleLinear(us[2], vs[2])),
                            static_cast<int>(c.sampler->SampleLinear(us[1], vs[1])),
                            static_cast<int>(c.sampler->SampleLinear(us[0], vs[0]))),
              lo, hi);
        return;
    }
    alignas(16) int offsets[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(offsets), TexelOffsets(c, x, y));
    const std::uint8_t* top = c.texels;
    const std::uint8_t* bottom = c.texels + c.texelPitch;
    const __m128i low = _mm_set1_epi32(255);
    // The low eight bits are the distance past the left or upper texel, also for the rows, and the
    // same x weights serve both rows.
    const Weights wx(_mm_and_si128(s, low)), wy(_mm_and_si128(t, low));
    lo = LerpRows(LerpPairs(LoadPairs(top + offsets[0], top + offsets[1]), wx.g01, wx.f01),
                  LerpPairs(LoadPairs(bottom + offsets[0], bottom + offsets[1]), wx.g01, wx.f01), wy.g01, wy.f01);
    hi = LerpRows(LerpPairs(LoadPairs(top + offsets[2], top + offsets[3]), wx.g23, wx.f23),
                  LerpPairs(LoadPairs(bottom + offsets[2], bottom + offsets[3]), wx.g23, wx.f23), wy.g23, wy.f23);
    // Done after filtering: a channel is at most 255 here, so ORing 255 into the alpha lane
    // replaces whatever the texel's unused byte filtered to.
    lo = _mm_or_si128(lo, p.texelAlpha);
    hi = _mm_or_si128(hi, p.texelAlpha);
}

// Nearest-texel counterpart of SampleLinear. One pixel outside the texture sends all four to the
// sampler.
[[gnu::always_inline]] inline void SamplePoint(const SpanContext& c, const Planes& p, __m128 u, __m128 v,
                                               __m128i& lo, __m128i& hi)
{
    // There is no half-texel shift, and the last column and row are allowed because no neighbour
    // is read. u = 1 gives x equal to the width and so goes to the sampler.
    const __m128i x = Floor(_mm_mul_ps(u, _mm_set1_ps(static_cast<float>(c.texelWidth))));
    const __m128i y = Floor(_mm_mul_ps(v, _mm_set1_ps(static_cast<float>(c.texelHeight))));
    const __m128i minus1 = _mm_set1_epi32(-1);
    const __m128i inside = _mm_and_si128(
        _mm_and_si128(_mm_cmpgt_epi32(x, minus1), _mm_cmpgt_epi32(_mm_set1_epi32(c.texelWidth), x)),
        _mm_and_si128(_mm_cmpgt_epi32(y, minus1), _mm_cmpgt_epi32(_mm_set1_epi32(c.texelHeight), y)));
    std::uint32_t texel[4];
    if (_mm_movemask_ps(_mm_castsi128_ps(inside)) != 15) {
        alignas(16) float us[4], vs[4];
        _mm_store_ps(us, u);
        _mm_store_ps(vs, v);
        for (int i = 0; i < 4; ++i)
            texel[i] = c.sampler->SamplePoint(us[i], vs[i]);
    } else {
        alignas(16) int offsets[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(offsets), TexelOffsets(c, x, y));
        for (int i = 0; i < 4; ++i)
            texel[i] = Load32(c.texels + offsets[i]) | c.texelAlpha;
    }
    (void)p;
    Widen(_mm_loadu_si128(reinterpret_cast<const __m128i*>(texel)), lo, hi);
}

// The D24 value of four depths, as QuantizeDepth computes it.
inline __m128i QuantizeD24(__m128 z)
{
    // Doubles are needed because a float has 24 significant bits and cannot hold 16777215.5, the
    // value a depth of 1 reaches before truncation.
    const __m128d zero = _mm_setzero_pd(), one = _mm_set1_pd(1.0);
    const __m128d scale = _mm_set1_pd(16777215.0), half = _mm_set1_pd(0.5);
    const auto quantize = [&](__m128d d) {
        // The operand order matters: _mm_max_pd returns its second operand when the first is NaN,
        // so a NaN depth becomes 0.
        d = _mm_min_pd(_mm_max_pd(d, zero), one);
        return _mm_cvttpd_epi32(_mm_add_pd(_mm_mul_pd(d, scale), half));
    };
    // Each conversion leaves two integers in the low half of its register; the halves are joined
    // in pixel order.
    return _mm_unpacklo_epi64(quantize(_mm_cvtps_pd(z)), quantize(_mm_cvtps_pd(_mm_movehl_ps(z, z))));
}

// Four target pixels as 0xAARRGGBB words; formats without alpha read alpha 255.
template <Target kTarget>
inline __m128i LoadColor(const std::uint8_t* p)
{
    if constexpr (kTarget == Target::R5G6B5) {
        // Loads eight bytes, exactly four 16-bit pixels.
        const __m128i v = _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), _mm_setzero_si128());
        const __m128i r = _mm_srli_epi32(v, 11);
        const __m128i g = _mm_and_si128(_mm_srli_epi32(v, 5), _mm_set1_epi32(63));
        const __m128i b = _mm_and_si128(v, _mm_set1_epi32(31));
        // The top bits are repeated at the bottom so that full intensity stays full: 31 becomes
        // 248 | 7 = 255, and 16 becomes 128 | 4 = 132.
        const __m128i r8 = _mm_or_si128(_mm_slli_epi32(r, 3), _mm_srli_epi32(r, 2));
        const __m128i g8 = _mm_or_si128(_mm_slli_epi32(g, 2), _mm_srli_epi32(g, 4));
        const __m128i b8 = _mm_or_si128(_mm_slli_epi32(b, 3), _mm_srli_epi32(b, 2));
        return _mm_or_si128(_mm_or_si128(_mm_set1_epi32(static_cast<int>(0xFF000000u)), _mm_slli_epi32(r8, 16)),
                            _mm_or_si128(_mm_slli_epi32(g8, 8), b8));
    } else {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        if constexpr (kTarget == Target::X8R8G8B8)
            return _mm_or_si128(v, _mm_set1_epi32(static_cast<int>(0xFF000000u)));
        return v;
    }
}

// Writes four pixels, keeping the old ones where keep is clear.
template <Target kTarget>
inline void StoreColor(std::uint8_t* p, __m128i c, __m128i keep, bool masked)
{
    if constexpr (kTarget == Target::R5G6B5) {
        // Each channel is cut to its upper five or six bits without rounding, moved straight from
        // its place in the 32-bit word.
        __m128i v = _mm_or_si128(_mm_and_si128(_mm_srli_epi32(c, 8), _mm_set1_epi32(0xF800)),
                                 _mm_or_si128(_mm_and_si128(_mm_srli_epi32(c, 5), _mm_set1_epi32(0x07E0)),
                                              _mm_and_si128(_mm_srli_epi32(c, 3), _mm_set1_epi32(0x001F))));
        // SSE2 only has a signed 32-to-16-bit pack, which would saturate 0xF800 to 0x7FFF.
        // Sign-extending the low half first makes every bit pattern pass unchanged.
        v = _mm_srai_epi32(_mm_slli_epi32(v, 16), 16);
        v = _mm_packs_epi32(v, v);
        if (masked) {
            const __m128i old = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
            // The mask lanes are 0 or -1, and both survive the signed pack.
            const __m128i k16 = _mm_packs_epi32(keep, keep);
            v = _mm_or_si128(_mm_and_si128(k16, v), _mm_andnot_si128(k16, old));
        }
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
    } else {
        // Set before the merge, so pixels that are kept retain their old top byte too.
        if constexpr (kTarget == Target::X8R8G8B8)
            c = _mm_or_si128(c, _mm_set1_epi32(static_cast<int>(0xFF000000u)));
        if (masked) {
            const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            c = _mm_or_si128(_mm_and_si128(keep, c), _mm_andnot_si128(keep, old));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), c);
    }
}

// Blends the source channels over the destination's, as Blend does for these factors.
template <Over kOver>
inline void BlendOver(__m128i& lo, __m128i& hi, __m128i destination)
{
    __m128i dlo, dhi;
    Widen(destination, dlo, dhi);
    // The shuffles copy lane 3, the alpha, over each pixel's four lanes. For s = 200, a = 128 and
    // d = 100, the destination gives 50 and the source 100, so the result is 150; premultiplied,
    // the source stays 200 and the result is 250.
    const auto over = [](__m128i s, __m128i d) {
        const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
        const __m128i fd = Mul255(d, _mm_sub_epi16(_mm_set1_epi16(255), a));
        const __m128i fs = kOver == Over::Alpha ? Mul255(s, a) : s;
        return _mm_add_epi16(fs, fd); // the pack saturates the sum at 255
    };
    lo = over(lo, dlo);
    hi = over(hi, dhi);
}

// 1/w and the diffuse colour of a span along which neither changes, as most screen-space
// quads have them: worked out once, they are the values every pixel would compute.
struct Uniform {
    __m128 w;
    __m128i diffuseLo, diffuseHi;

    explicit Uniform(const Planes& p)
    {
        // Any pixel index would do, since Pixels uses these values only when the steps are zero.
        const __m128 k = _mm_setzero_ps();
        w = _mm_div_ps(_mm_set1_ps(1.0f), Plane(p.q0, p.dq, k));
        Diffuse(p, k, w, diffuseLo, diffuseHi);
    }

    // The steps of depth, u and v are not tested: Group evaluates those planes for each pixel in
    // either case.
    static bool Holds(const SpanContext& c, const float* step)
    {
        return step[c.invW] == 0 && step[c.diffuse] == 0 && step[c.diffuse + 1] == 0 && step[c.diffuse + 2] == 0 &&
               step[c.diffuse + 3] == 0;
    }
};

// Shades the four pixels starting at index first of the span. Depth comes first so that a hidden
// group costs no division or texture read. The uniform values are used only when kUniform is set,
// and depth is dereferenced only when kDepth is.
template <Sample kSample, Combine kCombine, Over kOver, bool kDepth, Target kTarget, bool kUniform>
[[gnu::always_inline]] inline void Group(const SpanContext& c, const Planes& p, const Uniform& uniform, int first,
                                         std::uint8_t* color, std::uint8_t* depth)
{
    // Positions are computed from the index, not accumulated, so rounding errors do not build up
    // along a span.
    const __m128 k = _mm_add_ps(_mm_set1_ps(static_cast<float>(first)), _mm_set_ps(3, 2, 1, 0));
    __m128i pass = _mm_set1_epi32(-1), zq = _mm_setzero_si128(), oldDepth = _mm_setzero_si128();
    if constexpr (kDepth) {
        zq = QuantizeD24(Plane(p.z0, p.dz, k));
        oldDepth = _mm_loadu_si128(reinterpret_cast<const __m128i*>(depth));
        // SSE2 has no less-or-equal for integers, so "greater" is inverted by flipping all bits.
        // The signed comparison is valid because both sides are 24-bit values.
        pass = _mm_xor_si128(_mm_cmpgt_epi32(zq, _mm_srli_epi32(oldDepth, 8)), pass);
        if (_mm_movemask_ps(_mm_castsi128_ps(pass)) == 0)
            return;
    }
    const __m128 w = kUniform ? uniform.w : _mm_div_ps(_mm_set1_ps(1.0f), Plane(p.q0, p.dq, k));
    __m128i lo, hi;
    if constexpr (kCombine == Combine::Diffuse) {
        if constexpr (kUniform) {
            lo = uniform.diffuseLo;
            hi = uniform.diffuseHi;
        } else {
            Diffuse(p, k, w, lo, hi);
        }
    } else {
        const __m128 u = _mm_mul_ps(Plane(p.u0, p.du, k), w), v = _mm_mul_ps(Plane(p.v0, p.dv, k), w);
        if constexpr (kSample == Sample::Linear)
            SampleLinear(c, p, u, v, lo, hi);
        else
            SamplePoint(c, p, u, v, lo, hi);
        if constexpr (kCombine == Combine::Modulate || kCombine == Combine::ModulateColor) {
            __m128i dlo = uniform.diffuseLo, dhi = uniform.diffuseHi;
            if constexpr (!kUniform)
                Diffuse(p, k, w, dlo, dhi);
            if constexpr (kCombine == Combine::ModulateColor) {
                // White diffuse alpha leaves the texture's alpha as it is.
                const __m128i alpha = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
                dlo = _mm_or_si128(dlo, alpha);
                dhi = _mm_or_si128(dhi, alpha);
            }
            lo = Mul255(lo, dlo);
            hi = Mul255(hi, dhi);
        }
    }
    // The target is read here only for blending; otherwise StoreColor reads it only when a depth
    // mask has to be applied.
    if constexpr (kOver != Over::Opaque)
        BlendOver<kOver>(lo, hi, LoadColor<kTarget>(color));
    // The pack clamps the sums left by BlendOver to 255.
    StoreColor<kTarget>(color, _mm_packus_epi16(lo, hi), pass, kDepth);
    if constexpr (kDepth) {
        // The depth occupies the upper 24 bits and the low byte is carried over: 0x123456 over
        // 0x789ABC07 writes 0x12345607.
        const __m128i written = _mm_or_si128(_mm_slli_epi32(zq, 8), _mm_and_si128(oldDepth, _mm_set1_epi32(255)));
        const __m128i d = _mm_or_si128(_mm_and_si128(pass, written), _mm_andnot_si128(pass, oldDepth));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(depth), d);
    }
}

// A span of 6 runs one group at index 0, then the last 2 pixels at index 4. Zero pixels do
// nothing, but count must not be negative, because the remainder is turned into an unsigned copy
// size.
template <Sample kSample, Combine kCombine, Over kOver, bool kDepth, Target kTarget, bool kUniform>
void Pixels(const SpanContext& c, const Planes& p, std::uint8_t* color, std::uint8_t* depth, int count)
{
    constexpr int bytes = kTarget == Target::R5G6B5 ? 2 : 4;
    const Uniform uniform(p);
    int k = 0;
    for (; k + 4 <= count; k += 4)
        Group<kSample, kCombine, kOver, kDepth, kTarget, kUniform>(c, p, uniform, k, color + k * bytes,
                                                                   kDepth ? depth + k * 4 : nullptr);
    if (k == count)
        return;
    // The last pixels go through a four-pixel copy, so nothing past the span is touched.
    const int left = count - k;
    // The lanes past the end are still shaded from zeroed copies, and may even reach the sampler,
    // but their results are not copied back.
    alignas(16) std::uint8_t colorCopy[16] = {};
    alignas(16) std::uint8_t depthCopy[16] = {};
    std::memcpy(colorCopy, color + k * bytes, static_cast<std::size_t>(left * bytes));
    if constexpr (kDepth)
        std::memcpy(depthCopy, depth + k * 4, static_cast<std::size_t>(left * 4));
    // The index stays k although the buffers are local, so the planes are evaluated at the pixels'
    // true positions.
    Group<kSample, kCombine, kOver, kDepth, kTarget, kUniform>(c, p, uniform, k, colorCopy, depthCopy);
    std::memcpy(color + k * bytes, colorCopy, static_cast<std::size_t>(left * bytes));
    if constexpr (kDepth)
        std::memcpy(depth + k * 4, depthCopy, static_cast<std::size_t>(left * 4));
}

// x0 and x1 are both inclusive, hence the + 1 in the count. The planes must start at x0, since
// Group counts its pixel index from there.
template <Sample kSample, Combine kCombine, Over kOver, bool kDepth, Target kTarget>
void Span(const SpanContext& c, int y, int x0, int x1, const float* start, const float* step)
{
    constexpr int bytes = kTarget == Target::R5G6B5 ? 2 : 4;
    // The casts widen before multiplying, so a large row offset cannot overflow int.
    std::uint8_t* color = c.colorBits + static_cast<std::ptrdiff_t>(y) * c.colorPitch + static_cast<std::ptrdiff_t>(x0) * bytes;
    std::uint8_t* depth = nullptr;
    if constexpr (kDepth)
        depth = c.depthBits + static_cast<std::ptrdiff_t>(y) * c.depthPitch + static_cast<std::ptrdiff_t>(x0) * 4;
    const Planes p(c, start, step);
    if (Uniform::Holds(c, step))
        Pixels<kSample, kCombine, kOver, kDepth, kTarget, true>(c, p, color, depth, x1 - x0 + 1);
    else
        Pixels<kSample, kCombine, kOver, kDepth, kTarget, false>(c, p, color, depth, x1 - x0 + 1);
}

// Turns the run-time choices into template arguments, one level at a time.
template <Sample kSample, Combine kCombine, Over kOver, bool kDepth>
FastSpanFn ForTarget(Target target)
{
    switch (target) {
    case Target::X8R8G8B8:
        return Span<kSample, kCombine, kOver, kDepth, Target::X8R8G8B8>;
    case Target::A8R8G8B8:
        return Span<kSample, kCombine, kOver, kDepth, Target::A8R8G8B8>;
    case Target::R5G6B5:
        return Span<kSample, kCombine, kOver, kDepth, Target::R5G6B5>;
    }
    return nullptr;
}

// Each Sample and Combine pair instantiates 3 blends, 2 depth modes and 3 targets, 18 Spans.
// SelectFastSpan names 7 pairs, so there are 126 Spans, each with two versions of Pixels; a new
// enumerator multiplies that.
template <Sample kSample, Combine kCombine>
FastSpanFn ForBlend(Over over, bool depth, Target target)
{
    switch (over) {
    case Over::Opaque:
        return depth ? ForTarget<kSample, kCombine, Over::Opaque, true>(target)
                     : ForTarget<kSample, kCombine, Over::Opaque, false>(target);
    case Over::Alpha:
        return depth ? ForTarget<kSample, kCombine, Over::Alpha, true>(target)
                     : ForTarget<kSample, kCombine, Over::Alpha, false>(target);
    case Over::Premultiplied:
        return depth ? ForTarget<kSample, kCombine, Over::Premultiplied, true>(target)
                     : ForTarget<kSample, kCombine, Over::Premultiplied, false>(target);
    }
    return nullptr;
}

// CURRENT counts as diffuse because the cascade's current register starts out as the diffuse
// colour. The whole word is compared, so an argument carrying a complement or alpha-replicate flag
// does not match.
bool IsDiffuse(std::uint32_t arg) { return arg == TextureArg::DIFFUSE || arg == TextureArg::CURRENT; }

// Accepts either order, since multiplication gives the same result both ways.
bool IsTextureAndDiffuse(std::uint32_t a, std::uint32_t b)
{
    return (a == TextureArg::TEXTURE && IsDiffuse(b)) || (b == TextureArg::TEXTURE && IsDiffuse(a));
}

// What the stage computes, when it is one the kernels know.
bool FindCombine(const StageConfig& stage, bool textured, Combine& combine)
{
    if (stage.colorOp == TextureOp::Modulate && stage.alphaOp == TextureOp::Modulate &&
        IsTextureAndDiffuse(stage.colorArg1, stage.colorArg2) && IsTextureAndDiffuse(stage.alphaArg1, stage.alphaArg2)) {
        // Without a texture the stage modulates by white.
        combine = textured ? Combine::Modulate : Combine::Diffuse;
        return true;
    }
    if (stage.colorOp == TextureOp::Modulate && IsTextureAndDiffuse(stage.colorArg1, stage.colorArg2) &&
        stage.alphaOp == TextureOp::SelectArg1 && stage.alphaArg1 == TextureArg::TEXTURE) {
        combine = Combine::ModulateColor;
        // Without a texture this combination is refused, although combine has been written;
        // callers must go by the return value.
        return textured;
    }
    if (stage.colorOp == TextureOp::SelectArg1 && stage.alphaOp == TextureOp::SelectArg1 &&
        stage.colorArg1 == TextureArg::TEXTURE && stage.alphaArg1 == TextureArg::TEXTURE) {
        combine = Combine::Texture;
        return textured;
    }
    // A disabled alpha operation passes on the alpha that entered the stage, which here is the
    // diffuse one.
    const bool alphaDiffuse = stage.alphaOp == TextureOp::Disable ||
                              (stage.alphaOp == TextureOp::SelectArg1 && IsDiffuse(stage.alphaArg1));
    // A disabled colour operation ends the cascade before the stage does anything, so its alpha
    // operation is not examined.
    if (stage.colorOp == TextureOp::Disable ||
        (stage.colorOp == TextureOp::SelectArg1 && IsDiffuse(stage.colorArg1) && alphaDiffuse)) {
        combine = Combine::Diffuse;
        return true;
    }
    return false;
}

// With blending off, the operation and factors are ignored. Otherwise only an addition with
// InvSrcAlpha on the destination, and SrcAlpha or One on the source, has a kernel.
bool FindOver(const BlendState& blend, Over& over)
{
    over = Over::Opaque;
    if (!blend.enable)
        return true;
    if (blend.op != BlendOp::Add || blend.destination != BlendFactor::InvSrcAlpha)
        return false;
    if (blend.source == BlendFactor::SrcAlpha)
        over = Over::Alpha;
    else if (blend.source == BlendFactor::One)
        over = Over::Premultiplied;
    else
        return false;
    return true;
}

bool FindTarget(D3DFORMAT format, Target& target)
{
    switch (format) {
    case D3DFMT_X8R8G8B8:
        target = Target::X8R8G8B8;
        return true;
    case D3DFMT_A8R8G8B8:
        target = Target::A8R8G8B8;
        return true;
    case D3DFMT_R5G6B5:
        target = Target::R5G6B5;
        return true;
    default:
        return false;
    }
}

} // namespace

// The tests mirror what the kernels hard-code, so a change to a kernel's assumptions needs a
// matching change here.
FastSpanFn SelectFastSpan(const DrawState& state, bool textured, bool depth, Filter filter)
{
    Combine combine;
    Over over;
    Target target;
    if (!FindCombine(state.stage, textured, combine) || !FindOver(state.blend, over) ||
        !FindTarget(state.color.format, target))
        return nullptr;
    // StoreColor writes all channels and Group has no alpha test, so only a full write mask and a
    // test that passes everything are accepted.
    if (state.blend.writeMask != WRITE_ALL || (state.alphaTest.enable && state.alphaTest.func != Compare::Always))
        return nullptr;
    // Group has a single depth behaviour: less-or-equal, with the new depth written, on 32-bit
    // words holding the depth in their upper 24 bits.
    if (depth && (state.depth.func != Compare::LessEqual || !state.depth.write ||
                  (state.depthTarget.format != D3DFMT_D24S8 && state.depthTarget.format != D3DFMT_D24X8)))
        return nullptr;
    // The texture pointer is followed only for combinations that sample, and these are found only
    // when textured is true. The limits on pitch and height keep the 16-bit multiplication in
    // TexelOffsets exact.
    if (combine != Combine::Diffuse) {
        const PixelView& texture = *state.sampler.texture;
        if ((texture.format != D3DFMT_A8R8G8B8 && texture.format != D3DFMT_X8R8G8B8) || texture.pitch <= 0 ||
            texture.pitch >= 32768 || texture.height >= 32768)
            return nullptr;
    }
    if (combine == Combine::Diffuse)
        return ForBlend<Sample::None, Combine::Diffuse>(over, depth, target);
    // Any filter other than Linear selects the point kernels.
    const bool linear = filter == Filter::Linear;
    if (combine == Combine::Modulate)
        return linear ? ForBlend<Sample::Linear, Combine::Modulate>(over, depth, target)
                      : ForBlend<Sample::Point, Combine::Modulate>(over, depth, target);
    if (combine == Combine::ModulateColor)
        return linear ? ForBlend<Sample::Linear, Combine::ModulateColor>(over, depth, target)
                      : ForBlend<Sample::Point, Combine::ModulateColor>(over, depth, target);
    return linear ? ForBlend<Sample::Linear, Combine::Texture>(over, depth, target)
                  : ForBlend<Sample::Point, Combine::Texture>(over, depth, target);
}

#else

FastSpanFn SelectFastSpan(const DrawState&, bool, bool, Filter) { return nullptr; }

#endif

} // namespace Raster
