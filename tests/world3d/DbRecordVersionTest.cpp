/*
 * Checks which items the readers of mesh, node, material, animation and parameter records take
 * from a record of a given version. A test builds the bytes of one record with DbBytes, in the
 * layout its version calls for, and passes them to ReadRecord, which also fails when bytes are
 * left over. An item the reader forgets therefore shows even where no field is compared. Some
 * tests start from a record that already holds values, to see what the reader does with a field
 * its version lacks. The animation test drives CDbReader itself, since it looks at the reader's
 * state afterwards.
 */
#include "world3d/db/DbAnimationRecords.h"
#include "world3d/db/DbMeshRecords.h"
#include "world3d/db/DbNodeRecords.h"
#include "world3d/db/DbSceneRecords.h"

#include "foundation/DebugLog.h"
#include "support/CoreLinkDouble.h"
#include "support/TempFolder.h"
#include "world3d/DbTestFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Reads one record of bytes with read and checks that it used them all.
template <typename Record, typename Read>
Record ReadRecord(const DbBytes& bytes, Read read, Record record = {})
{
    // The record comes in by value, so a caller can pass one with old contents and see what the
    // read replaces. The leftover check does not stop the test, and the record is returned even
    // when it fails.
    CDbReader in(bytes.Bytes());
    read(in, record);
    EXPECT_EQ(in.Left(), 0u);
    return record;
}

TEST(DbMeshRecord, EachRecordVersionReadsTheItemsItCarries)
{
    struct Case {
        std::uint32_t version;
        bool skinBoneNames;
        bool renderVertices; // items 19 to 25
        // The fixture's triangle lies at z = 2 with normal (0, 0, 1), so a computed distance is 2.
        // The stored plane says 5 on purpose: the two sources can't be mistaken for each other.
        float planeDistance; // computed below 6, stored from 6
        std::size_t edgePlanes;
        // Versions 4 and up carry the list {"b"}. From 12 a second list of skin bone names
        // follows; when it has entries they replace the first list, and when it is empty "b"
        // stays.
        std::vector<std::string> boneNames;
        std::size_t skinWeights;
        // The flag isn't an item of the record. The reader sets it from 17 on, the first version
        // whose fixture carries a matrix.
        std::uint32_t flags;
        std::size_t partGroups;
    };
    const Case cases[] = {
        {3, true, false, 2, 0, {}, 0, 0, 0},
        {5, true, true, 2, 0, {"b"}, 0, 0, 0},
        {6, true, true, 5, 3, {"b"}, 0, 0, 0},
        {12, false, true, 5, 3, {"b"}, 3, 0, 0},
        {12, true, true, 5, 3, {"s1", "s2"}, 3, 0, 0},
        {16, true, true, 5, 3, {"s1", "s2"}, 3, 0, 0},
        {17, true, true, 5, 3, {"s1", "s2"}, 3, CDbMesh::HasMatrix, 0},
        {18, true, true, 5, 3, {"s1", "s2"}, 3, CDbMesh::HasMatrix, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("version " + std::to_string(c.version));
        DbBytes bytes;
        // One face normal for the one face, which is what versions below 6 need to compute their
        // planes.
        WriteOldMesh(bytes, c.version, {c.skinBoneNames, 1});
        const CDbMesh mesh = ReadRecord<CDbMesh>(bytes, ReadDbMesh);
        EXPECT_EQ(mesh.name, "m");
        EXPECT_EQ(mesh.secondName, "m2");
        EXPECT_FLOAT_EQ(mesh.bounds.radius, 5.0f);
        EXPECT_EQ(mesh.faceCount, 1u);
        EXPECT_EQ(mesh.recordWords, std::vector<std::uint32_t>{12});
        EXPECT_EQ(mesh.wordListB, std::vector<std::uint32_t>{17});
        // The fixture writes three texture coordinate lists of 3, 0 and 1 elements. Finding one
        // element in the last shows that the empty middle list still took up its count.
        EXPECT_EQ(mesh.texCoords[2].size(), 1u);
        EXPECT_EQ(mesh.facesPerMaterial.size(), c.renderVertices ? 1u : 0u);
        EXPECT_EQ(mesh.distinctNormals.size(), c.renderVertices ? 1u : 0u);
        // This one and the parts check below are ASSERTs because the lines after them index into
        // the list.
        ASSERT_EQ(mesh.facePlanes.size(), 1u);
        EXPECT_EQ(mesh.facePlanes[0], CPlane({0, 0, 1}, c.planeDistance));
        EXPECT_EQ(mesh.edgePlanes.size(), c.edgePlanes);
        EXPECT_EQ(mesh.boneNames, c.boneNames);
        EXPECT_EQ(mesh.skinWeights.size(), c.skinWeights);
        EXPECT_EQ(mesh.flags, c.flags);
        // The matrix is written row after row as 1 0 0 0, 0 1 0 0, 0 0 1 0, 1 2 3 1, so element 13
        // is 2. Without the item the element stays 0.
        EXPECT_EQ(mesh.matrix.m[13], c.flags ? 2.0f : 0.0f);
        ASSERT_EQ(mesh.parts.size(), c.partGroups);
        if (c.partGroups) {
            EXPECT_EQ(mesh.partVertexFormat[0], 0x112u);
            EXPECT_EQ(mesh.parts[0][0].vertices[0].position[0], 1.0f);
            EXPECT_EQ(mesh.parts[0][0].triangleLists[0].primitiveType, 4u);
            EXPECT_EQ(mesh.parts[0][0].boneNames, std::vector<std::string>{"pb"});
        }
    }
}

TEST(DbMeshRecord, AVersionZeroRecordHoldsNothingMore)
{
    // The record is its version word alone, so the mesh must equal a default one and no byte may
    // be left.
    DbBytes bytes;
    WriteOldMesh(bytes, 0);
    EXPECT_EQ(ReadRecord<CDbMesh>(bytes, ReadDbMesh), CDbMesh{});
}

// Below version 6 the planes come from the face normals; too few of them give no planes
// and one line naming the mesh.
TEST(DbMeshRecord, FaceNormalsThatDoNotCoverTheFacesGiveNoPlanes)
{
    TempFolder folder;
    CoreLinkDouble core;
    core.logEnabled = true;
    InitDebugLog((folder.Path() + "/report.log").c_str(), true, false);
    DbBytes bytes;
    // No normals for one face: the count is 0 and the mesh is otherwise the same as in the version
    // 3 case above.
    WriteOldMesh(bytes, 3, {true, 0});
    const CDbMesh mesh = ReadRecord<CDbMesh>(bytes, ReadDbMesh);
    // The log is set up again without a path before the report is read back, so the mesh reader
    // must have run by then.
    InitDebugLog(nullptr, true, true);
    EXPECT_TRUE(mesh.facePlanes.empty());
    const std::string log = folder.Read("report.log");
    EXPECT_NE(log.find("Load, .db mesh m: its face normals or indices do not cover its faces, no face planes\n"),
              std::string::npos)
        << log;
}

// Writes the items that the node records of versions 6, 7 and 10 share and returns the same
// DbBytes, so the caller can chain the later items on.
DbBytes& NodeHead(DbBytes& out, std::uint32_t version)
{
    return out.U32(version)
        .Text("n")
        .Text("skeleton")
        .Text("mesh")
        .Text("root")
        .Rotation({0, 0, 1, 0})
        .Vector({1, 2, 3})
        .F32(2);
}

TEST(DbNodeRecord, EachRecordVersionReadsTheItemsItCarries)
{
    DbBytes v0;
    v0.U32(0);
    EXPECT_EQ(ReadRecord<CDbNode>(v0, ReadDbNode), CDbNode{});

    // Version 7 adds the kind word. The version 6 record is read over the result, which holds 1
    // there, and must bring it back to 0: a reader that just skipped the item would leave the 1.
    DbBytes v7;
    NodeHead(v7, 7).U32(1);
    DbBytes v6;
    NodeHead(v6, 6);
    const CDbNode afterSeven = ReadRecord(v6, ReadDbNode, ReadRecord<CDbNode>(v7, ReadDbNode));
    EXPECT_EQ(afterSeven.kindWord, 0u);
    EXPECT_EQ(afterSeven.kindText, "skeleton");
    EXPECT_EQ(afterSeven.parentName, "root");

    DbBytes v10;
    NodeHead(v10, 10).U32(1).Block<std::uint32_t>({5}).Block<std::uint64_t>({6}).Texts({"t"}).Block<std::uint16_t>({7});
    const CDbNode node = ReadRecord<CDbNode>(v10, ReadDbNode);
    // The members stand in another order than the file's items: the file has the kind text second,
    // the struct has it fourth, after the mesh and parent names.
    EXPECT_EQ(node, (CDbNode{"n", "mesh", "root", "skeleton", {0, 0, 1, 0}, {1, 2, 3}, 2, 1, {5}, {6}, {"t"}, {7}}));
}

TEST(DbMaterialRecord, TheFactorIsReadFromVersion4AndIsOneBefore)
{
    struct Case {
        std::uint32_t version;
        float factor;
    };
    for (const Case& c : {Case{0, 1.0f}, Case{3, 1.0f}, Case{4, 0.25f}}) {
        DbBytes bytes;
        bytes.U32(c.version);
        if (c.version >= 1) {
            bytes.Text("mat").Text("t2").Text("wood.tga");
            // Four more texts follow the three named ones, then four words, two floats and the
            // flags word, 9.
            for (int i = 0; i < 4; ++i)
                bytes.Text("x");
            bytes.U32(1).U32(2).U32(3).U32(4).F32(5).F32(0.5f).U32(9);
        }
        if (c.version >= 4)
            bytes.F32(0.25f);
        CDbMaterial start;
        // A start value that is neither 1 nor 0.25 proves that the reader sets the factor itself,
        // even for a version 0 record that ends after its version word.
        start.factor = 7;
        const CDbMaterial material = ReadRecord(bytes, ReadDbMaterial, start);
        EXPECT_EQ(material.factor, c.factor) << c.version;
        EXPECT_EQ(material.textureFile, c.version ? "wood.tga" : "") << c.version;
        EXPECT_EQ(material.flags, c.version ? 9u : 0u) << c.version;
    }
}

// The spline keys of one rotation, scale and position key each, in the layout of the
// record's version: below 9 each carries an extra value after its own.
void WriteSplineKeys(DbBytes& out, std::uint32_t version, int rotationKeys)
{
    // The extra values are all nines. A reader that failed to skip one would find 9 in the tangent
    // or spline values that come next.
    const bool old = version < 9;
    out.U32(std::uint32_t(rotationKeys));
    for (int k = 0; k < rotationKeys; ++k) {
        out.U32(std::uint32_t(10 * k)).Rotation({0, 0, 0, 1});
        if (old)
            out.Rotation({9, 9, 9, 9});
        out.Rotation({1, 0, 0, 0}).Rotation({0, 1, 0, 0}).U32(7).F32(1).F32(2).F32(3).F32(4).F32(5);
    }
    // A scale key has no tangents, just its time, value and five spline values; a position key,
    // written next, has two tangents.
    out.U32(1).U32(3).Vector({2, 2, 2});
    if (old)
        out.Vector({9, 9, 9});
    out.F32(0).F32(0).F32(0).F32(0).F32(0);
    out.U32(1).U32(4).Vector({1, 2, 3});
    if (old)
        out.Vector({9, 9, 9});
    out.Vector({4, 5, 6}).Vector({7, 8, 9}).F32(0).F32(0).F32(0).F32(0).F32(0);
    out.U32(1).Text("m").U32(5).Block<C3DVector>({{1, 1, 1}}).F32(0).F32(0).F32(0).F32(0).F32(0);
}

TEST(DbAnimationRecord, EachRecordVersionReadsTheItemsItCarries)
{
    struct Case {
        std::uint32_t version;
        int rotationKeys;
        bool events;
        bool plainKeys;
        // Each list costs 4 bytes for its count. A rotation key takes 4 + 16 + 32 + 4 + 20 = 76
        // bytes, or 92 with the extra rotation; a scale key 36 or 48, a position key 60 or 72, and
        // the mesh key 46 in both layouts. Version 3 thus comes to 274 bytes and version 10 to
        // 234.
        std::size_t keyBytes; // of the spline key lists
    };
    const Case cases[] = {
        {3, 1, false, false, 4 + 92 + 4 + 48 + 4 + 72 + 4 + 46},
        {8, 2, true, false, 4 + 2 * 92 + 4 + 48 + 4 + 72 + 4 + 46},
        {10, 1, true, false, 4 + 76 + 4 + 36 + 4 + 60 + 4 + 46},
        {11, 1, true, true, 4 + 76 + 4 + 36 + 4 + 60 + 4 + 46},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("version " + std::to_string(c.version));
        DbBytes bytes;
        bytes.U32(c.version).Text("n").Text("take").U32(30);
        const std::size_t before = bytes.Size();
        WriteSplineKeys(bytes, c.version, c.rotationKeys);
        // Checks the fixture before the reader: a wrong key layout fails here and not as a
        // puzzling misread below.
        EXPECT_EQ(bytes.Size() - before, c.keyBytes);
        if (c.version >= 4)
            bytes.U32(1).U32(15).Text("Pas");
        // The plain lists come last, in the order rotation, scale, position, and their keys have a
        // time and a value without tangents or spline values.
        if (c.version >= 11) {
            bytes.U32(1).U32(0).Rotation({0, 0, 0, 1});
            bytes.U32(1).U32(0).Vector({1, 1, 1});
            bytes.U32(2).U32(0).Vector({}).U32(30).Vector({0, 1, 0});
        }
        CDbReader in(bytes.Bytes());
        // A wrong number is put in first, so the check below passes only if ReadDbAnimation stores
        // the record's own version in the reader.
        in.animationVersion = 99;
        CDbAnimation animation;
        ReadDbAnimation(in, animation);
        EXPECT_EQ(in.Left(), 0u);
        EXPECT_EQ(in.animationVersion, c.version);
        EXPECT_EQ(animation.secondName, "take");
        ASSERT_EQ(animation.rotationKeys.size(), std::size_t(c.rotationKeys));
        for (const CDbRotationKey& key : animation.rotationKeys) {
            EXPECT_EQ(key.value, CQuaternion(0, 0, 0, 1));
            EXPECT_EQ(key.inTangent, CQuaternion(1, 0, 0, 0));
            EXPECT_EQ(key.keyWord, 7u);
            EXPECT_EQ(key.spline, (CDbSplineParams{1, 2, 3, 4, 5}));
        }
        EXPECT_EQ(animation.scaleKeys[0].value, C3DVector(2, 2, 2));
        EXPECT_EQ(animation.positionKeys[0].inTangent, C3DVector(4, 5, 6));
        EXPECT_EQ(animation.meshKeys[0].positions, (std::vector<C3DVector>{{1, 1, 1}}));
        EXPECT_EQ(animation.events.size(), c.events ? 1u : 0u);
        EXPECT_EQ(animation.plainPositionKeys.size(), c.plainKeys ? 2u : 0u);
    }
}

TEST(DbParamRecord, Value8IsReadFromVersion15)
{
    struct Case {
        std::uint32_t version;
        float value8;
    };
    for (const Case& c : {Case{0, 0.5f}, Case{14, 0.5f}, Case{15, 8.0f}}) {
        DbBytes bytes;
        bytes.U32(c.version).Text("a").Text("b").Text("c").U32(1);
        for (int i = 1; i <= 7; ++i)
            bytes.F32(float(i));
        // Unlike the other records here, a version 0 parameter record still holds its texts, words
        // and seven values, so they are written for each case.
        bytes.U32(2);
        if (c.version >= 15)
            bytes.F32(8);
        CDbParamRecord start;
        // This start value is also the result expected of versions 0 and 14, while version 15 must
        // replace it with 8.
        start.value8 = 0.5f;
        const CDbParamRecord record = ReadRecord(bytes, ReadDbParamRecord, start);
        EXPECT_EQ(record.texts[2], "c") << c.version;
        EXPECT_EQ(record.values[6], 7.0f) << c.version;
        EXPECT_EQ(record.word2, 2u) << c.version;
        EXPECT_EQ(record.value8, c.value8) << c.version;
    }
}

} // namespace
