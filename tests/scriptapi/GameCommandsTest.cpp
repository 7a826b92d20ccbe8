// Game control: commands to the game and the interface, the queued core commands and their
// order, the re-initialisation's steps, scripts run without owner, transitions, the frame
// counters and the input flags.

#include "ScriptCore.h"

#include "core/CoreCommand.h"
#include "core/ExpectGameExited.h"
#include "items/TicManager.h"
#include "support/FontconfigLeak.h"
#include "support/TicEntity.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

// An item the main interface can hold as dragged.
class DraggedItem : public CItem {
public:
    explicit DraggedItem(const char* name) : CItem(ItemSprite) { Init(name, 0, 0, 0.1f, 0.1f); }
};

// A queued core command reduced to its type and its text arguments. The defaulted equality lets a
// test compare the whole queue, order included, with one expected vector.
struct Queued {
    std::uint32_t type;
    std::vector<std::string> args;
    bool operator==(const Queued&) const = default;
};

class GameCommands : public ScriptCore, public testing::Test {
protected:
    // A failed assertion here keeps the test's body from running, so no test has to check the core
    // again; the log taken at that moment is printed as the reason.
    void SetUp() override { ASSERT_TRUE(created) << TakeLog(); }
    // The clock function belongs to the class CCore and not to one core, so a clock set by one
    // test would otherwise carry over into the next.
    void TearDown() override { CCore::SetClockFunction(nullptr); }

    // Copies the commands in queue order without serving them, so a test can look at the queue as
    // often as it likes.
    std::vector<Queued> Commands() const
    {
        std::vector<Queued> queued;
        for (const CCoreCommand& command : core->GetCommands())
            queued.push_back({command.type, command.args});
        return queued;
    }
    // Swaps the shared record with an empty vector, so each call returns only what was recorded
    // since the one before. A test that doesn't take the calls of a script finds them mixed into
    // its next comparison.
    Calls TakeCalls()
    {
        Calls taken;
        taken.swap(g_calls);
        return taken;
    }
};

TEST_F(GameCommands, CommandsGoToTheGameAndToTheCurrentInterface)
{
    struct Case {
        const char* body;
        const char* expected;
        Calls calls;
    };
    // No reply is set yet, so even a command that arrives returns nil to the script. A nil
    // argument is accepted and recorded as "(null)", while a missing argument is refused as a Lua
    // error before anything is recorded.
    const Case cases[] = {
        {"return SendCommand('Save', '3')", "nil", {"OnCommand Save 3"}},
        {"return SendCommand('Save', nil)", "nil", {"OnCommand Save (null)"}},
        {"return SendCommandInterface('Show', 'Map')", "nil", {"Interface::OnCommand Show Map"}},
        {"return SendCommand('Save')", "error: error in function 'SendCommand'.", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RunLua(c.body), c.expected) << c.body;
        EXPECT_EQ(TakeCalls(), c.calls) << c.body;
    }
    gameCore->commandReply = "done";
    ui->commandReply = "shown";
    EXPECT_EQ(RunLua("return SendCommand('Save', '3')"), "done");
    EXPECT_EQ(RunLua("return SendCommandInterface('Show', 'Map')"), "shown");
    // Without a current interface the command reaches nobody: the script gets nil although the
    // interface object still has its reply "shown", and nothing is recorded.
    core->SetCurInterface(nullptr);
    // Drops the calls of the two commands answered above, so that the empty list expected below
    // speaks for the last script alone.
    TakeCalls();
    EXPECT_EQ(RunLua("return SendCommandInterface('Show', 'Map')"), "nil");
    EXPECT_EQ(TakeCalls(), Calls{});
    core->SetCurInterface(ui);
}

// The level commands are queued for the next frame, in the order the script posts them.
TEST_F(GameCommands, LevelCommandsAreQueuedInOrder)
{
    // Each function returns 0 and the five results are joined to "00000". Lua evaluates the
    // operands from left to right, so the written order is the order of posting. The fourfold
    // backslash is two for Lua, which reads them as one.
    EXPECT_EQ(RunLua("return LoadLevel('Lvl\\\\a.lvl') .. SetStateLevel('A', 'Hall', 'Door', 'V') .. "
                     "SetStateLevel('A', 'Attic', 'Roof', nil) .. DestroyLevel('A') .. DestroyAllLevel()"),
              "00000");
    // A selection carries four texts. The nil given as the fourth text of the second selection
    // arrives as an empty string, so the argument count stays the same.
    EXPECT_EQ(Commands(), (std::vector<Queued>{{CCoreCommand::LoadLevel, {"Lvl\\a.lvl"}},
                                               {CCoreCommand::SetCurLevel, {"A", "Hall", "Door", "V"}},
                                               {CCoreCommand::SetCurLevel, {"A", "Attic", "Roof", ""}},
                                               {CCoreCommand::DestroyLevel, {"A"}},
                                               {CCoreCommand::DestroyAllLevel, {}}}));
    // The interface hears of the isolated zones before each selection is queued.
    EXPECT_EQ(TakeCalls(),
              (Calls{"Interface::OnCommand SetHandleIsolatedZone 1", "Interface::OnCommand SetHandleIsolatedZone 1"}));
    // The current level stays until the queue is served.
    EXPECT_EQ(RunLua("return GetCurLevelName()"), "nil");
}

TEST_F(GameCommands, RefusedLevelCommandsQueueNothing)
{
    struct Case {
        const char* body;
        const char* expected;
        Calls calls;
    };
    // The refusals differ. A nil name gives -1 to LoadLevel and DestroyLevel, but SetStateLevel
    // without a level still returns 0 and still tells the interface, and only the queue shows that
    // nothing was selected. A wrong number of arguments is a Lua error and has no effect at all.
    const Case cases[] = {
        {"return DestroyAllLevelIm()", "-1", {}},
        {"return LoadLevel(nil)", "-1", {}},
        {"return DestroyLevel(nil)", "-1", {}},
        {"return SetStateLevel(nil, 'Hall', 'Door', 'V')", "0", {"Interface::OnCommand SetHandleIsolatedZone 1"}},
        {"return SetStateLevel('A', 'Hall', 'Door')", "error: error in function 'SetStateLevel'.", {}},
        {"return LoadLevel('a', 'b')", "error: error in function 'LoadLevel'.", {}},
        {"return DestroyAllLevel(1)", "error: error in function 'DestroyAllLevel'.", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RunLua(c.body), c.expected) << c.body;
        EXPECT_EQ(TakeCalls(), c.calls) << c.body;
        // The queue is never served in this test, so a command posted by one case would stay and
        // fail the later ones too.
        EXPECT_TRUE(core->GetCommands().empty()) << c.body;
    }
}

// A listed object would be dragged into the next level, so LoadLevel ends its drag.
TEST_F(GameCommands, LoadLevelUndoesTheDragOfAListedObject)
{
    CScriptGameTables tables;
    // The list has eight names; a list of one is refused, as TheGameTablesKeepTheirSizes shows.
    tables.dragObjects = {"Clef", "Lampe", "Corde", "Carte", "Pelle", "Torche", "Bague", "Livre"};
    ASSERT_TRUE(CScriptFunction::SetGameTables(tables));
    DraggedItem key("CLEF");
    DraggedItem coin("Piece");
    struct Case {
        CItem* dragged;
        Calls calls;
    };
    // The item "CLEF" matches the listed "Clef", so capitals don't count. "Piece" is not listed,
    // and null stands for no drag. LoadLevel returns 0 and posts its command in each case, whether
    // a drag was undone or not.
    const Case cases[] = {
        {&key, {"UndoDrag"}},
        {&coin, {}},
        {nullptr, {}},
    };
    for (const Case& c : cases) {
        ui->dragged = c.dragged;
        EXPECT_EQ(RunLua("return LoadLevel('Lvl\\\\b.lvl')"), "0");
        EXPECT_EQ(TakeCalls(), c.calls);
    }
    // One command for each of the three cases: the same level asked for again is queued again, not
    // merged with the first.
    EXPECT_EQ(core->GetCommands().size(), 3u);

    // Without the game's tables no drag is undone.
    ASSERT_TRUE(CScriptFunction::SetGameTables({}));
    // The same item had its drag undone in the first case, so the missing call now comes from the
    // empty list alone.
    ui->dragged = &key;
    EXPECT_EQ(RunLua("return LoadLevel('Lvl\\\\b.lvl')"), "0");
    EXPECT_EQ(TakeCalls(), Calls{});
    // The interface holds only a plain pointer, and the item is a local that ends with this test's
    // body, before the fixture does.
    ui->dragged = nullptr;
}

TEST_F(GameCommands, TheGameTablesKeepTheirSizes)
{
    CScriptGameTables shortList;
    shortList.dragObjects = {"Clef"};
    EXPECT_FALSE(CScriptFunction::SetGameTables(shortList));
    CScriptGameTables groups;
    // Five groups are one short, so the set is refused until the sixth, of two names, is added.
    // The accepted sizes are then 3, 3, 1, 1, 1 and 2, eleven names in all.
    groups.levelGroups = {{"a", "b", "c"}, {"d", "e", "f"}, {"g"}, {"h"}, {"i"}};
    EXPECT_FALSE(CScriptFunction::SetGameTables(groups));
    groups.levelGroups.push_back({"j", "k"});
    EXPECT_TRUE(CScriptFunction::SetGameTables(groups));
    // The number of groups alone is not enough: with two names instead of three in the first group
    // the set is refused again.
    groups.levelGroups[0].pop_back();
    EXPECT_FALSE(CScriptFunction::SetGameTables(groups));
    EXPECT_EQ(CScriptFunction::GetGameTables().levelGroups.size(), 6u);
    // Three refusals, three messages; the accepted call adds none.
    EXPECT_EQ(TakeLog(), "Erreur ( CScriptFunction \\ SetGameTables ) : Erreur tailles des tables du jeu !\n"
                         "Erreur ( CScriptFunction \\ SetGameTables ) : Erreur tailles des tables du jeu !\n"
                         "Erreur ( CScriptFunction \\ SetGameTables ) : Erreur tailles des tables du jeu !\n");
}

// Reload, the save manager's table, the global script again, the idle animations, the
// game's reset hook: in this order, and no further once the reload or the script fails.
TEST_F(GameCommands, ReInitGameRunsItsStepsInOrder)
{
    CSaveManager& saves = *core->GetSaveManager();
    // AddVariableSav returns true for a new name and false for one already in the table. The test
    // uses this to find out whether the table was emptied.
    ASSERT_TRUE(saves.AddVariableSav("Score", 1));
    TicEntity guard("Spw\\GUAR.spw", {"idle"});
    TicEntity dog("Spw\\GUyD2.spw", {"idle"}, {"bark"});
    guard.AddTic("D-bark", "idle", 100, 0);
    guard.item.PlayAnim("idle", -1, true);
    dog.item.PlayAnim("idle", -1, true);
    CTicManager& tics = CTicManager::Shared();
    ASSERT_TRUE(tics.TryStartTic(&guard.item, 100, {&guard.item, &dog.item}, CScriptObject::NoScript));
    // The table must hold an entry here, or finding it empty after ReInitGame would prove nothing.
    ASSERT_EQ(tics.GetTable().size(), 1u);
    EXPECT_EQ(RunLua("return ReInitGame()"), "0");
    EXPECT_EQ(TakeCalls(), (Calls{"Create ", "global script", "OnResetGame"}));
    EXPECT_TRUE(saves.AddVariableSav("Score", 1)); // the table was emptied
    EXPECT_TRUE(tics.GetTable().empty());
    // One run was counted before ReInitGame and this is the second. That the count goes on shows
    // that the script globals survive the re-initialisation.
    EXPECT_EQ(RunLua("return GlobalRuns"), "2");

    struct Case {
        const char* name;
        bool reloads;
        bool globalRuns;
        Calls calls;
    };
    // The reload is tried first, so "Create " is recorded in both cases, and neither gets as far
    // as OnResetGame.
    const Case cases[] = {
        {"reload fails", false, true, {"Create "}},
        {"global script fails", true, false, {"Create "}},
    };
    for (const Case& c : cases) {
        ui->create = c.reloads;
        // This global decides whether the global script fails. It stays set between scripts, so
        // each case has to write it, even if only to nil.
        RunLua(c.globalRuns ? "FailGlobal = nil" : "FailGlobal = 1");
        // The name must already be saved before each case. The successful check above put it there
        // for the first case, and the failed reload of the first case leaves it there for the
        // second.
        ASSERT_FALSE(saves.AddVariableSav("Score", 1));
        EXPECT_EQ(RunLua("return ReInitGame()"), "-1") << c.name;
        EXPECT_EQ(TakeCalls(), c.calls) << c.name;
        // The save table is emptied only past the reload.
        EXPECT_EQ(saves.AddVariableSav("Score", 1), c.reloads) << c.name;
        ui->create = true;
    }
    // The failed reload never reaches the global script, while the failing script has counted its
    // run before it fails: 2 + 0 + 1 = 3.
    EXPECT_EQ(RunLua("return GlobalRuns"), "3");
    TakeLog();
}

// A script without owner, loaded by the host's own roads and kept.
TEST_F(GameCommands, ExecuteScriptLoadsAndInitialisesAScriptThatStays)
{
    // The note written by Initialize shows that TOOL.this is already set, with the type CScript,
    // when the function runs.
    root.Write("Datas/CMN/CMN/Scp/Tool.scp", "TOOL = {}\nfunction TOOL.Initialize() Note('tool ' .. "
                                             "tolua.type(TOOL.this)) end\n");
    EXPECT_EQ(RunLua("return ExecuteScript('Scp\\\\Tool.scp')"), "0");
    EXPECT_EQ(TakeCalls(), Calls{"tool CScript"});
    EXPECT_EQ(RunLua("return SetFPS(TOOL.this, 'Guard', 25)"), "-1"); // it has no owner
    EXPECT_EQ(RunLua("return ExecuteScript('Scp\\\\Absent.scp')"), "-1");
    EXPECT_EQ(RunLua("return ExecuteScript('..\\\\..\\\\Bin\\\\config.ini')"), "-1");
    EXPECT_EQ(RunLua("return ExecuteScript(nil)"), "-1");
    // None of the refused calls above made a script write a note.
    EXPECT_EQ(TakeCalls(), Calls{});
    // The failed loads in between have not touched the script kept from the first call.
    EXPECT_EQ(RunLua("return tolua.type(TOOL.this)"), "CScript");
    TakeLog();
}

TEST_F(GameCommands, TransitionsComeFromTheGamesFactory)
{
    struct Case {
        const char* body;
        const char* expected;
        Calls calls;
    };
    // The cases share one state and depend on their order. At first there is no transition, so
    // SetStateTransition(1) returns 0 without a call. Number 1 then creates one for the next three
    // cases, and only state 1 enables it: 257 disables, so the number is not cut to its low byte,
    // which would be 1. Number 7 yields none, and the earlier transition no longer runs.
    const Case cases[] = {
        {"return IsTransitionRunning()", "0", {}},
        {"return SetStateTransition(1)", "0", {}},
        {"StartTransition(1) return IsTransitionRunning()", "1", {"CreateTransition 1", "Fader::Reset"}},
        {"return SetStateTransition(1)", "0", {"Fader::SetEnabled 1"}},
        {"return SetStateTransition(2)", "0", {"Fader::SetEnabled 0"}},
        {"return SetStateTransition(257)", "0", {"Fader::SetEnabled 0"}},
        {"StartTransition(7) return IsTransitionRunning()", "0", {"CreateTransition 7"}},
        {"return StartTransition()", "error: error in function 'StartTransition'.", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RunLua(c.body), c.expected) << c.body;
        EXPECT_EQ(TakeCalls(), c.calls) << c.body;
    }
}

TEST_F(GameCommands, FrameCountersTimeAndInputFlags)
{
    EXPECT_EQ(RunLua("SkipFlips(2) return 0"), "0");
    EXPECT_EQ(core->GetFramesToSkip(), 2u);
    EXPECT_EQ(RunLua("SkipFlips(-1) return 0"), "0");
    // The -1 wraps to the largest unsigned 32-bit number. It replaces the 2 set before; added to
    // it, the result would be 1.
    EXPECT_EQ(core->GetFramesToSkip(), 4294967295u);

    // A fixed clock gives the script and the host the same time although they ask one after the
    // other. The value is large enough to pass 2^31, where a signed push would turn negative.
    CCore::SetClockFunction([] { return 4000000.25; });
    EXPECT_EQ(RunLua("return GetTime()"), std::to_string(core->GetGameTime()));
    EXPECT_GT(core->GetGameTime(), 2147483648u); // pushed unsigned

    core->GetMouseButtons() = CMouseButtons{true, true, true};
    core->GetPreviousMouseButtons() = CMouseButtons{true, false, true};
    EXPECT_EQ(RunLua("ClearInputEvent() return 0"), "0");
    // Only the current buttons are released; the previous state keeps what it held.
    const CMouseButtons& now = core->GetMouseButtons();
    EXPECT_FALSE(now.left || now.right || now.middle);
    EXPECT_TRUE(core->GetPreviousMouseButtons().left);
    EXPECT_TRUE(core->GetPreviousMouseButtons().middle);
}

// The window gets its own procedure back and the quit message ends the program's loop.
TEST_F(GameCommands, ExitGamePostsTheQuitMessage)
{
    // Read before the script runs, so that the check afterwards does not depend on what the core
    // still holds once the game has exited.
    HWND window = core->GetWindowHandle();
    EXPECT_EQ(RunLua("ExitGame() return 0"), "0");
    ExpectGameExited(window);
}

} // namespace
