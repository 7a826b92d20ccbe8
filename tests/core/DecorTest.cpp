/*
 * Runs a CDecor inside a CLevel, with fake items and recorded calls, to pin down how it selects
 * scenes, loads frames and cameras, holds kept items and runs its ambiance. The fixture makes one
 * decor current in the level; the tests then add scenes or data, act on the decor, and compare its
 * state and the exact text from TakeCalls and TakeLog. Reading either record also empties it, so a
 * bare TakeCalls or TakeLog discards setup output and has to stand between the setup and the step
 * under test. Table tests reuse one fixture across their rows, so each loop first restores the
 * state its rows depend on.
 */
#include "core/world/Decor.h"

#include "base/ByteReader.h"
#include "foundation/Camera.h"
#include "levelpack/LevelWriter.h"

#include "FrameScene.h"
#include "WorldDoubles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>

namespace {

using Calls = std::vector<std::string>;

FakeLoad Zone(const char* name)
{
    FakeLoad load;
    load.name = name;
    return load;
}

// A 3D item the test hands to the decor itself.
FakeItem* NewItem(const char* name)
{
    // Nothing here frees the item. It goes either when the decor deletes its kept items, or in the
    // test once TakeKeptItem has handed it back.
    auto* item = new FakeItem(Item3D);
    item->Init(name, 0, 0, 1, 1);
    return item;
}

class DecorTest : public testing::Test, public WorldFolder {
protected:
    DecorTest()
    {
        decor = AddDecor(level, "Manor", "mn");
        level.SetCurDecor("Manor");
        // Drops whatever the setup logged, so that a test can compare its first TakeLog with exact
        // text.
        TakeLog();
    }

public:
    // Public because the case lambdas reach the members through a DecorTest&. Inside a TEST_F
    // body, which belongs to a derived class, protected members would not be accessible through a
    // reference to the base.
    CLevel level;
    // Belongs to the level: DestroyDecors ends the decor and leaves this pointer dangling until it
    // is assigned again.
    CDecor* decor = nullptr;
};

TEST_F(DecorTest, TheEdgeCasesOfSelectionUpdateFramesAndKeptItems)
{
    struct Case {
        const char* name;
        std::function<void(DecorTest&)> run;
    };
    const Case cases[] = {
        {"the current decor again changes nothing",
         [](DecorTest& t) {
             t.AddScene(*t.decor, "Room", "Scp\\Room.scp");
             t.decor->SetCurScene("Room");
             t.TakeCalls();
             EXPECT_TRUE(t.level.SetCurDecor("Manor"));
             // Choosing the decor that is already current succeeds without leaving or entering a
             // scene, so Room stays current.
             EXPECT_EQ(t.TakeCalls(), Calls{});
             EXPECT_EQ(t.level.GetCurScenePtr(), t.decor->FindScene("Room"));
         }},
        {"the current scene again is left and entered",
         [](DecorTest& t) {
             CScene* room = t.AddScene(*t.decor, "Room", "Scp\\Room.scp");
             t.decor->SetCurScene("Room");
             t.TakeCalls();
             EXPECT_TRUE(t.decor->SetCurScene("Room"));
             // Unlike the decor, a scene chosen again is not skipped: it goes through a full leave
             // and enter. Only narrows the record to the named calls, so other calls made on the
             // way do not matter here.
             EXPECT_EQ(Only(t.TakeCalls(), {"UnInitialize", "Initialize"}),
                       (Calls{"UnInitialize ROOM", "Initialize ROOM"}));
             EXPECT_TRUE(room->IsActive());
         }},
        {"an inactive current scene is not updated",
         [](DecorTest& t) {
             CScene* room = t.AddScene(*t.decor, "Room", "Scp\\Room.scp", {Zone("Door")});
             t.decor->SetCurScene("Room");
             t.TakeCalls();
             t.decor->Update(10);
             // The scene's item is updated before its script.
             EXPECT_EQ(t.TakeCalls(), (Calls{"Update Door over ''", "ScriptUpdate ROOM 0"}));
             EXPECT_TRUE(t.decor->UnActiveCurScene());
             EXPECT_FALSE(room->IsActive());
             t.TakeCalls();
             t.decor->Update(20);
             EXPECT_EQ(t.TakeCalls(), Calls{});
             // A current but inactive scene is passed over silently. Having no current scene at
             // all is different: Update then logs an error.
             EXPECT_EQ(t.TakeLog(), "");
             EXPECT_TRUE(t.decor->ActiveCurScene());
             EXPECT_TRUE(room->IsActive());
         }},
        {"warp frames",
         [](DecorTest& t) {
             // The x of each frame repeats the number in its name, so the position that comes back
             // tells which frame was picked.
             t.decor->LoadFrames(FrameScene({FrameNode("warp003", {1, 0, 0}), FrameNode("warp007", {7, 0, 0}),
                                             FrameNode("warp1234", {1234, 0, 0}), FrameNode("warp12", {12, 0, 0})}));
             struct Warp {
                 const char* scene;
                 float x; // 0: the identity
             };
             // The number is padded to at least three digits before the lookup: Warp_3 finds
             // warp003 and Warp_1234 finds warp1234, but Warp_12 needs warp012 and so misses the
             // frame called warp12. A missing frame, a name without the prefix and a suffix that
             // is no number all end in the identity.
             const Warp warps[] = {{"Warp_3", 1}, {"Warp_7", 7}, {"Warp_1234", 1234}, {"Warp_12", 0},
                                   {"Warp_9", 0}, {"Hall", 0},   {"Warp_x", 0}};
             for (const Warp& w : warps) {
                 t.AddScene(*t.decor, w.scene, "");
                 t.decor->SetCurScene(w.scene);
                 // The view is derived from the name of the current scene, so the scene has to be
                 // selected first.
                 CTransform view = t.decor->SetWarpView();
                 EXPECT_EQ(view.GetParent(), CTransform::Root) << w.scene;
                 EXPECT_EQ(view.GetPosition(CTransform::Root), C3DVector(w.x, 0, 0)) << w.scene;
             }
         }},
        {"two cameras at 50 and 50000",
         [](DecorTest& t) {
             // B is given before A to show the sorting. Its field of view of 0.5 is kept, while
             // the 3 and 90 after it give way to the fixed near and far distances.
             t.decor->LoadFrames(FrameScene(
                 {}, {{"B", "", {}, {0, 0, 2}, 0.5f, 3.0f, 90.0f}, {"A", "", {}, {0, 0, 1}, 0.7f, 1.0f, 80.0f}}));
             ASSERT_EQ(t.decor->GetCameras().size(), 2u);
             // In name order.
             EXPECT_EQ(t.decor->GetCameras()[0].GetName(), "A");
             CCamera* b = t.decor->FindCamera("B");
             // The result points into the decor's own camera list, so it must not be used after
             // another LoadFrames has replaced that list.
             ASSERT_EQ(b, &t.decor->GetCameras()[1]);
             EXPECT_EQ(b->GetNear(), 50.0f);
             EXPECT_EQ(b->GetFar(), 50000.0f);
             EXPECT_EQ(b->GetFieldOfView(), 0.5f);
             EXPECT_EQ(b->GetTransform().GetPosition(CTransform::Root), C3DVector(0, 0, 2));
             // Names must match exactly: a different case or a trailing space is a miss.
             EXPECT_EQ(t.decor->FindCamera("b"), nullptr);
             EXPECT_EQ(t.decor->FindCamera("A "), nullptr);
         }},
        {"a kept name held twice",
         [](DecorTest& t) {
             FakeItem* first = NewItem("Chest");
             FakeItem* second = NewItem("Chest");
             t.decor->SetKeptItems({first, second});
             // Equal names are handed out in list order, one item per call, and null follows once
             // none is left.
             EXPECT_EQ(t.decor->TakeKeptItem("Chest"), first);
             EXPECT_EQ(t.decor->TakeKeptItem("Chest"), second);
             EXPECT_EQ(t.decor->TakeKeptItem("Chest"), nullptr);
             // Taking an item passes its ownership to the caller, so the decor will not delete
             // these two.
             delete first;
             delete second;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one fixture, so each gets a new decor under the same name. The records
        // are cleared after that, because destroying the previous case's decor can add calls of
        // its own.
        level.DestroyDecors();
        decor = AddDecor(level, "Manor", "mn");
        level.SetCurDecor("Manor");
        TakeCalls();
        TakeLog();
        c.run(*this);
    }
}

TEST_F(DecorTest, LoadFramesReadsTheScenesOfItsDbNameThroughTheWorld)
{
    // After its strings and a 0, a node line gives position, rotation as x y z w, and scale: door
    // is at (1, 2, 3), turned by (0, 0, 0.6, 0.8), a unit quaternion since 0.36 + 0.64 = 1, with
    // scale 2. A camera line gives position, rotation, field of view and two distances.
    const std::string file = DescribedDbFile("node door \"\" \"\" \"\" 0 1 2 3 0 0 0.6 0.8 2\n"
                                             "node alcove door \"\" \"\" 0 4 5 6 0 0 0 1 1\n"
                                             "camera Room 0 0 -5 0 0 0 1 0.8 1 1000\n"
                                             "camera Attic 7 8 9 0 0 0 1 0.5 2 300\n");
    // An empty result would make the rows below store no file at all, and the failure rows would
    // then pass without testing anything.
    ASSERT_FALSE(file.empty());
    const char* const line = "Erreur( CDecor \\ LoadFrames ) : probleme de chargement de db !\n";
    struct Case {
        const char* what;
        const char* dbName;
        std::string stored; // "db\\mn.db"; none when empty
        bool loaded;
    };
    const Case cases[] = {
        {"the scene", "mn", file, true},
        {"a missing file", "mn", "", false},
        {"a cut file", "mn", file.substr(0, file.size() / 2), false},
        {"a name leaving the data folder", "..\\..\\..\\mn", file, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the file stored by the first case would still be there, and the missing
        // file case would load it.
        std::filesystem::remove_all(root.Path() + "/Datas/CMN/CMN/db");
        if (!c.stored.empty())
            Store("db\\mn.db", c.stored);
        // Fills the decor with other data first. A failed load must then be seen to clear it, and
        // a good load to replace it rather than add to it.
        decor->LoadFrames(FrameScene({FrameNode("before", {1, 1, 1})}, {{"Before", "", {}, {}, 1.0f, 1.0f, 10.0f}}));
        decor->SetDbName(c.dbName);
        TakeLog();
        decor->LoadFrames();
        const std::string log = TakeLog();
        // The line must be present exactly when the load fails. It is searched for rather than
        // compared with the whole log, so further lines are tolerated.
        EXPECT_EQ(log.find(line) != std::string::npos, !c.loaded) << log;
        if (!c.loaded) {
            EXPECT_TRUE(decor->GetFrames().empty());
            EXPECT_TRUE(decor->GetCameras().empty());
            continue;
        }
        // Nodes and cameras in name order; each frame under the root with its node's own
        // values, the parent's name not followed.
        ASSERT_EQ(decor->GetFrames().size(), 2u);
        // The file lists door first, so this order comes from sorting by name.
        EXPECT_EQ(decor->GetFrames().begin()->first, "alcove");
        CTransform door;
        ASSERT_TRUE(decor->FindFrameTransform("door", door));
        EXPECT_EQ(door.GetPosition(CTransform::Root), C3DVector(1, 2, 3));
        EXPECT_EQ(door.GetRotation(CTransform::Root), CQuaternion(0, 0, 0.6f, 0.8f));
        EXPECT_EQ(door.GetScale(CTransform::Root), 2.0f);
        CTransform alcove;
        ASSERT_TRUE(decor->FindFrameTransform("alcove", alcove));
        EXPECT_EQ(alcove.GetPosition(CTransform::Root), C3DVector(4, 5, 6));
        ASSERT_EQ(decor->GetCameras().size(), 2u);
        EXPECT_EQ(decor->GetCameras()[0].GetName(), "Attic");
        EXPECT_EQ(decor->GetCameras()[1].GetName(), "Room");
        CCamera* attic = decor->FindCamera("Attic");
        ASSERT_EQ(attic, &decor->GetCameras()[0]);
        EXPECT_EQ(attic->GetFieldOfView(), 0.5f);
        // The 2 and 300 in Attic's line are not used; the decor's constants take their place.
        EXPECT_EQ(attic->GetNear(), CDecor::CameraNear);
        EXPECT_EQ(attic->GetFar(), CDecor::CameraFar);
        EXPECT_EQ(attic->GetTransform().GetPosition(CTransform::Root), C3DVector(7, 8, 9));
    }
}

TEST_F(DecorTest, LoadFramesMakesFramesAndCamerasForTheScreenOfTheMoment)
{
    const CDbScene scene =
        FrameScene({FrameNode("door", {1, 2, 3}, CQuaternion(0, 0, std::sin(0.5f), std::cos(0.5f)), 2.0f),
                    FrameNode("alcove", {4, 5, 6}, {}, 0.5f)},
                   {{"Room", "", {}, {0, 0, 0}, 1.0f, 1.0f, 10.0f}});
    itemCore->screenWidth = 800;
    itemCore->screenHeight = 600;
    decor->LoadFrames(scene);
    // Changed after the load on purpose: the camera must keep the 800 by 600 it was built for and
    // not read the size again later.
    itemCore->screenWidth = 1024;
    itemCore->screenHeight = 768;

    CTransform door;
    ASSERT_TRUE(decor->FindFrameTransform("door", door));
    EXPECT_EQ(door.GetParent(), CTransform::Root);
    EXPECT_EQ(door.GetPosition(CTransform::Root), C3DVector(1, 2, 3));
    EXPECT_EQ(door.GetScale(CTransform::Root), 2.0f);
    const CQuaternion rotation = door.GetRotation(CTransform::Root);
    EXPECT_FLOAT_EQ(rotation.z, std::sin(0.5f));
    EXPECT_FLOAT_EQ(rotation.w, std::cos(0.5f));
    EXPECT_EQ(decor->GetFrames().begin()->first, "alcove");

    CCamera* camera = decor->FindCamera("Room");
    ASSERT_NE(camera, nullptr);
    // Half of 800 and half of 600.
    EXPECT_EQ(camera->GetScreenCenterX(), 400.0f);
    EXPECT_EQ(camera->GetScreenCenterY(), 300.0f);
    EXPECT_EQ(camera->GetClipTop(), 0);
    // Clip edges are the last pixel inside the screen, so a height of 600 ends at 599 and a width
    // of 800 at 799.
    EXPECT_EQ(camera->GetClipBottom(), 599);
    EXPECT_EQ(camera->GetClipRight(), 799);
    EXPECT_EQ(camera->GetClipLeft(), 0);
    EXPECT_EQ(camera->GetWidth(), 800);
    EXPECT_EQ(camera->GetHeight(), 600);

    // A decor whose data has no records is still usable: every lookup the default.
    decor->LoadFrames(CDbScene());
    EXPECT_TRUE(decor->GetFrames().empty());
    EXPECT_TRUE(decor->GetCameras().empty());
    // A failed lookup also resets its output: door still held (1, 2, 3) and scale 2 from above,
    // and comes back as the identity.
    EXPECT_FALSE(decor->FindFrameTransform("door", door));
    EXPECT_EQ(door.GetParent(), CTransform::Root);
    EXPECT_EQ(door.GetPosition(CTransform::Root), C3DVector());
    EXPECT_EQ(door.GetScale(CTransform::Root), 1.0f);
    EXPECT_EQ(decor->FindCamera("Room"), nullptr);
    AddScene(*decor, "Warp_3", "");
    decor->SetCurScene("Warp_3");
    EXPECT_EQ(decor->SetWarpView().GetPosition(CTransform::Root), C3DVector());
    // With no frames loaded the scene has none attached, so callers of GetFrame must be ready for
    // null.
    EXPECT_EQ(decor->GetCurScenePtr()->GetFrame(), nullptr);
}

TEST_F(DecorTest, ScenesAreChosenByTheirOwnName)
{
    // The map's key is not what the selection compares.
    auto scene = std::make_unique<CScene>();
    scene->Create(decor, "Room", "Scp\\Room.scp", 1.0f);
    // Taken before the move, which leaves the unique_ptr empty. The pointer stays good because the
    // decor now holds the scene.
    CScene* room = scene.get();
    ASSERT_TRUE(decor->AddScene("zz", std::move(scene)));
    // The key still has to be unique: a second scene under it is refused and logged, and the first
    // one stays.
    EXPECT_FALSE(decor->AddScene("zz", std::make_unique<CScene>()));
    EXPECT_EQ(TakeLog(), "Erreur( CDecor \\ AddScene ) : Erreur scene zz existant !\n");
    EXPECT_EQ(decor->FindScene("Room"), room);
    EXPECT_EQ(decor->FindScene("zz"), nullptr);

    ASSERT_TRUE(decor->SetCurScene("Room"));
    TakeCalls();
    // Three misses: a map key, a name in the wrong case and a name that does not exist.
    for (const char* name : {"zz", "room", "Attic"}) {
        EXPECT_FALSE(decor->SetCurScene(name));
        EXPECT_EQ(TakeLog(), std::string("Erreur( CDecor \\ SetCurScene ) : Erreur scene ") + name + " inexistant !\n");
    }
    // A refused name must not disturb the current scene, so the lookup has to succeed before the
    // old scene is left.
    EXPECT_EQ(TakeCalls(), Calls{});
    EXPECT_EQ(decor->GetCurScenePtr(), room);
    EXPECT_TRUE(room->IsActive());
}

TEST_F(DecorTest, TheCurrentSceneWrappersReportAMissingScene)
{
    C3DVector position;
    float fov = 0;
    CQuaternion rotation;
    struct Case {
        // Methods without a result are wrapped to return false, so one loop can check them all;
        // for those the log line is the real test.
        std::function<bool(CDecor&)> call; // false or null when refused
        const char* line;
    };
    const Case cases[] = {
        {[](CDecor& d) { return d.GetCurScenePtr() != nullptr; },
         "Erreur( CDecor \\ GetCurScenePtr ) : Erreur iterateur de scene invalide !\n"},
        {[](CDecor& d) { return d.SetCameraView("North", true); },
         "Erreur( CDecor \\ CDecor ) : Erreur iterateur de scene invalide !\n"},
        {[](CDecor& d) {
             d.SetCurCamera(CQuaternion(), C3DVector(), 1.0f);
             return false;
         },
         "Erreur( CDecor \\ SetCurCamera ) : Erreur iterateur de scene invalide !\n"},
        {[](CDecor& d) { return d.ActiveCurScene(); },
         "Erreur( CDecor \\ ActiveCurScene ) : Erreur iterateur de scene invalide !\n"},
        {[](CDecor& d) { return d.UnActiveCurScene(); },
         "Erreur( CDecor \\ UnActiveCurScene ) : Erreur iterateur de scene invalide !\n"},
        {[&](CDecor& d) {
             d.GetCurCameraState(position, fov, rotation);
             return false;
         },
         "Erreur( CDecor \\ GetCurSceneName ) : Erreur iterateur de scene invalide !\n"},
        {[](CDecor& d) {
             d.Update(10);
             return false;
         },
         "Erreur( CDecor \\ Update ) : Erreur iterateur de scene invalide !\n"},
    };
    // The scene is added but not selected, so the errors come from having no current scene, not
    // from a decor without scenes.
    AddScene(*decor, "Room", "Scp\\Room.scp");
    for (const Case& c : cases) {
        EXPECT_FALSE(c.call(*decor)) << c.line;
        EXPECT_EQ(TakeLog(), c.line);
    }
    // With a current scene they reach it.
    decor->SetCurScene("Room");
    TakeLog();
    TakeCalls();
    EXPECT_TRUE(decor->SetCameraView("North", true));
    EXPECT_TRUE(decor->UnActiveCurScene());
    EXPECT_TRUE(decor->ActiveCurScene());
    // SetCameraView neither leaves nor enters the scene; the pair comes from UnActiveCurScene
    // followed by ActiveCurScene.
    EXPECT_EQ(Only(TakeCalls(), {"UnInitialize", "Initialize"}), (Calls{"UnInitialize ROOM", "Initialize ROOM"}));
    EXPECT_EQ(TakeLog(), "");
}

TEST_F(DecorTest, SetKeptItemsDeletesTheItemsNobodyTook)
{
    // An activation that stopped early leaves the kept items untaken; the next scene left
    // must not lose them.
    FakeItem* taken = NewItem("Chest");
    // No pointers to the two lamps are saved, because the decor is expected to delete them itself.
    decor->SetKeptItems({taken, NewItem("Lamp"), NewItem("Lamp")});
    ASSERT_EQ(decor->TakeKeptItem("Chest"), taken);
    TakeCalls();
    FakeItem* kept = NewItem("Lamp");
    // What is still held and missing from the new list is deleted. The comparison is by pointer,
    // not by name: both old lamps go although the new list also has a Lamp. The chest was taken
    // before, so it is not deleted either.
    decor->SetKeptItems({taken, kept});
    EXPECT_EQ(TakeCalls(), (Calls{"~Lamp", "~Lamp"}));
    EXPECT_EQ(decor->GetKeptItems(), (std::vector<CItem*>{taken, kept}));
    // Items handed over again are not deleted.
    decor->SetKeptItems({kept, taken});
    EXPECT_EQ(TakeCalls(), Calls{});

    // An empty list keeps what there is.
    decor->SetKeptItems({});
    EXPECT_EQ(decor->GetKeptItems().size(), 2u);
    EXPECT_EQ(TakeCalls(), Calls{});

    decor->DeleteKeptItems();
    // Deleted in list order, which the second hand-over had turned into lamp, then chest.
    EXPECT_EQ(TakeCalls(), (Calls{"~Lamp", "~Chest"}));
    // The slots are set to null rather than removed, so code that walks the list must allow for
    // null entries.
    EXPECT_EQ(decor->GetKeptItems(), (std::vector<CItem*>{nullptr, nullptr}));
}

TEST_F(DecorTest, DeactivationLeavesTheDecorWithoutSceneAndDestructionEndsEverything)
{
    AddScene(*decor, "Room", "Scp\\Room.scp", {Zone("Door")});
    decor->SetCurScene("Room");
    decor->SetKeptItems({NewItem("Chest")});
    TakeCalls();
    decor->Deactivate();
    // The script's UnInitialize runs before the scene's items are deleted, so it can still find
    // them alive.
    EXPECT_EQ(Only(TakeCalls(), {"UnInitialize", "~"}), (Calls{"UnInitialize ROOM", "~Door"}));
    EXPECT_FALSE(decor->HasActiveCurScene());
    EXPECT_FALSE(decor->IsAmbiancePlaying());
    // The kept items, the loaded sounds and the scenes stay until the decor goes.
    EXPECT_EQ(decor->GetKeptItems().size(), 1u);
    level.DestroyDecors();
    // The kept chest goes first. There is no second ~Door, because that item was already deleted
    // by Deactivate.
    EXPECT_EQ(TakeCalls(), (Calls{"~Chest", "Destroyer Door"}));
}

TEST_F(DecorTest, TheDecorsAmbianceStartsOnceAndEachScenesWhileItIsActive)
{
    AddScene(*decor, "Room", "Scp\\Room.scp");
    AddScene(*decor, "Hall", "Scp\\Hall.scp");
    // Writes the sounds in the level pack format and reads them back, so the set is filled through
    // its own Load. The file name serves just to label a failure.
    const auto load = [&](CAmbianceSoundSet& set, const char* file, std::vector<LevelPack::AmbianceSound> sounds) {
        std::vector<std::uint8_t> bytes;
        ByteWriter out(bytes);
        LevelPack::WriteAmbiance(out, sounds);
        ByteReader reader(bytes);
        EXPECT_TRUE(set.Load(reader)) << file;
    };
    // Both sets name the same sound in different case, and both are later asked for it in lower
    // case. They are loaded before a scene is chosen, since that choice is what starts the decor's
    // ambiance.
    load(decor->GetAmbiance(), "decor.amb", {{"Snd\\Wind.wav"}});
    load(decor->FindScene("Hall")->GetAmbiance(), "hall.amb", {{"SND\\WIND.WAV", 50}});
    const std::string wind = "snd\\wind.wav";
    CAmbianceSoundSet& hall = decor->FindScene("Hall")->GetAmbiance();

    decor->SetCurScene("Room");
    EXPECT_TRUE(decor->IsAmbiancePlaying());
    EXPECT_TRUE(decor->GetAmbiance().Owns(wind));
    // Entering the hall starts its own set, which then owns the name until the scene is left.
    decor->SetCurScene("Hall");
    EXPECT_TRUE(hall.Owns(wind));
    // Back in the room: the hall's set has given the name back, the decor's was not started again.
    decor->SetCurScene("Room");
    EXPECT_FALSE(hall.Owns(wind));
    EXPECT_TRUE(decor->GetAmbiance().Owns(wind));
    // Changing scenes leaves the decor's ambiance running; deactivating the decor stops it and
    // gives up the sound.
    decor->Deactivate();
    EXPECT_FALSE(decor->IsAmbiancePlaying());
    EXPECT_FALSE(decor->GetAmbiance().Owns(wind));
}

} // namespace
