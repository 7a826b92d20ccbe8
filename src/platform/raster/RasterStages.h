#pragma once

// The texture-stage cascade on 0..255 channels: each enabled stage combines up to three
// arguments by its colour and alpha operations and writes the current or the temporary
// register; the first disabled stage ends the cascade, and what leaves it is the current
// register.
//
// A stage whose colour operation is BumpEnvMap or BumpEnvMapLuminance changes no colour: the
// colour that entered it goes on, while its alpha operation runs as on any stage. What it
// does to the next stage's texture happens where that texture is sampled (RasterPipeline).
// Premodulate outputs its first argument, and the next stage reads its current colour
// multiplied by that stage's own texture.

#include "platform/raster/RasterCombiner.h"

namespace Raster {

// The colours of one pixel that stages read besides their textures.
struct StageColors {
    Rgba diffuse;
    Rgba specular;
    Rgba factor;
};

// The alphas the Blend* operations weigh by.
struct StageWeights {
    int diffuse = 0, texture = 0, factor = 0, current = 0;
};

inline Rgba Complement(const Rgba& v) { return {255 - v.r, 255 - v.g, 255 - v.b, 255 - v.a}; }
inline Rgba Replicate(int a) { return {a, a, a, a}; }
inline Rgba Modulate(const Rgba& a, const Rgba& b)
{
    return {Mul255(a.r, b.r), Mul255(a.g, b.g), Mul255(a.b, b.b), Mul255(a.a, b.a)};
}

// One channel of an operation: x0..x2 are the channel of arguments 0..2, alpha1 the alpha
// of argument 1 (read by the operations that modulate by it).
inline int StageChannel(TextureOp op, int x0, int x1, int x2, int alpha1, const StageWeights& w)
{
    const auto blend = [&](int weight) { return Clamp255(Mul255(x1, weight) + Mul255(x2, 255 - weight)); };
    switch (op) {
    case TextureOp::SelectArg1:
    case TextureOp::Premodulate:
        return x1;
    case TextureOp::SelectArg2:
        return x2;
    case TextureOp::Modulate:
        return Mul255(x1, x2);
    case TextureOp::Modulate2x:
        return std::min(255, 2 * Mul255(x1, x2));
    case TextureOp::Modulate4x:
        return std::min(255, 4 * Mul255(x1, x2));
    case TextureOp::Add:
        return std::min(255, x1 + x2);
    case TextureOp::AddSigned:
        return Clamp255(x1 + x2 - 128);
    case TextureOp::AddSigned2x:
        return Clamp255(2 * (x1 + x2) - 255);
    case TextureOp::Subtract:
        return std::max(0, x1 - x2);
    case TextureOp::AddSmooth:
        return std::min(255, x1 + Mul255(x2, 255 - x1));
    case TextureOp::BlendDiffuseAlpha:
        return blend(w.diffuse);
    case TextureOp::BlendTextureAlpha:
        return blend(w.texture);
    case TextureOp::BlendFactorAlpha:
        return blend(w.factor);
    case TextureOp::BlendCurrentAlpha:
        return blend(w.current);
    case TextureOp::BlendTextureAlphaPM:
        return std::min(255, x1 + Mul255(x2, 255 - w.texture));
    case TextureOp::ModulateAlphaAddColor:
        return std::min(255, x1 + Mul255(alpha1, x2));
    case TextureOp::ModulateColorAddAlpha:
        return std::min(255, Mul255(x1, x2) + alpha1);
    case TextureOp::ModulateInvAlphaAddColor:
        return std::min(255, Mul255(255 - alpha1, x2) + x1);
    case TextureOp::ModulateInvColorAddAlpha:
        return std::min(255, Mul255(255 - x1, x2) + alpha1);
    case TextureOp::MultiplyAdd:
        return std::min(255, x0 + Mul255(x1, x2));
    case TextureOp::Lerp:
        return Clamp255(Mul255(x0, x1) + Mul255(255 - x0, x2));
    default:
        return x1;
    }
}

// 4 (a1 - 0.5) . (a2 - 0.5) over red, green and blue, saturated, as 0..255.
inline int DotProduct3(const Rgba& a, const Rgba& b)
{
    const int sum =
        (2 * a.r - 255) * (2 * b.r - 255) + (2 * a.g - 255) * (2 * b.g - 255) + (2 * a.b - 255) * (2 * b.b - 255);
    const int scaled = sum >= 0 ? (sum + 127) / 255 : -((-sum + 127) / 255);
    return Clamp255(scaled);
}

// The number of stages that run: those before the first disabled colour operation.
inline int ActiveStages(const StageConfig* stages, int count)
{
    int n = 0;
    while (n < count && stages[n].colorOp != TextureOp::Disable)
        ++n;
    return n;
}

// True when a stage reads its texture: through an argument, or by its blend weight, or
// because the stage before premodulates.
inline bool IsBump(TextureOp op) { return op == TextureOp::BumpEnvMap || op == TextureOp::BumpEnvMapLuminance; }

// At the first stage the current colour is the diffuse one.
inline bool IsDiffuse(std::uint32_t arg) { return arg == TextureArg::Diffuse || arg == TextureArg::Current; }

// The arguments of a first stage that multiplies the texture by the diffuse colour.
inline bool IsTextureAndDiffuse(std::uint32_t a, std::uint32_t b)
{
    return (a == TextureArg::Texture && IsDiffuse(b)) || (b == TextureArg::Texture && IsDiffuse(a));
}

// Whether any argument of the first count stages selects what (a TextureArg selector).
inline bool StagesRead(const StageConfig* stages, int count, std::uint32_t what)
{
    const auto is = [&](std::uint32_t arg) { return (arg & TextureArg::SelectMask) == what; };
    for (int i = 0; i < count; ++i) {
        const StageConfig& s = stages[i];
        if (is(s.colorArg0) || is(s.colorArg1) || is(s.colorArg2) || is(s.alphaArg0) || is(s.alphaArg1) ||
            is(s.alphaArg2))
            return true;
    }
    return false;
}

inline bool StageReadsTexture(const StageConfig* stages, int index)
{
    const StageConfig& s = stages[index];
    const auto reads = [](std::uint32_t arg) { return (arg & TextureArg::SelectMask) == TextureArg::Texture; };
    const auto three = [&](TextureOp op, std::uint32_t a0, std::uint32_t a1, std::uint32_t a2) {
        const bool zero = op == TextureOp::MultiplyAdd || op == TextureOp::Lerp;
        return reads(a1) || (op != TextureOp::SelectArg1 && reads(a2)) || (zero && reads(a0)) ||
               op == TextureOp::BlendTextureAlpha || op == TextureOp::BlendTextureAlphaPM;
    };
    const bool premodulated = index > 0 && stages[index - 1].colorOp == TextureOp::Premodulate;
    return premodulated || three(s.colorOp, s.colorArg0, s.colorArg1, s.colorArg2) ||
           (s.alphaOp != TextureOp::Disable && three(s.alphaOp, s.alphaArg0, s.alphaArg1, s.alphaArg2));
}

// Runs the first count stages; texture(i) gives stage i's texel, asked for only when the
// stage reads it.
template <class TextureFn>
Rgba RunStages(const StageConfig* stages, int count, const StageColors& in, TextureFn&& texture)
{
    Rgba current = in.diffuse;
    Rgba temp{};
    bool premodulate = false;
    for (int i = 0; i < count; ++i) {
        const StageConfig& s = stages[i];
        Rgba tex{255, 255, 255, 255};
        bool sampled = false;
        const auto textureColor = [&]() -> const Rgba& {
            if (!sampled) {
                tex = texture(i);
                sampled = true;
            }
            return tex;
        };
        const Rgba entering = premodulate ? Modulate(current, textureColor()) : current;
        const auto arg = [&](std::uint32_t a) {
            Rgba v;
            switch (a & TextureArg::SelectMask) {
            case TextureArg::Diffuse:
                v = in.diffuse;
                break;
            case TextureArg::Current:
                v = entering;
                break;
            case TextureArg::Texture:
                v = textureColor();
                break;
            case TextureArg::TFactor:
                v = in.factor;
                break;
            case TextureArg::Specular:
                v = in.specular;
                break;
            case TextureArg::Temp:
                v = temp;
                break;
            default:
                v = {255, 255, 255, 255};
                break;
            }
            if (a & TextureArg::Complement)
                v = Complement(v);
            if (a & TextureArg::AlphaReplicate)
                v = Replicate(v.a);
            return v;
        };
        const bool textureWeight =
            s.colorOp == TextureOp::BlendTextureAlpha || s.colorOp == TextureOp::BlendTextureAlphaPM ||
            s.alphaOp == TextureOp::BlendTextureAlpha || s.alphaOp == TextureOp::BlendTextureAlphaPM;
        StageWeights w{in.diffuse.a, textureWeight ? textureColor().a : 255, in.factor.a, entering.a};

        Rgba out;
        if (IsBump(s.colorOp)) {
            out = entering;
        } else if (s.colorOp == TextureOp::DotProduct3) {
            out = Replicate(DotProduct3(arg(s.colorArg1), arg(s.colorArg2)));
        } else {
            const Rgba c0 = arg(s.colorArg0), c1 = arg(s.colorArg1), c2 = arg(s.colorArg2);
            out.r = StageChannel(s.colorOp, c0.r, c1.r, c2.r, c1.a, w);
            out.g = StageChannel(s.colorOp, c0.g, c1.g, c2.g, c1.a, w);
            out.b = StageChannel(s.colorOp, c0.b, c1.b, c2.b, c1.a, w);
        }
        if (s.colorOp != TextureOp::DotProduct3) {
            // An alpha operation cannot be disabled under an enabled colour one: the alpha
            // entering the stage goes on.
            if (s.alphaOp == TextureOp::Disable) {
                out.a = entering.a;
            } else if (s.alphaOp == TextureOp::DotProduct3) {
                out.a = DotProduct3(arg(s.alphaArg1), arg(s.alphaArg2));
            } else {
                const int a1 = arg(s.alphaArg1).a;
                out.a = StageChannel(s.alphaOp, arg(s.alphaArg0).a, a1, arg(s.alphaArg2).a, a1, w);
            }
        }
        premodulate = s.colorOp == TextureOp::Premodulate;
        if ((s.result & TextureArg::SelectMask) == TextureArg::Temp) {
            temp = out;
            current = entering;
        } else {
            current = out;
        }
    }
    return current;
}

// The cascade as most draws configure it, decided once per draw: stages whose operations
// read only their first two arguments channel by channel (select, modulate, add, subtract),
// arguments among diffuse, current, texture, factor and specular, results to current.
// Each such stage keeps its operations as functions and its arguments as register indices,
// and gives what RunStages gives.
struct SimpleArg {
    std::uint8_t reg = 0; // TextureArg's selector, an index into the register file
    bool complement = false, replicate = false;
};

struct SimpleStage {
    TextureOp colorOp = TextureOp::SelectArg1;
    TextureOp alphaOp = TextureOp::Disable; // Disable: the entering alpha goes on
    SimpleArg colorArg1, colorArg2, alphaArg1, alphaArg2;
    bool readsTexture = false;
};

namespace SimpleOps {

template <TextureOp Op>
void Color(const Rgba& a, const Rgba& b, Rgba& out)
{
    const StageWeights w;
    out.r = StageChannel(Op, 0, a.r, b.r, a.a, w);
    out.g = StageChannel(Op, 0, a.g, b.g, a.a, w);
    out.b = StageChannel(Op, 0, a.b, b.b, a.a, w);
}

inline bool IsSimple(TextureOp op)
{
    switch (op) {
    case TextureOp::SelectArg1:
    case TextureOp::SelectArg2:
    case TextureOp::Modulate:
    case TextureOp::Modulate2x:
    case TextureOp::Modulate4x:
    case TextureOp::Add:
    case TextureOp::AddSigned:
    case TextureOp::AddSigned2x:
    case TextureOp::Subtract:
    case TextureOp::AddSmooth:
        return true;
    default:
        return false;
    }
}

// One switch a stage rather than one a channel: each case runs its operation's own code.
inline void ApplyColor(TextureOp op, const Rgba& a, const Rgba& b, Rgba& out)
{
    switch (op) {
    case TextureOp::SelectArg1:
        return Color<TextureOp::SelectArg1>(a, b, out);
    case TextureOp::SelectArg2:
        return Color<TextureOp::SelectArg2>(a, b, out);
    case TextureOp::Modulate:
        return Color<TextureOp::Modulate>(a, b, out);
    case TextureOp::Modulate2x:
        return Color<TextureOp::Modulate2x>(a, b, out);
    case TextureOp::Modulate4x:
        return Color<TextureOp::Modulate4x>(a, b, out);
    case TextureOp::Add:
        return Color<TextureOp::Add>(a, b, out);
    case TextureOp::AddSigned:
        return Color<TextureOp::AddSigned>(a, b, out);
    case TextureOp::AddSigned2x:
        return Color<TextureOp::AddSigned2x>(a, b, out);
    case TextureOp::Subtract:
        return Color<TextureOp::Subtract>(a, b, out);
    default:
        return Color<TextureOp::AddSmooth>(a, b, out);
    }
}

} // namespace SimpleOps

// Fills out[0..count) and returns true when every stage of the first count is simple.
inline bool CompileSimpleStages(const StageConfig* stages, int count, SimpleStage* out)
{
    const auto argument = [](std::uint32_t a, SimpleArg& to) {
        const std::uint32_t reg = a & TextureArg::SelectMask;
        if (reg >= TextureArg::Temp ||
            (a & ~(TextureArg::SelectMask | TextureArg::Complement | TextureArg::AlphaReplicate)) != 0)
            return false;
        to = {static_cast<std::uint8_t>(reg), (a & TextureArg::Complement) != 0, (a & TextureArg::AlphaReplicate) != 0};
        return true;
    };
    const auto texture = [](const SimpleArg& a) { return a.reg == TextureArg::Texture; };
    for (int i = 0; i < count; ++i) {
        const StageConfig& s = stages[i];
        SimpleStage& o = out[i];
        const bool alpha = s.alphaOp != TextureOp::Disable;
        if (!SimpleOps::IsSimple(s.colorOp) || (alpha && !SimpleOps::IsSimple(s.alphaOp)) ||
            (s.result & TextureArg::SelectMask) == TextureArg::Temp)
            return false;
        if (!argument(s.colorArg1, o.colorArg1) || !argument(s.colorArg2, o.colorArg2) ||
            !argument(s.alphaArg1, o.alphaArg1) || !argument(s.alphaArg2, o.alphaArg2))
            return false;
        o.colorOp = s.colorOp;
        o.alphaOp = s.alphaOp;
        o.readsTexture =
            texture(o.colorArg1) || (s.colorOp != TextureOp::SelectArg1 && texture(o.colorArg2)) ||
            (alpha && (texture(o.alphaArg1) || (s.alphaOp != TextureOp::SelectArg1 && texture(o.alphaArg2))));
    }
    return true;
}

// Runs compiled simple stages; texture(i) gives stage i's texel.
template <class TextureFn>
Rgba RunSimpleStages(const SimpleStage* stages, int count, const StageColors& in, TextureFn&& texture)
{
    // Indexed by TextureArg's selectors: diffuse, current, texture, factor, specular.
    Rgba regs[5] = {in.diffuse, in.diffuse, {255, 255, 255, 255}, in.factor, in.specular};
    const auto arg = [&](const SimpleArg& a) {
        Rgba v = regs[a.reg];
        if (a.complement)
            v = Complement(v);
        if (a.replicate)
            v = Replicate(v.a);
        return v;
    };
    for (int i = 0; i < count; ++i) {
        const SimpleStage& s = stages[i];
        regs[TextureArg::Texture] = s.readsTexture ? texture(i) : Rgba{255, 255, 255, 255};
        Rgba out;
        SimpleOps::ApplyColor(s.colorOp, arg(s.colorArg1), arg(s.colorArg2), out);
        out.a = s.alphaOp == TextureOp::Disable
                    ? regs[TextureArg::Current].a
                    : StageChannel(s.alphaOp, 0, arg(s.alphaArg1).a, arg(s.alphaArg2).a, 0, StageWeights{});
        regs[TextureArg::Current] = out;
    }
    return regs[TextureArg::Current];
}

} // namespace Raster
