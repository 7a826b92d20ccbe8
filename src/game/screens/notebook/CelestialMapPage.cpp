/*
 * Runs a notebook page on which four wheels are turned in 36 steps until their angles match one of
 * two solutions. A click on a turning piece changes a saved wheel position, and CheckCelestialMap
 * then derives the map state from the positions, the codes-known flag and the dialogue flags. The
 * update repeats that check until the map is solved, so a flag set by a script takes effect
 * without a click. Drawing and hover texts only read the resulting state. InitPage9Verso builds
 * the pieces before its first check, because solving disables zones that a later build would
 * enable again.
 */
#include "game/screens/notebook/CelestialMapPage.h"

#include "game/screens/notebook/CarnetInterface.h"
#include "game/screens/notebook/CarnetPuzzleState.h"
#include "game/state/GameState.h"
#include "script/ScriptGlobals.h"

#include <string>

namespace {

using namespace CelestialMap;

// The saved positions, in the order of the save block.
enum Wheel : std::size_t { Sun, Star, Moon, Planet };

struct PieceLayout {
    const char* zoneName;
    const char* spriteFile;
    CPageRect rect;
    bool clickable;
    std::int32_t textId;
};

// The row number is the piece index: Turns covers rows 0 to 7, WheelPieces points at rows 8 to 11,
// and the searches rely on FirstWheel, HidingPlace and FirstPlace. A row moved or inserted needs
// all of these adjusted. The rectangle of the hiding place lies inside that of ZPerron.
constexpr PieceLayout Layouts[PieceCount] = {
    {"ZLuneTournerDroite", "F9V_lune_tourner_droite.SPR", {57, 449, 115, 499}, true, -1},
    {"ZLuneTournerGauche", "F9V_lune_tourner_gauche.SPR", {148, 526, 204, 578}, true, -1},
    {"ZSoleilTournerDroite", "F9V_soleil_tourner_droite.SPR", {65, 120, 113, 169}, true, -1},
    {"ZSoleilTournerGauche", "F9V_soleil_tourner_gauche.SPR", {148, 45, 197, 91}, true, -1},
    {"ZEtoileTournerDroite", "F9V_etoile_tourner_droite.SPR", {697, 44, 747, 93}, true, -1},
    {"ZEtoileTournerGauche", "F9V_etoile_tourner_gauche.SPR", {790, 120, 833, 167}, true, -1},
    {"ZPlaneteTournerDroite", "F9V_planete_tourner_droite.SPR", {698, 526, 750, 577}, true, -1},
    {"ZPlaneteTournerGauche", "F9V_planete_tourner_gauche.SPR", {777, 446, 836, 502}, true, -1},
    {"ZRosace1", "F9V_Rosace_01.SPR", {99, 75, 169, 145}, false, -1},
    {"ZRosace2", "F9V_Rosace_02.SPR", {732, 75, 802, 145}, false, -1},
    {"ZRosace3", "F9V_Rosace_03.SPR", {99, 480, 169, 550}, false, -1},
    {"ZRosace4", "F9V_Rosace_04.SPR", {732, 480, 802, 550}, false, -1},
    {"ZCachette", "F9V_cachette_manuscrit.SPR", {463, 279, 497, 308}, false, -1},
    {"ZAteliers", "", {360, 368, 518, 428}, true, 1522},
    {"ZChapelle", "", {454, 340, 520, 363}, true, 1523},
    {"ZPerron", "", {460, 266, 520, 333}, true, 1535},
    {"ZCuisine", "", {363, 175, 429, 258}, true, 1520},
    {"ZSalleAManger", "", {360, 264, 431, 359}, true, 1521},
    {"ZEscaliers", "", {437, 175, 517, 256}, true, 1524},
    {"ZTourelle", "", {318, 178, 356, 237}, true, 1536},
    {"ZTourDeGarde", "", {739, 179, 790, 231}, true, 1537},
    {"ZBassin", "", {168, 306, 248, 378}, true, 1525},
    {"ZGrange", "", {96, 178, 310, 234}, true, 1538},
};

// Each turning zone: the wheel it turns and the step.
struct Turn {
    Wheel wheel;
    int step;
};
// Indexed by the piece number of the turning zone, so it must follow rows 0 to 7 of Layouts: piece
// 1, ZLuneTournerGauche, moves the moon back by one.
constexpr Turn Turns[FirstWheel] = {{Moon, 1}, {Moon, -1}, {Sun, 1},    {Sun, -1},
                                    {Star, 1}, {Star, -1}, {Planet, 1}, {Planet, -1}};

// The wheel pieces in the order of the saved positions.
constexpr int WheelPieces[CCarnetPuzzleState::WheelCount] = {8, 9, 10, 11};

struct Angles {
    int sun, star, moon, planet;
};
// In degrees, ten to a position: this set is met at positions 12, 24, 6 and 31. An angle that is
// not a multiple of 10 could never match.
constexpr Angles FirstAngles = {120, 240, 60, 310};
// Positions 12, 23, 7 and 30. The sun stays, the other three are one step away from the first set,
// so one position of the wheels cannot satisfy both.
constexpr Angles SecondAngles = {120, 230, 70, 300};

constexpr std::int32_t PageText = 1519;
constexpr std::int32_t HidingPlaceText = 1526;
constexpr std::int32_t SolvedChapelText = 1539;

// Gives a reference into the saved puzzle values, so a turn made through it needs no separate
// store.
std::int32_t& Position(Wheel wheel) { return CCarnetPuzzleState::Get().wheels[wheel]; }

bool AtAngles(const Angles& angles)
{
    return Position(Sun) * 10 == angles.sun && Position(Star) * 10 == angles.star &&
           Position(Moon) * 10 == angles.moon && Position(Planet) * 10 == angles.planet;
}

// A dialogue flag counts only when it is exactly 1; a missing table reads as 0.
bool DialogFlag(const char* key)
{
    float value = 0.0f;
    ScriptGetTableNumber("tDialFlags", key, value);
    return value == 1.0f;
}

MapPieces& PiecesOf(CCarnetInterface& notebook) { return notebook.GetPageWidgets().celestialMap; }

// Looks only at pieces from first up to, but not including, end; the result is the piece index, or
// negative when the area belongs to none of them.
int PieceOf(CCarnetInterface& notebook, const CLayoutArea* area, int first, int end)
{
    return FindPieceZone(PiecesOf(notebook), area, first, end);
}

void SetCursor(CCarnetInterface& notebook, int mode) { notebook.SetPageCursor(notebook.GetHeldTool().sprite, mode); }

// Disabling pieces 0 to 12 takes the turning zones from the mouse and so freezes the wheels; the
// places from 13 on keep their hover texts.
void Solve(MapPieces& pieces)
{
    State() = Solved;
    for (int i = 0; i <= HidingPlace; ++i)
        pieces[std::size_t(i)].EnableZone(false);
    float done = 0.0f;
    ScriptGetGlobalNumber("bCarteReussieA", done);
    // Written only while the global reads 0, so solving again on a later visit does not overwrite
    // another value set by a script.
    if (done == 0.0f)
        ScriptSetGlobalNumber("bCarteReussieA", 1.0f);
}

std::int32_t PlaceText(const CMapPiece& place)
{
    if (State() == FirstSolution && place.zoneName == "ZPerron")
        return HidingPlaceText;
    if (State() == Solved && place.zoneName == "ZChapelle")
        return SolvedChapelText;
    return place.textId;
}

} // namespace

namespace CelestialMap {

MapPieces MakePieces()
{
    MapPieces pieces;
    for (int i = 0; i < PieceCount; ++i) {
        const PieceLayout& layout = Layouts[i];
        CMapPiece& piece = pieces[std::size_t(i)];
        piece.rect = layout.rect;
        piece.zoneName = layout.zoneName;
        piece.spriteFile = layout.spriteFile;
        piece.clickable = layout.clickable;
        piece.textId = layout.textId;
    }
    return pieces;
}

int& State() { return CGameState::Current().pages.mapState; }

bool& CodesKnown() { return CGameState::Current().pages.mapCodesKnown; }

void CheckCelestialMap(MapPieces& pieces)
{
    // This flag picks the solution that counts. Once it is set, a map left at the first angles
    // falls back to Unsolved until star, moon and planet are each turned one step.
    if (!DialogFlag("DIAL42_Q_023")) {
        if (!CodesKnown() || !AtAngles(FirstAngles)) {
            State() = Unsolved;
            return;
        }
        State() = FirstSolution;
        // Repeated at each check, hence at each update, while the first solution stands and the
        // voice-over's dialogue flag does not read 1.
        if (!DialogFlag("DIALVOIXOFF_Q_010"))
            ScriptSetGlobalNumber("bStartDialVoixOff", 1.0f);
        return;
    }
    if (!CodesKnown() || !AtAngles(SecondAngles)) {
        State() = Unsolved;
        return;
    }
    Solve(pieces);
}

} // namespace CelestialMap

void InitPage9Verso(CCarnetInterface& notebook)
{
    // The state of an earlier visit is not kept: the check at the end derives it anew from the
    // saved positions and the script values.
    State() = Unsolved;
    MapPieces& pieces = PiecesOf(notebook);
    for (CMapPiece& piece : pieces)
        piece.Build(notebook, piece.clickable);
    notebook.ShowTextTimed(PageText, -1);
    float known = 0.0f;
    // Must be read before the check, which treats unknown codes as unsolved whatever the angles
    // are.
    ScriptGetGlobalNumber("bQuatreCodesDecodesA", known);
    CodesKnown() = known == 1.0f;
    CheckCelestialMap(pieces);
}

void ClearPage9Verso(CCarnetInterface& notebook)
{
    for (CMapPiece& piece : PiecesOf(notebook))
        piece.Remove(notebook);
}

bool Page9VersoMouseMove(CCarnetInterface& notebook, CLayoutArea* area, std::uintptr_t, bool entering)
{
    if (PieceOf(notebook, area, 0, FirstWheel) >= 0) {
        SetCursor(notebook, entering ? CCarnetInterface::ActionCursor : CCarnetInterface::NormalCursor);
        return true;
    }
    const int place = PieceOf(notebook, area, FirstPlace, PieceCount);
    if (place < 0)
        return false;
    // Leaving a place puts the page's own text back in the place of the hover text.
    if (!entering) {
        SetCursor(notebook, CCarnetInterface::NormalCursor);
        notebook.ShowTextTimed(PageText, -1);
        return true;
    }
    SetCursor(notebook, CCarnetInterface::ZoomCursor);
    notebook.ShowTextTimed(PlaceText(PiecesOf(notebook)[std::size_t(place)]), -1);
    return true;
}

bool Page9VersoClick(CCarnetInterface& notebook, CLayoutArea* area, std::uint32_t, std::uintptr_t)
{
    // The range takes in the wheels and the hiding place; a click on those turns nothing but still
    // runs the check.
    const int piece = PieceOf(notebook, area, 0, HidingPlace + 1);
    if (piece < 0)
        return false;
    if (piece < FirstWheel) {
        const Turn& turn = Turns[piece];
        std::int32_t& position = Position(turn.wheel);
        // Adding PositionCount first keeps the dividend from going negative, as % takes its sign:
        // 0 with step -1 gives 35, and 35 with step 1 gives 0.
        position = (position + turn.step + PositionCount) % PositionCount;
    }
    CheckCelestialMap(PiecesOf(notebook));
    return true;
}

bool Page9VersoRightClick(CCarnetInterface&, CLayoutArea*, std::uint32_t, std::uintptr_t) { return false; }

bool Page9VersoLeave(CCarnetInterface&) { return false; }

void Page9VersoUpdate(CCarnetInterface& notebook, std::uint32_t)
{
    // Solved is final for the visit; without this test a later check could take the state back
    // while the turning zones stay disabled.
    if (State() != Solved)
        CheckCelestialMap(PiecesOf(notebook));
}

void Page9VersoDraw(CCarnetInterface& notebook)
{
    const MapPieces& pieces = PiecesOf(notebook);
    for (int i = 0; i < FirstWheel; ++i)
        pieces[std::size_t(i)].Paint();
    for (std::size_t w = 0; w < CCarnetPuzzleState::WheelCount; ++w) {
        const std::int32_t position = CCarnetPuzzleState::Get().wheels[w];
        // The frames come in two runs of 36, the second for known codes: position 12 paints frame
        // 12 before and frame 48 after.
        pieces[std::size_t(WheelPieces[w])].Paint(position + (CodesKnown() ? PositionCount : 0));
    }
    if (!CodesKnown())
        return;
    const CMapPiece& hiding = pieces[HidingPlace];
    if (State() == FirstSolution)
        hiding.Paint(0);
    else if (State() == Solved)
        hiding.Paint(1);
}
