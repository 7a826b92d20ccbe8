// The notebook's last puzzles over the started game: the sign code of the spread sheet 8 verso
// and sheet 9 recto played with the mouse, and the celestial wheels of page 9 verso with the
// castle map's two solutions.

#include "CarnetFolder.h"
#include "PieceSprites.h"

#include "game/screens/notebook/CarnetPuzzleState.h"
#include "game/screens/notebook/CelestialMapPage.h"
#include "game/screens/notebook/SignCodePuzzle.h"
#include "script/ScriptGlobals.h"
#include "game/interface/DialogArea.h"
#include "ui/widgets/TxtItem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using States = std::array<std::int32_t, 10>;

// Sheets 1, 2, 8 and 9 found: spread 8 shows sheet 8's verso and sheet 9's recto, spread 9
// sheet 9's verso.
constexpr States Found = {3, 3, 0, 0, 0, 0, 0, 3, 3, 0};
// Entry i stands for sheet i + 1, so this differs from Found in the ninth entry alone: sheet 8 is
// found and sheet 9 is not.
constexpr States NoSheet9 = {3, 3, 0, 0, 0, 0, 0, 3, 0, 0};
constexpr int SignSpread = 8;
constexpr int MapSpread = 9;

// Two sets of 36 images, one image per wheel position. Once the codes are known a wheel draws from
// the second set, so position 12 shows image 48.
constexpr int WheelImages = 72;
// Added to a map piece's index both when its sprite is stored and when its colour is looked up,
// which keeps map colours apart from those of the sign pieces, numbered from 0.
constexpr int MapSpriteBase = 100;

// The value starts at -1, which no test here expects, so a read that leaves it untouched fails the
// comparison instead of passing as 0.
float ScriptNumber(const char* name)
{
    float value = -1.0f;
    ScriptGetGlobalNumber(name, value);
    return value;
}

// Returns a reference into the shared puzzle state, so a test can set up a loaded game through it
// as well as read results. The index is the piece's place in SignCode::MakePieces().
CCarnetPuzzleState::SignPiece& SignState(int piece) { return CCarnetPuzzleState::Get().signPieces[std::size_t(piece)]; }

// Searches a freshly made table, so it works with no notebook open; the index it gives also serves
// for Signs() and SignState(). An unknown name records a failure and yields 0, because gtest's
// fatal assertions can't be used in a function that returns a value.
int SignPieceNamed(const std::string& name)
{
    const SignCode::CodePieces pieces = SignCode::MakePieces();
    for (int i = 0; i < SignCode::PieceCount; ++i)
        if (pieces[std::size_t(i)].zoneName == name)
            return i;
    ADD_FAILURE() << "no piece " << name;
    return 0;
}

// The counterpart of SignPieceNamed for the map. The index fits Map(), but MapSpriteBase must be
// added to get the piece's colour.
int MapPieceNamed(const std::string& name)
{
    const CelestialMap::MapPieces pieces = CelestialMap::MakePieces();
    for (int i = 0; i < CelestialMap::PieceCount; ++i)
        if (pieces[std::size_t(i)].zoneName == name)
            return i;
    ADD_FAILURE() << "no piece " << name;
    return 0;
}

class SignCodeTest : public testing::Test, public CarnetFolder {
protected:
    // Texts and sprites are written in the constructor because SetUp starts the game, which has to
    // find them in place.
    SignCodeTest()
    {
        std::vector<StringTableEntry> texts = GameTexts;
        // Text ids get predictable contents, such as "text 1434", so that the hover tests can tell
        // from the band which id was shown.
        for (std::uint32_t id : {1434u, 1519u, 1520u, 1526u, 1535u, 1539u})
            texts.push_back({id, "text " + std::to_string(id), ""});
        WriteTexts(texts);
        const SignCode::CodePieces signs = SignCode::MakePieces();
        // Keys have two images, plain and lit. Signs have a third for the written state; the boxes
        // are given three as well, though the tests look only for their image 0.
        for (int i = 0; i < SignCode::PieceCount; ++i)
            StorePieceSprite(*this, signs[std::size_t(i)], i, i < SignCode::FirstSign ? 2 : 3);
        const CelestialMap::MapPieces map = CelestialMap::MakePieces();
        // Stops at FirstPlace: the places of the plan get no sprite and are used through their
        // zones alone.
        for (int i = 0; i < CelestialMap::FirstPlace; ++i) {
            const int images = i < CelestialMap::FirstWheel ? 1 : i < CelestialMap::HidingPlace ? WheelImages : 2;
            StorePieceSprite(*this, map[std::size_t(i)], MapSpriteBase + i, images);
        }
    }
    void SetUp() override
    {
        // The pages and the puzzle state outlive a single test, so both are put back to their
        // defaults before the game starts; otherwise decoded signs or turned wheels would carry
        // over.
        CarnetPages::Reset();
        CCarnetPuzzleState::Get() = CCarnetPuzzleState{};
        ASSERT_TRUE(StartSettled()) << Log();
        MakeTools();
    }
    void TearDown() override
    {
        // A test may end with the notebook already closed, as the scenario test does, so the hand
        // is emptied only while there is one open.
        if (IsOpen())
            Notebook().GetHeldTool().record = CSlotEntry{};
        CloseCarnet();
    }

    // Sets the sheets before opening, since they decide which pages get built, then runs one
    // frame. The checks are non-fatal because the function must return a reference, so a failed
    // opening is reported but doesn't stop the caller here.
    CCarnetInterface& Open(const States& states, int spread)
    {
        SetSheets(states, spread);
        EXPECT_NE(OpenCarnet(), nullptr);
        EXPECT_TRUE(IsOpen()) << Log();
        Frame();
        return Notebook();
    }
    // A left click through the mouse in the middle of the zone.
    void ClickZone(const CLayoutArea* zone)
    {
        // A piece whose page wasn't built has a null zone. The assertion leaves this helper before
        // the zone is dereferenced, but the calling test carries on.
        ASSERT_NE(zone, nullptr);
        Click(MiddleX(*zone), MiddleY(*zone));
    }
    // The pieces of the notebook on show.
    SignCode::CodePieces& Signs() const { return Notebook().GetPageWidgets().signCode; }
    CelestialMap::MapPieces& Map() const { return Notebook().GetPageWidgets().celestialMap; }
    // The name is turned into an index, and the zone is then read from the open notebook. The
    // zones in a table fresh from MakePieces() are not the ones on show.
    void ClickSign(const std::string& name) { ClickZone(Signs()[std::size_t(SignPieceNamed(name))].zone); }
    void ClickMap(const std::string& name) { ClickZone(Map()[std::size_t(MapPieceNamed(name))].zone); }
    // Puts the tool straight into the hand without going through the tool strip. Null gives a
    // record with an empty text, which the tests use as the empty hand.
    void Hold(const char* tool) { Notebook().GetHeldTool().record = CSlotEntry{tool ? tool : "", -1, 0, true}; }
    std::string BandText() const
    {
        const auto* text = dynamic_cast<const CTxtItem*>(Band().GetCurrentTextArea()->item);
        const std::string shown = text && text->GetText() ? text->GetText() : "";
        // The text widget keeps an empty text as one space.
        return shown == " " ? "" : shown;
    }
};

// One step of a scenario: a click on a piece by its zone name, a tool taken into the hand, or
// time going by.
struct Step {
    enum Kind { Click, HoldTool, Wait } kind;
    // The piece's zone name for Click and the tool's name for HoldTool, where null empties the
    // hand. Wait leaves it null and uses ms instead.
    const char* name;
    std::uint32_t ms;
};
Step ClickOn(const char* name) { return {Step::Click, name, 0}; }
Step Holding(const char* tool) { return {Step::HoldTool, tool, 0}; }
Step After(std::uint32_t ms) { return {Step::Wait, nullptr, ms}; }

// A piece's selected, decoded and written bytes, as "sdw" with 0 and 1.
struct Expect {
    const char* name;
    // For example "110" is a sign that is lit and decoded but not yet chalked, and "111" one that
    // has been written.
    const char* bytes;
};

TEST_F(SignCodeTest, SignsAndKeysAreMatchedInEitherOrderAndTheChalkWritesDecodedRows)
{
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::vector<Expect> pieces;
        // Lists the boxes that must be shown; a box not named here must be both hidden and
        // disabled.
        std::vector<const char*> boxesShown;
        // False while the pause after a pair is still running, when the notebook takes no clicks.
        bool inputEnabled;
    };
    const Case cases[] = {
        {"sign then key: decoded and lit, the key plain again after the pause",
         {ClickOn("ZSigneL1C"), ClickOn("ZClef0"), After(1100)},
         {{"ZSigneL1C", "110"}, {"ZClef0", "000"}},
         {"ZSoluce1"},
         true},
        {"key then sign, still in the pause",
         {ClickOn("ZClef0"), ClickOn("ZSigneL1C")},
         {{"ZSigneL1C", "110"}, {"ZClef0", "100"}},
         {"ZSoluce1"},
         false},
        {"a second key before a sign moves the selection",
         {ClickOn("ZClef5"), ClickOn("ZClef6"), ClickOn("ZSigneL3A"), After(1100)},
         {{"ZClef5", "000"}, {"ZClef6", "000"}, {"ZSigneL3A", "110"}},
         {"ZSoluce3"},
         true},
        {"a wrong pair stays lit for the pause and takes no clicks meanwhile",
         {ClickOn("ZClef5"), ClickOn("ZSigneL3A"), ClickOn("ZClef1")},
         {{"ZClef5", "100"}, {"ZSigneL3A", "100"}, {"ZClef1", "000"}},
         {},
         false},
        {"a wrong pair goes back to plain after the pause",
         {ClickOn("ZClef5"), ClickOn("ZSigneL3A"), After(1100)},
         {{"ZClef5", "000"}, {"ZSigneL3A", "000"}},
         {},
         true},
        {"only the red chalk writes a box, and only the decoded signs of its row",
         {ClickOn("ZSigneL2A"), ClickOn("ZClef2"), After(1100), Holding("Fusain"), ClickOn("ZSoluce2"),
          Holding("Miroir"), ClickOn("ZSoluce2"), Holding("Sanguine"), ClickOn("ZSoluce2")},
         {{"ZSigneL2A", "111"}, {"ZSigneL2B", "000"}, {"ZSigneL2C", "000"}},
         {"ZSoluce2"},
         true},
        {"chalking again once the rest of the row is decoded writes it too",
         {ClickOn("ZSigneL2A"), ClickOn("ZClef2"), After(1100), Holding("Sanguine"), ClickOn("ZSoluce2"),
          Holding(nullptr), ClickOn("ZSigneL2B"), ClickOn("ZClef4"), After(1100), ClickOn("ZSigneL2C"),
          ClickOn("ZClef0"), After(1100), Holding("Sanguine"), ClickOn("ZSoluce2")},
         {{"ZSigneL2A", "111"}, {"ZSigneL2B", "111"}, {"ZSigneL2C", "111"}},
         {"ZSoluce2"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an untouched puzzle; signs decoded by the case before would
        // otherwise be disabled and their boxes already shown.
        CCarnetPuzzleState::Get() = CCarnetPuzzleState{};
        CCarnetInterface& notebook = Open(Found, SignSpread);
        ASSERT_TRUE(SignCode::IsPlayable());
        for (const Step& step : c.steps) {
            if (step.kind == Step::Click)
                ClickSign(step.name);
            else if (step.kind == Step::HoldTool)
                Hold(step.name);
            else
                Frames(int(step.ms / 20));
        }
        for (const Expect& e : c.pieces) {
            const CCarnetPuzzleState::SignPiece& s = SignState(SignPieceNamed(e.name));
            // The fields hold 0 or 1, so adding '0' gives one digit each: {1, 1, 0} becomes "110",
            // which reads better in a failure message than three separate checks.
            const std::string bytes = {char('0' + s.selected), char('0' + s.decoded), char('0' + s.written)};
            EXPECT_EQ(bytes, e.bytes) << e.name;
        }
        for (int b = SignCode::FirstBox; b < SignCode::PieceCount; ++b) {
            const CCodePiece& box = Signs()[std::size_t(b)];
            bool expected = false;
            for (const char* name : c.boxesShown)
                expected = expected || box.zoneName == name;
            // The zone and the sprite are checked separately, as a box could be drawn without
            // taking clicks or take clicks without being drawn.
            EXPECT_EQ(box.zone->enabled, expected) << box.zoneName;
            EXPECT_EQ(box.sprite->IsVisible(), expected) << box.zoneName;
        }
        EXPECT_EQ(notebook.IsInputEnabled(), c.inputEnabled);
        // The hand is emptied before closing so that a tool held by this case isn't still there
        // when the next one opens the notebook.
        Hold(nullptr);
        CloseCarnet();
    }
}

TEST_F(SignCodeTest, AllElevenSignsWrittenMakeTheCodesKnownAndLockThePuzzle)
{
    Open(Found, SignSpread);
    for (int sign = SignCode::FirstSign; sign < SignCode::FirstBox; ++sign) {
        ClickZone(Signs()[std::size_t(sign)].zone);
        // A sign's value is the index of its matching key in the same array, so the right pair is
        // found without naming it.
        ClickZone(Signs()[std::size_t(Signs()[std::size_t(sign)].value)].zone);
        // 60 frames of 20 ms are 1200 ms, longer than the pause. Without the wait the next sign's
        // click would be ignored.
        Frames(60);
    }
    Hold("Sanguine");
    // Three of the four rows are written first to show that the script's number stays 0 until the
    // last sign is written.
    for (const char* box : {"ZSoluce1", "ZSoluce2", "ZSoluce3"})
        ClickSign(box);
    EXPECT_EQ(ScriptNumber("bQuatreCodesDecodesA"), 0.0f);
    ClickSign("ZSoluce4");
    EXPECT_EQ(ScriptNumber("bQuatreCodesDecodesA"), 1.0f);
    Hold(nullptr);

    // Shown again, the keys and signs take no clicks; the boxes of decoded rows stay.
    CloseCarnet();
    // The puzzle state isn't reset here, so the reopened notebook has to work out from the saved
    // pieces that the code is finished.
    Open(Found, SignSpread);
    EXPECT_FALSE(SignCode::IsPlayable());
    for (int i = 0; i < SignCode::FirstBox; ++i)
        EXPECT_FALSE(Signs()[std::size_t(i)].zone->enabled) << i;
    for (int i = SignCode::FirstBox; i < SignCode::PieceCount; ++i)
        EXPECT_TRUE(Signs()[std::size_t(i)].zone->enabled) << i;
}

TEST_F(SignCodeTest, PiecesDrawTheImageOfTheirStateAndABoxShowsOnceItsRowHasADecodedSign)
{
    // A loaded game: sign L1A decoded and written, L1B decoded; no selection is pending.
    SignState(SignPieceNamed("ZSigneL1A")) = {1, 1, 1};
    SignState(SignPieceNamed("ZSigneL1B")) = {1, 1, 0};
    // Leftover selections, set on purpose: opening the page must drop both, or the click on a key
    // below could be paired with sign 14.
    SignCode::SelectedKey() = 3;
    SignCode::SelectedSign() = 14;
    Open(Found, SignSpread);
    EXPECT_EQ(SignCode::SelectedKey(), SignCode::NoSelection);
    EXPECT_EQ(SignCode::SelectedSign(), SignCode::NoSelection);
    // A key clicked alone is lit and starts no pause, which gives the table a lit key to compare
    // with the plain ZClef1.
    ClickSign("ZClef7");
    Frame();
    struct Case {
        const char* name;
        int image; // -1: not drawn
    };
    // Image 0 is plain, 1 lit and 2 written. L1A is {1, 1, 1} and shows 2, L1B is {1, 1, 0} and
    // shows 1. Row 1 has decoded signs, so its box is drawn, while row 2 has none and leaves the
    // background.
    const Case cases[] = {
        {"ZSigneL1A", 2}, {"ZSigneL1B", 1}, {"ZSigneL1C", 0}, {"ZClef7", 1},
        {"ZClef1", 0},    {"ZSoluce1", 0},  {"ZSoluce2", -1},
    };
    for (const Case& c : cases) {
        const int piece = SignPieceNamed(c.name);
        const std::uint32_t pixel = PiecePixel(Signs()[std::size_t(piece)]);
        if (c.image < 0)
            EXPECT_TRUE(SameColour(pixel, CarnetBackgroundPixel())) << c.name << std::hex << " " << pixel;
        else
            EXPECT_TRUE(SameColour(pixel, PieceColour(piece, c.image))) << c.name << std::hex << " " << pixel;
    }
    // A decoded sign no longer takes clicks, while an undecoded one in the same row still does.
    EXPECT_FALSE(Signs()[std::size_t(SignPieceNamed("ZSigneL1A"))].zone->enabled);
    EXPECT_TRUE(Signs()[std::size_t(SignPieceNamed("ZSigneL1C"))].zone->enabled);
}

TEST_F(SignCodeTest, WithoutSheet9TheKeysShowButTakeNoClicks)
{
    CCarnetInterface& notebook = Open(NoSheet9, SignSpread);
    // With nothing found after sheet 8 the answer is 11, one past the ten entries of the sheet
    // states.
    EXPECT_EQ(CCarnetInterface::NextFilledSheet(), 11);
    EXPECT_FALSE(SignCode::IsPlayable());
    const CCodePiece& key = Signs()[0];
    ASSERT_NE(key.zone, nullptr);
    EXPECT_FALSE(key.zone->enabled);
    // The click is made despite the disabled zone, to check that the key isn't selected and that
    // no pause begins.
    ClickZone(key.zone);
    EXPECT_EQ(SignState(0).selected, 0);
    EXPECT_TRUE(notebook.IsInputEnabled());
    // The right page was never built: its pieces have no zone.
    EXPECT_EQ(Signs()[SignCode::FirstSign].zone, nullptr);
}

TEST_F(SignCodeTest, TheAnswerBoxHoverShowsItsHintOrTheCursorOfTheToolInHand)
{
    CCarnetInterface& notebook = Open(Found, SignSpread);
    // No sign is decoded here, so the box itself is disabled. The tests below call the page's
    // handler directly, which lets the hover be checked without first playing the row.
    CLayoutArea* box = Signs()[SignCode::FirstBox].zone;
    struct Case {
        const char* tool;
        int mode;
        const char* text;
    };
    const Case cases[] = {
        {nullptr, CCarnetInterface::ZoomCursor, "text 1434"},
        {"Sanguine", CCarnetInterface::ActionCursor, ""},
        {"Fusain", CCarnetInterface::NoActionCursor, ""},
    };
    for (const Case& c : cases) {
        // Clears the band, so the hint left by the empty-hand case can't be taken for text shown
        // in the cases that expect none.
        notebook.ShowTextString("", -1);
        Hold(c.tool);
        EXPECT_TRUE(Page9RectoMouseMove(notebook, box, 0, true));
        EXPECT_EQ(notebook.GetCursorMode(), c.mode) << (c.tool ? c.tool : "empty hand");
        EXPECT_EQ(BandText(), c.text) << (c.tool ? c.tool : "empty hand");
        // The last argument tells entering from leaving; leaving must bring back the normal cursor
        // whatever tool is held.
        EXPECT_TRUE(Page9RectoMouseMove(notebook, box, 0, false));
        EXPECT_EQ(notebook.GetCursorMode(), CCarnetInterface::NormalCursor);
    }
    // A zone that is not the page's is left to the notebook.
    EXPECT_FALSE(Page9RectoMouseMove(notebook, notebook.GetNavArea(CCarnetInterface::NextButton), 0, true));
    EXPECT_FALSE(Page8VersoClick(notebook, notebook.GetNavArea(CCarnetInterface::NextButton), 4, 1));
}

//== The celestial wheels

class CelestialMapTest : public SignCodeTest {
protected:
    // Positions run from 0 to 35 in steps of 10 degrees, so 31 is 310 degrees. The order sun,
    // star, moon, planet is that of the wheels array.
    static void SetWheels(int sun, int star, int moon, int planet)
    {
        CCarnetPuzzleState::Get().wheels = {sun, star, moon, planet};
    }
    // Replaces the whole tDialFlags table, so both flags are given every time. SetFlags(1, 0)
    // leaves DIAL42_Q_023 at 1 and DIALVOIXOFF_Q_010 at 0.
    void SetFlags(int dial42, int voiceOff)
    {
        const std::string script = "tDialFlags = { DIAL42_Q_023 = " + std::to_string(dial42) +
                                   ", DIALVOIXOFF_Q_010 = " + std::to_string(voiceOff) + " }";
        game->GetScriptManager().ExecuteString(script.c_str());
    }
};

TEST_F(CelestialMapTest, TheAnglesSolveTheMapOnlyWithTheCodesKnownAndTheDialogueFlagDecidesWhichSet)
{
    Open(Found, MapSpread);
    struct Case {
        const char* what;
        std::array<int, 4> positions;
        bool codesKnown;
        int dial42, voiceOff;
        int state;
        // The values expected in bStartDialVoixOff and bCarteReussieA after the check.
        float voiceAsked, solved;
    };
    // The two sets differ by one step on three wheels: from {12, 24, 6, 31} the star goes back to
    // 23, the moon on to 7 and the planet back to 30. An unsolved case follows the solved one, so
    // the check must work the state out anew and not keep the earlier result.
    const Case cases[] = {
        {"the first solution", {12, 24, 6, 31}, true, 0, 0, CelestialMap::FirstSolution, 1.0f, 0.0f},
        {"the first solution once its voice-over was heard",
         {12, 24, 6, 31},
         true,
         0,
         1,
         CelestialMap::FirstSolution,
         0.0f,
         0.0f},
        {"the first angles before the codes are known",
         {12, 24, 6, 31},
         false,
         0,
         0,
         CelestialMap::Unsolved,
         0.0f,
         0.0f},
        {"the first angles once the dialogue flag is set",
         {12, 24, 6, 31},
         true,
         1,
         0,
         CelestialMap::Unsolved,
         0.0f,
         0.0f},
        {"the second solution", {12, 23, 7, 30}, true, 1, 0, CelestialMap::Solved, 0.0f, 1.0f},
        {"the second angles without the flag", {12, 23, 7, 30}, true, 0, 0, CelestialMap::Unsolved, 0.0f, 0.0f},
        {"the second angles before the codes are known",
         {12, 23, 7, 30},
         false,
         1,
         0,
         CelestialMap::Unsolved,
         0.0f,
         0.0f},
        {"other angles", {0, 0, 0, 0}, true, 0, 0, CelestialMap::Unsolved, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        // The check raises these numbers to 1, so they are cleared before each case; a 1 left by
        // one solution would be read as the result of the next.
        ScriptSetGlobalNumber("bStartDialVoixOff", 0.0f);
        ScriptSetGlobalNumber("bCarteReussieA", 0.0f);
        SetFlags(c.dial42, c.voiceOff);
        SetWheels(c.positions[0], c.positions[1], c.positions[2], c.positions[3]);
        // Sets the known-codes flag directly and calls the check without running a frame, so the
        // result depends on this case's values alone.
        CelestialMap::CodesKnown() = c.codesKnown;
        CelestialMap::CheckCelestialMap(Map());
        EXPECT_EQ(CelestialMap::State(), c.state) << c.what;
        EXPECT_EQ(ScriptNumber("bStartDialVoixOff"), c.voiceAsked) << c.what;
        EXPECT_EQ(ScriptNumber("bCarteReussieA"), c.solved) << c.what;
    }
}

TEST_F(CelestialMapTest, WheelsTurnByOneStepAndWrapAround)
{
    // The sun at 0 turned left and the star at 35 turned right cross the ends of the range, giving
    // 35 and 0. The moon and planet start at 5 and make plain steps to 6 and 4.
    SetWheels(0, 35, 5, 5);
    Open(Found, MapSpread);
    ClickMap("ZSoleilTournerGauche");
    ClickMap("ZEtoileTournerDroite");
    ClickMap("ZLuneTournerDroite");
    ClickMap("ZPlaneteTournerGauche");
    EXPECT_EQ(CCarnetPuzzleState::Get().wheels, (std::array<std::int32_t, 4>{35, 0, 6, 4}));
    // A place of the plan is not the page's click.
    CCarnetInterface& notebook = Notebook();
    EXPECT_FALSE(Page9VersoClick(notebook, Map()[std::size_t(MapPieceNamed("ZPerron"))].zone, 4, 1));
    EXPECT_EQ(CelestialMap::State(), CelestialMap::Unsolved);
}

TEST_F(CelestialMapTest, TheHidingPlaceShowsWithTheFirstSolutionAndTheSecondLocksTheWheels)
{
    // Stands in for a finished sign code, without which neither set of angles counts.
    ScriptSetGlobalNumber("bQuatreCodesDecodesA", 1.0f);
    // One step short of the first solution: the planet is at 30 and needs 31, so a single click
    // completes the set.
    SetWheels(12, 24, 6, 30);
    CCarnetInterface& notebook = Open(Found, MapSpread);
    const CMapPiece& hiding = Map()[CelestialMap::HidingPlace];
    const CMapPiece& sun = Map()[CelestialMap::FirstWheel];
    EXPECT_TRUE(SameColour(PiecePixel(sun), PieceColour(MapSpriteBase + CelestialMap::FirstWheel, 12 + 36)));
    EXPECT_TRUE(SameColour(PiecePixel(hiding), CarnetBackgroundPixel()));

    // The planet to 310 degrees: the first solution, its voice-over asked for.
    ClickMap("ZPlaneteTournerDroite");
    Frame();
    EXPECT_EQ(CelestialMap::State(), CelestialMap::FirstSolution);
    EXPECT_EQ(ScriptNumber("bStartDialVoixOff"), 1.0f);
    EXPECT_TRUE(SameColour(PiecePixel(hiding), PieceColour(MapSpriteBase + CelestialMap::HidingPlace, 0)));
    CLayoutArea* perron = Map()[std::size_t(MapPieceNamed("ZPerron"))].zone;
    // With the first solution on show a place of the plan answers the hover with its own text, and
    // leaving it puts text 1519 in the band.
    EXPECT_TRUE(Page9VersoMouseMove(notebook, perron, 0, true));
    EXPECT_EQ(BandText(), "text 1526");
    EXPECT_EQ(notebook.GetCursorMode(), CCarnetInterface::ZoomCursor);
    EXPECT_TRUE(Page9VersoMouseMove(notebook, perron, 0, false));
    EXPECT_EQ(BandText(), "text 1519");

    // With the dialogue flag the first angles no longer count; the second set solves the map.
    SetFlags(1, 0);
    // No wheel has moved since the flag changed, so this frame shows that the angles are checked
    // again as time passes and not only on a turn.
    Frame();
    EXPECT_EQ(CelestialMap::State(), CelestialMap::Unsolved);
    // From {12, 24, 6, 31} these three clicks lead to {12, 23, 7, 30}, the second solution; the
    // sun stays where it is.
    ClickMap("ZEtoileTournerGauche");
    ClickMap("ZLuneTournerDroite");
    ClickMap("ZPlaneteTournerGauche");
    Frame();
    EXPECT_EQ(CelestialMap::State(), CelestialMap::Solved);
    EXPECT_EQ(ScriptNumber("bCarteReussieA"), 1.0f);
    EXPECT_TRUE(SameColour(PiecePixel(hiding), PieceColour(MapSpriteBase + CelestialMap::HidingPlace, 1)));
    // The bound includes the hiding place itself, so the turning zones, the wheels and the hiding
    // place must all be disabled; the places after it are not checked.
    for (int i = 0; i <= CelestialMap::HidingPlace; ++i)
        EXPECT_FALSE(Map()[std::size_t(i)].zone->enabled) << i;
    // A copy and not a reference, since a reference would follow the state and the comparison
    // after the click could never fail.
    const std::array<std::int32_t, 4> solved = CCarnetPuzzleState::Get().wheels;
    ClickMap("ZSoleilTournerDroite");
    EXPECT_EQ(CCarnetPuzzleState::Get().wheels, solved);
}

} // namespace
