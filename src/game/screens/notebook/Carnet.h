#pragma once

// The notebook screen. Here: its sub-blocks of the game's inventory block in a saved game,
// written from the program-wide notebook values and read into a block that is applied later.

#include "game/inventory/Inventory.h"

#include <cstdio>

struct CCarnetPuzzleState;

class CCarnet {
public:
    // Tool page p (0 to 7): p, the count n of row 0's tools in columns 0 to 2, then for each
    // of them in column order its row, column and slot entry record. Looking the three keys up
    // adds the missing ones as empty slots.
    static bool WritePage(int page, std::FILE* file);
    // One page block into pages (the eight tool pages): the page named is emptied, then
    // filled. False for a page index outside 0 to 7, a count above 3, a key outside row 0,
    // columns 0 to 2, or a short record.
    static bool ReadPage(std::FILE* file, CInventory::ToolPage* pages);
    // The 203 bytes of the page puzzles: the gear centres, the fountain's place variables
    // (nPlaceT2 twice) and press state, the sign code's 75 bytes, each wheel's low byte three
    // times.
    static bool WritePuzzleState(std::FILE* file);
    // The same 203 bytes into state; a wheel byte above 35 reads as 0.
    static bool ReadPuzzleState(std::FILE* file, CCarnetPuzzleState& state);
};
