/*
 * Runs the life cycle of a script object, from construction through Create and Destroy to the
 * destructor, against a real script manager supplied by the fixture. The fixture stores small
 * script files, and each test then checks two sides: what the module reports about itself, and
 * whether the manager still finds a script under the module's handle. The two can differ, since a
 * module may hold a handle for which the manager has no script.
 */
#include "core/ScriptObject.h"

#include "InertScriptObject.h"
#include "ItemFolder.h"

#include <gtest/gtest.h>

namespace {

// A screen module as the game makes them: nothing to update or draw, no sprites.
using Module = Inert<>;

class ScriptObjectTest : public testing::Test, public ItemFolder {
protected:
    ScriptObjectTest()
    {
        Store("Scp\\Menu.scp", "MENU = {}\n");
        // Running this file raises a Lua error, so Create fails although the file exists, unlike
        // Absent.scp, which is never stored.
        Store("Scp\\Broken.scp", "error('broken')\n");
    }
};

TEST_F(ScriptObjectTest, StartsWithTheDefaults)
{
    Module module;
    EXPECT_EQ(module.GetScriptManager(), nullptr);
    EXPECT_EQ(module.GetScriptHandle(), CScriptObject::NoScript);
    EXPECT_EQ(module.GetScriptFile(), "");
    EXPECT_FALSE(module.IsClosing());
    EXPECT_EQ(module.GetName(), "");
    EXPECT_EQ(module.GetDepth(), 100.0f);
    EXPECT_EQ(module.GetSoundBank(), nullptr);
    EXPECT_EQ(module.GetScreenWidth(), 640);
    EXPECT_EQ(module.GetScreenHeight(), 480);
    EXPECT_FALSE(module.Start());
    EXPECT_FALSE(module.PlayAnimSpriteNoTimeReset("spw", "walk", -1));
}

TEST_F(ScriptObjectTest, CreateMakesTheScriptOfItsFile)
{
    struct Case {
        const char* file; // the argument
        const char* storedBefore;
        bool created;
        bool hasScript;
        const char* storedAfter;
    };
    const Case cases[] = {
        {"Scp\\Menu.scp", nullptr, true, true, "Scp\\Menu.scp"},
        {"", nullptr, true, false, ""},
        {nullptr, nullptr, true, false, ""},
        // A null file keeps the one stored before.
        {nullptr, "Scp\\Menu.scp", true, true, "Scp\\Menu.scp"},
        // A script that cannot be loaded: false, with the new handle and the manager kept.
        {"Scp\\Broken.scp", nullptr, false, true, "Scp\\Broken.scp"},
        {"Scp\\Absent.scp", nullptr, false, true, "Scp\\Absent.scp"},
    };
    for (const Case& c : cases) {
        Module module;
        if (c.storedBefore) {
            ASSERT_TRUE(module.Create("first", c.storedBefore, 0.0f));
            // Ends the first script but leaves the stored file name, which the null-file row needs
            // for its second Create.
            module.Destroy();
        }
        // Drawing a handle here and taking its successor predicts the one Create will use, so
        // nothing that draws a handle may come between this line and Create.
        const std::uint32_t next = CScriptManager::HandleAfter(CScriptManager::NewHandle());
        EXPECT_EQ(module.Create("Module", c.file, 0.5f), c.created) << c.file;
        EXPECT_EQ(module.GetName(), "Module");
        EXPECT_EQ(module.GetDepth(), 0.5f);
        EXPECT_EQ(module.GetScriptFile(), c.storedAfter);
        EXPECT_EQ(module.GetScriptManager(), &Scripts());
        EXPECT_EQ(module.GetScriptHandle(), c.hasScript ? next : CScriptObject::NoScript);
        // In the Broken and Absent rows the module has a handle, yet the lookup must give null.
        EXPECT_EQ(Scripts().FindScript(module.GetScriptHandle()) != nullptr, c.hasScript && c.created);
        module.Destroy();
        EXPECT_EQ(Scripts().FindScript(next), nullptr);
    }
}

TEST_F(ScriptObjectTest, DestroyDestroysTheScriptOnceAndClearsTheClosingFlag)
{
    Module module;
    ASSERT_TRUE(module.Create("Module", "Scp\\Menu.scp", 100.0f));
    const std::uint32_t handle = module.GetScriptHandle();
    // Empties the log, so the final comparison covers only what the two Destroy calls write.
    TakeLog();
    module.SetClosing();
    module.Destroy();
    EXPECT_EQ(Scripts().FindScript(handle), nullptr);
    EXPECT_EQ(module.GetScriptManager(), nullptr);
    EXPECT_EQ(module.GetScriptHandle(), handle); // the cleared manager marks the script gone
    EXPECT_FALSE(module.IsClosing());
    module.SetClosing();
    module.Destroy(); // only the flag this time: the host is not asked again
    EXPECT_FALSE(module.IsClosing());
    EXPECT_EQ(TakeLog(), "");
}

TEST_F(ScriptObjectTest, AFailedScriptIsStillDestroyedThroughTheHost)
{
    Module module;
    ASSERT_FALSE(module.Create("Module", "Scp\\Broken.scp", 100.0f));
    TakeLog();
    module.Destroy();
    // The failed Create kept its manager, so Destroy still asks for the handle and the manager
    // logs that it finds no script.
    EXPECT_NE(TakeLog().find("Erreur ( CScriptManager \\ DestroyScript ) : Script introuvable !"), std::string::npos);
}

TEST_F(ScriptObjectTest, TheDestructorDestroysTheScript)
{
    // Declared outside the block so the handle can still be looked up once the module is gone.
    std::uint32_t handle = 0;
    {
        Module module;
        ASSERT_TRUE(module.Create("Module", "Scp\\Menu.scp", 100.0f));
        handle = module.GetScriptHandle();
        ASSERT_NE(Scripts().FindScript(handle), nullptr);
    }
    EXPECT_EQ(Scripts().FindScript(handle), nullptr);
}

TEST_F(ScriptObjectTest, TheScreenSizeIsCopiedAtCreate)
{
    Module module;
    itemCore->screenWidth = 1024;
    itemCore->screenHeight = 768;
    ASSERT_TRUE(module.Create("Module", "", 100.0f));
    // Changing the core after Create must not reach the module, which still reports 1024 by 768.
    itemCore->screenWidth = 800;
    itemCore->screenHeight = 600;
    EXPECT_EQ(module.GetScreenWidth(), 1024);
    EXPECT_EQ(module.GetScreenHeight(), 768);
}

} // namespace
