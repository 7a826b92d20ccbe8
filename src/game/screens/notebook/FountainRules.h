#pragma once

// The rules of the fountain puzzle on the notebook's page 8 recto. The player carries five
// pieces (two balloons, three tubes) from the shelf to their places in the pipework, then
// runs the water machine by hand: the pump, the jack with its vessel, the screw that passes
// the vessel's water on, and the press. Water sent where it cannot go floods the page and
// resets the machine; water reaching the lowered press, or the full press lowered, with every
// piece at its place 1 solves the puzzle.
//
// A place variable holds 0 while its piece lies at home, the piece's place number while it
// sits in the machine, and that number minus 100 while the piece is in the hand. Place
// numbers are counted per piece.
//
// The rules act on the page through its link and keep nothing of their own: the values live
// in the page puzzles' state and the machine's state, so the rules can be made for each
// event.

#include "game/screens/notebook/CarnetPuzzleState.h"
#include "game/screens/notebook/FountainPageLink.h"
#include "game/screens/notebook/FountainState.h"

#include <cstdint>
#include <optional>
#include <string>

class CFountainRules {
public:
    // The script value of the puzzle: 0 never opened in this game, -1 in progress, 1 solved.
    static constexpr const char* SolvedVariable = "bPuzzleFontaineReussiC";
    static constexpr const char* FloodSound = "FLSoundEvent(nil, \"PF_Perdu_Inondation\", 0)";
    // Added to a place number while its piece is in the hand.
    static constexpr std::int32_t HeldOffset = 100;

    CFountainRules(CFountainPageLink& page, CCarnetPuzzleState& places, CFountainState& machine);

    static const char* ZoneName(FountainZone zone);
    static std::optional<FountainZone> FindZone(const std::string& name);
    // The piece's number at that zone; 0 when the zone is not one of its places.
    static std::int32_t PlaceNumber(FountainPiece piece, FountainZone zone);

    std::int32_t& PlaceOf(FountainPiece piece);
    // The first piece, in piece order, whose place variable is negative.
    std::optional<FountainPiece> HeldPiece();

    //-- The pieces
    void PickUp(FountainPiece piece);
    // The held piece put down at place (0 = home).
    void Place(FountainPiece piece, std::int32_t place);
    // The held piece back to where it was taken from; false when no piece is held.
    bool ReturnHeldPiece();
    // Every piece at its place 1.
    bool IsFountainSolved();
    // A piece sits at that place zone.
    bool IsPlaceOccupied(FountainZone zone) { return IsPlaceTaken(zone, std::nullopt); }
    // A place variable of a damaged or mid-carry save: a piece saved in the hand goes back
    // to where it was taken from, a value that is no place of the piece sends it home.
    void NormalisePlaces();

    //-- The page
    // Enables exactly the zones the state allows.
    void UpdateFountainZones();
    void LockFountainZones();
    // Pump, jack and press in the still picture of their state.
    void SelectFountainAnimations();
    // A left click released over the area of that name; true when the page used it.
    bool FountainClick(const std::string& area);
    // The end of an animation of the page's sprite item.
    void OnFountainAnimEnd(const std::string& item, const std::string& animation);

private:
    bool IsSolvedInScript();
    // True when the hand holds neither a piece nor a tool.
    bool IsHandEmpty();
    bool IsPlaceTaken(FountainZone zone, std::optional<FountainPiece> except);
    bool IsPlaceFree(FountainPiece held, FountainZone zone);
    bool ClickPlace(FountainZone zone);
    void ClickMachine(FountainZone zone);
    void ClickPump();
    void ClickJack();
    void ClickPress();
    void ClickScrew();
    // The water the screw takes from the full vessel reaches the press.
    void FillPress();
    void FillJack();
    void Succeed();
    void Flood();
    void EndFlood();

    CFountainPageLink& m_page;
    CCarnetPuzzleState& m_places;
    CFountainState& m_machine;
};
