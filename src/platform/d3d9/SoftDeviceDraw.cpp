// The device's draws: the calls are checked and logged, the recorded state becomes the
// rasteriser's plain state, the vertices are fetched by the vertex format, and the
// rasteriser draws into the render target.

#include "platform/d3d9/SoftBuffer.h"
#include "platform/d3d9/SoftDevice.h"

#include "platform/d3d9/SoftSurface.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

// The bytes are copied as they are, so both types must hold their floats in the same row and
// column order; sizeof r.m sets how much is read from m.m.
Raster::Matrix ToMatrix(const D3DMATRIX& m)
{
    Raster::Matrix r;
    std::memcpy(r.m, m.m, sizeof r.m);
    return r;
}

// Fills s.options alone. Rasterize passes the pretransformed flag of the current vertex format and
// gets the vertex and pixel parts of s from SetVertexState and SetPixelDrawState.
void SetOptions(const DeviceState& d, bool pretransformed, Raster::DrawState& s)
{
    const auto& rs = d.renderStates;
    s.options.pretransformed = pretransformed;
    s.options.world = ToMatrix(d.transforms[D3DTS_WORLD]);
    s.options.view = ToMatrix(d.transforms[D3DTS_VIEW]);
    s.options.projection = ToMatrix(d.transforms[D3DTS_PROJECTION]);
    const D3DVIEWPORT9& vp = d.viewport;
    // The viewport goes over as a corner and a size, the scissor rectangle below as four edges.
    s.options.viewport = {static_cast<int>(vp.X),
                          static_cast<int>(vp.Y),
                          static_cast<int>(vp.Width),
                          static_cast<int>(vp.Height),
                          vp.MinZ,
                          vp.MaxZ};
    const RECT& scissor = d.scissorRect;
    s.options.scissor = rs[D3DRS_SCISSORTESTENABLE] != 0;
    s.options.scissorRect = {static_cast<int>(scissor.left), static_cast<int>(scissor.top),
                             static_cast<int>(scissor.right), static_cast<int>(scissor.bottom)};
    // SetRenderState stores any DWORD, so the number goes through Enumerated with the range of the
    // D3DCULL values, 1 (none) to 3 (counter-clockwise), and a fallback instead of a bare cast.
    s.options.cull = Enumerated(rs[D3DRS_CULLMODE], 1, 3, Raster::Cull::CounterClockwise);
    // Phong shading was never implemented by Direct3D 9 devices: it draws as Gouraud.
    s.options.shade = rs[D3DRS_SHADEMODE] == D3DSHADE_FLAT ? Raster::Shade::Flat : Raster::Shade::Gouraud;
    s.options.pointSprite = rs[D3DRS_POINTSPRITEENABLE] != 0;
}

Raster::Color ToColor(const D3DCOLORVALUE& c) { return {c.r, c.g, c.b, c.a}; }

// Splits a packed A8R8G8B8 colour into floats from 0 to 1. For 0xFF804020 red is 128/255 = 0.502,
// green 64/255 = 0.251, blue 32/255 = 0.125 and alpha 1.0. Alpha needs no mask because the shift
// leaves only its eight bits.
Raster::Color ToColor(DWORD argb)
{
    const float k = 1.0f / 255.0f;
    return {((argb >> 16) & 255) * k, ((argb >> 8) & 255) * k, (argb & 255) * k, (argb >> 24) * k};
}

// Direct3D passes float render states as the bits of the float in a DWORD: 0x3F800000 is 1.0f. A
// numeric conversion would give 1065353216 instead.
float FloatOf(DWORD bits) { return std::bit_cast<float>(bits); }

Raster::Light ToLight(const D3DLIGHT9& l)
{
    Raster::Light r;
    // The cast needs Raster::LightType to number its values as D3DLIGHTTYPE does. SetLight lets
    // only point, spot and directional lights (1 to 3) into the record.
    r.type = static_cast<Raster::LightType>(l.Type);
    r.diffuse = ToColor(l.Diffuse);
    r.specular = ToColor(l.Specular);
    r.ambient = ToColor(l.Ambient);
    r.position[0] = l.Position.x, r.position[1] = l.Position.y, r.position[2] = l.Position.z;
    r.direction[0] = l.Direction.x, r.direction[1] = l.Direction.y, r.direction[2] = l.Direction.z;
    r.range = l.Range;
    r.falloff = l.Falloff;
    r.attenuation0 = l.Attenuation0;
    r.attenuation1 = l.Attenuation1;
    r.attenuation2 = l.Attenuation2;
    r.theta = l.Theta;
    r.phi = l.Phi;
    return r;
}

// Reads the lights, the material and the lighting switches from the record, and from the vertex
// format which of normal, diffuse and specular a vertex really brings.
void SetLighting(const DeviceState& d, const FvfLayout& layout, Raster::VertexState& v)
{
    const auto& rs = d.renderStates;
    v.lighting = rs[D3DRS_LIGHTING] != 0;
    v.ambient = ToColor(rs[D3DRS_AMBIENT]);
    v.lightCount = 0;
    // Enabled lights are packed without gaps, so a light's place in v.lights is not its device
    // index. Once MaxLights are taken, further ones are left out, which keeps the write inside the
    // array.
    for (const auto& [index, slot] : d.lights) {
        if (slot.enabled && v.lightCount < Raster::VertexState::MaxLights)
            v.lights[v.lightCount++] = ToLight(slot.light);
    }
    const D3DMATERIAL9& m = d.material;
    v.material = {ToColor(m.Diffuse), ToColor(m.Ambient), ToColor(m.Specular), ToColor(m.Emissive), m.Power};
    v.specularEnable = rs[D3DRS_SPECULARENABLE] != 0;
    v.localViewer = rs[D3DRS_LOCALVIEWER] != 0;
    v.normalizeNormals = rs[D3DRS_NORMALIZENORMALS] != 0;
    v.colorVertex = rs[D3DRS_COLORVERTEX] != 0;
    // The range 0 to 2 covers D3DMCS_MATERIAL, D3DMCS_COLOR1 and D3DMCS_COLOR2; the material is
    // the fallback for the four sources.
    v.diffuseSource = Enumerated(rs[D3DRS_DIFFUSEMATERIALSOURCE], 0, 2, Raster::ColorSource::Material);
    v.specularSource = Enumerated(rs[D3DRS_SPECULARMATERIALSOURCE], 0, 2, Raster::ColorSource::Material);
    v.ambientSource = Enumerated(rs[D3DRS_AMBIENTMATERIALSOURCE], 0, 2, Raster::ColorSource::Material);
    v.emissiveSource = Enumerated(rs[D3DRS_EMISSIVEMATERIALSOURCE], 0, 2, Raster::ColorSource::Material);
    v.hasNormal = layout.hasNormal;
    v.hasDiffuse = layout.hasDiffuse;
    v.hasSpecular = layout.hasSpecular;
}

void SetFog(const DeviceState& d, Raster::VertexState& v)
{
    const auto& rs = d.renderStates;
    v.fogEnable = rs[D3DRS_FOGENABLE] != 0;
    // The range 0 to 3 covers D3DFOG_NONE, EXP, EXP2 and LINEAR. Vertex and table fog are both
    // handed on, with no choice between them made here.
    v.vertexFog = Enumerated(rs[D3DRS_FOGVERTEXMODE], 0, 3, Raster::FogMode::None);
    v.tableFog = Enumerated(rs[D3DRS_FOGTABLEMODE], 0, 3, Raster::FogMode::None);
    v.fogStart = FloatOf(rs[D3DRS_FOGSTART]);
    v.fogEnd = FloatOf(rs[D3DRS_FOGEND]);
    v.fogDensity = FloatOf(rs[D3DRS_FOGDENSITY]);
    v.rangeFog = rs[D3DRS_RANGEFOGENABLE] != 0;
}

// The largest point is the smaller of D3DRS_POINTSIZE_MAX and the device's MaxPointSize.
void SetPoints(const DeviceState& d, const FvfLayout& layout, Raster::VertexState& v)
{
    const auto& rs = d.renderStates;
    v.hasPointSize = layout.hasPointSize;
    v.pointSize = FloatOf(rs[D3DRS_POINTSIZE]);
    v.pointSizeMin = FloatOf(rs[D3DRS_POINTSIZE_MIN]);
    // The order of the arguments matters for a NaN in the state: std::min then returns its first
    // argument, so the device limit holds.
    v.pointSizeMax = std::min(D3D9Limits::PointSizeMax, FloatOf(rs[D3DRS_POINTSIZE_MAX]));
    v.pointScale = rs[D3DRS_POINTSCALEENABLE] != 0;
    v.pointScaleA = FloatOf(rs[D3DRS_POINTSCALE_A]);
    v.pointScaleB = FloatOf(rs[D3DRS_POINTSCALE_B]);
    v.pointScaleC = FloatOf(rs[D3DRS_POINTSCALE_C]);
}

// The stages up to the first disabled one read texture coordinates.
int ActiveStages(const DeviceState& d)
{
    int count = 0;
    // The bound is tested before the stage is read, so the loop ends inside the array when no
    // stage is disabled. With stages 0 and 1 in use and stage 2 disabled the count is 2, even if
    // stage 3 has an operation.
    while (count < static_cast<int>(D3D9Limits::TextureStages) &&
           d.stageStates[count][D3DTSS_COLOROP] != D3DTOP_DISABLE)
        ++count;
    return count;
}

void SetTexCoords(const DeviceState& d, const FvfLayout& layout, Raster::VertexState& v)
{
    // Bounded by the sets of the format and by those a Raster::Vertex can hold; entries past
    // either bound stay as they were in v.
    for (unsigned set = 0; set < layout.texCoordSets && set < Raster::Vertex::TextureSets; ++set)
        v.texCoordFloats[set] = layout.texCoordFloats[set];
    v.stageCount = ActiveStages(d);
    for (int i = 0; i < v.stageCount; ++i) {
        const auto& ts = d.stageStates[i];
        Raster::TexCoordSetup& stage = v.stages[i];
        // The low word is the coordinate set, the high word the way coordinates are generated:
        // 0x00020001 gives set 1 and mode 2, the camera-space position.
        const DWORD index = ts[D3DTSS_TEXCOORDINDEX];
        stage.set = index & 0xFFFF;
        stage.generate = Enumerated(index >> 16, 0, 3, Raster::TexGen::None);
        // The low byte is the number of coordinates and D3DTTFF_PROJECTED is the bit above it:
        // 0x103 gives a count of 3 with projection. Counts over 4 are cut to 4.
        const DWORD flags = ts[D3DTSS_TEXTURETRANSFORMFLAGS];
        stage.count = std::min<DWORD>(flags & 0xFF, 4);
        stage.projected = (flags & D3DTTFF_PROJECTED) != 0;
        stage.transform = ToMatrix(d.transforms[D3DTS_TEXTURE0 + i]);
    }
}

// The blend weights the format stores: its betas but the packed indices.
unsigned StoredWeights(const FvfLayout& layout) { return layout.packedIndices ? layout.betas - 1 : layout.betas; }

// SetVertexState walks the recorded planes with the rasteriser's count and builds its enable mask
// from it, so the two limits must stay equal.
static_assert(Raster::UserClipPlanes == D3D9Limits::ClipPlanes);

} // namespace

// Fills the vertex part of the draw state from the record and the vertex format. The blend fields
// come last because the function returns early when no blending is asked for.
void SoftDevice::SetVertexState(const FvfLayout& layout, Raster::VertexState& v)
{
    SetLighting(m_state, layout, v);
    SetFog(m_state, v);
    SetTexCoords(m_state, layout, v);
    SetPoints(m_state, layout, v);
    const auto& rs = m_state.renderStates;
    // Pre-transformed vertices are past the space the planes are given in.
    if (!layout.pretransformed)
        v.clipPlanes = rs[D3DRS_CLIPPLANEENABLE] & ((1u << Raster::UserClipPlanes) - 1);
    // The planes are copied whether enabled or not; the mask in v.clipPlanes tells which of them
    // count.
    for (int k = 0; k < Raster::UserClipPlanes; ++k)
        std::copy(m_state.clipPlanes[k].begin(), m_state.clipPlanes[k].end(), v.planes[k]);
    // Valid modes are 1 to 3 weights and D3DVBF_0WEIGHTS, which is 256. Others, such as
    // D3DVBF_TWEENING (255), are treated like D3DVBF_DISABLE, and v keeps its blend fields
    // unchanged.
    const DWORD blend = rs[D3DRS_VERTEXBLEND];
    if (blend == D3DVBF_DISABLE || (blend > D3DVBF_3WEIGHTS && blend != D3DVBF_0WEIGHTS))
        return;
    // A vertex cannot give more weights than its format stores, so a mode of 3 weights over a
    // format with 2 is cut to 2.
    v.blendWeights = blend == D3DVBF_0WEIGHTS ? 0 : std::min<unsigned>(blend, StoredWeights(layout));
    v.indexedBlend = rs[D3DRS_INDEXEDVERTEXBLENDENABLE] != 0 && layout.packedIndices;
    // The last matrix takes the weight that remains, so 2 stored weights use 3 matrices. With
    // indexed blending the vertices name their matrices, so the whole palette has to be there.
    const unsigned used = v.indexedBlend ? Raster::VertexState::WorldMatrices : v.blendWeights + 1;
    for (unsigned k = 0; k < used; ++k)
        m_worldMatrices[k] = ToMatrix(m_state.transforms[D3DTS_WORLDMATRIX(k)]);
    // v only points at the device's array. The pointer outlives this function, but the next
    // blended draw overwrites the matrices behind it.
    v.worldMatrices = m_worldMatrices.data();
}

// Shared end of the four draw calls, which have checked the arguments and ranges before. Builds a
// fresh DrawState from the record, fetches the vertices, rebases the indices and hands the lot to
// the rasteriser. An indexBytes of 0 means a draw without indices.
void SoftDevice::Rasterize(D3DPRIMITIVETYPE type, UINT primitiveCount, std::span<const std::uint8_t> vertices,
                           UINT stride, UINT vertexCount, std::span<const std::uint8_t> indices, unsigned indexBytes,
                           UINT minIndex)
{
    SoftSurface* target = m_state.renderTargets[0];
    // With no usable target the draw ends without drawing; the calling method still logs and
    // returns D3D_OK.
    if (target == nullptr || target->IsBusy())
        return;
    Raster::DrawState s;
    const FvfLayout layout = LayoutOfFvf(m_state.fvf);
    SetOptions(m_state, layout.pretransformed, s);
    SetVertexState(layout, s.vertex);
    SetPixelDrawState(m_state, s, m_drawTextures);
    s.color = ViewOf(target->Pixels());
    // A missing or busy depth surface leaves depthTarget as a new DrawState has it, and the colour
    // is still drawn.
    if (m_state.depthStencil != nullptr && !m_state.depthStencil->IsBusy())
        s.depthTarget = ViewOf(m_state.depthStencil->Pixels());

    FetchVertices(layout, vertices, stride, vertexCount, m_fetched);
    // The index list is a member kept between draws, so the indices of the last draw must go
    // first, for a draw without indices as well.
    m_indices.clear();
    const std::size_t count = indexBytes == 0 ? 0 : indices.size() / indexBytes;
    for (std::size_t i = 0; i < count; ++i) {
        // Starts at zero because a 16-bit index fills only the low two bytes on a little-endian
        // machine. With minIndex 10 and 4 vertices, index 12 becomes 2, while index 9 becomes 4,
        // one past the last fetched vertex.
        DWORD index = 0;
        std::memcpy(&index, indices.data() + i * indexBytes, indexBytes);
        // An index below the range names no fetched vertex; the rasteriser skips its primitive.
        m_indices.push_back(index >= minIndex ? index - minIndex : vertexCount);
    }
    m_rasterizer.Draw(s, static_cast<Raster::Primitive>(type), primitiveCount, m_fetched, m_indices);
}

// =============================================================================================
// Draw calls: checked and logged; the rasteriser that turns them into pixels reads the state
// record, the streams and the indices they name.
// =============================================================================================

// The fixed-function pipeline draws only vertices with a position.
HRESULT SoftDevice::CheckDraw(D3DPRIMITIVETYPE type, UINT primitiveCount) const
{
    // A VertexCountOf of 0 rejects a type and count that give no vertices. Nothing is logged here;
    // each draw call logs the failure under its own name.
    if (!m_state.inScene || primitiveCount == 0 || primitiveCount > m_caps.MaxPrimitiveCount ||
        VertexCountOf(type, primitiveCount) == 0 || (m_state.fvf & D3DFVF_POSITION_MASK) == 0)
        return D3DERR_INVALIDCALL;
    return D3D_OK;
}

HRESULT SoftDevice::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount)
{
    const std::initializer_list<std::uint64_t> args = {type, startVertex, primitiveCount};
    if (FAILED(CheckDraw(type, primitiveCount)))
        return Finish("DrawPrimitive", args, D3DERR_INVALIDCALL);
    const StreamSource& stream = m_state.streams[0];
    if (stream.buffer == nullptr || stream.stride == 0)
        return Finish("DrawPrimitive", args, D3DERR_INVALIDCALL);
    // Computed in 64 bits so that large arguments cannot wrap past the check. Two listed triangles
    // from vertex 10 with stride 24 and offset 0 end at (10 + 6) * 24 = 384 bytes, which the
    // buffer must hold.
    const std::uint64_t end =
        stream.offset + (static_cast<std::uint64_t>(startVertex) + VertexCountOf(type, primitiveCount)) * stream.stride;
    if (end > stream.buffer->Store().Length())
        return Finish("DrawPrimitive", args, D3DERR_INVALIDCALL);
    const UINT count = VertexCountOf(type, primitiveCount);
    const std::uint8_t* first =
        stream.buffer->Store().Data() + stream.offset + std::size_t{startVertex} * stream.stride;
    Rasterize(type, primitiveCount, {first, std::size_t{count} * stream.stride}, stream.stride, count);
    return Finish("DrawPrimitive", args, D3D_OK);
}

HRESULT SoftDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertex, UINT minIndex, UINT numVertices,
                                         UINT startIndex, UINT primitiveCount)
{
    // The cast keeps a negative baseVertex as its 32-bit pattern, so -1 is logged as 4294967295.
    const std::initializer_list<std::uint64_t> args = {
        type, static_cast<std::uint32_t>(baseVertex), minIndex, numVertices, startIndex, primitiveCount};
    if (FAILED(CheckDraw(type, primitiveCount)) || numVertices == 0)
        return Finish("DrawIndexedPrimitive", args, D3DERR_INVALIDCALL);
    const StreamSource& stream = m_state.streams[0];
    const SoftIndexBuffer* indices = m_state.indices;
    if (stream.buffer == nullptr || stream.stride == 0 || indices == nullptr)
        return Finish("DrawIndexedPrimitive", args, D3DERR_INVALIDCALL);
    // End of the index range in bytes: two listed triangles from index 6 with 16-bit indices end
    // at (6 + 6) * 2 = 24.
    const std::uint64_t indexEnd =
        (static_cast<std::uint64_t>(startIndex) + VertexCountOf(type, primitiveCount)) * indices->IndexBytes();
    // Signed, since baseVertex may be negative as long as the first vertex is not: -4 with
    // minIndex 10 starts at vertex 6. With 4 vertices of stride 32 and offset 0 the range ends at
    // (6 + 4) * 32 = 320.
    const std::int64_t firstVertex = static_cast<std::int64_t>(baseVertex) + minIndex;
    const std::int64_t vertexEnd =
        stream.offset + (firstVertex + numVertices) * static_cast<std::int64_t>(stream.stride);
    if (indexEnd > indices->Store().Length() || firstVertex < 0 ||
        vertexEnd > static_cast<std::int64_t>(stream.buffer->Store().Length()))
        return Finish("DrawIndexedPrimitive", args, D3DERR_INVALIDCALL);
    // Indices are relative to baseVertex; the fetched vertices start at baseVertex + minIndex.
    const std::uint8_t* first = stream.buffer->Store().Data() + stream.offset + firstVertex * stream.stride;
    const std::uint8_t* index = indices->Store().Data() + std::size_t{startIndex} * indices->IndexBytes();
    Rasterize(type, primitiveCount, {first, std::size_t{numVertices} * stream.stride}, stream.stride, numVertices,
              {index, VertexCountOf(type, primitiveCount) * std::size_t{indices->IndexBytes()}}, indices->IndexBytes(),
              minIndex);
    return Finish("DrawIndexedPrimitive", args, D3D_OK);
}

HRESULT SoftDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride)
{
    const std::initializer_list<std::uint64_t> args = {type, primitiveCount, stride};
    if (FAILED(CheckDraw(type, primitiveCount)) || vertices == nullptr || stride == 0)
        return Finish("DrawPrimitiveUP", args, D3DERR_INVALIDCALL);
    // The size of the caller's memory is not known here: it must hold count * stride bytes.
    const UINT count = VertexCountOf(type, primitiveCount);
    Rasterize(type, primitiveCount, {static_cast<const std::uint8_t*>(vertices), std::size_t{count} * stride}, stride,
              count);
    // As on the real interface, drawing from memory unbinds stream 0.
    Rebind(m_state.streams[0].buffer, static_cast<SoftVertexBuffer*>(nullptr));
    // Rebind has dealt with the old buffer by now; this also resets the offset and stride. A
    // rejected call returns earlier and leaves the stream bound.
    m_state.streams[0] = {};
    return Finish("DrawPrimitiveUP", args, D3D_OK);
}

HRESULT SoftDevice::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT numVertices, UINT primitiveCount,
                                           const void* indices, D3DFORMAT indexFormat, const void* vertices,
                                           UINT stride)
{
    const std::initializer_list<std::uint64_t> args = {type,           minIndex,    numVertices,
                                                       primitiveCount, indexFormat, stride};
    if (FAILED(CheckDraw(type, primitiveCount)) || indices == nullptr || vertices == nullptr || stride == 0 ||
        numVertices == 0 || (indexFormat != D3DFMT_INDEX16 && indexFormat != D3DFMT_INDEX32))
        return Finish("DrawIndexedPrimitiveUP", args, D3DERR_INVALIDCALL);
    // No buffer carries the index size here, so it comes from the format, which the check above
    // has limited to these two.
    const unsigned indexBytes = indexFormat == D3DFMT_INDEX32 ? 4 : 2;
    // The caller's vertex array starts at vertex 0: minIndex + numVertices of them are there.
    const std::size_t vertexCount = std::size_t{minIndex} + numVertices;
    // No minIndex is passed on, since the span starts at vertex 0: with minIndex 2 and 3 vertices,
    // 5 are fetched and index 2 still means the third.
    Rasterize(
        type, primitiveCount, {static_cast<const std::uint8_t*>(vertices), vertexCount * stride}, stride,
        static_cast<UINT>(vertexCount),
        {static_cast<const std::uint8_t*>(indices), VertexCountOf(type, primitiveCount) * std::size_t{indexBytes}},
        indexBytes);
    // Drawing from memory unbinds stream 0 and the index buffer.
    Rebind(m_state.streams[0].buffer, static_cast<SoftVertexBuffer*>(nullptr));
    m_state.streams[0] = {};
    Rebind(m_state.indices, static_cast<SoftIndexBuffer*>(nullptr));
    return Finish("DrawIndexedPrimitiveUP", args, D3D_OK);
}
