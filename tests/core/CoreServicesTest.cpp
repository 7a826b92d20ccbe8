/*
 * Checks the services of the core that need no running game: its list of items, the ignored names,
 * random numbers, transitions, the mask, the print manager, the menu screen and the exit.
 * Recording doubles write their calls into the shared list g_calls, and the tests compare its
 * exact order or look for single entries. The switches in g_services make an allocation, a
 * creation or a file read behave differently, so a test that changes them sets them back before
 * its next successful step. Tests that need a fully created core first write their files or
 * settings, then call folder.Create and work on *folder.core.
 */
#include "ExpectGameExited.h"
#include "ServiceDoubles.h"

#include "platform/win32/Random.h"
#include "platform/win32/Window.h"

#include <gtest/gtest.h>
#include <lua.hpp>
#include <tolua++.h>

#include <algorithm>
#include <limits>

namespace {

// Looks for one entry anywhere in the record, for calls such as Destroy whose other entries a test
// does not list.
bool Called(const std::string& call) { return std::find(g_calls.begin(), g_calls.end(), call) != g_calls.end(); }

class CoreServicesTest : public testing::Test {
protected:
    // The fixture's members, the core among them, already exist when this runs; the doubles are in
    // place before the test body starts.
    void SetUp() override { FillServiceSlots(); }

    // A named sprite widget, as a script function hands it to the core.
    static CItem* Widget(const char* name)
    {
        // The test does not delete the widget: once it is given to CreateItem, the core deletes it
        // in DestroyItem, DestroyItemByName or Destroy.
        auto* item = new RecordingSprItem;
        item->Init(name, 0, 0, 0, 0);
        return item;
    }

    // The folder has to be declared before the core, because members are initialised in this order
    // and the next line calls MakeCore on it.
    CoreFolder folder;
    TestCore& core = folder.MakeCore();
};

TEST_F(CoreServicesTest, CoreItemsAreFoundInAnyCapitalsAndDestroyedByTheirExactName)
{
    CItem* first = Widget("Bouton");
    CItem* twin = Widget("BOUTON");
    ASSERT_TRUE(core.CreateItem(first));
    ASSERT_TRUE(core.CreateItem(twin));
    // A null is accepted and takes a place in the list, which then has 3 entries. Destroying the
    // twin leaves 2, and destroying the first leaves 1, the null itself; the sizes checked below
    // count it.
    ASSERT_TRUE(core.CreateItem(nullptr));

    struct Case {
        const char* name;
        CItem* found;
    };
    // The search ignores capitals and takes the earliest match, so even "BOUTON", the twin's exact
    // name, finds the first widget. The beginning of a name and an empty name find nothing.
    const Case finds[] = {{"Bouton", first}, {"bouton", first}, {"BOUTON", first}, {"Bout", nullptr}, {"", nullptr}};
    for (const Case& c : finds) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(core.FindCoreItem(c.name), c.found);
        EXPECT_EQ(core.FindItem(c.name), c.found);
    }

    // Destroying compares capitals, unlike finding: "bouton" matches neither widget, and "BOUTON"
    // passes over the first one and takes the twin.
    EXPECT_FALSE(core.DestroyItemByName("bouton"));
    EXPECT_TRUE(g_calls.empty());
    EXPECT_TRUE(core.DestroyItemByName("BOUTON"));
    EXPECT_EQ(g_calls, std::vector<std::string>{"~Spr BOUTON"});
    EXPECT_EQ(core.FindCoreItem("bouton"), first);

    // A pointer outside the list is neither deleted nor removed.
    RecordingSprItem stranger;
    // The stranger lives on the stack, so a delete by the core would be an error in itself, apart
    // from the false answer expected here.
    EXPECT_FALSE(core.DestroyItem(&stranger));
    EXPECT_EQ(core.GetCoreItems().size(), 2u);
    EXPECT_TRUE(core.DestroyItem(first));
    EXPECT_EQ(core.FindCoreItem("Bouton"), nullptr);
    EXPECT_EQ(core.GetCoreItems().size(), 1u);
}

TEST_F(CoreServicesTest, ReleaseAndRefreshReachEveryItemAndShutdownDeletesThem)
{
    core.CreateItem(Widget("A"));
    // The null stands between two real items, so each walk over the list has to step over it and
    // still reach B.
    core.CreateItem(nullptr);
    core.CreateItem(Widget("B"));
    core.ReleaseItems();
    core.RefreshItems();
    core.Destroy();
    EXPECT_EQ(g_calls,
              (std::vector<std::string>{"Release A", "Release B", "Refresh A", "Refresh B", "~Spr A", "~Spr B"}));
    EXPECT_TRUE(core.GetCoreItems().empty());
}

TEST_F(CoreServicesTest, IgnoredNamesCompareExactlyAndLeaveTheRebuildFlag)
{
    struct Step {
        bool add;
        const char* name;
        bool ignoredAfter;
    };
    // Porte is added twice, yet a single removal in the fourth step is enough. The third step has
    // the wrong capitals and changes nothing, and the fifth removes a name that is already gone
    // without harm.
    const Step steps[] = {
        {true, "Porte", true},   {true, "Porte", true},   {false, "porte", true},
        {false, "Porte", false}, {false, "Porte", false},
    };
    for (const Step& s : steps) {
        if (s.add)
            core.AddIgnoredItem(s.name);
        else
            core.RemoveIgnoredItem(s.name);
        EXPECT_EQ(core.IsIgnoredItem("Porte"), s.ignoredAfter);
        EXPECT_FALSE(core.IsIgnoredItem("PORTE"));
    }
    // With no scene current no change concerns it; a reset leaves the flag as it is.
    EXPECT_FALSE(core.AreSceneItemsChanged());
    core.AddIgnoredItem("Porte");
    core.AddIgnoredItem("Fenetre");
    // The flag is raised by hand, so a reset that cleared it would show in the last check.
    core.SetSceneItemsChanged(true);
    core.ResetIgnoredItemsList();
    EXPECT_FALSE(core.IsIgnoredItem("Porte"));
    EXPECT_FALSE(core.IsIgnoredItem("Fenetre"));
    EXPECT_TRUE(core.AreSceneItemsChanged());
}

TEST_F(CoreServicesTest, RandomScalesTheFifteenBitSourceAndTruncates)
{
    // The results fit n * drawn / 32767 cut towards zero: 16384 with n = 10 gives 5.0002, so 5;
    // 16383 gives 4.9998, so 4; and 16384 with n = -10 gives -5. The largest draw, 32767, gives n
    // itself, so n belongs to the range.
    struct Case {
        int drawn, n, result;
    };
    constexpr int Most = std::numeric_limits<int>::max();
    constexpr int Least = std::numeric_limits<int>::min();
    // The float of the largest n rounds past the int range: the result stays n.
    const Case cases[] = {
        {0, 10, 0},       {32767, 10, 10},     {32766, 10, 9}, {16384, 10, 5},        {16383, 10, 4},
        {32767, 0, 0},    {0, 0, 0},           {32767, 1, 1},  {32766, 1, 0},         {32767, -10, -10},
        {16384, -10, -5}, {32767, Most, Most}, {0, Most, 0},   {32767, Least, Least},
    };
    // Being static, the number can be read by the lambda without a capture, and only a lambda
    // without captures converts to a plain function pointer.
    static int drawn = 0;
    const CCore::RandomFunction previous = CCore::SetRandomFunction([] { return drawn; });
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.drawn << " " << c.n);
        drawn = c.drawn;
        EXPECT_EQ(core.Random(c.n), c.result);
    }
    // The random source is shared by all cores, so it is put back before the run time's own
    // numbers are tried and before another test runs.
    CCore::SetRandomFunction(previous);
    EXPECT_EQ(previous, &Crt::rand);
    // The run time's 15-bit numbers keep every draw within 0 to n.
    Crt::srand(1);
    for (int i = 0; i < 1000; ++i) {
        const int value = core.Random(6);
        EXPECT_GE(value, 0);
        EXPECT_LE(value, 6);
    }
}

TEST_F(CoreServicesTest, StopVideoRequestAndCenteredViewFollowTheirFlags)
{
    EXPECT_FALSE(core.IsVideoStopRequested());
    core.StopVideoRequest();
    EXPECT_TRUE(core.IsVideoStopRequested());
    for (const char* allowed : {"1", "0"}) {
        SCOPED_TRACE(allowed);
        // The setting is written before Create, and the core shows its effect afterwards.
        folder.Set("bCenterMouse", allowed);
        ASSERT_TRUE(folder.Create());
        CCore& created = *folder.core;
        created.CenterView(true);
        // Asking for the centred view works only where the setting is "1"; turning it off works
        // with both settings.
        EXPECT_EQ(created.IsCenteredView(), allowed[0] == '1');
        created.CenterView(false);
        EXPECT_FALSE(created.IsCenteredView());
        // The next pass needs a core on which Create has not run yet; the reference created is not
        // used after this.
        folder.MakeCore();
    }
}

// ---------------------------------------------------------------------------------------
// Transitions
// ---------------------------------------------------------------------------------------

class CoreTransitionTest : public testing::Test {
protected:
    void SetUp() override
    {
        // This core is made by hand instead of by MakeCore, so both places that hold it, the
        // static instance and folder.core, have to be set here.
        FillServiceSlots();
        core = new TransitionCore(folder.ProgramFolder());
        CCore::SetInstance(core);
        folder.core = core;
    }
    CoreFolder folder;
    TransitionCore* core = nullptr;
};

TEST_F(CoreTransitionTest, StartReplacesTheRunningOneWithoutStoppingIt)
{
    core->StartTransition(0);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"CreateTransition 0", "Fader 0 Reset"}));
    EXPECT_TRUE(core->IsTransitionRunning());
    EXPECT_TRUE(core->IsWorldUpdateDuringTransition());

    g_calls.clear();
    // Starting a transition raises the flag. It is cleared here so that the second start can be
    // seen to raise it again.
    core->ClearWorldUpdateDuringTransition();
    core->StartTransition(1);
    // The record has nothing from fader 0: the replaced transition is dropped without being told.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"CreateTransition 1", "Fader 1 Reset"}));
    EXPECT_EQ(core->GetTransition(), &core->faders[1]);
    EXPECT_TRUE(core->IsWorldUpdateDuringTransition());

    // A factory answering null drops the running one and leaves the flag as it was.
    for (bool flag : {true, false}) {
        // Transition 2 runs with the flag raised, and the second pass lowers it again. The refused
        // number 7 is thus tried with both values.
        core->StartTransition(2);
        if (!flag)
            core->ClearWorldUpdateDuringTransition();
        g_calls.clear();
        core->StartTransition(7);
        EXPECT_EQ(g_calls, std::vector<std::string>{"CreateTransition 7"});
        EXPECT_FALSE(core->IsTransitionRunning());
        EXPECT_EQ(core->IsWorldUpdateDuringTransition(), flag);
    }
}

TEST_F(CoreTransitionTest, StateAndTheEndReachTheRunningOneOnly)
{
    // With nothing running the state is still accepted with true, but no fader hears of it.
    EXPECT_TRUE(core->SetStateTransition(1));
    core->EndTransitionNow();
    EXPECT_TRUE(g_calls.empty());

    core->StartTransition(0);
    g_calls.clear();
    EXPECT_TRUE(core->SetStateTransition(0));
    core->EndTransitionNow();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Fader 0 SetEnabled 0", "Fader 0 Start", "Stopped 0"}));
    EXPECT_FALSE(core->IsTransitionRunning());
    // Ending lowers the flag, whereas a start that the factory refuses leaves it alone.
    EXPECT_FALSE(core->IsWorldUpdateDuringTransition());
}

// ---------------------------------------------------------------------------------------
// The mask, the print manager and the menu screen
// ---------------------------------------------------------------------------------------

TEST_F(CoreServicesTest, MaskIsMadeInPlaceOfTheOldOneAndAFailedOneStaysUntilDestroyed)
{
    ASSERT_TRUE(folder.Create());
    CCore& created = *folder.core;
    folder.root.Write("Datas/CMN/CMN/Tga/Mask.tga", "picture");
    // The double reads the picture only with this switch on; the file written above is there for
    // it.
    g_services.readFiles = true;
    g_calls.clear();
    ASSERT_TRUE(created.CreateMask("Tga\\Mask.tga"));
    EXPECT_EQ(g_calls, std::vector<std::string>{"Tga::Create Mask Tga\\Mask.tga surface 0 0 FFFF00FF"});
    CTgaItemBase* first = created.GetMask();
    ASSERT_NE(first, nullptr);

    struct Case {
        const char* file;
        ServiceSwitches switches;
        bool made;
        // Whether a widget is the mask afterwards.
        bool kept;
        const char* line;
    };
    // In the first case no widget can be allocated, so no mask is left. In the second its creation
    // fails: the answer is false, yet the widget stays as the mask. The last two count as made
    // although their pictures cannot be read, and the refused name is still logged.
    const Case cases[] = {
        {"Tga\\Mask.tga", {true, false, true}, false, false, "Erreur( CCore \\ CreateMask ) : Erreur allocation tga !"},
        {"Tga\\Mask.tga", {false, true, true}, false, true, "Erreur( CCore \\ CreateMask ) : Erreur creation tga !"},
        // A picture that cannot be read is the widget's checkerboard: the mask is made.
        {"Tga\\Missing.tga", {false, false, true}, true, true, nullptr},
        {"..\\..\\Bin\\config.ini", {false, false, true}, true, true, "Nom de fichier refuse"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Each pass starts with a good mask, made before the switches change, so the Reset and the
        // one deletion recorded afterwards belong to that old mask.
        ASSERT_TRUE(created.CreateMask("Tga\\Mask.tga"));
        g_services = c.switches;
        g_calls.clear();
        folder.TakeLog();
        EXPECT_EQ(created.CreateMask(c.file), c.made);
        EXPECT_EQ(created.GetMask() != nullptr, c.kept);
        EXPECT_EQ(g_calls.front(), "Tga::Reset");
        // The old mask goes first; the new widget, made or not, stays.
        EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "~Tga Mask"), 1);
        const std::string log = folder.TakeLog();
        if (c.line)
            EXPECT_NE(log.find(c.line), std::string::npos) << log;
        else
            EXPECT_EQ(log.find("CreateMask"), std::string::npos) << log;
        // The switches go back to normal here, before the continue, because the next pass has to
        // make its good mask again.
        g_services = {false, false, true};
        if (!c.kept)
            continue;
        g_calls.clear();
        created.DestroyMask();
        EXPECT_EQ(g_calls, (std::vector<std::string>{"Tga::Reset", "~Tga Mask"}));
        EXPECT_EQ(created.GetMask(), nullptr);
    }
    // Destroy is given a mask that still exists, to show that shutdown resets and deletes it as
    // DestroyMask does.
    ASSERT_TRUE(created.CreateMask("Tga\\Mask.tga"));
    g_calls.clear();
    created.Destroy();
    EXPECT_TRUE(Called("Tga::Reset"));
    EXPECT_TRUE(Called("~Tga Mask"));
    EXPECT_EQ(created.GetMask(), nullptr);
}

TEST_F(CoreServicesTest, PrintManagerIsMadeAfreshAndReset)
{
    ASSERT_TRUE(core.BuildPrintManager());
    ASSERT_TRUE(core.BuildPrintManager());
    // Each build ends by calling Release on the new manager, and the second build deletes the old
    // one before that. The first entry is therefore the first build's, and the other two are the
    // second's.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"PrintManager::Release", "~PrintManager", "PrintManager::Release"}));
    g_calls.clear();
    g_services.failAllocation = true;
    EXPECT_FALSE(core.BuildPrintManager());
    // The old manager is deleted before the new one is allocated, so a failed build leaves none at
    // all.
    EXPECT_EQ(g_calls, std::vector<std::string>{"~PrintManager"});
    EXPECT_EQ(core.GetPrintManager(), nullptr);
    g_services.failAllocation = false;
    ASSERT_TRUE(core.BuildPrintManager());
    g_calls.clear();
    core.Destroy();
    EXPECT_TRUE(Called("~PrintManager"));
    EXPECT_EQ(core.GetPrintManager(), nullptr);
}

TEST_F(CoreServicesTest, MenuScreenIsCreatedWithItsScriptAndDeletedWhenThatFails)
{
    folder.root.Write("Datas/CMN/CMN/Scp/BUILDMENU.scp",
                      "BUILDMENU = {}\nfunction BUILDMENU.Initialize() MenuInitialized = 1 end\n");
    ASSERT_TRUE(folder.Create());
    CCore& created = *folder.core;
    lua_State* lua = created.GetScriptManager().GetLuaState();
    // The scripts' "this" is of the binding's type, which the program registers.
    tolua_usertype(lua, "CScript");

    g_services.failCreate = true;
    g_calls.clear();
    EXPECT_FALSE(created.BuildMenuScreen());
    // A menu whose Create fails is deleted by the core, which keeps no pointer to it.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Menu::Create Menu scp\\BUILDMENU.scp [] 100.000000", "~Menu"}));
    EXPECT_EQ(created.GetMenuScreen(), nullptr);
    g_services.failCreate = false;
    g_services.failAllocation = true;
    EXPECT_FALSE(created.BuildMenuScreen());
    g_services.failAllocation = false;

    ASSERT_TRUE(created.BuildMenuScreen());
    ASSERT_NE(created.GetMenuScreen(), nullptr);
    // The script's Initialize sets this global. Had it not run, the value would be nil, which
    // lua_tonumber reads as 0.
    lua_getglobal(lua, "MenuInitialized");
    EXPECT_EQ(lua_tonumber(lua, -1), 1);
    // The value read is popped so that the Lua stack is as high as before.
    lua_pop(lua, 1);

    EXPECT_FALSE(created.GetMenuScreen()->IsClosing());
    // The request only marks the screen as closing; the screen stays until Destroy deletes it.
    created.RequestMenuScreenEnd();
    EXPECT_TRUE(created.GetMenuScreen()->IsClosing());
    g_calls.clear();
    created.Destroy();
    EXPECT_EQ(created.GetMenuScreen(), nullptr);
    EXPECT_TRUE(Called("~Menu"));
}

TEST_F(CoreServicesTest, SetMenuScreenTakesTheGivenOneAndEndingNeedsOne)
{
    // Without a menu screen the request has to pass without effect.
    core.RequestMenuScreenEnd();
    auto* menu = new RecordingMenu;
    core.SetMenuScreen(menu);
    EXPECT_EQ(core.GetMenuScreen(), menu);
    core.RequestMenuScreenEnd();
    EXPECT_TRUE(menu->IsClosing());
    // Taking the screen away does not delete it, as the empty record shows, so the test still has
    // to.
    core.SetMenuScreen(nullptr);
    EXPECT_TRUE(g_calls.empty());
    delete menu;
}

TEST_F(CoreServicesTest, ExitGamePutsTheWindowProcedureBackAndPostsQuit)
{
    ASSERT_TRUE(folder.Create());
    CCore& created = *folder.core;
    HWND window = created.GetWindowHandle();
    // The core's window procedure has to be in place first, or finding another one after ExitGame
    // would prove nothing.
    ASSERT_EQ(GetWindowLongPtrA(window, GWL_WNDPROC), reinterpret_cast<LONG_PTR>(&CCore::WindowProc));
    created.ExitGame();
    ExpectGameExited(window);
}

} // namespace
