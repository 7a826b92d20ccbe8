// Failures a player must be able to walk away from, over the started game: a screen whose
// interface script does not load does not open, and the screen under it stays without a line
// a frame; a level the menu asks for that cannot be read leaves the menu in place, and its
// interface script is told.

#include "ScreensFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using Strings = std::vector<std::string>;

class ScreenFailuresTest : public testing::Test, public ScreensFolder {
protected:
    ScreenFailuresTest()
    {
        Store("Scp\\Menus2.scp", ActionRecordingScript("MENUS2"));
        Store("Scp\\Menus2Interface.scp", ActionRecordingScript("MENUS2INTERFACE"));
    }
    void SetUp() override { ASSERT_TRUE(StartSettled()) << Log(); }

    static int CountOf(const std::string& text, const std::string& part)
    {
        int count = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++count;
        return count;
    }
};

TEST_F(ScreenFailuresTest, AScreenWhoseInterfaceScriptDoesNotLoadDoesNotOpen)
{
    struct Case {
        const char* opening;
        const char* interfaceScript;
    };
    const Case cases[] = {
        {"StartPuzzle('Profiles')", "Scp\\ProfilesInterface.scp"},
        {"SendCommand('MsgBox', '57 185 186 -1')", "Scp\\MsgboxInterface.scp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opening);
        Store(c.interfaceScript, "BROKEN = {\n");
        CInterface* under = game->GetCurInterface();
        CScriptObject* module = game->GetCurModule();
        const std::size_t logged = Log().size();
        game->GetScriptManager().ExecuteString(c.opening);
        Frames(50);
        EXPECT_EQ(game->GetCurInterface(), under);
        EXPECT_EQ(game->GetCurModule(), module);
        const std::string log = Log().substr(logged);
        EXPECT_NE(log.find("Erreur de chargement du script"), std::string::npos) << log;
        EXPECT_LE(CountOf(log, "Script introuvable"), 1) << log;
    }
}

TEST_F(ScreenFailuresTest, ALevelThatCannotBeReadLeavesTheMenuThatAskedForIt)
{
    game->GetScriptManager().ExecuteString("StartPuzzle('Menus')");
    Frames(2);
    CScriptObject* menu = game->GetCurModule();
    ASSERT_NE(menu, nullptr) << Log();
    CInterface* screen = game->GetCurInterface();
    Events();
    // What the menu's new game asks for, with a level file that is not there.
    game->GetScriptManager().ExecuteString(
        "LoadLevel('Lvl\\\\Missing.lvl') SetStateLevel('Missing', 'Hall', 'Landing', '') StopPuzzle()");
    Frames(5);
    EXPECT_EQ(game->GetCurModule(), menu);
    EXPECT_EQ(game->GetCurInterface(), screen);
    EXPECT_FALSE(menu->IsClosing());
    const Strings events = Notified();
    EXPECT_NE(std::find(events.begin(), events.end(), "Lvl\\Missing.lvl|LoadLevelFailed"), events.end())
        << testing::PrintToString(events);

    // The menu's end asked for on its own still ends it.
    game->GetScriptManager().ExecuteString("StopPuzzle()");
    Frames(2);
    EXPECT_NE(game->GetCurModule(), menu);
}

} // namespace
