// The menus, pages and widgets family through the real host: the core's menu screen built by
// the program's slot, pages made and shown from scripts, the menu object that must be the
// core's own, the items of pages by the menu's exact name, their class checks, the slider's
// clamp and its "Scroll" notification, and the picture swapped only once the new one loads.

#include "ScriptCore.h"

#include "app/WidgetServices.h"
#include "core/CoreServices.h"
#include "support/JpegFixture.h"
#include "ui/widgets/JpegItem.h"
#include "ui/menu/Menu.h"
#include "ui/menu/Page.h"
#include "ui/widgets/TxtItem.h"
#include "ui/widgets/VerticalSliderItem.h"

#include <gtest/gtest.h>
#include <lua.hpp>
#include <tolua++.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

// The first value is noted by its type, because the menu arrives there as a userdata, whose text
// would be no fixed thing to compare. The last is joined as it is, so it has to be a string or a
// number.
const char* const PageScript = R"lua(
PAGE1 = {}
function PAGE1.Initialize() end
function PAGE1.ActionNotify(name, action, a, b) Note('notify ' .. name .. ' ' .. action .. ' ' .. type(a) .. ' ' .. b) end
)lua";

class MenuFunctions : public ScriptCore, public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here ends SetUp and keeps the test body from running. Everything below
        // uses the core without asking again.
        ASSERT_TRUE(created) << TakeLog();
        RegisterWidgetServices(CCoreServices::Get());
        // The scripts and pictures go to disk before the menu screen is built and the page made,
        // since the page names Page1.scp and Title.jpg at its creation.
        Write("Scp/BUILDMENU.scp", "BUILDMENU = {}\nfunction BUILDMENU.Initialize() end\n");
        Write("Scp/Page1.scp", PageScript);
        // The two pictures differ in size, 32 by 24 and 16 by 12, so a test can tell from the
        // picture width alone which file was loaded.
        const std::vector<std::uint8_t> big = FlatJpeg(32, 24, 200, 10, 10);
        const std::vector<std::uint8_t> small = FlatJpeg(16, 12, 10, 10, 200);
        Write("Pic/Title.jpg", std::string(big.begin(), big.end()));
        Write("Pic/Title_S.jpg", std::string(small.begin(), small.end()));
        ASSERT_TRUE(core->BuildMenuScreen()) << TakeLog();
        // The path passes two readers: the four backslashes become two in the C++ string and one
        // in Lua, giving Pic\Title.jpg. Show turns the result into text that can be compared,
        // "userdata" for an object and "nil" for none.
        ASSERT_EQ(RunLua("return Show(CreatePageMenu(GetMenuPtr(), 'One', 'Pic\\\\Title.jpg', '', "
                         "'Scp\\\\Page1.scp'))"),
                  "userdata")
            << TakeLog();
        // A user value of another type, where a menu is expected.
        lua_State* state = Host().GetLuaState();
        // The push hands Lua the bare pointer under the type name CPage, and the page stays the
        // menu's. Setting the global pops the value, so the Lua stack is left as it was.
        tolua_pushusertype(state, &Page(), "CPage");
        lua_setglobal(state, "Foreign");
        // What was noted while the menu and page were built is dropped, so that tests can compare
        // the whole list with their own calls.
        g_calls.clear();
    }

    // Names are relative to the data folder: "Pic/Title.jpg" written here is the file that scripts
    // call Pic\Title.jpg.
    void Write(const std::string& name, const std::string& bytes) const { root.Write("Datas/CMN/CMN/" + name, bytes); }
    // There is no null check and the cast is unchecked, so this may be called only after
    // BuildMenuScreen has succeeded.
    CMenu& Menu() { return *static_cast<CMenu*>(core->GetMenuScreen()); }
    // The page is looked up at each call and dereferenced at once, so the page 'One' made in SetUp
    // must still be in the menu.
    CPage& Page() { return *Menu().FindPagePtr("One"); }
    // A core item put on the page under its name.
    template <typename T>
    T& OnPage(const char* name)
    {
        // The order matters: Init gives the item its name, CreateItem hands it to the core, and
        // only then can AddItemMenu refer to it by that name. The fixture never deletes the item.
        auto* item = new T;
        item->Init(name, 0.1f, 0.1f, 0.2f, 0.2f);
        core->CreateItem(item);
        // This is an EXPECT because the function returns a reference, and the ASSERT macros of
        // GoogleTest compile only in functions returning void.
        EXPECT_EQ(RunLua(std::string("return AddItemMenu(GetMenuPtr(), 'One', '") + name + "')"), "0");
        return *item;
    }
};

TEST_F(MenuFunctions, OnlyTheCoresOwnMenuScreenCountsAsAMenu)
{
    // A refusal is nil from CreatePageMenu and -1 from the other functions. GetScriptPage has a
    // third answer: 'Bare' exists but was made with an empty script path, so it gives 4294967295,
    // the highest 32-bit value, while the unknown 'Ghost' gives -1.
    CheckSnippets(
        {{"return Show(GetMenuPtr())", "userdata"},
         // Another user value is no menu.
         {"return ActivatePage(Foreign, 'One')", "-1"},
         {"return Show(CreatePageMenu(Foreign, 'Two', 'Pic\\\\Title.jpg', '', ''))", "nil"},
         {"return RefreshPage(Foreign, 'One')", "-1"},
         {"return ChangeScriptPage(nil, 'One', 'Scp\\\\Page1.scp')", "-1"},
         {"return GetScriptPage(Foreign, 'One')", "-1"},
         {"return AddItemMenu(nil, 'One', 'x')", "-1"},
         {"return GetSliderLevel(nil, 'One', 'x')", "-1"},
         // A name the menu has already: nothing is made.
         {"return Show(CreatePageMenu(GetMenuPtr(), 'One', 'Pic\\\\Title.jpg', '', ''))", "nil"},
         {"return Show(CreatePageMenu(GetMenuPtr(), 'Bare', 'Pic\\\\Title.jpg', '', ''))", "userdata"},
         {"return GetScriptPage(GetMenuPtr(), 'Bare')", "4294967295"},
         {"return GetScriptPage(GetMenuPtr(), 'Ghost')", "-1"},
         {"return RefreshPage(GetMenuPtr(), 'Ghost')", "-1"},
         {"return ActivatePage(GetMenuPtr(), nil)", "-1"},
         {"return AddItemMenu(GetMenuPtr(), 'Ghost', 'x')", "-1"},
         {"return Show(CreatePageMenu(GetMenuPtr(), 'Page', 'Pic\\\\Title.jpg', '', 'Scp\\\\Absent.scp'))", "nil"}});
    // The two are 'One' from SetUp and 'Bare'. The foreign menu, the repeated name and the page
    // with an absent script must have added nothing, not even a page without its script.
    EXPECT_EQ(Menu().GetPageCount(), 2u);
    EXPECT_NE(RunLua("return GetScriptPage(GetMenuPtr(), 'One')"), "4294967295");
    // The handle reaches Lua as the same unsigned number that the page holds, so a script can pass
    // it on to functions that expect a handle.
    EXPECT_EQ(RunLua("return GetScriptPage(GetMenuPtr(), 'One')"), std::to_string(Page().GetScriptHandle()));
}

TEST_F(MenuFunctions, PagesAreShownAndTheMenuScreenTurnedOnOnlyByOne)
{
    CheckSnippets(
        {{"return ActivatePage(GetMenuPtr(), 'One')", "0"}, {"return ActivatePage(GetMenuPtr(), 'Ghost')", "-1"}});
    // The refused 'Ghost' came after 'One', so this also shows that a failed activation leaves the
    // active page alone.
    EXPECT_EQ(Menu().GetActivePage(), &Page());
    ASSERT_NE(Page().GetBackground(), nullptr);
    // The second 1 turns the screen on again, so that both 2 and -1 are seen to switch it off from
    // on. The last 0 finds it off already.
    for (const auto& [show, on] : std::vector<std::pair<const char*, bool>>{
             {"1", true}, {"2", false}, {"1", true}, {"-1", false}, {"0", false}}) {
        // The result is 0 whatever the value, so it says nothing about whether the menu is now on.
        // The two modes below tell that.
        EXPECT_EQ(RunLua(std::string("return DisplayMenu(") + show + ")"), "0");
        EXPECT_EQ(core->IsMenuScreenMode(), on) << show;
        EXPECT_EQ(core->IsMenuCursorMode(), on) << show;
    }
    // Without module the menu's script is the current one; without module "" is the puzzle.
    EXPECT_EQ(RunLua("return GetCurScript()"), std::to_string(static_cast<int>(Menu().GetScriptHandle())));
    EXPECT_EQ(RunLua("return GetPuzzle()"), "");
    // An unknown page still gives 0 here, unlike RefreshPage and ActivatePage, which answer -1 for
    // 'Ghost'. ChangeScriptPage gave -1 only where the menu itself was no menu.
    EXPECT_EQ(RunLua("return ChangeScriptPage(GetMenuPtr(), 'Ghost', 'Scp\\\\Page1.scp')"), "0");
    EXPECT_EQ(RunLua("return RefreshPage(GetMenuPtr(), 'One')"), "0");
}

TEST_F(MenuFunctions, PageItemsByTheMenusExactNameAndTheirClass)
{
    // The reference stays usable after the item is on the page, and the loop below reads the
    // outcome from it directly and not through Lua.
    CVerticalSliderItem& slider = OnPage<CVerticalSliderItem>("Volume");
    OnPage<CTxtItem>("Title");
    // Two ways of naming the menu are mixed here. The show, enable, text, link and image functions
    // take its name, matched with its capitals, as the page's name is too. The slider functions
    // and SetLinkTextLevel take the menu object.
    CheckSnippets({{"return ShowItemMenu('Menu', 'One', 'Volume', 1)", "0"},
                   {"return ShowItemMenu('menu', 'One', 'Volume', 1)", "-1"},
                   {"return ShowItemMenu('Menu', 'one', 'Volume', 1)", "-1"},
                   {"return ShowItemMenu(nil, 'One', 'Volume', 1)", "-1"},
                   {"return EnableItemMenu('MENU', 'One', 'Volume', 1)", "-1"},
                   {"return SetTxtTxtItem('Menu', 'One', 'Title', 'Hello')", "0"},
                   {"return SetTxtTxtItem('menu', 'One', 'Title', 'Hello')", "-1"},
                   // Each function takes only its own class.
                   {"return SetTxtTxtItem('Menu', 'One', 'Volume', 'Hello')", "-1"},
                   {"return SetLinkTxtItem('Menu', 'One', 'Title', 'Hello')", "-1"},
                   {"return ChangeImageItem('Menu', 'One', 'Title', 'Pic\\\\Title.jpg', 0)", "-1"},
                   {"return GetSliderLevel(GetMenuPtr(), 'One', 'Title')", "-1"},
                   {"return SetSliderLevel(GetMenuPtr(), 'One', 'Title', 5)", "-1"},
                   {"return SetLinkTextLevel(GetMenuPtr(), 'One', 'Volume', 5)", "-1"}});
    // Only 1 shows or enables.
    for (const auto& [value, on] : std::vector<std::pair<const char*, bool>>{{"1", true}, {"2", false}, {"0", false}}) {
        // Hiding also counts as success, so 0 comes back for all three values and only the
        // slider's own state tells them apart.
        EXPECT_EQ(RunLua(std::string("return ShowItemMenu('Menu', 'One', 'Volume', ") + value + ")"), "0");
        EXPECT_EQ(RunLua(std::string("return EnableItemMenu('Menu', 'One', 'Volume', ") + value + ")"), "0");
        EXPECT_EQ(slider.IsVisible(), on) << value;
        EXPECT_EQ(slider.IsEnabled(), on) << value;
    }
}

TEST_F(MenuFunctions, SliderLevelIsClampedAndScrollIsPostedOnlyWhenNotifying)
{
    CVerticalSliderItem& slider = OnPage<CVerticalSliderItem>("Volume");
    // With this range 50.5 passes unchanged, 5 rises to 10 and 1000 falls to 90. 50.5 has an exact
    // binary form, so it comes back as the same text.
    slider.SetRange(10.0f, 90.0f);
    // The page's script is made the receiver before any level is set. The empty list further down
    // is therefore due to notifications being off, not to a missing script.
    slider.SetScriptItem(Page().GetScriptHandle());
    CheckSnippets({{"return SetSliderLevel(GetMenuPtr(), 'One', 'Volume', 50.5)", "0"},
                   {"return GetSliderLevel(GetMenuPtr(), 'One', 'Volume')", "50.5"},
                   {"return SetSliderLevel(GetMenuPtr(), 'One', 'Volume', 5)", "0"},
                   {"return GetSliderLevel(GetMenuPtr(), 'One', 'Volume')", "10"},
                   {"return SetSliderLevel(GetMenuPtr(), 'One', 'Volume', 1000)", "0"},
                   {"return GetSliderLevel(GetMenuPtr(), 'One', 'Volume')", "90"},
                   // A level that is no number passes no clamp: refused, the level kept.
                   {"return SetSliderLevel(GetMenuPtr(), 'One', 'Volume', 0 / 0)", "-1"},
                   {"return GetSliderLevel(GetMenuPtr(), 'One', 'Volume')", "90"},
                   {"return SetSliderLevel(Foreign, 'One', 'Volume', 20)", "-1"}});
    // Notifications wait in the host until they are flushed, so without this call an empty list
    // would prove nothing.
    Host().FlushNotifications();
    EXPECT_EQ(g_calls, Calls{});
    slider.SetNotifyItem(true, 7);
    EXPECT_EQ(RunLua("return SetSliderLevel(GetMenuPtr(), 'One', 'Volume', 30)"), "0");
    Host().FlushNotifications();
    // In the page script's order this is the item's name, the action, the type of the first value
    // and then the second value, 0. The new level, 30, is not among them.
    EXPECT_EQ(g_calls, Calls{"notify Volume Scroll userdata 0"});
}

TEST_F(MenuFunctions, AnItemNotifyingTheMenuHandsTheMenuBackToItsScript)
{
    OnPage<CVerticalSliderItem>("Volume");
    // The cases build on one another: the item gets its script, then its notifications, and the
    // last case replaces ActionNotify before moving the slider. Here the item's name is found in
    // any capitals, nil for the menu is a plain -1, and a foreign object raises a Lua error.
    CheckSnippets(
        {{"return SetNotifyItem('volume', Foreign, 1)", "error: error in function 'SetNotifyItem'."},
         {"return SetNotifyItem('Volume', nil, 1)", "-1"},
         {"return SetNotifyItem('Ghost', GetMenuPtr(), 1)", "-1"},
         {"return SetScriptItem('Volume', GetScriptPage(GetMenuPtr(), 'One'))", "0"},
         {"return SetNotifyItem('VOLUME', GetMenuPtr(), 1)", "0"},
         // The value the script receives is the menu itself: it activates a page.
         {"function PAGE1.ActionNotify(name, action, menu, b) Note(action .. ' ' .. ActivatePage(menu, 'One')) end "
          "return SetSliderLevel(GetMenuPtr(), 'One', 'Volume', 30)",
          "0"}});
    Host().FlushNotifications();
    // The transition is noted first because ActivatePage runs while the argument of Note is still
    // being put together. The 0 after Scroll is ActivatePage's result, so the menu was accepted.
    EXPECT_EQ(g_calls, Calls({"CreateTransition 30", "Scroll 0"}));
    EXPECT_EQ(Menu().GetActivePage(), &Page());
    g_calls.clear();
    // Only 1 switches the notifications on.
    EXPECT_EQ(RunLua("return SetNotifyItem('Volume', GetMenuPtr(), 2)"), "0");
    // The level moves from 30 to 40, a real change, so the silence comes from the switch and not
    // from an unchanged value.
    EXPECT_EQ(RunLua("return SetSliderLevel(GetMenuPtr(), 'One', 'Volume', 40)"), "0");
    Host().FlushNotifications();
    EXPECT_EQ(g_calls, Calls{});
    TakeLog();
}

TEST_F(MenuFunctions, ChangeImageItemLoadsTheNewPictureBeforeLettingTheOldGo)
{
    auto* picture = new CJpegItem;
    ASSERT_TRUE(picture->Create("Photo", "Pic\\Title.jpg", core->GetScreenSurface(), 0.0f, 0.0f));
    core->CreateItem(picture);
    ASSERT_EQ(RunLua("return AddItemMenu(GetMenuPtr(), 'One', 'Photo')"), "0");
    // The width is kept before any swap, as the item's size on the screen must not follow the size
    // of the picture.
    const float width = picture->GetWidth();
    // The small picture: the last four characters give way to "_S.jpg".
    EXPECT_EQ(RunLua("return ChangeImageItem('Menu', 'One', 'Photo', 'Pic\\\\Title.jpg', 1)"), "0");
    // Pic\Title.jpg loses ".jpg" and becomes Pic\Title_S.jpg, the picture 16 pixels wide.
    EXPECT_EQ(picture->GetPictureWidth(), 16u);
    // Only 1 asks for the small picture. With 2 the name is used as given, and the 32 pixel
    // picture returns.
    EXPECT_EQ(RunLua("return ChangeImageItem('Menu', 'One', 'Photo', 'Pic\\\\Title.jpg', 2)"), "0");
    EXPECT_EQ(picture->GetPictureWidth(), 32u);
    // 'abc' with the flag 1 has three characters, fewer than the four that would be cut off, so it
    // is refused.
    CheckSnippets({{"return ChangeImageItem('Menu', 'One', 'Photo', 'Pic\\\\Absent.jpg', 0)", "-1"},
                   {"return ChangeImageItem('Menu', 'One', 'Photo', 'abc', 1)", "-1"},
                   {"return ChangeImageItem('Menu', 'One', 'Photo', nil, 0)", "-1"},
                   {"return ChangeImageItem('menu', 'One', 'Photo', 'Pic\\\\Title.jpg', 0)", "-1"}});
    // The refusals left the last good picture, at the item's place and size.
    EXPECT_EQ(picture->GetName(), "Photo");
    EXPECT_FLOAT_EQ(picture->GetWidth(), width);
    EXPECT_NE(picture->GetTexture(), nullptr);
    EXPECT_EQ(picture->GetPictureWidth(), 32u);
    TakeLog();
}

} // namespace

namespace {

TEST_F(MenuFunctions, CreatorsJoinTheCoreListOrGiveNilHavingMadeNothing)
{
    // The creators are measured against this count, so the test does not depend on what the core
    // holds already.
    const std::size_t before = core->GetCoreItems().size();
    CheckSnippets({{"return GetItemName(CreateJpegItem('Natural', 'Pic\\\\Title.jpg', 0.1, 0.2, 0.0, 0.5))", "Natural"},
                   {"return GetItemName(CreateJpegItem('Sized', 'Pic\\\\Title.jpg', 0.1, 0.2, 0.5, 0.5))", "Sized"},
                   {"return Show(CreateJpegItem('Absent', 'Pic\\\\Absent.jpg', 0.1, 0.2, 0.0, 0.0))", "nil"},
                   {"return Show(CreateJpegItem(nil, 'Pic\\\\Title.jpg', 0.1, 0.2, 0.0, 0.0))", "nil"},
                   {"return Show(CreateVerticalSliderItem('Bar', 'Spr\\\\Absent.spr', 0, 0, 0.1, 0.5))", "nil"},
                   {"return GetItemName(CreateSaveItem('Slot', 0.1, 0.1))", "Slot"}});
    const auto& items = core->GetCoreItems();
    // Three of the six calls succeed, in the order Natural, Sized, Slot. This has to be an ASSERT,
    // because the lines below index the list by that count.
    ASSERT_EQ(items.size(), before + 3);
    EXPECT_EQ(items[before + 1]->GetName(), "Sized");
    EXPECT_EQ(items[before + 2]->GetName(), "Slot");
    // Width 0 gives the picture's own size over the screen.
    auto& natural = static_cast<CJpegItem&>(*items[before]);
    // Item sizes are fractions of the screen: on a screen 1024 wide, a picture of 32 pixels would
    // give 0.03125. The height of 0.5 passed with it does not affect the width.
    EXPECT_FLOAT_EQ(natural.GetWidth(), 32.0f / static_cast<float>(core->GetScreenWidth()));
    TakeLog();
}

} // namespace
