/*
 * Checks how a CLevel keeps its decors by name, makes one of them current and hands scene, camera
 * and warp calls on to it. The fixture builds a level of two decors with one scene each. Script
 * and service calls are recorded in one list, which the tests take and compare to see what ran and
 * in which order. Each taking empties the list, so a comparison covers only what happened since
 * the last one.
 */
#include "core/world/Level.h"

#include "core/CoreServices.h"

#include "WorldDoubles.h"

#include <gtest/gtest.h>

namespace {

using Calls = std::vector<std::string>;

// Put into the core services in place of the real call, so that a warp save appears in the same
// list as the script calls.
void RecordSaveWarpState() { g_calls.push_back("SaveWarpState"); }

class LevelTest : public testing::Test, public WorldFolder {
protected:
    LevelTest()
    {
        CCoreServices::Get().saveWarpState = RecordSaveWarpState;
        level.Create("Castle", "Levels\\Castle.lvl");
        // Byte order: capitals first.
        garden = AddDecor(level, "garden", "gd");
        manor = AddDecor(level, "Manor", "mn");
        AddScene(*garden, "Pond", "Scp\\Room.scp");
        AddScene(*manor, "Hall", "Scp\\Hall.scp");
        // Drops what the set-up logged; the tests below compare the whole log with an empty text.
        TakeLog();
    }

    // The level owns its decors, and the two pointers after it are valid only while it lives.
    CLevel level;
    CDecor* garden = nullptr;
    CDecor* manor = nullptr;
};

TEST_F(LevelTest, KeepsItsDecorsByNameInByteOrder)
{
    EXPECT_STREQ(level.GetName(), "Castle");
    EXPECT_STREQ(level.GetFileName(), "Levels\\Castle.lvl");
    ASSERT_EQ(level.GetDecors().size(), 2u);
    // M is 0x4D and g is 0x67, so Manor comes first although garden was added first.
    EXPECT_EQ(level.GetDecors().begin()->second.get(), manor);
    EXPECT_EQ(manor->GetLevel(), &level);
    // A taken name is refused without a line.
    EXPECT_FALSE(level.AddDecor("Manor", std::make_unique<CDecor>()));
    EXPECT_EQ(level.GetDecors().at("Manor").get(), manor);
    EXPECT_EQ(TakeLog(), "");

    CLevel unnamed;
    // Null names are stored as empty texts, so the getters return a string and not null.
    unnamed.Create(nullptr, nullptr);
    EXPECT_STREQ(unnamed.GetName(), "");
    EXPECT_STREQ(unnamed.GetFileName(), "");
}

TEST_F(LevelTest, SelectingADecorDeactivatesTheOneBefore)
{
    // Names are matched with their case, and a failed search selects nothing.
    EXPECT_FALSE(level.SetCurDecor("manor"));
    EXPECT_EQ(level.GetCurDecorPtr(), nullptr);

    ASSERT_TRUE(level.SetCurDecor("Manor"));
    EXPECT_TRUE(level.IsDecorActive());
    EXPECT_EQ(level.GetCurDecorPtr(), manor);
    // Activating a decor selects no scene.
    EXPECT_EQ(level.GetCurSceneName(), nullptr);
    ASSERT_TRUE(level.SetCurScene("Hall"));
    EXPECT_STREQ(level.GetCurSceneName(), "Hall");
    EXPECT_STREQ(level.GetCurDecorName(), "Manor");
    EXPECT_STREQ(level.GetCurDecorShortCut(), "mn");
    TakeCalls();

    // Selecting the current decor again succeeds without a single call, so its running scene is
    // not restarted. An unknown name then fails and leaves Manor current.
    EXPECT_TRUE(level.SetCurDecor("Manor"));
    EXPECT_EQ(TakeCalls(), Calls{});
    EXPECT_FALSE(level.SetCurDecor("Attic"));
    EXPECT_EQ(level.GetCurDecorPtr(), manor);
    EXPECT_EQ(TakeLog(), "");

    ASSERT_TRUE(level.SetCurDecor("garden"));
    // Only the scene being left is ended. Nothing is initialised, since garden has no scene
    // selected yet.
    EXPECT_EQ(Only(TakeCalls(), {"UnInitialize", "Initialize"}), Calls{"UnInitialize HALL"});
    EXPECT_FALSE(manor->HasActiveCurScene());
    EXPECT_EQ(level.GetCurDecorPtr(), garden);
    EXPECT_STREQ(level.GetCurDecorShortCut(), "gd");

    level.SetCurScene("Pond");
    TakeCalls();
    EXPECT_TRUE(level.DeactivateCurDecor());
    EXPECT_EQ(Only(TakeCalls(), {"UnInitialize"}), Calls{"UnInitialize ROOM"});
    EXPECT_FALSE(level.IsDecorActive());
    EXPECT_EQ(level.GetCurDecorPtr(), nullptr);
    // Nothing left to deactivate.
    EXPECT_TRUE(level.DeactivateCurDecor());
    EXPECT_EQ(TakeCalls(), Calls{});
}

TEST_F(LevelTest, TheWrappersAreSilentWithoutAnActiveDecor)
{
    // None of these calls may reach a script or the log while no decor is current; the getters
    // answer null and the rest false.
    level.SetCameraView("North", true);
    level.SetCurCamera(CQuaternion(), C3DVector(), 1.0f);
    level.SaveWarpState();
    EXPECT_FALSE(level.SetCurScene("Hall"));
    EXPECT_FALSE(level.SetCameraView("North", false));
    EXPECT_FALSE(level.ActiveCurScene());
    EXPECT_FALSE(level.UnActiveCurScene());
    EXPECT_EQ(level.GetCurDecorPtr(), nullptr);
    EXPECT_EQ(level.GetCurScenePtr(), nullptr);
    EXPECT_EQ(level.GetCurDecorName(), nullptr);
    EXPECT_EQ(level.GetCurDecorShortCut(), nullptr);
    EXPECT_EQ(level.GetCurSceneName(), nullptr);
    EXPECT_EQ(TakeCalls(), Calls{});
    EXPECT_EQ(TakeLog(), "");

    // With one they reach the decor, whose own wrappers report a missing scene.
    level.SetCurDecor("Manor");
    // The save needs a current decor but no scene, so it reaches the service at once. Asking for
    // the scene in the same state logs an error.
    level.SaveWarpState();
    EXPECT_EQ(TakeCalls(), Calls{"SaveWarpState"});
    EXPECT_EQ(level.GetCurScenePtr(), nullptr);
    EXPECT_EQ(TakeLog(), "Erreur( CDecor \\ GetCurScenePtr ) : Erreur iterateur de scene invalide !\n");
    level.SetCurScene("Hall");
    // Deactivating keeps the scene selected, so it can be activated again without being named.
    // That gives the second Initialize HALL below.
    EXPECT_TRUE(level.UnActiveCurScene());
    EXPECT_TRUE(level.ActiveCurScene());
    EXPECT_EQ(Only(TakeCalls(), {"UnInitialize", "Initialize"}),
              (Calls{"Initialize HALL", "UnInitialize HALL", "Initialize HALL"}));
}

TEST_F(LevelTest, TheDestructorEndsEveryDecor)
{
    {
        CLevel doomed;
        CDecor* decor = AddDecor(doomed, "Manor");
        FakeLoad door;
        door.name = "Door";
        AddScene(*decor, "Hall", "Scp\\Hall.scp", {door});
        doomed.SetCurDecor("Manor");
        doomed.SetCurScene("Hall");
        // Leaves only the destructor's calls for the check after the block. The scene's script
        // must end first, while its items still exist; then the item goes, and its class's
        // Destroyer comes last.
        TakeCalls();
    }
    EXPECT_EQ(Only(TakeCalls(), {"UnInitialize", "~", "Destroyer"}),
              (Calls{"UnInitialize HALL", "~Door", "Destroyer Door"}));
}

} // namespace
