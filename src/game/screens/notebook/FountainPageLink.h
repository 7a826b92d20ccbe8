#pragma once

// The fountain page as its rules act on it: the page's zones and machine sprites, and the
// notebook's hand, input switch and script services. The page implements it over its areas
// and animated sprites; the rules know nothing of widgets.

#include <cstddef>
#include <optional>
#include <string>

// The five loose pieces, in the order the rules look for a held one.
enum class FountainPiece : std::size_t { BA, BS, T0, T1, T2 };
inline constexpr std::size_t FountainPieceCount = 5;

// The page's 17 zones, in the order the page makes them.
enum class FountainZone : std::size_t {
    ZBA,
    ZBS,
    ZT0,
    ZT1,
    ZT2,
    ZPose,
    ZVis,
    ZPresse,
    ZMachine,
    ZCric,
    ZBac,
    ZPTA,
    ZPTB,
    ZPTC,
    ZPTD,
    ZPBA,
    ZPBB,
};
inline constexpr std::size_t FountainZoneCount = 17;

// The machine's animated sprites.
enum class FountainPart { Screw, Press, Jack, Pump, Flood };

class CFountainPageLink {
public:
    virtual ~CFountainPageLink() = default;

    // A disabled zone takes no mouse events.
    virtual void EnableZone(FountainZone zone, bool enabled) = 0;
    virtual void PlayAnimation(FountainPart part, const std::string& animation) = 0;
    virtual void ShowFlood(bool shown) = 0;

    //-- The notebook
    // The item name of the sprite in the notebook's hand (a piece's cursor or a tool's);
    // nothing while the hand is empty.
    virtual std::optional<std::string> HeldSpriteName() = 0;
    // The piece's cursor sprite into the hand, shown with the normal cursor.
    virtual void HoldPieceCursor(FountainPiece piece) = 0;
    // Empties the hand without deleting the sprite it held.
    virtual void ReleaseHeldTool() = 0;
    // Off, the notebook takes no more clicks.
    virtual void SetNotebookInput(bool enabled) = 0;

    //-- The scripts
    virtual float GetScriptNumber(const char* name) = 0;
    virtual void SetScriptNumber(const char* name, float value) = 0;
    // Runs a Lua text (the sound events).
    virtual void RunScript(const char* text) = 0;
};
