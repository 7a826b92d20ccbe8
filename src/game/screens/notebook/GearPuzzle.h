#pragma once

// Page 5 recto: a gear train to complete. Eleven gears lie on a board whose origin is the
// design point (459, 45): three fixed gears, the driving gear 8 that a click starts and stops,
// and seven loose gears that the player picks up and puts down on a 10-pixel grid. When the
// driving gear turns, every gear meshing with a turning gear turns the other way, and a needle
// turns with gear 0: the right way solves the puzzle, the wrong way stops the train.
//
// The gear centres are the notebook's saved puzzle values (CCarnetPuzzleState); the gears,
// the needle and the board's zone are the widgets of the notebook that shows the page: every
// build starts with all gears placed and the driving gear still.

#include "game/screens/notebook/CarnetPuzzleState.h"
#include "game/screens/notebook/PagePiece.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class CCarnetInterface;
class CLayoutArea;
class CSprItem;

struct GearRecord {
    // 1 while the gear lies on the page and takes part in the train; 0 while it is in the hand.
    std::uint8_t placed = 1;
    std::int32_t width = 0;
    std::int32_t height = 0;
    // The gear's area under the notebook's root; it owns the gear's sprite.
    CPagePiece piece;
    CSprItem* sprite = nullptr;
    std::uint8_t large = 0;
    // 0 still; the driving gear's value is 1 when on, and meshing gears take the opposite sign.
    std::int32_t nGearTurn = 0;
};

namespace GearPuzzle {

inline constexpr int GearCount = int(CCarnetPuzzleState::GearCount);
inline constexpr int NeedleGear = 0;
inline constexpr int DrivingGear = 8;
inline constexpr int BoardX = 459;
inline constexpr int BoardY = 45;
inline constexpr int GridStep = 10;
inline constexpr const char* SolvedGlobal = "bF5ReussiB";
inline constexpr const char* VoiceOverGlobal = "bStartDialVoixOff";
inline constexpr const char* SpritePrefix = "SPR_Engr";
inline constexpr std::uint32_t SuccessTime = 5000;
inline constexpr std::uint32_t FailureTime = 1000;

enum Rule { Fixed, Loose, Driving };
enum SolvedLevel : int { Untouched = 0, GearPlaced = 1, Solved = 2 };

struct GearLayout {
    const char* areaName;
    bool large;
    std::int32_t startX;
    std::int32_t startY;
    Rule rule;
};
extern const std::array<GearLayout, CCarnetPuzzleState::GearCount> GearLayouts;

using GearRecords = std::array<GearRecord, CCarnetPuzzleState::GearCount>;

// "P5_Zone" at its place, not built.
CPagePiece BoardZone();

// The page's widgets, built by its init and taken down by its clear.
struct CGearBoard {
    GearRecords gears;
    std::unique_ptr<CSprItem> needle;
    // Built only below the solved level.
    CPagePiece zone = BoardZone();
};

// The gear's centre on the board, in pixels: the saved value.
CCarnetPuzzleState::GearCentre& Centre(int gear);
int& Level();
bool& SuccessFlag();
bool& FailureFlag();
std::int32_t& FailureStart();

// v rounded to d decimals, halves away from zero, as an integer.
int RoundHalfAway(double value, int decimals);
bool GearsMesh(const GearRecords& gears, int a, int b);
// False when gear n centred at (x, y) would overlap any other gear, in the hand or not.
bool CanPlaceGear(const GearRecords& gears, int n, std::int32_t x, std::int32_t y);
// Turning gears turn the still gears that mesh with them, until nothing changes.
void PropagateGearTurn(GearRecords& gears);
// The train from the driving gear, the sprites and the needle set going; gear 0 turning
// decides success or failure.
void RecomputeGearTrain(CCarnetInterface& notebook);
// The gear a sprite name reads back as ("SPR_Engr" and 0 to 10), -1 for any other name.
int GearIndexOf(const std::string& name);
// The mouse in pixels of the 1024 by 768 design screen.
double DesignMouseX();
double DesignMouseY();
// The board's grid place under a design point.
void SnapToGrid(double x, double y, std::int32_t& gridX, std::int32_t& gridY);
// The gear in the hand, -1 when the hand holds none.
int HeldGear(const CCarnetInterface& notebook);

} // namespace GearPuzzle

void InitGearPuzzle(CCarnetInterface& notebook);
void ClearGearPuzzle(CCarnetInterface& notebook);
bool OnGearClick(CCarnetInterface& notebook, CLayoutArea* area, std::uint32_t event, std::uintptr_t button);
// A gear in the hand goes back where it was; false when the hand holds none.
bool CancelHeldGear(CCarnetInterface& notebook);
bool CancelHeldGear(CCarnetInterface& notebook, CLayoutArea* area, std::uint32_t event, std::uintptr_t button);
void UpdateGearPuzzle(CCarnetInterface& notebook, std::uint32_t time);
void DrawGearNeedle(CCarnetInterface& notebook);
