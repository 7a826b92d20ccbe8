// Immediate mode over the software device: every batch is caught by a draw handler that reads
// the stream group and copies the vertices out of the device's buffer.

#include "display/device/Direct3DDynamicVertexBuffer.h"
#include "display/device/RenderState.h"
#include "DisplayDevice.h"
#include "platform/d3d9/SoftBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Position, normal, colour and one set of two texture coordinates.
const VertexFormat ImmediateFormat{VfPosition | VfNormal | VfDiffuse, 2, 0, 0};

// A vertex of the immediate format as the device holds it.
struct Seen {
    // The members follow the order of the vertex in the buffer, because RecordBatch copies the
    // bytes straight over them.
    float x = 0, y = 0, z = 0;
    float normal[3] = {};
    DWORD diffuse = 0;
    float u = 0, v = 0;
};

// What one draw call looked like at the moment it was made. The vertices are copied because the
// buffer may be written again later, and d3dBuffer serves only to compare identities.
struct Batch {
    std::uint32_t primitive = 0;
    std::uint32_t count = 0;
    CVertexBuffer* buffer = nullptr;
    IDirect3DVertexBuffer9* d3dBuffer = nullptr;
    bool indexed = false;
    std::vector<Seen> vertices;

    std::vector<float> Xs() const
    {
        std::vector<float> xs;
        for (const Seen& s : vertices)
            xs.push_back(s.x);
        return xs;
    }
};

// Global because the draw handler takes no arguments and so has nowhere else to put its result.
// SetUp empties it, and tests clear it between steps.
std::vector<Batch> g_batches;

void RecordBatch()
{
    const CStreamState& streams = CRenderState::Streams().Current();
    Batch batch;
    batch.primitive = streams.primitive;
    batch.count = streams.vertexCount;
    batch.buffer = streams.vertexBuffers[0];
    batch.indexed = streams.indexBuffer != nullptr;
    // A batch without a Direct3D buffer is still recorded, but with no vertices.
    auto* buffer = dynamic_cast<CDirect3DVertexBuffer*>(batch.buffer);
    if (buffer != nullptr && buffer->GetD3DBuffer() != nullptr) {
        batch.d3dBuffer = buffer->GetD3DBuffer();
        const BufferStore& store = dynamic_cast<SoftVertexBuffer&>(*batch.d3dBuffer).Store();
        const DWORD size = buffer->GetVertexSize();
        // Stops at the end of the store, so a vertex count that is too large yields a shorter
        // list, which the tests notice, instead of a read past the memory.
        for (std::uint32_t i = 0; i < batch.count && (i + 1) * size <= store.Length(); ++i) {
            Seen seen;
            // A shorter vertex format fills only the front of Seen and a longer one is cut at its
            // end.
            std::memcpy(&seen, store.Data() + i * size, std::min<std::size_t>(size, sizeof(Seen)));
            batch.vertices.push_back(seen);
        }
    }
    g_batches.push_back(batch);
}

// Both ends are included: Range(0, 31) holds 32 values, a full buffer of the fixture.
std::vector<float> Range(int from, int to)
{
    std::vector<float> xs;
    for (int i = from; i <= to; ++i)
        xs.push_back(static_cast<float>(i));
    return xs;
}

// Emits vertices numbered from..to, each at x = its number.
void Vertices(int from, int to)
{
    for (int i = from; i <= to; ++i)
        CRenderState::Vertex2(static_cast<float>(i), 0.0f);
}

// Puts a recording draw handler and a 32-vertex default buffer into the render state. Both are
// program-wide, so the former ones are saved and put back for whatever runs next.
class ImmediateModeTest : public DisplayDeviceTest {
protected:
    void SetUp() override
    {
        DisplayDeviceTest::SetUp();
        CRenderState::ResetAll();
        drawHandler = CRenderState::GetDrawHandler();
        defaultBuffer = CRenderState::GetDefaultImmediateBuffer();
        CRenderState::SetDrawHandler(RecordBatch);
        // The capacity of 32 decides where primitives are cut, so the expected batches below
        // change with it.
        buffer = std::make_unique<CDirect3DDynamicVertexBuffer>(32, ImmediateFormat, VertexDynamic, device.get());
        CRenderState::SetDefaultImmediateBuffer(buffer.get());
        g_batches.clear();
    }
    void TearDown() override
    {
        // The render state holds only a plain pointer to the buffer, so it must let go before the
        // buffer is destroyed. The buffer in turn goes before the base fixture's teardown, as it
        // was made on that fixture's device.
        CRenderState::SetDefaultImmediateBuffer(defaultBuffer);
        CRenderState::SetDrawHandler(drawHandler);
        buffer.reset();
        DisplayDeviceTest::TearDown();
    }

    // One primitive of count vertices numbered from 0.
    void Draw(std::uint32_t mode, int count)
    {
        CRenderState::Begin(mode);
        Vertices(0, count - 1);
        CRenderState::End();
    }

    std::unique_ptr<CDirect3DDynamicVertexBuffer> buffer;
    CRenderState::DrawHandler drawHandler = nullptr;
    CVertexBuffer* defaultBuffer = nullptr;
};

} // namespace

TEST_F(ImmediateModeTest, PrimitivesAreCutIntoBatchesThatContinueUnbroken)
{
    struct Case {
        const char* name;
        std::uint32_t mode;
        int count;
        // A line loop (4) is drawn as a line strip (3) with its first vertex repeated at the end.
        // The other modes are passed on as they are.
        std::uint32_t drawnAs;
        std::vector<std::vector<float>> batches;
    };
    // A cut repeats the vertices the next batch needs to go on: one for a line strip, two for a
    // triangle strip, the centre and the last one for a fan, none for separate points or
    // triangles. Triangles are cut at 30, the largest multiple of 3 within 32. A loop of exactly
    // 32 vertices fills the buffer, so its closing line needs a batch of its own, {31, 0}.
    const Case cases[] = {
        {"line loop", 4, 3, 3, {{0, 1, 2, 0}}},
        {"line strip", 3, 40, 3, {Range(0, 31), {31, 32, 33, 34, 35, 36, 37, 38, 39}}},
        {"triangles", 5, 36, 5, {Range(0, 29), Range(30, 35)}},
        {"triangle strip", 6, 31, 6, {Range(0, 29), {28, 29, 30}}},
        {"sprite quad", 7, 4, 7, {{0, 1, 2, 3}}},
        // The fan's next batch goes on around its first vertex.
        {"long fan", 7, 40, 7, {Range(0, 31), {0, 31, 32, 33, 34, 35, 36, 37, 38, 39}}},
        {"points", 1, 33, 1, {Range(0, 31), {32}}},
        {"lines", 2, 5, 2, {Range(0, 4)}},
        {"long line loop", 4, 32, 3, {Range(0, 31), {31, 0}}},
    };
    for (const Case& c : cases) {
        g_batches.clear();
        Draw(c.mode, c.count);
        // Must stop the test on a mismatch, since the loop below indexes g_batches by the expected
        // count.
        ASSERT_EQ(g_batches.size(), c.batches.size()) << c.name;
        for (std::size_t i = 0; i < c.batches.size(); ++i) {
            const Batch& b = g_batches[i];
            EXPECT_EQ(b.primitive, c.drawnAs) << c.name;
            EXPECT_EQ(b.count, c.batches[i].size()) << c.name << " batch " << i;
            EXPECT_EQ(b.Xs(), c.batches[i]) << c.name << " batch " << i;
            EXPECT_EQ(b.buffer, buffer.get());
            EXPECT_FALSE(b.indexed);
        }
    }
}

// 36 triangle vertices make two batches and the point a third. Each must go to another buffer, so
// that new vertices do not overwrite ones an earlier draw may still be using.
TEST_F(ImmediateModeTest, EveryBatchFillsTheNextBufferOfTheRing)
{
    Draw(5, 36);
    Draw(1, 1);
    ASSERT_EQ(g_batches.size(), 3u);
    EXPECT_NE(g_batches[0].d3dBuffer, g_batches[1].d3dBuffer);
    EXPECT_NE(g_batches[1].d3dBuffer, g_batches[2].d3dBuffer);
    EXPECT_NE(g_batches[0].d3dBuffer, g_batches[2].d3dBuffer);
}

TEST_F(ImmediateModeTest, AttributesReachTheBufferAndPersistAfterEnd)
{
    CRenderState::Begin(1);
    CRenderState::Color(CColor(0x80112233));
    CRenderState::Normal3({0.0f, 1.0f, 0.0f});
    CRenderState::TexCoord2(0, 0.25f, 0.75f);
    CRenderState::Vertex3({1.0f, 2.0f, 3.0f});
    CRenderState::End();
    // A new primitive that sets only positions keeps the rest.
    CRenderState::Begin(1);
    CRenderState::Vertex2(4.0f, 5.0f);
    CRenderState::End();
    ASSERT_EQ(g_batches.size(), 2u);
    for (const Batch& b : g_batches) {
        ASSERT_EQ(b.vertices.size(), 1u);
        const Seen& s = b.vertices[0];
        EXPECT_EQ(s.diffuse, 0x80112233u);
        EXPECT_EQ(s.normal[1], 1.0f);
        EXPECT_EQ(s.u, 0.25f);
        EXPECT_EQ(s.v, 0.75f);
    }
    EXPECT_EQ(g_batches[0].vertices[0].z, 3.0f);
    EXPECT_EQ(g_batches[1].vertices[0].x, 4.0f);
    // Position does not persist as the other attributes do: Vertex2 sets z to 0 although the
    // vertex before it had 3.
    EXPECT_EQ(g_batches[1].vertices[0].z, 0.0f);

    // After a line loop the attributes are those of its first vertex.
    g_batches.clear();
    // Closing the loop emits the first vertex again with its own colour, red here being replaced
    // by 0xFF0000FF once more. That makes the first vertex's attributes current, although the last
    // colour given was 0xFF00FF00.
    CRenderState::Begin(4);
    CRenderState::Color(CColor(0xFF0000FF));
    CRenderState::Vertex2(0.0f, 0.0f);
    CRenderState::Color(CColor(0xFF00FF00));
    CRenderState::Vertex2(1.0f, 0.0f);
    CRenderState::End();
    CRenderState::Begin(1);
    CRenderState::Vertex2(2.0f, 0.0f);
    CRenderState::End();
    ASSERT_EQ(g_batches.size(), 2u);
    EXPECT_EQ(g_batches[0].vertices.back().diffuse, 0xFF0000FFu);
    EXPECT_EQ(g_batches[1].vertices[0].diffuse, 0xFF0000FFu);
}

TEST_F(ImmediateModeTest, TextureCoordinatesFillTheirFourComponents)
{
    // Four components per coordinate set, so the values filled in for missing components can be
    // read back. The fixture's format keeps only two.
    CDirect3DStaticVertexBuffer fourCoordinates(4, {VfPosition, 4}, 0, device.get());
    struct Case {
        void (*set)();
        float expected[4];
    };
    const Case cases[] = {
        {[] { CRenderState::TexCoord1(0, 0.5f); }, {0.5f, 0.0f, 0.0f, 1.0f}},
        {[] { CRenderState::TexCoord2(0, 0.5f, 0.25f); }, {0.5f, 0.25f, 0.0f, 1.0f}},
        {[] { CRenderState::TexCoord3(0, 0.5f, 0.25f, 0.125f); }, {0.5f, 0.25f, 0.125f, 1.0f}},
    };
    CRenderState::SelectImmediateBuffer(&fourCoordinates);
    for (const Case& c : cases) {
        // Leaves 9 in the first three components, so one that the next call fails to reset shows
        // up. Missing components must become 0, and the fourth 1.
        CRenderState::TexCoord3(0, 9.0f, 9.0f, 9.0f);
        c.set();
        CRenderState::Begin(1);
        CRenderState::Vertex2(1.0f, 2.0f);
        CRenderState::End();
        fourCoordinates.Lock(0, 0, 0);
        const CVertex v = fourCoordinates.GetVertex(0);
        fourCoordinates.Unlock();
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(v.texture[0][k], c.expected[k]) << k;
        EXPECT_EQ(v.position[1], 2.0f);
    }
    // Null selects the default buffer again.
    CRenderState::SelectImmediateBuffer(nullptr);
    // Drops the batches drawn from the other buffer, so that the one counted below comes from the
    // default buffer.
    g_batches.clear();
    Draw(1, 1);
    ASSERT_EQ(g_batches.size(), 1u);
    EXPECT_EQ(g_batches[0].buffer, buffer.get());
}

TEST_F(ImmediateModeTest, TheConstantColourReplacesEveryVertexColour)
{
    CRenderState::Push(false);
    CRenderState::EnableColor(true);
    // Components below 0 pack as 0, above 1 as 255.
    CRenderState::SetColor({1.0f, 0.5f, -0.5f, 2.0f});
    CRenderState::Color(CColor(0xFF123456)); // before Begin: replaced at Begin too
    CRenderState::Begin(5);
    CRenderState::Vertex2(0, 0);
    // A colour set between vertices must not get through either.
    CRenderState::Color(CColor(0xFF654321));
    CRenderState::Vertex2(1, 0);
    CRenderState::Vertex2(0, 1);
    CRenderState::End();
    CRenderState::Pop();
    ASSERT_EQ(g_batches.size(), 1u);
    for (const Seen& s : g_batches[0].vertices)
        EXPECT_EQ(s.diffuse, 0xFFFF7F00u);

    // Popped, the colours given are used again.
    CRenderState::Color(CColor(0xFF123456));
    Draw(1, 1);
    EXPECT_EQ(g_batches.back().vertices[0].diffuse, 0xFF123456u);
}

TEST_F(ImmediateModeTest, AnOddStripCapacityIsRoundedDownToEven)
{
    // 33 vertices: a multiple of 3, but a cut there would flip the winding of the next batch.
    CDirect3DDynamicVertexBuffer odd(33, ImmediateFormat, VertexDynamic, device.get());
    // A cut at 33 would start the next batch on an odd vertex and turn its triangles round. Cut at
    // 32, the next batch begins with 30 and 31 repeated.
    CRenderState::SelectImmediateBuffer(&odd);
    Draw(6, 40);
    ASSERT_EQ(g_batches.size(), 2u);
    EXPECT_EQ(g_batches[0].Xs(), Range(0, 31));
    EXPECT_EQ(g_batches[1].Xs(), Range(30, 39));
    // The odd buffer ends with this test, so the render state must not keep it selected.
    CRenderState::SelectImmediateBuffer(nullptr);
}

TEST_F(ImmediateModeTest, RefusedModesAndFailedLocksDrawNothing)
{
    for (std::uint32_t mode : {0u, 8u, 10u, 0xFFFFFFFFu}) {
        // Vertices and End still follow the refused Begin, and they must do nothing.
        Draw(mode, 5);
        EXPECT_TRUE(g_batches.empty()) << mode;
    }
    // A buffer too small to go on after a cut is refused as well.
    CDirect3DDynamicVertexBuffer tiny(2, ImmediateFormat, VertexDynamic, device.get());
    CRenderState::SelectImmediateBuffer(&tiny);
    // A fan repeats two vertices after a cut, which would fill this buffer and leave no room for a
    // new one. Separate triangles need three at once.
    Draw(7, 5);
    Draw(5, 3);
    EXPECT_TRUE(g_batches.empty());
    CRenderState::SelectImmediateBuffer(nullptr);

    // Between release and restore the buffers cannot be locked: no writes, no draw.
    device->ReleaseResources();
    // 40 vertices are more than the buffer holds, so the failed lock is also met by a primitive
    // long enough to need a cut.
    Draw(5, 40);
    EXPECT_TRUE(g_batches.empty());
    // Direct3D 9 can reset a device only while its default-pool resources are released, so the
    // order is release, reset, restore.
    device->Reset();
    device->RestoreResources();
    Draw(5, 3);
    ASSERT_EQ(g_batches.size(), 1u);
    EXPECT_EQ(g_batches[0].Xs(), Range(0, 2));

    // Without any buffer nothing is drawn.
    CRenderState::SetDefaultImmediateBuffer(nullptr);
    g_batches.clear();
    Draw(5, 3);
    EXPECT_TRUE(g_batches.empty());
}
