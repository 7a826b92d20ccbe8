#include "platform/raster/RasterPipeline.h"

#include "platform/raster/RasterPixels.h"
#include "platform/raster/RasterStages.h"
#include "platform/raster/RasterVaryings.h"

#include <algorithm>
#include <cmath>

namespace Raster {

namespace {

// A colour varying (0..255 channels, premultiplied by 1/w) at the pixel.
Rgba ColorAt(const PixelInput& in, int slot, float w)
{
    const float* c = in.varyings + slot;
    return {ToByte(c[0] * w), ToByte(c[1] * w), ToByte(c[2] * w), ToByte(c[3] * w)};
}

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

} // namespace

void PixelPipeline::Prepare(const DrawState& state, D3DFORMAT colorFormat, D3DFORMAT depthFormat)
{
    state_ = &state;
    colorFormat_ = colorFormat;
    depthFormat_ = depthFormat;
    const bool hasDepth = IsDepthTarget(depthFormat);
    depthTest_ = hasDepth && state.depth.enable;
    stencilTest_ = hasDepth && state.stencil.enable;
    stencilMax_ = (1u << StencilBits(depthFormat)) - 1;
    activeStages_ = ActiveStages(state.stages, MAX_STAGES);
    for (int i = 0; i < MAX_STAGES; ++i) {
        samplers_[i] = TextureSampler(state.samplers[i]);
        stageSamples_[i] = i < activeStages_ && samplers_[i].HasTexture() && StageReadsTexture(state.stages, i);
        derivatives_[i] = samplers_[i].NeedsDerivatives();
        projected_[i] = state.vertex.stages[i].projected;
    }
    simpleStages_ = CompileSimpleStages(state.stages, activeStages_, simple_);
    factor_ = Unpack(state.textureFactor);
    fogColor_ = Unpack(state.fog.color);
    readsSpecular_ = state.vertex.specularEnable || StagesRead(state.stages, activeStages_, TextureArg::SPECULAR);
}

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
    const bool derivatives = derivatives_[stage];
    if (derivatives) {
        for (int k = 0; k < 4; ++k) {
            dx[k] = dy[k] = 0;
            if (in.varyingsDx) {
                dx[k] = (in.varyingsDx[slot + k] - c[k] * in.invWdx) * w;
                dy[k] = (in.varyingsDy[slot + k] - c[k] * in.invWdy) * w;
            }
        }
    }
    // Projected coordinates carry their divisor in q.
    if (projected_[stage] && c[3] != 0) {
        const float inverse = 1.0f / c[3];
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

Rgba PixelPipeline::StageTexel(const PixelInput& in, int stage) const
{
    if (!stageSamples_[stage])
        return Unpack(TextureSampler::WHITE);
    StageCoord t;
    StageCoords(in, stage, t);
    const StageConfig* bump = stage > 0 ? &state_->stages[stage - 1] : nullptr;
    if (!bump || !IsBump(bump->colorOp))
        return Unpack(samplers_[stage].Sample(t.c, t.dx, t.dy));
    // The stage before bump-maps this one: its (du, dv) through its matrix offset these
    // coordinates, and its luminance, under BumpEnvMapLuminance, scales the colour.
    StageCoord b;
    StageCoords(in, stage - 1, b);
    const TextureSampler::Bump d = samplers_[stage - 1].SampleBump(b.c, b.dx, b.dy);
    const auto& m = bump->bumpMatrix;
    t.c[0] += m[0][0] * d.du + m[1][0] * d.dv;
    t.c[1] += m[0][1] * d.du + m[1][1] * d.dv;
    Rgba texel = Unpack(samplers_[stage].Sample(t.c, t.dx, t.dy));
    if (bump->colorOp == TextureOp::BumpEnvMapLuminance) {
        const float l = std::clamp(d.luminance * bump->luminanceScale + bump->luminanceOffset, 0.0f, 1.0f);
        const int scale = ToByte(l * 255.0f);
        texel.r = Mul255(texel.r, scale);
        texel.g = Mul255(texel.g, scale);
        texel.b = Mul255(texel.b, scale);
    }
    return texel;
}

int FogFactor(const VertexState& fog, float vertexFog, float distance)
{
    if (fog.tableFog == FogMode::None)
        return ToByte(vertexFog * 255.0f);
    const float d = distance;
    float f = 1;
    switch (fog.tableFog) {
    case FogMode::Linear: {
        const float start = fog.fogStart, end = fog.fogEnd;
        f = end != start ? (end - d) / (end - start) : (d < end ? 1.0f : 0.0f);
        break;
    }
    case FogMode::Exp:
        f = std::exp(-fog.fogDensity * d);
        break;
    default: {
        const float e = fog.fogDensity * d;
        f = std::exp(-e * e);
        break;
    }
    }
    return ToByte(std::clamp(f, 0.0f, 1.0f) * 255.0f);
}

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
    const VertexState& fog = state_->vertex;
    if (!fog.fogEnable)
        return 255;
    const float w = 1.0f / in.invW;
    if (fog.tableFog == FogMode::None)
        return Raster::FogFactor(fog, in.varyings[Varying::FOG] * w, 0);
    const float d = state_->fog.eyeDistance ? in.varyings[Varying::FOG_DEPTH] * w : in.depth;
    return Raster::FogFactor(fog, 0, d);
}

Rgba PixelPipeline::ShadeColor(const PixelInput& in) const
{
    const float w = 1.0f / in.invW;
    StageColors colors;
    colors.diffuse = ColorAt(in, Varying::DIFFUSE, w);
    if (readsSpecular_)
        colors.specular = ColorAt(in, Varying::SPECULAR, w);
    colors.factor = factor_;
    const auto texel = [&](int stage) { return StageTexel(in, stage); };
    Rgba c = simpleStages_ ? RunSimpleStages(simple_, activeStages_, colors, texel)
                           : RunStages(state_->stages, activeStages_, colors, texel);
    if (state_->vertex.specularEnable) {
        c.r = std::min(255, c.r + colors.specular.r);
        c.g = std::min(255, c.g + colors.specular.g);
        c.b = std::min(255, c.b + colors.specular.b);
    }
    ApplyFog(c, FogFactor(in), fogColor_);
    return c;
}

void PixelPipeline::UpdateStencil(std::uint8_t* depthStencil, std::uint32_t value, StencilOp op) const
{
    if (op == StencilOp::Keep)
        return;
    const StencilState& s = state_->stencil;
    const std::uint32_t next = ApplyStencilOp(op, value, s.reference & stencilMax_, stencilMax_);
    WriteStencil(depthFormat_, depthStencil, next, s.writeMask);
}

[[gnu::flatten]] void PixelPipeline::Shade(const PixelInput& in, std::uint8_t* color, std::uint8_t* depthStencil) const
{
    const DrawState& s = *state_;
    std::uint32_t zq = 0;
    bool depthPass = true;
    if (depthTest_) {
        float z = s.depth.wBuffer ? (1.0f / in.invW) / s.depth.wFar : in.depth;
        z += s.depth.bias + s.depth.slopeBias * in.depthSlope;
        zq = QuantizeDepth(depthFormat_, z);
        depthPass = Passes(s.depth.func, zq, ReadDepth(depthFormat_, depthStencil));
    }
    const StencilFace& face = s.stencil.twoSided && in.backFacing ? s.stencil.back : s.stencil.front;
    std::uint32_t stencil = 0;
    bool stencilPass = true;
    if (stencilTest_) {
        stencil = ReadStencil(depthFormat_, depthStencil);
        const std::uint32_t mask = s.stencil.readMask;
        stencilPass = Passes(face.func, s.stencil.reference & mask & stencilMax_, stencil & mask);
    }
    const bool alphaTest = s.alphaTest.enable;
    const bool visible = depthPass && stencilPass;
    // Without an alpha test nothing of the colour decides what happens to a hidden pixel.
    if (!visible && !alphaTest) {
        if (stencilTest_)
            UpdateStencil(depthStencil, stencil, stencilPass ? face.depthFail : face.fail);
        return;
    }
    const std::uint32_t mask = s.blend.writeMask;
    Rgba c;
    if (alphaTest || mask != 0) {
        c = ShadeColor(in);
        if (alphaTest && !Passes(s.alphaTest.func, static_cast<std::uint32_t>(c.a), s.alphaTest.reference))
            return;
    }
    if (stencilTest_)
        UpdateStencil(depthStencil, stencil, !stencilPass ? face.fail : (!depthPass ? face.depthFail : face.pass));
    if (!visible)
        return;
    if (depthTest_ && s.depth.write)
        WriteDepth(depthFormat_, depthStencil, zq);
    if (mask == 0)
        return;
    std::uint32_t packed = Pack(c);
    const std::uint32_t old = ReadColor(colorFormat_, color);
    if (s.blend.enable)
        packed = Pack(Blend(s.blend, c, Unpack(old)));
    if (mask != WRITE_ALL)
        packed = ApplyWriteMask(mask, packed, old);
    WriteColor(colorFormat_, color, packed);
}

} // namespace Raster
