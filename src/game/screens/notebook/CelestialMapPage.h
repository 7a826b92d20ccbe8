#pragma once

// Page 9 verso: a castle plan framed by four celestial wheels (sun, star, moon, planet) that
// turn in steps of 10 degrees. Once the sign code has made the codes known, one set of angles
// shows a hiding place and asks the scripts for a voice-over; once the dialogue flag
// DIAL42_Q_023 is set, another set solves the map and locks the wheels.
//
// The wheel positions are the notebook's saved puzzle values (CCarnetPuzzleState); the map
// state and the codes-known flag are the page's values in the game state, the pieces the
// widgets of the notebook that shows the page.

#include "game/screens/notebook/PagePiece.h"

#include <array>
#include <cstdint>

class CCarnetInterface;
class CLayoutArea;

struct CMapPiece : CPagePiece {
    // Zones of pieces that do not take the mouse are disabled when the page is built.
    bool clickable = false;
    // A place of the plan: the text shown while the mouse is over it; -1 for the others.
    std::int32_t textId = -1;
};

namespace CelestialMap {

inline constexpr int PieceCount = 23;
// Pieces 0 to 7 turn the wheels, 8 to 11 are the wheels, 12 the hiding place, 13 on the places.
inline constexpr int FirstWheel = 8;
inline constexpr int HidingPlace = 12;
inline constexpr int FirstPlace = 13;
inline constexpr int PositionCount = 36;

enum MapState : int { Unsolved = 0, FirstSolution = 1, Solved = 2 };

using MapPieces = std::array<CMapPiece, PieceCount>;

// Every piece at its place, none built.
MapPieces MakePieces();
int& State();
bool& CodesKnown();

// The wheels' angles against the two solutions, the second gated by the dialogue flag; the
// solved map takes no more turns of its pieces.
void CheckCelestialMap(MapPieces& pieces);

} // namespace CelestialMap

void InitPage9Verso(CCarnetInterface& notebook);
void ClearPage9Verso(CCarnetInterface& notebook);
bool Page9VersoMouseMove(CCarnetInterface& notebook, CLayoutArea* area, std::uintptr_t parameter, bool entering);
bool Page9VersoClick(CCarnetInterface& notebook, CLayoutArea* area, std::uint32_t event, std::uintptr_t button);
bool Page9VersoRightClick(CCarnetInterface& notebook, CLayoutArea* area, std::uint32_t event, std::uintptr_t button);
bool Page9VersoLeave(CCarnetInterface& notebook);
void Page9VersoUpdate(CCarnetInterface& notebook, std::uint32_t time);
void Page9VersoDraw(CCarnetInterface& notebook);
