/*
 * Makes the fixtures that the .db tests share. WriteOldMesh writes the bytes of a mesh record by
 * hand, adding or leaving out items by version, while EveryRecordScene fills a scene in memory
 * that a test can save and compare. Loaded turns bytes back into a scene. The values in both
 * fixtures are tied to numbers the tests expect, so a change here has to be followed there.
 */
#include "world3d/DbTestFiles.h"

#include <gtest/gtest.h>

void WriteOldMesh(DbBytes& out, std::uint32_t version, const OldMeshOptions& options)
{
    out.U32(version);
    // A version 0 record ends after its version word.
    if (version == 0)
        return;
    // The half extents 3, 4 and 0 give the bounds a radius of 5. The three words after the box are
    // the numbers of vertices, faces and corners.
    out.Text("m").Text("m2").Box({1, 2, 3}, 3, 4, 0).U32(3).U32(1).U32(3).Texts({"mat"});
    out.Block<C3DVector>({{0, 0, 2}, {1, 0, 2}, {0, 1, 2}}).Block<std::uint32_t>({7});
    if (version < 8)
        out.Block<std::uint16_t>({9, 9});
    out.Block<std::uint8_t>({0});
    if (version < 6) {
        // The count and the vectors are written one by one, since Block needs a list fixed in the
        // code and this number comes from the options.
        out.U32(options.faceNormals);
        for (std::uint32_t i = 0; i < options.faceNormals; ++i)
            out.Vector({0, 0, 1});
    }
    out.Block<std::uint32_t>({12}).Block<std::uint16_t>({0, 1, 2}).Block<std::uint32_t>({0x00FF0000, 1, 2});
    out.Block<C3DVector>({{0, 0, 1}, {0, 0, 1}, {0, 0, 1}});
    out.Block<CDbTexCoord>({{0, 0}, {1, 0}, {0, 1}}).Block<CDbTexCoord>({}).Block<CDbTexCoord>({{5, 5}});
    out.Block<std::uint32_t>({17});
    if (version < 6)
        out.Block<C3DVector>({{1, 1, 1}});
    // The order of these blocks is the file's order. The float list in the middle exists in
    // versions 4 and 5 alone.
    if (version >= 4) {
        out.Block<std::uint16_t>({19}).Block<std::uint16_t>({1});
        if (version < 6)
            out.Block<float>({2.5f, 3.5f});
        out.Texts({"b"}).Block<std::uint8_t>({0, 0, 0});
        out.Block<std::uint16_t>({0, 1, 2}).Block<std::uint16_t>({3}).Block<std::uint16_t>({0, 1, 2});
        out.Block<std::uint16_t>({0, 0, 0}).Block<C3DVector>({{0, 0, 1}});
        if (version == 5)
            out.Block<std::uint16_t>({26});
    }
    // The edge planes face inwards. The slanted edge x + y = 1 has normal (-1, -1, 0) and distance
    // -1; the inner point (0.25, 0.25) gives -0.5, which is greater.
    if (version >= 6) {
        out.Block<CPlane>({{{0, 0, 1}, 5}});
        out.Block<CPlane>({{{1, 0, 0}, 0}, {{0, 1, 0}, 0}, {{-1, -1, 0}, -1}});
    }
    if (version >= 12) {
        // An empty list still writes its zero count, so the items after it keep their place.
        if (options.skinBoneNames)
            out.Texts({"s1", "s2"});
        else
            out.Texts({});
        out.U32(3);
        // One entry for each vertex: four bone numbers, of which 0xFFFFFFFF marks the two unused
        // ones, then four weights that add up to 1.
        for (int v = 0; v < 3; ++v)
            out.U32(0).U32(1).U32(0xFFFFFFFF).U32(0xFFFFFFFF).F32(0.75f).F32(0.25f).F32(0).F32(0);
    }
    if (version >= 17)
        for (float value : {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1})
            out.F32(value);
    if (version >= 18) {
        out.U32(0x112).U32(0x22);
        out.U32(1).U32(1); // one group of one part
        // The number of vertices in the part, followed by that single vertex.
        out.U32(1);
        for (int i = 0; i < 53; ++i) // 212 bytes: the position's x is 1, the rest 0
            out.F32(i == 0 ? 1.0f : 0.0f);
        out.U32(1).U32(4).Block<std::uint16_t>({0}).Texts({"pb"});
    }
}

CDbScene EveryRecordScene()
{
    CDbScene scene;
    // Loading a saved scene gives version 18, so the scene must say 18 to compare equal.
    scene.version = 18;
    scene.environment["skin"] = "1";
    scene.environment[""] = "";
    CDbMesh& mesh = scene.meshes["m"];
    mesh.name = "m";
    mesh.bounds = COrientedBox({1, 2, 3}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 3, 4, 0);
    mesh.vertexCount = 3;
    mesh.faceCount = 1;
    mesh.cornerCount = 3;
    mesh.materialNames = {"mat"};
    mesh.positions = {{0, 0, 2}, {1, 0, 2}, {0, 1, 2}};
    mesh.wordListA = {1};
    mesh.faceMaterials = {0};
    mesh.recordWords = {2};
    mesh.faceIndices = {0, 1, 2};
    mesh.cornerColors = {0x00FF0000, 0, 0};
    mesh.cornerNormals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    mesh.texCoords[0] = {{0, 0}, {1, 0}, {0, 1}};
    mesh.texCoords[2] = {{3, 3}};
    mesh.wordListB = {3};
    mesh.shortWords = {4};
    mesh.facesPerMaterial = {1};
    // Must match the skin bone names below: on reading, a filled skin list replaces this one, and
    // a different name here would break the round trip.
    mesh.boneNames = {"s"};
    mesh.vertexBones = {0, 0, 0};
    mesh.cornerRenderVertices = {0, 1, 2};
    mesh.renderVerticesPerMaterial = {3};
    mesh.renderVertexPositions = {0, 1, 2};
    mesh.renderVertexNormals = {0, 0, 0};
    mesh.distinctNormals = {{0, 0, 1}};
    mesh.facePlanes = {{{0, 0, 1}, 2}};
    mesh.edgePlanes = {{{1, 0, 0}, 0}, {{0, 1, 0}, 0}, {{-1, -1, 0}, -1}};
    // Has to be set by hand, because a version 18 record comes back with it.
    mesh.flags = CDbMesh::HasMatrix;
    mesh.skinBoneNames = {"s"};
    mesh.skinWeights = {CDbSkinWeight{{0, -1, -1, -1}, {1, 0, 0, 0}}, {}, {}};
    mesh.matrix.m[12] = 5;
    mesh.partVertexFormat[0] = 0x112;
    CDbMeshPart part;
    part.vertices.resize(2);
    // Different values in different components, so that swapped or shifted vertex fields don't
    // compare equal.
    part.vertices[1].tangent[0] = 7;
    part.vertices[1].binormal[1] = 8;
    part.vertices[1].blendIndices[3] = 9;
    part.vertices[1].pointSize = 1.5f;
    part.triangleLists = {{4, {0, 1, 1}}};
    part.boneNames = {"s"};
    // The second group is empty, which covers a group whose part count is 0.
    mesh.parts = {{part}, {}};
    CDbNode& node = scene.hierarchy["n"];
    // The rotation has unit length: 0.36 + 0.64 = 1.
    node = {"n", "m", "", "skeleton", {0, 0, 0.6f, 0.8f}, {1, 2, 3}, 2, 1, {5}, {6}, {"t"}, {7}};
    CDbMaterial& material = scene.materials["mat"];
    material = {"mat", "t2", "wood.tga", {"a", "b", "", "d"}, 1, 2, 3, 4, 5, 0.5f, 0x9, 0.25f};
    CDbAnimation& animation = scene.animations["n"];
    animation.name = "n";
    animation.frameCount = 30;
    animation.secondName = "take";
    animation.rotationKeys = {{0, {0, 0, 0, 1}, {1, 0, 0, 0}, {0, 1, 0, 0}, 7, {1, 2, 3, 4, 5}}};
    animation.scaleKeys = {{10, {2, 2, 2}, {}}};
    animation.positionKeys = {{20, {1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {0, 0, 1, 0, 0}}};
    animation.meshKeys = {{"m", 5, {{1, 1, 1}}, {}}};
    animation.events = {{15, "Pas"}};
    animation.plainRotationKeys = {{0, {0, 0, 0, 1}}};
    animation.plainScaleKeys = {{0, {1, 1, 1}}};
    animation.plainPositionKeys = {{0, {0, 0, 0}}, {30, {0, 1, 0}}};
    scene.cameras["cam"] = {"cam", "c2", {0, 0, 0, 1}, {0, 1, -5}, 0.8f, 1, 1000, 3};
    scene.lights["sun"] = {"sun",      "l2",          {},   {0, 10, 0}, 0xFF101010, 0xFFFFFFFF,
                           0xFF808080, {1, -1, 0.5f}, 0.7f, 2,          0x40};
    scene.paramRecords["p"] = {{"x", "y", "z"}, 1, {1, 2, 3, 4, 5, 6, 7}, 2, 8};
    scene.boxRecords["b"] = {
        3, {"a", "b", "c", "d"}, COrientedBox({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 1, 2, 2)};
    return scene;
}

CDbScene Loaded(const std::vector<std::uint8_t>& bytes)
{
    CDbScene scene;
    // A failure is noted but doesn't end the test; the caller then gets the scene as far as it was
    // filled.
    EXPECT_NO_THROW(LoadDbFile(bytes, scene));
    return scene;
}
