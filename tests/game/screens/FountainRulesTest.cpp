// The fountain puzzle's rules over a page of the test's own that records what the rules ask
// of it (zones, animations, the flood, the hand, the notebook's input, scripts): the machine
// clicked in every state, the ends of the animations, which zones each arrangement opens,
// the flood and its end, the success, and the pieces carried, put down and given back.

#include "game/screens/notebook/FountainRules.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

namespace {

using Zone = FountainZone;
using Piece = FountainPiece;

// Indexed by FountainPiece, so the order must stay that of the enum: HoldPieceCursor puts the
// entry in the hand, and the held sprite name is what tells the rules which piece is carried.
constexpr const char* Cursors[] = {"SPR_P8_BACur", "SPR_P8_BSCur", "SPR_P8_T0Cur", "SPR_P8_T1Cur", "SPR_P8_T2Cur"};
// Indexed by FountainPart. The name becomes the first word of each recorded animation, so "Jack
// HautVide" means that the jack's part was asked to play HautVide.
constexpr const char* PartNames[] = {"Screw", "Press", "Jack", "Pump", "Flood"};

// Stands in for the notebook's page. Calls from the rules land in plain public fields, which the
// tests read back, and which they also set beforehand to put something in the hand or mark the
// puzzle solved.
class RecordingPage : public CFountainPageLink {
public:
    // Zones start open so that a lock shows as a change: a click that leaves the zones alone also
    // leaves AllLocked false.
    RecordingPage() { zones.fill(true); }

    void EnableZone(FountainZone zone, bool enabled) override
    {
        zones[std::size_t(zone)] = enabled;
        // Counts writes that change nothing too, so a count of 0 proves that the rules did not
        // touch the zones, where comparing their states could not.
        ++zoneWrites;
    }
    void PlayAnimation(FountainPart part, const std::string& animation) override
    {
        played.push_back(std::string(PartNames[int(part)]) + " " + animation);
    }
    void ShowFlood(bool shown) override { flood = shown; }
    // An empty optional is the empty hand. The name may also be one that is not in Cursors, such
    // as "SPR_Tool", which stands for something carried that is no fountain piece.
    std::optional<std::string> HeldSpriteName() override { return held; }
    void HoldPieceCursor(FountainPiece piece) override { held = Cursors[std::size_t(piece)]; }
    void ReleaseHeldTool() override
    {
        held.reset();
        ++releases;
    }
    void SetNotebookInput(bool enabled) override { input = enabled; }
    // The map's operator[] adds a missing name with 0, so a variable never set reads as 0 instead
    // of failing.
    float GetScriptNumber(const char* name) override { return numbers[name]; }
    void SetScriptNumber(const char* name, float value) override { numbers[name] = value; }
    void RunScript(const char* text) override { scripts.push_back(text); }

    // The names of the open zones, in page order.
    std::string OpenZones() const
    {
        // Walks the zones by index, so the text depends on which zones are open and not on the
        // order in which they were opened. That lets the tests compare it with fixed strings.
        std::string names;
        for (std::size_t i = 0; i < FountainZoneCount; ++i)
            if (zones[i])
                names += (names.empty() ? "" : " ") + std::string(CFountainRules::ZoneName(Zone(i)));
        return names;
    }
    bool AllLocked() const { return OpenZones().empty(); }

    std::array<bool, FountainZoneCount> zones{};
    int zoneWrites = 0;
    std::vector<std::string> played;
    bool flood = false;
    std::optional<std::string> held;
    int releases = 0;
    bool input = true;
    // Begins at -1, below the 1 from which Solved() counts the puzzle as solved, so a new page is
    // an unsolved one.
    std::map<std::string, float> numbers{{CFountainRules::SolvedVariable, -1.0f}};
    std::vector<std::string> scripts;
};

using Strings = std::vector<std::string>;

// The five place variables, in piece order.
using Places = std::array<std::int32_t, FountainPieceCount>;
// Place 1 is the right one for every piece, though it is a different zone from piece to piece: for
// the medium tube it is P8_ZPTA, for the small one P8_ZPTB.
constexpr Places AllRight = {1, 1, 1, 1, 1};
// 0 is a piece on its shelf. A carried piece is neither 0 nor a place but its former place less
// 100, so -100 was taken from home and -98 from place 2.
constexpr Places AllHome = {0, 0, 0, 0, 0};

// These lists must keep the page's zone order, since they are compared as whole strings with what
// OpenZones builds.
const std::string MachineZones = "P8_ZVis P8_ZPresse P8_ZMachine P8_ZCric P8_ZBac";
const std::string HomeZones = "P8_ZBA P8_ZBS P8_ZT0 P8_ZT1 P8_ZT2";
// What is open with an empty hand and no piece in the machine. It is built from the two strings
// above, so it must stay below them to be initialised after them.
const std::string IdleZones = HomeZones + " " + MachineZones;

class FountainRulesTest : public testing::Test {
protected:
    // Writes through the reference that PlaceOf returns and bypasses the clicks: neither the zones
    // nor the hand follow. A test that gives a piece a negative place must set the held cursor
    // itself if the rules are to see it carried.
    void SetPlaces(const Places& values)
    {
        for (std::size_t i = 0; i < FountainPieceCount; ++i)
            rules.PlaceOf(Piece(i)) = values[i];
    }
    Places GetPlaces()
    {
        Places values{};
        for (std::size_t i = 0; i < FountainPieceCount; ++i)
            values[i] = rules.PlaceOf(Piece(i));
        return values;
    }
    // The press's state lives with the pieces' places and the other two with the machine, so both
    // objects have to be set to describe one situation.
    void SetMachine(std::int32_t pump, std::int32_t jack, std::int32_t press)
    {
        machine.nPumpState = pump;
        machine.nJackState = jack;
        places.nPressState = press;
    }
    // Reads the variable that the rules write at the success. It differs from IsFountainSolved,
    // which looks at the arrangement of the pieces alone and can be true before this is.
    bool Solved() { return page.numbers[CFountainRules::SolvedVariable] >= 1.0f; }

    RecordingPage page;
    CCarnetPuzzleState places;
    CFountainState machine;
    // Must be declared last: it is bound to the three members above, which are initialised in the
    // order of their declaration. The tests then change those members directly and the rules see
    // it.
    CFountainRules rules{page, places, machine};
};

// What the screw plays with the vessel full: its turn, the vessel emptied and the press's part.
Strings WaterPassed(const char* press) { return {"Screw TourneAvecEau", "Jack HautPleinSeVidange", press}; }

// Each row is one click from a given state. The states move at the click itself, not at the end of
// the animation, so the row can check them at once.
TEST_F(FountainRulesTest, MachineClicksPlayTheirPartsMoveTheStatesAndLockTheZones)
{
    // The numbers are those of the still pictures: pump 0 and 1 are InitialeDansEau and
    // HauteSansEau, jack 0 to 4 are BasVide, HautVide, BasPresqueVide, HautPresqueVide and
    // HautPlein, press 0 to 2 are HautVide, BasVide and HautPlein.
    struct States {
        std::int32_t pump, jack, press;
    };
    struct Case {
        const char* zone;
        States before;
        Places pieces;
        Strings played;
        States after;
        // Locked until the animation ends; else the zones are left as they were.
        bool locks;
        // Success is recorded by the click, while its animation has yet to play: the variable, the
        // pending fade and the notebook's input all change together.
        bool succeeds;
    };
    // A pump state other than 0 goes down to 0, as the row with 7 shows. Jack 5 and press 3 are no
    // states: the click is still taken, but nothing plays and the zones stay open, since no
    // animation end would come to reopen them. A jack lowered when full stays at 4, and a failed
    // press at 2, because the reset belongs to the end of the flood.
    const Case cases[] = {
        {"P8_ZMachine", {0, 0, 0}, AllHome, {"Pump TransitionPuiseEau"}, {1, 0, 0}, true, false},
        {"P8_ZMachine", {1, 0, 0}, AllHome, {"Pump TransitionBaisse"}, {0, 0, 0}, true, false},
        {"P8_ZMachine", {7, 0, 0}, AllHome, {"Pump TransitionBaisse"}, {0, 0, 0}, true, false},
        {"P8_ZCric", {0, 0, 0}, AllHome, {"Jack TrBasVideVersHaut"}, {0, 1, 0}, true, false},
        {"P8_ZCric", {0, 1, 0}, AllHome, {"Jack TrHautVideVersBas"}, {0, 0, 0}, true, false},
        {"P8_ZCric", {0, 2, 0}, AllHome, {"Jack BasPresqueVideMonte"}, {0, 3, 0}, true, false},
        {"P8_ZCric", {0, 3, 0}, AllHome, {"Jack HautPresqueVideDescend"}, {0, 2, 0}, true, false},
        {"P8_ZCric", {0, 4, 0}, AllHome, {"Jack HautPleinDescendEtDeborde"}, {0, 4, 0}, true, false},
        {"P8_ZCric", {0, 5, 0}, AllHome, {}, {0, 5, 0}, false, false},
        {"P8_ZPresse", {0, 0, 0}, AllHome, {"Press TrHautVideBas"}, {0, 0, 1}, true, false},
        {"P8_ZPresse", {0, 0, 1}, AllHome, {"Press TrBasVideHaut"}, {0, 0, 0}, true, false},
        {"P8_ZPresse", {0, 0, 2}, AllRight, {"Press HautPleinDescendReussite"}, {0, 0, 2}, true, true},
        {"P8_ZPresse", {0, 0, 2}, {1, 1, 1, 1, 3}, {"Press HautPleinDescendEchec"}, {0, 0, 2}, true, false},
        {"P8_ZPresse", {0, 0, 3}, AllRight, {}, {0, 0, 3}, false, false},
        {"P8_ZVis", {0, 3, 0}, AllHome, {"Screw TourneSansEau"}, {0, 3, 0}, true, false},
        // The full vessel empties into the press, whatever it holds.
        {"P8_ZVis", {0, 4, 0}, AllHome, WaterPassed("Press HautVideSeRemplit"), {0, 3, 2}, true, false},
        {"P8_ZVis", {0, 4, 1}, AllRight, WaterPassed("Press BasVideSeRemplitReussite"), {0, 3, 1}, true, true},
        {"P8_ZVis", {0, 4, 1}, {2, 1, 1, 1, 1}, WaterPassed("Press BasVideSeRemplitEchec"), {0, 3, 1}, true, false},
        {"P8_ZVis", {0, 4, 2}, AllRight, WaterPassed("Press HautPleinSeRemplitEtDeborde"), {0, 3, 2}, true, false},
        // Names are compared in any capitals.
        {"p8_zmachine", {0, 0, 0}, AllHome, {"Pump TransitionPuiseEau"}, {1, 0, 0}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.before.pump) + std::to_string(c.before.jack) +
                     std::to_string(c.before.press));
        // Assigns into the same object, so the reference held by the rules stays good while the
        // records of the previous row go.
        page = RecordingPage{};
        SetPlaces(c.pieces);
        SetMachine(c.before.pump, c.before.jack, c.before.press);
        // SetMachine leaves this flag alone, so without the line a row after a successful one
        // would start with the fade still pending.
        machine.bFountainFadePending = false;
        EXPECT_TRUE(rules.FountainClick(c.zone));
        EXPECT_EQ(page.played, c.played);
        EXPECT_EQ(machine.nPumpState, c.after.pump);
        EXPECT_EQ(machine.nJackState, c.after.jack);
        EXPECT_EQ(places.nPressState, c.after.press);
        // The new page had every zone open, so finding them all closed can come from this click
        // alone.
        EXPECT_EQ(page.AllLocked(), c.locks);
        EXPECT_EQ(Solved(), c.succeeds);
        EXPECT_EQ(machine.bFountainFadePending, c.succeeds);
        EXPECT_EQ(page.input, !c.succeeds);
        // Even a click that will end in an overflow does not show the flood yet. That waits for
        // the end of the animation it started.
        EXPECT_FALSE(page.flood);
        EXPECT_EQ(GetPlaces(), c.pieces);
    }
}

// False from FountainClick means that the click was not used, which is how a tool held over the
// machine differs from a click that is used without effect.
TEST_F(FountainRulesTest, TheMachineAndTheBasinIgnoreClicksWithSomethingInTheHand)
{
    for (const char* zone : {"P8_ZMachine", "P8_ZCric", "P8_ZPresse", "P8_ZVis", "P8_ZBac"}) {
        SCOPED_TRACE(zone);
        page = RecordingPage{};
        // Not a piece's cursor, so the refusal is shown to depend on the hand being full and not
        // on what fills it.
        page.held = "SPR_Tool";
        EXPECT_FALSE(rules.FountainClick(zone));
        EXPECT_TRUE(page.played.empty());
        EXPECT_EQ(page.zoneWrites, 0);
    }
    page.held.reset();
    // The basin takes the click and does nothing.
    EXPECT_TRUE(rules.FountainClick("P8_ZBac"));
    EXPECT_TRUE(page.played.empty());
    EXPECT_EQ(page.zoneWrites, 0);
    EXPECT_FALSE(rules.FountainClick("P8_ZElsewhere"));
}

TEST_F(FountainRulesTest, TheEndsOfTheAnimationsOpenTheZonesFillTheVesselOrFlood)
{
    // Opens puts the zones back in use. Floods and Fills start a further animation and leave the
    // zones locked, so control passes on to the end of that one. Ignored changes nothing.
    enum Reaction { Ignored, Opens, Floods, Fills };
    struct Case {
        const char* item;
        const char* animation;
        std::int32_t jack;
        Reaction reaction;
        Strings played;
        std::int32_t jackAfter;
    };
    // Rows chain into each other. Pumping with the jack at 1 plays HautVideSeRemplit and sets the
    // jack to 4, and the end of HautVideSeRemplit then opens the zones. With the jack at 0 it
    // plays BasVideSeRemplitEtDeborde, the state stays 0, and that end floods. Item and animation
    // must both match as whole names in any capitals, so a trailing "2" is ignored.
    const Case cases[] = {
        {"SPR_P8_Vis", "TourneSansEau", 0, Opens, {}, 0},
        // The press's filling that follows tells the end of the water's way.
        {"SPR_P8_Vis", "TourneAvecEau", 3, Ignored, {}, 3},
        {"SPR_P8_Presse", "HautPleinSeRemplitEtDeborde", 3, Floods, {"Flood Deborde"}, 3},
        {"SPR_P8_Presse", "BasVideSeRemplitEchec", 3, Floods, {"Flood Deborde"}, 3},
        {"SPR_P8_Presse", "HautPleinDescendEchec", 0, Floods, {"Flood Deborde"}, 0},
        {"SPR_P8_Presse", "TrHautVideBas", 0, Opens, {}, 0},
        {"SPR_P8_Presse", "TrBasVideHaut", 0, Opens, {}, 0},
        {"SPR_P8_Presse", "HautVideSeRemplit", 3, Opens, {}, 3},
        {"SPR_P8_Presse", "HautPleinDescendEchec2", 0, Ignored, {}, 0},
        {"SPR_P8_Presse", "HautPleinDescendReussite", 0, Ignored, {}, 0},
        {"SPR_P8_Cric", "BasVideSeRemplitEtDeborde", 0, Floods, {"Flood Deborde"}, 0},
        {"SPR_P8_Cric", "HautPleinDescendEtDeborde", 4, Floods, {"Flood Deborde"}, 4},
        {"SPR_P8_Cric", "BasPresqueVideSeRemplitEtDeborde", 2, Floods, {"Flood Deborde"}, 2},
        {"SPR_P8_Cric", "HautPleinSeRemplitEtDeborde", 4, Floods, {"Flood Deborde"}, 4},
        {"SPR_P8_Cric", "HautVideSeRemplit", 4, Opens, {}, 4},
        {"SPR_P8_Cric", "HautPresqueVideSeRemplit", 4, Opens, {}, 4},
        {"SPR_P8_Cric", "TrBasVideVersHaut", 1, Opens, {}, 1},
        {"SPR_P8_Cric", "TrHautVideVersBas", 0, Opens, {}, 0},
        {"SPR_P8_Cric", "BasPresqueVideMonte", 3, Opens, {}, 3},
        {"SPR_P8_Cric", "HautPresqueVideDescend", 2, Opens, {}, 2},
        {"SPR_P8_Cric", "HautPleinSeVidange", 3, Ignored, {}, 3},
        // The pumped water into the vessel, by where the jack stands.
        {"SPR_P8_Machine", "TransitionPuiseEau", 0, Fills, {"Jack BasVideSeRemplitEtDeborde"}, 0},
        {"SPR_P8_Machine", "TransitionPuiseEau", 1, Fills, {"Jack HautVideSeRemplit"}, 4},
        {"SPR_P8_Machine", "TransitionPuiseEau", 2, Fills, {"Jack BasPresqueVideSeRemplitEtDeborde"}, 2},
        {"SPR_P8_Machine", "TransitionPuiseEau", 3, Fills, {"Jack HautPresqueVideSeRemplit"}, 4},
        {"SPR_P8_Machine", "TransitionPuiseEau", 4, Fills, {"Jack HautPleinSeRemplitEtDeborde"}, 4},
        {"SPR_P8_Machine", "TransitionPuiseEau", 6, Ignored, {}, 6},
        {"SPR_P8_Machine", "TransitionBaisse", 0, Opens, {}, 0},
        {"SPR_P8_Machine", "TransitionPuiseEau2", 0, Ignored, {}, 0},
        {"spr_p8_cric", "trbasvideVersHaut", 1, Opens, {}, 1},
        {"SPR_P8_Cadre", "TourneSansEau", 0, Ignored, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.item) + " " + c.animation + " " + std::to_string(c.jack));
        page = RecordingPage{};
        // Closed as a click would have left them, so that a reopening can be seen.
        page.zones.fill(false);
        SetMachine(1, c.jack, 0);
        rules.OnFountainAnimEnd(c.item, c.animation);
        EXPECT_EQ(page.played, c.played);
        EXPECT_EQ(machine.nJackState, c.jackAfter);
        // No piece sits in the machine here, so reopening gives exactly the idle zones with no
        // place zone added.
        EXPECT_EQ(page.OpenZones(), c.reaction == Opens ? IdleZones : "");
        EXPECT_EQ(page.flood, c.reaction == Floods);
        EXPECT_EQ(page.scripts, c.reaction == Floods ? Strings{CFountainRules::FloodSound} : Strings{});
        // Even the ends of the pump's own animations leave its state alone, since the click has
        // already moved it.
        EXPECT_EQ(machine.nPumpState, 1);
    }
}

// Follows one overflow through its three stages: the click on the full jack, the end of the jack's
// animation that shows the flood, and the end of the flood that resets the machine.
TEST_F(FountainRulesTest, AFloodResetsTheMachineAndLeavesThePiecesWhereTheyAre)
{
    // Four pieces sit in the machine and the symmetric balloon is at home, each value different,
    // so a piece reset or swapped by the flood would show.
    SetPlaces({1, 0, 2, 3, 4});
    SetMachine(1, 4, 0);
    ASSERT_TRUE(rules.FountainClick("P8_ZCric"));
    ASSERT_TRUE(page.AllLocked());
    page.played.clear();
    rules.OnFountainAnimEnd("SPR_P8_Cric", "HautPleinDescendEtDeborde");
    EXPECT_TRUE(page.flood);
    EXPECT_EQ(page.played, Strings{"Flood Deborde"});
    EXPECT_EQ(page.scripts, Strings{"FLSoundEvent(nil, \"PF_Perdu_Inondation\", 0)"});
    // The zones stay locked while the flood plays. Its own end is what opens them.
    EXPECT_TRUE(page.AllLocked());

    page.played.clear();
    // The end of the flood hides it, sets the pump, jack and press to 0 and plays their still
    // pictures, so that what is shown agrees with the states again.
    rules.OnFountainAnimEnd("SPR_P8_Inondation", "Deborde");
    EXPECT_FALSE(page.flood);
    EXPECT_EQ(machine.nPumpState, 0);
    EXPECT_EQ(machine.nJackState, 0);
    EXPECT_EQ(places.nPressState, 0);
    EXPECT_EQ(page.played, (Strings{"Jack BasVide", "Pump InitialeDansEau", "Press HautVide"}));
    EXPECT_EQ(GetPlaces(), (Places{1, 0, 2, 3, 4}));
    // The pieces in the machine can be taken again.
    EXPECT_EQ(page.OpenZones(), IdleZones + " P8_ZPTA P8_ZPTB P8_ZPTD P8_ZPBA");
    EXPECT_FALSE(Solved());
}

// With an empty hand, the place zones that hold a piece open, for taking it. With a piece in the
// hand, the shelf zones give way to P8_ZPose and the place zones open where that piece may go.
TEST_F(FountainRulesTest, TheZonesOpenByWhatTheHandHoldsAndWhereThePiecesSit)
{
    struct Case {
        const char* title;
        Places pieces;
        // Null is the empty hand. It has to agree with the pieces: a row with a negative place
        // holds that piece's cursor.
        const char* held;
        std::string open;
    };
    // In the row where others take the big tube's places, the medium tube at 1 is on P8_ZPTA and
    // the small one at 2 on P8_ZPTC. Those are the big tube's two places, so no place zone opens.
    // A balloon can also close a tube place without sitting on it: the symmetric one at 1 closes
    // P8_ZPTD to the small tube, and at 2 closes P8_ZPTB.
    const Case cases[] = {
        {"every piece at home", AllHome, nullptr, IdleZones},
        {"the hand empty, the places holding a piece",
         {1, 0, 2, 3, 4},
         nullptr,
         IdleZones + " P8_ZPTA P8_ZPTB P8_ZPTD P8_ZPBA"},
        {"the other balloon places", {2, 2, 1, 2, 2}, nullptr, IdleZones + " P8_ZPTC P8_ZPBA P8_ZPBB"},
        {"a tool in the hand is no piece", {0, 0, 0, 1, 0}, "SPR_Tool", IdleZones + " P8_ZPTA"},
        {"the small tube held with the symmetric balloon on balloon place B",
         {0, 1, 0, 0, -100},
         "SPR_P8_T2Cur",
         "P8_ZPose " + MachineZones + " P8_ZPTA P8_ZPTB P8_ZPTC"},
        {"the small tube held with the symmetric balloon at its place 2",
         {0, 2, 0, 0, -100},
         "SPR_P8_T2Cur",
         "P8_ZPose " + MachineZones + " P8_ZPTA P8_ZPTC P8_ZPTD"},
        {"the medium tube held with the asymmetric balloon at its place 2",
         {2, 0, 0, -100, 0},
         "SPR_P8_T1Cur",
         "P8_ZPose " + MachineZones + " P8_ZPTA P8_ZPTC"},
        {"the medium tube held with the symmetric balloon at its place 2",
         {0, 2, 0, -98, 0},
         "SPR_P8_T1Cur",
         "P8_ZPose " + MachineZones + " P8_ZPTA P8_ZPTC"},
        {"the medium tube held, both its tube places taken",
         {0, 0, 2, -97, 2},
         "SPR_P8_T1Cur",
         "P8_ZPose " + MachineZones + " P8_ZPTB"},
        {"the big tube held, its places taken by the others",
         {0, 0, -100, 1, 2},
         "SPR_P8_T0Cur",
         "P8_ZPose " + MachineZones},
        {"the big tube held, a balloon leaves it its places",
         {2, 2, -99, 0, 0},
         "SPR_P8_T0Cur",
         "P8_ZPose " + MachineZones + " P8_ZPTA P8_ZPTC"},
        {"the asymmetric balloon held with the symmetric one on balloon place A",
         {-100, 2, 0, 0, 0},
         "SPR_P8_BACur",
         "P8_ZPose " + MachineZones + " P8_ZPBB"},
        {"the asymmetric balloon held with the symmetric one on balloon place B",
         {-100, 1, 0, 0, 0},
         "SPR_P8_BACur",
         "P8_ZPose " + MachineZones + " P8_ZPBA"},
        {"the symmetric balloon held with the asymmetric one on balloon place A",
         {1, -98, 0, 0, 0},
         "SPR_P8_BSCur",
         "P8_ZPose " + MachineZones + " P8_ZPBB"},
        {"the symmetric balloon held with the asymmetric one on balloon place B",
         {2, -100, 0, 0, 0},
         "SPR_P8_BSCur",
         "P8_ZPose " + MachineZones + " P8_ZPBA"},
        // The small tube's place D is free of the asymmetric balloon.
        {"the small tube held with every other piece right",
         {1, 0, 1, 1, -100},
         "SPR_P8_T2Cur",
         "P8_ZPose " + MachineZones + " P8_ZPTB P8_ZPTD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        SetPlaces(c.pieces);
        page.held = c.held ? std::optional<std::string>(c.held) : std::nullopt;
        rules.UpdateFountainZones();
        EXPECT_EQ(page.OpenZones(), c.open);
    }
    // The small tube's cursor is still in the hand from the last row, so this also shows that the
    // solved puzzle locks the zones whatever is held.
    page.numbers[CFountainRules::SolvedVariable] = 1.0f;
    rules.UpdateFountainZones();
    EXPECT_TRUE(page.AllLocked());
}

// Success needs two things at once: all places at 1, and water reaching the press or already in it
// when the press is worked. The test breaks the first alone, then the second alone, then meets
// both.
TEST_F(FountainRulesTest, ThePuzzleIsSolvedOnlyWithEveryPieceAtItsPlaceOneAndTheWaterInThePress)
{
    // Each piece, one at a time, elsewhere than its place 1.
    const Places wrongs[] = {{2, 1, 1, 1, 1}, {1, 2, 1, 1, 1}, {1, 1, 2, 1, 1}, {1, 1, 1, 3, 1}, {1, 1, 1, 1, 0}};
    for (const Places& wrong : wrongs) {
        page = RecordingPage{};
        SetPlaces(wrong);
        EXPECT_FALSE(rules.IsFountainSolved());
        // The press is full, so the click gives the verdict on the arrangement, and a single wrong
        // piece must turn it into the failure.
        SetMachine(0, 0, 2);
        rules.FountainClick("P8_ZPresse");
        EXPECT_EQ(page.played, Strings{"Press HautPleinDescendEchec"});
        EXPECT_FALSE(Solved());
    }

    // Putting the last piece right is not yet the success.
    page = RecordingPage{};
    SetMachine(0, 0, 0);
    // The small tube alone is missing. Its place 1 is P8_ZPTB, so the two clicks below take it
    // from -100 to 1 and complete the arrangement with the press still empty.
    SetPlaces({1, 1, 1, 1, 0});
    ASSERT_TRUE(rules.FountainClick("P8_ZT2"));
    ASSERT_TRUE(rules.FountainClick("P8_ZPTB"));
    EXPECT_TRUE(rules.IsFountainSolved());
    EXPECT_FALSE(Solved());
    EXPECT_TRUE(page.input);

    SetMachine(0, 0, 2);
    ASSERT_TRUE(rules.FountainClick("P8_ZPresse"));
    EXPECT_TRUE(Solved());
    EXPECT_TRUE(machine.bFountainFadePending);
    EXPECT_FALSE(page.input);
    EXPECT_TRUE(page.AllLocked());
    // The success loop at the next opening, the pieces shown right.
    page.played.clear();
    // Wrong on purpose: once solved, choosing the pictures also writes every place back to 1. The
    // press shows its success loop in place of the picture for its state, which is still 2.
    SetPlaces({2, 2, 2, 2, 2});
    rules.SelectFountainAnimations();
    EXPECT_EQ(page.played, (Strings{"Jack BasVide", "Pump InitialeDansEau", "Press BoucleReussite"}));
    EXPECT_EQ(GetPlaces(), AllRight);
}

TEST_F(FountainRulesTest, TheStillPicturesFollowTheMachinesStates)
{
    struct Case {
        std::int32_t pump, jack, press;
        Strings played;
    };
    // The order is jack, pump, press in each row. The three parts are chosen independently, so the
    // rows vary them together instead of trying every combination.
    const Case cases[] = {
        {0, 0, 0, {"Jack BasVide", "Pump InitialeDansEau", "Press HautVide"}},
        {1, 1, 1, {"Jack HautVide", "Pump HauteSansEau", "Press BasVide"}},
        {0, 2, 2, {"Jack BasPresqueVide", "Pump InitialeDansEau", "Press HautPlein"}},
        {1, 3, 0, {"Jack HautPresqueVide", "Pump HauteSansEau", "Press HautVide"}},
        {0, 4, 0, {"Jack HautPlein", "Pump InitialeDansEau", "Press HautVide"}},
        // A value of no state plays nothing for its part.
        {2, -1, 3, {}},
    };
    for (const Case& c : cases) {
        // The page is kept from row to row, so the record must be emptied or the earlier
        // animations would be compared as well.
        page.played.clear();
        SetMachine(c.pump, c.jack, c.press);
        rules.SelectFountainAnimations();
        EXPECT_EQ(page.played, c.played);
    }
}

// Each case is a series of clicks in which the hand and the places carry over. The same place zone
// takes a piece with an empty hand and puts one down with a full one.
TEST_F(FountainRulesTest, PiecesAreTakenPutDownAndGivenBackWhereTheyCameFrom)
{
    struct Step {
        const char* zone;
        // What FountainClick must return: false where the click finds nothing to take or the held
        // piece may not go there.
        bool used;
        Places after;
        const char* held;
    };
    struct Case {
        const char* title;
        Places start;
        std::vector<Step> steps;
    };
    // In the first case the medium tube goes from 0 to -100 when taken, to 2 on P8_ZPTC, to -98
    // when taken again, and to 0 on the shelf. The value while carried remembers the origin. In
    // the last case the shelf refuses an empty hand, a home zone refuses when its piece is away or
    // the hand is full, and a tube is refused by a balloon's place and by P8_ZPTD, which is no
    // place of the medium tube.
    const Case cases[] = {
        {"from home to a place and back to the shelf",
         AllHome,
         {{"P8_ZT1", true, {0, 0, 0, -100, 0}, "SPR_P8_T1Cur"},
          {"P8_ZPTC", true, {0, 0, 0, 2, 0}, nullptr},
          {"P8_ZPTC", true, {0, 0, 0, -98, 0}, "SPR_P8_T1Cur"},
          {"P8_ZPose", true, {0, 0, 0, 0, 0}, nullptr}}},
        {"the first piece of a place is taken, by the place's order",
         {0, 0, 2, 0, 0},
         {{"P8_ZPTA", true, {0, 0, -98, 0, 0}, "SPR_P8_T0Cur"}, {"P8_ZPTA", true, {0, 0, 2, 0, 0}, nullptr}}},
        {"the symmetric balloon to balloon place A is its place 2",
         AllHome,
         {{"P8_ZBS", true, {0, -100, 0, 0, 0}, "SPR_P8_BSCur"}, {"P8_ZPBA", true, {0, 2, 0, 0, 0}, nullptr}}},
        {"the asymmetric balloon to balloon place B is its place 2",
         AllHome,
         {{"p8_zba", true, {-100, 0, 0, 0, 0}, "SPR_P8_BACur"}, {"P8_ZPBB", true, {2, 0, 0, 0, 0}, nullptr}}},
        {"the small tube to tube place D",
         AllHome,
         {{"P8_ZT2", true, {0, 0, 0, 0, -100}, "SPR_P8_T2Cur"}, {"P8_ZPTD", true, {0, 0, 0, 0, 4}, nullptr}}},
        {"what a click cannot do",
         {0, 0, 1, 0, 0},
         {{"P8_ZPose", false, {0, 0, 1, 0, 0}, nullptr},
          {"P8_ZT0", false, {0, 0, 1, 0, 0}, nullptr},
          {"P8_ZPTB", false, {0, 0, 1, 0, 0}, nullptr},
          {"P8_ZT1", true, {0, 0, 1, -100, 0}, "SPR_P8_T1Cur"},
          {"P8_ZT2", false, {0, 0, 1, -100, 0}, "SPR_P8_T1Cur"},
          {"P8_ZPTD", false, {0, 0, 1, -100, 0}, "SPR_P8_T1Cur"},
          {"P8_ZPBA", false, {0, 0, 1, -100, 0}, "SPR_P8_T1Cur"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        page = RecordingPage{};
        SetPlaces(c.start);
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.zone);
            EXPECT_EQ(rules.FountainClick(step.zone), step.used);
            // Checked after refused clicks too, which must leave the places and the hand as they
            // were.
            EXPECT_EQ(GetPlaces(), step.after);
            EXPECT_EQ(page.held, step.held ? std::optional<std::string>(step.held) : std::nullopt);
        }
    }
}

// Giving back differs from putting on the shelf: the piece returns to its origin, found by adding
// 100 to its value, so -98 becomes place 2 again and -100 becomes home.
TEST_F(FountainRulesTest, ARightClickGivesTheHeldPieceBackToWhereItWasTaken)
{
    SetPlaces({0, 0, 0, 2, 0});
    ASSERT_TRUE(rules.FountainClick("P8_ZPTC"));
    ASSERT_EQ(page.held, "SPR_P8_T1Cur");
    // Held, the piece opens its free places and the shelf.
    EXPECT_EQ(page.OpenZones(), "P8_ZPose " + MachineZones + " P8_ZPTA P8_ZPTB P8_ZPTC");

    EXPECT_TRUE(rules.ReturnHeldPiece());
    EXPECT_EQ(GetPlaces(), (Places{0, 0, 0, 2, 0}));
    EXPECT_FALSE(page.held);
    EXPECT_EQ(page.releases, 1);
    // Giving back also updates the zones: the shelf zones return and the tube's place opens for
    // taking.
    EXPECT_EQ(page.OpenZones(), IdleZones + " P8_ZPTC");
    // An empty hand gives nothing back.
    EXPECT_FALSE(rules.ReturnHeldPiece());
    EXPECT_EQ(page.releases, 1);

    ASSERT_TRUE(rules.FountainClick("P8_ZBA"));
    EXPECT_TRUE(rules.ReturnHeldPiece());
    EXPECT_EQ(GetPlaces(), (Places{0, 0, 0, 2, 0}));

    // A tool of the strip is no piece: the notebook gives it back itself.
    page.held = "SPR_Tool";
    EXPECT_FALSE(rules.ReturnHeldPiece());
    EXPECT_EQ(page.held, "SPR_Tool");
    // The two returns of pieces make 2. The refused tool adds none, so the hand was not emptied
    // behind the notebook's back.
    EXPECT_EQ(page.releases, 2);
}

// The cursor and the place can disagree: the hand still holds the tube while its value is no
// longer a carried one.
TEST_F(FountainRulesTest, APieceAlreadyPutBackWhileItsCursorWasHeldKeepsItsPlace)
{
    SetPlaces({0, 0, 0, 2, 0});
    ASSERT_TRUE(rules.FountainClick("P8_ZPTC"));
    // The page of a notebook opened since has put it back.
    rules.NormalisePlaces();
    // Normalising turned -98 into 2 without emptying the hand.
    ASSERT_EQ(GetPlaces(), (Places{0, 0, 0, 2, 0}));
    // The hand must still be released, but the place must not be shifted again: adding 100 to the
    // 2 would give 102, which is no place.
    EXPECT_TRUE(rules.ReturnHeldPiece());
    EXPECT_EQ(GetPlaces(), (Places{0, 0, 0, 2, 0}));
    EXPECT_FALSE(page.held);
}

// A carried value is first turned back into its origin, then checked against the places that the
// piece has: up to 2 for the balloons and the big tube, 3 for the medium tube and 4 for the small
// one. Anything else becomes 0.
TEST_F(FountainRulesTest, PlacesOfADamagedOrMidCarrySaveAreNormalised)
{
    struct Case {
        Places saved;
        Places normalised;
    };
    // In the second row -96 gives the asymmetric balloon place 4, beyond its 2, so it goes home,
    // while in the first row the same -96 is a good place 4 for the small tube. In the fourth row
    // -101 would give -1 and -5 would give 95, so both go home.
    const Case cases[] = {
        // Held when saved: back to where each was taken from.
        {{-100, -99, -98, -97, -96}, {0, 1, 2, 3, 4}},
        // No place of the piece: home.
        {{-96, -97, -97, -96, 7}, {0, 0, 0, 0, 0}},
        {{3, 3, 3, 4, 5}, {0, 0, 0, 0, 0}},
        {{-101, -5, 100, 1000, -1}, {0, 0, 0, 0, 0}},
        {{1, 2, 1, 3, 4}, {1, 2, 1, 3, 4}},
    };
    for (const Case& c : cases) {
        SetPlaces(c.saved);
        rules.NormalisePlaces();
        EXPECT_EQ(GetPlaces(), c.normalised);
    }
}

} // namespace
