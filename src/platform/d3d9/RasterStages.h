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

#include "platform/d3d9/RasterCombiner.h"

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
    const int sum = (2 * a.r - 255) * (2 * b.r - 255) + (2 * a.g - 255) * (2 * b.g - 255) +
                    (2 * a.b - 255) * (2 * b.b - 255);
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

inline bool StageReadsTexture(const StageConfig* stages, int index)
{
    const StageConfig& s = stages[index];
    const auto reads = [](std::uint32_t arg) { return (arg & TextureArg::SELECT_MASK) == TextureArg::TEXTURE; };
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
            switch (a & TextureArg::SELECT_MASK) {
            case TextureArg::DIFFUSE:
                v = in.diffuse;
                break;
            case TextureArg::CURRENT:
                v = entering;
                break;
            case TextureArg::TEXTURE:
                v = textureColor();
                break;
            case TextureArg::TFACTOR:
                v = in.factor;
                break;
            case TextureArg::SPECULAR:
                v = in.specular;
                break;
            case TextureArg::TEMP:
                v = temp;
                break;
            default:
                v = {255, 255, 255, 255};
                break;
            }
            if (a & TextureArg::COMPLEMENT)
                v = Complement(v);
            if (a & TextureArg::ALPHA_REPLICATE)
                v = Replicate(v.a);
            return v;
        };
        const bool textureWeight = s.colorOp == TextureOp::BlendTextureAlpha ||
                                   s.colorOp == TextureOp::BlendTextureAlphaPM ||
                                   s.alphaOp == TextureOp::BlendTextureAlpha ||
                                   s.alphaOp == TextureOp::BlendTextureAlphaPM;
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
        if ((s.result & TextureArg::SELECT_MASK) == TextureArg::TEMP) {
            temp = out;
            current = entering;
        } else {
            current = out;
        }
    }
    return current;
}

} // namespace Raster
