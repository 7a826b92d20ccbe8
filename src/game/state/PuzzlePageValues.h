#pragma once

// The notebook pages' own values that outlive the notebook screen but no saved game holds:
// how far each puzzle got and what the player had selected on it. Each page reads and
// changes its own; the values a saved game carries are in CCarnetPuzzleState.

#include "game/screens/notebook/CelestialMapPage.h"
#include "game/screens/notebook/CharcoalRubbingPage.h"
#include "game/screens/notebook/GearPuzzle.h"
#include "game/screens/notebook/SignCodePuzzle.h"

#include <cstdint>

struct CPuzzlePageValues {
    // The gear train of page 5 recto.
    int gearLevel = GearPuzzle::Untouched;
    bool gearSuccess = false;
    bool gearFailure = false;
    std::int32_t gearFailureStart = -1;
    // The sign code's selected key and sign.
    int signKey = SignCode::NoSelection;
    int signSign = SignCode::NoSelection;
    // The celestial map.
    int mapState = CelestialMap::Unsolved;
    bool mapCodesKnown = false;
    // The charcoal rubbing of page 3 recto.
    int rubbingState = CharcoalRubbing::Untouched;
};
