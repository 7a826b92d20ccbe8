#include "platform/raster/DrawRewrite.h"

#include "platform/raster/RasterSpans.h"
#include "platform/raster/RasterStages.h"
#include "platform/raster/RasterVaryings.h"

#include <algorithm>
#include <cmath>

namespace Raster {

namespace {

bool IsTextureAnd(std::uint32_t a, std::uint32_t b, std::uint32_t other)
{
    return (a == TextureArg::Texture && b == other) || (b == TextureArg::Texture && a == other);
}

// Stage 0 is the only one, modulates its texture's alpha by the factor and writes the
// current colour: what both factor rewrites ask before they look at its colour.
bool OnlyStageModulatesAlphaByFactor(const DrawState& s)
{
    const StageConfig& stage = s.stages[0];
    return ActiveStages(s.stages, MaxStages) == 1 && stage.alphaOp == TextureOp::Modulate &&
           IsTextureAnd(stage.alphaArg1, stage.alphaArg2, TextureArg::TFactor) &&
           (stage.result & TextureArg::SelectMask) == TextureArg::Current;
}

// Stage 0, the only one, modulates its texture by the factor in colour and alpha.
bool ModulatesByFactor(const DrawState& s)
{
    const StageConfig& stage = s.stages[0];
    return OnlyStageModulatesAlphaByFactor(s) && stage.colorOp == TextureOp::Modulate &&
           IsTextureAnd(stage.colorArg1, stage.colorArg2, TextureArg::TFactor);
}

// Stage 0, the only one, selects its texture's colour and modulates its alpha by the factor.
bool ModulatesAlphaByFactor(const DrawState& s)
{
    const StageConfig& stage = s.stages[0];
    const bool selectsTexture = (stage.colorOp == TextureOp::SelectArg1 && stage.colorArg1 == TextureArg::Texture) ||
                                (stage.colorOp == TextureOp::SelectArg2 && stage.colorArg2 == TextureArg::Texture);
    return OnlyStageModulatesAlphaByFactor(s) && selectsTexture;
}

// Stage 0 as a second stage: the diffuse colour it reads is then the current one.
StageConfig AsSecondStage(StageConfig stage)
{
    for (std::uint32_t* arg :
         {&stage.colorArg0, &stage.colorArg1, &stage.colorArg2, &stage.alphaArg0, &stage.alphaArg1, &stage.alphaArg2}) {
        if ((*arg & TextureArg::SelectMask) == TextureArg::Diffuse)
            *arg = (*arg & ~TextureArg::SelectMask) | TextureArg::Current;
    }
    return stage;
}

// Stage 0, the only one, projected over a flat texture of one level, filtered alike both
// ways, in an operation a second stage of the kernels runs.
bool ProjectedFirstStage(const DrawState& s)
{
    const SamplerConfig& sampler = s.samplers[0];
    const bool mipmapped = sampler.mipFilter != Filter::None && sampler.levelCount > 1;
    SpanSecondStage second;
    return ActiveStages(s.stages, MaxStages) == 1 && s.vertex.stages[0].projected &&
           sampler.kind == TextureKind::Flat && !mipmapped && sampler.maxMipLevel == 0 &&
           sampler.minFilter == sampler.magFilter && KernelReads(sampler.texture) &&
           FindSecondStage(AsSecondStage(s.stages[0]), second);
}

} // namespace

DrawRewrite FindDrawRewrite(const DrawState& state)
{
    if (ModulatesByFactor(state))
        return DrawRewrite::FactorAsDiffuse;
    if (ModulatesAlphaByFactor(state))
        return DrawRewrite::FactorAlphaAsDiffuse;
    if (ProjectedFirstStage(state))
        return DrawRewrite::ProjectedAsSecondStage;
    return DrawRewrite::None;
}

std::optional<std::uint32_t> FactorDiffuse(const DrawState& state, DrawRewrite rewrite)
{
    if (rewrite == DrawRewrite::FactorAsDiffuse)
        return state.textureFactor;
    if (rewrite == DrawRewrite::FactorAlphaAsDiffuse)
        return state.textureFactor | 0x00FFFFFFu;
    return std::nullopt;
}

DrawState Rewritten(const DrawState& state, DrawRewrite rewrite)
{
    DrawState s = state;
    StageConfig& first = s.stages[0];
    if (rewrite == DrawRewrite::FactorAlphaAsDiffuse) {
        first.colorOp = TextureOp::Modulate;
        first.colorArg1 = TextureArg::Texture;
        first.colorArg2 = TextureArg::Diffuse;
    }
    if (rewrite == DrawRewrite::FactorAsDiffuse || rewrite == DrawRewrite::FactorAlphaAsDiffuse) {
        for (std::uint32_t* arg : {&first.colorArg1, &first.colorArg2, &first.alphaArg1, &first.alphaArg2}) {
            if (*arg == TextureArg::TFactor)
                *arg = TextureArg::Diffuse;
        }
        return s;
    }
    if (rewrite != DrawRewrite::ProjectedAsSecondStage)
        return s;
    s.stages[1] = AsSecondStage(first);
    s.samplers[1] = s.samplers[0];
    s.vertex.stages[1] = s.vertex.stages[0];
    s.vertex.stageCount = std::max(s.vertex.stageCount, 2);
    first.colorOp = TextureOp::SelectArg1;
    first.colorArg1 = TextureArg::Diffuse;
    first.alphaOp = TextureOp::SelectArg1;
    first.alphaArg1 = TextureArg::Diffuse;
    s.stages[2].colorOp = TextureOp::Disable;
    return s;
}

bool FactorFits(const std::vector<ClipVertex>& vertices)
{
    float lowest = HUGE_VALF, highest = 0;
    for (const ClipVertex& v : vertices) {
        if (!(v.w > 0) || !std::isfinite(v.w))
            return false;
        lowest = std::min(lowest, v.w);
        highest = std::max(highest, v.w);
    }
    return highest <= lowest * 256.0f;
}

void SetDiffuse(std::vector<ClipVertex>& vertices, std::uint32_t factor)
{
    // Red, green, blue, alpha, each 0..255, as the vertex stage leaves them.
    const float color[4] = {static_cast<float>((factor >> 16) & 255), static_cast<float>((factor >> 8) & 255),
                            static_cast<float>(factor & 255), static_cast<float>(factor >> 24)};
    for (ClipVertex& v : vertices)
        std::copy(color, color + 4, v.varyings.begin() + Varying::Diffuse);
}

} // namespace Raster
