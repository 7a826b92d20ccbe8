/*
 * Builds meshes from small records and reads the finished vertex and index buffers back to check
 * how corners merge into vertices, which vertex format is chosen and how batches become index
 * buffers. Unskinned records get their buffers during the build. Skinned ones wait until a bone
 * remap is present and BuildMeshBuffers is called, which consumes the skin data. Prebuilt parts
 * take another path: their buffers live in the parts, and the mesh's own stay null. The display
 * must be initialized before a buffer is made, so the fixture does that first.
 */
#include "geometry/MeshBuffers.h"
#include "geometry/MeshBuilder.h"

#include "MeshRecords.h"
#include "support/DisplayModule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

class MeshBuffersTest : public ::testing::Test {
protected:
    void SetUp() override { InitializeDisplayOnce(); }

    // The default mode 2 builds surface data, which the buffers depend on; with mode 3 a mesh ends
    // up without buffers.
    static CMesh Build(const CDbMesh& record, std::uint32_t mode = 2)
    {
        CMesh mesh;
        BuildCollisionMesh(record, mesh, mode);
        return mesh;
    }
};

std::vector<CVertex> ReadVertices(CVertexBuffer& buffer)
{
    std::vector<CVertex> vertices(buffer.GetVertexCount());
    buffer.GetVertices(vertices.data(), DWORD(vertices.size()), 0);
    return vertices;
}

std::vector<WORD> ReadIndices(CIndexBuffer& buffer)
{
    // The data pointer is read between Lock and Unlock, and the indices are copied out before the
    // unlock, so the returned vector does not depend on the lock.
    buffer.Lock(0);
    const auto* data = static_cast<const WORD*>(buffer.GetData());
    std::vector<WORD> indices(data, data + buffer.GetIndexCount());
    buffer.Unlock();
    return indices;
}

// A square of two faces whose corners 0 and 3 share position 0 and its normal.
CDbMesh TexturedSquare()
{
    CDbMesh record = SquareRecord();
    SetCornerNormals(record, {0, 0, 1});
    // Corner 3 repeats the coordinates of corner 0, and corner 4 those of corner 2, so six corners
    // come down to four distinct vertices.
    record.texCoords[0] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
    return record;
}

} // namespace

TEST_F(MeshBuffersTest, CornersSharingPositionRenderVertexAndCoordinatesShareOneVertex)
{
    const CMesh mesh = Build(TexturedSquare());
    ASSERT_NE(mesh.vertexBuffer.Get(), nullptr);
    EXPECT_EQ(mesh.vertexBuffer->GetFormat().attributes, VfPosition | VfNormal);
    // One set of u and v per corner gives the value 2; a mesh without coordinates has 0 here.
    EXPECT_EQ(mesh.vertexBuffer->GetFormat().textureSets, 2u);
    const std::vector<CVertex> vertices = ReadVertices(*mesh.vertexBuffer);
    ASSERT_EQ(vertices.size(), 4u);
    // In key order: by position.
    EXPECT_EQ(vertices[2].position[0], 1.0f);
    EXPECT_EQ(vertices[2].position[1], 1.0f);
    EXPECT_EQ(vertices[2].normal[2], 1.0f);
    EXPECT_EQ(vertices[3].texture[0][1], 1.0f);
    ASSERT_EQ(mesh.indexBuffers.size(), 1u);
    // Corners 3 and 4 reuse vertices 0 and 2. With one vertex per position, the indices equal the
    // position numbers of the two faces.
    EXPECT_EQ(ReadIndices(*mesh.indexBuffers[0]), (std::vector<WORD>{0, 1, 2, 0, 2, 3}));
}

TEST_F(MeshBuffersTest, TheFormatFollowsWhatTheMeshHolds)
{
    struct Case {
        const char* what;
        bool normals;
        bool texCoords;
        DWORD attributes;
        DWORD textureSets;
        std::size_t vertices;
    } cases[] = {
        {"positions only", false, false, VfPosition, 0, 4},
        {"texture coordinates", false, true, VfPosition, 2, 4},
        {"normals", true, false, VfPosition | VfNormal, 0, 4},
    };
    for (const Case& c : cases) {
        CDbMesh record = MakeRecord({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {9, 9, 9}}, {{0, 1, 2}, {0, 2, 3}});
        if (c.normals)
            SetCornerNormals(record, {0, 0, 1});
        // The same pair goes to all six corners, so coordinates change the format but split no
        // vertex: the count stays at four.
        if (c.texCoords)
            record.texCoords[0].assign(6, {0.25f, 0.5f});
        const CMesh mesh = Build(record);
        ASSERT_NE(mesh.vertexBuffer.Get(), nullptr) << c.what;
        EXPECT_EQ(mesh.vertexBuffer->GetFormat().attributes, c.attributes) << c.what;
        EXPECT_EQ(mesh.vertexBuffer->GetFormat().textureSets, c.textureSets) << c.what;
        // Position 4 is used by no corner and gets no vertex.
        const std::vector<CVertex> vertices = ReadVertices(*mesh.vertexBuffer);
        EXPECT_EQ(vertices.size(), c.vertices) << c.what;
    }
}

TEST_F(MeshBuffersTest, CoordinatesDifferingInTheLastBitGiveTwoVertices)
{
    CDbMesh record = TexturedSquare();
    // The smallest float above zero. Corner 3 no longer matches corner 0 bit for bit, so position
    // 0 needs two vertices; a comparison with a tolerance would still merge them.
    record.texCoords[0][3].u = std::nextafter(0.0f, 1.0f);
    const CMesh mesh = Build(record);
    EXPECT_EQ(mesh.vertexBuffer->GetVertexCount(), 5u);
    // NaN coordinates keep the order strict: equal to each other, after every number.
    record.texCoords[0][0].u = record.texCoords[0][3].u = std::nanf("");
    // Corners 0 and 3 merge again, giving four vertices. Plain float comparison would not do,
    // since NaN is unequal to itself and less than nothing, which breaks the strict order that
    // sorting by key needs.
    EXPECT_EQ(Build(record).vertexBuffer->GetVertexCount(), 4u);
}

TEST_F(MeshBuffersTest, MoreVerticesThanSixteenBitIndicesNumberGetNoBuffersAndOneLine)
{
    // 65,538 corners, each its own vertex by its coordinates.
    CDbMesh record = MakeRecord({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, std::vector<Face>(21846, Face{0, 1, 2}));
    record.texCoords[0].resize(record.cornerCount);
    // Floats hold whole numbers of this size exactly, so no two corners get equal coordinates by
    // rounding.
    for (std::size_t c = 0; c < record.cornerCount; ++c)
        record.texCoords[0][c] = {float(c), 0.0f};
    {
        DebugLogFile log;
        const CMesh mesh = Build(record);
        // The vertices are counted after merging, and the mesh stays without vertex and index
        // buffers rather than getting indices that wrap at 65,536.
        EXPECT_EQ(log.Count("BuildMeshBuffers, .db mesh mesh: 65538 vertices"), 1);
        EXPECT_EQ(mesh.vertexBuffer.Get(), nullptr);
        EXPECT_TRUE(mesh.indexBuffers.empty());
    }
    // Two corners that repeat earlier ones of their positions leave 65,536 vertices, the
    // last numbered 65,535.
    record.texCoords[0][65536] = record.texCoords[0][1];
    // The last face is number 21845, so its corners are 65535, 65536 and 65537, at positions 0, 1
    // and 2. Copying the coordinates of corners 1 and 2 makes the last two merge: 65,538 - 2 =
    // 65,536.
    record.texCoords[0][65537] = record.texCoords[0][2];
    const CMesh mesh = Build(record);
    ASSERT_NE(mesh.vertexBuffer.Get(), nullptr);
    EXPECT_EQ(mesh.vertexBuffer->GetVertexCount(), 65536u);
    ASSERT_EQ(mesh.indexBuffers.size(), 1u);
    const std::vector<WORD> indices = ReadIndices(*mesh.indexBuffers[0]);
    EXPECT_EQ(*std::max_element(indices.begin(), indices.end()), 65535);
}

TEST_F(MeshBuffersTest, AnEmptyBatchGetsANullBufferAndTakesNoCorners)
{
    CDbMesh record = SquareRecord();
    record.materialNames = {"a", "b", "c"};
    record.faceMaterials.clear();
    // Batch 0 takes face 0, batch 1 nothing and batch 2 face 1. The empty batch keeps its place in
    // the list, so a batch number still selects its own index buffer.
    record.facesPerMaterial = {1, 0, 1};
    const CMesh mesh = Build(record);
    ASSERT_EQ(mesh.indexBuffers.size(), 3u);
    EXPECT_EQ(mesh.indexBuffers[1].Get(), nullptr);
    EXPECT_EQ(ReadIndices(*mesh.indexBuffers[0]), (std::vector<WORD>{0, 1, 2}));
    EXPECT_EQ(ReadIndices(*mesh.indexBuffers[2]), (std::vector<WORD>{0, 2, 3}));
}

TEST_F(MeshBuffersTest, ASkinUsingAFourthSlotGetsFourBlendSlots)
{
    struct Case {
        int slots;
        // Two and three used slots share one format; use of the fourth slot moves to the next.
        DWORD blend;
    } cases[] = {{2, 0x200}, {3, 0x200}, {4, 0x300}};
    for (const Case& c : cases) {
        CDbMesh record = SquareRecord();
        record.skinBoneNames = record.boneNames = {"a", "b", "c", "d"};
        CDbSkinWeight weight;
        for (int k = 0; k < c.slots; ++k) {
            weight.bones[k] = k;
            weight.weights[k] = 0.25f;
        }
        record.skinWeights.assign(4, weight);
        CMesh mesh = Build(record);
        EXPECT_EQ(mesh.vertexBuffer.Get(), nullptr); // waits for the skeleton
        // Stands in for the binding to a skeleton: skin bone k becomes node 5 + k, so slot 1 must
        // read back as 6 and slot 3 as 8.
        mesh.skinBoneRemap = {5, 6, 7, 8};
        mesh.BuildMeshBuffers();
        ASSERT_NE(mesh.vertexBuffer.Get(), nullptr);
        EXPECT_EQ(mesh.vertexBuffer->GetFormat().attributes, VfPosition | c.blend) << c.slots;
        const CVertex vertex = ReadVertices(*mesh.vertexBuffer)[0];
        // Weights as the format holds them (one fewer than its blend count), then all four indices.
        EXPECT_EQ(vertex.blendWeights[0], 0.25f) << c.slots;
        EXPECT_EQ(vertex.blendIndices[1], 6) << c.slots;
        // With two or three slots in use, slot 3 names no bone and reads back as 0, not as a
        // remapped node number.
        EXPECT_EQ(vertex.blendIndices[3], c.slots == 4 ? 8 : 0) << c.slots;
        // The skin data is released once it is in the vertex buffer, so a later call has nothing
        // to rebuild the blending from.
        EXPECT_TRUE(mesh.skinWeights.empty() && mesh.skinBoneNames.empty() && mesh.skinBoneRemap.empty());
    }
}

TEST_F(MeshBuffersTest, ASecondCallOnAnUnskinnedMeshGivesTheSameBuffers)
{
    CMesh mesh = Build(TexturedSquare());
    const std::vector<CVertex> first = ReadVertices(*mesh.vertexBuffer);
    const std::vector<WORD> firstIndices = ReadIndices(*mesh.indexBuffers[0]);
    mesh.BuildMeshBuffers();
    // One reference means that the mesh alone holds the buffer after the second call.
    EXPECT_EQ(mesh.vertexBuffer->GetReferenceCount(), 1u);
    EXPECT_EQ(ReadVertices(*mesh.vertexBuffer), first);
    // The index buffers are replaced, not appended: their number still equals the batch count.
    ASSERT_EQ(mesh.indexBuffers.size(), mesh.batchCount);
    EXPECT_EQ(ReadIndices(*mesh.indexBuffers[0]), firstIndices);
}

TEST_F(MeshBuffersTest, PrebuiltPartsGetABufferEachAndAreLeftAloneAfterwards)
{
    CDbMesh record = SquareRecord();
    record.partVertexFormat[0] = VfPosition | VfNormal;
    std::vector<CVertex> vertices(3);
    vertices[1].position[0] = 2.0f;
    // One group of two parts: the first has three vertices and two triangle lists, the second is
    // empty. The format is set per group, here for group 0.
    record.parts = {
        {CDbMeshPart{vertices, {TriangleList{4, {0, 1, 2}}, TriangleList{5, {2, 1, 0}}}, {"bone"}}, CDbMeshPart{}}};
    CMesh mesh = Build(record);
    EXPECT_EQ(mesh.flags & MeshFlag::SurfaceData, 0u);
    EXPECT_EQ(mesh.batchCount, 1u);
    ASSERT_EQ(mesh.parts.size(), 1u);
    ASSERT_EQ(mesh.parts[0].size(), 2u);
    const MeshPart& part = mesh.parts[0][0];
    // The part names a bone, yet its buffer exists straight after the build. Unlike a skinned
    // mesh, a part does not wait for the skeleton.
    ASSERT_NE(part.vertexBuffer.Get(), nullptr);
    EXPECT_EQ(part.vertexBuffer->GetFormat().attributes, VfPosition | VfNormal);
    EXPECT_EQ(ReadVertices(*part.vertexBuffer)[1].position[0], 2.0f);
    ASSERT_EQ(part.triangleLists.size(), 2u);
    EXPECT_EQ(part.triangleLists[1].primitiveType, 5u);
    EXPECT_EQ(ReadIndices(*part.triangleLists[1].indexBuffer), (std::vector<WORD>{2, 1, 0}));
    EXPECT_EQ(part.boneNames, std::vector<std::string>{"bone"});
    // A part without vertices gets nothing.
    EXPECT_EQ(mesh.parts[0][1].vertexBuffer.Get(), nullptr);
    EXPECT_TRUE(mesh.parts[0][1].triangleLists.empty());

    // Called again on a mesh with parts, this must not make mesh-wide buffers beside those of the
    // parts.
    mesh.BuildMeshBuffers();
    EXPECT_EQ(mesh.vertexBuffer.Get(), nullptr);
    EXPECT_TRUE(mesh.indexBuffers.empty());
}

TEST_F(MeshBuffersTest, PartsOfAnUnknownVertexFormatGetNoBuffersAndOneLine)
{
    // In octal, 04444 is four groups of three bits holding 4 each. A group holding 5 is refused,
    // and so is bit 24, which lies above eight such groups. A blend count of 5 is known, 6 is not.
    const struct {
        DWORD attributes;
        DWORD textureSets;
        bool known;
    } formats[] = {{VfPosition | VfNormal | VfDiffuse | (5u << VfBlendShift), 04444, true},
                   {VfPosition | VfSpecular, 0, false},
                   {VfPosition | (6u << VfBlendShift), 0, false},
                   {VfPosition, 5, false},
                   {VfPosition, 1u << 24, false}};
    for (const auto& format : formats) {
        EXPECT_EQ(IsKnownVertexFormat({format.attributes, format.textureSets, 0, 0}), format.known)
            << format.attributes << " " << format.textureSets;
    }
    CDbMesh record = SquareRecord();
    record.partVertexFormat[0] = VfPosition | VfSpecular;
    record.parts = {{CDbMeshPart{std::vector<CVertex>(3), {TriangleList{4, {0, 1, 2}}}, {}}}};
    DebugLogFile log;
    const CMesh mesh = Build(record);
    EXPECT_EQ(log.Count("BuildMeshParts, .db mesh mesh: vertex format 4001 0 unknown"), 1);
    // The part itself stays in the list, so part numbers keep their meaning; it just has nothing
    // to draw.
    EXPECT_EQ(mesh.parts[0][0].vertexBuffer.Get(), nullptr);
    EXPECT_TRUE(mesh.parts[0][0].triangleLists.empty());
}
