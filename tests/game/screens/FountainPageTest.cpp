// The fountain spread over the started game, the mouse fed through the input block: the
// fountain page's openings, its zones and sprites, its draw order, the chains of the machine's
// animations to their notifications frame by frame, the cursors and hints over the zones, the
// places of a damaged save, and page 7 verso's bombard, text and recipe.

#include "FountainFolder.h"

#include "core/ui/LayoutArea.h"
#include "game/interface/DialogArea.h"
#include "game/screens/notebook/CarnetPuzzleState.h"
#include "game/screens/notebook/FountainState.h"
#include "game/screens/notebook/Page7Verso.h"
#include "script/ScriptGlobals.h"
#include "ui/widgets/TxtItem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Zone = FountainZone;
using Piece = FountainPiece;

// Drives the two pages inside an open notebook and compares puzzle state, animation names, zone
// flags and pixels after exact numbers of 20 ms frames. A test first sets script variables, places
// and machine state, then calls Open, because the page reads them while it is built. Clicks then
// start animations, whose ends change the state and open the zones again. Places and machine are
// singletons that survive Reopen, which the tests use to tell saved state from what a page builds
// afresh. The page 7 tests reuse the same fixture with helpers for their own zones.
float ScriptNumber(const char* name)
{
    float value = -2.0f;
    ScriptGetGlobalNumber(name, value);
    return value;
}

// A reference to the live state: writing through it changes what an open page and the next one
// see.
CCarnetPuzzleState& Places() { return CCarnetPuzzleState::Get(); }
CFountainState& Machine() { return CFountainState::Get(); }

// Place 0 is a piece's home, higher numbers are places on the machine, and a piece in the hand is
// stored as its place minus 100.
void SetPlaces(std::int32_t ba, std::int32_t bs, std::int32_t t0, std::int32_t t1, std::int32_t t2)
{
    Places().nPlaceBA = ba;
    Places().nPlaceBS = bs;
    Places().nPlaceT0 = t0;
    Places().nPlaceT1 = t1;
    Places().nPlaceT2 = t2;
}

// All five places in the order of SetPlaces, so one comparison covers them and a failure prints
// the whole set: "1 0 2 0 0" is BA at 1 and T0 at 2.
std::string PlacesText()
{
    const CCarnetPuzzleState& p = Places();
    return std::to_string(p.nPlaceBA) + " " + std::to_string(p.nPlaceBS) + " " + std::to_string(p.nPlaceT0) + " " +
           std::to_string(p.nPlaceT1) + " " + std::to_string(p.nPlaceT2);
}

class FountainPageTest : public testing::Test, public CarnetFolder {
protected:
    // The sprites and texts go into the folder before SetUp starts the game on it.
    FountainPageTest() { StoreFountainSpread(*this); }
    void SetUp() override
    {
        // The state outlives a test, so it is put back to its defaults before the game starts.
        CarnetPages::Reset();
        Places() = CCarnetPuzzleState{};
        Machine() = CFountainState{};
        // A fatal failure here skips the test's body, which could not run without a started game.
        ASSERT_TRUE(StartSettled()) << Log();
        MakeTools();
        // Stands in for the script's fade, recording its name and four numbers. It does not call
        // notify, so the tests see the request for a fade and none of its consequences.
        game->GetScriptManager().ExecuteString(
            "function StartFadeHelper(name, a, b, c, d, notify, value) "
            "table.insert(Events, 'fade|' .. name .. ' ' .. a .. ' ' .. b .. ' ' .. c .. ' ' .. d) end");
    }
    void TearDown() override
    {
        // A test may end, or fail, with a tool still in the hand. The record is emptied before the
        // close, and only if a notebook is there to ask.
        if (IsOpen())
            Notebook().GetHeldTool().record = CSlotEntry{};
        CloseCarnet();
    }

    CCarnetInterface& Open()
    {
        SetSheets(FountainSheets, FountainSpread);
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_NE(OpenCarnet(), nullptr);
        EXPECT_TRUE(IsOpen()) << Log();
        // One frame lets the new page be updated and drawn before a test reads it.
        Frame();
        return Notebook();
    }
    void Reopen()
    {
        // What was written to Places and Machine while the page was open is what the new page is
        // built from.
        CloseCarnet();
        Open();
    }
    void ClickZone(Zone zone)
    {
        const ZonePoint point = FountainZonePoints[std::size_t(zone)];
        Click(point.x, point.y);
    }
    // The mouse onto the zone, then away to an empty corner of the screen.
    void Hover(Zone zone)
    {
        // Only moves onto the zone and leaves the mouse there; HoverAway does the second half, so
        // a test can look at cursor and hint in between.
        const ZonePoint point = FountainZonePoints[std::size_t(zone)];
        Mouse(point.x, point.y);
        Frame();
    }
    void HoverAway()
    {
        // Away from all the points in FountainZonePoints, so the zone last hovered is left.
        Mouse(1000, 20);
        Frame();
    }
    // The fountain page of the notebook on show.
    CFountainPage& Page() const { return Notebook().GetPageWidgets().fountain; }
    // Tells whether the zone takes input. That is separate from visible, which the first test
    // finds true for all the zones.
    bool ZoneOpen(Zone zone) const { return Page().GetZone(zone)->enabled; }
    std::string Current(FountainPart part) const { return Page().GetPart(part)->GetCurrentAnimation().name; }
    std::string BandText() const
    {
        // An area without a text item, a null text and a lone single space all read as empty, so a
        // cleared band compares equal whichever way it was cleared.
        const auto* text = dynamic_cast<const CTxtItem*>(Band().GetCurrentTextArea()->item);
        const std::string shown = text && text->GetText() ? text->GetText() : "";
        return shown == " " ? "" : shown;
    }
};

TEST_F(FountainPageTest, TheFirstOpeningPutsThePiecesHomeAndTheNextKeepsThemWithThePumpAlwaysLowered)
{
    // The solved variable is not set yet, which marks the opening as the first: these places are
    // discarded, and the variable becomes -1 so that the next opening keeps them.
    SetPlaces(2, 1, 1, 3, 4);
    Open();
    EXPECT_EQ(PlacesText(), "0 0 0 0 0");
    EXPECT_EQ(ScriptNumber(CFountainRules::SolvedVariable), -1.0f);
    ASSERT_TRUE(Page().IsBuilt());
    for (std::size_t i = 0; i < FountainZoneCount; ++i) {
        const CLayoutArea* zone = Page().GetZone(Zone(i));
        ASSERT_NE(zone, nullptr);
        EXPECT_EQ(zone->GetName(), CFountainRules::ZoneName(Zone(i)));
        EXPECT_TRUE(zone->visible) << zone->GetName();
    }
    // The shelf's rectangle at its design place.
    const CLayoutArea& shelf = *Page().GetZone(Zone::ZPose);
    // Areas are held as fractions of a 1024 by 768 design. The shelf runs from 507 to 579 across
    // and from 55 to 276 down.
    EXPECT_FLOAT_EQ(shelf.GetX(), 507.0f / 1024.0f);
    EXPECT_FLOAT_EQ(shelf.GetY(), 55.0f / 768.0f);
    EXPECT_FLOAT_EQ(shelf.GetWidth(), 72.0f / 1024.0f);
    EXPECT_FLOAT_EQ(shelf.GetHeight(), 221.0f / 768.0f);
    EXPECT_EQ(Current(FountainPart::Screw), "InitialeSansEau");
    EXPECT_EQ(Current(FountainPart::Flood), "Initiale");
    // The flood has a current animation even at rest, so hiding it is a separate step from
    // resetting it.
    EXPECT_FALSE(Page().GetPart(FountainPart::Flood)->IsVisible());

    // The same places again, now with the variable at -1. The raised pump is the one value that
    // must not survive the reopening; jack and press keep theirs.
    SetPlaces(2, 1, 1, 3, 4);
    Machine().nPumpState = 1;
    Machine().nJackState = 3;
    Places().nPressState = 2;
    Reopen();
    EXPECT_EQ(PlacesText(), "2 1 1 3 4");
    EXPECT_EQ(Machine().nPumpState, 0);
    EXPECT_EQ(Current(FountainPart::Pump), "InitialeDansEau");
    EXPECT_EQ(Current(FountainPart::Jack), "HautPresqueVide");
    EXPECT_EQ(Current(FountainPart::Press), "HautPlein");
    Frame();
    // The pieces show the images of their places; the pump its lowered still.
    EXPECT_TRUE(Shows(FountainSprite::BA, 2));
    // A piece's image number is its place: T2 at place 4 shows image 4.
    EXPECT_TRUE(Shows(FountainSprite::T2, 4));
    EXPECT_TRUE(Shows(FountainSprite::Pump, 0));
    EXPECT_TRUE(Shows(FountainSprite::Jack, 20));
    // Image 12 of the press has a green value of 12 * 3 = 36, and its red one tells it from the
    // other sprites.
    EXPECT_TRUE(Shows(FountainSprite::Press, 12));
}

TEST_F(FountainPageTest, PlacesOfADamagedOrMidCarrySaveAreNormalisedAtTheInit)
{
    // Without this the opening would be the first and send every piece home, hiding what is
    // tested.
    ScriptSetGlobalNumber(CFountainRules::SolvedVariable, -1.0f);
    // Held when saved: back where they were taken from, an unknown place of a piece home.
    SetPlaces(-99, -100, -98, -96, 7);
    Open();
    // Adding 100 gives BA 1, BS 0, T0 2 and T1 4. T1 has places 0 to 3 only, so it goes home, as
    // does T2, whose 7 is above its highest place 4.
    EXPECT_EQ(PlacesText(), "1 0 2 0 0");
    // The places said that pieces were held, but a new notebook starts with an empty hand.
    EXPECT_EQ(Notebook().GetHeldTool().sprite, nullptr);
    EXPECT_TRUE(ZoneOpen(Zone::ZBS));
    // The shelf is for putting a piece down and stays closed while nothing is held.
    EXPECT_FALSE(ZoneOpen(Zone::ZPose));
}

TEST_F(FountainPageTest, ThePageDrawsTheMachineThePiecesInPlaceAndTheFrameOverTheFlood)
{
    ScriptSetGlobalNumber(CFountainRules::SolvedVariable, -1.0f);
    SetPlaces(1, 0, 2, 0, 0);
    Open();
    Frame();
    for (FountainSprite sprite : {FountainSprite::Press, FountainSprite::Jack, FountainSprite::Screw,
                                  FountainSprite::Pump, FountainSprite::BS, FountainSprite::T1, FountainSprite::Frame})
        EXPECT_TRUE(Shows(sprite, 0)) << std::size_t(sprite);
    EXPECT_TRUE(Shows(FountainSprite::BA, 1));
    EXPECT_TRUE(Shows(FountainSprite::T0, 2));
    // The flood is hidden, so its probe shows the page's background.
    EXPECT_TRUE(SameColour(FountainPixel(FountainSprite::Flood), CarnetBackgroundPixel()));

    // Taken into the hand, the piece leaves the machine; the flood shows under the frame.
    ClickZone(Zone::ZBS);
    // Fatal, because the next line reads the sprite's name.
    ASSERT_NE(Notebook().GetHeldTool().sprite, nullptr);
    EXPECT_EQ(Notebook().GetHeldTool().sprite->GetName(), "SPR_P8_BSCur");
    EXPECT_EQ(game->GetCursorItem()->GetName(), "MouseLink");
    // Shows the flood directly, without running the machine to an overflow.
    Page().ShowFlood(true);
    Frame();
    EXPECT_TRUE(SameColour(FountainPixel(FountainSprite::BS), CarnetBackgroundPixel()));
    EXPECT_TRUE(Shows(FountainSprite::Flood, 0));
    // The frame's probe at 314, 634 lies inside the flood's square, 300 to 339 by 620 to 659. Were
    // the flood drawn last, its colour would be here.
    EXPECT_TRUE(Shows(FountainSprite::Frame, 0));
}

TEST_F(FountainPageTest, TheMachinesChainsEndInTheirNotificationsAfterTheirImagesAtAHundredMilliseconds)
{
    ScriptSetGlobalNumber(CFountainRules::SolvedVariable, -1.0f);
    // Jack raised and its vessel empty: the pumped water is caught instead of overflowing at once.
    Machine().nJackState = 1;
    Open();
    Events();
    ClickZone(Zone::ZMachine);
    EXPECT_EQ(Current(FountainPart::Pump), "TransitionPuiseEau");
    // The state changes with the click, the jack's only when the pump's animation ends.
    EXPECT_EQ(Machine().nPumpState, 1);
    EXPECT_FALSE(ZoneOpen(Zone::ZMachine));
    // Images 0 to 2, 100 ms each: the end and its notification come 200 ms on.
    Frames(9);
    // Nine frames are 180 ms, one short of the end. Together with the next frame this pins the
    // notification to 200 ms.
    EXPECT_EQ(Machine().nJackState, 1);
    Frame();
    EXPECT_EQ(Machine().nJackState, 4);
    EXPECT_EQ(Current(FountainPart::Jack), "HautVideSeRemplit");
    // One notification starts two animations, the filling of the jack and the second half of the
    // pump's stroke, which run side by side.
    EXPECT_EQ(Current(FountainPart::Pump), "TransitionPuiseEau2");
    EXPECT_FALSE(ZoneOpen(Zone::ZCric));
    // The jack's seven images open the zones at their end; the pump has reached its still.
    Frames(30);
    // Seven images make six steps, 600 ms or 30 frames. The end comes one frame later, as the jack
    // was started during the last frame above.
    EXPECT_FALSE(ZoneOpen(Zone::ZCric));
    Frame();
    EXPECT_TRUE(ZoneOpen(Zone::ZCric));
    EXPECT_EQ(Current(FountainPart::Jack), "HautPlein");
    EXPECT_EQ(Current(FountainPart::Pump), "HauteSansEau");
    Frame();
    // The stills at the ends of the two chains: image 16 for the full raised jack, image 4 for the
    // raised pump.
    EXPECT_TRUE(Shows(FountainSprite::Jack, 16));
    EXPECT_TRUE(Shows(FountainSprite::Pump, 4));

    // Pumped again into the full vessel: the flood, its sound, and the machine at rest after
    // its thirteen images.
    ClickZone(Zone::ZMachine);
    // The pump is up, so this click only lowers it. Water is drawn by the next click, once these
    // ten frames have brought it down.
    EXPECT_EQ(Current(FountainPart::Pump), "TransitionBaisse");
    Frames(10);
    ClickZone(Zone::ZMachine);
    Frames(10);
    // The vessel is already full from the first stroke, so the same notification now leads to an
    // overflow.
    EXPECT_EQ(Current(FountainPart::Jack), "HautPleinSeRemplitEtDeborde");
    Frames(10);
    EXPECT_EQ(Current(FountainPart::Flood), "Deborde");
    EXPECT_TRUE(Page().GetPart(FountainPart::Flood)->IsVisible());
    const std::vector<std::string> events = Events();
    EXPECT_EQ(std::count(events.begin(), events.end(), "sound|PF_Perdu_Inondation"), 1);
    // The flood began within the ten frames before, so fewer than the 60 frames of its twelve
    // steps are left: it still plays after 56 and is over on the 57th.
    Frames(56);
    EXPECT_EQ(Current(FountainPart::Flood), "Deborde");
    Frame();
    EXPECT_EQ(Current(FountainPart::Flood), "Initiale");
    EXPECT_FALSE(Page().GetPart(FountainPart::Flood)->IsVisible());
    // The end of the flood puts jack and pump back to 0, so the next round starts from an empty,
    // lowered machine.
    EXPECT_EQ(Machine().nJackState, 0);
    EXPECT_EQ(Machine().nPumpState, 0);
    EXPECT_TRUE(ZoneOpen(Zone::ZMachine));
}

TEST_F(FountainPageTest, MachineSpritesThatDoNotLoadLeaveTheirZonesWorking)
{
    // Removed before Open, since the page loads its sprites while it is built.
    for (FountainSprite sprite : {FountainSprite::Press, FountainSprite::Jack, FountainSprite::Pump})
        Remove(FountainSpriteFiles[std::size_t(sprite)].file);
    ScriptSetGlobalNumber(CFountainRules::SolvedVariable, -1.0f);
    Open();
    ClickZone(Zone::ZPresse);
    EXPECT_EQ(Places().nPressState, 1);
    Frame();
    // With no images to play, the animation's end is reached within a frame, and the zones must
    // open again all the same, or the page would stay locked.
    EXPECT_TRUE(ZoneOpen(Zone::ZPresse));
    ClickZone(Zone::ZMachine);
    Frame();
    // The jack is at its default, lowered. Pump and jack have no images, so one frame is enough to
    // pass through both to the flood, whose file is still there.
    EXPECT_EQ(Current(FountainPart::Flood), "Deborde");
}

TEST_F(FountainPageTest, TheCursorAndTheHintFollowTheZonesAndTheHand)
{
    ScriptSetGlobalNumber(CFountainRules::SolvedVariable, -1.0f);
    // T0 stands on the machine, which gives ZPTC something to take and leaves the home ZT0 empty.
    SetPlaces(0, 0, 1, 0, 0);
    CCarnetInterface& notebook = Open();
    struct Case {
        Zone zone;
        int cursor;
        const char* text;
    };
    // The hand is empty for these rows. The hints are the stored texts, "text " and the number of
    // the string; a piece standing on the machine offers the take cursor without a hint.
    const Case empty[] = {
        {Zone::ZBA, CCarnetInterface::TakeCursor, "text 851"},
        {Zone::ZT1, CCarnetInterface::TakeCursor, "text 849"},
        {Zone::ZCric, CCarnetInterface::ActionCursor, "text 846"},
        {Zone::ZMachine, CCarnetInterface::ActionCursor, "text 845"},
        {Zone::ZBac, CCarnetInterface::ZoomCursor, "text 844"},
        {Zone::ZPTC, CCarnetInterface::TakeCursor, ""},
    };
    for (const Case& c : empty) {
        SCOPED_TRACE(CFountainRules::ZoneName(c.zone));
        // Overwrites what the row before left in the band, so a hint found below comes from this
        // hover.
        notebook.ShowTextString("", -1);
        Hover(c.zone);
        EXPECT_EQ(notebook.GetCursorMode(), c.cursor);
        EXPECT_EQ(BandText(), c.text);
        HoverAway();
        EXPECT_EQ(notebook.GetCursorMode(), CCarnetInterface::NormalCursor);
        EXPECT_EQ(BandText(), "");
    }
    // The big tube in place: its home is empty.
    Hover(Zone::ZT0);
    // An empty home offers nothing to an empty hand, unlike ZBA and ZT1 above, whose pieces are at
    // home.
    EXPECT_EQ(notebook.GetCursorMode(), CCarnetInterface::NormalCursor);
    HoverAway();

    // A piece in the hand: the cursor carries it over the mode asked for.
    ClickZone(Zone::ZBA);
    ASSERT_NE(notebook.GetHeldTool().sprite, nullptr);
    // A shelf, a place for the piece and a part of the machine would ask for different cursors;
    // with a sprite in the hand the mode reads the same over all three.
    for (Zone zone : {Zone::ZPose, Zone::ZPBA, Zone::ZVis}) {
        Hover(zone);
        EXPECT_EQ(notebook.GetCursorMode(), CCarnetInterface::ToolCursor);
        ASSERT_NE(game->GetCursorItem(), nullptr);
        EXPECT_EQ(game->GetCursorItem()->GetName(), "MouseLink");
        HoverAway();
    }
}

TEST_F(FountainPageTest, TheShelfSetsTheSameCursorOnEnteringAndLeavingAndLetsTheNotebookGoOn)
{
    ScriptSetGlobalNumber(CFountainRules::SolvedVariable, -1.0f);
    CCarnetInterface& notebook = Open();
    CLayoutArea* shelf = Page().GetZone(Zone::ZPose);
    for (bool entering : {true, false}) {
        // Set back in each round, so the second result cannot be left over from the first.
        notebook.SetCursorMode(CCarnetInterface::NormalCursor);
        // The handler is called directly with an empty hand, for which the shelf is not open.
        // False hands the move on to the notebook.
        EXPECT_FALSE(FountainMouseMove(notebook, shelf, 0, entering));
        EXPECT_EQ(notebook.GetCursorMode(), CCarnetInterface::NoActionCursor);
    }
    // A tool is no piece: no action either, over the tool's cursor.
    notebook.GetHeldTool().sprite = Page().GetSprite(FountainSprite::Frame);
    // The frame's sprite is none of the five pieces' cursors, so the handler must treat it as a
    // foreign tool.
    for (bool entering : {true, false}) {
        EXPECT_FALSE(FountainMouseMove(notebook, shelf, 0, entering));
        EXPECT_EQ(notebook.GetCursorMode(), CCarnetInterface::ToolCursor);
    }
    // The sprite belongs to the page and TearDown clears only the record, so the hand is emptied
    // here before the notebook closes.
    notebook.GetHeldTool().sprite = nullptr;
}

TEST_F(FountainPageTest, APieceInTheHandGoesBackOnARightClickAndBeforeThePageTurns)
{
    ScriptSetGlobalNumber(CFountainRules::SolvedVariable, -1.0f);
    SetPlaces(0, 0, 0, 2, 0);
    CCarnetInterface& notebook = Open();
    ClickZone(Zone::ZPTC);
    // Taken from place 2, T1 is stored as -98, which keeps the place it has to return to.
    EXPECT_EQ(Places().nPlaceT1, 2 - 100);
    // With T1 in the hand, the shelf and another place on the machine open to receive it.
    EXPECT_TRUE(ZoneOpen(Zone::ZPose));
    EXPECT_TRUE(ZoneOpen(Zone::ZPTB));
    // Pressing and releasing each get a frame of their own, so that both changes of the right
    // button are seen.
    Mouse(699, 254, false, true);
    Frame();
    Mouse(699, 254);
    Frame();
    EXPECT_EQ(Places().nPlaceT1, 2);
    EXPECT_EQ(notebook.GetHeldTool().sprite, nullptr);
    // The right click was used up by the piece and did not close the notebook.
    EXPECT_TRUE(IsOpen());

    // Taken again and the page turned: the piece is back before the page goes.
    ClickZone(Zone::ZPTC);
    // Makes sure that the page turns with a full hand; with an empty one the expectations below
    // would prove nothing.
    ASSERT_NE(notebook.GetHeldTool().sprite, nullptr);
    notebook.Navigate(notebook.GetNavArea(CCarnetInterface::NextButton));
    EXPECT_EQ(Places().nPlaceT1, 2);
    EXPECT_EQ(notebook.GetHeldTool().sprite, nullptr);
    // The piece has to go back before the page is taken down, because the held sprite is one of
    // the page's own.
    EXPECT_FALSE(Page().IsBuilt());
    Frame();
}

TEST_F(FountainPageTest, ASnapshotOverTheOpenNotebookLeavesItsPageAndTheHeldPieceWhereItWasTaken)
{
    ScriptSetGlobalNumber(CFountainRules::SolvedVariable, -1.0f);
    SetPlaces(0, 0, 0, 2, 0);
    CCarnetInterface& notebook = Open();
    ClickZone(Zone::ZPTC);
    ASSERT_EQ(Places().nPlaceT1, 2 - 100);
    // A second notebook over this one builds the same page, puts the piece back in its own
    // build, draws once and ends.
    auto* snapshot = dynamic_cast<CCarnet*>(game->CreateModule("Carnet"));
    ASSERT_NE(snapshot, nullptr);
    // Set before any frame runs, so the module acts as a snapshot from its first frame on.
    snapshot->SetSnapshot(true);
    Frames(2);
    ASSERT_TRUE(IsOpen()) << Log();
    // Both notebooks share the places. Building the second one turned T1's -98 into 2, although
    // the first still has the piece in its hand.
    EXPECT_EQ(PlacesText(), "0 0 0 2 0");
    ASSERT_TRUE(Page().IsBuilt());
    // The hand still points at this page's own sprite, so the snapshot has neither rebuilt this
    // page nor emptied its hand.
    EXPECT_EQ(notebook.GetHeldTool().sprite, Page().GetCursorSprite(Piece::T1));
    // The right click gives back what this notebook's hand still shows.
    Mouse(699, 254, false, true);
    Frame();
    Mouse(699, 254);
    Frame();
    // Place and hand disagreed before the click: T1 was already at 2. Giving it back must leave 2
    // and not add 100 a second time.
    EXPECT_EQ(PlacesText(), "0 0 0 2 0");
    EXPECT_EQ(notebook.GetHeldTool().sprite, nullptr);
    EXPECT_TRUE(ZoneOpen(Zone::ZPTC));
}

TEST_F(FountainPageTest, TheSuccessLocksThePageAndTheFadeStartsFiveSecondsAfterTheFirstUpdate)
{
    ScriptSetGlobalNumber(CFountainRules::SolvedVariable, -1.0f);
    // The solving position with the press raised and full, so that a single click completes the
    // puzzle.
    SetPlaces(1, 1, 1, 1, 1);
    Places().nPressState = 2;
    CCarnetInterface& notebook = Open();
    Events();
    ClickZone(Zone::ZPresse);
    EXPECT_EQ(Current(FountainPart::Press), "HautPleinDescendReussite");
    EXPECT_EQ(ScriptNumber(CFountainRules::SolvedVariable), 1.0f);
    // Input goes off as a whole, in addition to the zones closed one by one below.
    EXPECT_FALSE(notebook.IsInputEnabled());
    EXPECT_TRUE(Machine().bFountainFadePending);
    for (std::size_t i = 0; i < FountainZoneCount; ++i)
        EXPECT_FALSE(ZoneOpen(Zone(i)));
    // The wait began at the click's update: 5000 ms later it has not yet passed.
    Frames(250);
    // 250 frames of 20 ms are exactly 5000 ms; the fade starts on frame 251, and only then is the
    // flag cleared.
    EXPECT_TRUE(Machine().bFountainFadePending);
    Frame();
    EXPECT_FALSE(Machine().bFountainFadePending);
    const std::vector<std::string> events = Events();
    // Exactly one request, although frames went on after the success.
    EXPECT_EQ(std::count(events.begin(), events.end(), "fade|Fontaine 0 1000 500 1000"), 1)
        << testing::PrintToString(events);
    EXPECT_EQ(Current(FountainPart::Press), "BoucleReussite");
}

//-- Page 7 verso

class Page7VersoTest : public FountainPageTest {
protected:
    // Looked up through the open notebook at each call, so it stays right after Reopen.
    CPagePiece& Zone7(Page7Verso::ZoneIndex index) const { return Notebook().GetPageWidgets().page7Verso.zones[index]; }
    void ClickZone7(Page7Verso::ZoneIndex index)
    {
        // These zones have no entry in FountainZonePoints, so the click goes to the middle of the
        // area.
        const CLayoutArea& zone = *Zone7(index).zone;
        Click(MiddleX(zone), MiddleY(zone));
    }
    // Fills in the record only and leaves the sprite null, so the cursor mode reads as it was set
    // and not as the tool's.
    void Hold(const char* tool) { Notebook().GetHeldTool().record = CSlotEntry{tool, -1, 0, true}; }
    bool Taking(Page7Verso::ZoneIndex index) const { return Zone7(index).zone->enabled; }
};

TEST_F(Page7VersoTest, TheBombardUnfoldsOnceAndTheTextZoneTakesItsPlaceForGood)
{
    ScriptSetGlobalNumber(Page7Verso::ReadVariable, 0.0f);
    Open();
    struct Row {
        bool textShown;
        bool bombardShown;
    };
    // Text and bombard must agree in both flags, as a zone that is shown but closed, or open but
    // hidden, would be wrong. The recipe is open in either state.
    auto expectRow = [this](const Row& row) {
        EXPECT_EQ(Taking(Page7Verso::TextZone), row.textShown);
        EXPECT_EQ(Zone7(Page7Verso::TextZone).zone->visible, row.textShown);
        EXPECT_EQ(Taking(Page7Verso::BombardZone), row.bombardShown);
        EXPECT_EQ(Zone7(Page7Verso::BombardZone).zone->visible, row.bombardShown);
        EXPECT_TRUE(Taking(Page7Verso::RecipeZone));
    };
    expectRow({false, true});
    EXPECT_FLOAT_EQ(Zone7(Page7Verso::BombardZone).zone->GetX(), 311.0f / 1024.0f);
    EXPECT_FLOAT_EQ(Zone7(Page7Verso::BombardZone).zone->GetHeight(), 148.0f / 768.0f);
    EXPECT_TRUE(Shows(BombardSprite, 0));
    // 400 ms without a click: the bombard does not unfold by itself.
    Frames(20);
    EXPECT_TRUE(Shows(BombardSprite, 0));

    // A tool in the hand does not stop the bombard from unfolding.
    Hold("Fusain");
    ClickZone7(Page7Verso::BombardZone);
    EXPECT_EQ(ScriptNumber(Page7Verso::ReadVariable), 1.0f);
    expectRow({true, false});
    // Five steps of 100 ms to the last image, which stays.
    Frames(24);
    // 24 frames are 480 ms, just before the fifth step; two more make 520 ms and bring image 5.
    EXPECT_FALSE(Shows(BombardSprite, 5));
    Frames(2);
    EXPECT_TRUE(Shows(BombardSprite, 5));
    // Another 400 ms show that the animation neither loops nor falls back.
    Frames(20);
    EXPECT_TRUE(Shows(BombardSprite, 5));

    Hold("");
    Reopen();
    expectRow({true, false});
    // The new page starts on the unfolded image and does not play the animation again.
    EXPECT_TRUE(Shows(BombardSprite, 5));
}

TEST_F(Page7VersoTest, TheTextAndTheRecipeAreReadWithTheMirrorAndAnotherToolIsTheNotebooks)
{
    // At 1 the text zone is open in place of the bombard, which the rows on the text need.
    ScriptSetGlobalNumber(Page7Verso::ReadVariable, 1.0f);
    ScriptSetGlobalNumber(Page7Verso::RecipeVariable, 0.0f);
    CCarnetInterface& notebook = Open();
    CLayoutArea* recipe = Zone7(Page7Verso::RecipeZone).zone;
    CLayoutArea* text = Zone7(Page7Verso::TextZone).zone;
    struct Case {
        const char* tool;
        CLayoutArea* zone;
        bool handled;
        const char* shown;
        float recipeRead;
        int cursor;
    };
    // The row that sets the recipe variable comes last: the value stays set, and the rows before
    // it expect 0. Reading the text with the mirror leaves it alone.
    const Case cases[] = {
        {"", recipe, true, "text 641", 0.0f, CCarnetInterface::ZoomCursor},
        {"", text, true, "text 641", 0.0f, CCarnetInterface::ZoomCursor},
        {"Fusain", recipe, false, "", 0.0f, CCarnetInterface::NoActionCursor},
        {"Miroir", text, true, "text 793", 0.0f, CCarnetInterface::ZoomCursor},
        {"Miroir", recipe, true, "text 792", 1.0f, CCarnetInterface::ZoomCursor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tool) + " " + c.zone->GetName());
        notebook.ShowTextString("", -1);
        Hold(c.tool);
        // True means that the page dealt with the click. For the tool it does not know it returns
        // false, shows no text and leaves the click to the notebook.
        EXPECT_EQ(Page7VersoClick(notebook, c.zone, 4, 1), c.handled);
        EXPECT_EQ(BandText(), c.shown);
        EXPECT_EQ(ScriptNumber(Page7Verso::RecipeVariable), c.recipeRead);
        // No sprite in the hand: the mode itself is kept.
        EXPECT_TRUE(Page7VersoMouseMove(notebook, c.zone, 0, true));
        EXPECT_EQ(notebook.GetCursorMode(), c.cursor);
        // Unlike the shelf on the other page, leaving a zone here restores the normal cursor, and
        // the move is handled both ways.
        EXPECT_TRUE(Page7VersoMouseMove(notebook, c.zone, 0, false));
        EXPECT_EQ(notebook.GetCursorMode(), CCarnetInterface::NormalCursor);
    }
    Hold("");
}

} // namespace
