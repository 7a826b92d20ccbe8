/*
 * Packs a scene written as text with the dbpack command, loads the result and checks the mesh
 * built from it in two ways. One test draws the mesh batch by batch and reads pixels back; the
 * other queries its collision tree with a segment and confirms the candidates by exact
 * intersection. Both count on faces being regrouped by material, so batch and face numbers follow
 * that grouping and not the order of the text.
 */
#include "geometry/CollisionTree.h"
#include "geometry/MeshBuilder.h"
#include "geometry/TriangleTests.h"

#include "display/device/Display.h"
#include "display/device/RenderState.h"
#include "support/BackBufferPixel.h"
#include "support/DisplayModule.h"
#include "support/TempFolder.h"
#include "world3d/db/DbScene.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace {

// Two squares of two materials in pixel coordinates at depth 0.5, with corner normals and
// texture coordinates, and a degenerate face of the first material. Faces are grouped by
// material: Red 0, 1 and 2 (degenerate), Blue 3 and 4.
constexpr const char* PanelScene = R"(mesh Panel
vertex 4 4 0.5
vertex 28 4 0.5
vertex 28 28 0.5
vertex 4 28 0.5
vertex 36 4 0.5
vertex 60 4 0.5
vertex 60 28 0.5
vertex 36 28 0.5
vertex 10 40 0.5
vertex 20 40 0.5
vertex 30 40 0.5
face 0 1 2 Red 0 0 -1 0 0 -1 0 0 -1
uv 0 0 1 0 1 1
face 4 5 6 Blue 0 0 -1 0 0 -1 0 0 -1
uv 0 0 1 0 1 1
face 0 2 3 Red 0 0 -1 0 0 -1 0 0 -1
uv 0 0 1 1 0 1
face 4 6 7 Blue 0 0 -1 0 0 -1 0 0 -1
uv 0 0 1 1 0 1
face 8 9 10 Red 0 0 -1 0 0 -1 0 0 -1
uv 0 0 0 0 0 0
)";

// The checks here are EXPECT, because the ASSERT forms cannot be used in a function that returns a
// value. A failed pack is therefore reported and the load is still tried; the tests then stop or
// fail on the missing mesh. The stream is declared after the folder and so closes before the
// folder object is destroyed.
CDbScene PackAndLoad(const char* description)
{
    TempFolder folder;
    const std::string text = folder.Write("panel.txt", description);
    const std::string packed = folder.Path() + "/panel.db";
    const std::string command = std::string(DBPACK_COMMAND) + " " + text + " " + packed;
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::ifstream stream(packed, std::ios::binary);
    CDbScene scene;
    scene.LoadDbScene(stream);
    return scene;
}

} // namespace

TEST(MeshDraw, APackedMeshDrawsEachBatchWhereItsFacesProject)
{
    InitializeDisplayOnce();
    const CDbScene scene = PackAndLoad(PanelScene);
    ASSERT_EQ(scene.meshes.count("Panel"), 1u);
    CMesh mesh;
    BuildCollisionMesh(scene.meshes.at("Panel"), mesh, 0x13);
    // One batch for each material, with an index buffer of its own; the vertex buffer is common to
    // both.
    ASSERT_EQ(mesh.batchCount, 2u);
    ASSERT_NE(mesh.vertexBuffer.Get(), nullptr);
    ASSERT_EQ(mesh.indexBuffers.size(), 2u);
    EXPECT_EQ(mesh.flags, MeshFlag::EdgePlanes | MeshFlag::SurfaceData | MeshFlag::RenderVertices |
                              MeshFlag::TexCoords | MeshFlag::OwnMatrix);

    CDisplay::BeginScene();
    CDisplay::Clear(3, CColor(0xFF000000), 1.0f, 0);
    const CVector4 colours[2] = {CVector4(1, 0, 0, 1), CVector4(0, 0, 1, 1)};
    for (std::size_t b = 0; b < mesh.batchCount; ++b) {
        // Each batch sets its whole state between Push and Pop, so nothing set for the red one
        // carries over to the blue one.
        CRenderState::Push(true);
        CRenderState::SetTransform(CRenderState::MatrixProjection, PixelProjection());
        CRenderState::SetCullMode(0);
        // Lit without lights: each batch shows its material's emissive colour.
        CRenderState::EnableLighting(true);
        // The index b picks the colour too, which holds because batch 0 is Red and batch 1 Blue.
        CRenderState::SetMaterial(CVector4(), CVector4(), CVector4(), colours[b], 0);
        CRenderState::SetStreamSource(0, mesh.vertexBuffer.Get());
        CRenderState::SetIndices(mesh.indexBuffers[b].Get(), 0);
        // Three indices for each face: 9 for Red, whose degenerate face is still drawn, and 6 for
        // Blue.
        CRenderState::SetPrimitive(5, 3 * mesh.batchFaceCounts[b]);
        CRenderState::Draw();
        CRenderState::Pop();
    }
    CDisplay::EndScene();

    struct Case {
        int x, y;
        DWORD rgb;
    } cases[] = {
        {20, 8, 0xFF0000},  {8, 20, 0xFF0000},  {16, 16, 0xFF0000}, // both faces of the red square
        {50, 8, 0x0000FF},  {40, 24, 0x0000FF},                     // and of the blue one
        {32, 16, 0x000000}, {16, 34, 0x000000}, {2, 2, 0x000000},   // between and around them
        {20, 40, 0x000000},                                         // the degenerate face
    };
    // The mask drops the top byte, so only the colour is compared.
    for (const Case& c : cases)
        EXPECT_EQ(BackBufferPixel(c.x, c.y) & 0xFFFFFF, c.rgb) << c.x << "," << c.y;
    CRenderState::ResetAll();
}

TEST(MeshDraw, TheCollisionTreeOfAPackedMeshFindsTheFaceASegmentCrosses)
{
    const CDbScene scene = PackAndLoad(PanelScene);
    const CDbMesh& record = scene.meshes.at("Panel");
    CMeshEntry entry;
    BuildCollisionMesh(record, entry.mesh, 3);
    // Mesh and tree must come from the same record: the tree answers with face numbers, which are
    // used below to index the mesh.
    BuildCollisionTree(record, entry.tree, 1);
    ASSERT_NE(entry.tree, nullptr);

    // Through the blue square's second face (36, 4), (60, 28), (36, 28), below its diagonal.
    const C3DVector a(40, 24, 0);
    const C3DVector b(40, 24, 1);
    CCollisionQuery query;
    // The query only narrows the faces down to those near the segment's box, so its results may
    // include faces the segment misses. The exact test below decides.
    CCollisionTree::QueryBox(query, entry.tree, a, b, 0.0001f);
    std::vector<std::uint32_t> hits;
    for (std::uint32_t face : query.results) {
        // Each face owns three consecutive entries of faceIndices, starting at 3 * face. Accepting
        // both sides makes the result independent of the winding.
        const CPointHit hit =
            IntersectRayTriangle(a, b, entry.mesh.positions[entry.mesh.faceIndices[3 * face]],
                                 entry.mesh.positions[entry.mesh.faceIndices[3 * face + 1]],
                                 entry.mesh.positions[entry.mesh.faceIndices[3 * face + 2]], AcceptFront | AcceptBack);
        if (hit.flags != 0)
            hits.push_back(face);
    }
    // The point lies 4 right of and 20 below the blue square's corner (36, 4), so it is under the
    // diagonal and in face 4, not 3.
    EXPECT_EQ(hits, std::vector<std::uint32_t>{4});
    for (std::uint32_t face : query.results)
        EXPECT_GE(face, 3u) << "a face of the red square is no candidate";
}
