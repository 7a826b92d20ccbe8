// Failures a player must be able to walk away from, over the started game: a screen whose
// interface script does not load does not open, and the screen under it stays without a line
// a frame; a level the menu asks for that cannot be read leaves the menu in place, and its
// interface script is told. The start menu, with nothing under it, ends the game instead when
// one of its scripts does not load.

#include "ScreensFolder.h"

#include "core/ExpectGameExited.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using Strings = std::vector<std::string>;

int CountOf(const std::string& text, const std::string& part)
{
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

class ScreenFailuresTest : public testing::Test, public ScreensFolder {
protected:
    ScreenFailuresTest()
    {
        Store("Scp\\Menus2.scp", ActionRecordingScript("MENUS2"));
        Store("Scp\\Menus2Interface.scp", ActionRecordingScript("MENUS2INTERFACE"));
    }
    void SetUp() override { ASSERT_TRUE(StartSettled()) << Log(); }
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

constexpr const char* StartMenuFailed = "Erreur( CMediaViewer2 \\ Start ) : Erreur ouverture ecran";

bool QuitPosted()
{
    MSG message{};
    return PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) != FALSE;
}

class StartMenuFailureTest : public testing::Test, public ScreensFolder {
protected:
    StartMenuFailureTest()
    {
        Set("sLoadAndSet", "");
        Store("Scp\\Menus2.scp", ActionRecordingScript("MENUS2"));
        Store("Scp\\Menus2Interface.scp", ActionRecordingScript("MENUS2INTERFACE"));
    }
    // The game started with its own start menu, over the frames that open it.
    void StartWithMenu()
    {
        MakeGame();
        game->realMenus = true;
        ASSERT_TRUE(game->Start()) << Log();
        Frames(5);
    }
};

TEST_F(StartMenuFailureTest, AStartMenuWhoseScriptDoesNotLoadEndsTheGameWithOneLine)
{
    struct Case {
        const char* script;
        const char* table;
    };
    const Case cases[] = {{"Scp\\Menus2Interface.scp", "MENUS2INTERFACE"}, {"Scp\\Menus2.scp", "MENUS2"}};
    for (const Case& c : cases) {
        const char* script = c.script;
        SCOPED_TRACE(script);
        Store(script, "BROKEN = {\n");
        StartWithMenu();
        const std::string log = Log();
        EXPECT_NE(log.find("Erreur de chargement du script"), std::string::npos) << log;
        EXPECT_EQ(CountOf(log, StartMenuFailed), 1) << log;
        EXPECT_EQ(game->GetCurModule(), nullptr);
        ExpectGameExited(game->GetWindowHandle());
        Store(script, ActionRecordingScript(c.table));
    }
}

TEST_F(StartMenuFailureTest, TheGameGoesOnWhenTheMenuOpensOrWhenItIsOpenedLater)
{
    StartWithMenu();
    EXPECT_NE(game->GetCurModule(), nullptr) << Log();
    EXPECT_FALSE(QuitPosted());

    // Asked for again once the game runs, a menu that does not load leaves the screen under it.
    game->GetScriptManager().ExecuteString("StopPuzzle()");
    Frames(5);
    ASSERT_EQ(game->GetCurModule(), nullptr) << Log();
    Store("Scp\\Menus2Interface.scp", "BROKEN = {\n");
    CInterface* under = game->GetCurInterface();
    game->GetScriptManager().ExecuteString("StartPuzzle('Menus')");
    Frames(5);
    EXPECT_EQ(game->GetCurInterface(), under);
    EXPECT_EQ(game->GetCurModule(), nullptr);
    EXPECT_FALSE(QuitPosted());
    EXPECT_EQ(Log().find(StartMenuFailed), std::string::npos) << Log();
}

} // namespace
