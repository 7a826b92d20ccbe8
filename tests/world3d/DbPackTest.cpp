/*
 * Takes a text description of a scene through the packing tool and back. ParseDescription is
 * tested directly, for the records it builds and for its error messages, and the command is run as
 * a separate process, for the file it writes or must not write. The longest test joins the pieces:
 * description, command, archive, manifest, file manager and LoadDbScene, ending in a scene equal
 * to the one parsed directly.
 */
#include "dbpack/DbDescription.h"

#include "bfpack/BigFileWriter.h"
#include "foundation/FileManager.h"
#include "support/CoreLinkDouble.h"
#include "support/TempFolder.h"
#include "world3d/db/DbScene.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

// Binary mode keeps the bytes as they are, which the comparisons of packed files rely on. A file
// that cannot be opened gives an empty string.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Read once, before the tests start. The command is given the same file by path, so both routes
// start from one text.
const std::string Description = ReadText(WORLD3D_TEST_DATA "/EveryRecord.txt");

CDbScene Described()
{
    CDbScene scene;
    std::string error;
    // A parse error is reported with its message but does not stop the test; the scene is returned
    // as the parser left it.
    EXPECT_TRUE(DbPack::ParseDescription(Description, scene, error)) << error;
    return scene;
}

TEST(DbPack, ADescriptionOfEverySectionBuildsItsRecords)
{
    const CDbScene scene = Described();
    EXPECT_EQ(scene.environment.at("DecorScene"), "fog 1 2 3 4 5");
    const CDbMesh& box = scene.meshes.at("Box");
    // Faces grouped by material in the order of first use.
    EXPECT_EQ(box.materialNames, (std::vector<std::string>{"Wood", "Stone"}));
    // One entry per face, an index into materialNames: faces 0 and 1 are Wood, face 2 is Stone.
    // The counts on the next line, 2 and 1, add up to the three faces, and faceIndices holds three
    // vertices for each.
    EXPECT_EQ(box.faceMaterials, (std::vector<std::uint8_t>{0, 0, 1}));
    EXPECT_EQ(box.facesPerMaterial, (std::vector<std::uint16_t>{2, 1}));
    EXPECT_EQ(box.faceIndices, (std::vector<std::uint16_t>{0, 1, 2, 0, 2, 3, 0, 3, 1}));
    EXPECT_EQ(box.facePlanes[0], CPlane({0, 0, 1}, 0));
    // Corner data runs three to a face, so index 3 is the first corner of face 1, and index 5
    // below is its last.
    EXPECT_EQ(box.cornerNormals[3], C3DVector(1, 0, 0)); // flat: the face's own normal
    EXPECT_EQ(box.texCoords[0][5].v, 1.0f);
    EXPECT_EQ(box.vertexBones, (std::vector<std::uint8_t>{0, 1, 0, 1}));
    EXPECT_FLOAT_EQ(box.bounds.halfLengths[2], 0.5f);
    ASSERT_EQ(box.parts.size(), 1u);
    // Three faces of three corners make 9 vertices, although the faces name only vertices 0 to 3:
    // corners are not shared.
    EXPECT_EQ(box.parts[0][0].vertices.size(), 9u);
    EXPECT_EQ(box.parts[0][0].vertices[4].position[1], 1.0f);
    const CDbMesh& skin = scene.meshes.at("Skin");
    EXPECT_EQ(skin.boneNames, skin.skinBoneNames);
    // Unused bone slots hold -1 with weight 0, and the used weights add up to 1. Vertex 2 has no
    // weights and must equal a default record.
    EXPECT_EQ(skin.skinWeights[1], (CDbSkinWeight{{0, 1, -1, -1}, {0.5f, 0.5f, 0, 0}}));
    EXPECT_EQ(skin.skinWeights[2], CDbSkinWeight{});
    EXPECT_EQ(scene.hierarchy.at("Arm").rotation, CQuaternion(0, 0, 0.6f, 0.8f));
    EXPECT_EQ(scene.materials.at("Wood").flags, 9u);
    EXPECT_EQ(scene.materials.at("Stone").textureFile, "");
    EXPECT_EQ(scene.cameras.at("Cam").secondName, "Second");
    EXPECT_EQ(scene.lights.at("Sun").flags, 0x10000040u);
    const CDbAnimation& arm = scene.animations.at("Arm");
    EXPECT_EQ(arm.plainRotationKeys.size(), 2u);
    EXPECT_EQ(arm.rotationKeys[0].spline.tension, 0.5f);
    EXPECT_EQ(arm.events[0].text, "Pas lourd");
}

TEST(DbPack, ALineItCannotReadFailsWithItsNumber)
{
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"env skin 1\nvertex 0 0 0\n", "line 2: vertex without a mesh"},
        {"mesh M\nvertex 0 0\n", "line 2: vertex wants three numbers"},
        {"mesh M\nvertex 0 0 0\nface 0 1 2 Wood\n\nnode N \"\" M \"\" 0 0 0 0 0 0 0 1 1\n",
         "line 1: mesh M: a face names vertex 1 of 1"},
        {"anim A 10\nrot 0 0 0 1\n", "line 2: rot wants a time and its value"},
        {"camera C 0 0 0 0 0 0 1 1 1 100 second extra\n", "line 1: more than the record holds: extra"},
        {"material M 0 0 0 0 1 0 0 a.tga\nmaterial M 0 0 0 0 1 0 0 b.tga\n", "line 2: material M named twice"},
        {"box\n", "line 1: unknown record box"},
        {"mesh M\nvertex 0 0 0\nface 0 0 65536 Wood\n",
         "line 3: face names vertex 65536, past the last one a file holds (65,535)"},
        {"mesh M\nvertex 0 0 0\nface 0 0 0 Wood 0 0 1 0 0\n", "line 3: face wants nine numbers for its corner normals"},
        {"mesh M\nvertex 0 0 0\nface 0 0 0 Wood 0 0 1 0 0 1 0 0\n",
         "line 3: face wants nine numbers for its corner normals"},
        {"mesh M\nvertex 0 0 0\nface 0 0 0 Wood 0 0 1 0 0 1 0 0 1 0\n",
         "line 3: face wants nine numbers for its corner normals"},
    };
    for (const Case& c : cases) {
        // A fresh scene and message for each case, so nothing from the one before can satisfy the
        // checks.
        CDbScene scene;
        std::string error;
        EXPECT_FALSE(DbPack::ParseDescription(c.text, scene, error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
}

// The command packs the description, the archive writer stores it compressed, and the file
// manager hands it out as a stream from the archive.
TEST(DbPack, APackedSceneReadsBackThroughAnArchiveEqualToItsDescription)
{
    TempFolder root;
    const std::string packed = root.Path() + "/scene.db";
    const std::string command = std::string(DBPACK_COMMAND) + " " + WORLD3D_TEST_DATA "/EveryRecord.txt " + packed;
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string bytes = ReadText(packed);
    CBigFileWriter archive;
    // The archive gets a view of the packed bytes; the string behind it lives until after Save.
    // The name must match the one in the manifest and in OpenStream.
    archive.AddFile("db\\scene.db", std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                    CBigFileWriter::Storage::Compressed);
    root.Write("Install/cd1/cmn_cmn.bf", "");
    ASSERT_TRUE(archive.Save(root.Path() + "/Install/cd1/cmn_cmn.bf"));
    root.Write("Install/CMN/CMN/INS/Install.ins", "SetGameVersion(1.0.0)\n"
                                                  "AddBigFile(\"cmn_cmn.bf\",0,1)\n"
                                                  "AddFile(\"db\\scene.db\",0,1)\n");
    CoreLinkDouble core;
    // The catalogue is only searched with a volume callback; no disc is ever asked for.
    core.files.SetVolumeCallback([](std::uint8_t, void*) { return false; }, nullptr);
    core.files.SetDiscFolder("datas");
    core.files.SetDataPath((root.Path() + "/Install").c_str());
    // The callback, disc folder and data path are set before the manifest is loaded, and the
    // manifest must be loaded before the file is opened by name.
    ASSERT_TRUE(core.files.LoadManifest("INS\\Install.ins"));

    std::istream* stream = core.files.OpenStream("db\\scene.db", std::ios::in | std::ios::binary);
    ASSERT_NE(stream, nullptr);
    CDbScene scene;
    scene.LoadDbScene(*stream);
    // The stream goes back to the file manager and is not deleted here. The scene has been read in
    // full by then, so it can be compared afterwards.
    core.files.CloseStream(stream);
    EXPECT_EQ(scene, Described());
    // Stricter than comparing scenes: saving the loaded scene must give the command's file again,
    // byte for byte.
    const std::vector<std::uint8_t> saved = SaveDbFile(scene);
    EXPECT_EQ(std::string(saved.begin(), saved.end()), bytes);
}

TEST(DbPack, APackThatCannotBeWrittenLeavesTheOldFile)
{
    TempFolder root;
    // The new file is made beside the old one under a longer name; at the longest name a
    // folder takes, there is no room for it, whoever runs the test.
    const std::string packed = root.Write(std::string(250, 'n') + ".db", "old scene");
    const std::string command =
        std::string(DBPACK_COMMAND) + " " + WORLD3D_TEST_DATA "/EveryRecord.txt " + packed + " 2>/dev/null";
    EXPECT_NE(std::system(command.c_str()), 0);
    EXPECT_EQ(ReadText(packed), "old scene");
}

TEST(DbPack, TheCommandWritesNoFileForABadDescription)
{
    TempFolder root;
    // The mesh has no vertex lines, so its face names vertices that do not exist and the
    // description is refused.
    const std::string description = root.Write("bad.txt", "mesh M\nface 0 1 2 W\n");
    const std::string packed = root.Path() + "/bad.db";
    const std::string command = std::string(DBPACK_COMMAND) + " " + description + " " + packed + " 2>/dev/null";
    EXPECT_NE(std::system(command.c_str()), 0);
    // Opening for reading creates nothing, so a failed open means the command left no file behind,
    // not even an empty one.
    EXPECT_FALSE(std::ifstream(packed).good());
}

} // namespace
