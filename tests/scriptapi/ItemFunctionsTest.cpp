// The item functions of the menus and widgets family through the real host: core items found
// in any capitals but destroyed by name only exactly, visibility and enabling, the list box
// functions and their class check, colours taken modulo 256, an item value that outlived its
// item, and the layout areas of the current interface.

#include "ScriptCore.h"

#include "core/ui/Interface.h"
#include "core/ui/LayoutContainer.h"
#include "ui/widgets/LinkTextItem.h"
#include "ui/widgets/LstBoxItem.h"
#include "ui/widgets/VerticalSliderItem.h"

#include <gtest/gtest.h>
#include <lua.hpp>
#include <tolua++.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Runs short Lua snippets against a live core and checks both the text they return and the C++
// state they leave. A test first puts real items into the core, then drives them from script by
// name or through the global Held, and reads the C++ objects back. Rows of one CheckSnippets table
// share the same core and build on each other, so their order matters. Calls that change an item
// answer -1 when they refuse, while lookups that find nothing give nil or empty text.
class ItemFunctions : public ScriptCore, public testing::Test {
protected:
    // A fatal assertion in SetUp makes GoogleTest skip the test body, so no test runs on a core
    // that failed to start.
    void SetUp() override { ASSERT_TRUE(created) << TakeLog(); }

    // The item as the script value Held.
    void Hold(CItem* item)
    {
        lua_State* state = Host().GetLuaState();
        // The Lua value carries only the pointer and does not own the item, so collecting Held
        // never deletes it.
        tolua_pushusertype(state, item, "CItem");
        lua_setglobal(state, "Held");
    }
};

TEST_F(ItemFunctions, CoreItemsAreFoundInAnyCapitalsButDestroyedByExactName)
{
    CItem& door = CoreItem<CVerticalSliderItem>("Door");
    CheckSnippets({{"return SetScriptItem('DOOR', 12)", "0"},
                   {"return SetScriptItem('Ghost', 12)", "-1"},
                   {"return SetScriptItem(nil, 12)", "-1"},
                   {"return DestroyItemByName('door')", "-1"},
                   {"return DestroyItemByName(nil)", "-1"}});
    // Read before the destroying call below, because the reference must not be used once its item
    // is gone.
    EXPECT_EQ(door.GetScriptItem(), 12u);
    EXPECT_EQ(RunLua("return DestroyItemByName('Door')"), "0");
    EXPECT_EQ(core->FindCoreItem("Door"), nullptr);
    EXPECT_EQ(RunLua("return IsVisibleItem('Door')"), "-1");
}

TEST_F(ItemFunctions, VisibilityTakesAnyNonZeroWhileEnablingTakesOnlyOne)
{
    CItem& lamp = CoreItem<CVerticalSliderItem>("Lamp");
    // The 0 between 2 and -1 hides the lamp again, so -1 has to show it by itself.
    const std::vector<std::pair<const char*, bool>> values = {{"2", true}, {"0", false}, {"-1", true}, {"1", true}};
    for (const auto& [value, shown] : values) {
        EXPECT_EQ(RunLua(std::string("return SetVisibleItem('lamp', ") + value + ")"), "0");
        EXPECT_EQ(lamp.IsVisible(), shown) << value;
        EXPECT_EQ(RunLua("return IsVisibleItem('LAMP')"), shown ? "1" : "0");
    }
    // Here 2 disables just as 0 does, so a flag that shows an item cannot be reused to enable it.
    for (const auto& [value, on] : std::vector<std::pair<const char*, bool>>{{"2", false}, {"1", true}, {"0", false}}) {
        EXPECT_EQ(RunLua(std::string("return EnableItem('Lamp', ") + value + ")"), "0");
        EXPECT_EQ(lamp.IsEnabled(), on) << value;
    }
    // select('#', ...) counts results, so the last row tells a function that returns nothing from
    // one that returns nil.
    CheckSnippets({{"return SetVisibleItemCond('Lamp', 0)", "0"},
                   {"return IsVisibleItem('Lamp')", "0"},
                   {"return SetVisibleItemCond('Lamp', 5)", "0"},
                   {"return IsVisibleItem('Lamp')", "1"},
                   {"return SetVisibleItem('Ghost', 1)", "-1"},
                   {"return SetVisibleItemCond(nil, 1)", "-1"},
                   {"return EnableItem('Ghost', 1)", "-1"},
                   {"return select('#', ShowItemGame())", "0"}});
}

TEST_F(ItemFunctions, ListBoxFunctionsTakeOnlyAListAndStopAtItsLimit)
{
    auto* list = new CLstBoxItem;
    ASSERT_TRUE(
        list->Create("Saves", 0.1f, 0.1f, 0.5f, 0.5f, 0, 0.0333f, 0xFFFFFFFF, 0xFF000000, 0xFF323232, 2, 0xFFFFFFFF));
    core->CreateItem(list);
    CoreItem<CVerticalSliderItem>("Volume");
    // AddLstLine answers with the line count, which stays at 2 for the third line. SetLstPos
    // answers 0 rather than the position, so GetLstPos reads it back: with two lines, 9 is clamped
    // to 1 and -4 to 0.
    CheckSnippets({{"return AddLstLine('saves', 'one')", "1"},
                   {"return AddLstLine('Saves', 'two')", "2"},
                   // At the line limit the count stays.
                   {"return AddLstLine('Saves', 'three')", "2"},
                   {"return SetLstPos('Saves', 9)", "0"},
                   {"return GetLstPos('Saves')", "1"},
                   {"return SetLstPos('Saves', -4)", "0"},
                   {"return GetLstPos('Saves')", "0"},
                   // Another class is refused.
                   {"return AddLstLine('Volume', 'one')", "-1"},
                   {"return ClearLstLines('Volume')", "-1"},
                   {"return GetLstPos('Volume')", "-1"},
                   {"return SetLstPos('Volume', 0)", "-1"},
                   {"return SetColorTxtButtonItem('Saves', 1, 2, 3, 4, 5, 6, 7, 8, 9)", "-1"},
                   {"return SetColorLinkTextItem('Saves', 1, 2, 3, 4, 5, 6, 7, 8, 9)", "-1"},
                   {"return SetMemoSelectionLinkTextItem('Saves', 1)", "-1"},
                   {"return AddLstLine('Ghost', 'one')", "-1"},
                   {"return ClearLstLines('Saves')", "0"},
                   {"return AddLstLine('Saves', 'again')", "1"}});
    // Index 0 holds the new line, so clearing removed the old ones instead of only resetting the
    // count.
    EXPECT_EQ(list->GetString(0), "again");
}

TEST_F(ItemFunctions, ColourComponentsAreTakenModulo256WithFullAlpha)
{
    CLinkTextItem& text = CoreItem<CLinkTextItem>("Credits");
    // The nine numbers are three red, green, blue triples: text, link, hover. In the first, 256
    // becomes 0, -1 becomes 255 and 300 becomes 44, giving 00 FF 2C below the alpha byte FF.
    EXPECT_EQ(RunLua("return SetColorLinkTextItem('credits', 256, -1, 300, 1, 2, 3, 255, 0, 16)"), "0");
    EXPECT_EQ(text.GetTextColour(), 0xFF00FF2Cu);
    EXPECT_EQ(text.GetLinkColour(), 0xFF010203u);
    EXPECT_EQ(text.GetHoverColour(), 0xFFFF0010u);
    // The same call gave -1 for a list box in the test above, so the item's class decides.
    EXPECT_EQ(RunLua("return SetMemoSelectionLinkTextItem('Credits', 2)"), "0");
}

TEST_F(ItemFunctions, AnItemValueThatOutlivedItsItemCountsAsNone)
{
    CItem& door = CoreItem<CVerticalSliderItem>("Door");
    Hold(&door);
    // Lua does not clear Held when the item dies, so the second DestroyItem receives the same
    // stale pointer and has to refuse it.
    CheckSnippets({{"return GetItemName(Held)", "Door"},
                   {"return Show(GetItemName(nil))", "nil"},
                   {"return DestroyItem(nil)", "-1"},
                   {"return DestroyItem(Held)", "0"},
                   // The value stays, its item is gone.
                   {"return DestroyItem(Held)", "-1"},
                   {"return Show(GetItemName(Held))", "nil"}});
    // An item the core does not hold is no item either.
    CVerticalSliderItem loose;
    // This item is alive and named, so the nil below can only come from its absence in the core.
    loose.Init("Loose", 0.0f, 0.0f, 0.1f, 0.1f);
    Hold(&loose);
    EXPECT_EQ(RunLua("return Show(GetItemName(Held))"), "nil");
    // The refusal matters here because the item lives on the stack and must not be deleted.
    EXPECT_EQ(RunLua("return DestroyItem(Held)"), "-1");
}

TEST_F(ItemFunctions, GetWidgetItemLooksOnlyAmongTheRootsOwnChildren)
{
    // An interface that makes its own root.
    CInterface screen(1024, 768);
    ASSERT_TRUE(screen.Create(""));
    // GetWidgetItem searches the current interface, so this one has to be installed before the
    // snippets run.
    core->SetCurInterface(&screen);
    CLayoutContainer& root = *screen.GetRoot();
    auto* panel = new CLayoutContainer("Panel", 0.0f, 0.0f, 0.5f, 0.5f, 0, -1, false, false);
    auto* inner = new CLayoutArea("Inner", 0.0f, 0.0f, 0.5f, 0.5f, 0, -1, false, false);
    auto* held = new CVerticalSliderItem;
    held->Init("Knob", 0.0f, 0.0f, 0.1f, 0.1f);
    inner->item = held;
    panel->AddChild(inner, false);
    auto* plain = new CLayoutArea("Plain", 0.5f, 0.5f, 0.5f, 0.5f, 0, -1, false, false);
    root.AddChild(panel, false);
    root.AddChild(plain, false);
    // Inner holds the knob but sits one level too deep, while Plain and the panel are direct
    // children of the root with no item yet.
    CheckSnippets({{"return GetWidgetItem('Inner')", ""},
                   {"return GetWidgetItem('Plain')", ""},
                   {"return GetWidgetItem('panel')", ""},
                   {"return GetWidgetItem(nil)", ""}});
    // The knob moves up to the panel and Inner lets go of it, leaving one holder. The lookup then
    // succeeds and gives the item's name, not the area's.
    panel->item = held;
    inner->item = nullptr;
    EXPECT_EQ(RunLua("return GetWidgetItem('Panel')"), "Knob");
    // Put back before the local screen is destroyed, or the core would keep a dangling pointer.
    // The same name now finds nothing, since the lookup follows the current interface.
    core->SetCurInterface(ui);
    EXPECT_EQ(RunLua("return GetWidgetItem('Panel')"), "");
}

} // namespace
