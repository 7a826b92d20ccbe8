// The display's render-state stack sent to the device: the changed groups in a fixed order,
// with the engine's enumerations translated to Direct3D values.

#include "display/device/Direct3DIndexBuffer.h"
#include "display/device/Direct3DTexture.h"
#include "display/device/Direct3DVertexBuffer.h"
#include "display/device/Display.h"
#include "display/device/DisplaySend.h"
#include "display/device/RenderState.h"

#include <algorithm>
#include <bit>

namespace {

using DisplaySend::CurrentMatrix;
using DisplaySend::D3DIndexBuffer;
using DisplaySend::Device;
using DisplaySend::SelectPalette;
using DisplaySend::SendState;
using DisplaySend::SendTransform;

// ----------------------------------------------------------------------------------------
// Engine values to Direct3D values
// ----------------------------------------------------------------------------------------

constexpr DWORD CullModes[] = {D3DCULL_NONE, D3DCULL_CCW, D3DCULL_CW};
// In these tables the engine value is the index, so the order of the entries is the mapping: fill
// 0 gives D3DFILL_POINT, although Direct3D numbers that 1.
constexpr DWORD FillModes[] = {D3DFILL_POINT, D3DFILL_WIREFRAME, D3DFILL_SOLID};
constexpr DWORD ShadeModes[] = {D3DSHADE_FLAT, D3DSHADE_GOURAUD, D3DSHADE_PHONG};
// Engine and Direct3D order the comparisons differently, so no fixed offset would do: engine 5 is
// D3DCMP_EQUAL, which Direct3D numbers 3, while engine 3 is D3DCMP_GREATER, its number 5.
constexpr DWORD CompareFuncs[] = {D3DCMP_NEVER,        D3DCMP_LESS,  D3DCMP_LESSEQUAL, D3DCMP_GREATER,
                                  D3DCMP_GREATEREQUAL, D3DCMP_EQUAL, D3DCMP_NOTEQUAL,  D3DCMP_ALWAYS};
// Entries 3 and 4 are the wrapping increment and decrement, not the saturating ones.
constexpr DWORD StencilOps[] = {D3DSTENCILOP_KEEP, D3DSTENCILOP_ZERO, D3DSTENCILOP_REPLACE,
                                D3DSTENCILOP_INCR, D3DSTENCILOP_DECR, D3DSTENCILOP_INVERT};
// Factor 11 is zero again.
constexpr DWORD BlendFactors[] = {D3DBLEND_ZERO,         D3DBLEND_ONE,         D3DBLEND_DESTCOLOR,   D3DBLEND_SRCCOLOR,
                                  D3DBLEND_INVDESTCOLOR, D3DBLEND_INVSRCCOLOR, D3DBLEND_DESTALPHA,   D3DBLEND_SRCALPHA,
                                  D3DBLEND_INVDESTALPHA, D3DBLEND_INVSRCALPHA, D3DBLEND_SRCALPHASAT, D3DBLEND_ZERO};
constexpr DWORD BlendOps[] = {D3DBLENDOP_ADD, D3DBLENDOP_SUBTRACT, D3DBLENDOP_REVSUBTRACT, D3DBLENDOP_MIN,
                              D3DBLENDOP_MAX};
// No entry gives D3DFOG_NONE; fog is turned off through the group's enable flag instead.
constexpr DWORD FogModes[] = {D3DFOG_EXP, D3DFOG_EXP2, D3DFOG_LINEAR};
// Shared by the minification, magnification and mip filters. The first four entries equal
// Direct3D's own numbers, but the last two do not: engine 4 becomes 6 and engine 5 becomes 7.
constexpr DWORD Filters[] = {D3DTEXF_NONE,        D3DTEXF_POINT,         D3DTEXF_LINEAR,
                             D3DTEXF_ANISOTROPIC, D3DTEXF_PYRAMIDALQUAD, D3DTEXF_GAUSSIANQUAD};
// Modes 5 and 6 are wrap and clamp again.
constexpr DWORD AddressModes[] = {D3DTADDRESS_WRAP,       D3DTADDRESS_MIRROR, D3DTADDRESS_CLAMP, D3DTADDRESS_BORDER,
                                  D3DTADDRESS_MIRRORONCE, D3DTADDRESS_WRAP,   D3DTADDRESS_CLAMP};
// The last two entries combine the texture source with a modifier: 5 copies the texture's alpha to
// all colour channels, and 6 takes one minus the texture.
constexpr DWORD Arguments[] = {D3DTA_CURRENT,
                               D3DTA_DIFFUSE,
                               D3DTA_SPECULAR,
                               D3DTA_TEXTURE,
                               D3DTA_TEMP,
                               D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE,
                               D3DTA_TEXTURE | D3DTA_COMPLEMENT};
// Engine texture operation k is Direct3D operation k + 1, up to the dot product.
constexpr std::uint32_t LastTextureOp = D3DTOP_DOTPRODUCT3 - 1;

// The Direct3D value of an engine value; false for a value outside the table, which is then not
// sent and the device keeps what it holds.
template <std::size_t N>
bool Translate(const DWORD (&table)[N], std::uint32_t value, DWORD& result)
{
    // The value is unsigned, so this one comparison covers every bad index. With the three cull
    // modes, 2 is the last accepted value and 3 leaves result untouched.
    if (value >= N)
        return false;
    result = table[value];
    return true;
}

bool TranslateTextureOp(std::uint32_t value, DWORD& result)
{
    // Engine 0 becomes D3DTOP_DISABLE (1), 3 becomes D3DTOP_MODULATE (4) and 23 becomes
    // D3DTOP_DOTPRODUCT3 (24). 24 and above are refused, so the operations after the dot product
    // cannot be reached.
    if (value > LastTextureOp)
        return false;
    result = value + 1;
    return true;
}

// The highest of the four count bits gives the coordinate count; bit 4 projects.
DWORD TranslateTransformFlags(std::uint32_t flags)
{
    // Flags 0x13 have bits 0, 1 and 4 set: the loop stops at count 2, and the projection flag is
    // added to give D3DTTFF_COUNT2 | D3DTTFF_PROJECTED. Flags 0 stay D3DTTFF_DISABLE.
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

// Some Direct3D render states are floats carried in a DWORD. The bits are kept and the number is
// not converted: 1.0f goes as 0x3F800000, not as 1.
DWORD FloatBits(float value) { return std::bit_cast<DWORD>(value); }

D3DCOLORVALUE ColorValue(const CVector4& color) { return {color.x, color.y, color.z, color.w}; }

D3DVECTOR Vector(const C3DVector& v) { return {v.x, v.y, v.z}; }

// ----------------------------------------------------------------------------------------
// Sending
// ----------------------------------------------------------------------------------------

template <std::size_t N>
void SendState(D3DRENDERSTATETYPE state, const DWORD (&table)[N], std::uint32_t value)
{
    // This overload takes an engine value and its table, then forwards to the two-argument
    // SendState, which expects a value that is already Direct3D's.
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

// The caller must pair the sampler state with its table, Filters for the filter states and
// AddressModes for the address states; the same number means different things in each.
void SendSampler(int unit, D3DSAMPLERSTATETYPE type, std::uint32_t filterOrMode, const auto& table)
{
    DWORD translated = 0;
    if (Translate(table, filterOrMode, translated))
        Device().SetSamplerState(static_cast<DWORD>(unit), type, translated);
}

// The texture transforms are numbered consecutively from D3DTS_TEXTURE0 (16), so stage 2 gives 18.
// Direct3D defines eight of them, for stages 0 to 7.
D3DTRANSFORMSTATETYPE TextureTransform(int stage) { return static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_TEXTURE0 + stage); }

// Sends a group through send when its current entry is not the one last sent.
template <class T, class F>
void ApplyChanged(CStatePool<T>& pool, F&& send)
{
    // A group is sent whole or not at all, which is why the senders below may leave out values
    // that a disabled feature does not use: enabling it makes a new entry, and then everything
    // goes.
    if (!pool.Changed())
        return;
    send(pool.Current());
    pool.MarkApplied();
}

// The engine's vertex buffer as the Direct3D one it is; null for any other kind.
CDirect3DVertexBuffer* D3DVertexBuffer(CVertexBuffer* buffer)
{
    if (buffer == nullptr || !IsKindOf(*buffer, CDirect3DVertexBuffer::ClassRecord.record))
        return nullptr;
    return static_cast<CDirect3DVertexBuffer*>(buffer);
}

// Stages index the fixed pipeline's texture operations and units index the samplers. The two
// counts are asked for separately, so loops must use the one that matches the group they walk.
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
    // Mode 0 turns the depth buffer off, and bit 1 selects w-buffering over z-buffering: mode 1
    // gives D3DZB_TRUE, while modes 2 and 3 both give D3DZB_USEW.
    const DWORD buffer = s.mode == 0 ? D3DZB_FALSE : (s.mode & 0x2) ? D3DZB_USEW : D3DZB_TRUE;
    SendState(D3DRS_ZENABLE, buffer);
    SendState(D3DRS_ZWRITEENABLE, s.write ? TRUE : FALSE);
    // The bias goes as the float's bits, which is how Direct3D reads this state.
    SendState(D3DRS_DEPTHBIAS, FloatBits(s.bias));
}

void ApplyStencil(const CStencilState& s)
{
    // With the stencil off, the remaining values are not read by the device and are left as they
    // are.
    if (s.mode == 0) {
        SendState(D3DRS_STENCILENABLE, FALSE);
        return;
    }
    SendState(D3DRS_STENCILENABLE, TRUE);
    // Mode 2 alone turns on separate treatment of the two windings; any other non-zero mode is
    // one-sided. The reference and both masks serve both sides.
    SendState(D3DRS_TWOSIDEDSTENCILMODE, s.mode == 2 ? TRUE : FALSE);
    SendState(D3DRS_STENCILREF, s.reference);
    SendState(D3DRS_STENCILMASK, s.readMask);
    SendState(D3DRS_STENCILWRITEMASK, s.writeMask);
    SendState(D3DRS_STENCILFUNC, CompareFuncs, s.func);
    SendState(D3DRS_STENCILFAIL, StencilOps, s.fail);
    SendState(D3DRS_STENCILZFAIL, StencilOps, s.depthFail);
    SendState(D3DRS_STENCILPASS, StencilOps, s.pass);
    // The back-face values go in one-sided mode too, where Direct3D ignores them.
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
    // Direct3D reads this state as an integer from 0 to 255, so the reference is packed as a
    // colour component rather than sent as float bits like the depth bias.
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
    // Fog is worked out per pixel through the table mode, so the vertex mode is set to none.
    // Range-based fog belongs to vertex fog and is switched off below for the same reason.
    SendState(D3DRS_FOGTABLEMODE, FogModes, s.mode);
    SendState(D3DRS_FOGVERTEXMODE, D3DFOG_NONE);
    // Start and end serve linear fog and density the two exponential modes; all three go whatever
    // the mode, as float bits.
    SendState(D3DRS_FOGSTART, FloatBits(s.start));
    SendState(D3DRS_FOGEND, FloatBits(s.end));
    SendState(D3DRS_FOGDENSITY, FloatBits(s.density));
    SendState(D3DRS_RANGEFOGENABLE, FALSE);
    SendState(D3DRS_FOGCOLOR, s.color.PackARGB());
}

void ApplyBlend(const CBlendState& s)
{
    // The operation and the factors have no effect while blending is off, so they are not sent.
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
    // The depth range is fixed to the full 0 to 1; the group's rectangle governs only the area.
    viewport.MinZ = 0.0f;
    viewport.MaxZ = 1.0f;
    Device().SetViewport(&viewport);
    // The test's switch goes only when the device's differs: few draws ever turn it on.
    DWORD scissorOn = FALSE;
    Device().GetRenderState(D3DRS_SCISSORTESTENABLE, &scissorOn);
    if ((scissorOn != FALSE) != s.scissorEnable)
        SendState(D3DRS_SCISSORTESTENABLE, s.scissorEnable ? TRUE : FALSE);
    // The scissor rectangle matters only while the test is on. When it is off, the device keeps
    // its old rectangle.
    if (!s.scissorEnable)
        return;
    const RECT scissor = s.scissor.ToRECT();
    Device().SetScissorRect(&scissor);
}

D3DLIGHTTYPE LightType(std::uint32_t type)
{
    // Only the low three bits choose the kind, so that bit 4 can carry the attenuation switch:
    // type 0x11 is an attenuated point light. Any value other than 1 or 4, such as 0 or 2, is
    // directional.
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
    // Enabling an index that has never been set gives it Direct3D's default light, which SetLight
    // below replaces before anything is drawn.
    Device().LightEnable(static_cast<DWORD>(index), s.enable ? TRUE : FALSE);
    if (!s.enable)
        return;
    D3DLIGHT9 light{};
    light.Type = LightType(s.type);
    light.Diffuse = ColorValue(s.diffuse);
    light.Specular = ColorValue(s.specular);
    light.Ambient = ColorValue(s.ambient);
    // Position and direction go untransformed. Direct3D takes both in world space, so the group
    // must hold them that way.
    light.Position = Vector(s.position);
    light.Direction = Vector(s.direction);
    light.Range = s.range;
    light.Falloff = s.falloff;
    // Direct3D divides the light by a0 + a1 * d + a2 * d * d at distance d. Without the flag the
    // factors are 1, 0 and 0, so the divisor is 1 and the light does not fade with distance.
    const bool attenuated = (s.type & 0x10) != 0;
    light.Attenuation0 = attenuated ? s.attenuation0 : 1.0f;
    light.Attenuation1 = attenuated ? s.attenuation1 : 0.0f;
    light.Attenuation2 = attenuated ? s.attenuation2 : 0.0f;
    // The cone angles are passed on unconverted; Direct3D reads them as radians, and only for spot
    // lights.
    light.Theta = s.inner;
    light.Phi = s.outer;
    Device().SetLight(static_cast<DWORD>(index), &light);
}

void ApplyLights()
{
    // The lighting switch goes on every draw.
    if (CRenderState::Lighting().Current().enable) {
        // Normals are renormalised whenever lighting is on, since a scaling world matrix would
        // otherwise change their length and with it the brightness.
        SendState(D3DRS_LIGHTING, TRUE);
        SendState(D3DRS_NORMALIZENORMALS, TRUE);
    } else {
        SendState(D3DRS_LIGHTING, FALSE);
    }
    // The lights are brought up to date even with lighting off, so the switch alone is enough to
    // turn them on later.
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
    // These matrices must go before ApplyTextures: SendTexCoordGen may then put a generated
    // transform into the same texture slot, and sending the plain matrix afterwards would undo it.
    for (int s = 0; s < stages; ++s) {
        if (CRenderState::Stage(s).Current().transformFlags == 0)
            continue;
        ApplyChanged(CRenderState::Matrix(CRenderState::MatrixTexture + s),
                     [s](const CMatrixState& m) { SendTransform(TextureTransform(s), m.matrix); });
    }
}

// ---- texture units ------------------------------------------------------------------------

void BindTexture(int unit, CTexture& texture)
{
    const DWORD stage = static_cast<DWORD>(unit);
    // Only 2D textures have a palette to select. Volume and cube textures are bound directly, and
    // a texture of any other kind leaves the unit's present binding in place.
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
    // An empty unit is unbound explicitly, or the previous texture would stay on the device. Its
    // filters and address modes do not matter until a texture returns.
    if (s.texture == nullptr) {
        Device().SetTexture(static_cast<DWORD>(unit), nullptr);
        return;
    }
    BindTexture(unit, *s.texture);
    SendSampler(unit, D3DSAMP_MINFILTER, s.minFilter, Filters);
    SendSampler(unit, D3DSAMP_MAGFILTER, s.magFilter, Filters);
    // A texture with one level has nothing to filter between, so it gets filter 0, D3DTEXF_NONE,
    // whatever the group asks for. With mipFilter 2, one level gives none and five levels give
    // linear.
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
        // Elements 0 and 5 scale x and y, and 12 and 13 are the translation in the last row. A
        // normal's x of -1 becomes -0.5 + 0.5 = 0, and an x of 1 becomes 1.
        sphere.m[0] = 0.5f;
        sphere.m[5] = 0.5f;
        sphere.m[12] = 0.5f;
        sphere.m[13] = 0.5f;
        SendTransform(TextureTransform(stage), sphere);
        SendStage(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
        // This replaces the plain coordinate index that SendStageGroup has just sent, so the
        // coordinates come from the pipeline and not from the vertex.
        SendStage(stage, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACENORMAL);
        return;
    }
    case 2:
        // The texture matrix works on camera-space positions directly, so the pattern stays with
        // the camera as the scene moves.
        SendTransform(TextureTransform(stage), texture);
        SendStage(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
        SendStage(stage, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION);
        return;
    case 3:
        // view * world takes a model point to the camera, so its inverse brings the camera-space
        // position back to model space before the texture matrix applies. The pattern is thus
        // fixed to the model.
        SendTransform(TextureTransform(stage), texture * (view * world).GetInverse());
        SendStage(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
        SendStage(stage, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION);
        return;
    case 4:
        // Only the view is undone here, which leaves world-space positions: the pattern is fixed
        // in the world and objects move through it. The transform flags stay as SendStageGroup
        // sent them.
        SendTransform(TextureTransform(stage), texture * view.GetInverse());
        SendStage(stage, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION);
        return;
    case 5:
        // Just the source of the coordinates changes; the slot's matrix and the group's own
        // transform flags stay in force.
        SendStage(stage, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION);
        return;
    case 6:
        // A reflection vector needs all three components, as a cube texture is looked up by
        // direction.
        SendStage(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT3);
        SendStage(stage, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR);
        return;
    // Mode 0 and unknown modes keep the vertex's own coordinate set, as SendStageGroup chose it.
    default:
        return;
    }
}

// The colour and alpha operations with the texture as argument 1 and the current colour as
// argument 2.
void SendTextureWithCurrent(int stage, DWORD colorOp)
{
    // The alpha states are left to the caller because they differ between modes that share these
    // arguments: mode 2 modulates alpha, while mode 6 disables its operation.
    SendStage(stage, D3DTSS_COLOROP, colorOp);
    SendStage(stage, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    SendStage(stage, D3DTSS_COLORARG2, D3DTA_CURRENT);
}

void SendEnvMode(int stage, const CTextureStageState& s)
{
    switch (s.envMode) {
    // Mode 0 takes the operations and arguments from the group itself. Each is translated
    // separately, so one value outside its table is skipped without holding back the others.
    case 0:
        SendArgument(stage, D3DTSS_COLORARG1, s.colorArg1);
        SendOperation(stage, D3DTSS_COLOROP, s.colorOp);
        SendArgument(stage, D3DTSS_COLORARG2, s.colorArg2);
        SendOperation(stage, D3DTSS_ALPHAOP, s.alphaOp);
        SendArgument(stage, D3DTSS_ALPHAARG1, s.alphaArg1);
        SendArgument(stage, D3DTSS_ALPHAARG2, s.alphaArg2);
        return;
    case 1:
        // Direct3D stops at the first stage whose colour operation is disabled, so this also cuts
        // off the stages after it.
        SendStage(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
        SendStage(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        return;
    case 2:
        // Texture times current colour: 0.5 in the texture and 0.8 from the stage before give 0.4.
        SendTextureWithCurrent(stage, D3DTOP_MODULATE);
        SendStage(stage, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        SendStage(stage, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        SendStage(stage, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
        return;
    case 3:
        // The texture replaces the current colour and alpha. Selecting argument 1 ignores argument
        // 2, so that is not sent.
        SendStage(stage, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        SendStage(stage, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        SendStage(stage, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        SendStage(stage, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        return;
    case 4:
        // The texture's alpha weighs texture against current colour: with alpha 0.25, a texture
        // value of 1 over a current value of 0 gives 0.25.
        SendTextureWithCurrent(stage, D3DTOP_BLENDTEXTUREALPHA);
        SendStage(stage, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        SendStage(stage, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
        return;
    case 6:
        SendTextureWithCurrent(stage, D3DTOP_ADD);
        SendStage(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        return;
    case 9:
        // Argument 2 passes through unchanged. It is not sent here, so it is what the stage
        // already holds, such as the texture factor ApplyColor puts on stage 0.
        SendStage(stage, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
        SendStage(stage, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
        return;
    default: // 5, 7 and 8 leave the device's operations as they are
        return;
    }
}

void SendStageGroup(int stage, const CTextureStageState& s)
{
    // The plain index and flags go first because SendTexCoordGen overrides either or both for the
    // generated modes.
    SendStage(stage, D3DTSS_TEXCOORDINDEX, s.texCoordIndex);
    SendStage(stage, D3DTSS_TEXTURETRANSFORMFLAGS, TranslateTransformFlags(s.transformFlags));
    // The stage number doubles as the sampler unit number: stage s works on the texture of unit s.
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
    // Samplers go before the shader test below because a pixel shader reads its textures through
    // them too.
    const int units = static_cast<int>(UnitCount());
    for (int u = 0; u < units; ++u)
        ApplyChanged(CRenderState::Sampler(u), [u](const CSamplerState& s) { SendSamplerGroup(u, s); });
    const int stages = static_cast<int>(StageCount());
    if (streams.pixelShader != nullptr) {
        // A pixel shader replaces the stage operations, so only the coordinate sets are sent, each
        // stage taking the set of its own number. Stage groups that have changed are not marked
        // applied and wait for a draw without a pixel shader.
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
        // An empty stream, or a buffer that is not a Direct3D one, is passed over and the device
        // keeps that stream's earlier source.
        CDirect3DVertexBuffer* buffer = D3DVertexBuffer(s.vertexBuffers[i]);
        if (buffer == nullptr)
            continue;
        Device().SetStreamSource(static_cast<UINT>(i), buffer->GetD3DBuffer(), 0, buffer->GetVertexSize());
        // Without a vertex shader the fixed pipeline learns the vertex layout from the buffer's
        // FVF code.
        if (s.vertexShader == nullptr)
            Device().SetFVF(buffer->GetFVF());
    }
    if (CDirect3DIndexBuffer* indices = D3DIndexBuffer(s.indexBuffer))
        Device().SetIndices(indices->GetD3DBuffer());
    if (!s.clipPlaneEnable) {
        SendState(D3DRS_CLIPPLANEENABLE, 0);
        return;
    }
    // The four numbers are the plane equation's a, b, c and d; points where ax + by + cz + d is at
    // least 0 are kept. Without a vertex shader Direct3D takes the plane in world space.
    const float plane[4] = {s.clipPlane.x, s.clipPlane.y, s.clipPlane.z, s.clipPlane.w};
    Device().SetClipPlane(0, plane);
    // The state is a bit mask of planes, and bit 0 stands for plane 0, set just above.
    SendState(D3DRS_CLIPPLANEENABLE, 1);
}

void SendColorMask(const CColorState& s)
{
    // Each channel has its own bit: red and alpha alone give 1 | 8 = 9, and all four give 15.
    const DWORD mask = (s.red ? D3DCOLORWRITEENABLE_RED : 0) | (s.green ? D3DCOLORWRITEENABLE_GREEN : 0) |
                       (s.blue ? D3DCOLORWRITEENABLE_BLUE : 0) | (s.alpha ? D3DCOLORWRITEENABLE_ALPHA : 0);
    SendState(D3DRS_COLORWRITEENABLE, mask);
}

bool HasDiffuse(const CVertexBuffer* buffer)
{
    // A missing buffer counts as having no colour, so ApplyColor then falls back on the constant
    // when lighting is off.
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
    // With no constant enabled, lit batches return here, as do unlit ones whose vertices carry a
    // colour. Unlit vertices without one go on and take the constant.
    if (!s.constantEnable && !(unlit && !HasDiffuse(streams.vertexBuffers[0])))
        return;
    SendState(D3DRS_TEXTUREFACTOR, s.constant.PackARGB());
    // These overwrite the second arguments that SendEnvMode may have sent for stage 0, so
    // ApplyTextures must have run already. An operation that reads argument 2 then gets the
    // constant.
    SendStage(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    SendStage(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
}

} // namespace

namespace CDisplay {
// A caller may send the viewport alone. It is marked applied here, so the next ApplyStates does
// not send it again unless it has changed.
void ApplyViewport() { ApplyChanged(CRenderState::Viewport(), SendViewport); }

// Brings the device up to date with the current top of each state pool. The stream entry is read
// first because its shaders decide which other groups go, although the streams themselves are sent
// near the end.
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
    // A vertex shader does its own transforming, so the matrices are not sent. Changed ones keep
    // their mark and go with the next draw that has no vertex shader.
    if (streams.vertexShader == nullptr)
        ApplyTransforms();
    ApplyTextures(streams);
    ApplyChanged(CRenderState::Streams(), SendStreams);
    ApplyColor(streams);
}

} // namespace CDisplay
