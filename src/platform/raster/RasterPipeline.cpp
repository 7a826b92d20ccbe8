/*
 * Turns interpolated pixel inputs into colour, depth and stencil writes, singly or four at a time
 * with SSE2. Prepare must run first for a draw: it derives flags, samplers and operation lists
 * from the state, and the shading methods are const and only read them. A pixel passes through
 * texture coordinates, texels, the stage cascade, specular, fog, then the tests, blending and the
 * store. The four-pixel path fetches texels for all lanes first, then runs the cascade in 16-bit
 * lanes or falls back to the scalar one. The two paths mirror each other's arithmetic, so a
 * formula changed in one needs the same change in the other.
 */
#include "platform/raster/RasterPipeline.h"

#include "platform/raster/RasterPixels.h"
#include "platform/raster/RasterStages.h"
#include "platform/raster/RasterVaryings.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Raster {

namespace {

// A colour varying (0..255 channels, premultiplied by 1/w) at the pixel.
Rgba ColorAt(const PixelInput& in, int slot, float w)
{
    const float* c = in.varyings + slot;
    return {ToByte(c[0] * w), ToByte(c[1] * w), ToByte(c[2] * w), ToByte(c[3] * w)};
}

// max is 2^bits - 1, so it serves both as the ceiling of the saturating operations and as the wrap
// mask of the others. With 8 bits, Increment takes 255 to 256 & 255 = 0, and Decrement takes 0 to
// 0xFFFFFFFF & 255 = 255. Replace returns the reference as given, so the caller masks it first.
// Keep, like any operation not listed, leaves the value alone.
std::uint32_t ApplyStencilOp(StencilOp op, std::uint32_t value, std::uint32_t reference, std::uint32_t max)
{
    switch (op) {
    case StencilOp::Zero:
        return 0;
    case StencilOp::Replace:
        return reference;
    case StencilOp::IncrementSaturate:
        return value < max ? value + 1 : max;
    case StencilOp::DecrementSaturate:
        return value > 0 ? value - 1 : 0;
    case StencilOp::Invert:
        return ~value & max;
    case StencilOp::Increment:
        return (value + 1) & max;
    case StencilOp::Decrement:
        return (value - 1) & max;
    default:
        return value;
    }
}

#if defined(__SSE2__)

// Two pixels' channels as eight 16-bit lanes, blue, green, red, alpha each: the 0xAARRGGBB
// words unpacked. Four pixels are two such halves.
__m128i Widen(__m128i words, int half)
{
    return half ? _mm_unpackhi_epi8(words, _mm_setzero_si128()) : _mm_unpacklo_epi8(words, _mm_setzero_si128());
}

// The product a * b / 255, rounded, without a division. For 255 * 255: 65025 + 128 = 65153, plus
// its own high byte 254 is 65407, and the top byte of that is 255. The sums need all 16 bits, so
// the shifts must be the logical ones; inputs must lie in 0..255.
__m128i Mul255Lanes(__m128i a, __m128i b)
{
    const __m128i t = _mm_add_epi16(_mm_mullo_epi16(a, b), _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

// Clamps to 0..255 by signed comparisons, so intermediate results may go below zero but must fit a
// signed 16-bit lane.
__m128i Saturate(__m128i v) { return _mm_min_epi16(_mm_max_epi16(v, _mm_setzero_si128()), _mm_set1_epi16(255)); }

// Four pixels' channels as 16-bit lanes, pixels 0 and 1 in h[0], 2 and 3 in h[1].
struct Pairs {
    __m128i h[2];
};

Pairs WidenPairs(__m128i words) { return {{Widen(words, 0), Widen(words, 1)}}; }

// Runs f on pixels 0 and 1, then on pixels 2 and 3. It keeps no state between the halves, so f
// must work lane by lane.
template <class Fn>
[[gnu::always_inline]] inline Pairs Each(const Pairs& a, const Pairs& b, Fn&& f)
{
    return {{f(a.h[0], b.h[0]), f(a.h[1], b.h[1])}};
}

// StageChannel of the simple operations, every lane.
[[gnu::always_inline]] inline Pairs SimpleOpLanes(TextureOp op, const Pairs& x1, const Pairs& x2)
{
    const __m128i full = _mm_set1_epi16(255);
    switch (op) {
    case TextureOp::SelectArg1:
        return x1;
    case TextureOp::SelectArg2:
        return x2;
    case TextureOp::Modulate:
        return Each(x1, x2, Mul255Lanes);
    case TextureOp::Modulate2x:
        return Each(x1, x2,
                    [&](__m128i a, __m128i b) { return _mm_min_epi16(_mm_slli_epi16(Mul255Lanes(a, b), 1), full); });
    // At most 255 << 2 = 1020, which still fits a signed lane, so the signed minimum clamps it
    // correctly.
    case TextureOp::Modulate4x:
        return Each(x1, x2,
                    [&](__m128i a, __m128i b) { return _mm_min_epi16(_mm_slli_epi16(Mul255Lanes(a, b), 2), full); });
    case TextureOp::Add:
        return Each(x1, x2, [&](__m128i a, __m128i b) { return _mm_min_epi16(_mm_add_epi16(a, b), full); });
    case TextureOp::AddSigned:
        // 128 stands for zero here: 200 and 100 give 172, while 20 and 30 give -78, which the
        // clamp brings to 0.
        return Each(x1, x2, [&](__m128i a, __m128i b) {
            return Saturate(_mm_sub_epi16(_mm_add_epi16(a, b), _mm_set1_epi16(128)));
        });
    case TextureOp::AddSigned2x:
        // Doubling the sum before subtracting keeps the bias of 127.5 exact in integers: 100 and
        // 100 give 400 - 255 = 145. The extremes, -255 and 765, fit a signed lane.
        return Each(x1, x2, [&](__m128i a, __m128i b) {
            return Saturate(_mm_sub_epi16(_mm_slli_epi16(_mm_add_epi16(a, b), 1), full));
        });
    case TextureOp::Subtract:
        return Each(x1, x2,
                    [&](__m128i a, __m128i b) { return _mm_max_epi16(_mm_sub_epi16(a, b), _mm_setzero_si128()); });
    // Whatever is not listed above is computed as a + b * (1 - a): 128 and 128 give 128 + 64 =
    // 192.
    default:
        return Each(x1, x2, [&](__m128i a, __m128i b) {
            return _mm_min_epi16(_mm_add_epi16(a, Mul255Lanes(b, _mm_sub_epi16(full, a))), full);
        });
    }
}

// Selector 0xFF picks lane 3 of a half for all four of its lanes, and lane 3 is alpha in the blue,
// green, red, alpha order.
__m128i ReplicateAlpha(__m128i v) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xFF), 0xFF); }

// The alpha lanes of a, the colour lanes of b.
__m128i AlphaOf(__m128i a, __m128i b)
{
    // _mm_set_epi16 names the highest lane first, so the ones fall on lanes 7 and 3, the alphas of
    // the two pixels.
    const __m128i alpha = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    return _mm_or_si128(_mm_and_si128(alpha, a), _mm_andnot_si128(alpha, b));
}

#endif

} // namespace

// Works out once per draw whatever does not vary from pixel to pixel. The state is kept by address
// and read again while shading, so it must stay alive and unchanged until the last pixel of the
// draw is done.
void PixelPipeline::Prepare(const DrawState& state, D3DFORMAT colorFormat, D3DFORMAT depthFormat, bool four)
{
    m_state = &state;
    m_colorFormat = colorFormat;
    m_depthFormat = depthFormat;
    const bool hasDepth = IsDepthTarget(depthFormat);
    m_depthTest = hasDepth && state.depth.enable;
    m_stencilTest = hasDepth && state.stencil.enable;
    // 8 stencil bits give 255. A format with none gives 0.
    m_stencilMax = (1u << StencilBits(depthFormat)) - 1;
    m_activeStages = ActiveStages(state.stages, MaxStages);
    for (int i = 0; i < MaxStages; ++i) {
        m_samplers[i] = TextureSampler(state.samplers[i]);
        // False also for a stage that reads its texture but has none bound; such a stage sees
        // white instead of a sample.
        m_stageSamples[i] = i < m_activeStages && m_samplers[i].HasTexture() && StageReadsTexture(state.stages, i);
        m_derivatives[i] = m_samplers[i].NeedsDerivatives();
        m_projected[i] = state.vertex.stages[i].projected;
    }
    // Decides which cascade ColorFrom runs: the compiled one in m_simple, or the general RunStages
    // over the state's own stages.
    m_simpleStages = CompileSimpleStages(state.stages, m_activeStages, m_simple);
    m_factor = Unpack(state.textureFactor);
    m_fogColor = Unpack(state.fog.color);
    // Specular is needed for the final addition or because a stage names it as an argument; either
    // is enough.
    m_readsSpecular = state.vertex.specularEnable || StagesRead(state.stages, m_activeStages, TextureArg::Specular);
    m_four = four;
    // The four-pixel cascade runs a bump stage as one that selects the current colour, which
    // is what RunStages does with it.
    StageConfig stages[MaxStages];
    // A copy is edited because the state itself must keep its bump operations: FourTexels and
    // StageTexel look there for the matrix and luminance terms.
    std::copy(state.stages, state.stages + MaxStages, stages);
    for (int i = 0; i < m_activeStages; ++i) {
        if (IsBump(stages[i].colorOp)) {
            stages[i].colorOp = TextureOp::SelectArg1;
            stages[i].colorArg1 = TextureArg::Current;
        }
    }
    SimpleStage fourStages[MaxStages];
    // When this is false, four pixels still fetch their texels together, but ShadeTogether then
    // runs ColorFrom on each of them.
    m_colorsFour = m_four && CompileSimpleStages(stages, m_activeStages, fourStages);
    m_fourOpCount = 0;
    if (m_colorsFour)
        CompileFourOps(fourStages);
    // Collects the varying slots that shading depends on. Diffuse is unconditional because both
    // cascades unpack it whatever the stages select.
    m_varyingsReadCount = 0;
    const auto reads = [&](int first, int count) {
        for (int k = 0; k < count; ++k)
            m_varyingsRead[m_varyingsReadCount++] = first + k;
    };
    reads(Varying::Diffuse, 4);
    if (m_readsSpecular)
        reads(Varying::Specular, 4);
    if (state.vertex.fogEnable)
        reads(Varying::Fog, 2);
    // A flat texture whose level of detail cannot matter reads s and t alone, unless q
    // divides them.
    for (int i = 0; i < m_activeStages; ++i) {
        const bool st = state.samplers[i].kind == TextureKind::Flat && !m_derivatives[i] && !m_projected[i];
        reads(Varying::TexCoord(i), st ? 2 : Varying::TexCoordComponents);
    }
    // Lists the stages where FourTexels has work, in ascending order. A stage that samples nothing
    // itself is still listed if its bump values move the next stage's coordinates.
    m_fourStepCount = 0;
    for (int i = 0; i < m_activeStages; ++i) {
        // True only if the next stage really samples, since otherwise nobody would use the
        // offsets. It also ensures that a sampling stage after a bump stage finds that stage as
        // the step just before its own.
        const bool bumpsNext = IsBump(state.stages[i].colorOp) && i + 1 < m_activeStages && m_stageSamples[i + 1];
        if (!m_stageSamples[i] && !bumpsNext)
            continue;
        const bool bumped = i > 0 && IsBump(state.stages[i - 1].colorOp);
        FourStep& step = m_fourSteps[m_fourStepCount++];
        step.stage = i;
        step.samples = m_stageSamples[i];
        step.bumped = bumped;
        step.luminance = bumped && state.stages[i - 1].colorOp == TextureOp::BumpEnvMapLuminance;
        step.bumpsNext = bumpsNext;
        step.nextLuminance = bumpsNext && state.stages[i].colorOp == TextureOp::BumpEnvMapLuminance;
        // The four-pixel cascade reads a bump stage's texel in alpha only: its colour passes
        // the current colour on.
        step.channels = m_colorsFour && IsBump(state.stages[i].colorOp) ? 0xFF000000u : TextureSampler::White;
    }
    // Table fog measures by depth unless it uses the eye distance, so it can need the depth even
    // with the depth test off.
    m_readsDepth =
        m_depthTest || (state.vertex.fogEnable && state.vertex.tableFog != FogMode::None && !state.fog.eyeDistance);
    // The alpha test has to be off too: it needs the colour's alpha to decide on depth and stencil
    // even when no channel is written.
    m_colorUnused = state.blend.writeMask == 0 && !state.alphaTest.enable;
    // Under these conditions the packed colour is already the word to store, so ShadeTogether can
    // skip ShadeWith and never read the target. Any new per-pixel test or blend must be added to
    // this condition.
    m_plainWrite = !m_depthTest && !m_stencilTest && !state.alphaTest.enable && !state.blend.enable &&
                   state.blend.writeMask == WriteAll &&
                   (colorFormat == D3DFMT_A8R8G8B8 || colorFormat == D3DFMT_X8R8G8B8);
}

// Flattens the stages into a list of lane operations for ColorsFour. A stage yields none, one or
// two: modulating colour by the texture while alpha selects the current alpha leaves a single
// operation on the colour lanes.
void PixelPipeline::CompileFourOps(const SimpleStage* stages)
{
    const auto same = [](const SimpleArg& a, const SimpleArg& b) {
        return a.reg == b.reg && a.complement == b.complement && a.replicate == b.replicate;
    };
    const auto plain = [](const SimpleArg& a) { return !a.complement && !a.replicate; };
    // A selection of the current colour changes nothing; in the alpha lanes replicating
    // alpha changes nothing either.
    const auto current = [](const SimpleArg& a, bool alpha) {
        return a.reg == TextureArg::Current && !a.complement && (alpha || !a.replicate);
    };
    for (int i = 0; i < m_activeStages; ++i) {
        const SimpleStage& st = stages[i];
        const auto op = [&](TextureOp o, const SimpleArg& a1, const SimpleArg& a2, FourOp::Lanes lanes) {
            FourOp f{o, a1, a2, lanes};
            // Rewritten so that ColorsFour needs just one selection case. Both arguments become
            // the selected one, so the ignored argument affects neither the plain flag nor the
            // texture test.
            if (o == TextureOp::SelectArg2)
                f = {TextureOp::SelectArg1, a2, a2, lanes};
            if (f.op == TextureOp::SelectArg1 && current(f.arg1, lanes == FourOp::Alpha))
                return;
            f.plain = plain(f.arg1) && plain(f.arg2);
            // A selection ignores its second argument, so a texture there must not cause a load.
            const bool readsTexture = f.arg1.reg == TextureArg::Texture ||
                                      (f.op != TextureOp::SelectArg1 && f.arg2.reg == TextureArg::Texture);
            if (readsTexture) {
                // The register keeps the stage's texel for the stage's second operation.
                const bool loaded = m_fourOpCount > 0 && m_fourOps[m_fourOpCount - 1].texture == i;
                // -1 means the texture register already holds this stage's texels. Only the last
                // emitted operation is checked, so if the colour operation was dropped as a no-op,
                // the alpha one does the load.
                f.texture = loaded ? -1 : i;
                // FourTexels writes nothing for a stage that does not sample, so its texel slot
                // must not be loaded; white replaces it.
                f.white = !(st.readsTexture && m_stageSamples[i]);
            }
            m_fourOps[m_fourOpCount++] = f;
        };
        const bool alphaOn = st.alphaOp != TextureOp::Disable;
        // Every operation works on each lane independently, so equal colour and alpha operations
        // with equal arguments can run once over all lanes, with no masking.
        if (alphaOn && st.alphaOp == st.colorOp && same(st.colorArg1, st.alphaArg1) &&
            same(st.colorArg2, st.alphaArg2)) {
            op(st.colorOp, st.colorArg1, st.colorArg2, FourOp::All);
            continue;
        }
        // With alpha disabled, no alpha operation follows and the current alpha passes through the
        // stage unchanged.
        op(st.colorOp, st.colorArg1, st.colorArg2, FourOp::Color);
        if (alphaOn)
            op(st.alphaOp, st.alphaArg1, st.alphaArg2, FourOp::Alpha);
    }
}

// Recovers a stage's coordinates and, if its sampler wants them, their screen derivatives.
// Otherwise dx and dy are left unwritten, so nobody may rely on them.
void PixelPipeline::StageCoords(const PixelInput& in, int stage, StageCoord& out) const
{
    const float w = 1.0f / in.invW;
    const int slot = Varying::TexCoord(stage);
    // A coordinate is a / q with a its premultiplied plane and q = 1/w; its derivative is
    // (da - (a / q) dq) / q.
    float* c = out.c;
    float* dx = out.dx;
    float* dy = out.dy;
    for (int k = 0; k < 4; ++k)
        c[k] = in.varyings[slot + k] * w;
    const bool derivatives = m_derivatives[stage];
    if (derivatives) {
        for (int k = 0; k < 4; ++k) {
            dx[k] = dy[k] = 0;
            // Inputs without derivative planes, such as those of lines and points, get zero
            // derivatives.
            if (in.varyingsDx) {
                dx[k] = (in.varyingsDx[slot + k] - c[k] * in.invWdx) * w;
                dy[k] = (in.varyingsDy[slot + k] - c[k] * in.invWdy) * w;
            }
        }
    }
    // Projected coordinates carry their divisor in q.
    if (m_projected[stage] && c[3] != 0) {
        const float inverse = 1.0f / c[3];
        // The coordinates are divided before the derivatives because the quotient rule below uses
        // the divided value. With s = 2, q = 4, ds = 1 and dq = 2, s becomes 0.5 and its
        // derivative (1 - 0.5 * 2) / 4 = 0. dx[3] and dy[3] stay as they are for all three turns.
        for (int k = 0; k < 3; ++k)
            c[k] *= inverse;
        if (derivatives) {
            for (int k = 0; k < 3; ++k) {
                dx[k] = (dx[k] - c[k] * dx[3]) * inverse;
                dy[k] = (dy[k] - c[k] * dy[3]) * inverse;
            }
        }
    }
}

// Under BumpEnvMapLuminance, the bump stage's luminance scales the next stage's colour.
std::uint32_t PixelPipeline::Luminance(const StageConfig& bump, const TextureSampler::Bump& d, std::uint32_t texel)
{
    // The clamp keeps the scale within 0..1, so luminance can darken a texel but not brighten it.
    // Alpha is left out of the scaling.
    const float l = std::clamp(d.luminance * bump.luminanceScale + bump.luminanceOffset, 0.0f, 1.0f);
    const int scale = ToByte(l * 255.0f);
    Rgba c = Unpack(texel);
    c.r = Mul255(c.r, scale);
    c.g = Mul255(c.g, scale);
    c.b = Mul255(c.b, scale);
    return Pack(c);
}

// Extracts lane i as a scalar input. The derivatives, facing and slope are shared by the four
// lanes. The result points into out, which must hold varyingCount floats and outlive it; a null
// out skips the copy for callers that read no varying.
PixelInput FourInput::Pixel(int i, float* out) const
{
    PixelInput p;
    p.invW = invW[i];
    p.depth = depth[i];
    p.invWdx = invWdx;
    p.invWdy = invWdy;
    p.varyingsDx = varyingsDx;
    p.varyingsDy = varyingsDy;
    p.backFacing = backFacing;
    p.depthSlope = depthSlope;
    if (!out)
        return p;
    for (int k = 0; k < varyingCount; ++k)
        out[k] = varyings[k][i];
    p.varyings = out;
    return p;
}

#if defined(__SSE2__)
// StageCoords' operations, four lanes at once. The derivatives are written only where the
// sampler reads them.
[[gnu::always_inline]] inline void PixelPipeline::FourCoords(const FourInput& in, const float* wLanes, int stage,
                                                             TextureSampler::Four& out) const
{
    const int slot = Varying::TexCoord(stage);
    const __m128 w = _mm_load_ps(wLanes);
    __m128 c[4];
    // The aligned loads need each varying's four lanes, and wLanes, on a 16-byte boundary.
    for (int k = 0; k < 4; ++k)
        c[k] = _mm_mul_ps(_mm_load_ps(in.varyings[slot + k]), w);
    const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f);
    __m128 dx[4] = {zero, zero, zero, zero}, dy[4] = {zero, zero, zero, zero};
    const bool derivatives = m_derivatives[stage] && in.varyingsDx;
    if (derivatives) {
        const __m128 qx = _mm_set1_ps(in.invWdx), qy = _mm_set1_ps(in.invWdy);
        for (int k = 0; k < 4; ++k) {
            dx[k] = _mm_mul_ps(_mm_sub_ps(_mm_set1_ps(in.varyingsDx[slot + k]), _mm_mul_ps(c[k], qx)), w);
            dy[k] = _mm_mul_ps(_mm_sub_ps(_mm_set1_ps(in.varyingsDy[slot + k]), _mm_mul_ps(c[k], qy)), w);
        }
    }
    if (m_projected[stage]) {
        // Division by a zero q gives infinities or NaNs in that lane; the mask discards them and
        // keeps the undivided value, as the scalar branch does.
        const __m128 divided = _mm_cmpneq_ps(c[3], zero);
        const auto select = [&](__m128 a, __m128 b) {
            return _mm_or_ps(_mm_and_ps(divided, a), _mm_andnot_ps(divided, b));
        };
        const __m128 inverse = _mm_div_ps(one, c[3]);
        // The order matters as in StageCoords: c[k] is divided first, then used for its own
        // derivatives. Stopping at k = 2 leaves the q derivatives intact for every turn.
        for (int k = 0; k < 3; ++k) {
            c[k] = select(_mm_mul_ps(c[k], inverse), c[k]);
            if (derivatives) {
                dx[k] = select(_mm_mul_ps(_mm_sub_ps(dx[k], _mm_mul_ps(c[k], dx[3])), inverse), dx[k]);
                dy[k] = select(_mm_mul_ps(_mm_sub_ps(dy[k], _mm_mul_ps(c[k], dy[3])), inverse), dy[k]);
            }
        }
    }
    for (int k = 0; k < 4; ++k)
        _mm_store_ps(out.c[k], c[k]);
    if (!derivatives)
        return;
    for (int k = 0; k < 4; ++k) {
        _mm_store_ps(out.dx[k], dx[k]);
        _mm_store_ps(out.dy[k], dy[k]);
    }
}
#endif

Rgba PixelPipeline::StageTexel(const PixelInput& in, int stage) const
{
    // Must agree with the four-pixel path, which also substitutes white for a stage that does not
    // sample.
    if (!m_stageSamples[stage])
        return Unpack(TextureSampler::White);
    StageCoord t;
    StageCoords(in, stage, t);
    const StageConfig* bump = stage > 0 ? &m_state->stages[stage - 1] : nullptr;
    if (!bump || !IsBump(bump->colorOp))
        return Unpack(m_samplers[stage].Sample(t.c, t.dx, t.dy));
    // The stage before bump-maps this one: its (du, dv) through its matrix offset these
    // coordinates, and its luminance, under BumpEnvMapLuminance, scales the colour.
    StageCoord b;
    // The bump texture is read at its own stage's unmoved coordinates, even if the stage before
    // that is a bump stage as well.
    StageCoords(in, stage - 1, b);
    const TextureSampler::Bump d = m_samplers[stage - 1].SampleBump(b.c, b.dx, b.dy);
    const auto& m = bump->bumpMatrix;
    // The offset is added after any projective divide. With a matrix of 0.5 on the diagonal and 0
    // elsewhere, du = 0.2 and dv = -0.1 move s by 0.1 and t by -0.05.
    t.c[0] += m[0][0] * d.du + m[1][0] * d.dv;
    t.c[1] += m[0][1] * d.du + m[1][1] * d.dv;
    const std::uint32_t texel = m_samplers[stage].Sample(t.c, t.dx, t.dy);
    return Unpack(bump->colorOp == TextureOp::BumpEnvMapLuminance ? Luminance(*bump, d, texel) : texel);
}

// The weight of the pixel's own colour: 255 is no fog, 0 is fog alone. Table fog uses distance and
// ignores vertexFog; without a table it is the reverse.
int FogFactor(const VertexState& fog, float vertexFog, float distance)
{
    if (fog.tableFog == FogMode::None)
        return ToByte(vertexFog * 255.0f);
    const float d = distance;
    float f = 1;
    switch (fog.tableFog) {
    case FogMode::Linear: {
        const float start = fog.fogStart, end = fog.fogEnd;
        // With start 10 and end 20, a distance of 12.5 gives 7.5 / 10 = 0.75. Equal start and end
        // would divide by zero, so the fog becomes a step at that distance.
        f = end != start ? (end - d) / (end - start) : (d < end ? 1.0f : 0.0f);
        break;
    }
    case FogMode::Exp:
        f = std::exp(-fog.fogDensity * d);
        break;
    default: {
        const float e = fog.fogDensity * d;
        // The minus binds to the first e, so this is exp(-(e * e)), not a positive exponent.
        f = std::exp(-e * e);
        break;
    }
    }
    return ToByte(std::clamp(f, 0.0f, 1.0f) * 255.0f);
}

// Mixes red, green and blue towards the fog colour and leaves alpha alone, so fog does not affect
// the alpha test or the source alpha.
void ApplyFog(Rgba& c, int factor, const Rgba& fogColor)
{
    if (factor == 255)
        return;
    const int g = 255 - factor;
    c.r = Mul255(c.r, factor) + Mul255(fogColor.r, g);
    c.g = Mul255(c.g, factor) + Mul255(fogColor.g, g);
    c.b = Mul255(c.b, factor) + Mul255(fogColor.b, g);
}

int PixelPipeline::FogFactor(const PixelInput& in) const
{
    if (!m_state->vertex.fogEnable)
        return 255;
    return FogFactor(1.0f / in.invW, in.varyings[Varying::Fog], in.varyings[Varying::FogDepth], in.depth);
}

// Takes the varyings still premultiplied by 1/w and undoes that with w; depth is used as given.
// Both the scalar path and ColorsFour come through here, which keeps their fog factors equal.
int PixelPipeline::FogFactor(float w, float vertexFog, float fogDepth, float depth) const
{
    const VertexState& fog = m_state->vertex;
    if (!fog.fogEnable)
        return 255;
    if (fog.tableFog == FogMode::None)
        return Raster::FogFactor(fog, vertexFog * w, 0);
    const float d = m_state->fog.eyeDistance ? fogDepth * w : depth;
    return Raster::FogFactor(fog, 0, d);
}

Rgba PixelPipeline::ShadeColor(const PixelInput& in) const
{
    return ColorFrom(in, [&](int stage) { return StageTexel(in, stage); });
}

#if defined(__SSE2__)
// ColorFrom over four pixels of simple stages, two pixels a register: the same integer
// operations on every channel, the diffuse and specular colours rounded as ColorAt does.
[[gnu::always_inline]] inline void PixelPipeline::ColorsFour(const FourInput& in, const float* wLanes,
                                                             const std::uint32_t (*texels)[4], std::uint32_t* out) const
{
    const __m128 w = _mm_load_ps(wLanes);
    // A colour varying (red, green, blue, alpha) as words, by ToByte: the four channels' bytes
    // packed plane by plane, then interleaved pixel by pixel.
    const auto colorWords = [&](int slot) {
        const auto channel = [&](int k) {
            // Adding 0.5 and truncating rounds to nearest; the saturating packs below then clamp
            // to 0..255.
            return _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(_mm_load_ps(in.varyings[slot + k]), w), _mm_set1_ps(0.5f)));
        };
        // The planes lie as four blues, four greens, four reds, four alphas. The first interleave
        // with the upper half pairs blue with red and green with alpha; the second yields blue,
        // green, red, alpha for each pixel.
        const __m128i planes =
            _mm_packus_epi16(_mm_packs_epi32(channel(2), channel(1)), _mm_packs_epi32(channel(0), channel(3)));
        const __m128i pairs = _mm_unpacklo_epi8(planes, _mm_srli_si128(planes, 8));
        return _mm_unpacklo_epi8(pairs, _mm_srli_si128(pairs, 8));
    };
    const __m128i full = _mm_set1_epi16(255);
    const Pairs white = {{_mm_set1_epi16(255), _mm_set1_epi16(255)}};
    // Indexed by TextureArg's selectors: diffuse, current, texture, factor, specular.
    Pairs regs[5];
    // The current colour starts as the diffuse one. The texture register has no value yet: the
    // first operation that reads it carries the load.
    regs[TextureArg::Diffuse] = regs[TextureArg::Current] = WidenPairs(colorWords(Varying::Diffuse));
    regs[TextureArg::TFactor] = WidenPairs(_mm_set1_epi32(static_cast<int>(m_state->textureFactor)));
    regs[TextureArg::Specular] = m_readsSpecular ? WidenPairs(colorWords(Varying::Specular)) : Pairs{};
    const auto arg = [&](const SimpleArg& a) {
        // Works on a copy, so a complement or replication does not alter the register for later
        // operations.
        Pairs v = regs[a.reg];
        for (__m128i& h : v.h) {
            if (a.complement)
                h = _mm_sub_epi16(full, h);
            if (a.replicate)
                h = ReplicateAlpha(h);
        }
        return v;
    };
    // The colour operation of a stage writes the colour lanes only and the alpha one reads
    // the alpha lanes only: run one after the other, they give what the stage gives.
    for (int n = 0; n < m_fourOpCount; ++n) {
        const FourOp& o = m_fourOps[n];
        if (o.texture >= 0) {
            regs[TextureArg::Texture] =
                o.white ? white : WidenPairs(_mm_loadu_si128(reinterpret_cast<const __m128i*>(texels[o.texture])));
        }
        Pairs x;
        if (o.op == TextureOp::SelectArg1)
            x = o.plain ? regs[o.arg1.reg] : arg(o.arg1);
        else if (o.plain)
            x = SimpleOpLanes(o.op, regs[o.arg1.reg], regs[o.arg2.reg]);
        else
            x = SimpleOpLanes(o.op, arg(o.arg1), arg(o.arg2));
        // AlphaOf takes alpha from its first argument and colour from its second, so swapping the
        // arguments is what selects the lanes that are written.
        Pairs& current = regs[TextureArg::Current];
        if (o.lanes == FourOp::All)
            current = x;
        else if (o.lanes == FourOp::Color)
            current = Each(current, x, AlphaOf);
        else
            current = Each(x, current, AlphaOf);
    }
    Pairs c = regs[TextureArg::Current];
    // Specular is added after the last stage and before fog, in the colour lanes only, as
    // ColorFrom does.
    if (m_state->vertex.specularEnable) {
        c = Each(c, regs[TextureArg::Specular],
                 [&](__m128i a, __m128i b) { return AlphaOf(a, _mm_min_epi16(_mm_add_epi16(a, b), full)); });
    }
    if (m_state->vertex.fogEnable) {
        // Each pixel's fog factor over its four channels, pixels 0 and 1, then 2 and 3.
        const auto factor = [&](int i) {
            return FogFactor(wLanes[i], in.varyings[Varying::Fog][i], in.varyings[Varying::FogDepth][i], in.depth[i]);
        };
        const __m128i f = _mm_setr_epi32(factor(0), factor(1), factor(2), factor(3));
        // Widens each factor over a whole pixel: the factors f0 to f3 become f0 f0 f1 f1 f2 f2 f3
        // f3, then four lanes of f0 and four of f1 in one half, f2 and f3 in the other.
        const __m128i pairs = _mm_unpacklo_epi16(_mm_packs_epi32(f, f), _mm_packs_epi32(f, f));
        const Pairs fog = {{_mm_unpacklo_epi32(pairs, pairs), _mm_unpackhi_epi32(pairs, pairs)}};
        const Pairs fogColor = WidenPairs(_mm_set1_epi32(static_cast<int>(m_state->fog.color)));
        // The weights add up to 255, so the sum of the two rounded products stays within a byte:
        // white under white fog gives f + (255 - f) = 255.
        const Pairs fogged =
            Each(Each(c, fog, Mul255Lanes),
                 Each(fogColor, fog, [&](__m128i a, __m128i g) { return Mul255Lanes(a, _mm_sub_epi16(full, g)); }),
                 [](__m128i a, __m128i b) { return _mm_add_epi16(a, b); });
        c = Each(c, fogged, AlphaOf);
    }
    // The lanes already hold 0..255, so the saturating pack only narrows them, keeping the pixels
    // in order 0 to 3.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(c.h[0], c.h[1]));
}
#endif

// The shared tail of the scalar and fallback paths. texel(stage) supplies the unpacked texel,
// either sampled on demand or taken from those already fetched for four pixels.
template <class TexelFn>
Rgba PixelPipeline::ColorFrom(const PixelInput& in, TexelFn&& texel) const
{
    const float w = 1.0f / in.invW;
    StageColors colors;
    colors.diffuse = ColorAt(in, Varying::Diffuse, w);
    if (m_readsSpecular)
        colors.specular = ColorAt(in, Varying::Specular, w);
    colors.factor = m_factor;
    Rgba c = m_simpleStages ? RunSimpleStages(m_simple, m_activeStages, colors, texel)
                            : RunStages(m_state->stages, m_activeStages, colors, texel);
    if (m_state->vertex.specularEnable) {
        c.r = std::min(255, c.r + colors.specular.r);
        c.g = std::min(255, c.g + colors.specular.g);
        c.b = std::min(255, c.b + colors.specular.b);
    }
    ApplyFog(c, FogFactor(in), m_fogColor);
    return c;
}

// Keep returns before touching memory. The reference is cut to the format's bits first, because
// Replace stores it unaltered; the write mask is applied when the result is stored.
void PixelPipeline::UpdateStencil(std::uint8_t* depthStencil, std::uint32_t value, StencilOp op) const
{
    if (op == StencilOp::Keep)
        return;
    const StencilState& s = m_state->stencil;
    const std::uint32_t next = ApplyStencilOp(op, value, s.reference & m_stencilMax, m_stencilMax);
    WriteStencil(m_depthFormat, depthStencil, next, s.writeMask);
}

[[gnu::flatten]] void PixelPipeline::Shade(const PixelInput& in, std::uint8_t* color, std::uint8_t* depthStencil) const
{
    ShadeWith(in, color, depthStencil, [&] { return ShadeColor(in); });
}

#if defined(__SSE2__)
// StageTexel at four pixels, stage by stage: a bump stage's (du, dv) and luminance, read
// where the stage's own coordinates fall, move and scale the next stage's texels.
[[gnu::always_inline]] inline void PixelPipeline::FourTexels(const FourInput& in, const float* w,
                                                             std::uint32_t (*texels)[4]) const
{
    // Carries the bump values of one step to the next, so the steps must run in ascending stage
    // order.
    TextureSampler::BumpFour bumps;
    // Derivatives start at 0; FourCoords writes them only for the samplers that read them.
    TextureSampler::Four at;
    for (int k = 0; k < 4; ++k) {
        _mm_store_ps(at.dx[k], _mm_setzero_ps());
        _mm_store_ps(at.dy[k], _mm_setzero_ps());
    }
    for (int n = 0; n < m_fourStepCount; ++n) {
        const FourStep& step = m_fourSteps[n];
        const int stage = step.stage;
        FourCoords(in, w, stage, at);
        const TextureSampler& sampler = m_samplers[stage];
        if (step.bumpsNext && !step.bumped) {
            // The texture filtered once for both.
            sampler.SampleWithBumpFour(at, step.samples ? texels[stage] : nullptr, bumps, step.nextLuminance,
                                       step.channels);
            continue;
        }
        // Kept apart from bumps, because a stage that is both bumped and a bump stage still needs
        // the previous values for its own offset and luminance below.
        TextureSampler::BumpFour next;
        if (step.bumpsNext) {
            // This stage's bump values, where its coordinates are before the last stage moves them.
            sampler.SampleWithBumpFour(at, nullptr, next, step.nextLuminance);
        }
        if (step.samples) {
            if (step.bumped) {
                // StageTexel's offsets, the same products and sums in every lane.
                const auto& m = m_state->stages[stage - 1].bumpMatrix;
                const __m128 du = _mm_load_ps(bumps.du), dv = _mm_load_ps(bumps.dv);
                for (int k = 0; k < 2; ++k) {
                    const __m128 offset =
                        _mm_add_ps(_mm_mul_ps(_mm_set1_ps(m[0][k]), du), _mm_mul_ps(_mm_set1_ps(m[1][k]), dv));
                    _mm_store_ps(at.c[k], _mm_add_ps(_mm_load_ps(at.c[k]), offset));
                }
            }
            sampler.SampleFour(at, texels[stage]);
            if (step.luminance) {
                const StageConfig& bump = m_state->stages[stage - 1];
                for (int i = 0; i < 4; ++i)
                    texels[stage][i] = Luminance(bump, bumps.At(i), texels[stage][i]);
            }
        }
        // Only now may the previous stage's values be replaced.
        if (step.bumpsNext)
            bumps = next;
    }
}

[[gnu::always_inline]] inline void PixelPipeline::ShadeTogether(const FourInput& in, const float* w, int count,
                                                                std::uint8_t* color, int colorStep,
                                                                std::uint8_t* depthStencil, int depthStep) const
{
    // Lanes past count repeat the last pixel; their texels are dropped.
    std::uint32_t texels[MaxStages][4];
    FourTexels(in, w, texels);
    if (m_colorsFour) {
        alignas(16) std::uint32_t colors[4];
        ColorsFour(in, w, texels, colors);
        if (m_plainWrite) {
            // Nothing tests or blends: the colours are the pixels.
            const std::uint32_t alpha = m_colorFormat == D3DFMT_X8R8G8B8 ? 0xFF000000u : 0;
            // Four adjacent 32-bit pixels go out in one store. With fewer, or with another step,
            // pixels are stored singly so that memory outside the count is untouched.
            if (count == 4 && colorStep == 4) {
                const __m128i words = _mm_or_si128(_mm_load_si128(reinterpret_cast<const __m128i*>(colors)),
                                                   _mm_set1_epi32(static_cast<int>(alpha)));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(color), words);
                return;
            }
            for (int i = 0; i < count; ++i)
                Store32(color + i * colorStep, colors[i] | alpha);
            return;
        }
        // The colour is known: the tests read no varying.
        for (int i = 0; i < count; ++i)
            ShadeWith(in.Pixel(i, nullptr), color + i * colorStep,
                      depthStencil ? depthStencil + i * depthStep : nullptr, [&] { return Unpack(colors[i]); });
        return;
    }
    for (int i = 0; i < count; ++i) {
        float varyings[Varying::Count];
        const PixelInput pixel = in.Pixel(i, varyings);
        // Serves the texels fetched above, so ColorFrom runs the cascade without sampling again.
        const auto texel = [&](int stage) {
            return Unpack(m_stageSamples[stage] ? texels[stage][i] : TextureSampler::White);
        };
        ShadeWith(pixel, color + i * colorStep, depthStencil ? depthStencil + i * depthStep : nullptr,
                  [&] { return ColorFrom(pixel, texel); });
    }
}
#endif

// Shades the first count lanes, with the target pointers advancing by the given byte steps.
// depthStencil may be null when there is no such target, and is then passed on as null rather than
// offset.
void PixelPipeline::ShadeFour(const FourInput& in, int count, std::uint8_t* color, int colorStep,
                              std::uint8_t* depthStencil, int depthStep) const
{
    // A stencil mask or a depth pass: no texel is fetched for a colour nobody reads.
    if (m_colorUnused) {
        for (int i = 0; i < count; ++i)
            ShadeWith(in.Pixel(i, nullptr), color + i * colorStep,
                      depthStencil ? depthStencil + i * depthStep : nullptr, [] { return Rgba{}; });
        return;
    }
#if defined(__SSE2__)
    if (m_four) {
        // One division gives w for all four lanes; coordinates, colours and fog share it.
        alignas(16) float w[4];
        _mm_store_ps(w, _mm_div_ps(_mm_set1_ps(1.0f), _mm_load_ps(in.invW)));
        ShadeTogether(in, w, count, color, colorStep, depthStencil, depthStep);
        return;
    }
#endif
    for (int i = 0; i < count; ++i) {
        float varyings[Varying::Count];
        Shade(in.Pixel(i, varyings), color + i * colorStep, depthStencil ? depthStencil + i * depthStep : nullptr);
    }
}

// Tests and writes one pixel. colorOf is called at most once, and only if the alpha test or a
// colour write needs it, so hidden pixels usually cost no texture fetch. depthStencil must be
// valid whenever the depth or stencil test is on.
template <class ColorFn>
void PixelPipeline::ShadeWith(const PixelInput& in, std::uint8_t* color, std::uint8_t* depthStencil,
                              ColorFn&& colorOf) const
{
    const DrawState& s = *m_state;
    std::uint32_t zq = 0;
    bool depthPass = true;
    if (m_depthTest) {
        // A w-buffer stores w as a fraction of the far distance: w = 25 with wFar = 100 gives
        // 0.25.
        float z = s.depth.wBuffer ? (1.0f / in.invW) / s.depth.wFar : in.depth;
        z += s.depth.bias + s.depth.slopeBias * in.depthSlope;
        // Quantized before comparing, so that both sides have the target's precision and an
        // equality test can match a depth written earlier.
        zq = QuantizeDepth(m_depthFormat, z);
        depthPass = Passes(s.depth.func, zq, ReadDepth(m_depthFormat, depthStencil));
    }
    const StencilFace& face = s.stencil.twoSided && in.backFacing ? s.stencil.back : s.stencil.front;
    std::uint32_t stencil = 0;
    bool stencilPass = true;
    if (m_stencilTest) {
        stencil = ReadStencil(m_depthFormat, depthStencil);
        const std::uint32_t mask = s.stencil.readMask;
        // The read mask applies to both sides: with mask 0x0F, a reference of 0x13 equals a stored
        // 0x23.
        stencilPass = Passes(face.func, s.stencil.reference & mask & m_stencilMax, stencil & mask);
    }
    const bool alphaTest = s.alphaTest.enable;
    const bool visible = depthPass && stencilPass;
    // Without an alpha test nothing of the colour decides what happens to a hidden pixel.
    if (!visible && !alphaTest) {
        if (m_stencilTest)
            UpdateStencil(depthStencil, stencil, stencilPass ? face.depthFail : face.fail);
        return;
    }
    const std::uint32_t mask = s.blend.writeMask;
    Rgba c;
    if (alphaTest || mask != 0) {
        c = colorOf();
        // A pixel that fails the alpha test leaves here, before the stencil and depth writes, so
        // it changes nothing at all. This is why the colour must be computed ahead of those
        // updates.
        if (alphaTest && !Passes(s.alphaTest.func, static_cast<std::uint32_t>(c.a), s.alphaTest.reference))
            return;
    }
    // A stencil failure takes precedence over a depth failure; pass needs both tests to succeed.
    // Hidden pixels get their update too, hence the visibility check comes after it.
    if (m_stencilTest)
        UpdateStencil(depthStencil, stencil, !stencilPass ? face.fail : (!depthPass ? face.depthFail : face.pass));
    if (!visible)
        return;
    // Depth is written only with the depth test on, since zq is not computed otherwise.
    if (m_depthTest && s.depth.write)
        WriteDepth(m_depthFormat, depthStencil, zq);
    if (mask == 0)
        return;
    std::uint32_t packed = Pack(c);
    // The old colour is read before the store because blending and a partial write mask both
    // combine with it.
    const std::uint32_t old = ReadColor(m_colorFormat, color);
    if (s.blend.enable)
        packed = Pack(Blend(s.blend, c, Unpack(old)));
    // Applied after blending, so masked channels keep their old value rather than a blended one.
    if (mask != WriteAll)
        packed = ApplyWriteMask(mask, packed, old);
    WriteColor(m_colorFormat, color, packed);
}

} // namespace Raster
