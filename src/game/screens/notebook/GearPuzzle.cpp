/*
 * Moves gears about a board, works out how the driving gear's turn passes from one to the next,
 * and lets the direction reaching the needle decide success or failure. InitGearPuzzle builds
 * records, areas and sprites; OnGearClick then picks up, puts down or switches, and such a change
 * goes through RecomputeGearTrain, which rebuilds the directions, sets the sprites going and calls
 * NeedleFollows. That raises a flag in the game state, on which UpdateGearPuzzle acts after a
 * delay. Centres are in design units relative to the board and live in the puzzle state, apart
 * from the page's gear records.
 */
#include "game/screens/notebook/GearPuzzle.h"

#include "core/Core.h"
#include "core/ui/LayoutArea.h"
#include "core/FrameInput.h"
#include "game/interface/FadeHelpers.h"
#include "game/screens/notebook/CarnetInterface.h"
#include "game/screens/notebook/PageZones.h"
#include "game/state/GameState.h"
#include "script/ScriptGlobals.h"
#include "script/ScriptManager.h"
#include "ui/widgets/SprItem.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

using namespace GearPuzzle;

constexpr const char* TurnStartSound = "FLSoundEvent(nil, \"PH_EngrenageTourne_bc\", 0)";
constexpr const char* TurnStopSound = "FLSoundEvent(nil, \"PH_EngrenageTourne_bc\", 1)";
constexpr const char* PlaceSound = "FLSoundEvent(nil, \"PH_EngrenageCalage\", 0)";
constexpr const char* SuccessSound = "FLSoundEvent(nil, \"PH_Reussite\", 0)";
constexpr const char* FailureSound = "FLSoundEvent(nil, \"PH_Echec\", 0)";
constexpr const char* SmallFile = "Spr\\H_petit_S.SPR";
constexpr const char* LargeFile = "Spr\\H_Grand_S.SPR";
constexpr const char* NeedleName = "SPR_Aiguille";
constexpr const char* NeedleFile = "Spr\\H_Aiguille_S.SPR";
constexpr const char* ZoneName = "P5_Zone";
constexpr std::int32_t SmallWidth = 44;
constexpr std::int32_t SmallHeight = 41;
constexpr std::int32_t LargeWidth = 63;
constexpr std::int32_t LargeHeight = 60;
constexpr std::int32_t FramePeriod = 100;
constexpr int NameIndexDigits = 3;
constexpr double DesignWidth = CCarnetInterface::DesignWidth;
constexpr double DesignHeight = CCarnetInterface::DesignHeight;

void Run(const char* lua) { CCore::GetInstance()->GetScriptManager().ExecuteString(lua); }

CGearBoard& BoardOf(CCarnetInterface& notebook) { return notebook.GetPageWidgets().gearBoard; }

GearRecords& GearsOf(CCarnetInterface& notebook) { return BoardOf(notebook).gears; }

// Widened to 64 bits before subtracting, so that two distant 32-bit centres cannot overflow.
std::int64_t Distance(std::int32_t a, std::int32_t b) { return std::llabs(std::int64_t(a) - std::int64_t(b)); }

// Goes from the centre to the area's rectangle, with the board's offset added and the halves taken
// as integers: a small gear, 44 by 41, starts 22 left of and 20 above its centre, so one centred
// at 210, 100 has its corner at 188, 80 from the board's origin.
CPageRect PlaceOf(const GearRecord& record, int gear)
{
    const CCarnetPuzzleState::GearCentre& centre = Centre(gear);
    const auto left = float(std::int64_t(centre.x) - record.width / 2 + BoardX);
    const auto top = float(std::int64_t(centre.y) - record.height / 2 + BoardY);
    return {left, top, left + float(record.width), top + float(record.height)};
}

void MoveArea(const GearRecord& record, int gear)
{
    CLayoutArea* area = record.piece.zone;
    if (!area)
        return;
    const CPageRect place = PlaceOf(record, gear);
    area->SetPos(place.left / float(DesignWidth), place.top / float(DesignHeight));
}

void ShowArea(const GearRecord& record, bool shown)
{
    CLayoutArea* area = record.piece.zone;
    if (!area)
        return;
    area->SetVisible(shown);
    area->Enable(shown);
}

// A sprite set going from the image it shows, its frame period started afresh.
void Play(CSprItem& sprite, bool backward)
{
    sprite.SetReverse(backward);
    if (sprite.IsAnimating() || sprite.GetFramePeriod() <= 0)
        return;
    const std::int32_t frame = sprite.GetCurFrame();
    sprite.RestartAnimation();
    sprite.SetCurFrame(frame);
}

void Stop(CSprItem* sprite)
{
    if (sprite)
        sprite->AnimSprite(false);
}

void ShowTurn(const GearRecord& gear)
{
    if (!gear.sprite)
        return;
    if (gear.nGearTurn > 0)
        Play(*gear.sprite, false);
    else if (gear.nGearTurn < 0)
        Play(*gear.sprite, true);
    else
        Stop(gear.sprite);
}

// The sign of the turn is the verdict: 0 stops the needle, negative is a failure and positive the
// success. A failure and a newly reached success both switch the notebook's input off; after a
// failure UpdateGearPuzzle switches it on again.
void NeedleFollows(CCarnetInterface& notebook, std::int32_t turn)
{
    CSprItem* needle = BoardOf(notebook).needle.get();
    if (turn == 0) {
        Stop(needle);
        return;
    }
    if (needle)
        Play(*needle, turn < 0);
    if (turn < 0) {
        FailureFlag() = true;
        notebook.SetInputEnabled(false);
        Run(FailureSound);
        return;
    }
    float solved = 0.0f;
    ScriptGetGlobalNumber(SolvedGlobal, solved);
    if (solved != 0.0f && solved != 1.0f)
        return;
    Level() = Solved;
    ScriptSetGlobalNumber(SolvedGlobal, float(Solved));
    SuccessFlag() = true;
    notebook.SetInputEnabled(false);
    Run(SuccessSound);
}

// The level a script global gives, truncated; what no int holds counts as untouched.
int LevelOf(float value)
{
    // Converting a float that int cannot hold is undefined in C++, so infinities, NaN and sizes
    // beyond a thousand million are caught first. What passes loses its fraction: 1.9 gives 1.
    if (!std::isfinite(value) || std::fabs(value) > 1.0e9f)
        return Untouched;
    return int(value);
}

void BuildGear(CCarnetInterface& notebook, int index)
{
    GearRecord& gear = GearsOf(notebook)[std::size_t(index)];
    gear.piece.zoneName = GearLayouts[std::size_t(index)].areaName;
    // Needs the record's size and the gear's centre, which InitGearPuzzle fills in for the whole
    // set before it builds the first gear.
    gear.piece.rect = PlaceOf(gear, index);
    gear.piece.Build(notebook, gear.placed != 0);
    gear.piece.zone->SetVisible(true);
    char name[24];
    std::snprintf(name, sizeof name, "SPR_Engr%02d", index);
    auto sprite = std::make_unique<CSprItem>();
    if (!sprite->Create(name, gear.large ? LargeFile : SmallFile, FramePeriod, 0.0f, 0.0f,
                        CCarnetInterface::DesignWidth, CCarnetInterface::DesignHeight, true, 1))
        return;
    sprite->SetPixelPrecise(true);
    sprite->SetEnabled(true);
    gear.sprite = sprite.get();
    // The area takes over the sprite; gear.sprite stays a plain pointer that must be cleared when
    // the area goes, as ClearGearPuzzle does.
    gear.piece.zone->SetItem(sprite.release());
}

// The needle belongs to the board and to no area, which is why this page updates and draws it
// itself. If the creation fails the pointer stays empty, and its users test for that.
void BuildNeedle(CGearBoard& board)
{
    auto needle = std::make_unique<CSprItem>();
    if (needle->Create(NeedleName, NeedleFile, FramePeriod, 0.0f, 0.0f, CCarnetInterface::DesignWidth,
                       CCarnetInterface::DesignHeight, true, 0))
        board.needle = std::move(needle);
}

void SetCursor(CCarnetInterface& notebook, int mode) { notebook.SetPageCursor(notebook.GetHeldTool().sprite, mode); }

void SwitchDrivingGear(CCarnetInterface& notebook)
{
    std::int32_t& turn = GearsOf(notebook)[DrivingGear].nGearTurn;
    // Toggles between 0 and 1, so the driving gear has one direction and the needle's depends on
    // the number of meshings along the chain: each reverses the turn, so an even number gives 1
    // and success, an odd number -1 and failure.
    turn = turn == 0 ? 1 : 0;
    Run(turn ? TurnStartSound : TurnStopSound);
    RecomputeGearTrain(notebook);
}

void PickUp(CCarnetInterface& notebook, int index)
{
    GearRecord& gear = GearsOf(notebook)[std::size_t(index)];
    ShowArea(gear, false);
    CCarnetHeldTool& held = notebook.GetHeldTool();
    held.sprite = gear.sprite;
    held.ClearSource();
    notebook.PlayPickUp();
    // Cleared by hand, because RecomputeGearTrain skips gears that are not placed and would leave
    // the old turn in the record.
    gear.nGearTurn = 0;
    gear.placed = 0;
    RecomputeGearTrain(notebook);
}

void PutDown(CCarnetInterface& notebook, int index, std::int32_t x, std::int32_t y)
{
    GearRecord& gear = GearsOf(notebook)[std::size_t(index)];
    // Has to come first: MoveArea computes the area's position from the centre, and
    // RecomputeGearTrain judges the meshing by it.
    Centre(index) = {x, y};
    MoveArea(gear, index);
    ShowArea(gear, true);
    notebook.ReleaseHeldTool();
    gear.placed = 1;
    RecomputeGearTrain(notebook);
    // Tested after the train is recomputed: if this very gear completed it, the level is Solved by
    // now and must not drop back to GearPlaced.
    if (Level() == Untouched) {
        Level() = GearPlaced;
        ScriptSetGlobalNumber(SolvedGlobal, float(GearPlaced));
    }
    Run(PlaceSound);
}

bool IsPuzzleArea(const CLayoutArea& area)
{
    const std::string& name = area.GetName();
    return name == ZoneName || name.compare(0, 10, "GrandEngr_") == 0 || name.compare(0, 10, "PetitEngr_") == 0;
}

// A finished timer: true once, when more than the time has passed since its first frame.
bool TimerDone(std::int32_t& start, std::uint32_t time, std::uint32_t length)
{
    // A negative start means the timer is not running, so the first call starts it and returns
    // false.
    if (start < 0)
        start = std::int32_t(time);
    if (time - std::uint32_t(start) <= length)
        return false;
    start = -1;
    return true;
}

bool MouseInZone(const CGearBoard& board)
{
    CLayoutArea* zone = board.zone.zone;
    return zone && zone->HitTest(float(DesignMouseX() / DesignWidth), float(DesignMouseY() / DesignHeight)) != nullptr;
}

// The cursor over the board: where a gear in the hand would go, or what the gear under the
// mouse allows.
void ShowBoardCursor(CCarnetInterface& notebook)
{
    const double x = DesignMouseX();
    const double y = DesignMouseY();
    if (notebook.GetHeldTool().sprite) {
        const int gear = HeldGear(notebook);
        if (gear < 0 || Level() >= Solved)
            return;
        std::int32_t gridX = 0;
        std::int32_t gridY = 0;
        SnapToGrid(x, y, gridX, gridY);
        SetCursor(notebook, CanPlaceGear(GearsOf(notebook), gear, gridX, gridY) ? CCarnetInterface::NormalCursor
                                                                                : CCarnetInterface::NoActionCursor);
        return;
    }
    for (int i = 0; i < GearCount; ++i) {
        const GearRecord& gear = GearsOf(notebook)[std::size_t(i)];
        const double testX = (x - double(gear.width / 2)) / DesignWidth;
        const double testY = (y - double(gear.height / 2)) / DesignHeight;
        if (!gear.sprite || !gear.sprite->IsInside(float(testX), float(testY)))
            continue;
        if (i == DrivingGear)
            SetCursor(notebook, CCarnetInterface::ActionCursor);
        else if (Level() < Solved)
            SetCursor(notebook, GearLayouts[std::size_t(i)].rule == Fixed ? CCarnetInterface::NoActionCursor
                                                                          : CCarnetInterface::TakeCursor);
        return;
    }
    SetCursor(notebook, CCarnetInterface::NormalCursor);
}

} // namespace

namespace GearPuzzle {

// The position in this table is the gear's number throughout: in the records, the stored centres
// and the sprite names. The figures are the starting centres on the board, used until a first gear
// has been put down. The name prefixes are what IsPuzzleArea looks for.
const std::array<GearLayout, CCarnetPuzzleState::GearCount> GearLayouts = {{
    {"PetitEngr_00", false, 210, 100, Fixed},
    {"PetitEngr_01", false, 250, 180, Fixed},
    {"PetitEngr_02", false, 40, 510, Loose},
    {"PetitEngr_03", false, 80, 510, Loose},
    {"PetitEngr_04", false, 120, 510, Loose},
    {"PetitEngr_05", false, 160, 510, Loose},
    {"PetitEngr_06", false, 200, 510, Loose},
    {"GrandEngr_07", true, 210, 150, Fixed},
    {"GrandEngr_08", true, 90, 390, Driving},
    {"GrandEngr_09", true, 270, 500, Loose},
    {"GrandEngr_10", true, 350, 500, Loose},
}};

CCarnetPuzzleState::GearCentre& Centre(int gear) { return CCarnetPuzzleState::Get().gears[std::size_t(gear)]; }

int& Level() { return CGameState::Current().pages.gearLevel; }

bool& SuccessFlag() { return CGameState::Current().pages.gearSuccess; }

bool& FailureFlag() { return CGameState::Current().pages.gearFailure; }

std::int32_t& FailureStart() { return CGameState::Current().pages.gearFailureStart; }

CPagePiece BoardZone()
{
    CPagePiece piece;
    piece.zoneName = ZoneName;
    piece.rect = {0.4482422f * float(DesignWidth), 0.0585938f * float(DesignHeight),
                  (0.4482422f + 0.390625f) * float(DesignWidth), (0.0585938f + 0.7161458f) * float(DesignHeight)};
    return piece;
}

int RoundHalfAway(double value, int decimals)
{
    // Keeps one decimal more than asked and adds half a unit: for 21.7 with no decimals, 217 + 5 =
    // 222, then 22.2, cut to 22. For negative values the half is subtracted, so -2.5 becomes -3.
    double t = std::pow(10.0, decimals + 1) * value;
    t += value >= 0.0 ? 5.0 : -5.0;
    t *= 0.1;
    return int(std::trunc(t) / std::pow(10.0, decimals));
}

// Compares the distances of the centres with fixed pairs instead of a radius, which works because
// the centres lie on a grid. In the starting layout gears 0 and 7, small and large, are 0 and 50
// apart and mesh; gears 0 and 1, both small, are 40 and 80 apart and do not.
bool GearsMesh(const GearRecords& gears, int a, int b)
{
    const GearRecord& first = gears[std::size_t(a)];
    const GearRecord& second = gears[std::size_t(b)];
    const std::int64_t dx = Distance(Centre(a).x, Centre(b).x);
    const std::int64_t dy = Distance(Centre(a).y, Centre(b).y);
    if (first.large && second.large)
        return (dx == 60 && dy <= 20) || (dx == 50 && dy == 30) || (dx == 40 && dy == 40) || (dx == 30 && dy == 50) ||
               (dx <= 20 && dy == 60);
    if (first.large || second.large)
        return (dx == 50 && dy <= 10) || (dx == 40 && dy == 30) || (dx == 30 && dy == 40) || (dx <= 10 && dy == 50);
    return (dx == 40 && dy == 0) || (dx == 30 && dy == 20) || (dx == 20 && dy == 30) || (dx == 0 && dy == 40);
}

// Turns away a spot that overlaps another gear but accepts the meshing distances: two large gears
// with dx 50 and dy 30 pass, since 30 is not below 80 - 50, while dy 20 fails. The gear itself is
// skipped, as its old centre stays stored while it is in the hand. The board's edge is not tested
// here.
bool CanPlaceGear(const GearRecords& gears, int n, std::int32_t x, std::int32_t y)
{
    const bool large = gears[std::size_t(n)].large != 0;
    for (int k = 0; k < GearCount; ++k) {
        if (k == n)
            continue;
        const std::int64_t dx = Distance(x, Centre(k).x);
        const std::int64_t dy = Distance(y, Centre(k).y);
        const bool otherLarge = gears[std::size_t(k)].large != 0;
        bool overlap = false;
        if (large && otherLarge)
            overlap = (dx <= 20 && dy < 60) || (dx > 20 && dx <= 50 && dy < 80 - dx);
        else if (large || otherLarge)
            overlap = (dx <= 20 && dy < 50) || (dx >= 30 && dx <= 40 && dy < 70 - dx);
        else
            overlap = (dx <= 10 && dy < 40) || (dx >= 20 && dx <= 30 && dy < 50 - dx);
        if (overlap)
            return false;
    }
    return true;
}

// Spreads motion through touching gears: a still gear takes the opposite turn of a turning one it
// meshes with, and the call repeats itself to carry on from there. With the driving gear at 1, its
// neighbour gets -1 and the one after that 1. Gears that are not placed take no part.
void PropagateGearTurn(GearRecords& gears)
{
    for (int i = 0; i < GearCount; ++i) {
        GearRecord& gear = gears[std::size_t(i)];
        if (!gear.placed)
            continue;
        // Both branches test the records as they stand: a full pass may have changed them.
        const bool turning = gear.nGearTurn != 0;
        for (int j = 0; j < GearCount; ++j) {
            GearRecord& other = gears[std::size_t(j)];
            if (!other.placed || (other.nGearTurn != 0) == turning || !GearsMesh(gears, i, j))
                continue;
            if (turning)
                other.nGearTurn = -gear.nGearTurn;
            else
                gear.nGearTurn = -other.nGearTurn;
            PropagateGearTurn(gears);
        }
    }
}

void RecomputeGearTrain(CCarnetInterface& notebook)
{
    CGearBoard& board = BoardOf(notebook);
    GearRecords& gears = board.gears;
    for (int i = 0; i < GearCount; ++i) {
        GearRecord& gear = gears[std::size_t(i)];
        // The driving gear keeps its turn, being the source from which the others are worked out
        // again.
        if (!gear.placed || i == DrivingGear)
            continue;
        // Old directions have to go first, or a gear cut off from the train would keep turning and
        // drive its neighbours.
        gear.nGearTurn = 0;
        if (gear.sprite)
            gear.sprite->SetLooping(true);
        Stop(gear.sprite);
    }
    if (CSprItem* needle = board.needle.get()) {
        needle->SetLooping(true);
        needle->SetReverse(false);
        needle->AnimSprite(false);
    }
    PropagateGearTurn(gears);
    for (const GearRecord& gear : gears) {
        if (gear.placed)
            ShowTurn(gear);
        else
            Stop(gear.sprite);
    }
    NeedleFollows(notebook, gears[NeedleGear].nGearTurn);
}

int GearIndexOf(const std::string& name)
{
    const std::size_t prefix = std::char_traits<char>::length(SpritePrefix);
    if (name.compare(0, prefix, SpritePrefix) != 0)
        return -1;
    // At most three digits are read, so the number cannot overflow; "10" gives 1, then 10. A
    // character that is no digit, or a number from GearCount up, gives -1.
    const std::string digits = name.substr(prefix);
    if (digits.empty() || digits.size() > std::size_t(NameIndexDigits))
        return -1;
    int index = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return -1;
        index = index * 10 + (c - '0');
    }
    return index < GearCount ? index : -1;
}

double DesignMouseX()
{
    const unsigned width = CCore::GetInstance()->GetScreenWidth();
    return width ? double(CFrameInput::Get().GetX()) * DesignWidth / double(width) : 0.0;
}

double DesignMouseY()
{
    const unsigned height = CCore::GetInstance()->GetScreenHeight();
    return height ? double(CFrameInput::Get().GetY()) * DesignHeight / double(height) : 0.0;
}

void SnapToGrid(double x, double y, std::int32_t& gridX, std::int32_t& gridY)
{
    // Counts from the board's origin, as the stored centres do. A point 213 units right of it is
    // 21.3 and rounds to 21 steps, 217 to 22.
    gridX = GridStep * RoundHalfAway(0.1 * (x - BoardX), 0);
    gridY = GridStep * RoundHalfAway(0.1 * (y - BoardY), 0);
}

int HeldGear(const CCarnetInterface& notebook)
{
    const CSprItem* held = notebook.GetHeldTool().sprite;
    if (!held)
        return -1;
    const int gear = GearIndexOf(held->GetName());
    // Only this page's own sprite is a gear in the hand.
    if (gear < 0 || notebook.GetPageWidgets().gearBoard.gears[std::size_t(gear)].sprite != held)
        return -1;
    return gear;
}

} // namespace GearPuzzle

void InitGearPuzzle(CCarnetInterface& notebook)
{
    float solved = 0.0f;
    ScriptGetGlobalNumber(SolvedGlobal, solved);
    Level() = LevelOf(solved);
    SuccessFlag() = false;
    FailureFlag() = false;
    CGearBoard& board = BoardOf(notebook);
    // A solved board gets no zone of its own, so MouseInZone stays false, yet its gears are still
    // built below.
    if (Level() < Solved) {
        board.zone.Build(notebook, true);
        board.zone.zone->SetVisible(true);
        if (CCarnetInterface::HasRecto(5))
            ScriptSetGlobalNumber(VoiceOverGlobal, 3.0f);
    }
    for (int i = 0; i < GearCount; ++i) {
        GearRecord& gear = board.gears[std::size_t(i)];
        const GearLayout& layout = GearLayouts[std::size_t(i)];
        gear.placed = 1;
        gear.large = layout.large ? 1 : 0;
        gear.width = layout.large ? LargeWidth : SmallWidth;
        gear.height = layout.large ? LargeHeight : SmallHeight;
        gear.nGearTurn = 0;
        // Once a gear has been put down, the centres in the puzzle state are the player's
        // arrangement and are kept.
        if (Level() == Untouched)
            Centre(i) = {layout.startX, layout.startY};
    }
    for (int i = 0; i < GearCount; ++i)
        BuildGear(notebook, i);
    BuildNeedle(board);
    RecomputeGearTrain(notebook);
}

void ClearGearPuzzle(CCarnetInterface& notebook)
{
    // The hand never keeps a sprite that goes with its area.
    if (HeldGear(notebook) >= 0)
        CancelHeldGear(notebook);
    CGearBoard& board = BoardOf(notebook);
    for (GearRecord& gear : board.gears) {
        gear.sprite = nullptr;
        PageZones::Remove(notebook, gear.piece);
    }
    PageZones::Remove(notebook, board.zone);
    board.needle.reset();
    Run(TurnStopSound);
}

bool OnGearClick(CCarnetInterface& notebook, CLayoutArea* area, std::uint32_t, std::uintptr_t)
{
    if (!area || !IsPuzzleArea(*area))
        return false;
    const CCarnetHeldTool& held = notebook.GetHeldTool();
    if (const int gear = HeldGear(notebook); gear >= 0 && Level() < Solved) {
        std::int32_t x = 0;
        std::int32_t y = 0;
        SnapToGrid(DesignMouseX(), DesignMouseY(), x, y);
        if (CanPlaceGear(GearsOf(notebook), gear, x, y))
            PutDown(notebook, gear, x, y);
        // A spot where the gear does not fit also uses up the click, and the gear stays in the
        // hand.
        return true;
    }
    if (held.sprite)
        return true;
    const float x = float(DesignMouseX() / DesignWidth);
    const float y = float(DesignMouseY() / DesignHeight);
    for (int i = 0; i < GearCount; ++i) {
        CSprItem* sprite = GearsOf(notebook)[std::size_t(i)].sprite;
        if (!sprite || !sprite->IsInside(x, y))
            continue;
        if (i == DrivingGear) {
            SwitchDrivingGear(notebook);
            continue;
        }
        if (GearLayouts[std::size_t(i)].rule == Fixed || Level() >= Solved)
            continue;
        PickUp(notebook, i);
        return true;
    }
    return true;
}

// The centre is not touched while a gear is carried, so showing its area again is enough to bring
// it back to its old place. False tells the caller that no gear was in the hand.
bool CancelHeldGear(CCarnetInterface& notebook)
{
    const int index = HeldGear(notebook);
    if (index < 0)
        return false;
    GearRecord& gear = GearsOf(notebook)[std::size_t(index)];
    ShowArea(gear, true);
    notebook.ReleaseHeldTool();
    gear.nGearTurn = 0;
    gear.placed = 1;
    RecomputeGearTrain(notebook);
    return true;
}

bool CancelHeldGear(CCarnetInterface& notebook, CLayoutArea*, std::uint32_t, std::uintptr_t)
{
    return CancelHeldGear(notebook);
}

void UpdateGearPuzzle(CCarnetInterface& notebook, std::uint32_t time)
{
    // The flag is tested first, so the timer starts on the first update after the success;
    // clearing the flag keeps the fade from starting again.
    if (SuccessFlag() && TimerDone(notebook.Page5SuccessTime(), time, SuccessTime)) {
        SuccessFlag() = false;
        ScriptSetGlobalNumber(VoiceOverGlobal, -1.0f);
        Run(TurnStopSound);
        CallStartFadeHelper("Horloge", 0, 1000, 500, 1000);
    }
    if (FailureFlag() && TimerDone(FailureStart(), time, FailureTime)) {
        notebook.SetInputEnabled(true);
        FailureFlag() = false;
        // Stopping the driving gear before the train is recomputed leaves the needle at 0;
        // otherwise NeedleFollows would report the same failure again and switch the input off.
        GearsOf(notebook)[DrivingGear].nGearTurn = 0;
        RecomputeGearTrain(notebook);
        Run(TurnStopSound);
    }
    const CGearBoard& board = BoardOf(notebook);
    if (CSprItem* needle = board.needle.get())
        needle->UpdateTime(std::int32_t(time));
    if (MouseInZone(board))
        ShowBoardCursor(notebook);
}

void DrawGearNeedle(CCarnetInterface& notebook)
{
    if (CSprItem* needle = BoardOf(notebook).needle.get())
        needle->OnPaint();
}
