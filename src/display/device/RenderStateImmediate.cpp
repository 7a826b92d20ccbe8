#include "display/device/RenderState.h"
#include "display/device/RenderStateValues.h"

#include "display/device/Vertex.h"
#include "display/device/VertexBuffer.h"

#include <array>

// ----------------------------------------------------------------------------------------
// Immediate mode: vertices written straight into the locked buffer and drawn in batches of
// at most the buffer's vertex count. A primitive longer than one batch carries its last
// vertices into the next batch (a fan its first vertex too), so strips and fans go on
// unbroken.
// ----------------------------------------------------------------------------------------

namespace {

using namespace RenderStateValues;

constexpr int BlendWeights = 4;

struct ModeRow {
    std::uint32_t carried;     // last vertices of a full batch that start the next one
    std::uint32_t granularity; // a batch holds a multiple of this many vertices
};

// Modes 1 to 7: points, lines, line strip, line loop, triangles, triangle strip, fan.
constexpr std::array<ModeRow, 8> Modes = {{{0, 0}, {0, 1}, {0, 2}, {1, 2}, {1, 2}, {0, 3}, {2, 3}, {1, 1}}};

struct ImmediateState {
    CVertexBuffer* defaultBuffer = nullptr;
    CVertexBuffer* selected = nullptr;
    CVertexBuffer* buffer = nullptr; // of the open primitive; null outside Begin and End
    std::uint32_t mode = Points;
    bool lineLoop = false;
    bool locked = false;
    CVertex current;
    CVertex first; // a loop's or a fan's first vertex
    bool hasFirst = false;
    std::array<CVertex, 2> carry{};
    std::uint32_t batchCount = 0;
    std::uint32_t carryCount = 0;
    std::uint32_t capacity = 0;
    std::uint32_t threshold = 0;
    std::uint32_t carried = 0;
};

ImmediateState& Immediate()
{
    static ImmediateState state;
    return state;
}

bool KeepsFirst(const ImmediateState& s) { return s.lineLoop || s.mode == TriangleFan; }

// The constant colour of the current level, packed, when it is enabled.
bool ConstantColor(std::uint32_t& packed)
{
    const CColorState& color = CRenderState::Color().Current();
    if (!color.constantEnable)
        return false;
    packed = color.constant.PackARGB();
    return true;
}

void LockBatch(ImmediateState& s)
{
    s.buffer->Lock(0, 0, 0);
    s.locked = s.buffer->GetPointer() != nullptr;
    s.batchCount = 0;
    s.carryCount = 0;
}

// A batch whose lock failed holds nothing and is not drawn.
void FlushBatch(ImmediateState& s)
{
    if (!s.locked)
        return;
    s.buffer->Unlock();
    s.locked = false;
    CRenderState::SetStreamSource(0, s.buffer);
    CRenderState::SetIndices(nullptr, 0);
    CRenderState::SetPrimitive(s.mode, s.batchCount);
    CRenderState::Draw();
}

void Write(ImmediateState& s, const CVertex& vertex)
{
    if (s.locked)
        s.buffer->SetVertex(s.batchCount, vertex);
    ++s.batchCount;
}

void Emit()
{
    ImmediateState& s = Immediate();
    if (s.buffer == nullptr)
        return;
    if (KeepsFirst(s) && !s.hasFirst) {
        s.first = s.current;
        s.hasFirst = true;
    }
    Write(s, s.current);
    if (s.batchCount >= s.threshold && s.carryCount < s.carry.size())
        s.carry[s.carryCount++] = s.current;
    if (s.batchCount != s.capacity)
        return;
    FlushBatch(s);
    LockBatch(s);
    if (s.mode == TriangleFan)
        Write(s, s.first);
    for (std::uint32_t i = 0; i < s.carried; ++i)
        Write(s, s.carry[i]);
}

void SetTexCoord(int set, float u, float v, float w)
{
    if (set < 0 || set >= static_cast<int>(VfTextureSets))
        return;
    float* coordinates = Immediate().current.texture[set];
    coordinates[0] = u;
    coordinates[1] = v;
    coordinates[2] = w;
    coordinates[3] = 1.0f;
}

void SetPosition(float x, float y, float z, float w)
{
    float* position = Immediate().current.position;
    position[0] = x;
    position[1] = y;
    position[2] = z;
    position[3] = w;
}

} // namespace

void CRenderState::SetDefaultImmediateBuffer(CVertexBuffer* buffer)
{
    ImmediateState& s = Immediate();
    s.defaultBuffer = buffer;
    s.selected = buffer;
}

CVertexBuffer* CRenderState::GetDefaultImmediateBuffer() { return Immediate().defaultBuffer; }

void CRenderState::SelectImmediateBuffer(CVertexBuffer* buffer)
{
    ImmediateState& s = Immediate();
    s.selected = buffer != nullptr ? buffer : s.defaultBuffer;
}

void CRenderState::Begin(std::uint32_t mode)
{
    ImmediateState& s = Immediate();
    s.buffer = nullptr;
    // Mode 0 and modes past the fan have no primitive.
    if (mode < Points || mode > TriangleFan || s.selected == nullptr)
        return;
    s.lineLoop = mode == LineLoop;
    s.mode = s.lineLoop ? LineStrip : mode;
    const ModeRow& row = Modes[s.lineLoop ? LineLoop : s.mode];
    // A fan starts every batch with its first vertex as well as the last of the batch before.
    const std::uint32_t restart = row.carried + (s.mode == TriangleFan ? 1 : 0);
    std::uint32_t capacity = s.selected->GetVertexCount() / row.granularity * row.granularity;
    // A strip cut after an odd count would go on with flipped winding.
    if (s.mode == TriangleStrip)
        capacity &= ~1u;
    // A batch must hold more than the vertices it restarts with.
    if (capacity <= restart)
        return;
    s.carried = row.carried;
    s.capacity = capacity;
    s.threshold = capacity - row.carried + 1;
    s.hasFirst = false;
    std::uint32_t packed = 0;
    if (ConstantColor(packed))
        s.current.diffuse = packed;
    s.buffer = s.selected;
    LockBatch(s);
}

void CRenderState::End()
{
    ImmediateState& s = Immediate();
    if (s.buffer == nullptr)
        return;
    if (s.lineLoop && s.hasFirst) {
        s.current = s.first;
        Emit();
    }
    FlushBatch(s);
    s.buffer = nullptr;
}

void CRenderState::Normal3(const C3DVector& normal)
{
    float* n = Immediate().current.normal;
    n[0] = normal.x;
    n[1] = normal.y;
    n[2] = normal.z;
}

void CRenderState::Color(const CColor& color)
{
    std::uint32_t packed = color.value;
    ConstantColor(packed);
    Immediate().current.diffuse = packed;
}

void CRenderState::SpecularColor(const CColor& color) { Immediate().current.specular = color.value; }

void CRenderState::TexCoord1(int set, float u) { SetTexCoord(set, u, 0.0f, 0.0f); }

void CRenderState::TexCoord2(int set, float u, float v) { SetTexCoord(set, u, v, 0.0f); }

void CRenderState::TexCoord3(int set, float u, float v, float w) { SetTexCoord(set, u, v, w); }

void CRenderState::BlendWeight(int index, float weight, std::uint8_t blendIndex)
{
    if (index < 0 || index >= BlendWeights)
        return;
    CVertex& v = Immediate().current;
    v.blendWeights[index] = weight;
    v.blendIndices[index] = blendIndex;
}

void CRenderState::Vertex2(float x, float y)
{
    SetPosition(x, y, 0.0f, 1.0f);
    Emit();
}

void CRenderState::Vertex3(const C3DVector& position)
{
    SetPosition(position.x, position.y, position.z, 1.0f);
    Emit();
}

void CRenderState::Vertex4(float x, float y, float z, float w)
{
    SetPosition(x, y, z, w);
    Emit();
}
