// Collision meshes of a model and segments cast against them: the nearest front face, in
// world coordinates, whatever the nodes' scales.

#include "world3d/model/3DModel.h"

#include "ModelFixtures.h"
#include "geometry/MeshRecords.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// A unit square in z = 0 facing +z, as two faces.
constexpr const char* SquareMesh = "mesh Square\nvertex 0 0 0\nvertex 1 0 0\nvertex 1 1 0\nvertex 0 1 0\n"
                                   "face 0 1 2 M\nface 0 2 3 M\n";

void Describe(CDbScene& scene, const std::string& nodes)
{
    std::string error;
    ASSERT_TRUE(DbPack::ParseDescription(std::string(SquareMesh) + nodes, scene, error)) << error;
}

// A node showing the square at (0, 0, z) with scale s.
std::string SquareNode(const char* name, float z, float s = 1.0f)
{
    return std::string("node ") + name + " \"\" Square \"\" 0 0 0 " + std::to_string(z) + " 0 0 0 1 " +
           std::to_string(s) + "\n";
}

} // namespace

TEST(RayCast, TheNearestFrontFaceIsHitInWorldCoordinates)
{
    struct Case {
        const char* what;
        std::string nodes;
        C3DVector p0;
        C3DVector p1;
        const char* hit; // null: nothing
        C3DVector point;
    };
    const Case cases[] = {
        {"a miss", SquareNode("A", 0), {5, 5, 1}, {5, 5, -1}, nullptr, {}},
        {"a hit", SquareNode("A", 0), {0.5f, 0.25f, 1}, {0.5f, 0.25f, -1}, "A", {0.5f, 0.25f, 0}},
        {"a back face", SquareNode("A", 0), {0.5f, 0.25f, -1}, {0.5f, 0.25f, 1}, nullptr, {}},
        {"a hit at the segment's end", SquareNode("A", 0), {0.5f, 0.5f, 1}, {0.5f, 0.5f, 0}, "A", {0.5f, 0.5f, 0}},
        {"a segment that stops short", SquareNode("A", 0), {0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.01f}, nullptr, {}},
        {"the nearer of two",
         SquareNode("Low", -1) + SquareNode("High", 0),
         {0.5f, 0.5f, 1},
         {0.5f, 0.5f, -2},
         "High",
         {0.5f, 0.5f, 0}},
        {"a tie keeps the first node",
         SquareNode("B", 0) + SquareNode("A", 0),
         {0.5f, 0.5f, 1},
         {0.5f, 0.5f, -1},
         "A",
         {0.5f, 0.5f, 0}},
        // In Big's own space its hit lies closer; in the world Small's is.
        {"scaled nodes",
         SquareNode("Big", -0.5f, 10) + SquareNode("Small", 0),
         {0.5f, 0.5f, 1},
         {0.5f, 0.5f, -1},
         "Small",
         {0.5f, 0.5f, 0}},
        {"the scaled node alone", SquareNode("Big", -0.5f, 10), {5, 5, 1}, {5, 5, -1}, "Big", {5, 5, -0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        C3DModel model;
        Describe(model, c.nodes);
        model.BuildMeshes({});
        CRayCastResult result;
        result.point = {9, 9, 9};
        CRayCastResult& out = model.RayCast(result, c.p0, c.p1, 0.0001f);
        EXPECT_EQ(&out, &result);
        if (!c.hit) {
            EXPECT_EQ(result.point, C3DVector());
            EXPECT_EQ(result.node, nullptr);
            EXPECT_EQ(result.mesh, nullptr);
            continue;
        }
        ASSERT_NE(result.node, nullptr);
        EXPECT_EQ(result.node->name, c.hit);
        EXPECT_EQ(result.mesh, &model.collisionMeshes.at("Square"));
        EXPECT_NEAR((result.point - c.point).Length(), 0.0f, 1e-5f);
    }
}

TEST(RayCast, OnlySelectedMeshesWithTreesAndNodesAreHit)
{
    const C3DVector p0(0.5f, 0.5f, 1);
    const C3DVector p1(0.5f, 0.5f, -1);
    CRayCastResult result;

    // A selection naming no mesh: collision nodes without meshes.
    C3DModel unselected;
    Describe(unselected, SquareNode("A", 0));
    unselected.BuildMeshes({"Other"});
    EXPECT_TRUE(unselected.collisionMeshes.empty());
    ASSERT_EQ(unselected.collisionTree.nodes.size(), 1u);
    EXPECT_EQ(unselected.collisionTree.nodes.front().mesh, nullptr);
    EXPECT_EQ(unselected.RayCast(result, p0, p1, 0.0f).node, nullptr);

    // A second call keeps the meshes and adds a second set of nodes; the first still wins.
    C3DModel twice;
    Describe(twice, SquareNode("A", 0));
    twice.BuildMeshes({"Square"});
    const CMesh* first = &twice.collisionMeshes.at("Square").mesh;
    twice.BuildMeshes({});
    EXPECT_EQ(&twice.collisionMeshes.at("Square").mesh, first);
    ASSERT_EQ(twice.collisionTree.nodes.size(), 2u);
    EXPECT_EQ(twice.RayCast(result, p0, p1, 0.0f).node, &twice.collisionTree.nodes.front());

    // Without hierarchy: collision meshes, but no node to hit them through.
    C3DModel bare;
    Describe(bare, "");
    bare.BuildMeshes({});
    EXPECT_EQ(bare.collisionMeshes.size(), 1u);
    EXPECT_EQ(bare.RayCast(result, p0, p1, 0.0f).node, nullptr);

    // A mesh the builder refuses is built empty, without a tree, and never hit.
    C3DModel broken;
    Describe(broken, SquareNode("A", 0));
    broken.meshes.at("Square").faceIndices[1] = 40;
    DebugLogFile log;
    broken.BuildMeshes({});
    EXPECT_EQ(broken.collisionMeshes.at("Square").tree, nullptr);
    EXPECT_EQ(broken.collisionMeshes.at("Square").mesh.faceCount, 0u);
    EXPECT_EQ(broken.RayCast(result, p0, p1, 0.0f).node, nullptr);
    EXPECT_EQ(log.Count("built empty"), 1);
}
