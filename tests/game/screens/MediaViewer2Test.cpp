// The page viewer's pages and frames over a started core: showing pages over the common page,
// navigation and its buttons' activity, the page timer, the quit watch and slider drags, and
// declarations made while pages are on screen.

#include "ViewerFixture.h"
#include "core/FrameInput.h"

#include "core/ui/Fader.h"
#include "game/screens/viewer/MediaViewer2.h"
#include "ui/widgets/JpegItem.h"
#include "ui/widgets/SprItem.h"

#include "support/JpegFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Strings = std::vector<std::string>;

// The tests drive the viewer frame by frame through Update, with a clock and a mouse position they
// choose. As in the command tests, SetUp stops a test whose folder or viewer could not be made.
class MediaViewer2Test : public testing::Test, public ViewerFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.created) << folder.Log();
        ASSERT_TRUE(created) << folder.Log();
    }
    // Previous and next buttons on the common page and the pages given; the buttons lie at
    // (100, 700) and (800, 700).
    void DeclarePages(const std::vector<const char*>& pages)
    {
        // Both buttons are sent before the first AddPage, since an item joins the common page only
        // until a page exists. Sent later, they would belong to the last page.
        Send("AddButtonPreviousPage", "X=100 Y=700 T=-1 FILE=spr\\Button.spr");
        Send("AddButtonNextPage", "X=800 Y=700 T=-1 FILE=spr\\Button.spr");
        for (const char* page : pages) {
            Send("AddPage", page);
            // The item has the same name on each page, so looking up "Line" finds the area of
            // whichever page is on screen.
            Send("AddText", "NAME=Line X=10 Y=10 T=-1 ID=1");
        }
    }
    bool Active(const char* name)
    {
        CLayoutArea* area = Area(name);
        EXPECT_NE(area, nullptr) << name;
        // The enabled state is held twice, by the area and by its widget, and a button counts as
        // active only if both agree. A name without an area fails the test and reads as inactive.
        return area && area->enabled && area->item->IsEnabled();
    }
    // The screen point at the middle of the area.
    static int MiddleX(const CLayoutArea& area) { return int((area.GetX() + area.GetWidth() * 0.5f) * ScreenWidth); }
    // Areas are measured in fractions of the screen, while the mouse is in whole pixels, so the
    // middle is scaled by the screen size and cut to an integer.
    static int MiddleY(const CLayoutArea& area) { return int((area.GetY() + area.GetHeight() * 0.5f) * ScreenHeight); }

    // The clock handed to Update. Tests advance it in place, so each frame follows on from the one
    // before.
    std::uint32_t time = 1000;
};

TEST_F(MediaViewer2Test, APageIsShownOverTheCommonPageWhichIsBuiltOnce)
{
    DeclarePages({"", ""});
    // Declaring pages fills records only; areas first appear when a page is displayed, those of
    // the common page ahead of the page's own.
    EXPECT_TRUE(AreaNames().empty());
    viewer->DisplayPage(1);
    EXPECT_EQ(AreaNames(), (Strings{"MV_PreviousPage", "MV_NextPage", "Line"}));
    CLayoutArea* next = Area("MV_NextPage");
    CLayoutArea* line = Area("Line");
    viewer->DisplayPage(2);
    EXPECT_EQ(AreaNames(), (Strings{"MV_PreviousPage", "MV_NextPage", "Line"}));
    // The same pointer as before the page change: the common page's areas are kept, not built
    // again.
    EXPECT_EQ(Area("MV_NextPage"), next);
    EXPECT_EQ(viewer->GetPage(2)->items[0].GetArea(), Area("Line"));
    // Page 1's area stays with its record until the page is built again.
    EXPECT_EQ(viewer->GetPage(1)->items[0].GetArea(), line);
    EXPECT_EQ(TakeActions(), (Strings{"Change|Page|1", "Change|Page|2"}));
}

TEST_F(MediaViewer2Test, ANumberOutsideThePagesShowsNothingAndSendsNothing)
{
    DeclarePages({"", ""});
    // Pages count from 1, so with two pages both 0 and 3 lie outside. The last value is what -1
    // becomes as an unsigned number.
    for (std::uint32_t number : {0u, 3u, 0xFFFFFFFFu})
        viewer->DisplayPage(number);
    EXPECT_EQ(viewer->GetCurrentPage(), 0u);
    EXPECT_TRUE(AreaNames().empty());
    viewer->DisplayPage(2);
    viewer->DisplayPage(0);
    viewer->DisplayPage(3);
    EXPECT_EQ(viewer->GetCurrentPage(), 2u);
    EXPECT_EQ(TakeActions(), Strings{"Change|Page|2"});
    // Without a page on screen, navigation does nothing either.
    CMediaViewer2Interface empty;
    empty.DisplayNextPage();
    empty.DisplayPreviousPage();
    EXPECT_EQ(empty.GetCurrentPage(), 0u);
}

TEST_F(MediaViewer2Test, NavigationButtonsAreActiveWhereTheyLead)
{
    struct Case {
        std::vector<const char*> pages;
        std::uint32_t shown;
        bool first, previous, next, last;
    };
    // On an end page, previous or next is open only if PREV or NEXT names a page: PREV=3 opens
    // previous on page 1 and NEXT=1 opens next on page 3. The first and last buttons look at the
    // position alone and stay closed there.
    const Case cases[] = {
        {{"", "", ""}, 1, false, false, true, true},
        {{"", "", ""}, 2, true, true, true, true},
        {{"", "", ""}, 3, true, true, false, false},
        // Leading somewhere of their own, the ends are open.
        {{"BACK=- PREV=3", "", "BACK=- PREV=-1 NEXT=1"}, 1, false, true, true, true},
        {{"BACK=- PREV=3", "", "BACK=- PREV=-1 NEXT=1"}, 3, true, true, true, false},
    };
    for (const Case& c : cases) {
        // A viewer of its own for each case, over the fixture's core.
        auto own = std::make_unique<CMediaViewer2Interface>();
        // The new viewer is made current before Create runs its script, as the script's commands
        // are meant for the current interface.
        Core().SetCurInterface(own.get());
        ASSERT_TRUE(own->Create("Scp\\Viewer.scp"));
        own->OnCommand("AddButtonFirstPage", "X=0 Y=700 T=-1 FILE=spr\\Button.spr");
        own->OnCommand("AddButtonPreviousPage", "X=100 Y=700 T=-1 FILE=spr\\Button.spr");
        own->OnCommand("AddButtonNextPage", "X=800 Y=700 T=-1 FILE=spr\\Button.spr");
        own->OnCommand("AddButtonLastPage", "X=900 Y=700 T=-1 FILE=spr\\Button.spr");
        for (const char* page : c.pages)
            own->OnCommand("AddPage", page);
        own->DisplayPage(c.shown);
        // Buttons are found by the order they were declared in above: 0 is first, 1 previous, 2
        // next and 3 last.
        auto active = [&](std::size_t index) {
            const CLayoutArea* area = own->GetCommonPage().items[index].GetArea();
            return area && area->enabled && area->item->IsEnabled();
        };
        EXPECT_EQ(active(0), c.first) << c.shown;
        EXPECT_EQ(active(1), c.previous) << c.shown;
        EXPECT_EQ(active(2), c.next) << c.shown;
        EXPECT_EQ(active(3), c.last) << c.shown;
        // Done before the end of the loop body destroys this viewer, so that the core does not
        // keep a pointer to it.
        Core().SetCurInterface(viewer.get());
    }
}

TEST_F(MediaViewer2Test, NextOnTheLastPageDoesNothingWithoutNextAndWrapsWithIt)
{
    DeclarePages({"", ""});
    viewer->DisplayPage(2);
    TakeActions();
    viewer->DisplayNextPage();
    EXPECT_EQ(viewer->GetCurrentPage(), 2u);
    EXPECT_TRUE(TakeActions().empty());
    viewer->DisplayPage(1);
    viewer->DisplayPreviousPage();
    EXPECT_EQ(viewer->GetCurrentPage(), 1u);

    // Changing the record is enough: the next DisplayPage reads it again, opens the button on the
    // last page and lets next lead back to page 1.
    viewer->GetPage(2)->next = 1;
    viewer->DisplayPage(2);
    EXPECT_TRUE(Active("MV_NextPage"));
    viewer->DisplayNextPage();
    EXPECT_EQ(viewer->GetCurrentPage(), 1u);
}

TEST_F(MediaViewer2Test, ALeftClickOnANavigationButtonChangesThePage)
{
    DeclarePages({"", ""});
    viewer->DisplayPage(1);
    TakeActions();
    const CLayoutArea& next = *Area("MV_NextPage");
    Click(time, MiddleX(next), MiddleY(next));
    EXPECT_EQ(viewer->GetCurrentPage(), 2u);
    EXPECT_EQ(TakeActions(), Strings{"Change|Page|2"});
    // The scripts heard the click under the area's name.
    const Strings events = TakeEvents();
    // One click has two results: the event under the button's name for the scripts, and the page
    // change, which is listed among the actions.
    EXPECT_NE(std::find(events.begin(), events.end(), "MV_NextPage|Clic"), events.end());
    const CLayoutArea& previous = *Area("MV_PreviousPage");
    Click(time, MiddleX(previous), MiddleY(previous));
    EXPECT_EQ(viewer->GetCurrentPage(), 1u);
}

TEST_F(MediaViewer2Test, ShowingAPageAgainRebuildsItsItems)
{
    Send("AddPage", "");
    Send("AddSprite", "NAME=S X=10 Y=10 T=-1 FILE=spr\\Button.spr FPS=-1 FRAME=1");
    viewer->DisplayPage(1);
    CMVItem& sprite = viewer->GetPage(1)->items[0];
    // This moves the widget alone and leaves the record at FRAME=1. Showing the page again builds
    // a new widget from the record, so frame 1 comes back.
    static_cast<CSprItemBase*>(sprite.GetArea()->item)->SetCurFrame(2);
    // Hovered when the page goes, the area is forgotten by the interface before it is deleted.
    Update(time += 20, 20, 15, false);
    // Without a hovered area at this point, the check for null after the rebuild would prove
    // nothing.
    ASSERT_EQ(viewer->GetHoveredArea(), sprite.GetArea());
    viewer->DisplayPage(1);
    EXPECT_EQ(viewer->GetHoveredArea(), nullptr);
    EXPECT_EQ(AreaNames(), Strings{"S"});
    EXPECT_EQ(static_cast<CSprItemBase*>(sprite.GetArea()->item)->GetCurFrame(), 1);
    Update(time += 20, 20, 15, false);
    EXPECT_EQ(viewer->GetHoveredArea(), sprite.GetArea());
}

TEST_F(MediaViewer2Test, ItemsAndPagesDeclaredWhileAPageIsShownLeaveItsAreasIntact)
{
    DeclarePages({""});
    viewer->DisplayPage(1);
    const Strings shown = AreaNames();
    // Enough records and pages that every list grows and moves its records.
    for (int i = 0; i < 40; ++i)
        Send("AddText", ("NAME=More" + std::to_string(i)).c_str());
    // Pages come after the texts on purpose: an item joins the page declared last, so the texts
    // above went to page 1, the one on screen.
    for (int i = 0; i < 40; ++i)
        Send("AddPage", "");
    EXPECT_EQ(AreaNames(), shown);
    EXPECT_EQ(Area("Line"), viewer->GetPage(1)->items[0].GetArea());
    EXPECT_EQ(Area("MV_NextPage"), viewer->GetCommonPage().items[1].GetArea());
    // The pointer is put over the next button, so that hover and drawing go through the areas
    // after the lists have grown.
    Update(time += 20, 810, 710, false);
    viewer->Draw();
    // Declared while its page was shown, an item is shown at the page's next display.
    viewer->DisplayPage(1);
    // Two common buttons, the first line and the 40 texts added since.
    EXPECT_EQ(AreaNames().size(), 43u);
    EXPECT_TRUE(Active("MV_NextPage"));
}

TEST_F(MediaViewer2Test, ThePageOrTheCommonPageGivesTheBackground)
{
    // The two pictures differ in size, so the width of the root's item tells which one is shown.
    folder.Store("pic\\Own.jpg", FlatJpeg(64, 48, 255, 0, 0));
    folder.Store("pic\\Default.jpg", FlatJpeg(32, 24, 0, 0, 255));
    Send("SetDefaultBackground", "BACK=pic\\Default.jpg");
    Send("AddPage", "BACK=pic\\Own.jpg");
    Send("AddPage", "");
    Send("AddPage", "BACK=pic\\Missing.jpg");
    CLayoutContainer& root = *viewer->GetRoot();
    viewer->DisplayPage(2);
    ASSERT_NE(root.item, nullptr);
    EXPECT_EQ(root.item->GetName(), "MVBackground");
    EXPECT_NEAR(root.item->GetWidth(), 32.0f / ScreenWidth, 1e-6f);
    EXPECT_TRUE(root.autoPlace);
    viewer->DisplayPage(1);
    EXPECT_NEAR(root.item->GetWidth(), 64.0f / ScreenWidth, 1e-6f);
    viewer->DisplayPage(3);
    // A page that names a picture which cannot be loaded gets no background at all; the default
    // steps in only for a page that names none.
    EXPECT_EQ(root.item, nullptr);
}

TEST_F(MediaViewer2Test, APageTimerFiresOnceAtTheSecondUpdateAfterTimeHasMoved)
{
    DeclarePages({"BACK=- PREV=-1 NEXT=-1 TIME=0", "BACK=- PREV=-1 NEXT=1 TIME=1000"});
    viewer->DisplayPage(1);
    TakeActions();
    // The first update after a page is shown only records the start time. The second finds no time
    // passed, and 0 is not more than TIME=0; one tick later the page turns.
    Update(time, 0, 0, false);
    EXPECT_EQ(viewer->GetPageStartTime(), time);
    Update(time, 0, 0, false);
    EXPECT_EQ(viewer->GetCurrentPage(), 1u);
    Update(time += 1, 0, 0, false);
    EXPECT_EQ(viewer->GetCurrentPage(), 2u);
    EXPECT_EQ(viewer->GetPageDuration(), 1000);
    EXPECT_TRUE(Core().transitions.empty());

    Send("SetPageTransition", "1");
    Update(time += 20, 0, 0, false);
    // Read after an update, because the start is set by the first frame of the page and not by
    // DisplayPage.
    const std::uint32_t start = viewer->GetPageStartTime();
    Update(start + 1000, 0, 0, false);
    EXPECT_EQ(viewer->GetCurrentPage(), 2u);
    // The elapsed time must exceed the duration: exactly 1000 keeps the page, 1001 turns it.
    Update(start + 1001, 0, 0, false);
    EXPECT_EQ(viewer->GetCurrentPage(), 1u);
    // A single transition for two timed changes: the first happened before SetPageTransition
    // switched transitions on.
    EXPECT_EQ(Core().transitions, std::vector<int>{25});
    EXPECT_EQ(TakeActions(), (Strings{"Change|Page|2", "Change|Page|1"}));
}

TEST_F(MediaViewer2Test, QuitOnClickWaitsForTheReleaseThenReportsEveryFrame)
{
    const DWORD escape = g_keyboard.deviceCode[CMediaViewer2Interface::EscapeKey];
    const DWORD space = g_keyboard.deviceCode[CMediaViewer2Interface::SpaceKey];
    // CodeCount stands for "no key" in the table below, so a key without a real code would drop
    // out of its case unnoticed.
    ASSERT_LT(escape, KeyboardBlock::CodeCount);
    ASSERT_LT(space, KeyboardBlock::CodeCount);
    struct Case {
        const char* what;
        DWORD key;
        bool left;
    };
    const Case cases[] = {
        {"left button", KeyboardBlock::CodeCount, true}, {"escape", escape, false}, {"space", space, false}};
    for (const Case& c : cases) {
        Send("QuitIfClick", "1");
        // A frame with nothing pressed comes first, to show that switching the watch on does not
        // arm it.
        Update(time += 20, 0, 0, false);
        EXPECT_FALSE(viewer->IsQuitArmed()) << c.what;
        if (c.key < KeyboardBlock::CodeCount)
            g_keyboard.keyState[c.key] = 1;
        // Held for three frames, the press arms the watch but reports nothing; reports start once
        // it is released and then come with each update.
        for (int i = 0; i < 3; ++i)
            Update(time += 20, 0, 0, c.left);
        EXPECT_TRUE(viewer->IsQuitArmed()) << c.what;
        EXPECT_EQ(TakeActions(), Strings{}) << c.what;
        g_keyboard.keyState = {};
        CFrameInput::Get().Sample();
        Update(time += 20, 0, 0, false);
        Update(time += 20, 0, 0, false);
        EXPECT_EQ(TakeActions(), (Strings{"Click|Quit|0", "Click|Quit|0"})) << c.what;
        // Switched off, or on again, the watch is disarmed.
        Send("QuitIfClick", "0");
        Update(time += 20, 0, 0, false);
        EXPECT_EQ(TakeActions(), Strings{}) << c.what;
        EXPECT_FALSE(viewer->IsQuitArmed());
    }
}

TEST_F(MediaViewer2Test, ADraggedSliderReportsItsValueAndKeepsThePointerOnItsTrack)
{
    // The knob, 20 pixels wide, centred on 100 + 200 * 50 / 100.
    Send("AddSlider", "NAME=Volume X=100 Y=300 W=200 V=50 T=-1 FILE=spr\\Knob.spr");
    Send("AddPage", "");
    viewer->DisplayPage(1);
    TakeActions();
    CLayoutArea& knob = *Area("Volume");
    EXPECT_NEAR((knob.GetX() + knob.GetWidth() * 0.5f) * ScreenWidth, 200.0f, 0.01f);
    // Pressing on the knob starts the drag and reports the current value at once, before any
    // movement. The pointer's height at the press is kept for the whole drag.
    Update(time += 20, 200, 305, true);
    ASSERT_NE(viewer->GetDraggedSlider(), nullptr);
    EXPECT_EQ(viewer->GetDragY(), 305);
    EXPECT_EQ(TakeActions(), Strings{"Volume|Slider|50"});
    struct Step {
        int mouseX;
        LONG pointerX;
        const char* reported;
    };
    // The value is the pointer's distance along the track as a percentage, cut to a whole number:
    // 151 gives 51 * 100 / 200 = 25.5, reported as 25. Positions off the track are first held to
    // its ends, 100 and 300.
    const Step steps[] = {{250, 250, "Volume|Slider|75"},
                          {900, 300, "Volume|Slider|100"},
                          {20, 100, "Volume|Slider|0"},
                          {151, 151, "Volume|Slider|25"}};
    for (const Step& s : steps) {
        Update(time += 20, s.mouseX, 340, true);
        EXPECT_EQ(g_mouse.x, s.pointerX) << s.mouseX;
        // The mouse was moved to 340, but the drag puts the pointer back at the height where it
        // began.
        EXPECT_EQ(g_mouse.y, 305) << s.mouseX;
        EXPECT_EQ(TakeActions(), Strings{s.reported}) << s.mouseX;
        // The knob's left edge: the pointer less half its width, in whole pixels.
        EXPECT_NEAR(knob.GetX() * ScreenWidth, float(s.pointerX - 10), 0.01f) << s.mouseX;
    }
    Update(time += 20, 151, 305, false);
    EXPECT_EQ(viewer->GetDraggedSlider(), nullptr);
    EXPECT_EQ(viewer->GetDragY(), -1);
    // Empties the list after the release, so that the next check sees only what a move with the
    // button up would add.
    TakeActions();
    Update(time += 20, 600, 305, false);
    EXPECT_EQ(TakeActions(), Strings{});
}

TEST_F(MediaViewer2Test, ASliderWithoutATrackReportsZeroAndItsKnobStays)
{
    Send("AddPage", "");
    // With no track length there is no percentage to work out: the slider reports 0 despite V=50,
    // and its knob is centred on X itself.
    Send("AddSlider", "NAME=Flat X=100 Y=300 W=0 V=50 T=-1 FILE=spr\\Knob.spr");
    viewer->DisplayPage(1);
    TakeActions();
    CLayoutArea& knob = *Area("Flat");
    const float knobX = knob.GetX();
    EXPECT_NEAR((knobX + knob.GetWidth() * 0.5f) * ScreenWidth, 100.0f, 0.01f);
    Update(time += 20, 100, 305, true);
    ASSERT_NE(viewer->GetDraggedSlider(), nullptr);
    EXPECT_EQ(TakeActions(), Strings{"Flat|Slider|0"});
    Update(time += 20, 400, 305, true);
    EXPECT_EQ(g_mouse.x, 100);
    EXPECT_EQ(TakeActions(), Strings{"Flat|Slider|0"});
    // Compared exactly, since the knob must not be placed anew at all, not even at nearly the same
    // spot.
    EXPECT_EQ(knob.GetX(), knobX);
}

TEST_F(MediaViewer2Test, TheModuleMakesItsInterfaceCurrentBeforeEitherScriptInitialises)
{
    // This script appends to a table which the interface script creates as it loads, so the test
    // also relies on that script being loaded before this function runs.
    folder.Store("Scp\\Module.scp", "MODULE = {}\nfunction MODULE.Initialize() table.insert(Order, 'module') end\n");
    folder.Store("Scp\\ModuleInterface.scp",
                 "MODULEINTERFACE = {}\nOrder = {}\nfunction MODULEINTERFACE.Initialize()\n"
                 "  table.insert(Order, 'interface')\n"
                 "end\n"
                 "function MODULEINTERFACE.UnInitialize() table.insert(Order, 'closed') end\n");
    CInterface* kept = Core().GetCurInterface();
    {
        CMediaViewer2 module("Scp\\Module.scp", "Scp\\ModuleInterface.scp");
        ASSERT_TRUE(module.Start()) << folder.Log();
        EXPECT_EQ(module.GetName(), "MediaViewer2");
        EXPECT_EQ(module.GetDepth(), 100.0f);
        EXPECT_EQ(module.GetKeptInterface(), kept);
        ASSERT_NE(module.GetInterface(), nullptr);
        EXPECT_EQ(Core().GetCurInterface(), module.GetInterface());
        EXPECT_EQ(TakeScriptList(Core().GetScriptManager(), "Order"), (Strings{"interface", "module"}));
    }
    // The end of the scope destroyed the module, which gives the core back the interface that was
    // current before Start and runs the interface script's UnInitialize.
    EXPECT_EQ(Core().GetCurInterface(), kept);
    // Taking the list earlier emptied it, so what is left is the entry added on closing.
    EXPECT_EQ(TakeScriptList(Core().GetScriptManager(), "Order"), Strings{"closed"});

    // Null paths select the default script names, and a module that is never started can still be
    // asked for them.
    const CMediaViewer2 defaults(nullptr, nullptr);
    EXPECT_EQ(defaults.GetModuleScript(), "scp\\MediaViewer2.scp");
    EXPECT_EQ(defaults.GetInterfaceScript(), "scp\\MediaViewer2Interface.scp");
    // A path of 308 characters must come back whole.
    const std::string longName = "scp\\" + std::string(300, 'x') + ".scp";
    EXPECT_EQ(CMediaViewer2(longName.c_str(), nullptr).GetModuleScript(), longName);
}

} // namespace
