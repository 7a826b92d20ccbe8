// The menu screen and its pages over a started core, its real script host and the menu's own
// bank: the screen built by the core from its script, pages made, shown, rebuilt and deleted,
// their build and page scripts, widgets that scripts add and remove while the page is updated,
// widgets the core destroys under a page, the music paused and resumed, and every failure
// line.

#include "ui/menu/Menu.h"

#include "TransitionNotingCore.h"
#include "WidgetCore.h"

#include "apcenc/ApcEncoder.h"
#include "app/WidgetServices.h"
#include "core/CoreServices.h"
#include "script/ScriptManager.h"
#include "sound/SoundManagerEx.h"
#include "support/JpegFixture.h"
#include "ui/widgets/JpegItem.h"
#include "ui/menu/Page.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// What the widgets of the test did, in order: "U name", "P name", "~name".
Strings g_widgetEvents;

// A widget that notes its updates, draws and deletion; its update may run a script.
class NotingWidget : public CItem {
public:
    NotingWidget() : CItem(ItemText) {}
    ~NotingWidget() override { g_widgetEvents.push_back("~" + GetName()); }
    void UpdateTime(std::int32_t now) override
    {
        CItem::UpdateTime(now);
        g_widgetEvents.push_back("U " + GetName());
        if (!onUpdate.empty())
            CCore::GetInstance()->GetScriptManager().ExecuteString(onUpdate.c_str());
    }
    void OnPaint() override { g_widgetEvents.push_back("P " + GetName()); }

    std::string onUpdate;
};

CMenu& Menu() { return *static_cast<CMenu*>(CCore::GetInstance()->GetMenuScreen()); }

// AddWidget(page, name[, script run at its update]): a new widget of the core, put into the page.
int AddWidget(lua_State* state)
{
    auto widget = std::make_unique<NotingWidget>();
    widget->Init(lua_tostring(state, 2), 0.0f, 0.0f, 0.1f, 0.1f);
    if (lua_isstring(state, 3))
        widget->onUpdate = lua_tostring(state, 3);
    CItem* item = widget.get();
    CCore::GetInstance()->CreateItem(widget.release());
    if (CPage* page = Menu().FindPagePtr(lua_tostring(state, 1)))
        page->AddItem(item->GetName().c_str(), item);
    return 0;
}

// AddItemMenu(page, name): the core's item of that name (or null) into the page.
int AddItemMenu(lua_State* state)
{
    CItem* item = CCore::GetInstance()->FindCoreItem(lua_tostring(state, 2));
    if (CPage* page = Menu().FindPagePtr(lua_tostring(state, 1)))
        page->AddItem(lua_tostring(state, 2), item);
    return 0;
}

int SupItemMenu(lua_State* state)
{
    if (CPage* page = Menu().FindPagePtr(lua_tostring(state, 1)))
        page->SupItem(lua_tostring(state, 2));
    return 0;
}

int DestroyCoreItem(lua_State* state)
{
    CCore::GetInstance()->DestroyItemByName(lua_tostring(state, 1));
    return 0;
}

int SupPageMenu(lua_State* state)
{
    Menu().SupPage(lua_tostring(state, 1));
    return 0;
}

std::string PageScript(const char* table)
{
    const std::string t = table;
    return t + " = {}\nfunction " + t + ".Initialize() table.insert(Events, '" + t + " init') end\nfunction " + t +
           ".Update(time) table.insert(Events, '" + t + " update') end\nfunction " + t +
           ".ActionNotify(name, action, a, b) table.insert(Events, '" + t + " ' .. name .. ' ' .. action) end\n";
}

std::string BuildScript(const char* table, const char* body)
{
    const std::string t = table;
    return t + " = {}\nfunction " + t + ".Initialize() table.insert(Events, '" + t + "') " + body + " end\n";
}

class MenuTest : public ::testing::Test {
public:
    void SetUp() override
    {
        folder = std::make_unique<WidgetCore>(Screen{1, true}, MakeTransitionNotingCore);
        ASSERT_TRUE(folder->created) << folder->Log();
        RegisterWidgetServices(CCoreServices::Get());
        folder->Store("Scp\\BUILDMENU.scp", std::string("BUILDMENU = {}\nEvents = {}\nfunction BUILDMENU.Initialize() "
                                                        "table.insert(Events, 'menu init') end\n"));
        folder->Store("Pic\\Page.jpg", FlatJpeg(64, 48, 10, 200, 10));
        folder->Store("Scp\\Page1.scp", PageScript("PAGE1"));
        folder->Store("Scp\\Page2.scp", PageScript("PAGE2"));
        folder->Store("Scp\\Build1.scp", BuildScript("BUILD1", "AddWidget('One', 'A') AddWidget('One', 'B')"));
        folder->Store("Scp\\Build2.scp", BuildScript("BUILD2", "AddWidget('Two', 'C')"));
        folder->Store("Scp\\Broken.scp", std::string("-- defines no table\n"));
        lua_State* state = Scripts().GetLuaState();
        lua_register(state, "AddWidget", AddWidget);
        lua_register(state, "AddItemMenu", AddItemMenu);
        lua_register(state, "SupItemMenu", SupItemMenu);
        lua_register(state, "DestroyCoreItem", DestroyCoreItem);
        lua_register(state, "SupPageMenu", SupPageMenu);
        ASSERT_TRUE(Core().BuildMenuScreen()) << folder->Log();
        ASSERT_EQ(Events(), Strings{"menu init"});
        g_widgetEvents.clear();
        Lines();
    }
    void TearDown() override
    {
        folder.reset();
        g_widgetEvents.clear();
    }

    TransitionNotingCore& Core() { return static_cast<TransitionNotingCore&>(*folder->widgetCore); }
    CScriptManager& Scripts() { return folder->core->GetScriptManager(); }
    Strings Events() { return TakeScriptList(Scripts(), "Events"); }
    static Strings Widgets()
    {
        Strings events;
        events.swap(g_widgetEvents);
        return events;
    }
    // The two pages of the test, as the script function CreatePageMenu makes them.
    void TwoPages()
    {
        ASSERT_NE(Menu().CreatePage("One", "Pic\\Page.jpg", "Scp\\Build1.scp", "Scp\\Page1.scp"), nullptr);
        ASSERT_NE(Menu().CreatePage("Two", "Pic\\Page.jpg", "Scp\\Build2.scp", ""), nullptr);
        ASSERT_EQ(Events(), Strings{"PAGE1 init"});
    }
    CPage& Page(const char* name) { return *Menu().FindPagePtr(name); }
    // The lines written to the debug log since the last call.
    Strings Lines()
    {
        Strings lines;
        std::istringstream log(folder->TakeLog());
        for (std::string line; std::getline(log, line);)
            if (!line.empty())
                lines.push_back(line);
        return lines;
    }

    std::unique_ptr<WidgetCore> folder;
};

TEST_F(MenuTest, TheCoreBuildsTheMenuScreenWithItsBankAndNoMusic)
{
    CMenu& menu = Menu();
    EXPECT_EQ(menu.GetName(), "Menu");
    EXPECT_EQ(menu.GetScriptFile(), "scp\\BUILDMENU.scp");
    EXPECT_EQ(menu.GetDepth(), 100.0f);
    ASSERT_NE(menu.GetSoundBank(), nullptr);
    EXPECT_FALSE(menu.GetSoundBank()->HasSound(CMenu::MusicName));
    // Without music the pause and resume around a movie do nothing.
    menu.PauseSound(CMenu::MusicName);
    menu.ResumeSound(CMenu::MusicName);
    EXPECT_FALSE(menu.GetSoundBank()->HasSound(CMenu::MusicName));
    EXPECT_EQ(Lines(), Strings{});
    // The bank is registered: the core's category volumes reach it, and unregistering it
    // again fails once the menu has let it go.
    CSoundManagerEx* bank = menu.GetSoundBank();
    menu.Destroy();
    EXPECT_EQ(menu.GetSoundBank(), nullptr);
    EXPECT_FALSE(Core().UnRegisterSoundManager(bank));
}

TEST_F(MenuTest, MusicFadesInAndIsPausedAndResumed)
{
    PcmWave wave;
    wave.rate = 22050;
    wave.channels = 1;
    wave.samples.assign(22050, 4000);
    folder->Store("Snd\\Music.wav", WritePcmWave(wave));
    CMenu menu;
    ASSERT_TRUE(menu.Create("Other", "", "Snd\\Music.wav", 50.0f)) << folder->Log();
    CSoundManagerEx& bank = *menu.GetSoundBank();
    ASSERT_TRUE(bank.HasSound(CMenu::MusicName));
    EXPECT_TRUE(bank.IsSndPlaying(CMenu::MusicName));
    EXPECT_EQ(bank.GetNameSnd(CMenu::MusicName)->GetCategory(), Ambient);
    menu.PauseSound(CMenu::MusicName);
    EXPECT_FALSE(bank.IsSndPlaying(CMenu::MusicName));
    menu.ResumeSound(CMenu::MusicName);
    EXPECT_TRUE(bank.IsSndPlaying(CMenu::MusicName));
    EXPECT_EQ(bank.GetSoundVolume(CMenu::MusicName), 100);
}

TEST_F(MenuTest, PagesShownOneAtATime)
{
    TwoPages();
    CMenu& menu = Menu();
    EXPECT_EQ(Page("One").GetScriptHandle() != CPage::NoScript, true);
    EXPECT_FALSE(Page("One").IsBuilt());
    Core().transitions.clear();
    Core().SetMenuCursor(3);
    ASSERT_TRUE(menu.ActivePage("One"));
    EXPECT_EQ(Core().transitions, std::vector<int>{CMenu::PageTransition});
    EXPECT_EQ(menu.GetActivePage(), &Page("One"));
    EXPECT_TRUE(Page("One").IsBuilt());
    EXPECT_EQ(Core().GetMenuCursor(), CPage::MenuCursor);
    ASSERT_NE(Page("One").GetBackground(), nullptr);
    EXPECT_EQ(Page("One").GetBackground()->GetName(), "Background");
    EXPECT_EQ(Events(), Strings{"BUILD1"});
    // Only the shown page is updated and drawn, its widgets in the order they were added.
    menu.Update(1000);
    menu.Draw();
    EXPECT_EQ(MenuTest::Widgets(), (Strings{"U A", "U B", "P A", "P B"}));
    EXPECT_EQ(Events(), Strings{"PAGE1 update"});
    // Showing the other page takes the first one down; its page script stays, not updated.
    ASSERT_TRUE(menu.ActivePage("Two"));
    EXPECT_EQ(MenuTest::Widgets(), (Strings{"~A", "~B"}));
    EXPECT_FALSE(Page("One").IsBuilt());
    EXPECT_EQ(Page("One").GetBackground(), nullptr);
    EXPECT_NE(Scripts().FindScript(Page("One").GetScriptHandle()), nullptr);
    menu.Update(1020);
    EXPECT_EQ(MenuTest::Widgets(), Strings{"U C"});
    EXPECT_EQ(Events(), Strings{"BUILD2"});
    // The page shown again is built again: its build script runs, its widgets are new.
    ASSERT_TRUE(menu.ActivePage("Two"));
    EXPECT_EQ(MenuTest::Widgets(), (Strings{"~C"}));
    EXPECT_EQ(Events(), Strings{"BUILD2"});
    EXPECT_NE(Core().FindCoreItem("C"), nullptr);
    // Escape reaches the page script of the shown page only when it has one.
    menu.OnEscape();
    EXPECT_EQ(Events(), Strings{});
    ASSERT_TRUE(menu.ActivePage("One"));
    menu.OnEscape();
    EXPECT_EQ(Events(), (Strings{"BUILD1", "PAGE1 Keyboard Esc"}));
    EXPECT_EQ(Page("Two").GetScriptHandle(), CPage::NoScript);
    MenuTest::Widgets();
    // Release and Refresh reach the shown page's background and widgets; destroying the menu
    // takes every page, widget and page script.
    const std::uint32_t script = Page("One").GetScriptHandle();
    menu.Destroy();
    EXPECT_EQ(menu.GetPageCount(), 0u);
    EXPECT_EQ(menu.GetActivePage(), nullptr);
    EXPECT_EQ(Scripts().FindScript(script), nullptr);
    EXPECT_EQ(MenuTest::Widgets(), (Strings{"~A", "~B"}));
}

// One scenario of the menu's pages, run after TwoPages.
struct Scenario {
    const char* name;
    void (*run)(MenuTest& test);
};

class MenuScenarioTest : public MenuTest, public ::testing::WithParamInterface<Scenario> {};

void UnknownPage(MenuTest& test)
{
    ASSERT_TRUE(Menu().ActivePage("One"));
    test.Core().transitions.clear();
    test.Lines();
    EXPECT_FALSE(Menu().ActivePage("Three"));
    EXPECT_EQ(test.Core().transitions, std::vector<int>{CMenu::PageTransition});
    EXPECT_EQ(test.Lines(), Strings{"Erreur( CMenu \\ ActivePage ) : Erreur page inexistant !"});
    EXPECT_EQ(Menu().GetActivePage(), &test.Page("One"));
    EXPECT_TRUE(test.Page("One").IsBuilt());
}

void FailingBuildScript(MenuTest& test)
{
    ASSERT_NE(Menu().CreatePage("Three", "Pic\\Page.jpg", "Scp\\Broken.scp", "Scp\\Page2.scp"), nullptr);
    test.Events();
    test.Lines();
    ASSERT_TRUE(Menu().ActivePage("Three"));
    const Strings lines = test.Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "Erreur( CGame \\ CreateMainPage ) : Erreur création MainPage !");
    CPage& page = test.Page("Three");
    EXPECT_EQ(Menu().GetActivePage(), &page);
    EXPECT_FALSE(page.IsBuilt());
    EXPECT_NE(page.GetBackground(), nullptr);
    EXPECT_TRUE(page.GetItems().empty());
    // Its page script still gets its updates; showing it again tries again.
    Menu().Update(10);
    EXPECT_EQ(test.Events(), Strings{"PAGE2 update"});
    ASSERT_TRUE(Menu().ActivePage("Three"));
    EXPECT_FALSE(page.IsBuilt());
    EXPECT_EQ(test.Lines().back(), "Erreur( CGame \\ CreateMainPage ) : Erreur création MainPage !");
}

void MissingBackground(MenuTest& test)
{
    ASSERT_NE(Menu().CreatePage("Three", "Pic\\None.jpg", "Scp\\Build2.scp", ""), nullptr);
    test.Lines();
    ASSERT_TRUE(Menu().ActivePage("Three"));
    EXPECT_EQ(test.Lines().back(), "Erreur( CPage \\ Create ) : Erreur création item !");
    EXPECT_FALSE(test.Page("Three").IsBuilt());
    EXPECT_EQ(test.Events(), Strings{});
}

void NullEntriesAndTwins(MenuTest& test)
{
    ASSERT_TRUE(Menu().ActivePage("One"));
    test.Lines();
    // An unknown name gives a null entry, which never blocks a later one; a known item is
    // refused the second time.
    test.Scripts().ExecuteString("AddItemMenu('One', 'Nobody') AddItemMenu('One', 'Nobody') AddItemMenu('One', 'A') "
                                 "AddWidget('One', 'E')");
    EXPECT_EQ(test.Lines(), Strings{"Erreur( CPage \\ AddItem ) : Erreur item existant !"});
    EXPECT_EQ(test.Page("One").GetItems().size(), 5u);
    MenuTest::Widgets();
    Menu().Update(10);
    Menu().Draw();
    EXPECT_EQ(MenuTest::Widgets(), (Strings{"U A", "U B", "U E", "P A", "P B", "P E"}));
}

void PageDestroyedWhileShown(MenuTest& test)
{
    ASSERT_TRUE(Menu().ActivePage("One"));
    const std::uint32_t script = test.Page("One").GetScriptHandle();
    MenuTest::Widgets();
    // From the page's own widget's update: the page goes once the update is over.
    test.Scripts().ExecuteString("SupPageMenu('One')");
    EXPECT_EQ(Menu().GetActivePage(), nullptr);
    EXPECT_EQ(Menu().FindPagePtr("One"), nullptr);
    EXPECT_EQ(test.Scripts().FindScript(script), nullptr);
    EXPECT_EQ(MenuTest::Widgets(), (Strings{"~A", "~B"}));
    Menu().Update(10);
    Menu().Draw();
    EXPECT_EQ(MenuTest::Widgets(), Strings{});
    test.Lines();
    EXPECT_FALSE(Menu().SupPage("One"));
    EXPECT_EQ(test.Lines(), Strings{"Erreur( CMenu \\ SupPage ) : Erreur page inexistant !"});
}

void PageEndedByItsWidget(MenuTest& test)
{
    test.Scripts().ExecuteString("AddWidget('Two', 'Closer', \"SupPageMenu('Two')\")");
    ASSERT_TRUE(Menu().ActivePage("Two"));
    MenuTest::Widgets();
    Menu().Update(10);
    EXPECT_EQ(Menu().GetActivePage(), nullptr);
    EXPECT_EQ(MenuTest::Widgets(), (Strings{"U Closer", "U C", "~Closer", "~C"}));
}

void ScriptRemovesItemsDuringUpdate(MenuTest& test)
{
    ASSERT_TRUE(Menu().ActivePage("One"));
    // A's update removes B, then adds D; the pass goes on over what the page holds then.
    static_cast<NotingWidget*>(test.Core().FindCoreItem("A"))->onUpdate =
        "SupItemMenu('One', 'B') AddWidget('One', 'D')";
    MenuTest::Widgets();
    Menu().Update(10);
    EXPECT_EQ(MenuTest::Widgets(), (Strings{"U A", "U D", "~B"}));
    Menu().Draw();
    EXPECT_EQ(MenuTest::Widgets(), (Strings{"P A", "P D"}));
    test.Lines();
    EXPECT_FALSE(test.Page("One").SupItem("B"));
    EXPECT_EQ(test.Lines(), Strings{"Erreur( CPage \\ SupItem ) : Erreur item inexistant !"});
}

void CoreItemDestroyedUnderAPage(MenuTest& test)
{
    ASSERT_TRUE(Menu().ActivePage("One"));
    test.Scripts().ExecuteString("DestroyCoreItem('A')");
    EXPECT_EQ(test.Page("One").GetItems()[0], nullptr);
    MenuTest::Widgets();
    Menu().Update(10);
    Menu().Draw();
    EXPECT_EQ(MenuTest::Widgets(), (Strings{"U B", "P B"}));
    EXPECT_EQ(test.Page("One").FindItemPtr("B"), test.Core().FindCoreItem("B"));
    // Taking the page down destroys only what is left.
    ASSERT_TRUE(Menu().ActivePage("Two"));
    EXPECT_EQ(MenuTest::Widgets(), Strings{"~B"});
}

void ExistingPageName(MenuTest& test)
{
    CPage* one = &test.Page("One");
    test.Lines();
    // Refused before anything is made: no page script runs.
    EXPECT_EQ(Menu().CreatePage("One", "Pic\\Page.jpg", "Scp\\Build2.scp", "Scp\\Page2.scp"), nullptr);
    EXPECT_EQ(test.Lines(), Strings{"Erreur( CMenu \\ AddPage ) : Erreur page existant !"});
    EXPECT_EQ(test.Events(), Strings{});
    EXPECT_EQ(&test.Page("One"), one);
    EXPECT_EQ(Menu().GetPageCount(), 2u);
    CPage other;
    EXPECT_FALSE(Menu().AddPage("Two", &other));
}

void ChangingPageScripts(MenuTest& test)
{
    // A page without a script gets a handle of its own for a new one.
    Menu().ChangeScriptPage("Two", "Scp\\Page2.scp");
    const std::uint32_t two = test.Page("Two").GetScriptHandle();
    EXPECT_NE(two, CPage::NoScript);
    EXPECT_NE(two, test.Page("One").GetScriptHandle());
    EXPECT_EQ(test.Events(), Strings{"PAGE2 init"});
    ASSERT_TRUE(Menu().ActivePage("Two"));
    Menu().Update(10);
    EXPECT_EQ(test.Events(), (Strings{"BUILD2", "PAGE2 update"}));
    // A new script under the same handle; an empty file takes the script away.
    Menu().ChangeScriptPage("Two", "Scp\\Page1.scp");
    EXPECT_EQ(test.Page("Two").GetScriptHandle(), two);
    EXPECT_EQ(test.Events(), Strings{"PAGE1 init"});
    Menu().ChangeScriptPage("Two", "");
    EXPECT_EQ(test.Page("Two").GetScriptHandle(), CPage::NoScript);
    EXPECT_EQ(test.Scripts().FindScript(two), nullptr);
    Menu().Update(20);
    EXPECT_EQ(test.Events(), Strings{});
    test.Lines();
    Menu().ChangeScriptPage("Three", "Scp\\Page1.scp");
    EXPECT_EQ(test.Lines(), Strings{"Erreur( CMenu \\ ChangeScriptPage ) : Erreur page inexistant !"});
    // A script that cannot be made leaves the handle without a script.
    Menu().ChangeScriptPage("One", "Scp\\Broken.scp");
    EXPECT_EQ(test.Lines().back(), "Erreur( CPage \\ Create ) : Erreur creation script !");
    EXPECT_EQ(test.Scripts().FindScript(test.Page("One").GetScriptHandle()), nullptr);
}

void LookUps(MenuTest& test)
{
    ASSERT_TRUE(Menu().ActivePage("One"));
    test.Lines();
    EXPECT_EQ(Menu().FindPagePtr("Three"), nullptr);
    EXPECT_EQ(test.Page("One").FindItemPtr("Z"), nullptr);
    EXPECT_EQ(test.Lines(), (Strings{"Erreur( CMenu \\ FindPagePtr ) : Erreur page Three inexistant !",
                                     "Erreur( CPage \\ FindItemPtr ) : Erreur item Z introuvable !"}));
    // The lines are cut to 255 characters.
    const std::string longName(400, 'x');
    EXPECT_EQ(Menu().FindPagePtr(longName.c_str()), nullptr);
    EXPECT_EQ(test.Page("One").FindItemPtr(longName.c_str()), nullptr);
    const Strings lines = test.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].size(), 255u);
    EXPECT_EQ(lines[0].rfind("Erreur( CMenu \\ FindPagePtr ) : Erreur page xxx", 0), 0u);
    EXPECT_EQ(lines[1].size(), 255u);
    // A page script that cannot be made fails the page, which the menu then does not list.
    EXPECT_EQ(Menu().CreatePage("Three", "Pic\\Page.jpg", "", "Scp\\Broken.scp"), nullptr);
    EXPECT_EQ(test.Lines().back(), "Erreur( CPage \\ Create ) : Erreur creation script !");
    EXPECT_EQ(Menu().GetPageCount(), 2u);
    CPage page;
    EXPECT_FALSE(page.Create(nullptr, "Pic\\Page.jpg", test.Core().GetScreenSurface(), "", "", nullptr));
    EXPECT_FALSE(page.Create("P", nullptr, test.Core().GetScreenSurface(), "", "", nullptr));
    EXPECT_FALSE(page.Create("P", "Pic\\Page.jpg", nullptr, "", "", nullptr));
    EXPECT_EQ(test.Lines(), Strings{});
}

} // namespace

TEST_P(MenuScenarioTest, Runs)
{
    TwoPages();
    GetParam().run(*this);
}

INSTANTIATE_TEST_SUITE_P(Pages, MenuScenarioTest,
                         ::testing::Values(Scenario{"UnknownPage", UnknownPage},
                                           Scenario{"FailingBuildScript", FailingBuildScript},
                                           Scenario{"MissingBackground", MissingBackground},
                                           Scenario{"NullEntriesAndTwins", NullEntriesAndTwins},
                                           Scenario{"PageDestroyedWhileShown", PageDestroyedWhileShown},
                                           Scenario{"PageEndedByItsWidget", PageEndedByItsWidget},
                                           Scenario{"ScriptRemovesItemsDuringUpdate", ScriptRemovesItemsDuringUpdate},
                                           Scenario{"CoreItemDestroyedUnderAPage", CoreItemDestroyedUnderAPage},
                                           Scenario{"ExistingPageName", ExistingPageName},
                                           Scenario{"ChangingPageScripts", ChangingPageScripts},
                                           Scenario{"LookUps", LookUps}),
                         [](const ::testing::TestParamInfo<Scenario>& info) { return info.param.name; });
