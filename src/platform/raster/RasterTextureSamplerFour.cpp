#include "platform/raster/RasterTextureSampler.h"

#include "platform/raster/RasterLog2.h"
#include "platform/raster/RasterPixels.h"
#include "platform/raster/RasterTexelReader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Raster {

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

} // namespace Raster
