#pragma once

// What the model renderer and the debug shapes tests read of the render-state stack: every
// draw, recorded by the stack's draw handler with the states it would draw with and the
// vertices of its buffer, and meshes and buffers in memory to draw.

#include "display/device/Direct3DVertexBuffer.h"
#include "display/device/Display.h"
#include "display/device/IndexBuffer.h"
#include "display/device/RenderState.h"
#include "display/device/VertexBuffer.h"
#include "support/DrawStates.h"

#include <array>
#include <cstring>
#include <vector>

// Vertices in memory, which the recorded draws read back.
class MemoryVertexBuffer : public CVertexBuffer {
public:
    explicit MemoryVertexBuffer(DWORD count) : CVertexBuffer(count, Format(), 0), m_vertices(count) {}
    const CClassInfo* GetClassInfo() const override { return nullptr; }
    void Lock(DWORD, DWORD, DWORD) override {}
    CVertex GetVertex(DWORD index) override { return m_vertices.at(index); }
    void SetVertex(DWORD index, const CVertex& vertex) override { m_vertices.at(index) = vertex; }
    void* GetPointer() override { return m_vertices.data(); }
    void Unlock() override {}

private:
    static VertexFormat Format() { return VertexFormat{VfPosition | VfNormal | VfDiffuse, 2, 0, 0}; }
    std::vector<CVertex> m_vertices;
};

class MemoryIndexBuffer : public CIndexBuffer {
public:
    explicit MemoryIndexBuffer(DWORD count) : CIndexBuffer(count, 0), m_indices(count) {}
    const CClassInfo* GetClassInfo() const override { return nullptr; }
    void Lock(DWORD) override {}
    void* GetData() override { return m_indices.data(); }
    void* GetPointer() override { return m_indices.data(); }
    void Unlock() override {}

private:
    std::vector<WORD> m_indices;
};

struct RecordedDraw {
    std::uint32_t primitive = 0;
    std::uint32_t count = 0;
    CVertexBuffer* buffer = nullptr;
    CIndexBuffer* indices = nullptr;
    DrawStates states;
    CAlphaTestState alphaTest;
    CMaterialState material;
    bool lighting = false;
    std::array<CLightState, CRenderState::Lights> lights{};
    std::uint32_t blendCount = 0;
    CMatrix world;
    std::array<CMatrix, 4> bones{}; // blend matrices 0 to 3
    std::vector<CVertex> vertices;  // of a buffer in memory, or of the device's buffer
};

inline std::vector<RecordedDraw>& RecordedDraws()
{
    static std::vector<RecordedDraw> draws;
    return draws;
}

// The vertices of a device buffer of the renderer's format: position, one weight, four
// packed blend indices, normal, colour, one texture set.
inline void ReadDeviceVertices(CDirect3DVertexBuffer& buffer, RecordedDraw& draw)
{
    IDirect3DVertexBuffer9* d3d = buffer.GetD3DBuffer();
    void* data = nullptr;
    if (d3d == nullptr || FAILED(d3d->Lock(0, 0, &data, D3DLOCK_READONLY)))
        return;
    const DWORD size = buffer.GetVertexSize();
    for (std::uint32_t i = 0; i < draw.count; ++i) {
        const auto* bytes = static_cast<const std::uint8_t*>(data) + i * size;
        CVertex vertex;
        std::memcpy(vertex.position, bytes, 12);
        std::memcpy(vertex.blendWeights, bytes + 12, 4);
        std::memcpy(vertex.blendIndices, bytes + 16, 4);
        vertex.position[3] = 1.0f;
        draw.vertices.push_back(vertex);
    }
    d3d->Unlock();
}

inline void RecordDraw()
{
    const CStreamState& streams = CRenderState::Streams().Current();
    RecordedDraw draw;
    draw.primitive = streams.primitive;
    draw.count = streams.vertexCount;
    draw.buffer = streams.vertexBuffers[0];
    draw.indices = streams.indexBuffer;
    ReadDrawStates(draw.states);
    draw.alphaTest = CRenderState::AlphaTest().Current();
    draw.material = CRenderState::Material().Current();
    draw.lighting = CRenderState::Lighting().Current().enable;
    for (int i = 0; i < CRenderState::Lights; ++i)
        draw.lights[std::size_t(i)] = CRenderState::Light(i).Current();
    draw.blendCount = CRenderState::VertexBlend().Current().count;
    draw.world = CRenderState::GetTransform(CRenderState::MatrixModel);
    for (int k = 0; k < 4; ++k)
        draw.bones[std::size_t(k)] = CRenderState::GetTransform(CRenderState::MatrixBone + k);
    if (auto* memory = dynamic_cast<MemoryVertexBuffer*>(draw.buffer); memory != nullptr && draw.indices == nullptr)
        for (std::uint32_t i = 0; i < draw.count; ++i)
            draw.vertices.push_back(memory->GetVertex(i));
    else if (auto* device = dynamic_cast<CDirect3DVertexBuffer*>(draw.buffer); device != nullptr)
        ReadDeviceVertices(*device, draw);
    RecordedDraws().push_back(draw);
}

// Records every draw while it lives, immediate mode drawing into a buffer in memory until
// something selects the default buffer again.
class RenderRecorder {
public:
    RenderRecorder()
    {
        CRenderState::ResetAll();
        CRenderState::SetDrawHandler(RecordDraw);
        CRenderState::SelectImmediateBuffer(&immediate);
        RecordedDraws().clear();
    }
    // Hands the stack back to the display when there is one.
    ~RenderRecorder()
    {
        CRenderState::ResetAll();
        CRenderState::SelectImmediateBuffer(nullptr);
        CRenderState::SetDrawHandler(nullptr);
        if (CDisplay::GetD3DDevice() != nullptr) {
            CRenderState::SetDrawHandler(CDisplay::Draw);
            const CDisplayMode& mode = CDisplay::GetMode();
            CRenderState::SetViewport(CClipRect{0, 0, LONG(mode.width) - 1, LONG(mode.height) - 1});
        }
        RecordedDraws().clear();
    }
    RenderRecorder(const RenderRecorder&) = delete;
    RenderRecorder& operator=(const RenderRecorder&) = delete;

    const std::vector<RecordedDraw>& Draws() const { return RecordedDraws(); }

    MemoryVertexBuffer immediate{16384}; // no primitive of the tests is split
};
