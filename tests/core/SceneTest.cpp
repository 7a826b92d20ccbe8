/*
 * Drives CScene through a CDecor and a CLevel filled with fake items, and checks how a scene
 * makes, sorts, updates, hands over and deletes its items. The fakes note what is done to them in
 * one shared call list, and error messages go to a log; TakeCalls and TakeLog return what has
 * gathered and empty it. An expectation therefore covers just what happened since the last take,
 * and the tests drain both before the step they measure. Strings in the call list carry order as
 * well as content, so reordering steps in the scene breaks a test even when the end state is the
 * same.
 */
#include "core/world/Scene.h"

#include "core/CoreServices.h"
#include "foundation/Camera.h"

#include "FrameScene.h"
#include "WorldDoubles.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Calls = std::vector<std::string>;

// The position feeds the distance sort in Update. A plain sprite is updated in a later group than
// the others, whatever its distance.
FakeLoad Sprite(const char* name, const char* file, C3DVector position = {}, bool plain = false)
{
    FakeLoad load;
    load.kind = ItemSpw;
    load.name = name;
    load.spriteFile = file;
    load.position = position;
    load.plain = plain;
    return load;
}

FakeLoad Item(std::uint32_t kind, const char* name, std::vector<std::string> sounds = {})
{
    FakeLoad load;
    load.kind = kind;
    load.name = name;
    load.sounds = std::move(sounds);
    return load;
}

// The panorama's class-wide camera, as the scene reads it for its sprite order.
CCamera g_warpCamera;
// Noting the call lets a test count the reads: one Update of a scene with four sprites must show a
// single WarpCamera, so the scene may not ask again for each sprite compared.
CCamera* WarpCamera()
{
    g_calls.push_back("WarpCamera");
    return &g_warpCamera;
}

// Each test starts with a fresh level whose only decor, Manor, is current, and adds the scenes it
// needs itself.
class SceneTest : public testing::Test, public WorldFolder {
protected:
    SceneTest()
    {
        // The camera is a global that outlives a test, and one test moves it to x = 10. Without
        // this reset the distances in a later test would depend on which test ran before.
        g_warpCamera.GetTransform().SetPosition(CTransform::Root, C3DVector());
        CCoreServices::Get().warpCamera = WarpCamera;
        decor = AddDecor(level, "Manor", "mn");
        // The decor must be current before a scene is entered: that gives it the sound bank
        // without which Activate fails.
        level.SetCurDecor("Manor");
    }

    // Makes the scene current and active, and forgets what that noted.
    CScene* Enter(const char* name)
    {
        decor->SetCurScene(name);
        // Drops the creation and initialisation calls, so that a test lists just the calls of the
        // step it takes next.
        TakeCalls();
        TakeLog();
        return decor->GetCurScenePtr();
    }

    CLevel level;
    CDecor* decor = nullptr;
};

TEST_F(SceneTest, ASceneChangeHandsOverKeptItemsSoundsAndSpriteStates)
{
    // The two scenes overlap on purpose: Bob and Chest are in both, creak is used by both chests,
    // and wind passes from the chest here to the exit there. Ann, Lamp and the door sound have no
    // counterpart in the hall.
    CScene* room = AddScene(*decor, "Room", "Scp\\Room.scp",
                            {Sprite("Bob", "bo_b"), Sprite("Ann", "an_n"), Item(Item3D, "Chest", {"creak", "wind"}),
                             Item(Item3D, "Lamp"), Item(ItemZone, "Door", {"door"})});
    CScene* hall =
        AddScene(*decor, "Hall", "Scp\\Hall.scp",
                 {Sprite("Bob", "bo_b"), Item(Item3D, "Chest", {"creak"}), Item(ItemZone, "Exit", {"wind"})});

    ASSERT_TRUE(decor->SetCurScene("Room"));
    // The progress range is the number of records, five here, with one step after each item.
    // Animation states are restored once the items exist, and before the script's initialisation.
    // The word none shows that no state was stored for either sprite yet.
    EXPECT_EQ(TakeCalls(),
              (Calls{"SetProgressBarRange 5", "Create Bob", "UpdateProgressBar 1", "Create Ann", "UpdateProgressBar 1",
                     "Create Chest", "UpdateProgressBar 1", "Create Lamp", "UpdateProgressBar 1", "Create Door",
                     "UpdateProgressBar 1", "CloseProgressBar 5", "RestoreAnimState Bob none",
                     "RestoreAnimState Ann none", "DefaultInitialize", "Initialize ROOM"}));
    EXPECT_TRUE(room->IsActive());
    EXPECT_EQ(decor->GetLoadedSounds(),
              (std::map<std::string, std::string>{{"creak", "creak"}, {"door", "door"}, {"wind", "wind"}}));
    CItem* chest = room->FindItem("Chest");
    ASSERT_NE(chest, nullptr);
    // Gives each sprite a state of its own, so that the walk restored in the hall can only have
    // come from the sprite deleted with the room.
    room->PlayAnimSprite("Bob", "walk", -1);
    room->PlayAnimSprite("Ann", "sit", -1);
    TakeCalls();

    ASSERT_TRUE(decor->SetCurScene("Hall"));
    // States must be stored before the sprites are deleted. Kept 3D items must outlive the making
    // of the hall's items, since until then any of them may still be asked for.
    EXPECT_EQ(TakeCalls(),
              (Calls{// The room is left: its sprites' states and its 3D items go to the decor.
                     "StoreAnimState Bob walk", "StoreAnimState Ann sit", "UnInitialize ROOM", "~Bob", "~Ann", "~Door",
                     // The hall takes back the chest; the lamp nobody took is deleted after.
                     "SetProgressBarRange 3", "Create Bob", "UpdateProgressBar 1", "Create Chest", "Taken Chest",
                     "UpdateProgressBar 1", "Create Exit", "UpdateProgressBar 1", "CloseProgressBar 3", "~Lamp",
                     "RestoreAnimState Bob walk", "DefaultInitialize", "Initialize HALL"}));
    EXPECT_FALSE(room->IsActive());
    EXPECT_TRUE(hall->IsActive());
    // Comparing the pointers proves that the very same chest moved over and that no second one was
    // made under its name.
    EXPECT_EQ(hall->FindItem("Chest"), chest);
    EXPECT_EQ(room->FindItem("Chest"), nullptr);
    // The records outlive the items. A pointer left here would lead to a deleted item, or to the
    // chest that the hall now uses.
    for (const auto& record : room->GetItemRecords())
        EXPECT_EQ(record->item, nullptr) << record->itemName;
    // Shared names stay loaded, the door's goes.
    EXPECT_EQ(decor->GetLoadedSounds(), (std::map<std::string, std::string>{{"creak", "creak"}, {"wind", "wind"}}));
    // Ann is not in the hall: her state is dropped.
    EXPECT_EQ(decor->GetSpriteStates().size(), 1u);
    // States are filed under a lower-case key, not under the sprite's name Bob.
    EXPECT_TRUE(decor->GetSpriteStates().contains("bob"));
    // Chest and Lamp each had a slot. Both slots stay in the list but are null, one because its
    // item was taken, the other because it was deleted.
    EXPECT_EQ(decor->GetKeptItems(), (std::vector<CItem*>{nullptr, nullptr}));
}

TEST_F(SceneTest, ADecorWithoutASoundBankLeavesTheSceneInactiveWithoutItems)
{
    // A decor never made current has no sound bank.
    CDecor* cellar = AddDecor(level, "Cellar", "ce");
    // Checks the precondition: with a bank, Activate would fail to show the error path at all.
    ASSERT_EQ(cellar->GetSoundBank(), nullptr);
    CScene* vault = AddScene(*cellar, "Vault", "Scp\\Room.scp", {Sprite("Bob", "bo_b"), Item(ItemZone, "Door")});
    TakeCalls();
    TakeLog();
    // Activate is called directly, because going through the level to make the decor current would
    // give it a bank.
    EXPECT_FALSE(vault->Activate());
    EXPECT_EQ(TakeLog(), "Erreur( CScene \\ Activate ):Erreur pointeur de sound-manager invalide !\n");
    // Nothing was made, and the script was not started.
    EXPECT_EQ(TakeCalls(), Calls{});
    EXPECT_FALSE(vault->IsActive());
    EXPECT_EQ(vault->GetSoundBank(), nullptr);
    for (const auto& record : vault->GetItemRecords())
        EXPECT_EQ(record->item, nullptr) << record->itemName;
}

// The hall has no sprite to restore, so the dropping of old states must not depend on a sprite
// being there to trigger it. Bob's state, stored on leaving the room, would otherwise remain.
TEST_F(SceneTest, ASceneWithoutSpritesDropsEverySpriteState)
{
    AddScene(*decor, "Room", "Scp\\Room.scp", {Sprite("Bob", "bo_b")});
    AddScene(*decor, "Hall", "Scp\\Hall.scp", {Item(ItemZone, "Exit")});
    Enter("Room");
    Enter("Hall");
    EXPECT_TRUE(decor->GetSpriteStates().empty());
}

TEST_F(SceneTest, ItemsGoWhereTheirKindBelongs)
{
    // An item whose making fails keeps its record but gets no item, and must turn up in none of
    // the scene's lists.
    FakeLoad failing = Item(ItemZone, "Broken");
    failing.fail = true;
    CScene* scene = AddScene(*decor, "Room", "Scp\\Room.scp",
                             {Sprite("Bob", "bo_b"), Item(ItemView, "North"), Item(ItemWarp, "Pano"),
                              Item(ItemView, "North"), Item(ItemFixedView, "Fixed"), Item(Item3D, "Chest"),
                              Item(ItemZone, "Door"), Item(ItemText, "Caption"), failing});
    Enter("Room");
    // Records keep the order of the list above, so Bob is 0, the two Norths are 1 and 3, Pano is
    // 2, Fixed is 4 and Broken is 8.
    const auto& records = scene->GetItemRecords();
    ASSERT_EQ(scene->GetSprites().size(), 1u);
    EXPECT_EQ(scene->GetSprites()[0], records[0]->item);
    // The later view of a name and the later view item replace the earlier ones.
    ASSERT_EQ(scene->GetViews().size(), 1u);
    EXPECT_EQ(scene->GetViews().at("North"), records[3]->item);
    // ItemWarp and ItemFixedView share one slot: Pano fills it first, then Fixed takes it over.
    EXPECT_EQ(scene->GetViewItem(), records[4]->item);
    EXPECT_EQ(scene->Get3DItems(), (std::vector<CItem*>{records[5]->item}));
    EXPECT_EQ(scene->GetOtherItems(), (std::vector<CItem*>{records[6]->item, records[7]->item}));
    EXPECT_EQ(records[8]->item, nullptr);

    struct Case {
        const char* name;
        int record; // -1: not found
    };
    // FindItem searches less than the records hold. North is only reachable through the view map,
    // Pano lost its slot to Fixed, door fails because case counts, and Broken was never made.
    const Case cases[] = {{"Chest", 5},  {"Bob", 0},   {"Fixed", 4}, {"Door", 6},
                          {"North", -1}, {"Pano", -1}, {"door", -1}, {"Broken", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(scene->FindItem(c.name), c.record < 0 ? nullptr : records[c.record]->item) << c.name;
}

TEST_F(SceneTest, UpdateRunsTheItemsInAFixedOrder)
{
    // The camera stands at x = 10: nearest first is Mid, Far; Near, PlainFar for the plain sprites.
    g_warpCamera.GetTransform().SetPosition(CTransform::Root, C3DVector(10, 0, 0));
    // From x = 10 the distances are Mid 5, Far 10, Near 1 and PlainFar 20. Near is closest of all
    // yet comes after Far, because the plain sprites form a group of their own at the end. The
    // records are mixed so that their order cannot pass for the update order.
    CScene* scene =
        AddScene(*decor, "Room", "Scp\\Room.scp",
                 {Item(ItemZone, "Door"), Item(ItemWarp, "Pano"), Sprite("Far", "fa_r", {0, 0, 0}), Item(Item3D, "Box"),
                  Sprite("Near", "ne_a", {10, 1, 0}, true), Sprite("Mid", "mi_d", {15, 0, 0}), Item(ItemView, "North"),
                  Sprite("PlainFar", "pl_f", {30, 0, 0}, true), Item(Item3D, "Crate"), Item(ItemText, "Caption")});
    Enter("Room");
    scene->Update(100);
    // The view item goes first, then the 3D items in record order, the sorted sprites, the
    // remaining items, and the plain sprites. The script runs last, and its first update gets an
    // elapsed time of 0 although the clock says 100.
    EXPECT_EQ(TakeCalls(), (Calls{"WarpCamera", "Update Pano over ''", "Update Box over ''", "Update Crate over ''",
                                  "Update Mid over ''", "Update Far over ''", "Update Door over ''",
                                  "Update North over ''", "Update Caption over ''", "Update Near over ''",
                                  "Update PlainFar over ''", "ScriptUpdate ROOM 0"}));
    // The script receives the difference from the previous update, 150 - 100 = 50, and not the
    // time itself.
    scene->Update(150);
    EXPECT_EQ(Only(TakeCalls(), {"ScriptUpdate"}), (Calls{"ScriptUpdate ROOM 50"}));
}

TEST_F(SceneTest, SpritesAtOneDistanceMayComeInEitherOrder)
{
    // Distances from the origin are Up 3, East 4, West 4 and Far 9, so only the middle two places
    // are open.
    CScene* scene = AddScene(*decor, "Room", "Scp\\Room.scp",
                             {Sprite("East", "ea_t", {4, 0, 0}), Sprite("Far", "fa_r", {0, 9, 0}),
                              Sprite("West", "we_t", {-4, 0, 0}), Sprite("Up", "up_p", {0, 0, 3})});
    Enter("Room");
    scene->Update(0);
    std::vector<std::string> order;
    // The sort is read from the scene's own list, which Update leaves in sorted order.
    for (CSpwItemBase* sprite : scene->GetSprites())
        order.push_back(sprite->GetName());
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(order[0], "Up");
    // The half-open range covers places 1 and 2. Comparing them as a set accepts both orders of
    // the tie, so the sort need not be stable.
    EXPECT_EQ(std::set<std::string>(order.begin() + 1, order.begin() + 3), (std::set<std::string>{"East", "West"}));
    EXPECT_EQ(order[3], "Far");
}

TEST_F(SceneTest, AFocusResetTellsTheItemUnderTheMouseThatItLeft)
{
    FakeLoad mute = Item(ItemZone, "Mute");
    // An item without a script cannot be notified, so a key that names it must be left as it is.
    mute.scripted = false;
    FakeLoad hovered = Item(ItemZone, "Door");
    // This zone claims the mouse during its own update, which decides the over key after the
    // frame.
    hovered.hovered = true;
    struct Case {
        const char* overKey;
        Calls notified;
        const char* seenByItems; // the over key during the item updates
    };
    // A key is a three-letter prefix and an item name: SPW leads to SpriteNotify, ZCN to
    // ZoneClicNotify. The key is cleared only when an item was notified. A missing item, an
    // unscripted one and an unknown prefix each leave it untouched.
    const Case cases[] = {
        {"SPWBob", {"SpriteNotify Bob 0 0"}, ""},
        {"ZCNDoor", {"ZoneClicNotify Door 0 0"}, ""},
        // The name runs to the first white space.
        {"SPWBob Smith", {"SpriteNotify Bob 0 0"}, ""},
        {"ZCNGhost", {}, "ZCNGhost"},
        {"SPWMute", {}, "SPWMute"},
        {"XYZBob", {}, "XYZBob"},
    };
    CScene* scene = AddScene(*decor, "Room", "Scp\\Room.scp", {Sprite("Bob", "bo_b"), hovered, mute});
    Enter("Room");
    for (const Case& c : cases) {
        itemCore->SetOverKey(c.overKey);
        // A leftover value, so that finding ZCNDoor at the end shows a key set during this frame.
        itemCore->SetNewOverKey("stale");
        itemCore->SetFocusReset(true);
        scene->Update(10);
        // Taking the calls empties the list, so they are held here to be filtered twice.
        const Calls calls = TakeCalls();
        EXPECT_EQ(Only(calls, {"SpriteNotify", "ZoneClicNotify"}), c.notified) << c.overKey;
        // Mute notes the over key it sees while updating. An empty key here proves that the reset
        // is handled before the items run, not after.
        EXPECT_EQ(Only(calls, {"Update Mute"}), Calls{std::string("Update Mute over '") + c.seenByItems + "'"})
            << c.overKey;
        // The flag is used up even when nobody could be notified, so the reset is not tried again
        // in the next frame.
        EXPECT_FALSE(itemCore->IsFocusReset()) << c.overKey;
        // The door reported the mouse over it during the frame.
        EXPECT_EQ(itemCore->GetOverKey(), "ZCNDoor") << c.overKey;
    }
    // Without the flag the over key reaches the items as it stands.
    itemCore->SetOverKey("SPWBob");
    scene->Update(20);
    EXPECT_EQ(Only(TakeCalls(), {"SpriteNotify", "Update Mute"}), Calls{"Update Mute over 'SPWBob'"});
}

TEST_F(SceneTest, TheSpriteAnimationOperationsFindTheSpriteByName)
{
    CScene* scene = AddScene(*decor, "Room", "Scp\\Room.scp", {Sprite("Bob", "bo_b")});
    Enter("Room");
    // The cast holds because the record is of the sprite kind, for which the doubles make a
    // FakeSprite.
    auto* bob = static_cast<FakeSprite*>(scene->FindItem("Bob"));

    EXPECT_TRUE(scene->PlayAnimSprite("Bob", "walk", 3));
    // The sprite's own failure to find the animation is the sprite's.
    EXPECT_TRUE(scene->PlayAnimSpriteNoTimeReset("Bob", "absent", -1));
    // The 7 is the sprite's own answer passed through, while -1 further down is the scene's answer
    // when there is no such sprite.
    EXPECT_EQ(scene->StopAnimSprite("Bob"), 7);
    EXPECT_TRUE(scene->PauseAnimSprite("Bob", true));
    // Pausing leaves no entry in the call list, so the state is read from the sprite.
    EXPECT_TRUE(bob->IsPaused());
    EXPECT_TRUE(scene->PauseAnimSprite("Bob", false));
    EXPECT_FALSE(bob->IsPaused());
    EXPECT_EQ(TakeCalls(), (Calls{"PlayAnim Bob walk 3 1", "PlayAnimNoTimeReset Bob absent -1 1", "StopAnim Bob"}));
    EXPECT_EQ(TakeLog(), "");

    // Names are compared with their case, so bob does not find Bob. On a miss the scene logs an
    // error and touches no sprite.
    EXPECT_FALSE(scene->PlayAnimSprite("bob", "walk", -1));
    EXPECT_FALSE(scene->PlayAnimSpriteNoTimeReset("Ann", "sit", -1));
    EXPECT_EQ(scene->StopAnimSprite("Ann"), -1);
    EXPECT_FALSE(scene->PauseAnimSprite("Ann", true));
    EXPECT_EQ(TakeCalls(), Calls{});
    EXPECT_EQ(TakeLog(), "Erreur( CScene \\ PlayAnimSprite ):Erreur Animation introuvable (bob walk) !\n"
                         "Erreur( CScene \\ PlayAnimSpriteNoTimeReset ):Erreur Animation introuvable (Ann sit) !\n"
                         "Erreur( CScene \\ StopAnimSprite ):Erreur Animation introuvable !\n"
                         "Erreur( CScene \\ PauseAnimSprite ):Erreur Animation introuvable !\n");
}

TEST_F(SceneTest, FindSpwEntityAsksTheFirstSpriteOfTheKey)
{
    // The scene only hands the entity's pointer on.
    int entity = 0;
    // The pointer is only stored and compared, never read through, so the address of an int can
    // stand for the parameters.
    auto* params = reinterpret_cast<Sound3DParams*>(&entity);
    // Bob2's file begins like Bob's, which puts both under the key bob although their names
    // differ.
    CScene* scene = AddScene(*decor, "Room", "Scp\\Room.scp",
                             {Sprite("Bob", "bo_b"), Sprite("Bob2", "bo_bx"), Sprite("Ann", "an_n")});
    Enter("Room");
    // Only the second sprite of the key gets the entity. A search that went on after Bob's miss
    // would return it and fail the test.
    static_cast<FakeSprite*>(scene->FindItem("Bob2"))->entities["hand"] = params;
    static_cast<FakeSprite*>(scene->FindItem("Ann"))->entities["hand"] = params;
    // Bob answers for the key first, and has no hand.
    EXPECT_EQ(scene->FindSpwEntity("bob", "hand"), nullptr);
    EXPECT_EQ(scene->FindSpwEntity("ann", "hand"), params);
    EXPECT_EQ(scene->FindSpwEntity("ann", "foot"), nullptr);
    // The key must match as a whole: an is merely the beginning of ann.
    EXPECT_EQ(scene->FindSpwEntity("an", "hand"), nullptr);
}

TEST_F(SceneTest, GetFrameLooksTheCameraUpOnceAnActivation)
{
    // The decor gets cameras for Room and Study but none for Attic, which makes Attic the case
    // where both sources fail.
    const CDbScene records =
        FrameScene({}, {{"Room", "", {}, {}, 1.0f, 1.0f, 10.0f}, {"Study", "", {}, {}, 1.0f, 1.0f, 10.0f}});
    struct Case {
        const char* scene;
        std::uint32_t type;
        std::vector<std::string> viewCameras; // of the fixed view; none without a view
        const char* found;                    // the camera's name, or null from neither
        bool fromView;
    };
    // The view is asked for the scene's name, then for mn plus that name, and the decor comes
    // last. With a view holding only mnRoom, the result is mnRoom even though the decor has a
    // Room.
    const Case cases[] = {
        {"Room", CScene::TypeFixedView, {"Room", "mnRoom"}, "Room", true},
        // Then the db name followed by the scene's name.
        {"Room", CScene::TypeFixedView, {"mnRoom"}, "mnRoom", true},
        {"Room", CScene::TypeFixedView, {"Other"}, "Room", false},
        // Only a fixed-view scene asks its view.
        {"Room", CScene::TypeWarp, {"Room"}, "Room", false},
        {"Study", CScene::TypeFixedView, {}, "Study", false},
        {"Attic", CScene::TypeFixedView, {"Other"}, nullptr, false},
    };
    for (const Case& c : cases) {
        // Every case builds its own level, since the camera found is remembered and decor cameras
        // would carry over.
        CLevel caseLevel;
        CDecor* caseDecor = AddDecor(caseLevel, "Manor", "mn");
        caseDecor->LoadFrames(records);
        caseLevel.SetCurDecor("Manor");
        std::vector<FakeLoad> loads;
        // An empty camera list means no view item at all, which differs from a view that lacks the
        // camera.
        if (!c.viewCameras.empty()) {
            FakeLoad view = Item(ItemFixedView, "View");
            view.cameras = c.viewCameras;
            loads.push_back(view);
        }
        CScene* scene = AddScene(*caseDecor, c.scene, "", loads, c.type);
        caseDecor->SetCurScene(c.scene);
        CCamera* camera = scene->GetFrame();
        // The second call must give the same result, also when that result is null.
        EXPECT_EQ(scene->GetFrame(), camera);
        if (!c.found) {
            EXPECT_EQ(camera, nullptr) << c.scene;
            continue;
        }
        ASSERT_NE(camera, nullptr) << c.scene;
        EXPECT_EQ(camera->GetName(), c.found);
        // The name cannot tell the sources apart, as view and decor may both have a Room. The
        // pointer can: it equals the decor's camera exactly when the view did not supply it.
        EXPECT_EQ(camera == caseDecor->FindCamera(c.found), !c.fromView) << c.found;
    }
}

TEST_F(SceneTest, TheCameraLookedUpIsKeptUntilTheSceneIsLeft)
{
    CScene* scene = AddScene(*decor, "Attic", "");
    Enter("Attic");
    // A failed lookup is remembered like a successful one, so the camera loaded next stays unseen
    // for the rest of this activation.
    EXPECT_EQ(scene->GetFrame(), nullptr);
    decor->LoadFrames(FrameScene({}, {{"Attic", "", {}, {}, 1.0f, 1.0f, 10.0f}}));
    EXPECT_EQ(scene->GetFrame(), nullptr);
    // Entering the scene that is already current leaves and activates it again, which clears the
    // remembered result.
    Enter("Attic");
    EXPECT_EQ(scene->GetFrame(), decor->FindCamera("Attic"));
}

TEST_F(SceneTest, DrawRemakesTheItemsOnceTheIgnoredNamesHaveChanged)
{
    CScene* scene = AddScene(*decor, "Room", "Scp\\Room.scp",
                             {Sprite("Bob", "bo_b"), Item(ItemFixedView, "Fixed"), Item(ItemView, "North"),
                              Item(Item3D, "Chest"), Item(ItemZone, "Door")});
    // Ignored before the scene is entered, so the door is not made in the first place.
    itemCore->AddIgnoredItem("Door");
    Enter("Room");
    EXPECT_EQ(scene->FindItem("Door"), nullptr);

    // Without the flag nothing changes.
    itemCore->AddIgnoredItem("Bob");
    // Changing the ignored names has no effect by itself. Draw acts on the flag alone, so code
    // that edits the list must also set it.
    scene->Draw();
    EXPECT_EQ(TakeCalls(), Calls{});

    // The view item stays: the zones and sprite characters made on it hold it.
    CItem* view = scene->GetViewItem();
    ASSERT_NE(view, nullptr);
    // The fixed view is put on the list together with ordinary items to show that it alone is
    // refused.
    for (const char* name : {"Fixed", "North", "Chest"})
        itemCore->AddIgnoredItem(name);
    itemCore->RemoveIgnoredItem("Door");
    itemCore->SetSceneItemsChanged(true);
    TakeLog();
    scene->Draw();
    // Draw clears the flag, so the items are remade once and not in every frame.
    EXPECT_FALSE(itemCore->AreSceneItemsChanged());
    // Items that became ignored are deleted before those allowed again are made.
    EXPECT_EQ(Only(TakeCalls(), {"~", "Create"}), (Calls{"~Bob", "~North", "~Chest", "Create Door"}));
    EXPECT_EQ(TakeLog(), "Erreur( CScene \\ CreateItems ) : La vue Fixed de la scene ne peut etre ignoree !\n");
    // The lists must lose the deleted items as well, or the next update would run on dangling
    // pointers.
    EXPECT_TRUE(scene->GetSprites().empty());
    EXPECT_TRUE(scene->GetViews().empty());
    EXPECT_EQ(scene->GetViewItem(), view);
    EXPECT_EQ(scene->FindItem("Fixed"), view);
    EXPECT_TRUE(scene->Get3DItems().empty());
    ASSERT_EQ(scene->GetOtherItems().size(), 1u);
    EXPECT_EQ(scene->GetOtherItems()[0]->GetName(), "Door");

    // Only the missing items are made again; the door stays as it is.
    CItem* door = scene->FindItem("Door");
    itemCore->ResetIgnoredItemsList();
    itemCore->SetSceneItemsChanged(true);
    scene->Draw();
    EXPECT_EQ(Only(TakeCalls(), {"~", "Create"}), (Calls{"Create Bob", "Create North", "Create Chest"}));
    // An unchanged pointer shows that the door was kept, not deleted and made anew.
    EXPECT_EQ(scene->FindItem("Door"), door);
    EXPECT_NE(scene->FindItem("Chest"), nullptr);
}

TEST_F(SceneTest, DestroyFreesItemsAndLoadRecordsOnce)
{
    // This scene is owned by the test and not by the decor, so that its destruction can be watched
    // on its own.
    auto scene = std::make_unique<CScene>();
    ASSERT_TRUE(scene->Create(decor, "Room", "Scp\\Room.scp", 0.5f));
    EXPECT_EQ(scene->GetDepth(), 0.5f);
    EXPECT_EQ(scene->GetDecor(), decor);
    scene->AddItem(FakeRecord(Item(ItemZone, "Door")));
    scene->AddItem(FakeRecord(Item(Item3D, "Chest")));
    // No loader exists for this class name, so neither its item nor its load record can be handled
    // like the others.
    auto unknown = std::make_unique<CItemRecord>();
    unknown->itemName = "Odd";
    unknown->className = "CUnknownItem";
    scene->AddItem(std::move(unknown));
    EXPECT_FALSE(scene->AddItem(nullptr));
    EXPECT_EQ(TakeLog(), "Erreur( CScene \\ AddItem ):Pointeur d'item invalide !\n");
    scene->CreateItems();
    // The handle has to be read now, because the scene is gone when the script is looked up.
    const std::uint32_t handle = scene->GetScriptHandle();
    TakeCalls();

    scene.reset();
    // Each record is finished before the next: the item is reset, deleted, and then its load
    // record is freed. Every step appears once, and the unknown record only adds an error without
    // stopping the rest.
    EXPECT_EQ(TakeCalls(),
              (Calls{"Reset Door", "~Door", "Destroyer Door", "Reset Chest", "~Chest", "Destroyer Chest"}));
    EXPECT_EQ(TakeLog(), "Erreur( CItem \\ Destroyer ) : Erreur loader item CUnknownItem introuvable !\n");
    EXPECT_EQ(Scripts().FindScript(handle), nullptr);
}

TEST_F(SceneTest, RefreshAndCreateReportTheirFailures)
{
    FakeLoad failing = Item(ItemZone, "Broken");
    failing.fail = true;
    CScene* scene =
        AddScene(*decor, "Room", "Scp\\Room.scp", {Item(ItemZone, "Door"), failing, Item(ItemText, "Caption")});
    Enter("Room");
    // The record without an item is skipped. The scene has no view item either, which is logged
    // but does not keep Door and Caption from being refreshed.
    scene->Refresh();
    EXPECT_EQ(TakeCalls(), (Calls{"Refresh Door", "Refresh Caption"}));
    EXPECT_EQ(TakeLog(), "Erreur( CScene \\ Refresh ):Erreur pointeur de warp invalide !\n");

    // The script raises an error as it runs, which makes Create fail.
    Store("Scp\\Broken.scp", "error('broken')\n");
    CScene broken;
    EXPECT_FALSE(broken.Create(decor, "Broken", "Scp\\Broken.scp", 1.0f));
    // Searched for within the log, since the script's failure may add text of its own.
    EXPECT_NE(TakeLog().find("Erreur( CScene \\ Create ):Erreur appel fonction de base !\n"), std::string::npos);
    // A failed Create must not leave the scene tied to the decor.
    EXPECT_EQ(broken.GetDecor(), nullptr);
}

TEST_F(SceneTest, TheBaseViewOperationsDoNothing)
{
    CScene scene;
    EXPECT_TRUE(scene.View("North", true));
    EXPECT_TRUE(scene.IsViewSettled());
    EXPECT_EQ(scene.GetCameraFov(), 0.0f);
    // The second scene is a temporary, so equal addresses mean that the transform is shared by the
    // scenes and is not a member of each.
    EXPECT_EQ(&scene.GetViewTransform(), &CScene().GetViewTransform());
    EXPECT_EQ(scene.GetViewTransform().GetPosition(CTransform::Root), C3DVector());
    // The values differ from those of default objects and from what SetCamera is given, so a
    // getter that wrote anything would show.
    C3DVector position(1, 2, 3);
    float fov = 5.0f;
    CQuaternion rotation(1, 2, 3, 4);
    scene.SetCamera(CQuaternion(), C3DVector(), 1.0f);
    scene.GetCamera(position, fov, rotation);
    scene.GetCameraPosition(position);
    scene.GetCameraRotation(rotation);
    EXPECT_EQ(position, C3DVector(1, 2, 3));
    EXPECT_EQ(fov, 5.0f);
}

} // namespace
