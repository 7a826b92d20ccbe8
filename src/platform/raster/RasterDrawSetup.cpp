#include "platform/raster/RasterDrawContext.h"

#include "platform/raster/RasterPixels.h"
#include "platform/raster/RasterStages.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Raster {

namespace {

// The blend set-up with a shortcut: source alpha over the destination.
inline bool IsAlphaOver(const BlendState& b)
{
    return b.source == BlendFactor::SrcAlpha && b.destination == BlendFactor::InvSrcAlpha && b.op == BlendOp::Add;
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

} // namespace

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

namespace {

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

} // namespace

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

} // namespace Raster
