// The display's half of drawing: the render-state stack's changed groups sent to the device in
// a fixed order, with the engine's enumerations translated to Direct3D values, then the one
// draw call of the batch.

#include "display/device/Direct3DEffect.h"
#include "display/device/Direct3DIndexBuffer.h"
#include "display/device/Direct3DTexture.h"
#include "display/device/Direct3DVertexBuffer.h"
#include "display/device/Display.h"
#include "display/device/RenderState.h"

#include <algorithm>
#include <bit>
#include <vector>

namespace {

// ----------------------------------------------------------------------------------------
// Engine values to Direct3D values
// ----------------------------------------------------------------------------------------

constexpr DWORD CullModes[] = {D3DCULL_NONE, D3DCULL_CCW, D3DCULL_CW};
constexpr DWORD FillModes[] = {D3DFILL_POINT, D3DFILL_WIREFRAME, D3DFILL_SOLID};
constexpr DWORD ShadeModes[] = {D3DSHADE_FLAT, D3DSHADE_GOURAUD, D3DSHADE_PHONG};
constexpr DWORD CompareFuncs[] = {D3DCMP_NEVER,        D3DCMP_LESS,  D3DCMP_LESSEQUAL, D3DCMP_GREATER,
                                  D3DCMP_GREATEREQUAL, D3DCMP_EQUAL, D3DCMP_NOTEQUAL,  D3DCMP_ALWAYS};
constexpr DWORD StencilOps[] = {D3DSTENCILOP_KEEP, D3DSTENCILOP_ZERO, D3DSTENCILOP_REPLACE,
                                D3DSTENCILOP_INCR, D3DSTENCILOP_DECR, D3DSTENCILOP_INVERT};
// Factor 11 is zero again.
constexpr DWORD BlendFactors[] = {D3DBLEND_ZERO,         D3DBLEND_ONE,         D3DBLEND_DESTCOLOR,   D3DBLEND_SRCCOLOR,
                                  D3DBLEND_INVDESTCOLOR, D3DBLEND_INVSRCCOLOR, D3DBLEND_DESTALPHA,   D3DBLEND_SRCALPHA,
                                  D3DBLEND_INVDESTALPHA, D3DBLEND_INVSRCALPHA, D3DBLEND_SRCALPHASAT, D3DBLEND_ZERO};
constexpr DWORD BlendOps[] = {D3DBLENDOP_ADD, D3DBLENDOP_SUBTRACT, D3DBLENDOP_REVSUBTRACT, D3DBLENDOP_MIN,
                              D3DBLENDOP_MAX};
constexpr DWORD FogModes[] = {D3DFOG_EXP, D3DFOG_EXP2, D3DFOG_LINEAR};
constexpr DWORD Filters[] = {D3DTEXF_NONE,        D3DTEXF_POINT,         D3DTEXF_LINEAR,
                             D3DTEXF_ANISOTROPIC, D3DTEXF_PYRAMIDALQUAD, D3DTEXF_GAUSSIANQUAD};
// Modes 5 and 6 are wrap and clamp again.
constexpr DWORD AddressModes[] = {D3DTADDRESS_WRAP,       D3DTADDRESS_MIRROR, D3DTADDRESS_CLAMP, D3DTADDRESS_BORDER,
                                  D3DTADDRESS_MIRRORONCE, D3DTADDRESS_WRAP,   D3DTADDRESS_CLAMP};
constexpr DWORD Arguments[] = {D3DTA_CURRENT,
                               D3DTA_DIFFUSE,
                               D3DTA_SPECULAR,
                               D3DTA_TEXTURE,
                               D3DTA_TEMP,
                               D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE,
                               D3DTA_TEXTURE | D3DTA_COMPLEMENT};
// Type 4 is a line loop whose closing vertex the stack has added.
constexpr D3DPRIMITIVETYPE Primitives[] = {D3DPT_POINTLIST, D3DPT_POINTLIST,    D3DPT_LINELIST,      D3DPT_LINESTRIP,
                                           D3DPT_LINESTRIP, D3DPT_TRIANGLELIST, D3DPT_TRIANGLESTRIP, D3DPT_TRIANGLEFAN};
// Engine texture operation k is Direct3D operation k + 1, up to the dot product.
constexpr std::uint32_t LastTextureOp = D3DTOP_DOTPRODUCT3 - 1;

// The Direct3D value of an engine value; false for a value outside the table, which is then not
// sent and the device keeps what it holds.
template <std::size_t N>
bool Translate(const DWORD (&table)[N], std::uint32_t value, DWORD& result)
{
    if (value >= N)
        return false;
    result = table[value];
    return true;
}

bool TranslateTextureOp(std::uint32_t value, DWORD& result)
{
    if (value > LastTextureOp)
        return false;
    result = value + 1;
    return true;
}

// The highest of the four count bits gives the coordinate count; bit 4 projects.
DWORD TranslateTransformFlags(std::uint32_t flags)
{
    DWORD result = D3DTTFF_DISABLE;
    for (DWORD count = 4; count >= 1; --count)
        if (flags & (1u << (count - 1))) {
            result = count;
            break;
        }
    if (flags & 0x10)
        result |= D3DTTFF_PROJECTED;
    return result;
}

DWORD FloatBits(float value) { return std::bit_cast<DWORD>(value); }

D3DCOLORVALUE ColorValue(const CVector4& color) { return {color.x, color.y, color.z, color.w}; }

D3DVECTOR Vector(const C3DVector& v) { return {v.x, v.y, v.z}; }

D3DMATRIX D3DMatrix(const CMatrix& matrix)
{
    // Both store rows of a row-vector transform.
    D3DMATRIX result;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            result.m[r][c] = matrix.m[4 * r + c];
    return result;
}

// ----------------------------------------------------------------------------------------
// Sending
// ----------------------------------------------------------------------------------------

IDirect3DDevice9& Device() { return *CDisplay::GetD3DDevice(); }

void SendState(D3DRENDERSTATETYPE state, DWORD value) { Device().SetRenderState(state, value); }

template <std::size_t N>
void SendState(D3DRENDERSTATETYPE state, const DWORD (&table)[N], std::uint32_t value)
{
    DWORD translated = 0;
    if (Translate(table, value, translated))
        SendState(state, translated);
}

void SendStage(int stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    Device().SetTextureStageState(static_cast<DWORD>(stage), type, value);
}

void SendArgument(int stage, D3DTEXTURESTAGESTATETYPE type, std::uint32_t argument)
{
    DWORD translated = 0;
    if (Translate(Arguments, argument, translated))
        SendStage(stage, type, translated);
}

void SendOperation(int stage, D3DTEXTURESTAGESTATETYPE type, std::uint32_t operation)
{
    DWORD translated = 0;
    if (TranslateTextureOp(operation, translated))
        SendStage(stage, type, translated);
}

void SendSampler(int unit, D3DSAMPLERSTATETYPE type, std::uint32_t filterOrMode, const auto& table)
{
    DWORD translated = 0;
    if (Translate(table, filterOrMode, translated))
        Device().SetSamplerState(static_cast<DWORD>(unit), type, translated);
}

void SendTransform(D3DTRANSFORMSTATETYPE state, const CMatrix& matrix)
{
    const D3DMATRIX d3dMatrix = D3DMatrix(matrix);
    Device().SetTransform(state, &d3dMatrix);
}

D3DTRANSFORMSTATETYPE TextureTransform(int stage) { return static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_TEXTURE0 + stage); }

// Sends a group through send when its current entry is not the one last sent.
template <class T, class F>
void ApplyChanged(CStatePool<T>& pool, F&& send)
{
    if (!pool.Changed())
        return;
    send(pool.Current());
    pool.MarkApplied();
}

const CMatrix& CurrentMatrix(int index) { return CRenderState::Matrix(index).Current().matrix; }

// The engine's vertex buffer as the Direct3D one it is; null for any other kind.
CDirect3DVertexBuffer* D3DVertexBuffer(CVertexBuffer* buffer)
{
    if (buffer == nullptr || !IsKindOf(*buffer, CDirect3DVertexBuffer::ClassRecord.record))
        return nullptr;
    return static_cast<CDirect3DVertexBuffer*>(buffer);
}

CDirect3DIndexBuffer* D3DIndexBuffer(CIndexBuffer* buffer)
{
    if (buffer == nullptr || !IsKindOf(*buffer, CDirect3DIndexBuffer::ClassRecord.record))
        return nullptr;
    return static_cast<CDirect3DIndexBuffer*>(buffer);
}

unsigned StageCount() { return CDisplay::GetDevice()->GetTextureStageCount(); }

unsigned UnitCount() { return CDisplay::GetDevice()->GetTextureUnitCount(); }

// ----------------------------------------------------------------------------------------
// The groups, in the order they are sent
// ----------------------------------------------------------------------------------------

void ApplyRaster(const CRasterState& s)
{
    SendState(D3DRS_CULLMODE, CullModes, s.cull);
    SendState(D3DRS_FILLMODE, FillModes, s.fill);
    SendState(D3DRS_SHADEMODE, ShadeModes, s.shade);
}

void ApplyDepth(const CDepthState& s)
{
    SendState(D3DRS_ZFUNC, CompareFuncs, s.func);
    const DWORD buffer = s.mode == 0 ? D3DZB_FALSE : (s.mode & 0x2) ? D3DZB_USEW : D3DZB_TRUE;
    SendState(D3DRS_ZENABLE, buffer);
    SendState(D3DRS_ZWRITEENABLE, s.write ? TRUE : FALSE);
    // The bias goes as the float's bits, which is how Direct3D reads this state.
    SendState(D3DRS_DEPTHBIAS, FloatBits(s.bias));
}

void ApplyStencil(const CStencilState& s)
{
    if (s.mode == 0) {
        SendState(D3DRS_STENCILENABLE, FALSE);
        return;
    }
    SendState(D3DRS_STENCILENABLE, TRUE);
    SendState(D3DRS_TWOSIDEDSTENCILMODE, s.mode == 2 ? TRUE : FALSE);
    SendState(D3DRS_STENCILREF, s.reference);
    SendState(D3DRS_STENCILMASK, s.readMask);
    SendState(D3DRS_STENCILWRITEMASK, s.writeMask);
    SendState(D3DRS_STENCILFUNC, CompareFuncs, s.func);
    SendState(D3DRS_STENCILFAIL, StencilOps, s.fail);
    SendState(D3DRS_STENCILZFAIL, StencilOps, s.depthFail);
    SendState(D3DRS_STENCILPASS, StencilOps, s.pass);
    SendState(D3DRS_CCW_STENCILFUNC, CompareFuncs, s.backFunc);
    SendState(D3DRS_CCW_STENCILFAIL, StencilOps, s.backFail);
    SendState(D3DRS_CCW_STENCILZFAIL, StencilOps, s.backDepthFail);
    SendState(D3DRS_CCW_STENCILPASS, StencilOps, s.backPass);
}

void ApplyAlphaTest(const CAlphaTestState& s)
{
    SendState(D3DRS_ALPHATESTENABLE, s.enable ? TRUE : FALSE);
    if (!s.enable)
        return;
    SendState(D3DRS_ALPHAREF, CVector4::PackComponent(s.reference));
    SendState(D3DRS_ALPHAFUNC, CompareFuncs, s.func);
}

void ApplyFog(const CFogState& s)
{
    if (!s.enable) {
        SendState(D3DRS_FOGENABLE, FALSE);
        return;
    }
    SendState(D3DRS_FOGENABLE, TRUE);
    SendState(D3DRS_FOGTABLEMODE, FogModes, s.mode);
    SendState(D3DRS_FOGVERTEXMODE, D3DFOG_NONE);
    SendState(D3DRS_FOGSTART, FloatBits(s.start));
    SendState(D3DRS_FOGEND, FloatBits(s.end));
    SendState(D3DRS_FOGDENSITY, FloatBits(s.density));
    SendState(D3DRS_RANGEFOGENABLE, FALSE);
    SendState(D3DRS_FOGCOLOR, s.color.PackARGB());
}

void ApplyBlend(const CBlendState& s)
{
    if (!s.enable) {
        SendState(D3DRS_ALPHABLENDENABLE, FALSE);
        return;
    }
    SendState(D3DRS_ALPHABLENDENABLE, TRUE);
    SendState(D3DRS_BLENDOP, BlendOps, s.op);
    SendState(D3DRS_SRCBLEND, BlendFactors, s.source);
    SendState(D3DRS_DESTBLEND, BlendFactors, s.destination);
}

// Top, bottom, right and left, all inclusive.
void SendViewport(const CViewportState& s)
{
    const CClipRect& r = s.rect;
    D3DVIEWPORT9 viewport{};
    viewport.X = static_cast<DWORD>(r.left);
    viewport.Y = static_cast<DWORD>(r.top);
    viewport.Width = static_cast<DWORD>(r.Width());
    viewport.Height = static_cast<DWORD>(r.Height());
    viewport.MinZ = 0.0f;
    viewport.MaxZ = 1.0f;
    Device().SetViewport(&viewport);
    // The test's switch goes only when the device's differs: few draws ever turn it on.
    DWORD scissorOn = FALSE;
    Device().GetRenderState(D3DRS_SCISSORTESTENABLE, &scissorOn);
    if ((scissorOn != FALSE) != s.scissorEnable)
        SendState(D3DRS_SCISSORTESTENABLE, s.scissorEnable ? TRUE : FALSE);
    if (!s.scissorEnable)
        return;
    const RECT scissor = s.scissor.ToRECT();
    Device().SetScissorRect(&scissor);
}

D3DLIGHTTYPE LightType(std::uint32_t type)
{
    switch (type & 0x7) {
    case 1:
        return D3DLIGHT_POINT;
    case 4:
        return D3DLIGHT_SPOT;
    default:
        return D3DLIGHT_DIRECTIONAL;
    }
}

void SendLight(int index, const CLightState& s)
{
    Device().LightEnable(static_cast<DWORD>(index), s.enable ? TRUE : FALSE);
    if (!s.enable)
        return;
    D3DLIGHT9 light{};
    light.Type = LightType(s.type);
    light.Diffuse = ColorValue(s.diffuse);
    light.Specular = ColorValue(s.specular);
    light.Ambient = ColorValue(s.ambient);
    light.Position = Vector(s.position);
    light.Direction = Vector(s.direction);
    light.Range = s.range;
    light.Falloff = s.falloff;
    const bool attenuated = (s.type & 0x10) != 0;
    light.Attenuation0 = attenuated ? s.attenuation0 : 1.0f;
    light.Attenuation1 = attenuated ? s.attenuation1 : 0.0f;
    light.Attenuation2 = attenuated ? s.attenuation2 : 0.0f;
    light.Theta = s.inner;
    light.Phi = s.outer;
    Device().SetLight(static_cast<DWORD>(index), &light);
}

void ApplyLights()
{
    // The lighting switch goes on every draw.
    if (CRenderState::Lighting().Current().enable) {
        SendState(D3DRS_LIGHTING, TRUE);
        SendState(D3DRS_NORMALIZENORMALS, TRUE);
    } else {
        SendState(D3DRS_LIGHTING, FALSE);
    }
    for (int i = 0; i < CRenderState::Lights; ++i)
        ApplyChanged(CRenderState::Light(i), [i](const CLightState& s) { SendLight(i, s); });
}

void SendMaterial(const CMaterialState& s)
{
    D3DMATERIAL9 material{};
    material.Diffuse = ColorValue(s.diffuse);
    material.Ambient = ColorValue(s.ambient);
    material.Specular = ColorValue(s.specular);
    material.Emissive = ColorValue(s.emissive);
    material.Power = 8.0f; // the group's power reaches effects only
    Device().SetMaterial(&material);
}

void ApplyTransforms()
{
    ApplyChanged(CRenderState::Matrix(CRenderState::MatrixProjection),
                 [](const CMatrixState& s) { SendTransform(D3DTS_PROJECTION, s.matrix); });
    ApplyChanged(CRenderState::Matrix(CRenderState::MatrixView),
                 [](const CMatrixState& s) { SendTransform(D3DTS_VIEW, s.matrix); });
    ApplyChanged(CRenderState::Matrix(CRenderState::MatrixModel),
                 [](const CMatrixState& s) { SendTransform(D3DTS_WORLDMATRIX(0), s.matrix); });
    // A texture matrix of a stage without transform flags waits, still changed, until they are set.
    const int stages = static_cast<int>(StageCount());
    for (int s = 0; s < stages; ++s) {
        if (CRenderState::Stage(s).Current().transformFlags == 0)
            continue;
        ApplyChanged(CRenderState::Matrix(CRenderState::MatrixTexture + s),
                     [s](const CMatrixState& m) { SendTransform(TextureTransform(s), m.matrix); });
    }
}

// ---- texture units ------------------------------------------------------------------------

// A 2D texture with a palette selects it before it is bound.
void SelectPalette(const CTexture& texture)
{
    if (!IsKindOf(texture, CDirect3D2DTexture::ClassRecord.record))
        return;
    const int slot = static_cast<const CDirect3D2DTexture&>(texture).GetPaletteSlot();
    if (slot != -1)
        Device().SetCurrentTexturePalette(static_cast<UINT>(slot));
}

void BindTexture(int unit, CTexture& texture)
{
    const DWORD stage = static_cast<DWORD>(unit);
    if (IsKindOf(texture, CDirect3D2DTexture::ClassRecord.record)) {
        SelectPalette(texture);
        Device().SetTexture(stage, texture.GetD3DTexture());
        return;
    }
    if (IsKindOf(texture, CDirect3D3DTexture::ClassRecord.record) ||
        IsKindOf(texture, CDirect3DCubeTexture::ClassRecord.record))
        Device().SetTexture(stage, texture.GetD3DTexture());
}

void SendSamplerGroup(int unit, const CSamplerState& s)
{
    if (s.texture == nullptr) {
        Device().SetTexture(static_cast<DWORD>(unit), nullptr);
        return;
    }
    BindTexture(unit, *s.texture);
    SendSampler(unit, D3DSAMP_MINFILTER, s.minFilter, Filters);
    SendSampler(unit, D3DSAMP_MAGFILTER, s.magFilter, Filters);
    SendSampler(unit, D3DSAMP_MIPFILTER, s.texture->GetLevels() <= 1 ? 0 : s.mipFilter, Filters);
    SendSampler(unit, D3DSAMP_ADDRESSU, s.addressU, AddressModes);
    SendSampler(unit, D3DSAMP_ADDRESSV, s.addressV, AddressModes);
}

// ---- texture stages -----------------------------------------------------------------------

void SendTexCoordGen(int stage, std::uint32_t mode)
{
    const CMatrix& texture = CurrentMatrix(CRenderState::MatrixTexture + stage);
    const CMatrix& world = CurrentMatrix(CRenderState::MatrixModel);
    const CMatrix& view = CurrentMatrix(CRenderState::MatrixView);
    // CMatrix's a * b applies b first: "b * a" is a then b.
    switch (mode) {
    case 1: {
        // Camera-space normals mapped from -1..1 to 0..1.
        CMatrix sphere;
        sphere.m[0] = 0.5f;
        sphere.m[5] = 0.5f;
        sphere.m[12] = 0.5f;
        sphere.m[13] = 0.5f;
        SendTransform(TextureTransform(stage), sphere);
        SendStage(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
        SendStage(stage, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACENORMAL);
        return;
    }
    case 2:
        SendTransform(TextureTransform(stage), texture);
        SendStage(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
        SendStage(stage, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION);
        return;
    case 3:
        SendTransform(TextureTransform(stage), texture * (view * world).GetInverse());
        SendStage(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
        SendStage(stage, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION);
        return;
    case 4:
        SendTransform(TextureTransform(stage), texture * view.GetInverse());
        SendStage(stage, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION);
        return;
    case 5:
        SendStage(stage, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION);
        return;
    case 6:
        SendStage(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT3);
        SendStage(stage, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR);
        return;
    default:
        return;
    }
}

// The colour and alpha operations with the texture as argument 1 and the current colour as
// argument 2.
void SendTextureWithCurrent(int stage, DWORD colorOp)
{
    SendStage(stage, D3DTSS_COLOROP, colorOp);
    SendStage(stage, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    SendStage(stage, D3DTSS_COLORARG2, D3DTA_CURRENT);
}

void SendEnvMode(int stage, const CTextureStageState& s)
{
    switch (s.envMode) {
    case 0:
        SendArgument(stage, D3DTSS_COLORARG1, s.colorArg1);
        SendOperation(stage, D3DTSS_COLOROP, s.colorOp);
        SendArgument(stage, D3DTSS_COLORARG2, s.colorArg2);
        SendOperation(stage, D3DTSS_ALPHAOP, s.alphaOp);
        SendArgument(stage, D3DTSS_ALPHAARG1, s.alphaArg1);
        SendArgument(stage, D3DTSS_ALPHAARG2, s.alphaArg2);
        return;
    case 1:
        SendStage(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
        SendStage(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        return;
    case 2:
        SendTextureWithCurrent(stage, D3DTOP_MODULATE);
        SendStage(stage, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        SendStage(stage, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        SendStage(stage, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
        return;
    case 3:
        SendStage(stage, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        SendStage(stage, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        SendStage(stage, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        SendStage(stage, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        return;
    case 4:
        SendTextureWithCurrent(stage, D3DTOP_BLENDTEXTUREALPHA);
        SendStage(stage, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        SendStage(stage, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
        return;
    case 6:
        SendTextureWithCurrent(stage, D3DTOP_ADD);
        SendStage(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        return;
    case 9:
        SendStage(stage, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
        SendStage(stage, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
        return;
    default: // 5, 7 and 8 leave the device's operations as they are
        return;
    }
}

void SendStageGroup(int stage, const CTextureStageState& s)
{
    SendStage(stage, D3DTSS_TEXCOORDINDEX, s.texCoordIndex);
    SendStage(stage, D3DTSS_TEXTURETRANSFORMFLAGS, TranslateTransformFlags(s.transformFlags));
    if (CRenderState::Sampler(stage).Current().texture != nullptr) {
        SendTexCoordGen(stage, s.texCoordGen);
        SendEnvMode(stage, s);
        return;
    }
    // Stage 0 keeps its operations: it still carries the diffuse colour without a texture.
    if (stage == 0)
        return;
    SendStage(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
    SendStage(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
}

void ApplyTextures(const CStreamState& streams)
{
    const int units = static_cast<int>(UnitCount());
    for (int u = 0; u < units; ++u)
        ApplyChanged(CRenderState::Sampler(u), [u](const CSamplerState& s) { SendSamplerGroup(u, s); });
    const int stages = static_cast<int>(StageCount());
    if (streams.pixelShader != nullptr) {
        for (int s = 0; s < stages; ++s)
            SendStage(s, D3DTSS_TEXCOORDINDEX, static_cast<DWORD>(s));
        return;
    }
    for (int s = 0; s < stages; ++s)
        ApplyChanged(CRenderState::Stage(s), [s](const CTextureStageState& state) { SendStageGroup(s, state); });
}

// ---- streams and colour -------------------------------------------------------------------

void SendStreams(const CStreamState& s)
{
    for (int i = 0; i < CStreamState::VertexStreams; ++i) {
        CDirect3DVertexBuffer* buffer = D3DVertexBuffer(s.vertexBuffers[i]);
        if (buffer == nullptr)
            continue;
        Device().SetStreamSource(static_cast<UINT>(i), buffer->GetD3DBuffer(), 0, buffer->GetVertexSize());
        if (s.vertexShader == nullptr)
            Device().SetFVF(buffer->GetFVF());
    }
    if (CDirect3DIndexBuffer* indices = D3DIndexBuffer(s.indexBuffer))
        Device().SetIndices(indices->GetD3DBuffer());
    if (!s.clipPlaneEnable) {
        SendState(D3DRS_CLIPPLANEENABLE, 0);
        return;
    }
    const float plane[4] = {s.clipPlane.x, s.clipPlane.y, s.clipPlane.z, s.clipPlane.w};
    Device().SetClipPlane(0, plane);
    SendState(D3DRS_CLIPPLANEENABLE, 1);
}

void SendColorMask(const CColorState& s)
{
    const DWORD mask = (s.red ? D3DCOLORWRITEENABLE_RED : 0) | (s.green ? D3DCOLORWRITEENABLE_GREEN : 0) |
                       (s.blue ? D3DCOLORWRITEENABLE_BLUE : 0) | (s.alpha ? D3DCOLORWRITEENABLE_ALPHA : 0);
    SendState(D3DRS_COLORWRITEENABLE, mask);
}

bool HasDiffuse(const CVertexBuffer* buffer)
{
    return buffer != nullptr && (buffer->GetFormat().attributes & VfDiffuse) != 0;
}

// Last, because it reads stream 0's vertex format.
void ApplyColor(const CStreamState& streams)
{
    CStatePool<CColorState>& pool = CRenderState::Color();
    ApplyChanged(pool, SendColorMask);
    // On every draw: a constant colour, or vertices without colour under no lighting, colour the
    // batch through the texture factor.
    const CColorState& s = pool.Current();
    const bool unlit = !CRenderState::Lighting().Current().enable;
    if (!s.constantEnable && !(unlit && !HasDiffuse(streams.vertexBuffers[0])))
        return;
    SendState(D3DRS_TEXTUREFACTOR, s.constant.PackARGB());
    SendStage(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    SendStage(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
}

// ----------------------------------------------------------------------------------------
// Drawing
// ----------------------------------------------------------------------------------------

UINT PrimitiveCount(std::uint32_t type, std::uint32_t n)
{
    switch (type) {
    case 1:
        return n;
    case 2:
        return n / 2;
    case 3:
    case 4:
        return n > 0 ? n - 1 : 0;
    case 5:
        return n / 3;
    case 6:
    case 7:
        return n > 1 ? n - 2 : 0;
    default:
        return 0;
    }
}

unsigned BlendWeightCount(const CVertexBuffer* buffer)
{
    return buffer != nullptr ? buffer->GetFormat().BlendCount() : 0;
}

void DrawFixedFunction()
{
    const CStreamState& streams = CRenderState::Streams().Current();
    const unsigned weights = BlendWeightCount(streams.vertexBuffers[0]);
    const std::uint32_t matrices = CRenderState::VertexBlend().Current().count;
    const bool blending = weights != 0 && matrices != 0;
    if (blending) {
        Device().SetSoftwareVertexProcessing(TRUE);
        SendState(D3DRS_INDEXEDVERTEXBLENDENABLE, TRUE);
        SendState(D3DRS_VERTEXBLEND, weights - 1);
    }
    CDisplay::ApplyStates();
    // The bone matrices overwrite world matrix 0 without the world stack knowing.
    if (weights != 0) {
        const std::uint32_t bones =
            std::min<std::uint32_t>(matrices, CRenderState::MatrixCount - CRenderState::MatrixBone);
        for (std::uint32_t k = 0; k < bones; ++k)
            SendTransform(D3DTS_WORLDMATRIX(k), CurrentMatrix(CRenderState::MatrixBone + static_cast<int>(k)));
    }
    CDisplay::DrawPrimitive();
    if (blending) {
        Device().SetSoftwareVertexProcessing(FALSE);
        SendState(D3DRS_VERTEXBLEND, D3DVBF_DISABLE);
        SendState(D3DRS_INDEXEDVERTEXBLENDENABLE, FALSE);
    }
}

// ---- effects ------------------------------------------------------------------------------

D3DXMATRIX D3DXMatrix(const CMatrix& matrix)
{
    D3DXMATRIX result;
    static_cast<D3DMATRIX&>(result) = D3DMatrix(matrix);
    return result;
}

D3DXVECTOR4 D3DXVector(const CVector4& v) { return {v.x, v.y, v.z, v.w}; }

D3DXVECTOR4 Product(const CVector4& a, const CVector4& b) { return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w}; }

// (x, y, z, w) times a matrix.
D3DXVECTOR4 Transformed(const C3DVector& v, float w, const CMatrix& matrix)
{
    const float in[4] = {v.x, v.y, v.z, w};
    float out[4];
    matrix.TransformVector4(out, in);
    return {out[0], out[1], out[2], out[3]};
}

// Semantic ids of the effect parameters the display feeds.
constexpr DWORD MatrixPalette = 9;
constexpr DWORD EyePosition = 18;
constexpr DWORD LightPosition = 19;
constexpr DWORD LightDirection = 27;
constexpr DWORD LightAmbient = 35;
constexpr DWORD LightDiffuse = 43;
constexpr DWORD LightSpecular = 51;
constexpr DWORD LightOneOverRange = 91;
constexpr DWORD LightTimesMaterialDiffuse = 123;
constexpr DWORD LightTimesMaterialSpecular = 131;
constexpr DWORD MaterialAmbient = 139;
constexpr DWORD MaterialShininess = 143;
constexpr DWORD MaterialConstant = 144;
constexpr DWORD UserConstant = 148;
constexpr DWORD Time = 164;

// Whether id falls in the eight ids of a per-light range; light receives the light's number.
bool InLightRange(DWORD id, DWORD first, int& light)
{
    if (id < first || id >= first + CRenderState::Lights)
        return false;
    light = static_cast<int>(id - first);
    return true;
}

void SetMatrixPalette(ID3DXEffect& effect, D3DXHANDLE parameter)
{
    const std::uint32_t count = std::min<std::uint32_t>(CRenderState::VertexBlend().Current().count,
                                                        CRenderState::MatrixCount - CRenderState::MatrixBone);
    std::vector<D3DXMATRIX> matrices(count);
    std::vector<const D3DXMATRIX*> pointers(count);
    for (std::uint32_t k = 0; k < count; ++k) {
        matrices[k] = D3DXMatrix(CurrentMatrix(CRenderState::MatrixBone + static_cast<int>(k)));
        pointers[k] = &matrices[k];
    }
    effect.SetMatrixPointerArray(parameter, pointers.data(), count);
}

// The light-dependent parameters; false when id is none of them.
bool SetLightParameter(ID3DXEffect& effect, D3DXHANDLE parameter, DWORD id, const CMatrix& inverseWorld)
{
    int i = 0;
    const CMaterialState& material = CRenderState::Material().Current();
    auto light = [&i]() -> const CLightState& { return CRenderState::Light(i).Current(); };
    D3DXVECTOR4 v{};
    if (InLightRange(id, LightPosition, i))
        v = Transformed(light().position, 1.0f, inverseWorld);
    else if (InLightRange(id, LightDirection, i))
        v = Transformed(light().direction, 0.0f, inverseWorld);
    else if (InLightRange(id, LightAmbient, i))
        v = D3DXVector(light().ambient);
    else if (InLightRange(id, LightDiffuse, i))
        v = D3DXVector(light().diffuse);
    else if (InLightRange(id, LightSpecular, i))
        v = D3DXVector(light().specular);
    else if (InLightRange(id, LightTimesMaterialDiffuse, i))
        v = Product(light().diffuse, material.diffuse);
    else if (InLightRange(id, LightTimesMaterialSpecular, i))
        v = Product(light().specular, material.specular);
    else if (InLightRange(id, LightOneOverRange, i)) {
        effect.SetFloat(parameter, 1.0f / light().range);
        return true;
    } else
        return false;
    effect.SetVector(parameter, &v);
    return true;
}

void SetParameter(ID3DXEffect& effect, const CEffectParameterBinding& binding)
{
    const CMatrix& world = CurrentMatrix(CRenderState::MatrixModel);
    const CMatrix& projection = CurrentMatrix(CRenderState::MatrixProjection);
    const CMatrix& view = CurrentMatrix(CRenderState::MatrixView);
    const CMaterialState& material = CRenderState::Material().Current();
    const CConstantState& constants = CRenderState::Constants().Current();
    const D3DXHANDLE parameter = binding.parameter;
    const DWORD id = binding.semantic;
    auto matrix = [&](const CMatrix& m) {
        const D3DXMATRIX value = D3DXMatrix(m);
        effect.SetMatrix(parameter, &value);
    };
    auto vector = [&](const D3DXVECTOR4& value) { effect.SetVector(parameter, &value); };
    // CMatrix's a * b applies b first: world · view is view * world.
    switch (id) {
    case 0:
        return matrix(world);
    case 1:
        return matrix(projection);
    case 2:
        return matrix(view);
    case 6:
        return matrix(projection * (view * world));
    case 7:
        return matrix(projection * view);
    case 8:
        return matrix(view * world);
    case MatrixPalette:
        return SetMatrixPalette(effect, parameter);
    case EyePosition: {
        const CMatrix eye = (view * world).GetInverse();
        return vector({eye.m[12], eye.m[13], eye.m[14], eye.m[15]});
    }
    case MaterialAmbient:
        return vector(D3DXVector(material.ambient));
    case MaterialAmbient + 1:
        return vector(D3DXVector(material.diffuse));
    case MaterialAmbient + 2:
        return vector(D3DXVector(material.specular));
    case MaterialAmbient + 3:
        return vector(D3DXVector(material.emissive));
    case MaterialShininess:
        effect.SetFloat(parameter, material.power);
        return;
    case Time:
        effect.SetFloat(parameter, std::bit_cast<float>(constants.word));
        return;
    default:
        break;
    }
    if (id >= MaterialConstant && id < MaterialConstant + material.constants.size())
        return vector(D3DXVector(material.constants[id - MaterialConstant]));
    if (id >= UserConstant && id < UserConstant + constants.constants.size())
        return vector(D3DXVector(constants.constants[id - UserConstant]));
    SetLightParameter(effect, parameter, id, world.GetInverse());
}

void BindEffectParameters(CDirect3DEffect& effect)
{
    for (const CEffectParameterBinding& binding : effect.GetParameterBindings())
        SetParameter(*effect.GetEffect(), binding);
}

// Whether a texture of this class may be bound to a parameter of that type.
bool FitsParameter(const CTexture& texture, D3DXPARAMETER_TYPE type)
{
    if (IsKindOf(texture, CDirect3D2DTexture::ClassRecord.record))
        return type == D3DXPT_TEXTURE || type == D3DXPT_TEXTURE2D;
    if (IsKindOf(texture, CDirect3D3DTexture::ClassRecord.record))
        return type == D3DXPT_TEXTURE || type == D3DXPT_TEXTURE3D;
    if (IsKindOf(texture, CDirect3DCubeTexture::ClassRecord.record))
        return type == D3DXPT_TEXTURE || type == D3DXPT_TEXTURECUBE;
    return false;
}

void BindEffectTextures(CDirect3DEffect& effect)
{
    for (const CEffectTextureBinding& binding : effect.GetTextureBindings()) {
        if (binding.unit >= static_cast<DWORD>(CRenderState::Units))
            continue;
        CTexture* texture = CRenderState::Sampler(static_cast<int>(binding.unit)).Current().texture;
        if (texture == nullptr || !FitsParameter(*texture, binding.type))
            continue;
        SelectPalette(*texture);
        effect.GetEffect()->SetTexture(binding.parameter, texture->GetD3DTexture());
    }
}

// Nothing in this system creates an effect interface; an effect without one draws nothing and
// applies no state.
void DrawWithEffect(CEffect& engineEffect)
{
    if (!IsKindOf(engineEffect, CDirect3DEffect::ClassRecord.record))
        return;
    CDirect3DEffect& effect = static_cast<CDirect3DEffect&>(engineEffect);
    ID3DXEffect* d3dEffect = effect.GetEffect();
    if (d3dEffect == nullptr)
        return;
    CDisplay::ApplyStates();
    UINT passes = 0;
    d3dEffect->Begin(&passes, 0);
    BindEffectParameters(effect);
    BindEffectTextures(effect);
    for (UINT pass = 0; pass < passes; ++pass) {
        d3dEffect->BeginPass(pass);
        d3dEffect->CommitChanges();
        CDisplay::DrawPrimitive();
        d3dEffect->EndPass();
    }
    d3dEffect->End();
}

} // namespace

namespace CDisplay {

void ApplyViewport() { ApplyChanged(CRenderState::Viewport(), SendViewport); }

void ApplyStates()
{
    const CStreamState& streams = CRenderState::Streams().Current();
    ApplyChanged(CRenderState::Raster(), ApplyRaster);
    ApplyChanged(CRenderState::Depth(), ApplyDepth);
    ApplyChanged(CRenderState::Stencil(), ApplyStencil);
    ApplyChanged(CRenderState::AlphaTest(), ApplyAlphaTest);
    ApplyChanged(CRenderState::Fog(), ApplyFog);
    ApplyChanged(CRenderState::Blend(), ApplyBlend);
    ApplyViewport();
    ApplyLights();
    ApplyChanged(CRenderState::Material(), SendMaterial);
    if (streams.vertexShader == nullptr)
        ApplyTransforms();
    ApplyTextures(streams);
    ApplyChanged(CRenderState::Streams(), SendStreams);
    ApplyColor(streams);
}

void Draw()
{
    if (GetD3DDevice() == nullptr)
        return;
    const CStreamState& streams = CRenderState::Streams().Current();
    if (streams.vertexCount == 0)
        return;
    if (streams.effect != nullptr) {
        DrawWithEffect(*streams.effect);
        return;
    }
    DrawFixedFunction();
}

void DrawPrimitive()
{
    const CStreamState& s = CRenderState::Streams().Current();
    const UINT count = PrimitiveCount(s.primitive, s.vertexCount);
    // A count of 0 is a call the device refuses: nothing to draw.
    if (count == 0)
        return;
    const D3DPRIMITIVETYPE type = Primitives[s.primitive];
    if (D3DIndexBuffer(s.indexBuffer) != nullptr) {
        const CVertexBuffer* vertices = s.vertexBuffers[0];
        const UINT vertexCount = vertices != nullptr ? vertices->GetVertexCount() : 0;
        Device().DrawIndexedPrimitive(type, 0, 0, vertexCount, s.baseIndex, count);
        return;
    }
    Device().DrawPrimitive(type, 0, count);
}

} // namespace CDisplay

void ClearScreen(const CColor& color)
{
    // Engine clear flags: bit 0 the colour target, bit 1 depth.
    CDisplay::Clear(0x3, color, 1.0f, 0);
}
