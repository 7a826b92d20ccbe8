/*
 * Checks the database upgrade on small hand-built scenes whose right answers can be worked out on
 * paper. The helpers build consistent meshes and spline keys; the mesh tests compile them and read
 * back through the index arrays which vertex ended up where, or spoil one field and expect a
 * refusal that changes nothing. The tangent tests compare computed tangents with hand-traced
 * weights. The last test runs a scene through the upgrade with and without key conversion and ends
 * at the text dump.
 */
#include "world3d/db/DbUpgrade.h"

#include "world3d/db/DbDump.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace {

using Indices = std::vector<std::uint16_t>;

// A mesh of the given corners over vertexCount positions (vertex v at (v, v * v, 0)), one
// material, flat normals up the z axis.
CDbMesh MeshOf(std::uint32_t vertexCount, const Indices& corners)
{
    // The per-face and per-corner arrays are sized from the corner list, so six corners give two
    // faces and six normals. CompileDbMesh refuses arrays that disagree, so tests wanting a
    // refusal start from this and spoil one thing.
    CDbMesh mesh;
    mesh.name = "mesh";
    mesh.vertexCount = vertexCount;
    // The x coordinate equals the vertex's original index, so a test can tell which vertices
    // survived after they have been renumbered.
    for (std::uint32_t v = 0; v < vertexCount; ++v)
        mesh.positions.push_back({float(v), float(v * v), 0});
    mesh.faceIndices = corners;
    mesh.cornerCount = std::uint32_t(corners.size());
    mesh.faceCount = mesh.cornerCount / 3;
    mesh.materialNames = {"stone"};
    mesh.faceMaterials.assign(mesh.faceCount, 0);
    mesh.cornerNormals.assign(mesh.cornerCount, {0, 0, 1});
    mesh.facePlanes.assign(mesh.faceCount, CPlane({0, 0, 1}, 0));
    return mesh;
}

std::vector<CDbSkinWeight> SkinOf(std::uint32_t vertexCount)
{
    std::vector<CDbSkinWeight> weights(vertexCount);
    for (std::uint32_t v = 0; v < vertexCount; ++v)
        weights[v].weights[0] = float(v);
    return weights;
}

// Compares component by component, so q and -q differ here although they stand for the same
// rotation; expected values must carry the sign that the computation produces.
void ExpectNear(const CQuaternion& q, const CQuaternion& expected, const char* what)
{
    EXPECT_NEAR(q.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(q.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(q.z, expected.z, 1e-5f) << what;
    EXPECT_NEAR(q.w, expected.w, 1e-5f) << what;
}

void ExpectNear(const C3DVector& v, const C3DVector& expected, const char* what)
{
    EXPECT_NEAR(v.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(v.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(v.z, expected.z, 1e-5f) << what;
}

// A quaternion stores the sine and cosine of half the angle, so AboutZ(0.5f) is about (0, 0,
// 0.2474, 0.9689). Rotations about one axis add up, which lets the tests write expected products
// as AboutZ of a sum.
CQuaternion AboutZ(float angle) { return {0, 0, std::sin(angle / 2), std::cos(angle / 2)}; }

CDbPositionKey PositionKey(std::int32_t time, const C3DVector& value, float continuity = 0, float tension = 0)
{
    CDbPositionKey key;
    key.time = time;
    key.value = value;
    key.spline.continuity = continuity;
    key.spline.tension = tension;
    return key;
}

CDbRotationKey RotationKey(std::int32_t time, const CQuaternion& value, float tension = 0)
{
    CDbRotationKey key;
    key.time = time;
    key.value = value;
    key.spline.tension = tension;
    return key;
}

} // namespace

// Compiling drops vertices that no corner names and closes the gaps, keeping the survivors in
// their old order. With corners {0, 1, 3, 1, 4, 3} vertex 2 goes, 3 becomes 2 and 4 becomes 3, so
// the corners read {0, 1, 2, 1, 3, 2}.
TEST(DbUpgrade, CompilingAMeshRenumbersItsUsedVertices)
{
    struct Case {
        const char* what;
        std::uint32_t vertexCount;
        Indices corners;
        Indices expectedCorners;
        std::vector<float> expectedX; // of the kept positions
    };
    const Case cases[] = {
        {"every vertex used", 4, {0, 1, 2, 2, 1, 3}, {0, 1, 2, 2, 1, 3}, {0, 1, 2, 3}},
        {"one unused vertex in the middle", 5, {0, 1, 3, 1, 4, 3}, {0, 1, 2, 1, 3, 2}, {0, 1, 3, 4}},
        {"unused vertices at both ends", 5, {1, 2, 3}, {0, 1, 2}, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        CDbMesh mesh = MeshOf(c.vertexCount, c.corners);
        // Bones and skin weights hold one entry per vertex and must be compacted along with the
        // positions. Both carry the old vertex index, so one expected list checks three arrays.
        mesh.vertexBones.resize(c.vertexCount);
        for (std::uint32_t v = 0; v < c.vertexCount; ++v)
            mesh.vertexBones[v] = std::uint8_t(v);
        mesh.boneNames.assign(c.vertexCount, "bone");
        mesh.skinBoneNames = {"skin"};
        mesh.skinWeights = SkinOf(c.vertexCount);
        ASSERT_TRUE(CompileDbMesh(mesh)) << c.what;
        EXPECT_EQ(mesh.faceIndices, c.expectedCorners) << c.what;
        ASSERT_EQ(mesh.vertexCount, c.expectedX.size()) << c.what;
        ASSERT_EQ(mesh.positions.size(), c.expectedX.size()) << c.what;
        ASSERT_EQ(mesh.vertexBones.size(), c.expectedX.size()) << c.what;
        ASSERT_EQ(mesh.skinWeights.size(), c.expectedX.size()) << c.what;
        for (std::size_t v = 0; v < c.expectedX.size(); ++v) {
            EXPECT_EQ(mesh.positions[v].x, c.expectedX[v]) << c.what;
            EXPECT_EQ(mesh.vertexBones[v], std::uint8_t(c.expectedX[v])) << c.what;
            EXPECT_EQ(mesh.skinWeights[v].weights[0], c.expectedX[v]) << c.what;
        }
        // The render vertices name the renumbered positions.
        for (std::uint16_t position : mesh.renderVertexPositions)
            EXPECT_LT(position, mesh.vertexCount) << c.what;
        EXPECT_TRUE(mesh.cornerNormals.empty()) << c.what;
    }
}

// A render vertex pairs a position with a normal, so a position needs a second one when its
// corners' normals are too far apart. Six corners over four positions give 4 render vertices if
// vertices 1 and 2 share, and 4 + 2 = 6 if they do not.
TEST(DbUpgrade, CompilingAMeshGroupsCornerNormalsIntoRenderVertices)
{
    // Two faces of one material share vertices 1 and 2; the second face's normals lie at a
    // squared distance from the first's.
    struct Case {
        const char* what;
        float offset; // x of the second face's normals
        std::size_t renderVertices;
        std::size_t distinctNormals; // one per group of a position
    };
    // The normals compared are (offset, 0, 1) and (0, 0, 1), so their squared distance is offset *
    // offset. The factor 0.999 brings the first case to about 0.000998, so that rounding cannot
    // tip it over the limit.
    const Case cases[] = {
        {"normals at a squared distance of 0.001 share", std::sqrt(0.001f) * 0.999f, 4, 4},
        {"normals at a squared distance of 0.0011 do not", std::sqrt(0.0011f), 6, 6},
    };
    for (const Case& c : cases) {
        CDbMesh mesh = MeshOf(4, {0, 1, 2, 2, 1, 3});
        for (std::size_t corner = 3; corner < 6; ++corner)
            mesh.cornerNormals[corner] = {c.offset, 0, 1};
        ASSERT_TRUE(CompileDbMesh(mesh)) << c.what;
        EXPECT_EQ(mesh.facesPerMaterial, (Indices{2})) << c.what;
        EXPECT_EQ(mesh.renderVertexPositions.size(), c.renderVertices) << c.what;
        EXPECT_EQ(mesh.renderVerticesPerMaterial, (Indices{std::uint16_t(c.renderVertices)})) << c.what;
        // Normals are not merged across positions: the first case gives four, although the corners
        // of the first face have one and the same normal.
        EXPECT_EQ(mesh.distinctNormals.size(), c.distinctNormals) << c.what;
        ASSERT_EQ(mesh.cornerRenderVertices.size(), 6u) << c.what;
        for (std::size_t corner = 0; corner < 6; ++corner)
            EXPECT_EQ(mesh.renderVertexPositions[mesh.cornerRenderVertices[corner]], mesh.faceIndices[corner])
                << c.what;
    }
}

TEST(DbUpgrade, RenderVerticesPresentAlreadyAreKeptAndRenumbered)
{
    // Vertex 0 is unused, so positions 1, 2, 3 become 0, 1, 2. The corner entries index the render
    // vertices, not the positions, and therefore stay. Grouping afresh would give a normal for
    // each of the three positions, so a single one shows that the given tables were kept.
    CDbMesh mesh = MeshOf(4, {1, 2, 3});
    mesh.cornerRenderVertices = {0, 1, 2};
    mesh.renderVerticesPerMaterial = {3};
    mesh.renderVertexPositions = {1, 2, 3};
    mesh.renderVertexNormals = {0, 0, 0};
    mesh.distinctNormals = {{0, 0, 1}};
    mesh.facesPerMaterial = {1};
    ASSERT_TRUE(CompileDbMesh(mesh));
    EXPECT_EQ(mesh.cornerRenderVertices, (Indices{0, 1, 2}));
    EXPECT_EQ(mesh.renderVerticesPerMaterial, (Indices{3}));
    EXPECT_EQ(mesh.renderVertexPositions, (Indices{0, 1, 2}));
    EXPECT_EQ(mesh.distinctNormals.size(), 1u);
    EXPECT_EQ(mesh.vertexCount, 3u);
    EXPECT_TRUE(mesh.cornerNormals.empty());
}

TEST(DbUpgrade, SkinWeightsOfAnotherLengthAreLeftAlone)
{
    CDbMesh mesh = MeshOf(5, {0, 1, 3, 1, 4, 3});
    mesh.skinBoneNames = {"skin"};
    // Six weights cannot be matched to five vertices, so they must survive whole while vertex 2 is
    // dropped. The word list does have five entries, yet it is kept too: matching the vertex count
    // is not enough to be compacted.
    mesh.skinWeights = SkinOf(6);
    mesh.wordListA = {7, 8, 9, 10, 11};
    ASSERT_TRUE(CompileDbMesh(mesh));
    EXPECT_EQ(mesh.vertexCount, 4u);
    EXPECT_EQ(mesh.skinWeights, SkinOf(6));
    EXPECT_EQ(mesh.wordListA, (std::vector<std::uint32_t>{7, 8, 9, 10, 11}));
}

// Covers the all-or-nothing rule: a compile that returns false must not have touched the mesh, and
// the scene upgrade keeps such a mesh as it was. The scene still gets version 18, so a refused
// mesh does not stop the upgrade.
TEST(DbUpgrade, AMeshThatDoesNotHoldTogetherIsLeftUnchanged)
{
    struct Case {
        const char* what;
        void (*spoil)(CDbMesh&);
    };
    const Case cases[] = {
        {"a corner beyond the positions", [](CDbMesh& m) { m.faceIndices[1] = 9; }},
        {"too few corner normals", [](CDbMesh& m) { m.cornerNormals.resize(2); }},
        {"too few face materials", [](CDbMesh& m) { m.faceMaterials.clear(); }},
        {"a render vertex beyond the positions", [](CDbMesh& m) { m.renderVertexPositions = {7}; }},
        {"a corner count that is not three per face", [](CDbMesh& m) { m.cornerCount = 5; }},
        // Stripped, the faces would take their materials from the counts, in face order.
        {"faces not grouped by material",
         [](CDbMesh& m) {
             m.materialNames = {"stone", "wood"};
             m.faceMaterials = {1, 0};
         }},
        {"faces per material that do not follow the faces",
         [](CDbMesh& m) {
             m.materialNames = {"stone", "wood"};
             m.faceMaterials = {0, 1};
             m.facesPerMaterial = {0, 2};
         }},
    };
    for (const Case& c : cases) {
        CDbScene scene;
        CDbMesh mesh = MeshOf(4, {0, 1, 2, 2, 1, 3});
        c.spoil(mesh);
        scene.meshes["mesh"] = mesh;
        EXPECT_FALSE(CompileDbMesh(mesh)) << c.what;
        EXPECT_EQ(mesh, scene.meshes["mesh"]) << c.what;
        scene.UpgradeDbScene(0);
        EXPECT_EQ(scene.meshes["mesh"], mesh) << c.what;
        EXPECT_EQ(scene.version, 18u) << c.what;
    }
}

TEST(DbUpgrade, FacesGroupedByMaterialKeepTheirMaterials)
{
    CDbMesh mesh = MeshOf(4, {0, 1, 2, 2, 1, 3});
    mesh.materialNames = {"stone", "wood"};
    mesh.faceMaterials = {0, 1};
    ASSERT_TRUE(CompileDbMesh(mesh));
    EXPECT_EQ(mesh.facesPerMaterial, (std::vector<std::uint16_t>{1, 1}));
}

TEST(DbUpgrade, StrippingEmptiesWhatTheMeshBuilderDerives)
{
    CDbMesh mesh = MeshOf(3, {0, 1, 2});
    // MeshOf leaves the edge planes empty, so they are filled here; otherwise the check that
    // stripping empties them would prove nothing.
    mesh.edgePlanes.assign(3, CPlane({1, 0, 0}, 0));
    StripDbMesh(mesh);
    EXPECT_TRUE(mesh.facePlanes.empty());
    EXPECT_TRUE(mesh.edgePlanes.empty());
    EXPECT_TRUE(mesh.faceMaterials.empty());
    EXPECT_TRUE(mesh.cornerNormals.empty());
    EXPECT_EQ(mesh.positions.size(), 3u);
}

TEST(DbUpgrade, PositionTangentsFollowTheirKeysSpacingAndParameters)
{
    struct Case {
        const char* what;
        std::vector<CDbPositionKey> keys;
        std::vector<C3DVector> in, out;
    };
    // Without parameters the factor for two keys is (1 - 0) (2 - 0) = 2, so a step of 3 gives a
    // tangent of 6. The first key gets no incoming and the last no outgoing tangent. In the
    // unevenly spaced case both steps are 10, so the middle key gets (1/3 + 1/3) * 10 * 0.5 = 10/3
    // in and (2/3 + 2/3) * 10 * 0.5 = 20/3 out.
    const Case cases[] = {
        {"one key keeps its tangents", {PositionKey(0, {1, 2, 3})}, {{0, 0, 0}}, {{0, 0, 0}}},
        {"two keys",
         {PositionKey(0, {0, 0, 0}), PositionKey(10, {3, 0, 0})},
         {{0, 0, 0}, {6, 0, 0}},
         {{6, 0, 0}, {0, 0, 0}}},
        // a = 0.5: (1 - c) (2 - a) = 0.75 at the first key, 0.75 at the last.
        {"two keys with continuity",
         {PositionKey(0, {0, 0, 0}, 0.5f), PositionKey(10, {0, 4, 0}, 0.5f)},
         {{0, 0, 0}, {0, 3, 0}},
         {{0, 3, 0}, {0, 0, 0}}},
        // Middle key: h = 15, fA = 2/3, fB = 4/3; W1 = W2 = 1/3, W3 = W4 = 2/3, halved by the
        // tension.
        {"three unevenly spaced keys",
         {PositionKey(0, {0, 0, 0}), PositionKey(10, {10, 0, 0}, 0, 0.5f), PositionKey(30, {20, 0, 0})},
         {{0, 0, 0}, {10.0f / 3, 0, 0}, {20, 0, 0}},
         {{20, 0, 0}, {20.0f / 3, 0, 0}, {0, 0, 0}}},
        // No spacing to weigh by: the middle key's weights are those of evenly spaced keys.
        {"three keys at one time",
         {PositionKey(10, {0, 0, 0}), PositionKey(10, {10, 0, 0}), PositionKey(10, {20, 0, 0})},
         {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}},
         {{20, 0, 0}, {10, 0, 0}, {0, 0, 0}}},
    };
    for (const Case& c : cases) {
        CDbAnimation animation;
        animation.positionKeys = c.keys;
        ComputeDbSplineTangents(animation);
        for (std::size_t i = 0; i < c.keys.size(); ++i) {
            ExpectNear(animation.positionKeys[i].inTangent, c.in[i], c.what);
            ExpectNear(animation.positionKeys[i].outTangent, c.out[i], c.what);
            EXPECT_EQ(animation.positionKeys[i].value, c.keys[i].value) << c.what;
        }
    }
}

TEST(DbUpgrade, RotationTangentsGoThroughLogAndExp)
{
    const float angle = 0.5f;
    struct Case {
        const char* what;
        std::vector<CDbRotationKey> keys;
        std::vector<CQuaternion> in, out;
    };
    // The logarithm of a rotation about z is half its angle along z, so the expected tangents are
    // sums of angles. With an angle of 0.5, the middle one of the three spaced keys sits at 0.5,
    // with tangents at 0.625 in and 0.375 out.
    const Case cases[] = {
        {"one key keeps its tangents",
         {RotationKey(0, AboutZ(angle))},
         {CQuaternion(0, 0, 0, 1)},
         {CQuaternion(0, 0, 0, 1)}},
        // First key: W1 = W2 = 1, W3 = W4 = 0 and P = N; last key the other way round.
        {"two keys",
         {RotationKey(0, CQuaternion()), RotationKey(10, AboutZ(angle))},
         {AboutZ(-angle), AboutZ(angle)},
         {CQuaternion(), AboutZ(2 * angle)}},
        // Middle key: all four weights 0.25 from the tension, W1 and W4 become 0.75;
        // P = -N = angle / 2 about -z.
        {"three keys",
         {RotationKey(0, CQuaternion()), RotationKey(10, AboutZ(angle), 0.5f), RotationKey(20, AboutZ(2 * angle))},
         {AboutZ(-angle), AboutZ(1.25f * angle), AboutZ(2 * angle)},
         {CQuaternion(), AboutZ(0.75f * angle), AboutZ(3 * angle)}},
        // Weighed as evenly spaced keys: the middle key's four weights are 0.5, and P = -N.
        {"three keys at one time",
         {RotationKey(10, CQuaternion()), RotationKey(10, AboutZ(angle)), RotationKey(10, AboutZ(2 * angle))},
         {AboutZ(-angle), AboutZ(angle), AboutZ(2 * angle)},
         {CQuaternion(), AboutZ(angle), AboutZ(3 * angle)}},
    };
    for (const Case& c : cases) {
        CDbAnimation animation;
        animation.rotationKeys = c.keys;
        ComputeDbSplineTangents(animation);
        for (std::size_t i = 0; i < c.keys.size(); ++i) {
            ExpectNear(animation.rotationKeys[i].inTangent, c.in[i], c.what);
            ExpectNear(animation.rotationKeys[i].outTangent, c.out[i], c.what);
        }
    }
}

TEST(DbUpgrade, TheUpgradeConvertsSplineKeysOnRequestAndSetsTheVersion)
{
    CDbScene scene;
    scene.version = 5;
    CDbAnimation& animation = scene.animations["arm"];
    animation.frameCount = 20;
    animation.rotationKeys = {RotationKey(0, CQuaternion()), RotationKey(20, AboutZ(1))};
    animation.positionKeys = {PositionKey(0, {0, 0, 0}), PositionKey(10, {1, 0, 0}), PositionKey(20, {1, 1, 0})};
    CDbScaleKey scale;
    scale.time = 5;
    scale.value = {2, 2, 2};
    animation.scaleKeys = {scale};
    animation.meshKeys.resize(1);
    animation.events = {{3, "step"}};

    // The copy is taken before either upgrade, so both runs start from the same keys. Without the
    // flag the spline keys stay, and the version still moves from 5 to 18.
    CDbScene kept = scene;
    kept.UpgradeDbScene(0);
    EXPECT_EQ(kept.version, 18u);
    EXPECT_EQ(kept.animations["arm"].positionKeys.size(), 3u);
    EXPECT_TRUE(kept.animations["arm"].plainPositionKeys.empty());

    scene.UpgradeDbScene(DbUpgradeFlag::ConvertSplineKeys);
    EXPECT_EQ(scene.version, 18u);
    // Conversion keeps the time and value of a key and drops its spline data: three position keys
    // come out as three plain ones, and the spline lists end empty. Mesh keys and events pass
    // through.
    const CDbAnimation& converted = scene.animations["arm"];
    EXPECT_TRUE(converted.rotationKeys.empty());
    EXPECT_TRUE(converted.positionKeys.empty());
    EXPECT_TRUE(converted.scaleKeys.empty());
    EXPECT_EQ(converted.plainRotationKeys, (std::vector<CDbPlainRotationKey>{{0, CQuaternion()}, {20, AboutZ(1)}}));
    EXPECT_EQ(converted.plainPositionKeys,
              (std::vector<CDbPlainPositionKey>{{0, {0, 0, 0}}, {10, {1, 0, 0}}, {20, {1, 1, 0}}}));
    EXPECT_EQ(converted.plainScaleKeys, (std::vector<CDbPlainScaleKey>{{5, {2, 2, 2}}}));
    EXPECT_EQ(converted.meshKeys.size(), 1u);
    EXPECT_EQ(converted.events, kept.animations["arm"].events);

    std::ostringstream dump;
    DumpDbFile(dump, scene);
    // The spline lists are empty by now, so the counts 2 r, 3 p and 1 s show that the dump takes
    // the plain keys into account.
    EXPECT_NE(dump.str().find("arm : 20 frames, 2 r, 3 p, 1 s, 1 m\n"), std::string::npos);
}
