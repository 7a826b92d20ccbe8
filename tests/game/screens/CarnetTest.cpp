// The notebook screen over the started game: the sheets each spread shows and draws, the page
// buttons, the dispatch to recording page handlers, the page texts with their scroll buttons,
// the page cursor, the tool strip and its hand, the snapshot opening with its capture, and the
// slot-area map left empty for the next opening.

#include "CarnetFolder.h"

#include "display/surface/DirectDrawSurface.h"
#include "game/interface/DialogArea.h"
#include "ui/widgets/JpegItem.h"
#include "ui/widgets/TxtItem.h"

#include <gtest/gtest.h>

#include <cstring>

#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;
using States = std::array<std::int32_t, 10>;

// Entry i is the state of sheet i + 1. In the cases below 3 is a sheet found on both sides, 2 one
// found on its recto only and 0 one not found, so here sheets 1 and 2 are complete.
constexpr States Initial = {3, 3, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr States NoSheet = {};

// What the recording handlers heard, and what they answer.
Strings g_heard;
// The recording handlers return these as their answer to "handled", so a test sets them before it
// dispatches.
bool g_versoHandles = false;
bool g_rectoHandles = false;

// The page table holds plain function pointers, which carry no data of their own. The template
// argument therefore fixes the side, and with it both the word recorded and the flag returned.
template <bool Recto>
bool RecordMove(CCarnetInterface&, CLayoutArea*, std::uintptr_t, bool entering)
{
    g_heard.push_back(std::string(Recto ? "recto" : "verso") + (entering ? " enter" : " leave"));
    return Recto ? g_rectoHandles : g_versoHandles;
}
template <bool Recto>
bool RecordClick(CCarnetInterface&, CLayoutArea*, std::uint32_t, std::uintptr_t)
{
    g_heard.push_back(Recto ? "recto click" : "verso click");
    return Recto ? g_rectoHandles : g_versoHandles;
}
template <bool Recto>
bool RecordRightClick(CCarnetInterface&, CLayoutArea*, std::uint32_t, std::uintptr_t)
{
    g_heard.push_back(Recto ? "recto right" : "verso right");
    return Recto ? g_rectoHandles : g_versoHandles;
}
template <bool Recto>
bool RecordLeave(CCarnetInterface&)
{
    g_heard.push_back(Recto ? "recto leave" : "verso leave");
    return Recto ? g_rectoHandles : g_versoHandles;
}
// Update and draw return nothing, so one page cannot keep them from the other.
template <bool Recto>
void RecordUpdate(CCarnetInterface&, std::uint32_t)
{
    g_heard.push_back(Recto ? "recto update" : "verso update");
}
template <bool Recto>
void RecordDraw(CCarnetInterface&)
{
    g_heard.push_back(Recto ? "recto draw" : "verso draw");
}
// The sheet number is a template argument too, which lets a test tell pages of the same side
// apart.
template <int Sheet, bool Recto>
void RecordInit(CCarnetInterface&)
{
    g_heard.push_back("init " + std::to_string(Sheet) + (Recto ? " recto" : " verso"));
}
template <int Sheet, bool Recto>
void RecordClear(CCarnetInterface&)
{
    g_heard.push_back("clear " + std::to_string(Sheet) + (Recto ? " recto" : " verso"));
}

// The init and clear entries stay null, so opening the notebook or turning a page adds no line of
// its own for them to g_heard.
template <bool Recto>
CCarnetPage RecordingPage()
{
    return {nullptr,
            nullptr,
            &RecordMove<Recto>,
            &RecordClick<Recto>,
            &RecordRightClick<Recto>,
            &RecordLeave<Recto>,
            &RecordUpdate<Recto>,
            &RecordDraw<Recto>};
}

// Each test starts a game with the three tools carried and opens the notebook itself, after it has
// set up sheets, page handlers or tool slots. Handlers put into the page table are undone by the
// base destructor, which resets the table.
class CarnetTest : public testing::Test, public CarnetFolder {
protected:
    // The entry of tool page 0 in that column.
    static CSlotEntry& Tool(int column) { return CInventory::GetPageEntries()[0][std::pair{0, column}]; }
    // The handler record and flags are globals and would otherwise carry over from the test
    // before. The tools come last because they are added to the running game.
    void SetUp() override
    {
        g_heard.clear();
        g_versoHandles = g_rectoHandles = false;
        ASSERT_TRUE(StartSettled()) << Log();
        // The sheet squares and the mouse positions are given in pixels of a 1024 x 768 screen, so
        // another height would make the pixel checks meaningless.
        ASSERT_EQ(game->GetScreenHeight(), 768u);
        MakeTools();
    }
    void TearDown() override { CloseCarnet(); }

    // The sheet states and the spread are set before the opening, since the notebook builds its
    // first pages from them. The events of the opening are read and dropped, so that Sounds()
    // counts what the test does afterwards.
    CCarnetInterface& Open(const States& states, int spread)
    {
        SetSheets(states, spread);
        EXPECT_NE(OpenCarnet(), nullptr);
        EXPECT_TRUE(IsOpen()) << Log();
        Events();
        return Notebook();
    }
    // The order is start, previous, next, end, the same as in the expected lists. A missing area
    // counts as disabled.
    std::vector<bool> NavEnabled() const
    {
        std::vector<bool> enabled;
        for (auto button : {CCarnetInterface::StartButton, CCarnetInterface::PreviousButton,
                            CCarnetInterface::NextButton, CCarnetInterface::EndButton}) {
            const CLayoutArea* area = Notebook().GetNavArea(button);
            enabled.push_back(area && area->enabled);
        }
        return enabled;
    }
    // Uses up the recorded events, so a second call counts only the sounds made since the first.
    int Sounds()
    {
        int count = 0;
        for (const std::string& event : Events())
            count += event == "sound|N_Page";
        return count;
    }
};

// The sheet numbers and the drawn pictures are checked apart, because they can differ: the number
// on the right is that of the next found sheet, while the picture belongs to the sheet at the
// spread itself.
TEST_F(CarnetTest, EachSpreadShowsTheVersoOfTheLastFoundSheetAndTheRectoAtTheSpreadPosition)
{
    struct Case {
        const char* what;
        States states;
        int spread;
        int left, right;
        std::uint32_t verso, recto;
    };
    // A left of 0 means no found sheet before the spread, and a right of 11 none after it. With
    // sheets 1, 2 and 4 found and the spread at 2, the next found sheet is 4, yet the place
    // belongs to sheet 3, so the empty recto is drawn.
    const Case cases[] = {
        {"a new game: sheet 1's recto, no left page", Initial, 0, 0, 1, CarnetBackgroundPixel(), RectoColour(1)},
        {"one page turned", Initial, 1, 1, 2, VersoColour(1), RectoColour(2)},
        {"after the end: the last verso, no recto", Initial, 10, 2, 11, VersoColour(2), CarnetBackgroundPixel()},
        {"an unfound sheet at the spread shows the empty recto",
         {3, 3, 0, 2, 0, 0, 0, 0, 0, 0},
         2,
         2,
         4,
         VersoColour(2),
         EmptyRectoColour},
        {"a sheet found on its recto only has no verso on the left",
         {2, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         1,
         1,
         11,
         EmptyVersoColour,
         EmptyRectoColour},
        {"no sheet found", NoSheet, 0, 0, 11, CarnetBackgroundPixel(), EmptyRectoColour},
        {"a damaged spread past the ten shows no sheet beyond them", Initial, 14, 2, 11, VersoColour(2),
         CarnetBackgroundPixel()},
    };
    for (const Case& c : cases) {
        Open(c.states, c.spread);
        EXPECT_EQ(CCarnetInterface::LastFilledSheet(), c.left) << c.what;
        EXPECT_EQ(CCarnetInterface::NextFilledSheet(), c.right) << c.what;
        // The pixels are read from the back buffer, so a frame has to be drawn with this case's
        // sheets first.
        Frame();
        // Compared with a tolerance, because the background went through the JPEG encoder and does
        // not come back exact.
        EXPECT_TRUE(SameColour(VersoPixel(), c.verso)) << c.what << std::hex << " " << VersoPixel();
        EXPECT_TRUE(SameColour(RectoPixel(), c.recto)) << c.what << std::hex << " " << RectoPixel();
        // Closed within the loop, so the next case opens a new notebook on its own states.
        CloseCarnet();
    }
}

TEST_F(CarnetTest, ThePageButtonsMoveTheSpreadPastUnfoundSheetsEachWithThePageSound)
{
    struct Case {
        const char* what;
        States states;
        int spread;
        CCarnetInterface::NavButton button;
        int moved;
        int sounds;
        std::vector<bool> enabled;
    };
    // The spread is one less than the sheet on its right: with sheet 3 the first one found, Start
    // goes to 2. From 1, Next finds none of sheets 3 to 10 and goes to 10. At 0 the first two
    // buttons are disabled, at 10 the last two, and in between all four are enabled.
    const Case cases[] = {
        {"Next from a new game", Initial, 0, CCarnetInterface::NextButton, 1, 1, {true, true, true, true}},
        {"Next skips the unfound sheets to the end",
         Initial,
         1,
         CCarnetInterface::NextButton,
         10,
         1,
         {true, true, false, false}},
        {"Next at the end does nothing", Initial, 10, CCarnetInterface::NextButton, 10, 0, {true, true, false, false}},
        {"Previous from the end to the last found sheet",
         Initial,
         10,
         CCarnetInterface::PreviousButton,
         1,
         1,
         {true, true, true, true}},
        {"Previous with every lower sheet unfound goes to 0",
         {0, 0, 0, 0, 3, 0, 0, 0, 0, 0},
         4,
         CCarnetInterface::PreviousButton,
         0,
         1,
         {false, false, true, true}},
        {"Previous at 0 does nothing", Initial, 0, CCarnetInterface::PreviousButton, 0, 0, {false, false, true, true}},
        {"Start to the first found sheet",
         {0, 0, 3, 0, 0, 0, 0, 0, 0, 0},
         6,
         CCarnetInterface::StartButton,
         2,
         1,
         {true, true, true, true}},
        {"Start with no found sheet stays but sounds",
         NoSheet,
         5,
         CCarnetInterface::StartButton,
         5,
         1,
         {true, true, true, true}},
        {"End past the last found sheet", Initial, 0, CCarnetInterface::EndButton, 10, 1, {true, true, false, false}},
        {"End with sheet 10 found",
         {3, 0, 0, 0, 0, 0, 0, 0, 0, 3},
         0,
         CCarnetInterface::EndButton,
         10,
         1,
         {true, true, false, false}},
    };
    for (const Case& c : cases) {
        CCarnetInterface& notebook = Open(c.states, c.spread);
        // Calls the handler directly with the button's area, not through a click. The cases at
        // either end therefore show that Navigate itself refuses to move, even though the button
        // is disabled there.
        notebook.Navigate(notebook.GetNavArea(c.button));
        EXPECT_EQ(*CInventory::GetCurrentSheet(), c.moved) << c.what;
        // A turn that cannot move is silent, but Start sounds even when it finds no sheet and the
        // spread stays at 5.
        EXPECT_EQ(Sounds(), c.sounds) << c.what;
        EXPECT_EQ(NavEnabled(), c.enabled) << c.what;
        CloseCarnet();
    }
}

TEST_F(CarnetTest, TheRightPageHearsTheMouseOnlyWhenTheLeftPageDidNotHandleIt)
{
    *CarnetPages::Find(1, false) = RecordingPage<false>();
    *CarnetPages::Find(2, true) = RecordingPage<true>();
    // Spread 1 shows sheet 1's verso on the left and sheet 2's recto on the right, the two pages
    // given recording handlers above.
    CCarnetInterface& notebook = Open(Initial, 1);
    struct Case {
        bool verso, recto;
        Strings heard;
        bool handled;
    };
    // The left page is asked first. If it answers true the right page hears nothing, so the last
    // case records four lines where the others record eight; otherwise the result is the right
    // page's answer.
    const Case cases[] = {
        {false,
         false,
         {"verso enter", "recto enter", "verso click", "recto click", "verso right", "recto right", "verso leave",
          "recto leave"},
         false},
        {false,
         true,
         {"verso enter", "recto enter", "verso click", "recto click", "verso right", "recto right", "verso leave",
          "recto leave"},
         true},
        {true, true, {"verso enter", "verso click", "verso right", "verso leave"}, true},
    };
    for (const Case& c : cases) {
        g_versoHandles = c.verso;
        g_rectoHandles = c.recto;
        // The record is emptied for each case, as the comparison covers the whole list.
        g_heard.clear();
        EXPECT_EQ(notebook.DispatchMouseMove(nullptr, 0, true), c.handled);
        EXPECT_EQ(notebook.DispatchClick(nullptr, CInterface::EventRelease, CInterface::LeftButton), c.handled);
        EXPECT_EQ(notebook.DispatchRightClick(nullptr, CInterface::EventClic, CInterface::RightButton), c.handled);
        EXPECT_EQ(notebook.DispatchLeave(), c.handled);
        EXPECT_EQ(g_heard, c.heard);
    }
    // Both pages now claim to handle everything, and still both must hear update and draw.
    g_versoHandles = g_rectoHandles = true;
    g_heard.clear();
    notebook.DispatchUpdate(0);
    notebook.DispatchDraw();
    EXPECT_EQ(g_heard, (Strings{"verso update", "recto update", "verso draw", "recto draw"}));
}

TEST_F(CarnetTest, OnlyThePagesOnShowAreDispatchedAndAnEmptyEntryHandlesNothing)
{
    // Sheet 1's verso is not on show at spread 0; sheet 1's recto has no handlers at all.
    *CarnetPages::Find(1, false) = RecordingPage<false>();
    // The hidden page would answer true, so a wrong dispatch would show in the results as well as
    // in the record.
    g_versoHandles = true;
    CCarnetInterface& notebook = Open(Initial, 0);
    g_heard.clear();
    EXPECT_FALSE(notebook.DispatchMouseMove(nullptr, 0, true));
    EXPECT_FALSE(notebook.DispatchLeave());
    notebook.DispatchUpdate(0);
    EXPECT_TRUE(g_heard.empty());
    EXPECT_FALSE(notebook.InitPages(10, true));
    EXPECT_FALSE(notebook.InitPages(0, false));
    EXPECT_TRUE(notebook.InitPages(1, true));
}

TEST_F(CarnetTest, TurningThePageLeavesTheShownPagesThenClearsEveryPageThenBuildsTheNewOnes)
{
    // Handlers are put into single entries here, so the record holds just the steps whose order
    // matters.
    CCarnetPage& verso1 = *CarnetPages::Find(1, false);
    verso1.leave = &RecordLeave<false>;
    verso1.init = &RecordInit<1, false>;
    CCarnetPage& recto2 = *CarnetPages::Find(2, true);
    recto2.leave = &RecordLeave<true>;
    recto2.init = &RecordInit<2, true>;
    CarnetPages::Find(1, true)->init = &RecordInit<1, true>;
    // Sheets 3 and 9 are not on show at spread 1. Their clear handlers being called proves that
    // clearing goes through the table and not just the shown pages.
    CarnetPages::Find(3, true)->clear = &RecordClear<3, true>;
    CarnetPages::Find(9, false)->clear = &RecordClear<9, false>;
    CCarnetInterface& notebook = Open(Initial, 1);
    // The opening has already built sheet 1's verso and sheet 2's recto, so their init lines are
    // dropped before the turn.
    g_heard.clear();
    notebook.Navigate(notebook.GetNavArea(CCarnetInterface::PreviousButton));
    // The turn goes from spread 1 to 0, which has no left page, so sheet 1's recto is the one page
    // built. Leaving has to come first, while the old pages are still set up.
    EXPECT_EQ(g_heard, (Strings{"verso leave", "recto leave", "clear 3 recto", "clear 9 verso", "init 1 recto"}));
}

TEST_F(CarnetTest, APageTextOfMoreThanFiveLinesIsShownInLineModeAndScrolls)
{
    CCarnetInterface& notebook = Open(Initial, 0);
    // The page text appears in the in-game band's current text area, so the test reads the widget
    // there as well as the notebook's own counters.
    CTxtItem* text = dynamic_cast<CTxtItem*>(Band().GetCurrentTextArea()->item);
    ASSERT_NE(text, nullptr);
    struct Case {
        std::int32_t id;
        int lines;
        std::uint32_t mode;
        std::vector<bool> buttons; // up, page up, down, page down
    };
    // The ids are 900 plus the number of lines, as the fixture's texts were written. Five lines
    // still keep alignment 2 although they already enable the scroll buttons; from six lines on
    // the alignment is 0.
    const Case cases[] = {
        {0, 0, 0, {false, false, false, false}},
        {905, 5, 2, {false, false, true, true}},
        {906, 6, 0, {false, false, true, true}},
        {910, 10, 0, {false, false, true, true}},
    };
    auto buttons = [&] {
        std::vector<bool> enabled;
        for (const char* name : {"TxtUp", "TxtPgUp", "TxtDown", "TxtPgDown"})
            enabled.push_back(Area(name)->enabled);
        return enabled;
    };
    for (const Case& c : cases) {
        notebook.ShowPageText(c.id);
        EXPECT_EQ(notebook.GetTextLineCount(), c.lines) << c.id;
        EXPECT_EQ(notebook.GetFirstTextLine(), 0) << c.id;
        // For id 0 there is no text, so the alignment is left unchecked.
        if (c.id > 0) {
            EXPECT_EQ(text->GetVerticalAlignment(), c.mode) << c.id;
        }
        // Four lines or fewer need no scrolling, and all four buttons are then expected to be off.
        EXPECT_EQ(buttons(), c.lines > 4 ? c.buttons : (std::vector<bool>{false, false, false, false})) << c.id;
    }
    // Ten lines: down one, to the last four, back up one and to the top.
    struct Scroll {
        const char* area;
        int first;
        std::vector<bool> buttons;
    };
    // These go on from the ten-line text that the last case left showing, so the order of both
    // tables matters. Page down goes from 1 straight to 6, where the last four lines start (10 -
    // 4). Single steps go on to 8 and stop there, and page up returns to 0.
    const Scroll scrolls[] = {
        {"TxtDown", 1, {true, true, true, true}},   {"TxtPgDown", 6, {true, true, false, false}},
        {"TxtDown", 7, {true, true, false, false}}, {"TxtDown", 8, {true, true, false, false}},
        {"TxtDown", 8, {true, true, false, false}}, {"TxtUp", 7, {true, true, false, false}},
        {"TxtPgUp", 0, {false, false, true, true}}, {"TxtUp", 0, {false, false, true, true}},
    };
    for (const Scroll& s : scrolls) {
        // Called directly, so the steps from 6 to 8 happen although the two down buttons are
        // already disabled.
        notebook.ScrollText(Area(s.area));
        EXPECT_EQ(notebook.GetFirstTextLine(), s.first) << s.area;
        // The notebook's first line and the widget's must move together, or the buttons would no
        // longer match the text on screen.
        EXPECT_EQ(text->GetFirstLine(), s.first) << s.area;
        EXPECT_EQ(buttons(), s.buttons) << s.area;
    }
}

TEST_F(CarnetTest, ThePageCursorKeepsItsModeOrCarriesTheHeldSprite)
{
    CCarnetInterface& notebook = Open(Initial, 0);
    // With no sprite given, these modes are kept as they are.
    for (int mode : {6, 8, 10, 11, 12}) {
        notebook.SetPageCursor(nullptr, mode);
        EXPECT_EQ(notebook.GetCursorMode(), mode);
    }
    // Mode 7 is not one of the kept modes and becomes 12, with nothing attached to the cursor.
    notebook.SetPageCursor(nullptr, 7);
    EXPECT_EQ(notebook.GetCursorMode(), 12);
    EXPECT_EQ(game->GetCursorItem(), nullptr);

    auto* fusain = static_cast<CSprItem*>(game->FindCoreItem("Fusain"));
    // With a sprite the mode asked for gives way to the tool cursor. What hangs on the cursor is a
    // separate item named "MouseLink" at frame 1, not the core sprite itself.
    notebook.SetPageCursor(fusain, 11);
    EXPECT_EQ(notebook.GetCursorMode(), CCarnetInterface::ToolCursor);
    auto* link = dynamic_cast<CSprItem*>(game->GetCursorItem());
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->GetName(), "MouseLink");
    EXPECT_EQ(link->GetCurFrame(), 1);
    // A second call replaces the copy rather than leaving it behind.
    notebook.SetPageCursor(fusain, 10);
    EXPECT_NE(game->GetCursorItem(), nullptr);
}

TEST_F(CarnetTest, TheStripShowsTheToolsOfTheToolPageAndTheirStateFrames)
{
    // Emptied before the opening, so the strip has one free slot from its first refresh.
    Tool(2) = CSlotEntry{};
    Open(Initial, 0);
    EXPECT_EQ(SlotName(0), "objinv(Miroir 0 0)");
    EXPECT_EQ(SlotName(1), "objinv(Fusain 0 1)");
    EXPECT_EQ(SlotName(2), "voidinv(0 2)");
    EXPECT_EQ(Slot(1)->GetTextId(), ToolTextIds[1]);
    EXPECT_EQ(Slot(2)->GetTextId(), CCarnetInterface::EmptySlotText);
    EXPECT_EQ(SlotFrame(1), 1);
    // The three parts add up to about 0.2708; the tolerance allows for float rounding in the sum.
    EXPECT_NEAR(Slot(1)->GetX(), 0.12890625f + 0.05859375f + 0.083333336f, 1e-6f);
    EXPECT_NEAR(Slot(1)->GetY(), 0.880859375f, 1e-6f);
    // The hover frame survives the refresh.
    Mouse(MiddleX(*Slot(1)), MiddleY(*Slot(1)));
    Frame();
    // The second frame refreshes the strip once more with the mouse still on the slot, which must
    // not put the frame back to 1.
    Frame();
    EXPECT_EQ(SlotFrame(1), CCarnetInterface::ToolHoverFrame);
    EXPECT_EQ(Notebook().GetCursorMode(), CCarnetInterface::TakeCursor);
    // Tool page 7's empty slots have their own caption.
    *CInventory::GetCarnetToolPage() = 7;
    // Changing the tool page index is enough: the strip follows it at the next frame.
    Frame();
    EXPECT_EQ(SlotName(0), "voidinv(0 0)");
    EXPECT_EQ(Slot(0)->GetTextId(), CCarnetInterface::LastPageEmptySlotText);
    // A damaged tool page index shows no tool.
    *CInventory::GetCarnetToolPage() = 12;
    // Index 12 must lead to empty slots rather than to a read outside the tool pages.
    Frame();
    EXPECT_EQ(SlotName(1), "voidinv(0 1)");
    *CInventory::GetCarnetToolPage() = 0;
}

TEST_F(CarnetTest, AToolNotAvailableShowsFrameFourTheNoActionCursorAndCannotBeTaken)
{
    // MakeTools put tool 1, "Fusain", at {1, 0} of this tab. Without that entry the player no
    // longer carries it, while its entry on the tool page stays.
    CInventory::GetTab(0).erase({1, 0});
    CCarnetInterface& notebook = Open(Initial, 0);
    // The flag is worked out again when the notebook opens, so it is false here even though the
    // tool page still names the tool.
    EXPECT_FALSE(Tool(1).flag);
    EXPECT_EQ(SlotFrame(1), CCarnetInterface::ToolUnavailableFrame);
    Mouse(MiddleX(*Slot(1)), MiddleY(*Slot(1)));
    Frame();
    EXPECT_EQ(notebook.GetCursorMode(), CCarnetInterface::NoActionCursor);
    // The click leaves everything as it was: the hand is empty, and the slot keeps its name and
    // its frame.
    Click(MiddleX(*Slot(1)), MiddleY(*Slot(1)));
    EXPECT_FALSE(notebook.GetHeldTool().HoldsTool());
    EXPECT_EQ(SlotName(1), "objinv(Fusain 0 1)");
    EXPECT_EQ(SlotFrame(1), CCarnetInterface::ToolUnavailableFrame);
}

TEST_F(CarnetTest, AToolTakenGoesBackOnlyIntoItsOwnSlotOnItsOwnToolPage)
{
    // Frees a second slot, so the refusal below is tested on an empty slot and not on an occupied
    // one.
    Tool(2) = CSlotEntry{};
    CCarnetInterface& notebook = Open(Initial, 0);
    Events();
    Click(MiddleX(*Slot(1)), MiddleY(*Slot(1)));
    // A reference to the notebook's own hand, so the later checks see each change without fetching
    // it again.
    const CCarnetHeldTool& held = notebook.GetHeldTool();
    ASSERT_TRUE(held.HoldsTool());
    EXPECT_EQ(held.record.text, "Fusain");
    // Page and column are both remembered, since they decide together which slot will take the
    // tool back.
    EXPECT_EQ(held.sourcePage, 0);
    EXPECT_EQ(held.sourceColumn, 1);
    EXPECT_EQ(SlotName(1), "voidinv(0 1)");
    // The tool is moved, not copied: its entry on the tool page is empty while the hand holds it.
    EXPECT_TRUE(Tool(1).IsEmpty());
    EXPECT_EQ(notebook.GetCursorMode(), CCarnetInterface::ToolCursor);
    ASSERT_NE(game->GetCursorItem(), nullptr);
    EXPECT_EQ(game->GetCursorItem()->GetName(), "MouseLink");
    EXPECT_NEAR(game->GetCursorX(), 0.0f, 1.0f);

    // Another empty slot refuses it.
    Click(MiddleX(*Slot(2)), MiddleY(*Slot(2)));
    EXPECT_TRUE(held.HoldsTool());
    EXPECT_EQ(SlotName(2), "voidinv(0 2)");
    // Its own slot on another tool page refuses it too.
    *CInventory::GetCarnetToolPage() = 1;
    // The strip has to show tool page 1 before the click, so that the click lands on that page's
    // slot.
    Frame();
    // The column matches the remembered 1, but the page is 1 instead of 0, so comparing the column
    // alone would wrongly accept it.
    Click(MiddleX(*Slot(1)), MiddleY(*Slot(1)));
    EXPECT_TRUE(held.HoldsTool());
    *CInventory::GetCarnetToolPage() = 0;
    Frame();
    // Its own slot takes it.
    Click(MiddleX(*Slot(1)), MiddleY(*Slot(1)));
    EXPECT_FALSE(held.HoldsTool());
    EXPECT_EQ(held.sprite, nullptr);
    EXPECT_EQ(SlotName(1), "objinv(Fusain 0 1)");
    EXPECT_EQ(Tool(1).text, "Fusain");
    EXPECT_EQ(notebook.GetCursorMode() == CCarnetInterface::ToolCursor, false);
    // The sprite on the cursor is checked after another frame, while the hand itself is empty
    // right after the click.
    Frame();
    EXPECT_EQ(game->GetCursorItem(), nullptr);
}

TEST_F(CarnetTest, ARightClickReturnsTheHeldToolAndWithAnEmptyHandClosesTheNotebook)
{
    CCarnetInterface& notebook = Open(Initial, 0);
    Click(MiddleX(*Slot(0)), MiddleY(*Slot(0)));
    ASSERT_TRUE(notebook.GetHeldTool().HoldsTool());
    // The press and the release each get a frame of their own. The point 512, 300 lies well above
    // the tool strip, so the click is not aimed at a slot.
    Mouse(512, 300, false, true);
    Frame();
    Mouse(512, 300);
    Frame();
    // The first right click is spent on returning the tool and must not close the notebook as
    // well.
    ASSERT_TRUE(IsOpen());
    EXPECT_FALSE(notebook.GetHeldTool().HoldsTool());
    // A source page of -1 marks a hand that came from no slot.
    EXPECT_EQ(notebook.GetHeldTool().sourcePage, -1);
    // The tool is back in its own slot without any click on that slot.
    EXPECT_EQ(SlotName(0), "objinv(Miroir 0 0)");
    EXPECT_EQ(game->GetCursorItem(), nullptr);

    // The same click again, now with an empty hand, ends the module.
    Mouse(512, 300, false, true);
    Frame();
    Mouse(512, 300);
    Frame();
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(game->GetCurInterface(), game->GetMainInterface());
    // The notebook has ended itself, so TearDown is left with nothing to close.
    carnet = nullptr;
}

TEST_F(CarnetTest, ReturningTheHandLeavesAPagesOwnObjectToThePage)
{
    CCarnetInterface& notebook = Open(Initial, 0);
    auto gear = std::make_unique<CSprItem>();
    CCarnetHeldTool& held = notebook.GetHeldTool();
    // Puts a sprite into the hand without a tool record, the way a page carries an object of its
    // own. The test keeps ownership through gear.
    held.sprite = gear.get();
    notebook.ReturnHeldTool();
    // Without a tool record there is nothing to return, so the sprite stays and the tool slots do
    // not change.
    EXPECT_EQ(held.sprite, gear.get());
    EXPECT_EQ(Tool(0).text, "Miroir");
    // Cleared before gear is destroyed at the end of the test, since TearDown closes the notebook
    // afterwards and must not find a dangling pointer.
    held.sprite = nullptr;
}

TEST_F(CarnetTest, TheSnapshotOpeningDrawsOnceEndsItselfAndLeavesItsPictureInTheThumbnail)
{
    Tarnwel::CDirectDrawSurface* thumbnail = *CInventory::GetCarnetThumbnail();
    ASSERT_NE(thumbnail, nullptr);
    SetSheets(Initial, 0);
    CCarnet* module = OpenCarnet(true);
    ASSERT_NE(module, nullptr);
    // OpenCarnet has already run the frame that starts the module; by the end of this one the
    // snapshot opening must have closed itself, with no input from the player.
    Frame();
    EXPECT_FALSE(IsOpen());
    carnet = nullptr;
    EXPECT_EQ(game->GetCurInterface(), game->GetMainInterface());
    EXPECT_TRUE(CInventory::GetCarnetMap()->empty());
    // The pixels are read between the lock and the unlock, while bits points at the surface's
    // memory.
    thumbnail->LockViewport(nullptr);
    const auto* bits = static_cast<const std::uint8_t*>(thumbnail->bits);
    std::uint32_t corner = 0;
    // Four bytes in is the second pixel of the first row, where the background shows because no
    // sheet square reaches it. The copy by memcpy avoids reading bytes through a pointer of
    // another type.
    std::memcpy(&corner, bits + 4, 4);
    thumbnail->UnlockViewport(0);
    // Each channel is compared on its own and with a tolerance, since the picture comes from a
    // JPEG.
    EXPECT_TRUE(Near(int(corner >> 16 & 0xFF), CarnetBackground[0])) << std::hex << corner;
    EXPECT_TRUE(Near(int(corner >> 8 & 0xFF), CarnetBackground[1])) << std::hex << corner;
    EXPECT_TRUE(Near(int(corner & 0xFF), CarnetBackground[2])) << std::hex << corner;
}

TEST_F(CarnetTest, ASecondOpeningFindsNoSlotAreaOfTheFirst)
{
    Open(Initial, 0);
    const CLayoutArea* first = Slot(0);
    ASSERT_NE(first, nullptr);
    CloseCarnet();
    // The map holds plain pointers to the notebook's areas, so an entry left after closing could
    // point at an area that is gone.
    EXPECT_TRUE(CInventory::GetCarnetMap()->empty());
    Open(Initial, 0);
    EXPECT_EQ(SlotName(0), "objinv(Miroir 0 0)");
    // The slot must also be found in the layout of the notebook now open, which shows that the
    // map's entry is not left from the first opening.
    EXPECT_NE(Notebook().GetRoot()->FindByName("objinv(Miroir 0 0)"), nullptr);
}

TEST_F(CarnetTest, MissingPicturesLeaveEmptyItemsAndTheNotebookStillOpensTurnsAndCloses)
{
    // Removed before the opening: the background, the recto shown at spread 0 and the picture of
    // the next button used below.
    Remove("Jpg\\I_fond_carnet.jpg");
    Remove("SPR\\Feuillet_1_S.spr");
    Remove("Spr\\I_carnet_suivant.SPR");
    CCarnetInterface& notebook = Open(Initial, 0);
    ASSERT_NE(notebook.GetBackground(), nullptr);
    // The item exists but holds no picture, so code that uses the background has to check
    // IsCreated and not just for null.
    EXPECT_FALSE(notebook.GetBackground()->IsCreated());
    Frame();
    // The next button still has its area without a picture, and the turn to spread 1 works as
    // usual.
    notebook.Navigate(notebook.GetNavArea(CCarnetInterface::NextButton));
    EXPECT_EQ(*CInventory::GetCurrentSheet(), 1);
    Frame();
    CloseCarnet();
    EXPECT_EQ(game->GetCurInterface(), game->GetMainInterface());
}

} // namespace
