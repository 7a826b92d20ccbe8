// The device's draws: the recorded state becomes the rasteriser's plain state, the vertices
// are fetched by the vertex format, and the rasteriser draws into the render target.

#include "platform/d3d9/SoftDevice.h"

#include "platform/d3d9/SoftSurface.h"
#include "platform/d3d9/SoftTexture.h"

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

} // namespace

void SoftDevice::Rasterize(D3DPRIMITIVETYPE type, UINT primitiveCount, std::span<const std::uint8_t> vertices,
                           UINT stride, UINT vertexCount, std::span<const std::uint8_t> indices, unsigned indexBytes,
                           UINT minIndex)
{
    SoftSurface* target = m_state.renderTargets[0];
    if (target == nullptr || target->IsBusy())
        return;
    Raster::DrawState s;
    const FvfLayout layout = LayoutOfFvf(m_state.fvf);
    s.vertex.stages[0].set = m_state.stageStates[0][D3DTSS_TEXCOORDINDEX] & 0xFFFF;
    SetOptions(m_state, layout.pretransformed, s);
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
