#pragma once

// The game's long-lived state in one object, owned by the game: what a saved game carries and
// what outlives a screen. The inventory, the notebook and its pages, the journal and the
// dialogue manager keep nothing of it themselves; they reach it here, through the game, and
// the saved games write and read it from here.

#include "game/screens/notebook/CarnetEntry.h"
#include "game/screens/notebook/CarnetPuzzleState.h"
#include "game/screens/notebook/FountainState.h"
#include "game/state/InventoryState.h"
#include "game/state/JournalEntry.h"
#include "game/state/PuzzlePageValues.h"

#include <map>
#include <string>

class CGameState {
public:
    // Ordered byte by byte, as std::string compares; the flag is always true.
    using ToldMap = std::map<std::string, bool>;

    // The state of the game installed as the core. A part of the game run without one (a
    // tool, a test) gets a game made and installed the first time it asks, as the core makes
    // itself when none is installed.
    static CGameState& Current();

    CInventoryState inventory;
    // The page puzzles' saved values.
    CCarnetPuzzleState puzzles;
    // The fountain machine's values across openings of its page.
    CFountainState fountain;
    CPuzzlePageValues pages;
    // The notebook's earlier entry list.
    CarnetEntryList carnetEntries;
    CJournalList journal;
    // Which questions were asked and which retorts were heard.
    ToldMap told;
};
