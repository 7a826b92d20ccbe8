// The screen module, dialogue, inventory, drag and ignored-item functions through the real
// host: modules by the game's factory, one ended by its own script and kept until that call
// has returned, the banks a dialogue line reports to, the inventory of the main interface,
// the drag of the current interface and the exact names of the ignored items.

#include "NotebookModule.h"
#include "ScriptCore.h"

#include "core/ui/Interface.h"
#include "script/ScriptManager.h"
#include "sound/SoundManagerEx.h"
#include "ui/widgets/VerticalSliderItem.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Cases = std::vector<std::pair<const char*, const char*>>;
using Strings = std::vector<std::string>;

// After StopPuzzleIm the script goes on, in a module the engine no longer has.
const char* const NotebookScript = R"lua(
NOTEBOOK = {}
function NOTEBOOK.Initialize() Note('notebook ' .. GetPuzzle()) end
function NOTEBOOK.Close()
  StopPuzzleIm()
  Note('closed, puzzle "' .. GetPuzzle() .. '"')
  return 1
end
function NOTEBOOK.UnInitialize() end
)lua";

// Hears its sound notifications.
const char* const ListenerScript = R"lua(
LISTENER = {}
function LISTENER.Initialize() end
function LISTENER.SoundNotify(name, a, b, n) Note('sound ' .. name .. ' ' .. a .. b .. ' ' .. n) end
)lua";

// An interface that refuses the world's silence, as the game's main interface does.
class RefusingInterface : public CInterface {
public:
    // The size is fixed here, so a test can declare one without arguments.
    RefusingInterface() : CInterface(1024, 768) {}
    // This answer is what makes PlayMultipleChoiceDialog return -1 while such an interface is the
    // current one.
    bool DisableWorldItems() override { return false; }
};

class Modules : public ScriptCore, public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(created) << TakeLog();
        // The factory has to be in place before a test calls StartPuzzle. It knows the name
        // 'Notebook' and not 'Atelier', which gives the tests a name of each kind.
        gameCore->makeModule = MakeNotebook;
        root.Write("Datas/CMN/CMN/Scp/Notebook.scp", NotebookScript);
        root.Write("Datas/CMN/CMN/Scp/Listener.scp", ListenerScript);
    }
    // A slider serves as a plain item with a name, and nothing here depends on its being one. It
    // is handed to the core, and the fixture never deletes it.
    CItem& CoreItem(const char* name)
    {
        auto* item = new CVerticalSliderItem;
        item->Init(name, 0.1f, 0.1f, 0.2f, 0.2f);
        core->CreateItem(item);
        return *item;
    }
    // The bodies run in the order given and in the same Lua state, so a later case may rely on
    // what an earlier one has done.
    void Check(const Cases& cases)
    {
        for (const auto& [body, expected] : cases)
            EXPECT_EQ(RunLua(body), expected) << body;
    }
};

TEST_F(Modules, AKnownModuleOpensAtTheNextFrameAndAnUnknownOneNever)
{
    // An unknown name and nil also give 0, so a script cannot learn from the result that no module
    // will open. Only the empty command queue shows it.
    Check({{"return StartPuzzle('Atelier')", "0"}, {"return StartPuzzle(nil)", "0"}});
    EXPECT_TRUE(core->GetCommands().empty());
    // The module is only queued at this point, which is why GetPuzzle still gives an empty name.
    Check({{"return StartPuzzle('Notebook')", "0"}, {"return GetPuzzle()", ""}});
    core->ServeCommands();
    // The note comes from the module's Initialize, so GetPuzzle already knows the module's name
    // while that function runs.
    EXPECT_EQ(g_calls.front(), "notebook Notebook");
    // Wrapping a call in select('#', ...) counts its results, so "0" means that PausePuzzle
    // returns nothing at all, not even nil. The unknown 'Atelier' leaves the running module in
    // place.
    Check({{"return GetPuzzle()", "Notebook"},
           {"return select('#', PausePuzzle())", "0"},
           {"return StartPuzzle('Atelier')", "0"},
           {"return GetPuzzle()", "Notebook"}});
    EXPECT_TRUE(core->IsModulePaused());
    RunLua("ResumePuzzle()");
    EXPECT_FALSE(core->IsModulePaused());
    // StopPuzzle marks the module and ends it with the queue.
    EXPECT_EQ(RunLua("return StopPuzzle()"), "0");
    // After StopPuzzle the module must still be there, marked as closing, until the queue is
    // served. The next line dereferences it, hence the ASSERT.
    ASSERT_NE(core->GetCurModule(), nullptr);
    EXPECT_TRUE(core->GetCurModule()->IsClosing());
    core->ServeCommands();
    EXPECT_EQ(core->GetCurModule(), nullptr);
}

TEST_F(Modules, AModuleEndedByItsOwnScriptGoesOnceThatCallHasReturned)
{
    RunLua("StartPuzzle('Notebook')");
    core->ServeCommands();
    ASSERT_NE(core->GetCurModule(), nullptr);
    // The handle is taken now because the module cannot be asked for it once Close has run.
    const std::uint32_t handle = core->GetCurModule()->GetScriptHandle();
    g_calls.clear();
    EXPECT_TRUE(Host().Notify(handle, "Close", ""));
    // The engine had let go of it before the script went on; it was deleted after.
    EXPECT_EQ(g_calls, (Strings{"closed, puzzle \"\"", "~Notebook"}));
    EXPECT_EQ(core->GetCurModule(), nullptr);
    // The script goes with its module, so the old handle no longer finds anything.
    EXPECT_EQ(Host().FindScript(handle), nullptr);
}

TEST_F(Modules, ADialogueLineNeedsAnInterfaceAndANegativeIdIsToldNotPlayed)
{
    CInterface listener(1024, 768);
    // The listener lives on the stack, so the core must be given another interface before this
    // test returns.
    ASSERT_TRUE(listener.Create("Scp\\Listener.scp"));
    ASSERT_NE(listener.GetSoundBank(), nullptr);
    core->SetCurInterface(&listener);
    // The bank's script hears it, and the interface's when it is another.
    listener.GetSoundBank()->SetNotifyScript(CScriptObject::NoScript);
    // With the bank's script set to none, only the interface's own script is left to hear the
    // line, and it notes the id -1 once.
    EXPECT_EQ(RunLua("return PlayDialog('Guard', 0, -1, 255, 255, 255)"), "0");
    EXPECT_EQ(g_calls, Strings{"sound -1 01 1"});
    g_calls.clear();
    listener.GetSoundBank()->SetNotifyScript(listener.GetScriptHandle());
    EXPECT_EQ(RunLua("return PlayDialog('Guard', 0, -25, 255, 255, 255)"), "0");
    // The bank and the interface now share one script, and it is still told once and not twice.
    EXPECT_EQ(g_calls, Strings{"sound -25 01 1"});
    core->SetCurInterface(nullptr);
    // Without an interface even the negative id is refused with -1, and nobody is told of it.
    Check({{"return PlayDialog('Guard', 0, -1, 255, 255, 255)", "-1"},
           {"return PlayDialog('Guard', 0, 12, 255, 255, 255)", "-1"},
           {"return PlayMultipleChoiceDialog('t', 1, 2, 3, 4, 5, 1, 2, 3, 4, 5, 6)", "-1"},
           {"return StopDialog()", "-1"}});
    core->SetCurInterface(core->GetMainInterface());
}

TEST_F(Modules, TheWorldIsSilencedOnlyByAnInterfaceThatAgrees)
{
    // The interface that is current at the start agrees, so the same call that is refused below
    // succeeds here.
    Check(
        {{"return PlayMultipleChoiceDialog('t', 1, 2, 3, 4, 5, 1, 2, 3, 4, 5, 6)", "0"}, {"return StopDialog()", "0"}});
    RefusingInterface refusing;
    core->SetCurInterface(&refusing);
    // StopDialog gives 0 even though the choice was refused and no dialogue had started under this
    // interface.
    Check({{"return PlayMultipleChoiceDialog('t', 1, 2, 3, 4, 5, 1, 2, 3, 4, 5, 6)", "-1"},
           {"return StopDialog()", "0"}});
    core->SetCurInterface(core->GetMainInterface());
}

TEST_F(Modules, TheInventoryTakesOnlyCoreItemsOfTheMainInterface)
{
    CItem& key = CoreItem("Key");
    // Names match in any capitals, and an item can be held only once, so the second add is
    // refused. Removing an item that is not known is an error too, not a silent success.
    Check({{"return AddInventoryItem('KEY')", "0"},
           {"return IsItemInInventory('key')", "1"},
           {"return AddInventoryItem('Key')", "-1"},
           {"return AddInventoryItem('Ghost')", "-1"},
           {"return AddInventoryItem(nil)", "-1"},
           {"return SupInventoryItem('Ghost')", "-1"},
           {"return SupInventoryItem('Key')", "0"},
           {"return IsItemInInventory('Key')", "0"}});
    EXPECT_FALSE(core->GetMainInterface()->HasItem(&key));
}

TEST_F(Modules, TheDragKeepsItsFirstItemAndIsComparedInAnyCapitals)
{
    CInterface screen(1024, 768);
    ASSERT_TRUE(screen.Create(""));
    core->SetCurInterface(&screen);
    CItem& lamp = CoreItem("Lamp");
    CoreItem("Rope");
    // Setting 'Rope' while the lamp is dragged gives 0 but changes nothing. The name comes back as
    // "Lamp", the item's own spelling, although the script wrote 'lamp'.
    Check({{"return HasDraggedItem()", "0"},
           {"return IsDraggedItem('Lamp')", "0"},
           {"return Show(GetDraggedItemName())", "nil"},
           {"return SetDraggedItem('lamp')", "0"},
           {"return SetDraggedItem('Rope')", "0"},
           {"return GetDraggedItemName()", "Lamp"},
           {"return IsDraggedItem('LAMP')", "1"},
           {"return IsDraggedItem('Rope')", "0"},
           {"return HasDraggedItem()", "1"},
           // Whatever name it is given.
           {"return RemDraggedItem('Rope')", "0"},
           {"return HasDraggedItem()", "0"},
           {"return SetDraggedItem('Rope')", "0"},
           {"return GetDraggedItemName()", "Rope"},
           // No such item lets go of the drag.
           {"return SetDraggedItem('Ghost')", "0"},
           {"return HasDraggedItem()", "0"}});
    // Being dragged and let go has not taken the lamp out of the core's items.
    EXPECT_EQ(core->FindCoreItem("Lamp"), &lamp);
    core->SetCurInterface(nullptr);
    // Without an interface, HasDraggedItem and IsDraggedItem give -1 and not 0, so a script that
    // tests only for 0 would misread it. The name is nil, and UndoDrag returns no value.
    Check({{"return SetDraggedItem('Lamp')", "-1"},
           {"return RemDraggedItem(nil)", "-1"},
           {"return IsDraggedItem('Lamp')", "-1"},
           {"return HasDraggedItem()", "-1"},
           {"return Show(GetDraggedItemName())", "nil"},
           {"return select('#', UndoDrag())", "0"}});
    // This comes before the end of the test, where screen is destroyed, so the core is not left
    // with a pointer to it.
    core->SetCurInterface(core->GetMainInterface());
}

TEST_F(Modules, IgnoredNamesAreExactAndHeldOnceAndTheFocusResetWaitsForTheScene)
{
    // 'Lamp' is added twice and removed once, and is then gone, which shows that a repeated name
    // is not counted. Removing an unknown name does no harm, and nil is simply not ignored.
    Check({{"AddIgnoredItem('Lamp') AddIgnoredItem('Lamp') return IsIgnoredItem('Lamp')", "1"},
           {"return IsIgnoredItem('lamp')", "0"},
           {"RemoveIgnoredItem('Lamp') return IsIgnoredItem('Lamp')", "0"},
           {"RemoveIgnoredItem('Ghost') return IsIgnoredItem('Ghost')", "0"},
           {"AddIgnoredItem('Rope') ResetIgnoredItemsList() return IsIgnoredItem('Rope')", "0"},
           {"return IsIgnoredItem(nil)", "0"}});
    EXPECT_FALSE(core->IsFocusReset());
    EXPECT_EQ(RunLua("return select('#', ResetFocus())"), "0");
    // ResetFocus only raises this flag. No scene has run in this test, so it is still set.
    EXPECT_TRUE(core->IsFocusReset());
}

} // namespace
