/*
 * Translates the device's recorded DWORD states into the typed state the rasteriser reads for one
 * draw. SetPixelDrawState runs the steps: first depth, stencil and colour states, then the
 * palette, then each stage with its sampler and the views on its bound texture. Values outside the
 * modelled ranges become fixed fallbacks, so the rasteriser's enumerations stay within range. The
 * finished draw state owns no pixels: it points into DrawTextures, whose views point into the
 * textures' own storage, so both must outlive the draw.
 */
#include "platform/d3d9/DrawPixelState.h"

#include "platform/d3d9/SoftCubeTexture.h"
#include "platform/d3d9/SoftTexture.h"
#include "platform/d3d9/SoftVolumeTexture.h"

#include <algorithm>
#include <bit>
#include <initializer_list>

namespace {

// Reinterprets the bits instead of converting the number: 0x3F800000 gives 1.0, where a cast would
// give 1065353216.
float FloatState(DWORD bits) { return std::bit_cast<float>(bits); }

// Filters above linear (anisotropic and the quad filters) are drawn as linear.
Raster::Filter FilterOf(DWORD value, Raster::Filter none)
{
    // What "none" means depends on the caller: minification and magnification pass Point, since
    // they must still pick a texel, while the mip filter passes None.
    if (value == D3DTEXF_NONE)
        return none;
    return value == D3DTEXF_POINT ? Raster::Filter::Point : Raster::Filter::Linear;
}

// Values 1 to 8 are cast directly, so the order of Raster::StencilOp must follow Direct3D's
// numbering; 0 or 9 gives Keep.
Raster::StencilOp StencilOpOf(DWORD value) { return Enumerated(value, 1, 8, Raster::StencilOp::Keep); }

Raster::StencilFace StencilFaceOf(DWORD func, DWORD fail, DWORD depthFail, DWORD pass)
{
    // The members are filled by position: comparison, stencil fail, depth fail, pass. Reordering
    // Raster::StencilFace would silently swap the operations.
    return {Enumerated(func, 1, 8, Raster::Compare::Always), StencilOpOf(fail), StencilOpOf(depthFail),
            StencilOpOf(pass)};
}

// The eye distance at the far plane of a projection (w when z reaches w), by which the
// w-buffer scales; 1 for a projection without one.
float FarW(const D3DMATRIX& p)
{
    // With row vectors, clip z is z * m33 + m43 and clip w is z * m34 + m44. Setting them equal
    // gives the far z below. For near 1 and far 100, m33 is about 1.0101, m34 is 1, m43 is about
    // -1.0101 and m44 is 0, so zFar and wFar both come to about 100.
    const float m33 = p.m[2][2], m34 = p.m[2][3], m43 = p.m[3][2], m44 = p.m[3][3];
    // Equal terms would divide by zero: z and w then never meet at a single distance. An all-zero
    // matrix ends here too.
    if (m33 == m34)
        return 1;
    const float zFar = (m44 - m43) / (m33 - m34);
    const float wFar = zFar * m34 + m44;
    // Rejects zero, negative and NaN results, as the comparison is false for each. An orthographic
    // projection, with m34 = 0 and m44 = 1, gives 1 by the normal path.
    return wFar > 0 ? wFar : 1;
}

void SetDepthAndStencil(const DeviceState& d, Raster::DrawState& s)
{
    const auto& rs = d.renderStates;
    s.depth.enable = rs[D3DRS_ZENABLE] != D3DZB_FALSE;
    // D3DZB_USEW sets both flags, since the line above treats everything but D3DZB_FALSE as
    // enabled.
    s.depth.wBuffer = rs[D3DRS_ZENABLE] == D3DZB_USEW;
    s.depth.wFar = FarW(d.transforms[D3DTS_PROJECTION]);
    s.depth.write = rs[D3DRS_ZWRITEENABLE] != 0;
    s.depth.func = Enumerated(rs[D3DRS_ZFUNC], 1, 8, Raster::Compare::LessEqual);
    s.depth.bias = FloatState(rs[D3DRS_DEPTHBIAS]);
    s.depth.slopeBias = FloatState(rs[D3DRS_SLOPESCALEDEPTHBIAS]);
    s.stencil.enable = rs[D3DRS_STENCILENABLE] != 0;
    s.stencil.twoSided = rs[D3DRS_TWOSIDEDSTENCILMODE] != 0;
    s.stencil.front =
        StencilFaceOf(rs[D3DRS_STENCILFUNC], rs[D3DRS_STENCILFAIL], rs[D3DRS_STENCILZFAIL], rs[D3DRS_STENCILPASS]);
    s.stencil.back = StencilFaceOf(rs[D3DRS_CCW_STENCILFUNC], rs[D3DRS_CCW_STENCILFAIL], rs[D3DRS_CCW_STENCILZFAIL],
                                   rs[D3DRS_CCW_STENCILPASS]);
    // The reference and both masks serve the two faces alike; only the comparison and the
    // operations have separate counterclockwise states.
    s.stencil.reference = rs[D3DRS_STENCILREF];
    s.stencil.readMask = rs[D3DRS_STENCILMASK];
    s.stencil.writeMask = rs[D3DRS_STENCILWRITEMASK];
}

void SetColorStates(const DeviceState& d, Raster::DrawState& s)
{
    const auto& rs = d.renderStates;
    s.options.fill = Enumerated(rs[D3DRS_FILLMODE], 1, 3, Raster::Fill::Solid);
    s.alphaTest.enable = rs[D3DRS_ALPHATESTENABLE] != 0;
    s.alphaTest.func = Enumerated(rs[D3DRS_ALPHAFUNC], 1, 8, Raster::Compare::Always);
    // Only the low eight bits count, so 0x1FF compares as 255.
    s.alphaTest.reference = rs[D3DRS_ALPHAREF] & 255;
    s.blend.enable = rs[D3DRS_ALPHABLENDENABLE] != 0;
    // The three fallbacks together, One, Zero and Add, write the source colour unchanged, as an
    // opaque draw would.
    s.blend.source = Enumerated(rs[D3DRS_SRCBLEND], 1, 15, Raster::BlendFactor::One);
    s.blend.destination = Enumerated(rs[D3DRS_DESTBLEND], 1, 15, Raster::BlendFactor::Zero);
    s.blend.op = Enumerated(rs[D3DRS_BLENDOP], 1, 5, Raster::BlendOp::Add);
    s.blend.writeMask = rs[D3DRS_COLORWRITEENABLE] & Raster::WriteAll;
    s.textureFactor = rs[D3DRS_TEXTUREFACTOR];
    // Table fog reads the eye distance under a perspective projection, the depth otherwise.
    s.fog.eyeDistance = d.transforms[D3DTS_PROJECTION].m[2][3] != 0;
    s.fog.color = rs[D3DRS_FOGCOLOR];
}

void SetStage(const std::array<DWORD, D3DTSS_COUNT>& ts, Raster::StageConfig& stage)
{
    // The arguments below are copied raw, modifier bits included; only the operation is checked
    // against its range of 1 to 26.
    stage.colorOp = Enumerated(ts[D3DTSS_COLOROP], 1, 26, Raster::TextureOp::Disable);
    stage.colorArg0 = ts[D3DTSS_COLORARG0];
    stage.colorArg1 = ts[D3DTSS_COLORARG1];
    stage.colorArg2 = ts[D3DTSS_COLORARG2];
    stage.alphaOp = Enumerated(ts[D3DTSS_ALPHAOP], 1, 26, Raster::TextureOp::Disable);
    stage.alphaArg0 = ts[D3DTSS_ALPHAARG0];
    stage.alphaArg1 = ts[D3DTSS_ALPHAARG1];
    stage.alphaArg2 = ts[D3DTSS_ALPHAARG2];
    stage.result = ts[D3DTSS_RESULTARG];
    stage.bumpMatrix[0][0] = FloatState(ts[D3DTSS_BUMPENVMAT00]);
    stage.bumpMatrix[0][1] = FloatState(ts[D3DTSS_BUMPENVMAT01]);
    stage.bumpMatrix[1][0] = FloatState(ts[D3DTSS_BUMPENVMAT10]);
    stage.bumpMatrix[1][1] = FloatState(ts[D3DTSS_BUMPENVMAT11]);
    stage.luminanceScale = FloatState(ts[D3DTSS_BUMPENVLSCALE]);
    stage.luminanceOffset = FloatState(ts[D3DTSS_BUMPENVLOFFSET]);
}

bool ReadsTexture(Raster::TextureOp op, std::initializer_list<std::uint32_t> arguments)
{
    // A disabled stage must stay disabled even when its arguments name the texture; otherwise
    // PassCurrentWithoutTexture would turn it into SelectArg1.
    if (op == Raster::TextureOp::Disable)
        return false;
    // These two operations take their blend factor from the texture's alpha, whatever the
    // arguments select.
    if (op == Raster::TextureOp::BlendTextureAlpha || op == Raster::TextureOp::BlendTextureAlphaPM)
        return true;
    // The mask strips the modifier bits, so a complemented or alpha-replicated texture argument
    // still counts as a read.
    for (std::uint32_t argument : arguments)
        if ((argument & Raster::TextureArg::SelectMask) == Raster::TextureArg::Texture)
            return true;
    return false;
}

// Direct3D passes the current colour through an operation that reads a stage's missing
// texture, which is how untextured draws keep their diffuse colour and alpha under the
// default stage 0 (texture modulated, texture alpha).
void PassCurrentWithoutTexture(Raster::StageConfig& stage)
{
    // Colour and alpha are judged separately: a stage may lose its texture colour and keep an
    // alpha operation that never read the texture. Only the draw's copy changes, so the recorded
    // state applies again once a texture is bound.
    if (ReadsTexture(stage.colorOp, {stage.colorArg0, stage.colorArg1, stage.colorArg2})) {
        stage.colorOp = Raster::TextureOp::SelectArg1;
        stage.colorArg1 = Raster::TextureArg::Current;
    }
    if (ReadsTexture(stage.alphaOp, {stage.alphaArg0, stage.alphaArg1, stage.alphaArg2})) {
        stage.alphaOp = Raster::TextureOp::SelectArg1;
        stage.alphaArg1 = Raster::TextureArg::Current;
    }
}

void SetSampler(const std::array<DWORD, D3DSAMP_COUNT>& ss, Raster::SamplerConfig& sampler)
{
    sampler.minFilter = FilterOf(ss[D3DSAMP_MINFILTER], Raster::Filter::Point);
    sampler.magFilter = FilterOf(ss[D3DSAMP_MAGFILTER], Raster::Filter::Point);
    sampler.mipFilter = FilterOf(ss[D3DSAMP_MIPFILTER], Raster::Filter::None);
    sampler.addressU = Enumerated(ss[D3DSAMP_ADDRESSU], 1, 5, Raster::Address::Wrap);
    sampler.addressV = Enumerated(ss[D3DSAMP_ADDRESSV], 1, 5, Raster::Address::Wrap);
    sampler.addressW = Enumerated(ss[D3DSAMP_ADDRESSW], 1, 5, Raster::Address::Wrap);
    sampler.borderColor = ss[D3DSAMP_BORDERCOLOR];
    sampler.lodBias = FloatState(ss[D3DSAMP_MIPMAPLODBIAS]);
    // The limit is applied while the value is still unsigned: 0xFFFFFFFF becomes 15, where casting
    // first would give -1.
    sampler.maxMipLevel = static_cast<int>(std::min<DWORD>(ss[D3DSAMP_MAXMIPLEVEL], 15));
}

// Lists the views of a bound texture's levels; kind says how the sampler reads them.
Raster::TextureKind ListLevels(IDirect3DBaseTexture9* bound, std::vector<Raster::PixelView>& levels, int& levelCount)
{
    // Clearing keeps the vector's capacity, so repeated draws need not allocate again.
    levels.clear();
    levelCount = 0;
    // A null binding fails all three casts and leaves by the last return, with no levels.
    if (auto* texture = dynamic_cast<SoftTexture*>(bound)) {
        for (UINT i = 0; SoftSurface* level = texture->Level(i); ++i)
            levels.push_back(ViewOf(level->SampledPixels()));
        levelCount = static_cast<int>(levels.size());
        return Raster::TextureKind::Flat;
    }
    if (auto* cube = dynamic_cast<SoftCubeTexture*>(bound)) {
        // The count is per face, while the vector holds all six faces one after another, at face *
        // levelCount + level. With 3 levels, level 1 of face 2 is entry 7 of 18.
        levelCount = static_cast<int>(cube->GetLevelCount());
        for (DWORD face = 0; face < 6; ++face) {
            for (UINT i = 0; i < static_cast<UINT>(levelCount); ++i)
                levels.push_back(ViewOf(cube->Face(face, i)->SampledPixels()));
        }
        return Raster::TextureKind::Cube;
    }
    if (auto* volume = dynamic_cast<SoftVolumeTexture*>(bound)) {
        for (UINT i = 0; const VolumeLevel* level = volume->Level(i); ++i) {
            // The view type holds a writable pointer, hence the const_cast. ViewOf knows only a
            // flat store, so the level supplies the height, depth and slice pitch.
            Raster::PixelView view = ViewOf(const_cast<PixelStore&>(level->pixels));
            view.height = static_cast<int>(level->height);
            view.depth = static_cast<int>(level->depth);
            view.slicePitch = static_cast<int>(level->SlicePitch());
            levels.push_back(view);
        }
        levelCount = static_cast<int>(levels.size());
        return Raster::TextureKind::Volume;
    }
    return Raster::TextureKind::Flat;
}

void SetPalette(const DeviceState& d, DrawTextures& textures)
{
    // Cleared first, so a missing palette does not leave the previous draw's colours in place.
    textures.palette.fill(0);
    const auto found = d.palettes.find(d.currentPalette);
    if (found == d.palettes.end())
        return;
    for (std::size_t i = 0; i < textures.palette.size(); ++i) {
        const PALETTEENTRY& e = found->second[i];
        // Packed as 0xAARRGGBB with peFlags as alpha: flags 255, red 1, green 2, blue 3 give
        // 0xFF010203.
        textures.palette[i] = static_cast<std::uint32_t>(e.peFlags) << 24 | static_cast<std::uint32_t>(e.peRed) << 16 |
                              static_cast<std::uint32_t>(e.peGreen) << 8 | e.peBlue;
    }
}

} // namespace

// The view borrows the store's bytes and goes stale if they are reallocated or freed.
Raster::PixelView ViewOf(PixelStore& store)
{
    return {store.bytes.data(), static_cast<int>(store.pitch), static_cast<int>(store.width),
            static_cast<int>(store.height), store.info->format};
}

void SetPixelDrawState(const DeviceState& d, Raster::DrawState& s, DrawTextures& textures)
{
    SetDepthAndStencil(d, s);
    SetColorStates(d, s);
    SetPalette(d, textures);
    for (int i = 0; i < Raster::MaxStages; ++i) {
        // The stage is rewritten from the record on each draw, before PassCurrentWithoutTexture
        // may alter it below; the other order would undo that change.
        SetStage(d.stageStates[i], s.stages[i]);
        Raster::SamplerConfig& sampler = s.samplers[i];
        SetSampler(d.samplerStates[i], sampler);
        std::vector<Raster::PixelView>& levels = textures.levels[i];
        sampler.kind = ListLevels(d.textures[i], levels, sampler.levelCount);
        // Taken only after ListLevels has finished, because adding views can move the vector's
        // storage.
        sampler.levels = levels.empty() ? nullptr : levels.data();
        // Set for flat textures only; cube and volume levels are reached through sampler.levels
        // and the kind.
        sampler.texture = sampler.kind == Raster::TextureKind::Flat ? sampler.levels : nullptr;
        sampler.palette = textures.palette.data();
        if (levels.empty())
            PassCurrentWithoutTexture(s.stages[i]);
    }
}
