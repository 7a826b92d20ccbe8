#pragma once

// The widgets of the notebook's pages, owned by the notebook screen that shows them: laid out
// when the screen is made, built by a page's init, taken down by its clear, and gone with the
// screen. What a page keeps across openings lives in the game state (CGameState), not here.
// Each screen has its own, so a notebook that goes after the next one has opened takes down
// only what it built.

#include "game/screens/notebook/CelestialMapPage.h"
#include "game/screens/notebook/CharcoalRubbingPage.h"
#include "game/screens/notebook/FountainPage.h"
#include "game/screens/notebook/GearPuzzle.h"
#include "game/screens/notebook/Page7Verso.h"
#include "game/screens/notebook/ReadingPages.h"
#include "game/screens/notebook/SignCodePuzzle.h"

struct CCarnetPageWidgets {
    // The text and mirror zones of the pages that are only read.
    ReadingPages::PageZoneSets reading = ReadingPages::MakeZones();
    // Page 3 recto.
    CharcoalRubbing::HalfZones rubbing = CharcoalRubbing::MakeZones();
    // Page 5 recto.
    GearPuzzle::CGearBoard gearBoard;
    Page7Verso::CPageWidgets page7Verso;
    // Page 8 recto.
    CFountainPage fountain;
    // Page 8 verso's keys, page 9 recto's signs and answer boxes.
    SignCode::CodePieces signCode = SignCode::MakePieces();
    // Page 9 verso.
    CelestialMap::MapPieces celestialMap = CelestialMap::MakePieces();
};
