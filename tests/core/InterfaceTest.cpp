#include "InterfaceDoubles.h"
#include "core/FrameInput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using Strings = std::vector<std::string>;

// An interface whose inventory-style switches the tests can set.
class GameInterface : public CInterface {
public:
    // At 640 by 480, pixel (80, 60) is (0.125, 0.125) in screen fractions, the middle of an area
    // at the origin that is a quarter wide and high. All mouse positions below rely on this size.
    GameInterface() : CInterface(640, 480) {}
    using CInterface::SetHintAbove;
    using CInterface::SetHintForHiddenItems;
    using CInterface::SetItemCapacity;
};

// A plain item of that name.
CItem* NamedItem(const char* name)
{
    // The item comes back as a bare pointer, so the caller must give it an owner: a unique_ptr, an
    // area or the core.
    auto* item = new CItem(ItemText);
    item->Init(name, 0.0f, 0.0f, 0.1f, 0.1f);
    return item;
}

// An area of the root holding an item of the same name with "Item" in front.
CLayoutArea* AddArea(CInterface& ui, const char* name, float x, float y, bool withItem = true)
{
    // The area starts without a caption, so it can show no hint until a test gives it a text id.
    auto* area = new CLayoutArea(name, x, y, 0.25f, 0.25f, 0, CLayoutArea::NoText, true, false);
    if (withItem)
        area->SetItem(NamedItem((std::string("Item") + name).c_str()));
    ui.GetRoot()->AddChild(area, false);
    // The pointer is for adjusting the area afterwards and is good only while the root holds it; a
    // Reload replaces the root and its children.
    return area;
}

// The folder base is built before the ui member and destroyed after it, so a core and script host
// exist for the interface's whole life. GoogleTest builds a new fixture for each test, so nothing
// set on ui carries over.
class InterfaceTest : public testing::Test, public InterfaceFolder {
protected:
    InterfaceTest()
    {
        // EXPECT and not ASSERT, because a fatal assertion returns from the function and cannot be
        // used in a constructor.
        EXPECT_TRUE(ui.Create("Scp\\Interface.scp"));
        // Drops what the creation logged, so that a later TakeLog returns only what the test
        // itself caused.
        TakeLog();
    }

    GameInterface ui;
};

// Compares an interface that was only constructed with the fixture's created one. Before Create
// there is no root, Start fails and a command gives null; the plain settings already have their
// defaults.
TEST_F(InterfaceTest, StartsWithTheDefaultsAndCreatesItsRootHintAndScript)
{
    GameInterface fresh;
    EXPECT_EQ(fresh.GetRoot(), nullptr);
    EXPECT_EQ(fresh.GetItemCapacity(), 8u);
    EXPECT_EQ(fresh.GetHintDelay(), 1000u);
    EXPECT_EQ(fresh.GetHintTextColour(), 0xFFFFFFFFu);
    EXPECT_EQ(fresh.GetHintBackgroundColour(), 0x80000000u);
    EXPECT_EQ(fresh.GetDocumentId(), -1);
    EXPECT_TRUE(fresh.HasSubtitles());
    EXPECT_TRUE(fresh.AreItemsEnabled());
    EXPECT_FALSE(fresh.IsModal());
    EXPECT_FALSE(fresh.Start());
    EXPECT_EQ(fresh.OnCommand("Progress", "1"), nullptr);

    EXPECT_EQ(ui.GetName(), "Interface");
    EXPECT_EQ(ui.GetDepth(), 0.0f);
    EXPECT_EQ(ui.GetInterfaceScript(), "Scp\\Interface.scp");
    ASSERT_NE(ui.GetRoot(), nullptr);
    EXPECT_EQ(ui.GetRoot()->GetName(), "Root");
    EXPECT_EQ(ui.GetRoot()->GetWidth(), 1.0f);
    EXPECT_EQ(ui.GetRoot()->GetHeight(), 1.0f);
    ASSERT_NE(ui.GetHintArea(), nullptr);
    EXPECT_EQ(ui.GetHintArea()->GetName(), "Hint");
    EXPECT_EQ(ui.GetHintArea()->item, nullptr);
    // The handle must lead to a script in the host, which shows that Create loaded one and kept
    // its handle.
    EXPECT_NE(Scripts().FindScript(ui.GetScriptHandle()), nullptr);
}

// The script raises an error as it is loaded. Create must then fail with neither root nor hint
// area made, and the log must name the failure.
TEST_F(InterfaceTest, ABrokenScriptFailsCreateBeforeAnyArea)
{
    Store("Scp\\Broken.scp", "error('broken')\n");
    GameInterface broken;
    EXPECT_FALSE(broken.Create("Scp\\Broken.scp"));
    EXPECT_EQ(broken.GetRoot(), nullptr);
    EXPECT_EQ(broken.GetHintArea(), nullptr);
    EXPECT_NE(TakeLog().find("Erreur ( CInterface \\ Create ) : Erreur appel fonction de base !"), std::string::npos);
}

TEST_F(InterfaceTest, PostCreateInitialisesTheScriptAndReloadDoesNot)
{
    // "Initialized or 0" keeps the count when the script is loaded a second time. The first load
    // gives 0, PostCreate makes it 1, and the reload runs the line again and leaves 1; a second
    // Initialize would show as 2.
    Store("Scp\\Counted.scp", "COUNTED = {}\nInitialized = Initialized or 0\n"
                              "function COUNTED.Initialize() Initialized = Initialized + 1 end\n");
    GameInterface counted;
    ASSERT_TRUE(counted.PreCreate("Scp\\Counted.scp"));
    ASSERT_TRUE(counted.Create("Scp\\Counted.scp"));
    ASSERT_TRUE(counted.PostCreate("Scp\\Counted.scp"));
    // Reads the counter from the host's Lua state. lua_getglobal pushes one value, so one is
    // popped again to leave the stack as it was.
    auto initialised = [&] {
        lua_State* state = Scripts().GetLuaState();
        lua_getglobal(state, "Initialized");
        const double number = lua_tonumber(state, -1);
        lua_pop(state, 1);
        return number;
    };
    EXPECT_EQ(initialised(), 1.0);
    const std::uint32_t before = counted.GetScriptHandle();
    // An area is added only so that the child count of 0 after the reload proves the root was made
    // anew.
    AddArea(counted, "A", 0.0f, 0.0f);
    counted.Reload();
    EXPECT_NE(counted.GetScriptHandle(), before);
    // The old handle must find nothing, so a reload frees the former script and does not merely
    // load another beside it.
    EXPECT_EQ(Scripts().FindScript(before), nullptr);
    EXPECT_NE(Scripts().FindScript(counted.GetScriptHandle()), nullptr);
    EXPECT_EQ(counted.GetInterfaceScript(), "Scp\\Counted.scp");
    EXPECT_EQ(counted.GetRoot()->GetChildCount(), 0u);
    EXPECT_EQ(initialised(), 1.0);
}

// One frame of a scenario: the mouse in pixels, the buttons held, what the scripts hear.
struct Step {
    int x;
    int y;
    // Buttons are given as held, not as pressed. A Clic comes from a false followed by a true, a
    // Release from a true followed by a false, and two equal steps give neither.
    bool left;
    bool right;
    Strings events;
    // EnableItems (false) before the frame.
    bool disableItems = false;
};

// Areas A (0, 0), B (0.5, 0) and the draggable C (0, 0.5), each a quarter of the screen wide
// and high: A at pixel (80, 60), B at (400, 60), C at (80, 300); (320, 400) is the bare root.
struct Scenario {
    const char* name;
    void (*prepare)(CInterface& ui);
    std::vector<Step> steps;
};

// Each scenario runs on its own interface with the same three areas. Within one frame the Leave of
// the old area comes first, then the Enter of the new one, then Drop, Clic or Release, and the
// written sequences fix that order.
TEST_F(InterfaceTest, TheMouseBecomesTheScriptEventsOfTheAreaUnderIt)
{
    const Scenario scenarios[] = {
        {"the bare root",
         nullptr,
         {{320, 400, false, false, {"Root|Enter||0"}},
          {320, 400, true, false, {"Root|Clic||1"}},
          {320, 400, true, false, {}},
          {320, 400, false, false, {"Root|Release||1"}},
          {320, 400, false, true, {"Root|Clic||2"}},
          {320, 400, false, false, {"Root|Release||2"}}}},
        {"A to B in one frame",
         nullptr,
         {{80, 60, false, false, {"A|Enter|ItemA|0"}},
          {400, 60, false, false, {"A|Leave|ItemA|0", "B|Enter|ItemB|0"}},
          {400, 60, false, false, {}}}},
        {"a release reaches the area under the mouse",
         nullptr,
         {{80, 60, true, false, {"A|Enter|ItemA|0", "A|Clic|ItemA|1"}},
          {400, 60, false, false, {"A|Leave|ItemA|0", "B|Enter|ItemB|0", "B|Release|ItemB|1"}}}},
        {"EnableItems (false) leaves the bare root",
         nullptr,
         {{320, 400, false, false, {"Root|Enter||0"}},
          {320, 400, false, false, {"Root|Leave||0"}, true},
          {320, 400, true, false, {}},
          {80, 60, false, false, {"A|Enter|ItemA|0", "A|Release|ItemA|1"}},
          {320, 400, false, false, {"A|Leave|ItemA|0"}}}},
        {"drop and the right button while dragging",
         nullptr,
         {{80, 300, true, false, {"C|Enter|ItemC|0", "C|Clic|ItemC|1"}},
          // The area gave its item away.
          {80, 300, false, false, {"C|Release||1"}},
          {400, 60, false, true, {"C|Leave||0", "B|Enter|ItemB|0", "B|Clic|ItemB|2"}},
          {400, 60, true, false, {"B|Drop|ItemC|ItemB", "B|Release|ItemB|2"}},
          {400, 60, false, false, {"B|Release|ItemB|1"}},
          {320, 400, true, false, {"B|Leave|ItemB|0", "Root|Enter||0", "Root|Drop|ItemC|"}}}},
    };
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        GameInterface scene;
        ASSERT_TRUE(scene.Create("Scp\\Interface.scp"));
        AddArea(scene, "A", 0.0f, 0.0f);
        AddArea(scene, "B", 0.5f, 0.0f);
        AddArea(scene, "C", 0.0f, 0.5f)->dragSource = true;
        if (s.prepare)
            s.prepare(scene);
        // Starts the scenario with no button held, as the core and its button state are shared by
        // all of them.
        itemCore->GetMouseButtons() = CMouseButtons{};
        // Throws away events heard before the first step, so that step is compared with its own
        // events alone.
        Events();
        std::uint32_t time = 100;
        for (std::size_t i = 0; i < s.steps.size(); ++i) {
            SCOPED_TRACE(i);
            const Step& step = s.steps[i];
            if (step.disableItems)
                scene.EnableItems(false);
            // The clock moves 16 a frame from 116 on, so even six frames end at 196, far below the
            // hint delay of 1000.
            Frame(scene, step.x, step.y, step.left, step.right, time += 16);
            Strings expected;
            for (const std::string& event : step.events)
                expected.push_back("INTERFACE " + event);
            EXPECT_EQ(Events(), expected);
        }
        // An item still dragged at the end has left its area and belongs to nobody, as ItemC in
        // the last scenario. The unique_ptr deletes it at the end of the pass, and
        // StartDrag(nullptr) first makes the scene forget it.
        std::unique_ptr<CItem> dragged(scene.GetDraggedItem());
        scene.StartDrag(nullptr);
    }
}

// A click whose press went to another interface (or to the world's zone that opened this
// screen) ends there: the new current interface hears the next click whole.
TEST_F(InterfaceTest, AButtonHeldWhenTheInterfaceIsMadeCurrentIsNotReleasedOnIt)
{
    struct Case {
        const char* name;
        CMouseButtons heldBefore;
        std::vector<Step> steps;
    };
    // The first step of the held-over cases repeats the button that was already down, so only
    // Enter is heard; its release is swallowed too. The second press and release then arrive as a
    // pair. The last case has nothing held before and gets its Clic at once.
    const Case cases[] = {
        {"the left button held over",
         {true, false, false},
         {{80, 60, true, false, {"A|Enter|ItemA|0"}},
          {80, 60, false, false, {}},
          {80, 60, true, false, {"A|Clic|ItemA|1"}},
          {80, 60, false, false, {"A|Release|ItemA|1"}}}},
        {"the right button held over",
         {false, true, false},
         {{80, 60, false, true, {"A|Enter|ItemA|0"}},
          {80, 60, false, false, {}},
          {80, 60, false, true, {"A|Clic|ItemA|2"}},
          {80, 60, false, false, {"A|Release|ItemA|2"}}}},
        {"pressed once current",
         {},
         {{80, 60, true, false, {"A|Enter|ItemA|0", "A|Clic|ItemA|1"}}, {80, 60, false, false, {"A|Release|ItemA|1"}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameInterface screen;
        ASSERT_TRUE(screen.Create("Scp\\Interface.scp"));
        AddArea(screen, "A", 0.0f, 0.0f);
        // The held buttons have to be in the core before the interface is made current, since that
        // is the situation being tried.
        itemCore->GetMouseButtons() = c.heldBefore;
        itemCore->SetCurInterface(&screen);
        Events();
        std::uint32_t time = 100;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(i);
            const Step& step = c.steps[i];
            Frame(screen, step.x, step.y, step.left, step.right, time += 16);
            Strings expected;
            for (const std::string& event : step.events)
                expected.push_back("INTERFACE " + event);
            EXPECT_EQ(Events(), expected);
        }
        // The core must let go of the interface before it goes out of scope at the end of this
        // pass.
        itemCore->SetCurInterface(nullptr);
    }
}

// Each case lets the script reload its own interface from inside one kind of event. The rest of
// that update must be silent, since the areas it was working on are gone, and the next frame must
// find the new bare root.
TEST_F(InterfaceTest, AReloadFromOneOfItsEventsEndsTheEventsOfThatUpdate)
{
    // The script reloads its interface at the first event of the kind ActOn.
    Store("Scp\\Reloading.scp", ActingScript("RELOADING", "ReloadInterface"));
    // Gives the scripts a global function by this name; it has to be registered before an event
    // makes a script call it.
    lua_register(Scripts().GetLuaState(), "ReloadInterface", ReloadFromScript);
    struct Case {
        const char* reloadOn;
        // The frames up to the one that reloads, then one more over the new root.
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"Enter", {{80, 60, false, false, {"A|Enter|0"}}, {80, 60, false, false, {"Root|Enter|0"}}}},
        {"Leave",
         {{80, 60, false, false, {"A|Enter|0"}},
          {320, 400, false, false, {"A|Leave|0"}},
          {320, 400, false, false, {"Root|Enter|0"}}}},
        {"Clic", {{80, 60, true, false, {"A|Enter|0", "A|Clic|1"}}, {80, 60, true, false, {"Root|Enter|0"}}}},
        // The right button pressed in the frame of the release is not heard: the update ended.
        {"Release",
         {{80, 60, true, false, {"A|Enter|0", "A|Clic|1"}},
          {80, 60, false, true, {"A|Release|1"}},
          {80, 60, false, true, {"Root|Enter|0"}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reloadOn);
        // Both names are Lua globals in the one shared state and outlive a case, so the mark of
        // the previous reload is cleared and the next event kind chosen before the script is
        // loaded.
        Scripts().ExecuteString((std::string("Acted = nil ActOn = '") + c.reloadOn + "'").c_str());
        GameInterface reloading;
        // Names the interface to reload. It is set before any event can fire and set to null after
        // the loop, because each interface lives for one pass only.
        g_reloaded = &reloading;
        ASSERT_TRUE(reloading.Create("Scp\\Reloading.scp"));
        // A draggable area that keeps its item: a click on it would start a drag from the area
        // that went.
        CLayoutArea* area = AddArea(reloading, "A", 0.0f, 0.0f);
        area->dragSource = true;
        area->releaseItemOnDrag = false;
        // The "Clic" case ends with the left button held and the "Release" case opens with a left
        // press, which would be no new press without this reset.
        itemCore->GetMouseButtons() = CMouseButtons{};
        Events();
        std::uint32_t time = 100;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(i);
            const Step& step = c.steps[i];
            Frame(reloading, step.x, step.y, step.left, step.right, time += 16);
            EXPECT_EQ(Events(), step.events);
            // Only the frame before the last is the one that reloads: with two steps that is i =
            // 0, with three it is i = 1. The checks below are for that moment, before the last
            // frame hovers the new root.
            if (i + 2 != c.steps.size())
                continue;
            // The reload left a bare root, nothing hovered and nothing dragged.
            EXPECT_EQ(reloading.GetRoot()->GetChildCount(), 0u);
            EXPECT_EQ(reloading.GetHoveredArea(), nullptr);
            EXPECT_EQ(reloading.GetDraggedItem(), nullptr);
        }
    }
    g_reloaded = nullptr;
}

// Follows one drag through both kinds of source. A source that gives its item away is remembered
// and gets it back on undo; one that keeps its item is not remembered, so an undo is only reported
// to the script.
TEST_F(InterfaceTest, ADragStartsFromADraggableAreaAndEndsByTheScriptsOrAnUndo)
{
    CLayoutArea* c = AddArea(ui, "C", 0.0f, 0.5f);
    c->dragSource = true;
    // The pointer is taken before the press, because the area's own pointer becomes null once the
    // drag starts.
    CItem* item = c->item;
    Frame(ui, 80, 300, true, false, 100);
    EXPECT_EQ(ui.GetDraggedItem(), item);
    EXPECT_EQ(ui.GetDragSource(), c);
    EXPECT_EQ(c->item, nullptr);
    EXPECT_EQ(ui.GetDragArea()->GetName(), "Dragged");

    // A running drag ignores a new item; the undo gives the item back and ends the drag.
    std::unique_ptr<CItem> other(NamedItem("Other"));
    ui.StartDrag(other.get());
    EXPECT_EQ(ui.GetDraggedItem(), item);
    // Drains the events of the press, so that the empty list after the undo shows that giving the
    // item back is silent.
    Events();
    ui.UndoDrag();
    EXPECT_EQ(c->item, item);
    EXPECT_EQ(ui.GetDragArea(), nullptr);
    EXPECT_EQ(ui.GetDragSource(), nullptr);
    EXPECT_EQ(Events(), Strings{});

    // A source that keeps its item only hears "UndoDrag"; the drag stays until a script ends it.
    c->releaseItemOnDrag = false;
    // The left button is still held from the first drag, so a frame without it must come first;
    // only then does the next frame count as a press.
    Frame(ui, 80, 300, false, false, 200);
    Frame(ui, 80, 300, true, false, 300);
    EXPECT_EQ(c->item, item);
    EXPECT_EQ(ui.GetDraggedItem(), item);
    EXPECT_EQ(ui.GetDragSource(), nullptr);
    Events();
    ui.UndoDrag();
    // The area field is empty because no source is remembered for this drag; the item's name is
    // still passed.
    EXPECT_EQ(Events(), Strings{"INTERFACE |UndoDrag|ItemC|1"});
    EXPECT_EQ(ui.GetDraggedItem(), item);
    ui.StartDrag(nullptr);
    EXPECT_EQ(ui.GetDragArea(), nullptr);
    EXPECT_EQ(c->item, item);

    // The drag area follows the cursor's visibility and is drawn at the mouse.
    ui.StartDrag(other.get());
    ui.ShowCursor(false);
    EXPECT_FALSE(ui.GetDragArea()->visible);
    ui.ShowCursor(true);
    g_mouse.x = 160;
    g_mouse.y = 240;
    // The mouse block was written directly, so the frame's input must be sampled before Draw can
    // see it. Pixel (160, 240) then gives 160/640 = 0.25 and 240/480 = 0.5.
    CFrameInput::Get().Sample();
    ui.Draw();
    EXPECT_FLOAT_EQ(ui.GetDragArea()->GetX(), 0.25f);
    EXPECT_FLOAT_EQ(ui.GetDragArea()->GetY(), 0.5f);

    // Destroy lets the dragged item go without deleting it.
    ui.Destroy();
    EXPECT_EQ(ui.GetDragArea(), nullptr);
    // Reading the name needs a living item: other is still owned by its unique_ptr, and a delete
    // in Destroy would make this a use of freed memory.
    EXPECT_EQ(other->GetName(), "Other");
}

TEST_F(InterfaceTest, AHiddenCursorGivesNoEventAndAHoverChangeTheDefaultCursor)
{
    // Two cursor entries are filled so that the switch from 3 back to 8 can be seen later.
    ASSERT_TRUE(itemCore->Cursor(8, "spr\\C_Main.SPR"));
    ASSERT_TRUE(itemCore->Cursor(3, "spr\\C_Main.SPR"));
    AddArea(ui, "A", 0.0f, 0.0f);
    itemCore->GetCursorState().SetShown(false);
    // The press falls in a frame with the cursor hidden and is lost to the script, but the button
    // state is still followed: the next frame gives a Release on A without a Clic before it.
    Frame(ui, 80, 60, true, false, 100);
    EXPECT_EQ(Events(), Strings{});
    itemCore->GetCursorState().SetShown(true);
    itemCore->SetCurCursor(3);
    Frame(ui, 80, 60, false, false, 200);
    EXPECT_EQ(Events(), (Strings{"INTERFACE A|Enter|ItemA|0", "INTERFACE A|Release|ItemA|1"}));
    EXPECT_EQ(itemCore->GetCurCursor(), 8);
}

TEST_F(InterfaceTest, TheHintShowsOnceTheMouseHasRestedLongerThanTheDelay)
{
    AddArea(ui, "A", 0.0f, 0.0f)->SetTextId(40);
    AddArea(ui, "B", 0.5f, 0.0f);
    struct Case {
        std::uint32_t enter;
        std::uint32_t later;
        bool shown;
    };
    // The comparison is strict: 6000 - 5000 = 1000 equals the delay and shows nothing, 1001 does.
    // Across the wrap, 0x300 - 0xFFFFFF00 is 0x400 = 1024 and shows the hint, while 0xE0 -
    // 0xFFFFFF00 is 0x1E0 = 480 and does not.
    const Case cases[] = {
        {5000, 5500, false},
        {5000, 6000, false},
        {5000, 6001, true},
        // The difference is unsigned: the clock may wrap.
        {0xFFFFFF00u, 0x300u, true},
        {0xFFFFFF00u, 0xE0u, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.later);
        // Moves the mouse off A first, so that the next frame is a real hover change and starts
        // the waiting time again.
        Frame(ui, 320, 400, false, false, 1);
        Frame(ui, 80, 60, false, false, c.enter);
        EXPECT_FALSE(ui.IsHintShown());
        Frame(ui, 80, 60, false, false, c.later);
        EXPECT_EQ(ui.IsHintShown(), c.shown);
    }
    // A hover change hides it at once; an area without a caption never shows one.
    Frame(ui, 400, 60, false, false, 9000);
    EXPECT_FALSE(ui.IsHintShown());
    // 11000 have passed since the hover of B, well over the delay, so only the lacking caption can
    // keep the hint away.
    Frame(ui, 400, 60, false, false, 20000);
    EXPECT_FALSE(ui.IsHintShown());
}

TEST_F(InterfaceTest, TheHintIsPlacedBesideTheCursorAndKeptOnTheScreen)
{
    // The cursor is 0.1 by 0.1; "Astuce" measures 0.06 by 0.05.
    ASSERT_TRUE(itemCore->Cursor(8, "spr\\C_Main.SPR"));
    CLayoutArea* area = new CLayoutArea("Whole", 0.0f, 0.0f, 1.0f, 1.0f, 0, 40, true, false);
    area->SetItem(NamedItem("Item"));
    ui.GetRoot()->AddChild(area, false);
    struct Case {
        const char* name;
        int x;
        int y;
        bool above;
        float hintX;
        float hintY;
    };
    // Below right is the mouse plus half the cursor's width and its full height: 0.5 + 0.05 and
    // 0.5 + 0.1. Above left takes the hint's height off too: 0.5 - 0.1 - 0.05 = 0.35. At the right
    // edge the hint stops at 1 - 0.06 = 0.94. At the bottom it flips above the cursor to 1 - 0.05
    // - 0.1 = 0.85, and at the top it flips below to 0.1.
    const Case cases[] = {
        {"below right", 320, 240, false, 0.55f, 0.6f},
        {"pushed left at the right edge", 630, 240, false, 0.94f, 0.6f},
        {"above the cursor at the bottom", 320, 460, false, 0.55f, 0.85f},
        {"above left", 320, 240, true, 0.45f, 0.35f},
        {"below the cursor at the top", 320, 10, true, 0.45f, 0.1f},
        {"at the left edge", 10, 240, true, 0.0f, 0.35f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.SetHintAbove(c.above);
        // The area covers the whole screen, so the mouse can never leave it. Clearing the hover
        // makes the next frame an entry at 1000, and 2001 is then just past the delay.
        ui.ClearHoveredArea();
        Frame(ui, c.x, c.y, false, false, 1000);
        Frame(ui, c.x, c.y, false, false, 2001);
        ASSERT_TRUE(ui.IsHintShown());
        g_calls.clear();
        ui.DrawHint();
        ASSERT_NE(ui.GetHintArea(), nullptr);
        EXPECT_NEAR(ui.GetHintArea()->GetX(), c.hintX, 1e-5f);
        EXPECT_NEAR(ui.GetHintArea()->GetY(), c.hintY, 1e-5f);
        // The hint of the frame before goes first.
        ASSERT_GE(g_calls.size(), 2u);
        // Counted from the end, because removing the previous hint may be recorded before these
        // two calls and the first case has no previous hint.
        EXPECT_EQ(g_calls[g_calls.size() - 2], "Txt::Create Hint [Astuce] 0 FFFFFFFF 0 0 4 0 -1 -1");
        EXPECT_EQ(g_calls.back().rfind("Txt::OnPaint Hint [Astuce] ", 0), 0u);
        auto* text = dynamic_cast<CTxtItemBase*>(ui.GetHintArea()->item);
        ASSERT_NE(text, nullptr);
        EXPECT_TRUE(text->HasFrame());
        EXPECT_EQ(text->GetFrameColour(), 0x80000000u);
    }

    // Without a cursor sprite the hint starts at the mouse itself.
    itemCore->FreeTabCursor();
    ui.SetHintAbove(false);
    g_mouse.x = 320;
    g_mouse.y = 240;
    CFrameInput::Get().Sample();
    ui.DrawHint();
    EXPECT_NEAR(ui.GetHintArea()->GetX(), 0.5f, 1e-5f);
    EXPECT_NEAR(ui.GetHintArea()->GetY(), 0.5f, 1e-5f);
}

TEST_F(InterfaceTest, TheHintNeedsItsSixConditions)
{
    CLayoutArea* area = AddArea(ui, "A", 0.0f, 0.0f);
    area->SetTextId(40);
    struct Case {
        const char* name;
        void (*change)(GameInterface& ui, CLayoutArea& area, CCore& core);
        bool drawn;
    };
    const Case cases[] = {
        {"all hold", [](GameInterface&, CLayoutArea&, CCore&) {}, true},
        {"the area hidden", [](GameInterface&, CLayoutArea& a, CCore&) { a.visible = false; }, false},
        {"no caption", [](GameInterface&, CLayoutArea& a, CCore&) { a.SetTextId(-1); }, false},
        {"the cursor hidden", [](GameInterface&, CLayoutArea&, CCore& core) { core.GetCursorState().SetShown(false); },
         false},
        {"the item hidden", [](GameInterface&, CLayoutArea& a, CCore&) { a.item->SetVisible(false); }, false},
        {"the item hidden, hints for hidden items",
         [](GameInterface& ui, CLayoutArea& a, CCore&) {
             a.item->SetVisible(false);
             ui.SetHintForHiddenItems(true);
         },
         true},
        {"no hover", [](GameInterface& ui, CLayoutArea&, CCore&) { ui.ClearHoveredArea(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts back all that a case may have changed. Without it the hidden area of the second
        // case would also keep the hint from the later ones, and they would pass for the wrong
        // reason.
        area->visible = true;
        area->SetTextId(40);
        area->item->SetVisible(true);
        ui.SetHintForHiddenItems(false);
        itemCore->GetCursorState().SetShown(true);
        Frame(ui, 320, 400, false, false, 1);
        Frame(ui, 80, 60, false, false, 1000);
        Frame(ui, 80, 60, false, false, 2001);
        // The change comes after the waiting time is over, so the hint is due and the condition
        // has to be checked by DrawHint itself.
        c.change(ui, *area, *itemCore);
        g_calls.clear();
        ui.DrawHint();
        // The record was emptied just before DrawHint, so one entry or more means that something
        // was drawn or built.
        EXPECT_EQ(!g_calls.empty(), c.drawn);
    }
}

TEST_F(InterfaceTest, ItemsAreListedOnceByNameInAnyCapitalsUpToTheCapacity)
{
    // The unique_ptrs keep the items, since the list only refers to them; an item taken off the
    // list is still deleted here and nowhere else.
    std::vector<std::unique_ptr<CItem>> items;
    for (int i = 0; i < 9; ++i)
        items.emplace_back(NamedItem(("Item" + std::to_string(i)).c_str()));
    EXPECT_FALSE(ui.AddItem(nullptr));
    EXPECT_TRUE(ui.AddItem(items[0].get()));
    // Differs from the first item in capitals only, so it is refused as a duplicate while there is
    // still room for seven more.
    std::unique_ptr<CItem> capitals(NamedItem("ITEM0"));
    EXPECT_FALSE(ui.AddItem(capitals.get()));
    for (int i = 1; i < 8; ++i)
        EXPECT_TRUE(ui.AddItem(items[i].get()));
    // Items 0 to 7 fill the default capacity of 8, so the ninth is refused until the capacity is
    // raised.
    EXPECT_FALSE(ui.AddItem(items[8].get()));
    ui.SetItemCapacity(9);
    EXPECT_TRUE(ui.AddItem(items[8].get()));

    EXPECT_EQ(ui.FindItem("iTeM3"), items[3].get());
    EXPECT_TRUE(ui.HasItem(items[3].get()));
    // HasItem goes by pointer where FindItem goes by name: an item of a listed name that is not
    // the listed one is not found.
    EXPECT_FALSE(ui.HasItem(capitals.get()));
    EXPECT_TRUE(ui.RemoveItem("ITEM3"));
    EXPECT_FALSE(ui.RemoveItem("Item3"));
    EXPECT_EQ(ui.FindItem("Item3"), nullptr);

    // Core items by name.
    itemCore->CreateItem(NamedItem("Core"));
    EXPECT_TRUE(ui.AddItemByName("core"));
    EXPECT_FALSE(ui.AddItemByName("Missing"));
    ui.ClearItems();
    EXPECT_TRUE(ui.GetItems().empty());
}

// Puts one sprite wherever the core and its interface can hold an item, destroys it, and checks
// that each holder has let go. A pointer left behind in one of them would be used by the next
// frame's drawing.
TEST_F(InterfaceTest, ADestroyedCoreItemLeavesEveryHolderOfTheCoreAndItsInterface)
{
    // "Astuce" is the caption of the whole screen, whose hint uses the cursor's size.
    auto* area = new CLayoutArea("Whole", 0.0f, 0.0f, 1.0f, 1.0f, 0, 40, true, false);
    area->SetItem(NamedItem("Item"));
    ui.GetRoot()->AddChild(area, false);
    // The interface must be the current one, as the core has to reach its item list and its drag
    // from DestroyItem.
    itemCore->SetCurInterface(&ui);
    struct Case {
        const char* name;
        bool (*destroy)(CCore& core, CItem* item);
    };
    const Case cases[] = {
        {"by pointer", [](CCore& core, CItem* item) { return core.DestroyItem(item); }},
        {"by name", [](CCore& core, CItem*) { return core.DestroyItemByName("spr\\C_Main.SPR"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One sprite in two entries and the lock, carried by the cursor, listed and dragged.
        ASSERT_TRUE(itemCore->Cursor(8, "spr\\C_Main.SPR"));
        ASSERT_TRUE(itemCore->Cursor(3, "spr\\C_Main.SPR"));
        CSprItemBase* sprite = itemCore->GetCursorEntry(8)->item;
        itemCore->SetLockedCursorItem(sprite);
        itemCore->SetCursorItem(sprite, 0.1f, 0.1f);
        ASSERT_TRUE(ui.AddItem(sprite));
        ui.StartDrag(sprite);
        // The core already knows the sprite from loading the cursor and refuses to list it twice.
        EXPECT_FALSE(itemCore->CreateItem(sprite));
        itemCore->DrawCursor();
        Frame(ui, 320, 240, false, false, 1000);
        Frame(ui, 320, 240, false, false, 2001);
        ASSERT_TRUE(ui.IsHintShown());

        g_calls.clear();
        ASSERT_TRUE(c.destroy(*itemCore, sprite));
        // Exactly one destructor call is expected although many places held the sprite, and the
        // emptied record shows that nothing was drawn or rebuilt meanwhile.
        EXPECT_EQ(g_calls, Strings{"~Spr spr\\C_Main.SPR"});
        for (std::uint32_t entry : {3u, 8u, CCore::LockedCursor}) {
            EXPECT_EQ(itemCore->GetCursorEntry(entry)->item, nullptr) << entry;
            EXPECT_EQ(itemCore->GetCursorEntry(entry)->file, "") << entry;
        }
        // The emptied lock gives the default cursor back.
        EXPECT_EQ(itemCore->GetCurCursor(), static_cast<int>(CCore::DefaultCursor));
        EXPECT_EQ(itemCore->GetCursorItem(), nullptr);
        EXPECT_TRUE(ui.GetItems().empty());
        EXPECT_EQ(ui.GetDraggedItem(), nullptr);
        EXPECT_TRUE(itemCore->GetCoreItems().empty());

        // The next frame's drawing and walks find nothing of it.
        g_calls.clear();
        itemCore->DrawCursor();
        ui.Draw();
        ui.DrawHint();
        EXPECT_EQ(ui.GetNextItemName(true), nullptr);
        EXPECT_EQ(std::count_if(g_calls.begin(), g_calls.end(),
                                [](const std::string& call) { return call.find("C_Main") != std::string::npos; }),
                  0);
    }
    // The current interface is taken back because ui is destroyed before the core folder that is
    // its base.
    itemCore->SetCurInterface(nullptr);
}

// True starts the walk again and false goes on from where this interface stopped. The calls on ui
// and other are interleaved so that a position shared between interfaces would give wrong names.
TEST_F(InterfaceTest, EachInterfaceIteratesItsOwnItemNames)
{
    std::unique_ptr<CItem> a(NamedItem("A")), b(NamedItem("B")), unnamed(NamedItem("")), x(NamedItem("X"));
    GameInterface other;
    ui.AddItem(a.get());
    ui.AddItem(b.get());
    other.AddItem(x.get());
    ASSERT_STREQ(ui.GetNextItemName(true), "A");
    ASSERT_STREQ(other.GetNextItemName(true), "X");
    ASSERT_STREQ(ui.GetNextItemName(false), "B");
    EXPECT_EQ(other.GetNextItemName(false), nullptr);
    EXPECT_EQ(ui.GetNextItemName(false), nullptr);

    // A list that shrinks under the iteration ends it.
    ui.AddItem(unnamed.get());
    ASSERT_STREQ(ui.GetNextItemName(true), "A");
    ASSERT_STREQ(ui.GetNextItemName(false), "B");
    // After A and B the walk stands at the third place. Removing both leaves a list of one, so the
    // next step is past the end and gives null, though the unnamed item was never visited.
    ui.RemoveItem("A");
    ui.RemoveItem("B");
    EXPECT_EQ(ui.GetNextItemName(false), nullptr);
    // An item without a name gives an empty string, which a caller must tell apart from the null
    // that ends the walk.
    ASSERT_STREQ(ui.GetNextItemName(true), "");
}

TEST_F(InterfaceTest, TheDocumentIsKeptAndShownAgainByARefresh)
{
    // Records each showing and passes it on, so the base still keeps the document; Refresh is seen
    // here because it goes through the virtual method.
    struct RefreshCounter : public GameInterface {
        bool ShowBaseDoc(std::int32_t kind, std::int32_t id) override
        {
            g_calls.push_back("ShowBaseDoc " + std::to_string(kind) + " " + std::to_string(id));
            return CInterface::ShowBaseDoc(kind, id);
        }
    } documents;
    documents.Refresh();
    EXPECT_TRUE(g_calls.empty());
    documents.ShowBaseDoc(2, 17);
    // Forgets the record of the direct call above, so the one entry that follows can come only
    // from Refresh.
    g_calls.clear();
    documents.Refresh();
    EXPECT_EQ(g_calls, Strings{"ShowBaseDoc 2 17"});
    EXPECT_TRUE(documents.CloseBaseDoc());
    EXPECT_FALSE(documents.IsDocumentShown());
    g_calls.clear();
    documents.Refresh();
    EXPECT_TRUE(g_calls.empty());
}

// Disabling silences both kinds of world notification and brings the cursor up; enabling restores
// them and takes back the cursor's hidden mark. Shown and hidden are separate states of the
// cursor, so each is set up on its own.
TEST_F(InterfaceTest, WorldItemsAreSwitchedAroundDialogues)
{
    itemCore->GetCursorState().SetShown(false);
    EXPECT_TRUE(ui.DisableWorldItems());
    EXPECT_EQ(g_calls, (Strings{"Spw::EnableNotify 0", "Zone::EnableNotify 0"}));
    EXPECT_TRUE(itemCore->GetCursorState().IsShown());
    g_calls.clear();
    itemCore->GetCursorState().SetHidden(true);
    ui.EnableWorldItems();
    EXPECT_EQ(g_calls, (Strings{"Spw::EnableNotify 1", "Zone::EnableNotify 1"}));
    EXPECT_FALSE(itemCore->GetCursorState().IsHidden());
    EXPECT_FALSE(ui.IsModal());
}

// The size must reach the interface and the core's camera 1. The centre is half of each side, and
// the clip bounds are inclusive pixels, so 800 by 600 ends at 799 and 599.
TEST_F(InterfaceTest, SetScreenSizeSetsUpTheInterfaceCamera)
{
    ui.SetScreenSize(800, 600);
    EXPECT_EQ(ui.GetWidth(), 800);
    EXPECT_EQ(ui.GetHeight(), 600);
    const CCamera& camera = itemCore->GetCamera(1);
    EXPECT_EQ(camera.GetWidth(), 800);
    EXPECT_EQ(camera.GetHeight(), 600);
    EXPECT_FLOAT_EQ(camera.GetScreenCenterX(), 400.0f);
    EXPECT_FLOAT_EQ(camera.GetScreenCenterY(), 300.0f);
    // The angle is in radians: 0.42222222 of pi is 76 degrees.
    EXPECT_FLOAT_EQ(camera.GetFieldOfView(), 3.14159265f * 0.42222222f);
    EXPECT_EQ(camera.GetClipTop(), 0);
    EXPECT_EQ(camera.GetClipBottom(), 599);
    EXPECT_EQ(camera.GetClipRight(), 799);
    EXPECT_EQ(camera.GetClipLeft(), 0);
}

} // namespace
