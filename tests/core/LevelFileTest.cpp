/*
 * Writes levels to bytes with the level writer, stores them as a loose file or inside an archive,
 * and reads them back with CLevel::Load. The loaded level is turned into one line of text by
 * Describe, so a whole tree of decors, scenes, items and sounds is compared as a string. The lines
 * logged during the load are part of the expected result, as is the closing of the files it
 * opened. Each test runs once for each storage and has to give the same answer in both.
 */
#include "core/world/Level.h"

#include "core/world/Decor.h"
#include "core/world/FixedViewScene.h"
#include "core/world/Scene.h"
#include "core/world/WarpScene.h"

#include "LevelFileFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

namespace {

using LevelPack::AmbianceSound;
using LevelPack::WriteLevel;
using Bytes = std::vector<std::uint8_t>;

// %g leaves out trailing zeros, so the expected strings hold 1 for 1.0f and 0.25 for 0.25f.
std::string Number(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// Tells the class that the reader chose for the scene. A scene of neither class gives "plain", a
// word no expected string holds, so a wrong choice shows up as a difference in the text.
std::string Kind(const CScene& scene)
{
    if (dynamic_cast<const CFixedViewScene*>(&scene))
        return "fixed";
    return dynamic_cast<const CWarpScene*>(&scene) ? "warp" : "plain";
}

// Lists the sounds in the order of the set's own entries. A bare "amb" means that the set is
// empty.
std::string Ambiance(CAmbianceSoundSet& set)
{
    std::string text = "amb";
    for (const auto& [index, entry] : set.GetEntries())
        text += " " + entry.name;
    return text;
}

// "'level' [decor db 'x' amb ... (scene kind type vol v script s: items amb ...)]"
std::string Describe(const CLevel& level)
{
    // Decors and scenes come out in the order their containers keep, not in the order of the file.
    // Scenes written as Warp_1, Empty, Fixed, Other are thus expected as Empty, Fixed, Other,
    // Warp_1.
    std::string text = "'" + std::string(level.GetName()) + "'";
    for (const auto& [name, decor] : level.GetDecors()) {
        text += " [" + name + " db '" + decor->GetDbName() + "' " + Ambiance(decor->GetAmbiance());
        for (const auto& [sceneName, scene] : decor->GetScenes()) {
            text += " (" + sceneName + " " + Kind(*scene) + " " + std::to_string(scene->GetSceneType()) + " vol " +
                    Number(scene->GetDepth()) + " script " + scene->GetScriptFile() + ":";
            for (const auto& record : scene->GetItemRecords())
                text += " " + record->itemName;
            text += " " + Ambiance(scene->GetAmbiance()) + ")";
        }
        text += "]";
    }
    return text;
}

// Fills a scene record whose script is one that Put stores in the archive too. The name comes
// first here, while the record itself begins with the type.
LevelPack::Scene Scene(const std::string& name, std::uint32_t type, std::vector<LevelPack::Item> items = {},
                       std::vector<AmbianceSound> ambiance = {}, float volume = 1.0f)
{
    return {type, name, "Scp\\Room.scp", volume, std::move(items), std::move(ambiance)};
}

// The last "Hall" is the name of the decor's 3D data and has to match the db\Hall.db that Put
// stores.
LevelPack::Level OneDecor(std::vector<LevelPack::Scene> scenes, std::vector<AmbianceSound> ambiance = {})
{
    return {"Manor", {{"Hall", std::move(scenes), std::move(ambiance), "Hall"}}};
}

class LevelFileTest : public testing::TestWithParam<Storage>, public LevelFileFolder {
protected:
    // Loads the bytes as a level file; the level is kept in level.
    bool Load(const Bytes& bytes)
    {
        // Storing the file may log lines of its own, so the log is emptied after it and before the
        // load. What TakeLog returns later then comes from the reading.
        Put(bytes, GetParam());
        TakeLog();
        // Opens and closes a file only to learn an id. The loop after the load looks at this id
        // and the 63 after it, and none of them may still name an open file.
        const std::uint32_t before = Files().NewOpenFile();
        Files().Close(before);
        const bool loaded = CLevel::Load("Lvl\\level.lvl", levelName, level);
        // Whatever the reading opened is closed again.
        for (std::uint32_t id = before; id < before + 64; ++id)
            EXPECT_EQ(Files().GetOpenFile(id), nullptr) << id;
        return loaded;
    }

    // Both are filled by Load, on failure too: the tests read the level and its name after loads
    // that returned false.
    std::string levelName;
    std::unique_ptr<CLevel> level;
};

// Runs a table of small levels, each with one special point. A failed load still hands over a
// level, and its description shows how far the reading came: "'Manor'" means that the level's name
// was read but its decor was not kept.
TEST_P(LevelFileTest, ReadsTheRecordsAndTheirEdgeCases)
{
    // The bytes come from a function, so each case builds its own when its turn comes. The level
    // text is compared whether or not the load succeeds.
    struct Case {
        const char* what;
        std::function<Bytes()> bytes;
        bool loads;
        std::string level;
        std::vector<std::string> logged; // lines the log holds, in this order
        std::vector<std::string> notLogged;
    };
    // The 8-byte level is a name length of 0 followed by a decor count of 0, the smallest file
    // that loads.
    const std::vector<Case> cases = {
        {"the 8-byte level", [] { return Bytes(8, 0); }, true, "''", {}, {"Erreur"}},
        {"a name length of 0xFFFFFFFF is empty and takes four bytes",
         [] { return Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}; },
         true,
         "''",
         {},
         {"Erreur"}},
        {"a name of six bytes whose fourth is zero",
         [] {
             // The length counts six bytes, but the name ends at the zero and is read as abc. The
             // reader must still step over de, or it would take those letters as the start of the
             // decor count.
             Bytes bytes;
             ByteWriter out(bytes);
             out.U32(6);
             out.Bytes("abc\0de", 6);
             out.U32(0);
             return bytes;
         },
         true,
         "'abc'",
         {},
         {"Erreur"}},
        {"the type chooses the kind; type 1 has no ambiance; a negative volume is 0",
         [] {
             // The sound names are written with capitals and expected in lower case, Wind.WAV as
             // wind.wav. Type 2 gives the fixed view, while 0, 1 and the unknown 9 give a warp
             // scene.
             return WriteLevel(OneDecor({Scene("Warp_1", 0, {FileFake("a")}, {{"Wind.WAV"}}),
                                         Scene("Empty", 1, {FileFake("b")}, {}, -0.5f),
                                         Scene("Fixed", 2, {}, {{"Fire.wav"}, {"RAIN.wav"}}, 0.25f), Scene("Other", 9)},
                                        {{"Decor.WAV"}}));
         },
         true,
         "'Manor' [Hall db 'Hall' amb decor.wav (Empty warp 1 vol 0 script Scp\\Room.scp: b amb) (Fixed fixed 2 "
         "vol 0.25 script Scp\\Room.scp: amb fire.wav rain.wav) (Other warp 9 vol 1 script Scp\\Room.scp: amb) "
         "(Warp_1 warp 0 vol 1 script Scp\\Room.scp: a amb wind.wav)]",
         {},
         {"Erreur"}},
        {"an unregistered class between two good items",
         [] {
             // Item c can be read only if the five record bytes of b are stepped over although no
             // Loader takes them. The load as a whole still succeeds.
             return WriteLevel(OneDecor(
                 {Scene("Warp_1", 0, {FileFake("a"), {"b", "CMissingItem", {1, 2, 3, 4, 5}}, FileFake("c")})}));
         },
         true,
         "'Manor' [Hall db 'Hall' amb (Warp_1 warp 0 vol 1 script Scp\\Room.scp: a c amb)]",
         {"CMissingItem introuvable", "Erreur( CSceneLoader \\ Create ):Erreur lecture item !\n"},
         {}},
        {"a failing Loader between two good items",
         [] {
             // The Loader of b stops after six bytes, with the name, sprite file and position
             // unread. Reading has to go on from the end of b's record and not from where the
             // Loader stopped, or c would be lost.
             return WriteLevel(OneDecor(
                 {Scene("Warp_1", 0, {FileFake("a"), FileFake("b", ItemZone, false, {}, true), FileFake("c")})}));
         },
         true,
         "'Manor' [Hall db 'Hall' amb (Warp_1 warp 0 vol 1 script Scp\\Room.scp: a c amb)]",
         {"Erreur( CSceneLoader \\ Create ):Erreur lecture item !\n"},
         {}},
        {"two scenes of one name fail the decor",
         [] {
             // The scenes differ in type and share only the name, so it is the name that makes the
             // second one fail.
             return WriteLevel(OneDecor({Scene("Same", 0), Scene("Same", 2)}));
         },
         false,
         "'Manor'",
         {"Erreur( CDecor \\ Create ) : Erreur ajout scene -> decor !\n"},
         {"CLevel"}},
        {"two decors of one name fail the level without a line of its own",
         [] {
             // The first Hall stays in the level and the copy is refused, which is why the
             // description still shows one whole decor after a failed load.
             LevelPack::Level twice = OneDecor({Scene("Warp_1", 0)});
             twice.decors.push_back(twice.decors.front());
             return WriteLevel(twice);
         },
         false,
         "'Manor' [Hall db 'Hall' amb (Warp_1 warp 0 vol 1 script Scp\\Room.scp: amb)]",
         {},
         {"Erreur"}},
        {"a script name naming a folder fails the scene",
         [] {
             LevelPack::Level folder = OneDecor({Scene("Warp_1", 0)});
             folder.decors[0].scenes[0].script = "Scp\\";
             return WriteLevel(folder);
         },
         false,
         "'Manor'",
         {"Erreur( CScene \\ Create ):Erreur création scéne !\n",
          "Erreur( CDecor \\ Create ) : Erreur lecture scene !\n"},
         {}},
        {"a scene name longer than 65,535 bytes",
         [] {
             // The length 65536 is one above the limit. As many zero bytes follow it, with 16 more
             // for the fields after the name, so the failure comes from the length and not from
             // the end of the file.
             Bytes bytes;
             ByteWriter out(bytes);
             LevelPack::WriteLevelHead(out, "Manor", 1);
             LevelPack::WriteDecorHead(out, "Hall", 1);
             out.U32(0);
             out.U32(65536);
             out.Zeros(65536 + 16);
             return bytes;
         },
         false,
         "'Manor'",
         {"Erreur( CScene \\ Create ):Erreur lecture nom de scene ou de script !\n",
          "Erreur( CDecor \\ Create ) : Erreur lecture scene !\n"},
         {}},
        {"an item count of 0xFFFFFFFF in a cut file fails the scene at once",
         [] {
             // The count claims 4294967295 items and one good item follows. The count itself must
             // be refused: a reader that began on the items would log the item line, which may not
             // appear.
             Bytes bytes;
             ByteWriter out(bytes);
             LevelPack::WriteLevelHead(out, "Manor", 1);
             LevelPack::WriteDecorHead(out, "Hall", 1);
             LevelPack::WriteSceneHead(out, 0, "Warp_1", "Scp\\Room.scp", 1.0f, 0xFFFFFFFFu);
             LevelPack::WriteItemRecord(out, "a", "CFileFakeItem", FileFake("a").classRecord);
             return bytes;
         },
         false,
         "'Manor'",
         {"Erreur( CScene \\ Create ):Erreur lecture nombre d'items !\n",
          "Erreur( CDecor \\ Create ) : Erreur lecture scene !\n"},
         {"Erreur lecture item !"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Load(c.bytes()), c.loads) << c.what;
        ASSERT_TRUE(level) << c.what;
        EXPECT_EQ(Describe(*level), c.level) << c.what;
        EXPECT_EQ(levelName, level->GetName()) << c.what;
        const std::string log = TakeLog();
        // Each search starts behind the line found before, so the lines must stand in the given
        // order. After a missing line the start stays where it was, and the later lines are still
        // looked for.
        std::size_t from = 0;
        for (const std::string& line : c.logged) {
            const std::size_t at = log.find(line, from);
            EXPECT_NE(at, std::string::npos) << c.what << ": " << line << "\n" << log;
            from = at == std::string::npos ? from : at + line.size();
        }
        for (const std::string& absent : c.notLogged)
            EXPECT_EQ(log.find(absent), std::string::npos) << c.what << "\n" << log;
        // Without this, the next case could pass its check for a level with the one left from
        // here.
        level.reset();
    }
}

TEST_P(LevelFileTest, EveryCutOfALevelFailsWithALine)
{
    // The whole level loads first, so each failure below is due to the cut alone. Both scene
    // types, a scene sound, a decor sound and several items are in it, so the cuts fall inside
    // each kind of record.
    const Bytes whole = WriteLevel(OneDecor(
        {Scene("Warp_1", 0, {FileFake("a"), FileFake("b", ItemSpw, true, {1, 2, 3})}, {{"wind.wav", 50, 1, 2, 3, 4}}),
         Scene("Empty", 1, {FileFake("c")})},
        {{"decor.wav"}}));
    ASSERT_TRUE(Load(whole));
    // Runs from the empty file to the one lacking just its last byte; no byte at the end may be
    // one the reader can do without.
    for (std::size_t size = 0; size < whole.size(); ++size) {
        EXPECT_FALSE(Load(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size)))) << size;
        EXPECT_TRUE(level) << size;
        EXPECT_NE(TakeLog().find("Erreur"), std::string::npos) << size;
    }
}

TEST_P(LevelFileTest, AMissingFileFailsWithAnEmptyLevel)
{
    TakeLog();
    // Nothing was put in place for this name. The load fails, yet it leaves an empty level behind,
    // so a caller finds an object there and not null.
    EXPECT_FALSE(CLevel::Load("Lvl\\absent.lvl", levelName, level));
    ASSERT_TRUE(level);
    EXPECT_EQ(Describe(*level), "''");
    // A name that leaves the data folder is refused like a missing file.
    EXPECT_FALSE(CLevel::Load("..\\..\\Bin\\items.log", levelName, level));
    EXPECT_NE(TakeLog().find("Nom de fichier refuse"), std::string::npos);
}

// The returned word becomes the end of the test's name, so a failure tells which storage it came
// from.
INSTANTIATE_TEST_SUITE_P(Storages, LevelFileTest, testing::Values(Storage::LooseFile, Storage::ArchiveMember),
                         [](const testing::TestParamInfo<Storage>& info) {
                             return info.param == Storage::LooseFile ? "LooseFile" : "ArchiveMember";
                         });

} // namespace
