// The display's half of drawing: the batch's states sent (DisplayStates.cpp), then its one
// draw call, through the fixed-function pipeline or an effect's passes.

#include "display/device/Direct3DEffect.h"
#include "display/device/Direct3DIndexBuffer.h"
#include "display/device/Direct3DTexture.h"
#include "display/device/Direct3DVertexBuffer.h"
#include "display/device/Display.h"
#include "display/device/DisplaySend.h"
#include "display/device/RenderState.h"

#include <algorithm>
#include <bit>
#include <vector>

namespace {

using DisplaySend::CurrentMatrix;
using DisplaySend::D3DIndexBuffer;
using DisplaySend::D3DMatrix;
using DisplaySend::Device;
using DisplaySend::SelectPalette;
using DisplaySend::SendState;
using DisplaySend::SendTransform;

// Type 4 is a line loop whose closing vertex the stack has added.
constexpr D3DPRIMITIVETYPE Primitives[] = {D3DPT_POINTLIST, D3DPT_POINTLIST,    D3DPT_LINELIST,      D3DPT_LINESTRIP,
                                           D3DPT_LINESTRIP, D3DPT_TRIANGLELIST, D3DPT_TRIANGLESTRIP, D3DPT_TRIANGLEFAN};

// ----------------------------------------------------------------------------------------
// Drawing
// ----------------------------------------------------------------------------------------

UINT PrimitiveCount(std::uint32_t type, std::uint32_t n)
{
    // The count follows from how each type shares vertices: separate triangles use three each, so
    // 7 vertices give 2 with one left over, while a strip or fan of 6 gives 4. Type 0 and types
    // above 7 give 0, which makes DrawPrimitive return before it looks into the Primitives table.
    switch (type) {
    case 1:
        return n;
    case 2:
        return n / 2;
    case 3:
    case 4:
        // The closing vertex is already counted: a loop of 4 corners arrives as 5 vertices and
        // gives 4 lines. The test keeps an n of 0 from wrapping round.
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

// Draws a batch that has no effect. Vertex blending is switched on only when the first stream's
// format has blend weights and the stack has blend matrices, and it is switched off after the draw
// so that the next batch starts unblended.
void DrawFixedFunction()
{
    const CStreamState& streams = CRenderState::Streams().Current();
    const unsigned weights = BlendWeightCount(streams.vertexBuffers[0]);
    const std::uint32_t matrices = CRenderState::VertexBlend().Current().count;
    const bool blending = weights != 0 && matrices != 0;
    if (blending) {
        Device().SetSoftwareVertexProcessing(TRUE);
        SendState(D3DRS_INDEXEDVERTEXBLENDENABLE, TRUE);
        // Direct3D wants the number of weights given per vertex and derives the last one as 1
        // minus their sum: a count of 3 sends 2, which blends three matrices.
        SendState(D3DRS_VERTEXBLEND, weights - 1);
    }
    // Must come before the bone loop: sent later, the stack's own world matrix could replace bone
    // 0.
    CDisplay::ApplyStates();
    // The bone matrices overwrite world matrix 0 without the world stack knowing.
    if (weights != 0) {
        // Held to the matrix slots from MatrixBone to the end of the stack, so a larger count
        // cannot read past them.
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
    // With w 1 the matrix's translation counts, with w 0 it does not: under a shift of 5 along x,
    // (1, 0, 0) becomes (6, 0, 0, 1) as a position and (1, 0, 0, 0) as a direction.
    const float in[4] = {v.x, v.y, v.z, w};
    float out[4];
    matrix.TransformVector4(out, in);
    return {out[0], out[1], out[2], out[3]};
}

// Semantic ids of the effect parameters the display feeds.
constexpr DWORD MatrixPalette = 9;
constexpr DWORD EyePosition = 18;
// The light constants are the first ids of ranges of eight, one id per light: positions take 19 to
// 26, and directions begin at 27.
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
    // Id 29 in the range starting at 27 is light 2.
    light = static_cast<int>(id - first);
    return true;
}

void SetMatrixPalette(ID3DXEffect& effect, D3DXHANDLE parameter)
{
    const std::uint32_t count = std::min<std::uint32_t>(CRenderState::VertexBlend().Current().count,
                                                        CRenderState::MatrixCount - CRenderState::MatrixBone);
    // Both vectors get their full size up front, so the addresses stored in the loop stay valid.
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
    // The capture is by reference, so light() uses the number that the successful InLightRange
    // test has just stored in i.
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
        // A scalar rather than a vector, so it is set here and returns before the SetVector below;
        // a range of 200 gives 0.005.
        effect.SetFloat(parameter, 1.0f / light().range);
        return true;
    } else
        return false;
    effect.SetVector(parameter, &v);
    return true;
}

// Picks a value from the current render state by the binding's semantic id and writes it to the
// parameter. The switch handles single ids; the ranges are tested after it.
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
        // The eye is the origin of view space, so the inverse of world and view carries it to
        // model space as the translation in elements 12 to 15. With an identity world and a view
        // that shifts by 10 along z, the eye is (0, 0, -10, 1).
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
        // The word holds a float's bits, which are reinterpreted rather than converted: 0x3F800000
        // becomes 1.0.
        effect.SetFloat(parameter, std::bit_cast<float>(constants.word));
        return;
    default:
        break;
    }
    // The array sizes bound these two ranges. Where the arrays are long enough, id 145 reads entry
    // 1 of the material's constants and id 150 entry 2 of the user's.
    if (id >= MaterialConstant && id < MaterialConstant + material.constants.size())
        return vector(D3DXVector(material.constants[id - MaterialConstant]));
    if (id >= UserConstant && id < UserConstant + constants.constants.size())
        return vector(D3DXVector(constants.constants[id - UserConstant]));
    // The inverse world matrix brings light positions and directions into model space. An id that
    // no range claims leaves the parameter untouched, as the returned false is not used.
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
    // A parameter declared as a plain texture takes each of the three classes; a dimensioned one
    // takes only its own kind.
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
        // A missing or unsuitable texture leaves the parameter with what it held before.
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
    // Sent before Begin: with flags 0, D3DX saves the states the effect changes and puts them back
    // at End, so the device returns to what was sent here.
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
// Called as the stack's draw handler, which Initialize installs. An effect takes over the batch
// entirely: when it has no interface nothing is drawn, and the fixed-function path is not used
// instead.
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
    // A count above 0 means the type is 1 to 7, so the index lies inside the table.
    const D3DPRIMITIVETYPE type = Primitives[s.primitive];
    if (D3DIndexBuffer(s.indexBuffer) != nullptr) {
        const CVertexBuffer* vertices = s.vertexBuffers[0];
        const UINT vertexCount = vertices != nullptr ? vertices->GetVertexCount() : 0;
        // In an indexed batch the stack's vertexCount is the number of indices, while this call
        // wants the range of vertices they may address, here the whole buffer: 36 indices of type
        // 5 over a 24-vertex buffer pass 24 and draw 12 triangles.
        Device().DrawIndexedPrimitive(type, 0, 0, vertexCount, s.baseIndex, count);
        return;
    }
    Device().DrawPrimitive(type, 0, count);
}

} // namespace CDisplay

// Works through CDisplay::Clear, so the stack's current viewport bounds the area. Depth goes to
// 1.0, and the stencil keeps its contents because bit 2 is not set.
void ClearScreen(const CColor& color)
{
    // Engine clear flags: bit 0 the colour target, bit 1 depth.
    CDisplay::Clear(0x3, color, 1.0f, 0);
}
