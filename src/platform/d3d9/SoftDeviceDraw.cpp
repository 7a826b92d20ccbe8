// The device's draws: the recorded state becomes the rasteriser's plain state, the vertices
// are fetched by the vertex format, and the rasteriser draws into the render target.

#include "platform/d3d9/SoftDevice.h"

#include "platform/d3d9/SoftSurface.h"
#include "platform/d3d9/SoftTexture.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

// An enumeration value recorded by the device, or the fallback when it lies outside the
// values the rasteriser models.
template <class E>
E Enumerated(DWORD value, DWORD first, DWORD last, E fallback)
{
    return value >= first && value <= last ? static_cast<E>(value) : fallback;
}

Raster::Matrix ToMatrix(const D3DMATRIX& m)
{
    Raster::Matrix r;
    std::memcpy(r.m, m.m, sizeof r.m);
    return r;
}

Raster::PixelView ViewOf(PixelStore& store)
{
    return {store.bytes.data(), static_cast<int>(store.pitch), static_cast<int>(store.width),
            static_cast<int>(store.height), store.info->format};
}

// Filters above linear (anisotropic and the quad filters) are drawn as linear.
Raster::Filter FilterOf(DWORD value)
{
    if (value == D3DTEXF_NONE || value == D3DTEXF_POINT)
        return Raster::Filter::Point;
    return Raster::Filter::Linear;
}

void SetOptions(const DeviceState& d, bool pretransformed, Raster::DrawState& s)
{
    const auto& rs = d.renderStates;
    s.options.pretransformed = pretransformed;
    s.options.world = ToMatrix(d.transforms[D3DTS_WORLD]);
    s.options.view = ToMatrix(d.transforms[D3DTS_VIEW]);
    s.options.projection = ToMatrix(d.transforms[D3DTS_PROJECTION]);
    const D3DVIEWPORT9& vp = d.viewport;
    s.options.viewport = {static_cast<int>(vp.X), static_cast<int>(vp.Y), static_cast<int>(vp.Width),
                          static_cast<int>(vp.Height), vp.MinZ, vp.MaxZ};
    s.options.cull = Enumerated(rs[D3DRS_CULLMODE], 1, 3, Raster::Cull::CounterClockwise);
    // Phong shading was never implemented by Direct3D 9 devices: it draws as Gouraud.
    s.options.shade = rs[D3DRS_SHADEMODE] == D3DSHADE_FLAT ? Raster::Shade::Flat : Raster::Shade::Gouraud;
}

void SetPixelStates(const DeviceState& d, Raster::DrawState& s)
{
    const auto& rs = d.renderStates;
    // The w-buffer is drawn as a z-buffer.
    s.depth.enable = rs[D3DRS_ZENABLE] != D3DZB_FALSE;
    s.depth.write = rs[D3DRS_ZWRITEENABLE] != 0;
    s.depth.func = Enumerated(rs[D3DRS_ZFUNC], 1, 8, Raster::Compare::LessEqual);
    s.alphaTest.enable = rs[D3DRS_ALPHATESTENABLE] != 0;
    s.alphaTest.func = Enumerated(rs[D3DRS_ALPHAFUNC], 1, 8, Raster::Compare::Always);
    s.alphaTest.reference = rs[D3DRS_ALPHAREF] & 255;
    s.blend.enable = rs[D3DRS_ALPHABLENDENABLE] != 0;
    s.blend.source = Enumerated(rs[D3DRS_SRCBLEND], 1, 15, Raster::BlendFactor::One);
    s.blend.destination = Enumerated(rs[D3DRS_DESTBLEND], 1, 15, Raster::BlendFactor::Zero);
    s.blend.op = Enumerated(rs[D3DRS_BLENDOP], 1, 5, Raster::BlendOp::Add);
    s.blend.writeMask = rs[D3DRS_COLORWRITEENABLE] & Raster::WRITE_ALL;
}

void SetStage(const DeviceState& d, Raster::DrawState& s)
{
    const auto& ts = d.stageStates[0];
    s.stage.colorOp = Enumerated(ts[D3DTSS_COLOROP], 1, 26, Raster::TextureOp::Disable);
    s.stage.colorArg1 = ts[D3DTSS_COLORARG1];
    s.stage.colorArg2 = ts[D3DTSS_COLORARG2];
    s.stage.alphaOp = Enumerated(ts[D3DTSS_ALPHAOP], 1, 26, Raster::TextureOp::Disable);
    s.stage.alphaArg1 = ts[D3DTSS_ALPHAARG1];
    s.stage.alphaArg2 = ts[D3DTSS_ALPHAARG2];
    s.stage.textureFactor = d.renderStates[D3DRS_TEXTUREFACTOR];
    const auto& ss = d.samplerStates[0];
    s.sampler.minFilter = FilterOf(ss[D3DSAMP_MINFILTER]);
    s.sampler.magFilter = FilterOf(ss[D3DSAMP_MAGFILTER]);
    s.sampler.addressU = Enumerated(ss[D3DSAMP_ADDRESSU], 1, 5, Raster::Address::Wrap);
    s.sampler.addressV = Enumerated(ss[D3DSAMP_ADDRESSV], 1, 5, Raster::Address::Wrap);
    s.sampler.borderColor = ss[D3DSAMP_BORDERCOLOR];
}

Raster::Color ToColor(const D3DCOLORVALUE& c) { return {c.r, c.g, c.b, c.a}; }

Raster::Color ToColor(DWORD argb)
{
    const float k = 1.0f / 255.0f;
    return {((argb >> 16) & 255) * k, ((argb >> 8) & 255) * k, (argb & 255) * k, (argb >> 24) * k};
}

float FloatOf(DWORD bits) { return std::bit_cast<float>(bits); }

Raster::Light ToLight(const D3DLIGHT9& l)
{
    Raster::Light r;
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

void SetLighting(const DeviceState& d, const FvfLayout& layout, Raster::VertexState& v)
{
    const auto& rs = d.renderStates;
    v.lighting = rs[D3DRS_LIGHTING] != 0;
    v.ambient = ToColor(rs[D3DRS_AMBIENT]);
    v.lightCount = 0;
    for (const auto& [index, slot] : d.lights) {
        if (slot.enabled && v.lightCount < Raster::VertexState::MAX_LIGHTS)
            v.lights[v.lightCount++] = ToLight(slot.light);
    }
    const D3DMATERIAL9& m = d.material;
    v.material = {ToColor(m.Diffuse), ToColor(m.Ambient), ToColor(m.Specular), ToColor(m.Emissive), m.Power};
    v.specularEnable = rs[D3DRS_SPECULARENABLE] != 0;
    v.localViewer = rs[D3DRS_LOCALVIEWER] != 0;
    v.normalizeNormals = rs[D3DRS_NORMALIZENORMALS] != 0;
    v.colorVertex = rs[D3DRS_COLORVERTEX] != 0;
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
    v.vertexFog = Enumerated(rs[D3DRS_FOGVERTEXMODE], 0, 3, Raster::FogMode::None);
    v.tableFog = Enumerated(rs[D3DRS_FOGTABLEMODE], 0, 3, Raster::FogMode::None);
    v.fogStart = FloatOf(rs[D3DRS_FOGSTART]);
    v.fogEnd = FloatOf(rs[D3DRS_FOGEND]);
    v.fogDensity = FloatOf(rs[D3DRS_FOGDENSITY]);
    v.rangeFog = rs[D3DRS_RANGEFOGENABLE] != 0;
}

// The stages up to the first disabled one read texture coordinates.
int ActiveStages(const DeviceState& d)
{
    int count = 0;
    while (count < static_cast<int>(D3D9Limits::TEXTURE_STAGES) &&
           d.stageStates[count][D3DTSS_COLOROP] != D3DTOP_DISABLE)
        ++count;
    return count;
}

void SetTexCoords(const DeviceState& d, Raster::VertexState& v)
{
    v.stageCount = ActiveStages(d);
    for (int i = 0; i < v.stageCount; ++i) {
        const auto& ts = d.stageStates[i];
        Raster::TexCoordSetup& stage = v.stages[i];
        const DWORD index = ts[D3DTSS_TEXCOORDINDEX];
        stage.set = index & 0xFFFF;
        stage.generate = Enumerated(index >> 16, 0, 3, Raster::TexGen::None);
        const DWORD flags = ts[D3DTSS_TEXTURETRANSFORMFLAGS];
        stage.count = std::min<DWORD>(flags & 0xFF, 4);
        stage.projected = (flags & D3DTTFF_PROJECTED) != 0;
        stage.transform = ToMatrix(d.transforms[D3DTS_TEXTURE0 + i]);
    }
}

// The blend weights the format stores: its betas but the packed indices.
unsigned StoredWeights(const FvfLayout& layout)
{
    return layout.packedIndices ? layout.betas - 1 : layout.betas;
}

} // namespace

void SoftDevice::SetVertexState(const FvfLayout& layout, Raster::VertexState& v)
{
    SetLighting(m_state, layout, v);
    SetFog(m_state, v);
    SetTexCoords(m_state, v);
    const auto& rs = m_state.renderStates;
    v.clipPlane = (rs[D3DRS_CLIPPLANEENABLE] & D3DCLIPPLANE0) != 0 && !layout.pretransformed;
    std::copy(m_state.clipPlanes[0].begin(), m_state.clipPlanes[0].end(), v.plane);
    const DWORD blend = rs[D3DRS_VERTEXBLEND];
    if (blend == D3DVBF_DISABLE || (blend > D3DVBF_3WEIGHTS && blend != D3DVBF_0WEIGHTS))
        return;
    v.blendWeights = blend == D3DVBF_0WEIGHTS ? 0 : std::min<unsigned>(blend, StoredWeights(layout));
    v.indexedBlend = rs[D3DRS_INDEXEDVERTEXBLENDENABLE] != 0 && layout.packedIndices;
    const unsigned used = v.indexedBlend ? Raster::VertexState::WORLD_MATRICES : v.blendWeights + 1;
    for (unsigned k = 0; k < used; ++k)
        m_worldMatrices[k] = ToMatrix(m_state.transforms[D3DTS_WORLDMATRIX(k)]);
    v.worldMatrices = m_worldMatrices.data();
}

void SoftDevice::Rasterize(D3DPRIMITIVETYPE type, UINT primitiveCount, std::span<const std::uint8_t> vertices,
                           UINT stride, UINT vertexCount, std::span<const std::uint8_t> indices, unsigned indexBytes,
                           UINT minIndex)
{
    SoftSurface* target = m_state.renderTargets[0];
    if (target == nullptr || target->IsBusy())
        return;
    Raster::DrawState s;
    const FvfLayout layout = LayoutOfFvf(m_state.fvf);
    SetOptions(m_state, layout.pretransformed, s);
    SetVertexState(layout, s.vertex);
    SetPixelStates(m_state, s);
    SetStage(m_state, s);
    s.color = ViewOf(target->Pixels());
    if (m_state.depthStencil != nullptr && !m_state.depthStencil->IsBusy())
        s.depthTarget = ViewOf(m_state.depthStencil->Pixels());
    Raster::PixelView texture;
    if (auto* bound = dynamic_cast<SoftTexture*>(m_state.textures[0])) {
        texture = ViewOf(bound->Level(0)->Pixels());
        s.sampler.texture = &texture;
    }

    FetchVertices(layout, vertices, stride, vertexCount, m_fetched);
    m_indices.clear();
    const std::size_t count = indexBytes == 0 ? 0 : indices.size() / indexBytes;
    for (std::size_t i = 0; i < count; ++i) {
        DWORD index = 0;
        std::memcpy(&index, indices.data() + i * indexBytes, indexBytes);
        // An index below the range names no fetched vertex; the rasteriser skips its primitive.
        m_indices.push_back(index >= minIndex ? index - minIndex : vertexCount);
    }
    m_rasterizer.Draw(s, static_cast<Raster::Primitive>(type), primitiveCount, m_fetched, m_indices);
}
