// The notebook's pages that are read over the started game: the text zones of sheets 1 and 2,
// the mirror zones of sheets 3 to 7 with the globals that mark pages read, and the charcoal
// rubbing of sheet 3's recto with its frames, its sound and its reading with the mirror.

#include "NotebookPagesFolder.h"

#include "game/screens/notebook/CharcoalRubbingPage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Opens the notebook at a chosen page, puts a tool in the hand, sends moves and clicks to the
// page's zones and checks the cursor, the text band and the script globals. Spread n shows the
// verso of sheet n on the left and the recto of sheet n + 1 on the right, so sheet 3's recto is
// reached through spread 2. The tables hold one situation a row, and each row opens and closes the
// notebook anew. For the rubbing, the state enters through a script global that the page takes up
// at opening, and a click leaves the global and the page state equal.
class NotebookReadingPagesTest : public NotebookPagesTest {
protected:
    // The spread whose left page is the verso of the sheet, or whose right page is its recto.
    CCarnetInterface& OpenPage(int sheet, bool recto) { return Open(recto ? sheet - 1 : sheet); }
};

// One zone and what it answers. A zone with mirror false gives its text to whatever is held; one
// with mirror true gives it to the mirror and sends an empty hand to text 641.
struct ZoneRule {
    int sheet;
    bool recto;
    const char* zone;
    bool mirror;
    std::int32_t text;
    // Whether a tool other than the mirror stops at the page.
    bool otherToolHandled;
};

// The last flag counts only in rows with mirror true, since the text zones handle a click with
// each of the hands tried. It belongs to the page and not to the sheet: sheet 4's recto stops the
// charcoal's click, its verso lets it through.
constexpr ZoneRule ZoneRules[] = {
    {1, true, "P1_Zone", false, 639, true},      {1, false, "P1V_Zone", false, 781, true},
    {2, true, "P2_Zone", false, 640, true},      {2, false, "P2V_Zone", false, 783, true},
    {3, false, "P3V_ZFeu", true, 785, false},    {3, false, "P3V_ZAir", true, 786, false},
    {3, false, "P3V_ZEau", true, 787, false},    {3, false, "P3V_ZTerre", true, 788, false},
    {4, true, "P4_Zone", true, 643, true},       {4, false, "P4V_Zone", true, 789, false},
    {5, false, "P5V_ZPont1", true, 1517, false}, {5, false, "P5V_ZPont2", true, 1518, false},
    {6, true, "P6_Zone1", true, 790, true},      {6, true, "P6_Zone2", true, 791, true},
    {6, false, "P6V_Zone", true, 842, false},    {7, true, "P7_Zone", true, 843, false},
};

std::string TextOf(std::int32_t id) { return "text " + std::to_string(id); }

TEST_F(NotebookReadingPagesTest, TextZonesShowTheirTextToAnyHandAndMirrorZonesOnlyToTheMirror)
{
    for (const ZoneRule& rule : ZoneRules) {
        SCOPED_TRACE(rule.zone);
        CCarnetInterface& notebook = OpenPage(rule.sheet, rule.recto);
        CLayoutArea* zone = Zone(rule.zone);
        ASSERT_NE(zone, nullptr);
        EXPECT_TRUE(zone->enabled && zone->visible);
        struct Hand {
            const char* tool;
            int cursor;
            std::string text;
            bool handled;
        };
        // The expectations follow from the rule. For P3V_ZFeu they are text 641 for the empty
        // hand, text 785 for the mirror, and for the charcoal the no-action cursor, an empty band
        // and an unhandled click.
        const Hand hands[] = {
            {nullptr, CCarnetInterface::ZoomCursor, rule.mirror ? TextOf(641) : TextOf(rule.text), true},
            {"Miroir", CCarnetInterface::ZoomCursor, TextOf(rule.text), true},
            {"Fusain", rule.mirror ? CCarnetInterface::NoActionCursor : CCarnetInterface::ZoomCursor,
             rule.mirror ? "" : TextOf(rule.text), !rule.mirror || rule.otherToolHandled},
        };
        for (const Hand& hand : hands) {
            SCOPED_TRACE(hand.tool ? hand.tool : "empty hand");
            Hold(hand.tool);
            EXPECT_TRUE(notebook.DispatchMouseMove(zone, 0, true));
            EXPECT_EQ(notebook.GetCursorMode(), hand.cursor);
            EXPECT_TRUE(notebook.DispatchMouseMove(zone, 0, false));
            EXPECT_EQ(notebook.GetCursorMode(), CCarnetInterface::NormalCursor);
            // The band would still hold the text of the previous hand, so it is emptied for the
            // charcoal's expected silence to mean something.
            ClearBand();
            EXPECT_EQ(notebook.DispatchClick(zone, 4, 1), hand.handled);
            EXPECT_EQ(BandText(), hand.text);
        }
        // An area that is not one of the page's own is left to the notebook.
        CLayoutArea* next = notebook.GetNavArea(CCarnetInterface::NextButton);
        EXPECT_FALSE(notebook.DispatchMouseMove(next, 0, true));
        EXPECT_FALSE(notebook.DispatchClick(next, 4, 1));
        Hold(nullptr);
        CloseCarnet();
    }
}

TEST_F(NotebookReadingPagesTest, MirrorReadingsMarkTheirPagesReadEachByItsOwnRule)
{
    struct Case {
        const char* global;
        float before;
        int sheet;
        bool recto;
        const char* zone;
        const char* tool;
        float after;
    };
    // Sheet 3's verso writes 1 even over a 2, while sheets 6 and 7 leave a 2 as it is. On sheet 6
    // the marking from 0 is tried on P6_Zone2, and the charcoal on P6_Zone1 marks nothing. Without
    // the mirror a 0 stays 0, although the empty hand still gets a text.
    const Case cases[] = {
        {"bF3VLuB", 0.0f, 3, false, "P3V_ZAir", "Miroir", 1.0f},
        {"bF3VLuB", 2.0f, 3, false, "P3V_ZEau", "Miroir", 1.0f},
        {"bF3VLuB", 0.0f, 3, false, "P3V_ZFeu", nullptr, 0.0f},
        {"bFeuillet6RectoLuB", 0.0f, 6, true, "P6_Zone2", "Miroir", 1.0f},
        {"bFeuillet6RectoLuB", 2.0f, 6, true, "P6_Zone1", "Miroir", 2.0f},
        {"bFeuillet6RectoLuB", 0.0f, 6, true, "P6_Zone1", "Fusain", 0.0f},
        {"bFeuillet7RLuB", 0.0f, 7, true, "P7_Zone", "Miroir", 1.0f},
        {"bFeuillet7RLuB", 2.0f, 7, true, "P7_Zone", "Miroir", 2.0f},
        {"bFeuillet7RLuB", 0.0f, 7, true, "P7_Zone", nullptr, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + (c.tool ? c.tool : "empty hand"));
        ScriptSetGlobalNumber(c.global, c.before);
        CCarnetInterface& notebook = OpenPage(c.sheet, c.recto);
        Hold(c.tool);
        notebook.DispatchClick(Zone(c.zone), 4, 1);
        EXPECT_EQ(ScriptNumber(c.global), c.after);
        // Read again, the page shows its text again and keeps its mark.
        ClearBand();
        notebook.DispatchClick(Zone(c.zone), 4, 1);
        EXPECT_EQ(ScriptNumber(c.global), c.after);
        // The empty hand counts as shown because it gets text 641; of the tools in the table only
        // the charcoal leaves the band empty.
        const bool shown = !c.tool || std::string(c.tool) == "Miroir";
        EXPECT_EQ(BandText() != "", shown);
        Hold(nullptr);
        CloseCarnet();
    }
}

TEST_F(NotebookReadingPagesTest, TheRectosOfSheetsOneAndTwoClearTheirVersosZonesToo)
{
    for (int sheet : {1, 2}) {
        SCOPED_TRACE(sheet);
        // Spread 1 or 2 has the sheet's verso on its left page, so the verso's zone exists
        // although the recto of the same sheet is not on view.
        CCarnetInterface& notebook = Open(sheet);
        const std::string verso = "P" + std::to_string(sheet) + "V_Zone";
        ASSERT_NE(Zone(verso.c_str()), nullptr);
        // The verso has no clear function of its own, so its zone goes away only if the recto's
        // function deletes it as well.
        EXPECT_EQ(CarnetPages::Find(sheet, false)->clear, nullptr);
        CarnetPages::Find(sheet, true)->clear(notebook);
        EXPECT_EQ(Zone(verso.c_str()), nullptr);
        // Clearing again finds nothing to delete.
        CarnetPages::Find(sheet, true)->clear(notebook);
        CloseCarnet();
    }
}

TEST_F(NotebookReadingPagesTest, WithAToolInTheHandTheZoomCursorCarriesItsPicture)
{
    CCarnetInterface& notebook = Open(0);
    // The mirror is taken from the strip with a real click here. Hold fills in the record alone,
    // and the tests that use it expect ZoomCursor where this one expects ToolCursor.
    ClickZone(Slot(0));
    ASSERT_EQ(notebook.GetHeldTool().record.text, "Miroir");
    EXPECT_TRUE(notebook.DispatchMouseMove(Zone("P1_Zone"), 0, true));
    EXPECT_EQ(notebook.GetCursorMode(), CCarnetInterface::ToolCursor);
    EXPECT_EQ(CursorFile(CCarnetInterface::ToolCursor), "spr\\c_zoom.spr");
    ASSERT_NE(game->GetCursorItem(), nullptr);
    EXPECT_EQ(game->GetCursorItem()->GetName(), "MouseLink");
}

//== Page 3 recto: the charcoal rubbing

class CharcoalRubbingTest : public NotebookReadingPagesTest {
protected:
    // The right page of spread 2 is the recto of sheet 3.
    static constexpr int Spread = 2;
    CCarnetInterface& OpenAt(float state)
    {
        // The global has to be set before the opening, because that is when the page reads its
        // state from it.
        ScriptSetGlobalNumber(CharcoalRubbing::StateGlobal, state);
        return Open(Spread);
    }
    // Gives -1 when there is no recto picture, which no expected frame equals.
    int PictureFrame() const
    {
        const CSprItem* picture = Notebook().GetCurrentRectoPicture();
        return picture ? picture->GetCurFrame() : -1;
    }
};

TEST_F(CharcoalRubbingTest, ThePageStateComesBackFromTheGlobalAtEveryOpening)
{
    struct Case {
        float global;
        int state;
        int frame;
    };
    // Whole numbers from 0 to 4 are taken as they are; 2.5, 7 and -1 fall back to 0. State 4 opens
    // on frame 3, the same picture as state 3.
    const Case cases[] = {{0.0f, 0, 0}, {1.0f, 1, 1}, {2.0f, 2, 2}, {3.0f, 3, 3},
                          {4.0f, 4, 3}, {2.5f, 0, 0}, {7.0f, 0, 0}, {-1.0f, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.global);
        // A value outside the valid states, so that a state left from the row before cannot pass
        // for one read at this opening.
        CharcoalRubbing::PageState() = 9;
        OpenAt(c.global);
        EXPECT_EQ(CharcoalRubbing::PageState(), c.state);
        EXPECT_EQ(PictureFrame(), c.frame);
        EXPECT_TRUE(SameColour(RectoPixel(), RubbingColour(c.frame))) << std::hex << RectoPixel();
        CloseCarnet();
    }
    // A global that is not a number reads as 0.
    game->GetScriptManager().ExecuteString("bF3ReussiB = 'rubbed'");
    // Open is called directly, since OpenAt would overwrite the string with a number.
    Open(Spread);
    EXPECT_EQ(CharcoalRubbing::PageState(), 0);
}

TEST_F(CharcoalRubbingTest, CharcoalRubsEachHalfOnceAndTheMirrorReadsTheDrawingOnceBothAreRubbed)
{
    struct Case {
        int state;
        const char* tool;
        const char* zone;
        int after;
        int frame;
        int sounds;
        const char* text;
    };
    // States 1 and 2 have the upper or the lower half rubbed, 3 has both, and 4 is reached by
    // reading with the mirror. Charcoal on the lower half in state 1 gives 3 with one sound; on
    // the upper half again it stays 1 in silence. Before state 3 the mirror and the empty hand get
    // no text. In state 4 a charcoal click changes the picture from frame 3 to frame 4 but not the
    // state.
    const Case cases[] = {
        {0, "Fusain", "P3_ZUp", 1, 1, 1, ""},         {0, "Fusain", "P3_ZDown", 2, 2, 1, ""},
        {1, "Fusain", "P3_ZUp", 1, 1, 0, ""},         {1, "Fusain", "P3_ZDown", 3, 3, 1, ""},
        {2, "Fusain", "P3_ZDown", 2, 2, 0, ""},       {2, "Fusain", "P3_ZUp", 3, 3, 1, ""},
        {3, "Fusain", "P3_ZUp", 3, 3, 0, ""},         {4, "Fusain", "P3_ZDown", 4, 4, 0, ""},
        {0, "Miroir", "P3_ZUp", 0, 0, 0, ""},         {2, "Miroir", "P3_ZDown", 2, 2, 0, ""},
        {3, "Miroir", "P3_ZUp", 4, 3, 0, "text 642"}, {4, "Miroir", "P3_ZDown", 4, 3, 0, "text 642"},
        {3, nullptr, "P3_ZUp", 3, 3, 0, "text 641"},  {4, "Sanguine", "P3_ZDown", 4, 3, 0, "text 641"},
        {1, nullptr, "P3_ZUp", 1, 1, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.state) + " " + (c.tool ? c.tool : "empty hand") + " " + c.zone);
        CCarnetInterface& notebook = OpenAt(float(c.state));
        Hold(c.tool);
        ClearBand();
        // Takes the events noted so far, so that the count below covers this click alone.
        Events();
        EXPECT_TRUE(notebook.DispatchClick(Zone(c.zone), 4, 1));
        EXPECT_EQ(CharcoalRubbing::PageState(), c.after);
        EXPECT_EQ(ScriptNumber(CharcoalRubbing::StateGlobal), float(c.after));
        EXPECT_EQ(PictureFrame(), c.frame);
        EXPECT_EQ(CountEvents("sound|I_Fusain"), c.sounds);
        EXPECT_EQ(BandText(), c.text);
        Hold(nullptr);
        CloseCarnet();
    }
}

TEST_F(CharcoalRubbingTest, TheCursorSaysWhatTheHandCanDoOnEachHalfAndFollowsARubbingAtOnce)
{
    struct Case {
        int state;
        const char* tool;
        const char* zone;
        int cursor;
    };
    // The charcoal gets 12 on a half that is still bare and 11 on one already rubbed. The mirror
    // and the empty hand get 11 until both halves are rubbed and 6 from then on.
    const Case cases[] = {
        {0, "Fusain", "P3_ZUp", 12},   {1, "Fusain", "P3_ZUp", 11},   {2, "Fusain", "P3_ZUp", 12},
        {0, "Fusain", "P3_ZDown", 12}, {1, "Fusain", "P3_ZDown", 12}, {2, "Fusain", "P3_ZDown", 11},
        {3, "Fusain", "P3_ZDown", 11}, {2, nullptr, "P3_ZUp", 11},    {3, nullptr, "P3_ZUp", 6},
        {4, "Miroir", "P3_ZDown", 6},  {1, "Miroir", "P3_ZDown", 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.state) + " " + (c.tool ? c.tool : "empty hand") + " " + c.zone);
        CCarnetInterface& notebook = OpenAt(float(c.state));
        Hold(c.tool);
        EXPECT_TRUE(notebook.DispatchMouseMove(Zone(c.zone), 0, true));
        EXPECT_EQ(notebook.GetCursorMode(), c.cursor);
        EXPECT_TRUE(notebook.DispatchMouseMove(Zone(c.zone), 0, false));
        EXPECT_EQ(notebook.GetCursorMode(), CCarnetInterface::NormalCursor);
        Hold(nullptr);
        CloseCarnet();
    }
    CCarnetInterface& notebook = OpenAt(0.0f);
    Hold("Fusain");
    notebook.DispatchClick(Zone("P3_ZUp"), 4, 1);
    // No mouse move is sent after the click, so the rubbing itself must have changed the cursor
    // for the half that is now done.
    EXPECT_EQ(notebook.GetCursorMode(), CCarnetInterface::NoActionCursor);
}

} // namespace
