/*
 * Checks that a scene survives saving and loading, and that damaged bytes are refused without
 * large allocations. The good path saves EveryRecordScene and compares the loaded scene with a
 * fresh copy. The bad path cuts the file short, overwrites four bytes at a time with 0xFF, or
 * calls single list readers on a huge count. ResetLargestAllocation must come right before the
 * read it measures, because LargestAllocation is compared with a limit straight after.
 */
#include "world3d/db/DbScene.h"

#include "foundation/Exception.h"
#include "world3d/DbTestFiles.h"
#include "world3d/LargestAllocation.h"
#include "world3d/db/DbAnimationRecords.h"
#include "world3d/db/DbMeshRecords.h"
#include "world3d/db/DbPrimitives.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

namespace {

TEST(DbRoundTrip, AVersion18SceneReadsBackEqual)
{
    CDbScene written = EveryRecordScene();
    // Neither is stored: the radius comes back from the half extents, the flags from the
    // record version.
    written.meshes["m"].bounds.radius = 99;
    written.meshes["m"].flags = 0;
    // The half extents 1, 2 and 2 give sqrt(1 + 4 + 4) = 3 on reading; for the mesh 3, 4 and 0
    // give 5.
    written.boxRecords["b"].box.radius = 0;
    std::ostringstream out;
    written.Save(out);
    const std::string bytes = out.str();
    const CDbScene read = Loaded(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    // Compared with a newly made scene, since the written one was altered above.
    EXPECT_EQ(read, EveryRecordScene());
    EXPECT_FLOAT_EQ(read.meshes.at("m").bounds.radius, 5.0f);
    EXPECT_FLOAT_EQ(read.boxRecords.at("b").box.radius, 3.0f);
    EXPECT_EQ(read.meshes.at("m").flags, CDbMesh::HasMatrix);
}

TEST(DbRoundTrip, TheWriterWritesTheHeaderAndVersion18WhateverTheSceneHolds)
{
    CDbScene scene;
    // The scene's own version has no say in what is written; the header below still holds 18.
    scene.version = 5;
    const std::vector<std::uint8_t> bytes = SaveDbFile(scene);
    std::vector<std::uint8_t> expected = {255, 0, 0, 0, 18, 0, 0, 0};
    // After the two header words come nine sections, each an empty one with a zero count of four
    // bytes: 44 bytes in all.
    expected.resize(8 + 9 * 4, 0);
    EXPECT_EQ(bytes, expected);
}

TEST(DbRoundTrip, TheFileVertexStoresTheTangentBeforeTheBinormal)
{
    CVertex vertex;
    vertex.tangent[0] = 1;
    vertex.binormal[0] = 2;
    // This bit pattern is a NaN, which never equals itself, so the check after reading compares
    // the bits.
    vertex.pointSize = std::bit_cast<float>(0x7FC00001u); // its four bytes are kept
    std::vector<std::uint8_t> bytes;
    ByteWriter out(bytes);
    WriteDbVertex(out, vertex);
    ASSERT_EQ(bytes.size(), 212u);
    // The bytes are put together lowest first. The tangent starts at byte 28 and the binormal 12
    // bytes later, at 40, after the tangent's three floats.
    EXPECT_EQ(std::bit_cast<float>(std::uint32_t(bytes[28] | bytes[29] << 8 | bytes[30] << 16 | bytes[31] << 24)), 1);
    EXPECT_EQ(std::bit_cast<float>(std::uint32_t(bytes[40] | bytes[41] << 8 | bytes[42] << 16 | bytes[43] << 24)), 2);
    CDbReader in(bytes);
    CVertex read;
    ReadDbVertex(in, read);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(read.pointSize), 0x7FC00001u);
    EXPECT_EQ(read.tangent[0], 1);
    EXPECT_EQ(read.binormal[0], 2);
}

// Passes only if loading throws CException with exactly this text. An exception of another type
// isn't caught here and fails the running test.
void ExpectInvalid(const std::vector<std::uint8_t>& bytes, const std::string& what)
{
    CDbScene scene;
    try {
        LoadDbFile(bytes, scene);
        ADD_FAILURE() << what << " loaded";
    } catch (const Tarnwel::CException& error) {
        EXPECT_STREQ(error.what(), "Load, invalid .db file") << what;
    }
}

TEST(DbBadFile, EveryTruncationIsRefused)
{
    const std::vector<std::uint8_t> file = SaveDbFile(EveryRecordScene());
    // Starts with the empty file and stops one byte short of the whole one, so even a loss in the
    // last section must be noticed.
    for (std::size_t size = 0; size < file.size(); ++size)
        ExpectInvalid(std::vector<std::uint8_t>(file.begin(), file.begin() + std::ptrdiff_t(size)),
                      "cut at " + std::to_string(size));
}

// Files of the old layouts too, so that every list kind of every version is met.
std::vector<std::vector<std::uint8_t>> SweptFiles()
{
    std::vector<std::vector<std::uint8_t>> files = {SaveDbFile(EveryRecordScene())};
    // Version 3 has neither events nor the render vertex items; version 5 has both, and a list
    // that versions 4 and 6 lack. The number serves as file version and as record version.
    for (std::uint32_t version : {3u, 5u}) {
        DbBytes file;
        file.U32(255).U32(version).U32(0).U32(1).Text("m");
        WriteOldMesh(file, version);
        file.U32(0).U32(0);
        file.U32(1).Text("a").U32(version).Text("a").Text("").U32(0).U32(1).U32(0);
        // An old rotation key is 92 bytes. Its time is already written, which leaves 88 bytes, or
        // 22 floats.
        for (int i = 0; i < 22; ++i) // the rest of a rotation key of the old layout
            file.F32(0);
        file.U32(0).U32(0).U32(0); // scale, position and mesh keys
        if (version >= 4)
            file.U32(0);    // events
        file.U32(0).U32(0); // cameras, lights
        file.U32(1).Text("r").Block<std::uint32_t>({1, 2});
        files.push_back(file.Bytes());
    }
    return files;
}

// A count or length of 0xFFFFFFFF anywhere either still reads (the bytes were no count) or
// is refused, with no allocation beyond a small multiple of the file.
TEST(DbBadFile, LyingCountsAllocateNothingTheFileCannotHold)
{
    for (const std::vector<std::uint8_t>& file : SweptFiles()) {
        ASSERT_NO_THROW(Loaded(file));
        std::size_t refused = 0;
        // Starts behind the two header words and moves on by one byte, so counts are hit whole and
        // also in part.
        for (std::size_t at = 8; at + 4 <= file.size(); ++at) {
            std::vector<std::uint8_t> lying = file;
            std::fill_n(lying.begin() + std::ptrdiff_t(at), 4, 0xFF);
            CDbScene scene;
            // Reset after the altered copy is made, so that copy doesn't count as the loader's.
            ResetLargestAllocation();
            try {
                LoadDbFile(lying, scene);
            } catch (const Tarnwel::CException&) {
                ++refused;
            }
            // A file of 1000 bytes, for instance, allows a block of at most 17024 bytes.
            EXPECT_LE(LargestAllocation(), 16 * file.size() + 1024) << "0xFFFFFFFF at " << at;
        }
        // Makes sure the sweep really struck counts; if each altered file loaded, the limit above
        // would prove little.
        EXPECT_GT(refused, 0u);
    }
}

TEST(DbBadFile, ACountOrLengthBeyondTheBytesLeftIsRefused)
{
    struct Case {
        const char* what;
        std::function<void(CDbReader&)> read;
    };
    const Case cases[] = {
        {"text",
         [](CDbReader& in) {
             std::string text;
             ReadDbString(in, text);
         }},
        {"block list",
         [](CDbReader& in) {
             // One vector takes 12 bytes, more than the eight that follow the count.
             std::vector<C3DVector> list;
             in.Block(list);
         }},
        {"text list",
         [](CDbReader& in) {
             std::vector<std::string> list;
             ReadDbStringList(in, list);
         }},
        {"part groups",
         [](CDbReader& in) {
             std::vector<std::vector<CDbMeshPart>> groups;
             ReadDbMeshPartGroups(in, groups);
         }},
        {"animation section",
         [](CDbReader& in) {
             std::map<std::string, CDbAnimation> map;
             ReadDbAnimationMap(in, map);
         }},
    };
    for (const Case& c : cases) {
        // The count, then eight bytes that hold no element.
        const std::vector<std::uint8_t> bytes = {0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 0, 0, 0, 0};
        CDbReader in(bytes);
        ResetLargestAllocation();
        // The limit is fixed here because the input is just 12 bytes: the reader has to weigh the
        // count against the bytes left before it reserves room.
        EXPECT_THROW(c.read(in), Tarnwel::CException) << c.what;
        EXPECT_LT(LargestAllocation(), 1024u) << c.what;
    }
}

} // namespace
