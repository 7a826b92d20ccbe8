/*
 * Decides whether a draw's state fits one of the prebuilt span kernels and picks that kernel.
 * SelectFastSpan runs the state through a chain of checks; each either settles one part of the
 * choice, such as the combine, the blend or the target, or ends the search with null. What is left
 * is a SpanKind, which the family chosen by combine, filter and instruction set turns into a
 * function. The stage, stencil and texture checks also build without SSE2, where the selection
 * itself has nothing to offer and answers null.
 */
#include "platform/raster/RasterSpans.h"
#include "platform/raster/RasterSpanFamilies.h"
#include "platform/raster/RasterStages.h"

namespace Raster {

// Describes the stage as masks over four 16-bit lanes, blue lowest and alpha highest. Colour
// Modulate of Texture and Current with alpha disabled gives modulate 0x0000FFFFFFFFFFFF and
// texture 0, so alpha passes through. When the answer is false, out may be partly filled and must
// not be used.
bool FindSecondStage(const StageConfig& stage, SpanSecondStage& out)
{
    // The channels of one choice: blue, green and red, or alpha.
    constexpr std::uint64_t Colour = 0x0000FFFFFFFFFFFFull, Alpha = 0xFFFF000000000000ull;
    const auto choose = [&](TextureOp op, std::uint32_t arg1, std::uint32_t arg2, std::uint64_t channels) {
        const auto texture = [](std::uint32_t a) { return (a & ~TextureArg::Complement) == TextureArg::Texture; };
        const auto current = [](std::uint32_t a) { return a == TextureArg::Current; };
        // The channels keep the current value, so no mask is set and the stage is still
        // acceptable.
        if (op == TextureOp::Disable || (op == TextureOp::SelectArg1 && current(arg1)) ||
            (op == TextureOp::SelectArg2 && current(arg2)))
            return true;
        const std::uint32_t read = op == TextureOp::SelectArg2 ? arg2 : arg1;
        if ((op == TextureOp::SelectArg1 || op == TextureOp::SelectArg2) && texture(read)) {
            out.texture |= channels;
        } else if (op == TextureOp::Modulate && texture(arg1) && current(arg2)) {
            out.modulate |= channels;
        } else if (op == TextureOp::Modulate && texture(arg2) && current(arg1)) {
            out.modulate |= channels;
            // Moves the texture argument into arg1, where the complement test below looks for it.
            arg1 = arg2;
        } else {
            return false;
        }
        // Only the low byte of a lane is marked, as a channel value has eight bits: a complemented
        // colour texture gives 0x000000FF00FF00FF.
        if (op != TextureOp::SelectArg2 && (arg1 & TextureArg::Complement))
            out.complement |= channels & 0x00FF00FF00FF00FFull;
        if (op == TextureOp::SelectArg2 && (arg2 & TextureArg::Complement))
            out.complement |= channels & 0x00FF00FF00FF00FFull;
        return true;
    };
    out = {};
    if (stage.colorOp == TextureOp::Disable || (stage.result & TextureArg::SelectMask) == TextureArg::Temp)
        return false;
    // A stage that passes both colour and alpha through sets no mask and is refused here.
    return choose(stage.colorOp, stage.colorArg1, stage.colorArg2, Colour) &&
           choose(stage.alphaOp, stage.alphaArg1, stage.alphaArg2, Alpha) && (out.modulate | out.texture) != 0;
}

// True means the kernels can honour the stencil state, with out naming the comparison they must
// make; None also covers an enabled test that cannot reject a pixel. False rules the kernels out.
bool KernelStencil(const DrawState& state, SpanStencil& out)
{
    out = SpanStencil::None;
    const StencilState& s = state.stencil;
    if (!s.enable)
        return true;
    const auto keeps = [](const StencilFace& f) {
        return f.fail == StencilOp::Keep && f.depthFail == StencilOp::Keep && f.pass == StencilOp::Keep;
    };
    // The stencil may only be read, and one comparison must serve both faces, so a two-sided state
    // passes only when front and back compare alike.
    if (!state.depth.enable || state.depthTarget.format != D3DFMT_D24S8 || !keeps(s.front) ||
        (s.twoSided && (!keeps(s.back) || s.back.func != s.front.func)))
        return false;
    switch (s.front.func) {
    case Compare::Always:
        return true;
    case Compare::Equal:
        out = SpanStencil::Equal;
        return true;
    case Compare::NotEqual:
        out = SpanStencil::NotEqual;
        return true;
    case Compare::Never:
        out = SpanStencil::Never;
        return true;
    default:
        return false;
    }
}

// Pitch and height must fit a signed 16-bit value, and rows must run forward in memory. At four
// bytes a texel, a pitch below 32768 holds at most 8191 texels a row.
bool KernelReads(const PixelView* texture)
{
    return texture && (texture->format == D3DFMT_A8R8G8B8 || texture->format == D3DFMT_X8R8G8B8) &&
           texture->pitch > 0 && texture->pitch < 32768 && texture->height < 32768;
}

#if defined(__SSE2__)

namespace {

// What the first stage computes, when it is one the kernels know.
bool FindCombine(const StageConfig& stage, bool textured, SpanCombine& combine)
{
    if (stage.colorOp == TextureOp::Modulate && stage.alphaOp == TextureOp::Modulate &&
        IsTextureAndDiffuse(stage.colorArg1, stage.colorArg2) &&
        IsTextureAndDiffuse(stage.alphaArg1, stage.alphaArg2)) {
        // Without a texture the stage modulates by white.
        combine = textured ? SpanCombine::Modulate : SpanCombine::Diffuse;
        return true;
    }
    if (stage.colorOp == TextureOp::Modulate && IsTextureAndDiffuse(stage.colorArg1, stage.colorArg2) &&
        stage.alphaOp == TextureOp::SelectArg1 && stage.alphaArg1 == TextureArg::Texture) {
        // The alpha comes from the texture itself, so an untextured draw cannot fall back to
        // Diffuse as it does above.
        combine = SpanCombine::ModulateColor;
        return textured;
    }
    if (stage.colorOp == TextureOp::SelectArg1 && stage.alphaOp == TextureOp::SelectArg1 &&
        stage.colorArg1 == TextureArg::Texture && stage.alphaArg1 == TextureArg::Texture) {
        combine = SpanCombine::Texture;
        return textured;
    }
    const bool alphaDiffuse =
        stage.alphaOp == TextureOp::Disable || (stage.alphaOp == TextureOp::SelectArg1 && IsDiffuse(stage.alphaArg1));
    // A disabled colour operation ends the stage whatever its alpha operation says, so
    // alphaDiffuse matters only for SelectArg1.
    if (stage.colorOp == TextureOp::Disable ||
        (stage.colorOp == TextureOp::SelectArg1 && IsDiffuse(stage.colorArg1) && alphaDiffuse)) {
        combine = SpanCombine::Diffuse;
        return true;
    }
    return false;
}

// Every blend accepted here keeps the target scaled by one minus the source alpha; the source
// factor alone tells the kinds apart. With Dim, a source alpha of 128 takes a target channel of
// 200 to about 200 * 127 / 255, or 100.
bool FindOver(const BlendState& blend, SpanOver& over)
{
    over = SpanOver::Opaque;
    if (!blend.enable)
        return true;
    if (blend.op != BlendOp::Add || blend.destination != BlendFactor::InvSrcAlpha)
        return false;
    if (blend.source == BlendFactor::SrcAlpha)
        over = SpanOver::Alpha;
    else if (blend.source == BlendFactor::One)
        over = SpanOver::Premultiplied;
    else if (blend.source == BlendFactor::Zero)
        over = SpanOver::Dim;
    else
        return false;
    return true;
}

// The 15-bit formats WriteColor can also write have no kernel and are refused.
bool FindTarget(D3DFORMAT format, SpanTarget& target)
{
    switch (format) {
    case D3DFMT_X8R8G8B8:
        target = SpanTarget::X8R8G8B8;
        return true;
    case D3DFMT_A8R8G8B8:
        target = SpanTarget::A8R8G8B8;
        return true;
    case D3DFMT_R5G6B5:
        target = SpanTarget::R5G6B5;
        return true;
    default:
        return false;
    }
}

// One instruction set's families; those of bilinear sampling without extras, then with them.
struct Families {
    SpanFamilyFn diffuse, pointModulate, pointModulateColor, pointTexture;
    SpanFamilyFn linearModulate[2], linearModulateColor[2], linearTexture[2];
};

// The initialisers are matched to the fields by position and all have the same type, so a swapped
// pair would compile and pick the wrong kernels. In each pair the entry without extras comes
// first.
constexpr Families Sse2Families{Sse2::DiffuseSpans,
                                Sse2::PointModulateSpans,
                                Sse2::PointModulateColorSpans,
                                Sse2::PointTextureSpans,
                                {Sse2::LinearModulateSpans, Sse2::LinearModulateExtrasSpans},
                                {Sse2::LinearModulateColorSpans, Sse2::LinearModulateColorExtrasSpans},
                                {Sse2::LinearTextureSpans, Sse2::LinearTextureExtrasSpans}};
constexpr Families Avx2Families{Avx2::DiffuseSpans,
                                Avx2::PointModulateSpans,
                                Avx2::PointModulateColorSpans,
                                Avx2::PointTextureSpans,
                                {Avx2::LinearModulateSpans, Avx2::LinearModulateExtrasSpans},
                                {Avx2::LinearModulateColorSpans, Avx2::LinearModulateColorExtrasSpans},
                                {Avx2::LinearTextureSpans, Avx2::LinearTextureExtrasSpans}};

} // namespace

// Asks FindCombine as if a texture were bound; combine is read only after it succeeds, since a
// failure can leave it unset.
bool SpanBlendsLevels(const DrawState& state, Filter filter)
{
    SpanCombine combine;
    return filter == Filter::Linear && FindCombine(state.stages[0], true, combine) &&
           (combine == SpanCombine::Modulate || combine == SpanCombine::ModulateColor);
}

// Returns null when any part of the state is beyond the kernels, so the caller must be ready to
// draw without one.
FastSpanFn SelectFastSpan(const DrawState& state, bool textured, bool depth, Filter filter, SpanIsa isa)
{
    SpanCombine combine;
    SpanKind kind;
    if (!FindCombine(state.stages[0], textured, combine) || !FindOver(state.blend, kind.over) ||
        !FindTarget(state.color.format, kind.target))
        return nullptr;
    // An alpha test that always passes rejects nothing, so it counts as switched off.
    if (state.blend.writeMask != WriteAll || (state.alphaTest.enable && state.alphaTest.func != Compare::Always))
        return nullptr;
    // Both formats keep depth in the upper 24 bits of a 32-bit pixel. The comparison and format
    // don't matter when depth is false.
    if (depth && (state.depth.func != Compare::LessEqual ||
                  (state.depthTarget.format != D3DFMT_D24S8 && state.depthTarget.format != D3DFMT_D24X8)))
        return nullptr;
    // Only the yes or no is used here; the comparison found is dropped, as are the second stage's
    // masks below.
    SpanStencil stencil;
    if (!KernelStencil(state, stencil))
        return nullptr;
    // Diffuse samples nothing, and an untextured Modulate has already become Diffuse, so a null
    // texture is no obstacle there.
    if (combine != SpanCombine::Diffuse && !KernelReads(state.samplers[0].texture))
        return nullptr;
    const int stages = ActiveStages(state.stages, 3);
    const bool two = stages == 2;
    SpanSecondStage second;
    if (stages > 2 || (two && (!FindSecondStage(state.stages[1], second) || !KernelReads(state.samplers[1].texture))))
        return nullptr;
    kind.depth = depth;
    // Only the kernels with extras are built for the shadow blend: a one-stage, unfogged
    // shadow runs them with both extras off, a test a group.
    kind.extras = two || state.vertex.fogEnable || kind.over == SpanOver::Dim;
    // The processor is asked once, on the first call to get this far; a caller passing anything
    // but Widest still gets the SSE2 families.
    static const bool avx2 = __builtin_cpu_supports("avx2");
    const Families& families = avx2 && isa == SpanIsa::Widest ? Avx2Families : Sse2Families;
    const bool linear = filter == Filter::Linear;
    const int extras = kind.extras ? 1 : 0;
    switch (combine) {
    case SpanCombine::Diffuse:
        return families.diffuse(kind);
    case SpanCombine::Modulate:
        // The bilinear families are split by extras and need the index; the point and diffuse ones
        // read kind.extras themselves.
        return linear ? families.linearModulate[extras](kind) : families.pointModulate(kind);
    case SpanCombine::ModulateColor:
        return linear ? families.linearModulateColor[extras](kind) : families.pointModulateColor(kind);
    case SpanCombine::Texture:
        return linear ? families.linearTexture[extras](kind) : families.pointTexture(kind);
    }
    return nullptr;
}

#else

bool SpanBlendsLevels(const DrawState&, Filter) { return false; }

FastSpanFn SelectFastSpan(const DrawState&, bool, bool, Filter, SpanIsa) { return nullptr; }

#endif

} // namespace Raster
