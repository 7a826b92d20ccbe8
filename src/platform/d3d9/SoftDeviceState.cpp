// The state setters and getters of the software device: each checks its arguments as the
// real interface does, stores the value in the state record and logs the call.

#include "platform/d3d9/SoftBuffer.h"
#include "platform/d3d9/SoftDevice.h"
#include "platform/d3d9/SoftSurface.h"

namespace {

// Guards the transforms array, which is indexed by the raw state number. The valid numbers have
// gaps: 2 and 3 for view and projection, 16 to 23 for the textures, and 256 upwards for the world
// matrices; 4, for example, is refused.
bool IsTransform(DWORD state)
{
    return state == D3DTS_VIEW || state == D3DTS_PROJECTION || (state >= D3DTS_TEXTURE0 && state <= D3DTS_TEXTURE7) ||
           (state >= D3DTS_WORLD && state < D3D9Limits::Transforms);
}

// One matrix element in the form the call log takes; SetTransform logs the matrix with it row by
// row.
std::uint64_t MatrixArg(const D3DMATRIX& m, int row, int column) { return CallLog::Arg(m.m[row][column]); }

} // namespace

// =============================================================================================
// Transforms, viewport, material, lights, clip planes
// =============================================================================================

HRESULT SoftDevice::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix)
{
    // A rejected call logs the state alone, because the matrix may be null. The record keeps its
    // old matrix.
    if (matrix == nullptr || !IsTransform(state))
        return Finish("SetTransform", {state}, D3DERR_INVALIDCALL);
    m_state.transforms[state] = *matrix;
    const D3DMATRIX& m = *matrix;
    return Finish("SetTransform",
                  {state, MatrixArg(m, 0, 0), MatrixArg(m, 0, 1), MatrixArg(m, 0, 2), MatrixArg(m, 0, 3),
                   MatrixArg(m, 1, 0), MatrixArg(m, 1, 1), MatrixArg(m, 1, 2), MatrixArg(m, 1, 3), MatrixArg(m, 2, 0),
                   MatrixArg(m, 2, 1), MatrixArg(m, 2, 2), MatrixArg(m, 2, 3), MatrixArg(m, 3, 0), MatrixArg(m, 3, 1),
                   MatrixArg(m, 3, 2), MatrixArg(m, 3, 3)},
                  D3D_OK);
}

// Like the other getters here it writes no log entry, and on failure it leaves the caller's memory
// untouched.
HRESULT SoftDevice::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix)
{
    if (matrix == nullptr || !IsTransform(state))
        return D3DERR_INVALIDCALL;
    *matrix = m_state.transforms[state];
    return D3D_OK;
}

// Accepts a viewport only if it is not empty, lies wholly inside render target 0 and has both
// depths from 0 to 1. A rejected one is still logged with its values, unless the pointer is null.
HRESULT SoftDevice::SetViewport(const D3DVIEWPORT9* viewport)
{
    if (viewport == nullptr)
        return Finish("SetViewport", {}, D3DERR_INVALIDCALL);
    const D3DVIEWPORT9& v = *viewport;
    // Used without a null test, as SetRenderTarget refuses to empty slot 0. On a target 640 wide,
    // X = 100 with Width = 540 fits and X = 101 does not. A Width of 0xFFFFFFFF fails before it is
    // subtracted.
    const SoftSurface* target = m_state.renderTargets[0];
    // Compared without a sum, which a "negative" (wrapped) width or height would overflow.
    const bool inside = v.Width != 0 && v.Height != 0 && v.Width <= target->Width() &&
                        v.X <= target->Width() - v.Width && v.Height <= target->Height() &&
                        v.Y <= target->Height() - v.Height;
    // A NaN fails these comparisons and is refused. MinZ may be greater than MaxZ, as the two are
    // not compared with each other.
    const bool depthRange = v.MinZ >= 0.0f && v.MinZ <= 1.0f && v.MaxZ >= 0.0f && v.MaxZ <= 1.0f;
    const HRESULT result = inside && depthRange ? D3D_OK : D3DERR_INVALIDCALL;
    if (SUCCEEDED(result))
        m_state.viewport = v;
    return Finish("SetViewport", {v.X, v.Y, v.Width, v.Height, CallLog::Arg(v.MinZ), CallLog::Arg(v.MaxZ)}, result);
}

HRESULT SoftDevice::SetScissorRect(const RECT* rect)
{
    // An empty rectangle (left equal to right) is accepted, reversed edges are not. The rectangle
    // is not compared with the render target.
    if (rect == nullptr || rect->left > rect->right || rect->top > rect->bottom)
        return Finish("SetScissorRect", {}, D3DERR_INVALIDCALL);
    m_state.scissorRect = *rect;
    // The edges are signed, so a negative one is sign-extended in the log: -1 becomes the largest
    // 64-bit value.
    return Finish("SetScissorRect",
                  {static_cast<std::uint64_t>(rect->left), static_cast<std::uint64_t>(rect->top),
                   static_cast<std::uint64_t>(rect->right), static_cast<std::uint64_t>(rect->bottom)},
                  D3D_OK);
}

HRESULT SoftDevice::GetViewport(D3DVIEWPORT9* viewport)
{
    if (viewport == nullptr)
        return D3DERR_INVALIDCALL;
    *viewport = m_state.viewport;
    return D3D_OK;
}

// The material is stored whole, but only its Power goes into the log, so two calls that differ in
// colours alone look the same there.
HRESULT SoftDevice::SetMaterial(const D3DMATERIAL9* material)
{
    if (material == nullptr)
        return Finish("SetMaterial", {}, D3DERR_INVALIDCALL);
    m_state.material = *material;
    return Finish("SetMaterial", {CallLog::Arg(material->Power)}, D3D_OK);
}

HRESULT SoftDevice::GetMaterial(D3DMATERIAL9* material)
{
    if (material == nullptr)
        return D3DERR_INVALIDCALL;
    *material = m_state.material;
    return D3D_OK;
}

HRESULT SoftDevice::SetLight(DWORD index, const D3DLIGHT9* light)
{
    // The type is checked before the map is touched, so a rejected call makes no slot. ToLight
    // later casts the type without another check.
    if (light == nullptr || light->Type < D3DLIGHT_POINT || light->Type > D3DLIGHT_DIRECTIONAL)
        return Finish("SetLight", {index}, D3DERR_INVALIDCALL);
    // A point or spot light needs a range the interface accepts.
    if (light->Type != D3DLIGHT_DIRECTIONAL && !(light->Range >= 0.0f))
        return Finish("SetLight", {index}, D3DERR_INVALIDCALL);
    // Only the light is replaced: a slot that exists keeps its enabled flag, so changing an
    // enabled light does not switch it off. An index not seen before gets a new slot.
    m_state.lights[index].light = *light;
    return Finish("SetLight", {index, light->Type}, D3D_OK);
}

HRESULT SoftDevice::GetLight(DWORD index, D3DLIGHT9* light)
{
    // Uses find, because the subscript operator would create a slot for an index that was only
    // asked about.
    const auto found = m_state.lights.find(index);
    if (light == nullptr || found == m_state.lights.end())
        return D3DERR_INVALIDCALL;
    *light = found->second.light;
    return D3D_OK;
}

// Switches a light on or off and creates it first if needed, even when the call is to disable it.
// A light created here stays in the map when the limit below then refuses to enable it.
HRESULT SoftDevice::LightEnable(DWORD index, BOOL enable)
{
    auto found = m_state.lights.find(index);
    if (found == m_state.lights.end()) {
        // Enabling a light never set makes the default one: white, directional, along +z.
        LightSlot slot;
        slot.light.Type = D3DLIGHT_DIRECTIONAL;
        slot.light.Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
        slot.light.Direction = {0.0f, 0.0f, 1.0f};
        // emplace returns the position of the new entry, so the code below treats new and old
        // lights alike.
        found = m_state.lights.emplace(index, slot).first;
    }
    if (enable) {
        // The light itself is left out of the count, so enabling one that is already on succeeds
        // at the limit. With a limit of 8, seven other active lights let it through and eight do
        // not.
        DWORD active = 0;
        for (const auto& [other, slot] : m_state.lights)
            if (slot.enabled && other != index)
                ++active;
        if (active >= m_caps.MaxActiveLights)
            return Finish("LightEnable", {index, static_cast<DWORD>(enable)}, D3DERR_INVALIDCALL);
    }
    found->second.enabled = enable != 0;
    return Finish("LightEnable", {index, static_cast<DWORD>(enable)}, D3D_OK);
}

HRESULT SoftDevice::GetLightEnable(DWORD index, BOOL* enable)
{
    // A light that was neither set nor enabled is an error here, not a disabled light.
    const auto found = m_state.lights.find(index);
    if (enable == nullptr || found == m_state.lights.end())
        return D3DERR_INVALIDCALL;
    *enable = found->second.enabled ? TRUE : FALSE;
    return D3D_OK;
}

// Stores the four coefficients of a plane; plane must point to four floats. Storing does not
// enable it: the draw reads the enable bits from D3DRS_CLIPPLANEENABLE.
HRESULT SoftDevice::SetClipPlane(DWORD index, const float* plane)
{
    if (plane == nullptr || index >= m_caps.MaxUserClipPlanes)
        return Finish("SetClipPlane", {index}, D3DERR_INVALIDCALL);
    for (int i = 0; i < 4; ++i)
        m_state.clipPlanes[index][i] = plane[i];
    return Finish(
        "SetClipPlane",
        {index, CallLog::Arg(plane[0]), CallLog::Arg(plane[1]), CallLog::Arg(plane[2]), CallLog::Arg(plane[3])},
        D3D_OK);
}

HRESULT SoftDevice::GetClipPlane(DWORD index, float* plane)
{
    // The same limit as in SetClipPlane keeps the index inside the recorded planes.
    if (plane == nullptr || index >= m_caps.MaxUserClipPlanes)
        return D3DERR_INVALIDCALL;
    for (int i = 0; i < 4; ++i)
        plane[i] = m_state.clipPlanes[index][i];
    return D3D_OK;
}

// =============================================================================================
// Render, stage and sampler states
// =============================================================================================

HRESULT SoftDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    // Only the number of the state is checked, since it indexes the array. The value is stored as
    // given and interpreted when a draw or clear reads it, so a value outside its enumeration is
    // no error here.
    if (state >= D3DRS_COUNT)
        return Finish("SetRenderState", {state, value}, D3DERR_INVALIDCALL);
    m_state.renderStates[state] = value;
    return Finish("SetRenderState", {state, value}, D3D_OK);
}

HRESULT SoftDevice::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value)
{
    // Returns the raw DWORD that was set; a float state comes back as the bits of the float.
    if (value == nullptr || state >= D3DRS_COUNT)
        return D3DERR_INVALIDCALL;
    *value = m_state.renderStates[state];
    return D3D_OK;
}

HRESULT SoftDevice::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    // Stage state types start at 1 (D3DTSS_COLOROP), so 0 is refused along with numbers past the
    // end. Both indexes are checked before the two-dimensional array is written.
    if (stage >= D3D9Limits::TextureStages || type == 0 || type >= D3DTSS_COUNT)
        return Finish("SetTextureStageState", {stage, type, value}, D3DERR_INVALIDCALL);
    m_state.stageStates[stage][type] = value;
    return Finish("SetTextureStageState", {stage, type, value}, D3D_OK);
}

HRESULT SoftDevice::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value)
{
    // The same bounds as in the setter, so what could be set can be read back.
    if (value == nullptr || stage >= D3D9Limits::TextureStages || type == 0 || type >= D3DTSS_COUNT)
        return D3DERR_INVALIDCALL;
    *value = m_state.stageStates[stage][type];
    return D3D_OK;
}

HRESULT SoftDevice::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value)
{
    // Sampler state types also start at 1 (D3DSAMP_ADDRESSU). The first index is bounded by the
    // number of samplers, not by that of the texture stages.
    if (sampler >= D3D9Limits::Samplers || type == 0 || type >= D3DSAMP_COUNT)
        return Finish("SetSamplerState", {sampler, type, value}, D3DERR_INVALIDCALL);
    m_state.samplerStates[sampler][type] = value;
    return Finish("SetSamplerState", {sampler, type, value}, D3D_OK);
}

HRESULT SoftDevice::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value)
{
    if (value == nullptr || sampler >= D3D9Limits::Samplers || type == 0 || type >= D3DSAMP_COUNT)
        return D3DERR_INVALIDCALL;
    *value = m_state.samplerStates[sampler][type];
    return D3D_OK;
}

// =============================================================================================
// Textures and palettes
// =============================================================================================

HRESULT SoftDevice::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture)
{
    // A null texture is valid and empties the stage, so the null test comes before the resource is
    // looked up.
    SoftResourceBase* resource = texture != nullptr ? SoftResourceOf(texture) : nullptr;
    if (stage >= D3D9Limits::Samplers || (texture != nullptr && !IsOwn(resource)))
        return Finish("SetTexture", {stage, CallLog::Arg(texture)}, D3DERR_INVALIDCALL);
    // A texture in system memory cannot be sampled.
    if (resource != nullptr && resource->Pool() == D3DPOOL_SYSTEMMEM)
        return Finish("SetTexture", {stage, CallLog::Arg(texture)}, D3DERR_INVALIDCALL);
    // The new texture is bound before the old one is unbound, so setting the same texture again
    // does not take its binding away in between.
    if (resource != nullptr)
        resource->Bind();
    if (m_state.textures[stage] != nullptr)
        SoftResourceOf(m_state.textures[stage])->Unbind();
    m_state.textures[stage] = texture;
    return Finish("SetTexture", {stage, CallLog::Arg(texture)}, D3D_OK);
}

HRESULT SoftDevice::GetTexture(DWORD stage, IDirect3DBaseTexture9** texture)
{
    // An empty stage is no error: the caller gets a null pointer and D3D_OK. Otherwise the texture
    // gains a reference, which the caller must release.
    if (texture == nullptr || stage >= D3D9Limits::Samplers)
        return D3DERR_INVALIDCALL;
    *texture = m_state.textures[stage];
    if (*texture != nullptr)
        (*texture)->AddRef();
    return D3D_OK;
}

HRESULT SoftDevice::SetPaletteEntries(UINT palette, const PALETTEENTRY* entries)
{
    if (entries == nullptr || palette >= D3D9Limits::Palettes)
        return Finish("SetPaletteEntries", {palette}, D3DERR_INVALIDCALL);
    // The subscript creates the palette on first use, and from then on SetCurrentTexturePalette
    // accepts its number. The caller's array must hold as many entries as a stored Palette.
    Palette& stored = m_state.palettes[palette];
    std::copy(entries, entries + stored.size(), stored.begin());
    return Finish("SetPaletteEntries", {palette}, D3D_OK);
}

HRESULT SoftDevice::GetPaletteEntries(UINT palette, PALETTEENTRY* entries)
{
    // The number needs no limit check, as one that was not set is simply not found. The caller's
    // array must have room for a whole Palette.
    const auto found = m_state.palettes.find(palette);
    if (entries == nullptr || found == m_state.palettes.end())
        return D3DERR_INVALIDCALL;
    std::copy(found->second.begin(), found->second.end(), entries);
    return D3D_OK;
}

HRESULT SoftDevice::SetCurrentTexturePalette(UINT palette)
{
    // Only a palette whose entries were set can become current.
    if (!m_state.palettes.contains(palette))
        return Finish("SetCurrentTexturePalette", {palette}, D3DERR_INVALIDCALL);
    // Only the number is kept, so later changes to the entries of this palette apply to the
    // current one too.
    m_state.currentPalette = palette;
    return Finish("SetCurrentTexturePalette", {palette}, D3D_OK);
}

HRESULT SoftDevice::GetCurrentTexturePalette(UINT* palette)
{
    if (palette == nullptr)
        return D3DERR_INVALIDCALL;
    *palette = m_state.currentPalette;
    return D3D_OK;
}

// =============================================================================================
// Vertex processing, streams and indices
// =============================================================================================

HRESULT SoftDevice::SetSoftwareVertexProcessing(BOOL software)
{
    // Only a device made for mixed processing may switch.
    if ((m_behaviorFlags & D3DCREATE_MIXED_VERTEXPROCESSING) == 0)
        return Finish("SetSoftwareVertexProcessing", {static_cast<DWORD>(software)}, D3DERR_INVALIDCALL);
    m_state.softwareVertexProcessing = software != 0;
    return Finish("SetSoftwareVertexProcessing", {static_cast<DWORD>(software)}, D3D_OK);
}

// Gives back the recorded switch; a device without mixed processing cannot change it through the
// setter.
BOOL SoftDevice::GetSoftwareVertexProcessing() { return m_state.softwareVertexProcessing ? TRUE : FALSE; }

HRESULT SoftDevice::SetFVF(DWORD fvf)
{
    // VertexSizeOfFvf gives 0 for a format it does not accept. Format 0 itself may be set, but
    // CheckDraw then refuses draws, as it has no position bits.
    if (fvf != 0 && VertexSizeOfFvf(fvf) == 0)
        return Finish("SetFVF", {fvf}, D3DERR_INVALIDCALL);
    m_state.fvf = fvf;
    return Finish("SetFVF", {fvf}, D3D_OK);
}

HRESULT SoftDevice::GetFVF(DWORD* fvf)
{
    if (fvf == nullptr)
        return D3DERR_INVALIDCALL;
    *fvf = m_state.fvf;
    return D3D_OK;
}

HRESULT SoftDevice::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride)
{
    // The cast gives null for a null buffer and for an object of another class, so the check below
    // has to look at both pointers to tell unbinding from a foreign buffer.
    auto* own = dynamic_cast<SoftVertexBuffer*>(buffer);
    const bool valid = stream < D3D9Limits::Streams && (buffer == nullptr || (own != nullptr && IsOwn(own))) &&
                       stride <= m_caps.MaxStreamStride && (own == nullptr || offset < own->Store().Length());
    if (!valid)
        return Finish("SetStreamSource", {stream, CallLog::Arg(buffer), offset, stride}, D3DERR_INVALIDCALL);
    // Rebind comes before the new offset and stride and swaps the buffer held in the slot. A
    // stride of 0 is accepted here, and the buffered draws refuse it.
    Rebind(m_state.streams[stream].buffer, own);
    m_state.streams[stream].offset = offset;
    m_state.streams[stream].stride = stride;
    return Finish("SetStreamSource", {stream, CallLog::Arg(buffer), offset, stride}, D3D_OK);
}

HRESULT SoftDevice::GetStreamSource(UINT stream, IDirect3DVertexBuffer9** buffer, UINT* offset, UINT* stride)
{
    // The three output pointers are required, even when the caller wants only one of the values.
    if (buffer == nullptr || offset == nullptr || stride == nullptr || stream >= D3D9Limits::Streams)
        return D3DERR_INVALIDCALL;
    const StreamSource& source = m_state.streams[stream];
    *buffer = source.buffer;
    // The returned buffer carries a reference that the caller must release; an empty stream gives
    // null with its offset and stride.
    if (source.buffer != nullptr)
        source.buffer->AddRef();
    *offset = source.offset;
    *stride = source.stride;
    return D3D_OK;
}

HRESULT SoftDevice::SetIndices(IDirect3DIndexBuffer9* buffer)
{
    auto* own = dynamic_cast<SoftIndexBuffer*>(buffer);
    if (buffer != nullptr && (own == nullptr || !IsOwn(own)))
        return Finish("SetIndices", {CallLog::Arg(buffer)}, D3DERR_INVALIDCALL);
    // No index size is recorded with the binding: the draw asks the buffer for its IndexBytes. A
    // null buffer unbinds the current one.
    Rebind(m_state.indices, own);
    return Finish("SetIndices", {CallLog::Arg(buffer)}, D3D_OK);
}

HRESULT SoftDevice::GetIndices(IDirect3DIndexBuffer9** buffer)
{
    if (buffer == nullptr)
        return D3DERR_INVALIDCALL;
    *buffer = m_state.indices;
    // The reference is for the caller to release; with no index buffer bound the result is null
    // and D3D_OK.
    if (m_state.indices != nullptr)
        m_state.indices->AddRef();
    return D3D_OK;
}
