// The fountain spread as the program runs it: the landing's script opens the notebook on
// sheet 7's verso and sheet 8's recto, the machine is run with the mouse to a flood and, with
// every piece at its place, to the success and its fade; page 7 verso's bombard unfolds once.

#include "CarnetLanding.h"
#include "FountainFolder.h"

#include "game/screens/notebook/CarnetPuzzleState.h"
#include "game/screens/notebook/FountainState.h"
#include "game/screens/notebook/Page7Verso.h"
#include "script/ScriptGlobals.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// Plays the fountain spread from the outside: a script call opens the notebook, mouse clicks at
// fixed points work the machine, and passes of 20 ms let its animations run. The tests then read
// three things: the page's current animations and zones, the pixels of the stored sprites, and the
// events the scripts recorded. Puzzle and machine state live in singletons that outlast a
// notebook, so they are reset before each test, and a test sets its own start values before it
// calls OpenSpread.
class FountainEndToEndTest : public testing::Test, public CarnetLanding {
protected:
    FountainEndToEndTest() { StoreFountainSpread(*this); }
    void SetUp() override
    {
        // These are shared by the tests of the process; without the reset a solved or half-run
        // machine would leak into the next test.
        CarnetPages::Reset();
        CCarnetPuzzleState::Get() = CCarnetPuzzleState{};
        CFountainState::Get() = CFountainState{};
    }
    // The landing's script opens the notebook on the fountain spread.
    CCarnetInterface* OpenSpread()
    {
        // The sheets and the spread to show must be in place before the script runs, since the
        // notebook opens on them.
        SetSheets(FountainSheets, FountainSpread);
        game->GetScriptManager().ExecuteString("LANDING.OpenNotebook()");
        Passes(2);
        return Current();
    }
    void ClickZone(FountainZone zone)
    {
        // The points are indexed by the zone's number, so the table has to keep the order of the
        // enum.
        const ZonePoint point = FountainZonePoints[std::size_t(zone)];
        MoveMouse(point.x, point.y);
        Button(SDL_BUTTON_LEFT, true);
        Button(SDL_BUTTON_LEFT, false);
    }
    // Passes until the condition holds, at most limit; the passes run.
    int PassesUntil(const std::function<bool()>& condition, int limit)
    {
        int passes = 0;
        // The condition is tested before each pass, so one that already holds costs none and gives
        // 0. Reaching the limit is not reported, which is why callers check the awaited state
        // again.
        while (!condition() && passes < limit) {
            Passes(1);
            ++passes;
        }
        return passes;
    }
    using CarnetLanding::Current;
    std::string Current(FountainPart part) const
    {
        // This overload would hide the base's Current() without the using declaration above. With
        // no notebook open, or no such part, the name comes back empty.
        const CCarnetInterface* notebook = Current();
        const CAnimSprItem* item = notebook ? notebook->GetPageWidgets().fountain.GetPart(part) : nullptr;
        return item ? item->GetCurrentAnimation().name : "";
    }
    // Needs an open notebook, as Current() is dereferenced.
    bool ZoneOpen(FountainZone zone) const { return Current()->GetPageWidgets().fountain.GetZone(zone)->enabled; }
    static float ScriptNumber(const char* name)
    {
        // No expectation uses -2, so a read that leaves the variable untouched cannot pass for a
        // real value.
        float value = -2.0f;
        ScriptGetGlobalNumber(name, value);
        return value;
    }
};

TEST_F(FountainEndToEndTest, ThePumpedWaterFloodsThePageAndTheMachineComesBackToRest)
{
    Start();
    CCarnetInterface* notebook = OpenSpread();
    ASSERT_NE(notebook, nullptr) << Log();
    Passes(1);
    for (FountainSprite sprite : {FountainSprite::Press, FountainSprite::Jack, FountainSprite::Screw,
                                  FountainSprite::Pump, FountainSprite::BA, FountainSprite::T2, FountainSprite::Frame})
        EXPECT_TRUE(Shows(sprite, 0)) << std::size_t(sprite) << std::hex << " " << FountainPixel(sprite);
    // Called for its effect: what was recorded so far is dropped, and the sound count below starts
    // from here.
    Events();

    // The jack is low: the pumped water overflows its vessel.
    ClickZone(FountainZone::ZMachine);
    EXPECT_EQ(Current(FountainPart::Pump), "TransitionPuiseEau");
    // The zones stay closed while the machine moves, so waiting for ZMachine to open again is
    // waiting for the chain to end.
    EXPECT_FALSE(ZoneOpen(FountainZone::ZMachine));
    PassesUntil([this] { return Current(FountainPart::Flood) == "Deborde"; }, 100);
    ASSERT_EQ(Current(FountainPart::Flood), "Deborde");
    Passes(1);
    // Either image will do, because the flood may have started at any moment of the passes before.
    EXPECT_TRUE(Shows(FountainSprite::Flood, 0) || Shows(FountainSprite::Flood, 1));
    const Strings events = Events();
    EXPECT_EQ(std::count(events.begin(), events.end(), "sound|PF_Perdu_Inondation"), 1);
    // Thirteen images at 100 ms: the flood ends after twelve steps.
    const int passes = PassesUntil([this] { return Current(FountainPart::Flood) == "Initiale"; }, 100);
    // 1200 ms are 60 passes; the tolerance of 60 ms accepts 57 to 63.
    EXPECT_NEAR(passes * 20, 1200, 60);
    Passes(1);
    EXPECT_TRUE(SameColour(FountainPixel(FountainSprite::Flood), CarnetBackgroundPixel()));
    EXPECT_EQ(CFountainState::Get().nJackState, 0);
    EXPECT_EQ(CFountainState::Get().nPumpState, 0);
    EXPECT_TRUE(ZoneOpen(FountainZone::ZMachine));
    EXPECT_TRUE(ZoneOpen(FountainZone::ZBA));
}

TEST_F(FountainEndToEndTest, WaterBroughtToTheFullPressAndThePressLoweredSolvesThePuzzleAndStartsTheFade)
{
    Start();
    // Replaces the script's fade by a recorder. It keeps the name and four numbers and ignores
    // notify, so no fade runs and nothing follows its end.
    game->GetScriptManager().ExecuteString(
        "function StartFadeHelper(name, a, b, c, d, notify, value) "
        "table.insert(Events, 'fade|' .. name .. ' ' .. a .. ' ' .. b .. ' ' .. c .. ' ' .. d) end");
    // With -1 already set, the opening does not count as the first and leaves the places below
    // alone; otherwise all pieces would be sent home.
    ScriptSetGlobalNumber(CFountainRules::SolvedVariable, -1.0f);
    CCarnetPuzzleState& places = CCarnetPuzzleState::Get();
    // Place 1 is the solving place of every piece. The fifth, BA, stays home so that the mouse has
    // to carry it.
    places.nPlaceBS = places.nPlaceT0 = places.nPlaceT1 = places.nPlaceT2 = 1;
    CCarnetInterface* notebook = OpenSpread();
    ASSERT_NE(notebook, nullptr) << Log();

    // The asymmetric balloon carried from its home to balloon place A.
    ClickZone(FountainZone::ZBA);
    ASSERT_NE(notebook->GetHeldTool().sprite, nullptr);
    ClickZone(FountainZone::ZPBA);
    EXPECT_EQ(places.nPlaceBA, 1);
    EXPECT_EQ(notebook->GetHeldTool().sprite, nullptr);

    // Jack up, water pumped into its vessel, the screw passes it to the raised press.
    const auto idle = [this] { return ZoneOpen(FountainZone::ZMachine); };
    ClickZone(FountainZone::ZCric);
    PassesUntil(idle, 100);
    EXPECT_EQ(CFountainState::Get().nJackState, 1);
    ClickZone(FountainZone::ZMachine);
    PassesUntil(idle, 100);
    EXPECT_EQ(CFountainState::Get().nJackState, 4);
    ClickZone(FountainZone::ZVis);
    // The state is 2 from the click on, while the filling is still being shown.
    EXPECT_EQ(places.nPressState, 2);
    EXPECT_EQ(Current(FountainPart::Press), "HautVideSeRemplit");
    PassesUntil(idle, 100);
    // The wait may have ended at its limit, and a press still moving would make the next click
    // meaningless.
    ASSERT_TRUE(idle());

    Events();
    ClickZone(FountainZone::ZPresse);
    EXPECT_EQ(Current(FountainPart::Press), "HautPleinDescendReussite");
    EXPECT_EQ(ScriptNumber(CFountainRules::SolvedVariable), 1.0f);
    EXPECT_FALSE(notebook->IsInputEnabled());
    // No more clicks: the back-to-game button leaves the notebook open.
    ClickOn(*Band().GetBackToGameArea(), SDL_BUTTON_LEFT, Band().GetBand());
    EXPECT_EQ(Current(), notebook);
    const int passes = PassesUntil([] { return !CFountainState::Get().bFountainFadePending; }, 400);
    // Four passes of the wait are taken as spent by the clicks before the count starts: 246 * 20 +
    // 80 = 5000, and 243 to 249 passes are accepted.
    EXPECT_NEAR(passes * 20 + 4 * 20, 5000, 60);
    const Strings events = Events();
    EXPECT_EQ(std::count(events.begin(), events.end(), "fade|Fontaine 0 1000 500 1000"), 1);
    EXPECT_EQ(Current(FountainPart::Press), "BoucleReussite");
}

TEST_F(FountainEndToEndTest, PageSevenVersoUnfoldsItsBombardOnceAndKeepsItUnfolded)
{
    Start();
    ScriptSetGlobalNumber(Page7Verso::ReadVariable, 0.0f);
    CCarnetInterface* notebook = OpenSpread();
    ASSERT_NE(notebook, nullptr) << Log();
    Passes(1);
    EXPECT_TRUE(Shows(BombardSprite, 0));
    const CLayoutArea& bombard = *notebook->GetPageWidgets().page7Verso.zones[Page7Verso::BombardZone].zone;
    ClickOn(bombard);
    EXPECT_EQ(ScriptNumber(Page7Verso::ReadVariable), 1.0f);
    // 600 ms, enough for the five steps of 100 ms from image 0 to image 5.
    Passes(30);
    EXPECT_TRUE(Shows(BombardSprite, 5));
    EXPECT_TRUE(notebook->GetPageWidgets().page7Verso.zones[Page7Verso::TextZone].zone->enabled);

    ClickOn(*Band().GetBackToGameArea(), SDL_BUTTON_LEFT, Band().GetBand());
    Passes(1);
    ASSERT_EQ(Current(), nullptr);
    // The first notebook is gone, so the pointer is taken anew and the zones are looked up again
    // through it.
    notebook = OpenSpread();
    ASSERT_NE(notebook, nullptr);
    Passes(1);
    EXPECT_TRUE(Shows(BombardSprite, 5));
    EXPECT_FALSE(notebook->GetPageWidgets().page7Verso.zones[Page7Verso::BombardZone].zone->enabled);
}

} // namespace
