/*
 * Runs records through BuildCollisionMesh in several modes and checks the arrays it derives: face
 * and edge planes, batches, render vertices, normals and vertex marks. The mode decides which of
 * them are filled, and a record's own prebuilt data can take the place of derived data. Render
 * vertices are groups of corners with the same batch, position and nearly the same normal, and
 * several arrays are numbered by them. A record whose counts or indices disagree is refused as a
 * whole, leaving a named but empty mesh and one log line.
 */
#include "geometry/MeshBuilder.h"

#include "MeshRecords.h"
#include "support/DisplayModule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

class MeshBuilderTest : public ::testing::Test {
protected:
    void SetUp() override { InitializeDisplayOnce(); }

    static CMesh Build(const CDbMesh& record, std::uint32_t mode)
    {
        CMesh mesh;
        BuildCollisionMesh(record, mesh, mode);
        return mesh;
    }
};

// Catches both NaN and infinity, which normalizing a zero-length vector by division would produce.
bool Finite(const CPlane& plane)
{
    return std::isfinite(plane.normal.x) && std::isfinite(plane.normal.y) && std::isfinite(plane.normal.z) &&
           std::isfinite(plane.d);
}

// Two faces that share positions 0 and 2; corner 3 is face 1's corner at position 0.
CDbMesh SharedCornerRecord(const C3DVector& cornerThreeNormal)
{
    // The square gives six corners at four positions. Changing the normal of corner 3 alone
    // decides whether position 0 has one normal group or two.
    CDbMesh record = SquareRecord();
    SetCornerNormals(record, {0, 0, 1});
    record.cornerNormals[3] = cornerThreeNormal;
    return record;
}

} // namespace

TEST_F(MeshBuilderTest, PlanesComeFromTheCornersAndPointIntoTheFace)
{
    const CMesh mesh = Build(SquareRecord(), 3);
    ASSERT_EQ(mesh.facePlanes.size(), 2u);
    EXPECT_EQ(mesh.facePlanes[0], CPlane({0, 0, 1}, 0));
    // Three edge planes per face, stored face after face, so face 0 owns entries 0 to 2.
    ASSERT_EQ(mesh.edgePlanes.size(), 6u);
    // Edge 0-1 of face 0 runs along x at y = 0: its plane faces +y.
    EXPECT_EQ(mesh.edgePlanes[0], CPlane({0, 1, 0}, 0));
    // Lies inside face 0, whose corners are (0,0), (1,0) and (1,1): 0.2 from the bottom edge, 0.3
    // from the right one and about 0.35 from the diagonal. An edge plane facing outwards would
    // give a negative value.
    const C3DVector inside(0.7f, 0.2f, 0);
    for (int k = 0; k < 3; ++k)
        EXPECT_GE(mesh.edgePlanes[k].SignedValue(inside), 0.0f) << k;
    EXPECT_EQ(mesh.flags, MeshFlag::EdgePlanes);
}

TEST_F(MeshBuilderTest, ADegenerateFaceGetsThePlaneZAndFiniteEdgePlanes)
{
    // Three coincident corners, then three collinear ones.
    CDbMesh record =
        MakeRecord({{1, 2, 5}, {1, 2, 5}, {1, 2, 5}, {0, 0, 7}, {1, 0, 7}, {2, 0, 7}}, {{0, 1, 2}, {3, 4, 5}});
    const CMesh mesh = Build(record, 3);
    // Neither face spans an area, so its corners give no normal. The plane falls back to +z
    // through the height of the corners: 5 for the first face, 7 for the second.
    EXPECT_EQ(mesh.facePlanes[0], CPlane({0, 0, 1}, 5));
    EXPECT_EQ(mesh.facePlanes[1], CPlane({0, 0, 1}, 7));
    for (const CPlane& plane : mesh.edgePlanes)
        EXPECT_TRUE(Finite(plane));
    // A zero-length edge takes the face's own plane.
    EXPECT_EQ(mesh.edgePlanes[0], mesh.facePlanes[0]);
}

TEST_F(MeshBuilderTest, ModeThreeBuildsNoSurfaceData)
{
    struct Case {
        std::uint32_t recordFlags;
        std::uint32_t flags;
    } cases[] = {{0, 0x1}, {CDbMesh::HasMatrix, 0x201}};
    // The record carries normals and coordinates on purpose, to show that mode 3 ignores them.
    for (const Case& c : cases) {
        CDbMesh record = SquareRecord();
        SetCornerNormals(record, {0, 0, 1});
        record.texCoords[0].assign(6, {0.5f, 0.5f});
        record.flags = c.recordFlags;
        // Set in both cases, but the mesh takes the matrix only when the record's flag says there
        // is one; otherwise it keeps 0 here.
        record.matrix.m[12] = 4;
        const CMesh mesh = Build(record, 3);
        EXPECT_EQ(mesh.flags, c.flags);
        EXPECT_TRUE(mesh.texCoords.empty());
        EXPECT_EQ(mesh.renderVertexCount, 0u);
        EXPECT_EQ(mesh.vertexBuffer.Get(), nullptr);
        EXPECT_TRUE(mesh.indexBuffers.empty());
        EXPECT_EQ(mesh.matrix.m[12], c.recordFlags != 0 ? 4.0f : 0.0f);
    }
}

TEST_F(MeshBuilderTest, CornerNormalsGroupWithinASquaredDistanceOfAThousandth)
{
    struct Case {
        // The limit is 0.001 on the squared distance between normals. An offset of 0.03 gives
        // 0.0009 and joins the group of corner 0; 0.0332 gives about 0.0011 and opens a second
        // group, hence a fifth render vertex.
        float offset; // along x, squared: 0.0009 and 0.0011
        std::uint32_t renderVertices;
    } cases[] = {{0.03f, 4}, {0.0332f, 5}};
    for (const Case& c : cases) {
        const CMesh mesh = Build(SharedCornerRecord({c.offset, 0, 1}), 2);
        EXPECT_EQ(mesh.renderVertexCount, c.renderVertices) << c.offset;
        EXPECT_EQ(mesh.normalCount, c.renderVertices);
        EXPECT_EQ(mesh.flags & MeshFlag::RenderVertices, MeshFlag::RenderVertices);
        // Corner 0 opened position 0's group; a grouped corner takes that normal.
        EXPECT_EQ(mesh.cornerNormalVectors[3], c.renderVertices == 4 ? C3DVector(0, 0, 1) : C3DVector(c.offset, 0, 1));
        // The square has one batch, so that batch holds the full count of render vertices.
        EXPECT_EQ(mesh.batchRenderVertexCounts.size(), 1u);
        EXPECT_EQ(mesh.batchRenderVertexCounts[0], c.renderVertices);
    }
}

TEST_F(MeshBuilderTest, RenderVerticesAreNumberedByBatchThenPositionThenGroup)
{
    // Position 0 in both batches with one normal, and again in batch 1 with another.
    CDbMesh record = MakeRecord({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 3}, {0, 3, 1}});
    record.materialNames = {"a", "b"};
    record.faceMaterials = {0, 1, 1};
    SetCornerNormals(record, {0, 0, 1});
    // Corner 6 is the first corner of face 2, at position 0 in batch 1. Its normal is far from (0,
    // 0, 1), so it cannot join the group of corner 3.
    record.cornerNormals[6] = {1, 0, 0};
    const CMesh mesh = Build(record, 2);
    // Batch 0: positions 0, 1, 2; batch 1: position 0 (two groups), 1, 2, 3.
    EXPECT_TRUE(mesh.renderVertexPositions == (AlignedVector<std::uint16_t>{0, 1, 2, 0, 0, 1, 2, 3}));
    EXPECT_TRUE(mesh.batchRenderVertexCounts == (AlignedVector<std::uint16_t>{3, 5}));
    // One normal in two batches: the two render vertices share its distinct number.
    EXPECT_EQ(mesh.renderVertexNormals[0], mesh.renderVertexNormals[3]);
    EXPECT_NE(mesh.renderVertexNormals[3], mesh.renderVertexNormals[4]);
    // Batch 1 starts at render vertex 3: position 0 takes 3 and 4 for its two groups, positions 1,
    // 2 and 3 take 5, 6 and 7. Face 1 with positions 0, 2, 3 thus reads 3, 6, 7, and face 2 with
    // 0, 3, 1 reads 4, 7, 5.
    EXPECT_TRUE(mesh.cornerRenderVertices == (AlignedVector<std::uint16_t>{0, 1, 2, 3, 6, 7, 4, 7, 5}));
    EXPECT_TRUE(mesh.batchFaceCounts == (AlignedVector<std::uint16_t>{1, 2}));
    // The normals array is indexed by render vertex, while renderVertexNormals and cornerNormals
    // hold numbers of distinct normals.
    EXPECT_EQ(mesh.normals[4].x, 1.0f);
    EXPECT_EQ(mesh.cornerNormals[6], mesh.renderVertexNormals[4]);
}

TEST_F(MeshBuilderTest, ARecordWithoutNormalsHasNoRenderVertices)
{
    const CMesh mesh = Build(SquareRecord(), 2);
    EXPECT_EQ(mesh.renderVertexCount, 0u);
    // The flag for render vertices stays off, so the flags tell apart a mesh with surface data
    // alone and one with normals too.
    EXPECT_EQ(mesh.flags, MeshFlag::SurfaceData);
    EXPECT_TRUE(mesh.normals.empty());
    EXPECT_TRUE(mesh.cornerNormalVectors.empty());
    // Buffers all the same: no bones wait for a skeleton.
    EXPECT_NE(mesh.vertexBuffer.Get(), nullptr);
    EXPECT_EQ(mesh.indexBuffers.size(), 1u);
}

TEST_F(MeshBuilderTest, PrebuiltNormalNumbersBeyondTheNormalsAreReportedAndGiveZeroNormals)
{
    CDbMesh record = SquareRecord();
    record.cornerRenderVertices = {0, 1, 2, 0, 2, 3};
    record.renderVerticesPerMaterial = {4};
    record.renderVertexPositions = {0, 1, 2, 3};
    // There is one distinct normal, so 0 is the sole valid number; 7, 8 and 9 each cause one error
    // line.
    record.renderVertexNormals = {0, 7, 8, 9};
    record.distinctNormals = {{0, 0, 1}};
    // Has to exist before the build to collect the lines written during it.
    DebugStreamLines lines;
    const CMesh mesh = Build(record, 2);
    EXPECT_EQ(DebugStreamLines::Lines(), (std::vector<std::string>{"Error\n", "Error\n", "Error\n"}));
    EXPECT_EQ(mesh.renderVertexCount, 4u);
    EXPECT_EQ(mesh.normals[0], CVector4(0, 0, 1, 0));
    EXPECT_EQ(mesh.normals[2], CVector4());
    // The bad number is kept in the per-corner array; only the normal looked up through it becomes
    // zero. Code that indexes by these numbers has to check them itself.
    EXPECT_EQ(mesh.cornerNormals[1], 7u);
}

TEST_F(MeshBuilderTest, BatchCountsAreCountedFromTheFaceMaterialsPerMaterialName)
{
    CDbMesh record = MakeRecord({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 1, 2}, {0, 1, 2}, {0, 1, 2}});
    record.materialNames = {"a", "b"};
    record.faceMaterials = {1, 0, 1, 2}; // batch 2 has no material name
    const CMesh mesh = Build(record, 2);
    // Face 3 names batch 2, which has no material name, so it is counted in no batch: the counts
    // add up to 3 for four faces. Its entry in faceBatches remains 2.
    EXPECT_TRUE(mesh.batchFaceCounts == (AlignedVector<std::uint16_t>{1, 2}));
    EXPECT_TRUE(mesh.faceBatches == (AlignedVector<std::uint16_t>{1, 0, 1, 2}));
    EXPECT_EQ(mesh.batchCount, 2u);

    // Without face materials the batches come from the faces per material.
    record.faceMaterials.clear();
    // Three faces for material 0, then one for material 1, handed out in face order.
    record.facesPerMaterial = {3, 1};
    const CMesh expanded = Build(record, 2);
    EXPECT_TRUE(expanded.faceBatches == (AlignedVector<std::uint16_t>{0, 0, 0, 1}));
    EXPECT_TRUE(expanded.batchFaceCounts == (AlignedVector<std::uint16_t>{3, 1}));
}

TEST_F(MeshBuilderTest, VertexMarksFollowTheCornersOfTheMarkColour)
{
    CDbMesh record = SquareRecord();
    // Corner 1 has the mark colour and marks its position 1. Corner 5, at position 3, differs in
    // the top byte alone and leaves no mark, so the comparison covers the full 32 bits.
    record.cornerColors = {0, 0x00FF0000, 0, 0, 0, 0xFFFF0000};
    const CMesh mesh = Build(record, 0x13);
    EXPECT_TRUE(mesh.vertexMarks == (AlignedVector<std::uint8_t>{0, 1, 0, 0}));
    // Mode 3 lacks the bit 0x10 of the mode above, and without it no marks are made.
    EXPECT_TRUE(Build(record, 3).vertexMarks.empty());
}

TEST_F(MeshBuilderTest, ARecordThatDoesNotHoldTogetherIsBuiltEmptyWithOneLineInEveryMode)
{
    struct Case {
        const char* what;
        // Damages a sound square so that it breaks the rule named by the case; some cases replace
        // the record to reach sizes the square cannot.
        std::function<void(CDbMesh&)> spoil;
    };
    // The checks run before the mode matters: short texture coordinates, for example, are refused
    // even by the collision mode.
    const Case cases[] = {
        {"corners not three per face", [](CDbMesh& r) { r.cornerCount = 5; }},
        {"positions short of the count", [](CDbMesh& r) { r.positions.pop_back(); }},
        {"face index beyond the positions", [](CDbMesh& r) { r.faceIndices[4] = 4; }},
        {"face planes short",
         [](CDbMesh& r) {
             r.facePlanes = {CPlane({0, 0, 1}, 0)};
         }},
        {"edge planes short",
         [](CDbMesh& r) {
             r.edgePlanes = {CPlane({0, 0, 1}, 0)};
         }},
        {"corner colours short", [](CDbMesh& r) { r.cornerColors = {0x00FF0000}; }},
        {"texture coordinates short", [](CDbMesh& r) { r.texCoords[0].assign(5, {}); }},
        {"skin weights without skin bones", [](CDbMesh& r) { r.skinWeights.assign(4, {}); }},
        {"skin bone beyond the skin bones",
         [](CDbMesh& r) {
             // Both name lists get the same single bone, so the names agree and the fault is bone
             // number 1, where only 0 exists.
             r.skinBoneNames = r.boneNames = {"b"};
             r.skinWeights.assign(4, CDbSkinWeight{{0, 1, -1, -1}, {0.5f, 0.5f, 0, 0}});
         }},
        {"vertex bone beyond the bones",
         [](CDbMesh& r) {
             r.vertexBones = {0, 0, 0, 1};
             r.boneNames = {"b"};
         }},
        {"face materials short", [](CDbMesh& r) { r.faceMaterials = {0}; }},
        {"batch sums beyond the faces",
         [](CDbMesh& r) {
             // The materials claim 2 + 1 = 3 faces, but the square has two.
             r.facesPerMaterial = {2, 1};
         }},
        // Expanded, this list would be 131 million batch entries for one face.
        {"batch list far beyond one face",
         [](CDbMesh& r) {
             r = MakeRecord({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {Face{0, 1, 2}});
             r.faceMaterials.clear();
             // 2000 times 65535 is 131,070,000. The sum has to be compared with the face count
             // before the list is expanded, or the memory is spent before the record is refused.
             r.facesPerMaterial.assign(2000, 65535);
         }},
        {"corner normals without batches",
         [](CDbMesh& r) {
             SetCornerNormals(r, {0, 0, 1});
             r.faceMaterials.clear();
             // The one material covers face 0 and leaves face 1 without a batch. Render vertices
             // are numbered by batch, so with normals present that face could not be numbered.
             r.facesPerMaterial = {1};
         }},
        {"corner render vertex beyond the render vertices",
         [](CDbMesh& r) {
             // Four render vertices are numbered 0 to 3, so 4 is the first number out of range.
             r.cornerRenderVertices = {0, 1, 2, 0, 2, 4};
             r.renderVertexPositions = r.renderVertexNormals = {0, 1, 2, 3};
             r.distinctNormals = {{0, 0, 1}};
         }},
        {"part index beyond the part's vertices",
         [](CDbMesh& r) {
             r.partVertexFormat[0] = VfPosition;
             r.parts = {{CDbMeshPart{std::vector<CVertex>(3), {TriangleList{4, {0, 1, 3}}}, {}}}};
         }},
        {"more corners than 16 bits number",
         [](CDbMesh& r) {
             // 21,846 faces have 65,538 corners, too many for 16-bit numbers. The limit goes with
             // the normals: a record of this size without them passes these checks and fails
             // later, when its vertices are counted.
             r = MakeRecord({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, std::vector<Face>(21846, Face{0, 1, 2}));
             SetCornerNormals(r, {0, 0, 1});
         }},
    };
    // The collision mode, the world's draw meshes and a model's draw meshes.
    const std::uint32_t modes[] = {MeshBuildMode::Collision, MeshBuildMode::SurfaceData, 0x13};
    for (const Case& c : cases)
        for (std::uint32_t mode : modes) {
            // A fresh square for each mode, because spoil changes the record in place.
            CDbMesh record = SquareRecord();
            c.spoil(record);
            DebugLogFile log;
            const CMesh mesh = Build(record, mode);
            const std::string what = std::string(c.what) + ", mode " + std::to_string(mode);
            // Exactly one line, even where the damage could trip several checks: the first failure
            // ends the checking.
            EXPECT_EQ(log.Count("BuildCollisionMesh, .db mesh mesh: "), 1) << what;
            // The name survives the refusal, so the empty mesh can still be identified.
            EXPECT_EQ(mesh.name, "mesh");
            EXPECT_EQ(mesh.faceCount, 0u) << what;
            EXPECT_TRUE(mesh.faceIndices.empty()) << what;
            EXPECT_TRUE(mesh.facePlanes.empty() && mesh.edgePlanes.empty()) << what;
            EXPECT_TRUE(mesh.faceBatches.empty()) << what;
            EXPECT_EQ(mesh.vertexBuffer.Get(), nullptr) << what;
            EXPECT_TRUE(mesh.indexBuffers.empty() && mesh.parts.empty()) << what;
        }
}
