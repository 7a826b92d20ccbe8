/*
 * Pins down the binary .db layout by building files field by field, loading them and checking
 * which maps fill. WriteFile makes a small file for a chosen version, and Loaded turns bytes into
 * a scene; other tests go through SaveDbFile and read its result back from a stream. The two ways
 * in differ: LoadDbFile reads into the scene it is given and keeps what is there, while
 * LoadDbScene takes a stream and empties the maps first.
 */
#include "world3d/db/DbScene.h"

#include "foundation/Exception.h"
#include "world3d/DbTestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace {

// A file of the given version with one entry in each section it has: the records of the
// first five sections at record version 0, then cameras, lights, the retired section,
// parameter and box records as the version carries them, then bytes that belong to nothing.
void WriteFile(DbBytes& out, std::uint32_t version)
{
    // Two 32-bit words open the file, 255 and then the version, which puts the version's low byte
    // at offset 4. A test below overwrites that byte.
    out.U32(255).U32(version);
    if (version == 0)
        return;
    out.U32(1).Text("key").Text("value");
    // The order of names is the order of the sections in the file. At record version 0 a name and
    // the version word make up the whole record.
    for (const char* name : {"mesh", "node", "material", "anim"})
        out.U32(1).Text(name).U32(0);
    if (version >= 2) {
        out.U32(1).Text("cam").Text("cam").Text("").Rotation({}).Vector({0, 1, 2}).F32(1).F32(2).F32(3).U32(7);
        out.U32(1).Text("sun").Text("sun").Text("").Rotation({}).Vector({});
        out.U32(1).U32(2).U32(3).F32(0).F32(0).F32(0).F32(0).F32(1).U32(0x40);
    }
    // Only versions 3 to 8 carry this section. Its last entry is an empty block, so the section
    // still ends in bytes the loader has to read.
    if (version >= 3 && version <= 8)
        out.U32(2).Text("r1").Block<std::uint32_t>({1, 2}).Text("r2").Block<std::uint32_t>({});
    if (version >= 12) {
        out.U32(1).Text("p").U32(0).Text("a").Text("b").Text("c").U32(1);
        for (int i = 0; i < 7; ++i)
            out.F32(float(i));
        out.U32(2);
    }
    if (version >= 14)
        out.U32(1).Text("box").U32(9).Text("1").Text("2").Text("3").Text("4").Box({}, 1, 1, 1);
}

// The versions chosen sit on and around the limits: 2 brings cameras and lights, 5 lies within the
// retired section's range and 9 just past it, 12 brings parameters and 14 boxes. Version 13 shows
// that boxes do not come early.
TEST(DbFile, EachFileVersionReadsTheSectionsItCarries)
{
    struct Case {
        std::uint32_t version;
        bool camerasAndLights;
        bool retired; // the last section: cutting its last byte must fail
        bool params;
        bool boxes;
    };
    const Case cases[] = {
        {1, false, false, false, false}, {2, true, false, false, false}, {5, true, true, false, false},
        {9, true, false, false, false},  {12, true, false, true, false}, {13, true, false, true, false},
        {14, true, false, true, true},   {18, true, false, true, true},
    };
    for (const Case& c : cases) {
        DbBytes file;
        WriteFile(file, c.version);
        std::vector<std::uint8_t> bytes = file.Bytes();
        // A loader that read one section too many would take these four bytes for a count of
        // 4,294,967,295 and not get through the file.
        bytes.insert(bytes.end(), {0xFF, 0xFF, 0xFF, 0xFF}); // read by no section
        const CDbScene scene = Loaded(bytes);
        EXPECT_EQ(scene.version, c.version);
        EXPECT_EQ(scene.environment.at("key"), "value") << c.version;
        for (std::size_t size :
             {scene.meshes.size(), scene.hierarchy.size(), scene.materials.size(), scene.animations.size()})
            EXPECT_EQ(size, 1u) << c.version;
        EXPECT_EQ(scene.cameras.size(), c.camerasAndLights ? 1u : 0u) << c.version;
        EXPECT_EQ(scene.lights.size(), c.camerasAndLights ? 1u : 0u) << c.version;
        EXPECT_EQ(scene.paramRecords.size(), c.params ? 1u : 0u) << c.version;
        EXPECT_EQ(scene.boxRecords.size(), c.boxes ? 1u : 0u) << c.version;
        if (c.camerasAndLights) {
            EXPECT_EQ(scene.cameras.at("cam").cameraWord, 7u);
            EXPECT_EQ(scene.lights.at("sun").flags, 0x40u);
        }
        if (c.boxes) {
            // The box was written with three lengths of 1, so the radius is the square root of 1 +
            // 1 + 1, about 1.732.
            EXPECT_FLOAT_EQ(scene.boxRecords.at("box").box.radius, std::sqrt(3.0f));
        }
        if (c.retired) {
            // Cut from the file without the extra bytes, since otherwise only one of those would
            // be lost. The retired records show up in none of the counts above, so the exception
            // is the proof that they are read to their end.
            std::vector<std::uint8_t> cut = file.Bytes();
            cut.pop_back();
            CDbScene partial;
            EXPECT_THROW(LoadDbFile(cut, partial), Tarnwel::CException) << c.version;
        }
    }
}

// Versions 0 and 19 change no map; 19 is refused after its version is stored.
TEST(DbFile, VersionZeroEndsTheFileAndAVersionAbove18IsRefused)
{
    struct Case {
        std::uint32_t version;
        bool refused;
    };
    for (const Case& c : {Case{0, false}, Case{19, true}}) {
        DbBytes file;
        // Version 19 gets the body of an 18 file, so the version number alone can be the reason
        // for the refusal.
        WriteFile(file, c.version == 0 ? 0 : 18);
        std::vector<std::uint8_t> bytes = file.Bytes();
        bytes[4] = std::uint8_t(c.version);
        CDbScene scene;
        // Differs from both 0 and 19, so the check after the load shows that the version really
        // was stored, even when the load throws.
        scene.version = 7;
        scene.environment["kept"] = "yes";
        scene.paramRecords["kept"] = {};
        const CDbScene before = scene;
        try {
            LoadDbFile(bytes, scene);
            EXPECT_FALSE(c.refused);
        } catch (const Tarnwel::CException& error) {
            EXPECT_TRUE(c.refused);
            EXPECT_STREQ(error.what(), "Load, invalid .db file");
        }
        EXPECT_EQ(scene.version, c.version);
        // Puts the old version back so that the comparison covers the rest of the scene: the
        // "kept" entries must survive and nothing may be added.
        scene.version = before.version;
        EXPECT_EQ(scene, before) << c.version;
    }
}

// The second record has an older record version, 6 after 7, so it also shows that a field the
// older form lacks is reset and does not keep a value from the first record.
TEST(DbFile, ANameMetTwiceReadsItsSecondRecordIntoTheFirstEntry)
{
    DbBytes file;
    // File version 1 with no environment entries and no meshes; the two zeros at the end stand for
    // the materials and animations. At this version the file ends there.
    file.U32(255).U32(1).U32(0).U32(0);
    file.U32(2);
    file.Text("n").U32(7).Text("n").Text("skeleton").Text("mesh").Text("").Rotation({}).Vector({1, 2, 3}).F32(2);
    file.U32(1);
    file.Text("n").U32(6).Text("n").Text("").Text("other").Text("root").Rotation({}).Vector({4, 5, 6}).F32(3);
    file.U32(0).U32(0);
    const CDbScene scene = Loaded(file.Bytes());
    ASSERT_EQ(scene.hierarchy.size(), 1u);
    const CDbNode& node = scene.hierarchy.at("n");
    EXPECT_EQ(node.meshName, "other");
    EXPECT_EQ(node.parentName, "root");
    EXPECT_EQ(node.position, C3DVector(4, 5, 6));
    EXPECT_EQ(node.kindWord, 0u); // below version 7 the kind word is 0
}

TEST(DbFile, TextsCountTheirZeroByte)
{
    struct Case {
        std::vector<std::uint8_t> stored;
        std::string text;
    };
    const Case cases[] = {
        {{0, 0, 0, 0}, ""},                  // L = 0
        {{1, 0, 0, 0, 0}, ""},               // L = 1, the zero alone
        {{3, 0, 0, 0, 'a', 'b', 0}, "ab"},   // the writer's form
        {{4, 0, 0, 0, 'a', 0, 'c', 0}, "a"}, // bytes after the first zero dropped
        {{2, 0, 0, 0, 'a', 'b'}, "ab"},      // no zero: all L bytes
    };
    for (const Case& c : cases) {
        // The words are 255, version 1, one environment entry and a key length of 2, which counts
        // 'k' and its zero. The stored value under test follows directly.
        std::vector<std::uint8_t> file = {255, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 'k', 0};
        file.insert(file.end(), c.stored.begin(), c.stored.end());
        file.resize(file.size() + 16, 0); // four empty sections
        EXPECT_EQ(Loaded(file).environment.at("k"), c.text);
    }
    CDbScene empty;
    empty.environment["k"] = "";
    // Saving an empty text writes length 1 and a zero byte, although length 0 would load just as
    // well.
    const std::vector<std::uint8_t> bytes = SaveDbFile(empty);
    const std::vector<std::uint8_t> expected = {2, 0, 0, 0, 'k', 0, 1, 0, 0, 0, 0};
    // Skips three words of 4 bytes: 255, the version and the environment count.
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), bytes.begin() + 12));
}

TEST(DbFile, AStreamIsReadFromItsPositionToItsEnd)
{
    const std::vector<std::uint8_t> file = SaveDbFile(EveryRecordScene());
    std::stringstream stream;
    stream << "skip";
    stream.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    // Moves past the 4 bytes of "skip"; a loader that went back to the start of the stream would
    // read those as the first word.
    stream.seekg(4);
    CDbScene scene;
    scene.LoadDbScene(stream);
    EXPECT_EQ(scene, EveryRecordScene());
}

// The stream is read in growing pieces: files that end just short of, on and just past a
// piece's end, and one of many of the largest pieces, read whole.
TEST(DbFile, AStreamOfAnyLengthIsReadWhole)
{
    CDbScene written;
    written.environment["key"] = "";
    // The size with an empty value. The length word has a fixed size, so a value of length - bare
    // characters brings the file to exactly the wanted length.
    const std::size_t bare = SaveDbFile(written).size();
    // The first piece ends at 4096 bytes and the next at 4096 + 8192 = 12288, hence the lengths
    // around those two.
    for (const std::size_t length : {std::size_t(4095), std::size_t(4096), std::size_t(4097), std::size_t(12288),
                                     std::size_t(12289), std::size_t(1300000)}) {
        SCOPED_TRACE(length);
        written.environment["key"] = std::string(length - bare, 'v');
        const std::vector<std::uint8_t> file = SaveDbFile(written);
        ASSERT_EQ(file.size(), length);
        std::istringstream stream(std::string(file.begin(), file.end()));
        CDbScene scene;
        scene.LoadDbScene(stream);
        EXPECT_EQ(scene.environment, written.environment);
    }
}

TEST(DbFile, LoadDbSceneEmptiesAllNineMapsFirst)
{
    CDbScene scene = EveryRecordScene();
    // Makes sure these two maps hold something before the load, whatever EveryRecordScene puts in
    // them.
    scene.paramRecords["older"] = {};
    scene.boxRecords["older"] = {};
    DbBytes file;
    // A version 1 file has no camera, parameter or box section, so those maps can only end up
    // empty if the load clears them. The single mesh likewise shows that the old ones are gone.
    WriteFile(file, 1);
    std::istringstream stream(std::string(file.Bytes().begin(), file.Bytes().end()));
    scene.LoadDbScene(stream);
    EXPECT_EQ(scene.version, 1u);
    EXPECT_EQ(scene.meshes.size(), 1u);
    EXPECT_TRUE(scene.cameras.empty());
    EXPECT_TRUE(scene.paramRecords.empty());
    EXPECT_TRUE(scene.boxRecords.empty());
}

} // namespace
