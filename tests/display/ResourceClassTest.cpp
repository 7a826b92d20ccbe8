/*
 * Checks the class records of the display resources and the bulk copying of the vertex and index
 * buffer bases. The first test compares the static records with the registry by pointer. The
 * second drives the bases through small subclasses over plain vectors: the base's copy calls go
 * through the overridden accessors, and lock counters on the vertex buffer show how the copies
 * bracket their work.
 */
#include "display/device/Effect.h"
#include "display/device/IndexBuffer.h"
#include "display/device/Palette.h"
#include "display/device/Shader.h"
#include "display/device/Texture.h"
#include "display/device/VertexBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

TEST(ResourceClass, RecordsNameTheirClassAndParent)
{
    struct Case {
        const CClassInfo* record;
        const char* name;
        const CClassInfo* parent;
    };
    const CClassInfo* counted = CReferenceCountedObject::ClassRecord.record;
    const Case cases[] = {
        {CVertexBuffer::ClassRecord.record, "CVertexBuffer", counted},
        {CIndexBuffer::ClassRecord.record, "CIndexBuffer", counted},
        {CVertexShader::ClassRecord.record, "CVertexShader", counted},
        {CPixelShader::ClassRecord.record, "CPixelShader", counted},
        {CEffect::ClassRecord.record, "CEffect", counted},
        {CPalette::ClassRecord.record, "CPalette", counted},
        {CTexture::ClassRecord.record, "CTexture", counted},
        {C2DTexture::ClassRecord.record, "C2DTexture", CTexture::ClassRecord.record},
        {C3DTexture::ClassRecord.record, "C3DTexture", CTexture::ClassRecord.record},
        {CCubeTexture::ClassRecord.record, "CCubeTexture", CTexture::ClassRecord.record},
    };
    for (const Case& c : cases) {
        // Stops the test here, because the lines below dereference the record.
        ASSERT_NE(c.record, nullptr) << c.name;
        EXPECT_STREQ(c.record->GetName(), c.name);
        EXPECT_EQ(c.record->GetParent(), c.parent) << c.name;
        // Compares addresses, so a second record under the same name would not pass for this one.
        EXPECT_EQ(ClassRegistry::FindByName(c.name), c.record);
        EXPECT_EQ(c.record->GetCreator(), nullptr);
    }
    EXPECT_TRUE(C2DTexture::ClassRecord.record->IsDerivedFrom(CTexture::ClassRecord.record));
    // Derivation is strict: a class does not count as derived from itself.
    EXPECT_FALSE(C2DTexture::ClassRecord.record->IsDerivedFrom(C2DTexture::ClassRecord.record));
    EXPECT_FALSE(C2DTexture::ClassRecord.record->IsDerivedFrom(CVertexBuffer::ClassRecord.record));
}

namespace {

// A vertex buffer over plain memory holding only positions and diffuse colours.
class MemoryVertexBuffer final : public CVertexBuffer {
public:
    // Each vertex takes 16 bytes, 12 of position and 4 of colour, which must agree with the size
    // the base works out from the format.
    MemoryVertexBuffer(DWORD count) : CVertexBuffer(count, {VfPosition | VfDiffuse, 0}, 0), bytes(count * 16) {}
    void Lock(DWORD, DWORD, DWORD) override { ++locks; }
    CVertex GetVertex(DWORD index) override
    {
        CVertex v;
        // Vertex 2, for example, has its position in bytes 32 to 43 and its colour in 44 to 47.
        // Fields outside the format keep what CVertex starts with.
        std::memcpy(v.position, &bytes[index * 16], 12);
        std::memcpy(&v.diffuse, &bytes[index * 16 + 12], 4);
        return v;
    }
    void SetVertex(DWORD index, const CVertex& v) override
    {
        std::memcpy(&bytes[index * 16], v.position, 12);
        std::memcpy(&bytes[index * 16 + 12], &v.diffuse, 4);
    }
    void* GetPointer() override { return bytes.data(); }
    void Unlock() override { ++unlocks; }

    std::vector<BYTE> bytes;
    int locks = 0;
    int unlocks = 0;
};

class MemoryIndexBuffer final : public CIndexBuffer {
public:
    explicit MemoryIndexBuffer(DWORD count) : CIndexBuffer(count, 0), indices(count) {}
    void Lock(DWORD) override {}
    void* GetData() override { return indices.data(); }
    void* GetPointer() override { return indices.data(); }
    void Unlock() override {}
    std::vector<WORD> indices;
};

} // namespace

TEST(ResourceClass, BuffersFillAndReadThroughTheirOwnLocks)
{
    MemoryVertexBuffer buffer(4);
    EXPECT_EQ(buffer.GetVertexSize(), 16u);
    // The subclass declares no record of its own, so it reports its base's.
    EXPECT_EQ(buffer.GetClassInfo(), CVertexBuffer::ClassRecord.record);
    CVertex in[2];
    in[0].position[0] = 1.5f;
    in[0].diffuse = 0xFF112233;
    in[1].position[2] = -4.0f;
    in[1].normal[0] = 9.0f; // not in the format
    buffer.SetVertices(in, 2, 2);
    CVertex out[2];
    buffer.GetVertices(out, 2, 2);
    EXPECT_EQ(out[0].position[0], 1.5f);
    EXPECT_EQ(out[0].diffuse, 0xFF112233u);
    EXPECT_EQ(out[1].position[2], -4.0f);
    // SetVertex stored no normal, so the 9 is lost and the fresh vertex's zero comes back.
    EXPECT_EQ(out[1].normal[0], 0.0f);
    // One lock for the write and one for the read; locking per vertex would count 4.
    EXPECT_EQ(buffer.locks, 2);
    EXPECT_EQ(buffer.unlocks, 2);

    MemoryIndexBuffer indices(3);
    const WORD values[3] = {7, 8, 9};
    indices.SetIndices(values, 3);
    EXPECT_EQ(indices.indices, (std::vector<WORD>{7, 8, 9}));
}
