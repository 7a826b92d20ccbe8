// The widget creators and item settings of the menus and widgets family through the real
// host, with the real widgets: the text item's alignment keywords, buttons with and without
// text, the list box with its background, margins and scroll bar, the sprite widget's reuse
// of a core item and its reference size, the description ids, the zone's notification
// target and the layout areas' notification switch.

#include "GuardLevel.h"

#include "app/WidgetServices.h"
#include "core/CoreServices.h"
#include "core/ui/Interface.h"
#include "core/ui/LayoutContainer.h"
#include "ui/widgets/ButtonItem.h"
#include "ui/widgets/LinkTextItem.h"
#include "ui/widgets/LstBoxItem.h"
#include "ui/widgets/SliderItem.h"
#include "ui/widgets/SprItem.h"
#include "ui/widgets/TxtItem.h"
#include "ui/widgets/VerticalSliderItem.h"

#include <gtest/gtest.h>
#include <lua.hpp>
#include <tolua++.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// A sprite of one opaque image.
std::string Plate(int width, int height, std::uint32_t colour)
{
    return GuardBytes(SprConv::BuildSprite({{{width, height, std::vector<std::uint32_t>(width * height, colour)}}}));
}

// GuardLevel is the first base, so the host and the core it brings exist before gtest calls SetUp.
// The tests drive the widget creators through Lua and then read the resulting C++ objects from the
// core's item list.
class WidgetCreators : public GuardLevel, public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps gtest from running the test body, so no test has to check
        // again that the host came up.
        ASSERT_TRUE(created) << TakeLog();
        RegisterWidgetServices(CCoreServices::Get());
        // The sizes feed the expected numbers below: 32 by 24 becomes 32/800, 32/1024 or 32/640 of
        // a screen. The list plate of 200 by 120 gives 0.25 and 0.2, which differ from the 0.5 the
        // script passes.
        Write("Spr/Star.spr", Plate(32, 24, 0xFFE0C020));
        Write("Spr/List.spr", Plate(200, 120, 0xFF203040));
        for (const char* part : {"Test_ButtonUp", "Test_ButtonDown", "Test_Slider"})
            Write(std::string("Spr/") + part + ".spr", Plate(16, 16, 0xFF808080));
    }

    // Files land below the data root with forward slashes, while the scripts name the same files
    // with backslashes and without the Datas/CMN/CMN prefix.
    void Write(const std::string& name, const std::string& bytes) const { root.Write("Datas/CMN/CMN/" + name, bytes); }
    template <typename T>
    T* Last()
    {
        // This relies on the creators appending at the back of the core's list. It gives null for
        // an empty list and for a last item of another type, which is why callers check the
        // pointer before using it.
        const auto& items = core->GetCoreItems();
        return items.empty() ? nullptr : dynamic_cast<T*>(&*items.back());
    }
};

TEST_F(WidgetCreators, TextItemsTakeOnlyTheExactAlignmentKeywords)
{
    // A horizontalCode of -1 marks the whole call as refused, even where the vertical keyword is
    // the bad one, as in 'Va_Top'. The verticalCode of such a row is not read.
    struct Case {
        const char* horizontal;
        const char* vertical;
        int horizontalCode; // -1: refused
        int verticalCode;
    };
    // The keywords carry their own Lua quotes so that a bare nil can stand in the same column. The
    // default differs by axis: horizontally it has a code of its own, 4, vertically it shares 0
    // with VA_TOP. The last row puts a valid horizontal keyword in the vertical place.
    const std::vector<Case> cases = {{"'HA_DEFAULT'", "'VA_DEFAULT'", 4, 0},
                                     {"'HA_LEFT'", "'VA_TOP'", 0, 0},
                                     {"'HA_RIGHT'", "'VA_BOTTOM'", 1, 1},
                                     {"'HA_CENTER'", "'VA_CENTER'", 2, 2},
                                     {"'HA_JUSTIFY'", "'VA_JUSTIFY'", 3, 3},
                                     {"'ha_left'", "'VA_TOP'", -1, 0},
                                     {"''", "'VA_TOP'", -1, 0},
                                     {"'HA_LEFT'", "'Va_Top'", -1, 0},
                                     {"nil", "'VA_TOP'", -1, 0},
                                     {"'HA_LEFT'", "'HA_LEFT'", -1, 0}};
    for (const Case& c : cases) {
        const std::size_t before = core->GetCoreItems().size();
        const std::string body = std::string("return Show(CreateTextItem('Title', 1, 0, 0.1, 0.1, 0.5, 0.1, 300, -1, "
                                             "256, ") +
                                 c.horizontal + ", " + c.vertical + "))";
        const bool made = c.horizontalCode >= 0;
        EXPECT_EQ(RunLua(body), made ? "userdata" : "nil") << body;
        // A refused call must leave nothing behind in the core. The check is fatal because Last
        // would otherwise hand back an item from an earlier row.
        ASSERT_EQ(core->GetCoreItems().size(), before + (made ? 1 : 0)) << body;
        if (!made)
            continue;
        CTxtItem* text = Last<CTxtItem>();
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->GetHorizontalAlignment(), static_cast<std::uint32_t>(c.horizontalCode)) << body;
        EXPECT_EQ(text->GetVerticalAlignment(), static_cast<std::uint32_t>(c.verticalCode)) << body;
        // Text id 1 is "Bonjour" in the fixture's table.
        EXPECT_STREQ(text->GetText(), "Bonjour");
        // Only the low byte of each colour argument counts: 300 is 0x12C and gives 2C, -1 gives
        // FF, 256 is 0x100 and gives 00. The top byte comes out as FF.
        EXPECT_EQ(text->GetColour(), 0xFF2CFF00u);
    }
    // Text id -1 is the empty text, as are ids the table lacks; the widget shows it as " ".
    for (const char* id : {"-1", "0", "99"}) {
        EXPECT_EQ(RunLua(std::string("return GetItemName(CreateTextItem('Blank', ") + id +
                         ", 0, 0.1, 0.1, 0.5, 0.1, 0, 0, 0, 'HA_LEFT', 'VA_TOP'))"),
                  "Blank");
        ASSERT_NE(Last<CTxtItem>(), nullptr);
        EXPECT_STREQ(Last<CTxtItem>()->GetText(), " ") << id;
    }
    // A string where the text id belongs raises a Lua error rather than returning nil, so a wrong
    // type and a wrong keyword end differently.
    EXPECT_EQ(RunLua("return CreateTextItem('Bad', 'one', 0, 0, 0, 0, 0, 0, 0, 0, 'HA_LEFT', 'VA_TOP')"),
              "error: error in function 'CreateTextItem'.");
    TakeLog();
}

TEST_F(WidgetCreators, ButtonsNeedASpriteOrAText)
{
    const std::size_t before = core->GetCoreItems().size();
    // The rows cover a sprite alone, a text alone, neither, and a missing name. The last is
    // refused although both its sprite and its text would do.
    CheckSnippets(
        {{"return GetItemName(CreateButtonItem('Play', 'Spr\\\\Star.spr', -1, 0, 0.01, 0.1, 0.2, 0, 800, 600))",
          "Play"},
         {"return GetItemName(CreateButtonItem('Quit', nil, 1, 0, 0.01, 0.1, 0.4, 0, 800, 600))", "Quit"},
         {"return Show(CreateButtonItem('Void', nil, -1, 0, 0.01, 0.1, 0.6, 0, 800, 600))", "nil"},
         {"return Show(CreateButtonItem(nil, 'Spr\\\\Star.spr', 1, 0, 0.01, 0.1, 0.6, 0, 800, 600))", "nil"}});
    const auto& items = core->GetCoreItems();
    // Two of the four calls succeed. The items are then indexed from the old count, because Last
    // would reach just the second of them.
    ASSERT_EQ(items.size(), before + 2);
    auto* play = dynamic_cast<CButtonItem*>(&*items[before]);
    auto* quit = dynamic_cast<CButtonItem*>(&*items[before + 1]);
    ASSERT_NE(play, nullptr);
    ASSERT_NE(quit, nullptr);
    EXPECT_NE(play->GetSprite(), nullptr);
    // Text id -1 gives a button no text object at all, unlike CreateTextItem, which still makes an
    // item that shows " ".
    EXPECT_EQ(play->GetText(), nullptr);
    EXPECT_EQ(quit->GetSprite(), nullptr);
    ASSERT_NE(quit->GetText(), nullptr);
    EXPECT_STREQ(quit->GetText()->GetText(), "Bonjour");
    // The sprite against the reference screen given.
    EXPECT_FLOAT_EQ(play->GetWidth(), 32.0f / 800.0f);
    TakeLog();
}

TEST_F(WidgetCreators, ListBoxesFitTheirBackgroundAndCarryTheScrollBar)
{
    // The script asks for 0.5 by 0.5, but the background's own size wins, as the checks on width
    // and height show.
    ASSERT_EQ(RunLua("return GetItemName(CreateLstBoxItem('Saves', 'Spr\\\\List.spr', 0, 0.2, 0.3, 0.5, 0.5))"),
              "Saves");
    auto* list = Last<CLstBoxItem>();
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->GetBackground(), nullptr);
    EXPECT_EQ(list->GetBackground()->GetName(), "lstspr");
    // The box takes the background's size over 800 by 600.
    EXPECT_FLOAT_EQ(list->GetWidth(), 200.0f / 800.0f);
    EXPECT_FLOAT_EQ(list->GetHeight(), 120.0f / 600.0f);
    // The background lies exactly on the box's corner, so the two have to move together.
    EXPECT_FLOAT_EQ(list->GetBackground()->GetX(), list->GetX());
    EXPECT_FLOAT_EQ(list->GetBackground()->GetY(), list->GetY());
    // The margins are 30 and 55 pixels over 799, not over the 800 used for the width: about 0.0375
    // on the left and 0.0688 on the right. The comparison is a near one because subtracting floats
    // loses the last bits.
    EXPECT_NEAR(list->GetTextLeft() - list->GetX(), 30.0f / 799.0f, 1e-6f);
    EXPECT_NEAR(list->GetX() + list->GetWidth() - list->GetTextRight(), 55.0f / 799.0f, 1e-6f);
    ASSERT_NE(list->GetScrollBar(), nullptr);
    EXPECT_EQ(list->GetScrollBar()->GetName(), "ScrollBar");
    EXPECT_EQ(list->GetMaxLines(), CLstBoxItem::NoLimit);
    // AddLstLine answers with the number of lines after the call. The first row finds 'Saves' by
    // its lower-case name, so the second row answers 2 and not 1.
    CheckSnippets({{"return AddLstLine('saves', 'one')", "1"},
                   {"return AddLstLine('Saves', 'two')", "2"},
                   {"return AddLstLine('Saves', 'three')", "3"}});
    // A background that cannot be loaded leaves the list without one.
    EXPECT_EQ(RunLua("return GetItemName(CreateLstBoxItem('Bare', 'Spr\\\\Absent.spr', 0, 0.2, 0.3, 0.5, 0.5))"),
              "Bare");
    ASSERT_NE(Last<CLstBoxItem>(), nullptr);
    EXPECT_EQ(Last<CLstBoxItem>()->GetBackground(), nullptr);
    // With no background to measure, the width given by the script stands.
    EXPECT_FLOAT_EQ(Last<CLstBoxItem>()->GetWidth(), 0.5f);
    EXPECT_EQ(RunLua("return Show(CreateLstBoxItem(nil, 'Spr\\\\List.spr', 0, 0.2, 0.3, 0.5, 0.5))"), "nil");
    TakeLog();
}

TEST_F(WidgetCreators, SpriteItemsReuseACoreItemOfTheirNameAndMeasureAgainstTheInterface)
{
    // The existing item is a slider, not a sprite, and is added before the count is taken. The
    // creator must return this very object for 'DOOR', whatever its type and the case of the name.
    CItem& door = CoreItem<CVerticalSliderItem>("Door");
    lua_State* state = Host().GetLuaState();
    // Publishing the C++ object as the Lua global Held lets the script compare it with what the
    // creator returns.
    tolua_pushusertype(state, &door, "CItem");
    lua_setglobal(state, "Held");
    const std::size_t before = core->GetCoreItems().size();
    CheckSnippets({{"return Show(CreateSprItem('DOOR', 'Spr\\\\Star.spr', 0, 0.5, 0.5, 1) == Held)", "true"},
                   {"return Show(CreateSprItem('Ghost', 'Spr\\\\Absent.spr', 0, 0.5, 0.5, 1))", "nil"},
                   {"return Show(CreateSprItem(nil, 'Spr\\\\Star.spr', 0, 0.5, 0.5, 1))", "nil"}});
    // Reusing an item, failing to load a sprite and passing no name all leave the list at its old
    // length.
    EXPECT_EQ(core->GetCoreItems().size(), before);

    // The main interface is 1024 by 768; without an interface 640 by 480 counts.
    EXPECT_EQ(RunLua("return GetItemName(CreateSprItem('Star', 'Spr\\\\Star.spr', 0, 0.5, 0.5, 0))"), "Star");
    ASSERT_NE(Last<CSprItem>(), nullptr);
    // 32/1024 and 24/768 are both 0.03125. A mix-up of the axes would show, since 24/1024 is about
    // 0.0234.
    EXPECT_FLOAT_EQ(Last<CSprItem>()->GetWidth(), 32.0f / 1024.0f);
    EXPECT_FLOAT_EQ(Last<CSprItem>()->GetHeight(), 24.0f / 768.0f);
    // The core is left without an interface for one call, and the same sprite now measures 32/640
    // = 0.05 by 24/480 = 0.05.
    core->SetCurInterface(nullptr);
    EXPECT_EQ(RunLua("return GetItemName(CreateSprItem('Moon', 'Spr\\\\Star.spr', 0, 0.5, 0.5, 0))"), "Moon");
    ASSERT_NE(Last<CSprItem>(), nullptr);
    EXPECT_FLOAT_EQ(Last<CSprItem>()->GetWidth(), 32.0f / 640.0f);
    EXPECT_FLOAT_EQ(Last<CSprItem>()->GetHeight(), 24.0f / 480.0f);
    // The fixture's interface goes back in place once the fallback has been measured.
    core->SetCurInterface(ui);
    EXPECT_EQ(core->GetCoreItems().size(), before + 2);
    TakeLog();
}

TEST_F(WidgetCreators, HypertextsAreBuiltFromTheirMarkup)
{
    CheckSnippets(
        {{"return GetItemName(CreateLinkTextItem('Credits', 'See @3[the map]', 0, 0.1, 0.1, 0.6, 0.3))", "Credits"},
         {"return Show(CreateLinkTextItem(nil, 'text', 0, 0.1, 0.1, 0.6, 0.3))", "nil"}});
    // The refused call came after the good one, so finding the link text at the back also shows
    // that the refusal added nothing.
    auto* links = Last<CLinkTextItem>();
    ASSERT_NE(links, nullptr);
    EXPECT_EQ(links->GetName(), "Credits");
    TakeLog();
}

TEST_F(WidgetCreators, DescriptionIdsAreNoneUntilSet)
{
    CoreItem<CVerticalSliderItem>("Key");
    // The rows build on each other and must keep their order: each getter reads what the setter
    // before it left. Names match in any case, 4294967295 comes back as -1, and an unknown or nil
    // name gives -1 from getters and setters alike, so -1 from a getter can also mean an item
    // without an id.
    CheckSnippets({{"return GetItemLocDescr('Key')", "-1"},
                   {"return GetItemLocLongDescr('Key')", "-1"},
                   {"return SetItemLocDescr2('KEY', 7, 8, 9)", "0"},
                   {"return GetItemLocDescr('key')", "7"},
                   {"return GetItemLocLongDescr('Key')", "8"},
                   {"return SetItemLocDescr('Key', 5, 4294967295)", "0"},
                   {"return GetItemLocDescr('Key')", "5"},
                   {"return GetItemLocLongDescr('Key')", "-1"},
                   {"return SetItemLocDescr('Ghost', 1, 2)", "-1"},
                   {"return SetItemLocDescr2(nil, 1, 2, 3)", "-1"},
                   {"return GetItemLocDescr('Ghost')", "-1"},
                   {"return GetItemLocLongDescr(nil)", "-1"}});
    const CItem* key = core->FindCoreItem("Key");
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->GetShortTextId(), 5);
    // SetItemLocDescr clears the third.
    EXPECT_EQ(key->GetThirdTextId(), -1);
}

TEST_F(WidgetCreators, AZoneNotifiesTheSceneAndAnswersTheMouseOnlyForOne)
{
    // No scene has been entered yet, so the zone cannot be found. The same call succeeds after
    // EnterLanding.
    EXPECT_EQ(RunLua("return SetNotifyZone('door', 1)"), "-1");
    EnterLanding();
    CItem* door = core->GetCurScenePtr()->FindItem("door");
    ASSERT_NE(door, nullptr);
    // The value 2 comes first to show that just 1 switches on, not every non-zero number. The 0
    // after the 1 then shows a real switch back to off.
    for (const auto& [value, on] : std::vector<std::pair<const char*, bool>>{{"2", false}, {"1", true}, {"0", false}}) {
        EXPECT_EQ(RunLua(std::string("return SetNotifyZone('door', ") + value + ")"), "0");
        EXPECT_EQ(door->IsNotifying(), on) << value;
        EXPECT_EQ(door->IsEnabled(), on) << value;
        // The target is the current scene's address even when the notification is switched off.
        EXPECT_EQ(door->GetNotifyTarget(), reinterpret_cast<std::uintptr_t>(core->GetCurScenePtr()));
    }
    CheckSnippets({{"return SetNotifyZone('ghost', 1)", "-1"}, {"return SetNotifyZone(nil, 1)", "-1"}});
}

TEST_F(WidgetCreators, SetNotifyWidgetFindsAreasAnywhereBelowTheRoot)
{
    // This interface lives on the stack, so the core must stop pointing at it before the test
    // ends.
    CInterface screen(1024, 768);
    ASSERT_TRUE(screen.Create(""));
    core->SetCurInterface(&screen);
    auto* panel = new CLayoutContainer("Panel", 0.0f, 0.0f, 0.5f, 0.5f, 0, -1, false, false);
    auto* inner = new CLayoutArea("Inner", 0.0f, 0.0f, 0.5f, 0.5f, 0, -1, false, false);
    auto* knob = new CVerticalSliderItem;
    knob->Init("Knob", 0.0f, 0.0f, 0.1f, 0.1f);
    // The tree is root, Panel, Inner. The knob is the item held by Inner and not a child in the
    // tree.
    inner->item = knob;
    panel->AddChild(inner, false);
    screen.GetRoot()->AddChild(panel, false);

    // A grandchild of the root, which GetWidgetItem does not reach.
    EXPECT_EQ(RunLua("return GetWidgetItem('Inner')"), "");
    // Switching the area off passes on to its item, and the upper-case name finds it too.
    EXPECT_EQ(RunLua("return SetNotifyWidget('INNER', 0)"), "0");
    EXPECT_FALSE(inner->enabled);
    EXPECT_FALSE(knob->IsEnabled());
    // The item is told only of a change of the area's switch.
    knob->SetEnabled(true);
    // The value 2 counts as off and the area is off already. Nothing changes, so the knob keeps
    // the state set by hand.
    EXPECT_EQ(RunLua("return SetNotifyWidget('Inner', 2)"), "0");
    EXPECT_TRUE(knob->IsEnabled());
    EXPECT_EQ(RunLua("return SetNotifyWidget('Inner', 1)"), "0");
    EXPECT_TRUE(inner->enabled);
    // The same rule from the other side: the area is on, a second 1 is no change, and the knob
    // stays off.
    knob->SetEnabled(false);
    EXPECT_EQ(RunLua("return SetNotifyWidget('inner', 1)"), "0");
    EXPECT_FALSE(knob->IsEnabled());
    // A container answers for its children only, not by its own name.
    EXPECT_EQ(RunLua("return SetNotifyWidget('Panel', 0)"), "-1");
    EXPECT_TRUE(panel->enabled);
    CheckSnippets({{"return SetNotifyWidget('Ghost', 1)", "-1"}, {"return SetNotifyWidget(nil, 1)", "-1"}});
    // Inner still exists in the tree of screen, but the search starts from the current interface
    // and there is none.
    core->SetCurInterface(nullptr);
    EXPECT_EQ(RunLua("return SetNotifyWidget('Inner', 1)"), "-1");
    // Done before screen goes out of scope, so that the core is not left with a pointer to a dead
    // object.
    core->SetCurInterface(ui);
}

} // namespace
