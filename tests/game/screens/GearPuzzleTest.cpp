// The gear puzzle of sheet 5's recto over the started game: the mesh and overlap tables over
// the three size pairs, the grid's rounding, the train on the start layout and on crafted
// layouts, the success and failure timelines on the test clock, and the gears picked up, put
// down, cancelled and carried through a page turn with the mouse.

#include "NotebookPagesFolder.h"

#include "game/screens/notebook/GearPuzzle.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The number the inventory gives as the current sheet while the board is open. The next page turn
// makes it one more.
constexpr int GearSpread = 4;
// A coordinate well clear of the board. Gears sent there are also set 1000 apart, far beyond the
// 60 at which two large gears can still mesh, so they do not affect one another.
constexpr std::int32_t Far = 100000;

// The board, gears and needle are read from the open notebook at each call and exist only while
// its pages are built. The centres belong to the saved puzzle values, so tests can set them before
// the notebook opens.
class GearPuzzleTest : public NotebookPagesTest {
protected:
    // The solved level must be set before opening, because it decides while the board is built
    // whether the start layout or the saved centres are used.
    CCarnetInterface& OpenBoard(float solved = 0.0f)
    {
        ScriptSetGlobalNumber(GearPuzzle::SolvedGlobal, solved);
        // The mouse, and the cursor drawn at it, away from the board.
        Mouse(0, 0);
        return Open(GearSpread);
    }
    GearPuzzle::CGearBoard& Board() const { return Notebook().GetPageWidgets().gearBoard; }
    GearRecord& Gear(int index) const { return Board().gears[std::size_t(index)]; }
    CSprItem& Needle() const { return *Board().needle; }
    // Gives a reference into the saved values, so a test moves a gear by assigning to it. No
    // placement rule is checked and the train is not made again by that.
    static CCarnetPuzzleState::GearCentre& Centre(int index) { return GearPuzzle::Centre(index); }
    // The centres of the start layout, as a saved game past level 0 may hold them.
    static void LayStartCentres()
    {
        // Needed before opening at level 1 or 2, where the board keeps the centres it finds. At
        // level 0 it lays out the start positions itself.
        for (int i = 0; i < GearPuzzle::GearCount; ++i)
            Centre(i) = {GearPuzzle::GearLayouts[std::size_t(i)].startX,
                         GearPuzzle::GearLayouts[std::size_t(i)].startY};
    }
    // Every gear out of the way, so that a table looks at two gears only.
    static void ScatterGears()
    {
        // Gear 0 goes to 100000 across and gear 10 to 110000, all at the same height.
        for (int i = 0; i < GearPuzzle::GearCount; ++i)
            Centre(i) = {Far + 1000 * i, Far};
    }
    // The screen pixel of a board point on the 1024 by 768 screen.
    static int ScreenX(std::int32_t x) { return x + GearPuzzle::BoardX; }
    // Board units are screen pixels, so an offset is enough and nothing is scaled.
    static int ScreenY(std::int32_t y) { return y + GearPuzzle::BoardY; }
    void ClickBoard(std::int32_t x, std::int32_t y) { Click(ScreenX(x), ScreenY(y)); }
    // The centre is read at the moment of the click. A gear in the hand keeps its old centre, so
    // this would then click the place it came from.
    void ClickGear(int index) { ClickBoard(Centre(index).x, Centre(index).y); }
    // The turn of each gear in index order: 1 and -1 for the two directions, 0 for a gear at rest.
    std::vector<std::int32_t> Turns() const
    {
        std::vector<std::int32_t> turns;
        for (const GearRecord& gear : Board().gears)
            turns.push_back(gear.nGearTurn);
        return turns;
    }
    // The driving gear on, the train made again.
    void StartTrain()
    {
        // Sets the turn directly instead of clicking, so the train can be tried on crafted centres
        // without the mouse. The other gears get their turns from the recomputation.
        Gear(GearPuzzle::DrivingGear).nGearTurn = 1;
        GearPuzzle::RecomputeGearTrain(Notebook());
    }
};

//== The rules as tables

// The rules read the gears' centres from the game's saved puzzle values, which outlive a
// test: each test puts back the values it found.
class GearRules : public testing::Test {
protected:
    // The destructor's body runs before the members are destroyed, so the copy is still there to
    // be put back, even after a failed assertion.
    ~GearRules() override { CCarnetPuzzleState::Get() = m_saved; }

private:
    // A copy and not a reference, taken as the fixture is built and so before the test body
    // changes any centre.
    CCarnetPuzzleState m_saved = CCarnetPuzzleState::Get();
};

TEST_F(GearRules, RoundHalfAwayRoundsHalvesAwayFromZero)
{
    struct Case {
        double value;
        int decimals;
        int rounded;
    };
    // The halves used here are exact in binary, so they are true ties and not values a little to
    // one side. The result is an int, which is why 1.25 to one decimal is expected as 1.
    const Case cases[] = {{2.5, 0, 3},   {2.4999, 0, 2}, {-2.5, 0, -3}, {-2.4, 0, -2},    {0.0, 0, 0},   {0.5, 0, 1},
                          {-0.5, 0, -1}, {1.25, 1, 1},   {12.5, 0, 13}, {-12.49, 0, -12}, {49.0, 0, 49}, {-0.49, 0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(GearPuzzle::RoundHalfAway(c.value, c.decimals), c.rounded) << c.value << " " << c.decimals;
}

TEST_F(GearRules, GearsMeshExactlyAtTheTablesDistancesForEachSizePair)
{
    // Gears 9 and 10 are large, 2 and 3 small.
    struct Case {
        int a, b;
        std::int32_t dx, dy;
        bool mesh;
    };
    // The limits are steps, not a circle. Two large gears mesh at 60 across and 20 down, about 63
    // from centre to centre, but not at 61 straight across. A single radius could therefore not
    // replace the table. Pairs of rows one unit apart, such as 60 by 20 and 60 by 21, hold each
    // limit in place.
    const Case cases[] = {
        {9, 10, 60, 20, true}, {9, 10, 60, 21, false}, {9, 10, 60, 0, true},   {9, 10, -60, -20, true},
        {9, 10, 50, 30, true}, {9, 10, 50, 31, false}, {9, 10, 40, 40, true},  {9, 10, 30, 50, true},
        {9, 10, 20, 60, true}, {9, 10, 21, 60, false}, {9, 10, 0, 60, true},   {9, 10, 61, 0, false},
        {2, 9, 50, 10, true},  {2, 9, 50, 11, false},  {9, 2, -50, 0, true},   {2, 9, 40, 30, true},
        {2, 9, 30, 40, true},  {2, 9, 10, 50, true},   {2, 9, 11, 50, false},  {2, 9, 40, 31, false},
        {2, 3, 40, 0, true},   {2, 3, 40, 1, false},   {2, 3, 30, 20, true},   {2, 3, 20, 30, true},
        {2, 3, 0, 40, true},   {2, 3, 1, 40, false},   {2, 3, -30, -20, true}, {2, 3, 30, 21, false},
    };
    // The sizes are read from these records and the centres from the saved values, so no board has
    // to be open. Gears 7 to 10 are made large and 0 to 6 small.
    GearPuzzle::GearRecords gears;
    for (int i = 0; i < GearPuzzle::GearCount; ++i)
        gears[std::size_t(i)].large = i >= 7 ? 1 : 0;
    for (const Case& c : cases) {
        GearPuzzle::Centre(c.a) = {100, 100};
        GearPuzzle::Centre(c.b) = {100 + c.dx, 100 + c.dy};
        EXPECT_EQ(GearPuzzle::GearsMesh(gears, c.a, c.b), c.mesh) << c.a << "-" << c.b << " " << c.dx << "," << c.dy;
        // Swapping the gears turns round both the order of the sizes and the sign of the distance,
        // and the answer must stay the same.
        EXPECT_EQ(GearPuzzle::GearsMesh(gears, c.b, c.a), c.mesh) << c.b << "-" << c.a << " " << c.dx << "," << c.dy;
    }
}

TEST_F(GearRules, APlaceOverlapsAnotherGearByTheTableOfItsSizePair)
{
    // Gear n is the one to be put down and k the one already lying there. The last value is true
    // where the place may be taken.
    struct Case {
        int n, k;
        std::int32_t dx, dy;
        bool free;
    };
    // The limits meet those of meshing: two large gears at 20 by 59 overlap, while at 20 by 60
    // they are free and also mesh. Without that shared edge no gear could be put down against
    // another to drive it.
    const Case cases[] = {
        // Both large.
        {9, 10, 20, 59, false},
        {9, 10, 20, 60, true},
        {9, 10, 0, 0, false},
        {9, 10, 50, 29, false},
        {9, 10, 50, 30, true},
        {9, 10, 30, 49, false},
        {9, 10, 51, 0, true},
        // One large, one small: nothing overlaps between 20 and 30 across.
        {2, 9, 20, 49, false},
        {2, 9, 20, 50, true},
        {9, 2, 25, 0, true},
        {2, 9, 30, 39, false},
        {2, 9, 30, 40, true},
        {2, 9, 40, 29, false},
        {2, 9, 41, 0, true},
        // Both small: nothing between 10 and 20 across.
        {2, 3, 10, 39, false},
        {2, 3, 10, 40, true},
        {2, 3, 15, 0, true},
        {2, 3, 20, 29, false},
        {2, 3, 30, 19, false},
        {2, 3, 30, 20, true},
        {2, 3, 31, 0, true},
    };
    GearPuzzle::GearRecords gears;
    // A place is tested against all the other gears, so they are moved away first and each case
    // brings back one.
    for (int i = 0; i < GearPuzzle::GearCount; ++i) {
        gears[std::size_t(i)].large = i >= 7 ? 1 : 0;
        GearPuzzle::Centre(i) = {Far + 1000 * i, Far};
    }
    for (const Case& c : cases) {
        GearPuzzle::Centre(c.k) = {300, 300};
        // The place to try is passed in and gear n's own saved centre stays far away. The second
        // check mirrors the distance to the opposite side.
        EXPECT_EQ(GearPuzzle::CanPlaceGear(gears, c.n, 300 + c.dx, 300 + c.dy), c.free)
            << c.n << " by " << c.k << " " << c.dx << "," << c.dy;
        EXPECT_EQ(GearPuzzle::CanPlaceGear(gears, c.n, 300 - c.dx, 300 - c.dy), c.free)
            << c.n << " by " << c.k << " " << -c.dx << "," << -c.dy;
        // Gear k goes back out of the way, or it would still block places in the cases that
        // follow.
        GearPuzzle::Centre(c.k) = {Far + 1000 * c.k, Far};
    }
    // The gear's own place never counts.
    GearPuzzle::Centre(2) = {300, 300};
    // Gear 2 is asked about the very spot where it lies. If it counted itself, a gear could not be
    // put down again where it was picked up.
    EXPECT_TRUE(GearPuzzle::CanPlaceGear(gears, 2, 300, 300));
}

TEST_F(GearRules, OnlyTheGearsSpriteNamesReadBackAsGears)
{
    struct Case {
        const char* name;
        int gear;
    };
    // The number may have one or two digits and must be from 0 to 10, so "7" and "07" both give
    // gear 7. "0010" is refused although its value would be 10, and a letter after the digits
    // spoils the name. The answer for no gear is -1.
    const Case cases[] = {{"SPR_Engr00", 0},  {"SPR_Engr07", 7},   {"SPR_Engr10", 10},   {"SPR_Engr7", 7},
                          {"SPR_Engr11", -1}, {"SPR_Engr999", -1}, {"SPR_Engr0010", -1}, {"SPR_Engr", -1},
                          {"SPR_Engr-1", -1}, {"SPR_Engr0x", -1},  {"Fusain", -1},       {"", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(GearPuzzle::GearIndexOf(c.name), c.gear) << c.name;
}

//== The train

TEST_F(GearPuzzleTest, TheBoardIsBuiltFromTheStartLayoutOrTheSavedCentresByTheSolvedLevel)
{
    struct Case {
        float solved;
        bool startLayout;
        bool zone;
    };
    // The level is the whole part of the script's number, so 1.7 counts as level 1. Level 0 uses
    // the start layout, higher levels keep the saved centres, and the zone P5_Zone is there below
    // level 2.
    const Case cases[] = {{0.0f, true, true}, {1.0f, false, true}, {2.0f, false, false}, {1.7f, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.solved);
        // The saved centres are changed before opening. At level 0 the start layout must replace
        // them, and at the other levels gear 2 must still be at 300 by 300.
        ScatterGears();
        Centre(2) = {300, 300};
        OpenBoard(c.solved);
        EXPECT_EQ(GearPuzzle::Level(), int(c.solved));
        EXPECT_EQ(Zone("P5_Zone") != nullptr, c.zone);
        for (int i = 0; i < GearPuzzle::GearCount; ++i) {
            const GearPuzzle::GearLayout& layout = GearPuzzle::GearLayouts[std::size_t(i)];
            const GearRecord& gear = Gear(i);
            EXPECT_EQ(gear.placed, 1);
            EXPECT_EQ(gear.nGearTurn, 0);
            EXPECT_EQ(gear.width, layout.large ? 63 : 44);
            EXPECT_EQ(gear.height, layout.large ? 60 : 41);
            ASSERT_NE(gear.sprite, nullptr);
            // The longest name, such as "SPR_Engr10", has ten characters and its end mark, so the
            // buffer is large enough.
            char name[16];
            std::snprintf(name, sizeof name, "SPR_Engr%02d", i);
            EXPECT_EQ(gear.sprite->GetName(), name);
            EXPECT_TRUE(gear.sprite->IsPixelPrecise());
            CLayoutArea* area = Zone(layout.areaName);
            ASSERT_NE(area, nullptr);
            // At the higher levels the other gears lie far off the board, so gear 2 alone has its
            // place and area checked there.
            if (i != 2 || c.startLayout) {
                if (c.startLayout) {
                    EXPECT_EQ(Centre(i).x, layout.startX) << i;
                }
                continue;
            }
            EXPECT_EQ(Centre(2).x, 300);
            EXPECT_EQ(Centre(2).y, 300);
            // The area starts half a small gear before the centre, and the board's offset is
            // added: 300 - 22 + 459 = 737 across and 300 - 20 + 45 = 325 down. Areas hold
            // fractions of the screen, hence the division by 1024 and 768.
            EXPECT_FLOAT_EQ(area->GetX(), float(300 - 22 + 459) / 1024.0f);
            EXPECT_FLOAT_EQ(area->GetY(), float(300 - 20 + 45) / 768.0f);
        }
        // The layout is chosen while the board is built, so the notebook must close before the
        // next level can be tried.
        CloseCarnet();
    }
}

TEST_F(GearPuzzleTest, TheGearsAreTheInterfacesItemsAndPaintThemselvesAtTheirPlaces)
{
    OpenBoard();
    for (int i = 0; i < GearPuzzle::GearCount; ++i) {
        const std::uint32_t colour = GearPuzzle::GearLayouts[std::size_t(i)].large ? LargeGearColour : SmallGearColour;
        EXPECT_TRUE(SameColour(Pixel(ScreenX(Centre(i).x), ScreenY(Centre(i).y)), colour)) << i;
    }
    // A gear in the hand leaves its place empty.
    ClickGear(6);
    // The gear's copy follows the cursor, so the mouse is moved away to keep it from covering the
    // place being looked at.
    Mouse(0, 0);
    Frame();
    // A point 15 pixels left of the centre lies inside even a small gear, which reaches 22 to each
    // side, so background there means that the gear is not drawn.
    EXPECT_TRUE(SameColour(Pixel(ScreenX(Centre(6).x) - 15, ScreenY(Centre(6).y)), CarnetBackgroundPixel()));
}

TEST_F(GearPuzzleTest, ThePuzzleAsksForItsVoiceOverOnlyWhileUnsolvedAndSheetFivesRectoIsFound)
{
    ScriptSetGlobalNumber(GearPuzzle::VoiceOverGlobal, 0.0f);
    OpenBoard(0.0f);
    EXPECT_EQ(ScriptNumber(GearPuzzle::VoiceOverGlobal), 3.0f);
    CloseCarnet();
    // Reset before the second opening, so the 3 left by the first one cannot be mistaken for a new
    // request, nor hide that none was made.
    ScriptSetGlobalNumber(GearPuzzle::VoiceOverGlobal, 0.0f);
    OpenBoard(2.0f);
    EXPECT_EQ(ScriptNumber(GearPuzzle::VoiceOverGlobal), 0.0f);
}

TEST_F(GearPuzzleTest, OnTheStartLayoutTheDrivingGearTurnsAlone)
{
    OpenBoard();
    StartTrain();
    // No other gear lies within meshing distance of the driving gear at the start, so one turn
    // stands among zeros. The needle also stays still, as gear 0 is not reached.
    std::vector<std::int32_t> expected(GearPuzzle::GearCount, 0);
    expected[GearPuzzle::DrivingGear] = 1;
    EXPECT_EQ(Turns(), expected);
    EXPECT_TRUE(Gear(GearPuzzle::DrivingGear).sprite->IsAnimating());
    EXPECT_FALSE(Gear(7).sprite->IsAnimating());
    EXPECT_FALSE(Needle().IsAnimating());
}

TEST_F(GearPuzzleTest, TheTurnPassesAlongMeshingGearsAndAGearBetweenTwoTakesTheLastInIndexOrder)
{
    struct Case {
        const char* what;
        std::vector<std::pair<int, CCarnetPuzzleState::GearCentre>> moves;
        int inHand;
        std::vector<std::int32_t> turns;
    };
    // In the first case gears 9 and 10 are 60 apart, a meshing distance for two large gears, and
    // the turns alternate 1, -1, 1 from the driving gear. In the second, gears 2 and 9 are 30 by
    // 40 apart, which meshes a small with a large one. In the third, gear 9 is in the hand, so the
    // chain is broken and gear 10 rests.
    const Case cases[] = {
        {"a chain of large gears", {{9, {150, 390}}, {10, {210, 390}}}, -1, {0, 0, 0, 0, 0, 0, 0, 0, 1, -1, 1}},
        // Gear 2 comes first in index order: it turns from the driving gear, and turns gear 9
        // its own way round, which then meshes with the driving gear turning the same way.
        {"a small gear meshing the driving gear and the gear it drives",
         {{9, {150, 390}}, {2, {120, 350}}},
         -1,
         {0, 0, -1, 0, 0, 0, 0, 0, 1, 1, 0}},
        {"a gear in the hand takes no part", {{9, {150, 390}}, {10, {210, 390}}}, 9, {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Opening at level 0 lays the start positions again, so the moves of one case do not reach
        // the next.
        OpenBoard();
        for (const auto& [gear, centre] : c.moves)
            Centre(gear) = centre;
        // Marking the gear as not placed stands in for picking it up with the mouse. Its centre
        // stays where the chain needs it, so the mark alone must keep it out.
        if (c.inHand >= 0)
            Gear(c.inHand).placed = 0;
        StartTrain();
        EXPECT_EQ(Turns(), c.turns);
        for (int i = 0; i < GearPuzzle::GearCount; ++i) {
            const CSprItem& sprite = *Gear(i).sprite;
            // The picture must agree with the rules: a sprite moves when its gear is placed and
            // turning, and runs backwards for a turn of -1.
            EXPECT_EQ(sprite.IsAnimating(), Gear(i).placed && c.turns[std::size_t(i)] != 0) << i;
            if (sprite.IsAnimating()) {
                EXPECT_EQ(sprite.IsReverse(), c.turns[std::size_t(i)] < 0) << i;
            }
        }
        // Marked as placed again, so that the notebook does not close with a gear missing from the
        // board that no hand holds.
        if (c.inHand >= 0)
            Gear(c.inHand).placed = 1;
        CloseCarnet();
    }
}

TEST_F(GearPuzzleTest, GearZeroTheRightWaySolvesThePuzzleAndFadesToTheClockAfterFiveSeconds)
{
    CCarnetInterface& notebook = OpenBoard();
    // Gear 0 is 50 below gear 9 in value, a meshing distance for a small and a large gear. The
    // turn goes 1 for the driving gear, -1 for gear 9 and 1 for gear 0, which is the way that
    // solves the puzzle.
    Centre(9) = {150, 390};
    Centre(0) = {150, 340};
    // Events from opening the notebook are taken here, so the counts below belong to the train.
    Events();
    StartTrain();
    EXPECT_EQ(Gear(0).nGearTurn, 1);
    EXPECT_EQ(GearPuzzle::Level(), GearPuzzle::Solved);
    EXPECT_EQ(ScriptNumber(GearPuzzle::SolvedGlobal), 2.0f);
    EXPECT_FALSE(notebook.IsInputEnabled());
    EXPECT_TRUE(Needle().IsAnimating());
    EXPECT_FALSE(Needle().IsReverse());
    EXPECT_EQ(CountEvents("sound|PH_Reussite"), 1);

    // Clicks go nowhere; the driving gear keeps turning.
    ClickGear(GearPuzzle::DrivingGear);
    EXPECT_EQ(Gear(GearPuzzle::DrivingGear).nGearTurn, 1);
    // The five seconds end between frame 240 and frame 260. The fade must not have come at the
    // first count and must have come once by the second.
    Frames(240);
    EXPECT_EQ(CountEvents("fade|Horloge|0|1000|500|1000"), 0);
    Frames(20);
    const std::vector<std::string> events = Events();
    EXPECT_EQ(std::count(events.begin(), events.end(), "fade|Horloge|0|1000|500|1000"), 1);
    EXPECT_EQ(ScriptNumber(GearPuzzle::VoiceOverGlobal), -1.0f);
    EXPECT_FALSE(GearPuzzle::SuccessFlag());
    // A time of -1 means that no success is waiting any more, so the fade cannot be sent again in
    // the frames below.
    EXPECT_EQ(notebook.Page5SuccessTime(), -1);
    // Input stays off until the notebook closes.
    Frames(100);
    EXPECT_FALSE(notebook.IsInputEnabled());
    EXPECT_EQ(CountEvents("fade|Horloge|0|1000|500|1000"), 0);
}

TEST_F(GearPuzzleTest, GearZeroTheWrongWayStopsTheTrainAfterOneSecondAndGivesInputBack)
{
    CCarnetInterface& notebook = OpenBoard();
    // Set straight against the driving gear with none between, gear 0 turns opposite to it, which
    // is the wrong way.
    Centre(0) = {90, 340};
    Events();
    StartTrain();
    EXPECT_EQ(Gear(0).nGearTurn, -1);
    EXPECT_TRUE(GearPuzzle::FailureFlag());
    EXPECT_FALSE(notebook.IsInputEnabled());
    EXPECT_TRUE(Needle().IsReverse());
    EXPECT_EQ(CountEvents("sound|PH_Echec"), 1);
    // A failure leaves the solved level as it was, so the player can try again.
    EXPECT_EQ(ScriptNumber(GearPuzzle::SolvedGlobal), 0.0f);
    // The second ends between frame 45 and frame 55. Input must still be off at the first check
    // and back on at the second.
    Frames(45);
    EXPECT_FALSE(notebook.IsInputEnabled());
    Frames(10);
    EXPECT_TRUE(notebook.IsInputEnabled());
    EXPECT_FALSE(GearPuzzle::FailureFlag());
    // The driving gear is stopped too, so the player has to switch it on again for another try.
    EXPECT_EQ(Turns(), std::vector<std::int32_t>(GearPuzzle::GearCount, 0));
    EXPECT_FALSE(Needle().IsAnimating());
    EXPECT_EQ(CountEvents("sound|PH_EngrenageTourne_bc"), 1);
}

//== The mouse

TEST_F(GearPuzzleTest, ALooseGearIsPickedUpAndPutDownOnTheGridWhereItFits)
{
    CCarnetInterface& notebook = OpenBoard();
    ClickGear(2);
    EXPECT_EQ(GearPuzzle::HeldGear(notebook), 2);
    EXPECT_EQ(Gear(2).placed, 0);
    CLayoutArea* area = Zone("PetitEngr_02");
    // The area of a held gear is hidden and takes no clicks, so the next click reaches the board
    // and not the gear that was lifted.
    EXPECT_FALSE(area->visible);
    EXPECT_FALSE(area->enabled);

    // Over gear 3's place the cursor says no, and a drop there keeps the gear in the hand.
    Mouse(ScreenX(80), ScreenY(510));
    Frame();
    EXPECT_EQ(CursorFile(CCarnetInterface::ToolCursor), "spr\\c_noaction.spr");
    ClickBoard(80, 510);
    EXPECT_EQ(GearPuzzle::HeldGear(notebook), 2);
    // The old centre is kept while the gear is in the hand, which lets a cancelled move put it
    // back.
    EXPECT_EQ(Centre(2).x, 40);

    // 104 by 296 is the grid place 100 by 300.
    Mouse(ScreenX(104), ScreenY(296));
    Frame();
    EXPECT_EQ(CursorFile(CCarnetInterface::ToolCursor), "spr\\c_normal.spr");
    Events();
    ClickBoard(104, 296);
    EXPECT_EQ(GearPuzzle::HeldGear(notebook), -1);
    EXPECT_EQ(Centre(2).x, 100);
    EXPECT_EQ(Centre(2).y, 300);
    EXPECT_EQ(Gear(2).placed, 1);
    EXPECT_TRUE(area->visible && area->enabled);
    // Putting a gear down raises the level from 0 to 1, so the next opening keeps the saved
    // centres instead of laying out the start positions.
    EXPECT_EQ(GearPuzzle::Level(), GearPuzzle::GearPlaced);
    EXPECT_EQ(ScriptNumber(GearPuzzle::SolvedGlobal), 1.0f);
    EXPECT_EQ(CountEvents("sound|PH_EngrenageCalage"), 1);
    Frame();
    EXPECT_TRUE(SameColour(Pixel(ScreenX(100), ScreenY(300)), SmallGearColour));

    // Halves go away from zero.
    ClickGear(2);
    // In tens, 245 is 24.5 and 405 is 40.5. Both go up, to 25 and 41, which gives the place 250 by
    // 410.
    ClickBoard(245, 405);
    EXPECT_EQ(Centre(2).x, 250);
    EXPECT_EQ(Centre(2).y, 410);
}

TEST_F(GearPuzzleTest, FixedGearsStayAndTheDrivingGearSwitchesOnAndOff)
{
    CCarnetInterface& notebook = OpenBoard();
    // Gears 0, 1 and 7 are part of the board and cannot be lifted, so a click must leave them
    // placed and the hand empty.
    for (int fixed : {0, 1, 7}) {
        ClickGear(fixed);
        EXPECT_EQ(GearPuzzle::HeldGear(notebook), -1) << fixed;
        EXPECT_EQ(Gear(fixed).placed, 1) << fixed;
    }
    Events();
    ClickGear(GearPuzzle::DrivingGear);
    EXPECT_EQ(Gear(GearPuzzle::DrivingGear).nGearTurn, 1);
    ClickGear(GearPuzzle::DrivingGear);
    EXPECT_EQ(Gear(GearPuzzle::DrivingGear).nGearTurn, 0);
    // The sound comes once for switching on and once for switching off.
    EXPECT_EQ(CountEvents("sound|PH_EngrenageTourne_bc"), 2);
    EXPECT_EQ(GearPuzzle::HeldGear(notebook), -1);
    // The cursor over the board: 12 on the driving gear, 11 on a fixed one, 10 on a loose one.
    struct Case {
        int gear;
        int cursor;
    };
    for (const Case& c : {Case{8, 12}, Case{7, 11}, Case{3, 10}}) {
        Mouse(ScreenX(Centre(c.gear).x), ScreenY(Centre(c.gear).y));
        Frame();
        EXPECT_EQ(notebook.GetCursorMode(), c.cursor) << c.gear;
    }
    Mouse(ScreenX(300), ScreenY(300));
    Frame();
    EXPECT_EQ(notebook.GetCursorMode(), CCarnetInterface::NormalCursor);
}

TEST_F(GearPuzzleTest, OnceSolvedGearsStayPutButTheDrivingGearStillSwitches)
{
    // A solved board uses the saved centres, which may be left over from another test, so known
    // places are laid first for the clicks to find.
    LayStartCentres();
    CCarnetInterface& notebook = OpenBoard(2.0f);
    ClickGear(3);
    EXPECT_EQ(GearPuzzle::HeldGear(notebook), -1);
    ClickGear(GearPuzzle::DrivingGear);
    EXPECT_EQ(Gear(GearPuzzle::DrivingGear).nGearTurn, 1);
}

TEST_F(GearPuzzleTest, ARightClickPutsAHeldGearBackAndWithNothingHeldClosesTheNotebook)
{
    CCarnetInterface& notebook = OpenBoard();
    ClickGear(4);
    ASSERT_EQ(GearPuzzle::HeldGear(notebook), 4);
    // A right click is the button pressed for one frame and released in the next. The held gear
    // uses up this first one, so the notebook must still be open afterwards.
    Mouse(ScreenX(300), ScreenY(300), false, true);
    Frame();
    Mouse(ScreenX(300), ScreenY(300));
    Frame();
    ASSERT_TRUE(IsOpen());
    EXPECT_EQ(GearPuzzle::HeldGear(notebook), -1);
    EXPECT_EQ(Gear(4).placed, 1);
    EXPECT_EQ(Centre(4).x, 120);
    EXPECT_TRUE(Zone("PetitEngr_04")->visible);
    // With the gear back on the board there is nothing left to cancel, and the call says so by
    // returning false.
    EXPECT_FALSE(CancelHeldGear(notebook));

    // The same right click with an empty hand now closes the notebook.
    Mouse(ScreenX(300), ScreenY(300), false, true);
    Frame();
    Mouse(ScreenX(300), ScreenY(300));
    Frame();
    EXPECT_FALSE(IsOpen());
}

TEST_F(GearPuzzleTest, AGearPutDownAsTheNotebookClosesTakesItsCopyOffTheCursor)
{
    CCarnetInterface& notebook = OpenBoard();
    ClickGear(2);
    ASSERT_EQ(GearPuzzle::HeldGear(notebook), 2);
    ASSERT_NE(game->GetCursorItem(), nullptr);
    // Back on the board and the notebook ended before its next update.
    ASSERT_TRUE(CancelHeldGear(notebook));
    game->EndCurModule();
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(game->GetCursorItem(), nullptr);
}

TEST_F(GearPuzzleTest, TurningThePageWithAGearInTheHandPutsItBackFirst)
{
    CCarnetInterface& notebook = OpenBoard();
    ClickGear(9);
    ASSERT_EQ(GearPuzzle::HeldGear(notebook), 9);
    ClickZone(notebook.GetNavArea(CCarnetInterface::NextButton));
    // The page turn needs frames to finish, and the held gear must be put back before the board's
    // page is cleared.
    Frames(2);
    EXPECT_EQ(*CInventory::GetCurrentSheet(), GearSpread + 1);
    EXPECT_EQ(notebook.GetHeldTool().sprite, nullptr);
    EXPECT_EQ(game->GetCursorItem(), nullptr);
    // The zone went with the page, so the gear must not keep a pointer to it. The centre is a
    // saved value and outlasts the page.
    EXPECT_EQ(Gear(9).piece.zone, nullptr);
    EXPECT_EQ(Centre(9).x, 270);

    // Back on the board, every gear is in its place again.
    ClickZone(notebook.GetNavArea(CCarnetInterface::PreviousButton));
    Frames(2);
    EXPECT_EQ(*CInventory::GetCurrentSheet(), GearSpread);
    EXPECT_EQ(Gear(9).placed, 1);
    EXPECT_TRUE(Zone("GrandEngr_09")->visible);
    // Cleared with a gear in the hand, as the closing notebook clears its pages, the same.
    ClickGear(10);
    ASSERT_EQ(GearPuzzle::HeldGear(notebook), 10);
    // Called directly, with no page turn or frame around it. The gear must count as placed again
    // although its sprite is gone, or it would be missing the next time.
    notebook.ClearPages();
    EXPECT_EQ(Gear(10).sprite, nullptr);
    EXPECT_EQ(Gear(10).placed, 1);
    EXPECT_EQ(notebook.GetHeldTool().sprite, nullptr);
}

TEST_F(GearPuzzleTest, AGearFromADamagedSaveLiesWhereReadAndCanBeMovedToALegalPlace)
{
    // Gear 3 on top of gear 2, which no rule allows.
    LayStartCentres();
    // Gear 3 is set almost on gear 2 and off the grid of tens. Level 1 makes the board keep this
    // centre as it reads it, neither rounding it nor moving the gear away.
    Centre(3) = {45, 512};
    CCarnetInterface& notebook = OpenBoard(1.0f);
    EXPECT_EQ(Centre(3).x, 45);
    EXPECT_FALSE(GearPuzzle::CanPlaceGear(Board().gears, 3, 45, 512));
    // The gears are tried in index order: gear 2 comes up first, then gear 3.
    ClickBoard(45, 512);
    ASSERT_EQ(GearPuzzle::HeldGear(notebook), 2);
    // Moving gear 2 away first uncovers gear 3, so the same click on 45 by 512 then picks up the
    // other gear.
    ClickBoard(300, 300);
    EXPECT_EQ(Centre(2).x, 300);
    EXPECT_EQ(Centre(2).y, 300);
    ClickBoard(45, 512);
    ASSERT_EQ(GearPuzzle::HeldGear(notebook), 3);
    ClickBoard(200, 300);
    EXPECT_EQ(Centre(3).x, 200);
    EXPECT_EQ(GearPuzzle::HeldGear(notebook), -1);
}

TEST_F(GearPuzzleTest, ATrainMadeOfPlacedGearsBringsGearZeroRound)
{
    CCarnetInterface& notebook = OpenBoard();
    // The chain from the driving gear to gear 7, which drives gear 0.
    const std::pair<int, CCarnetPuzzleState::GearCentre> chain[] = {{9, {90, 330}}, {10, {90, 270}}, {2, {90, 220}},
                                                                    {3, {90, 180}}, {4, {130, 180}}, {5, {170, 180}}};
    for (const auto& [gear, place] : chain) {
        // The gears go down one at a time by mouse, so each place has to be free at that moment. A
        // refused gear would stay in the hand and spoil the later clicks, which is why the checks
        // are fatal.
        ClickGear(gear);
        ASSERT_EQ(GearPuzzle::HeldGear(notebook), gear);
        ClickBoard(place.x, place.y);
        ASSERT_EQ(GearPuzzle::HeldGear(notebook), -1) << gear;
    }
    Events();
    // The driving gear is switched on last, so no half-built train can turn gear 0 early.
    ClickGear(GearPuzzle::DrivingGear);
    // Each step along the chain changes the sign. Gear 7 is seven steps from the driving gear and
    // turns -1, and gear 0 is the eighth and turns 1, the way that solves the puzzle. Gear 6 was
    // left out and rests.
    EXPECT_EQ(Turns(), (std::vector<std::int32_t>{1, 1, -1, 1, -1, 1, 0, -1, 1, -1, 1}));
    EXPECT_EQ(GearPuzzle::Level(), GearPuzzle::Solved);
    EXPECT_EQ(CountEvents("sound|PH_Reussite"), 1);
}

} // namespace
