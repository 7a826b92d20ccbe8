#pragma once

// The values of the game's inventory block of a saved game, read whole before any of them is
// applied: the five tabs, the notebook's tool pages, sheet states and puzzle values, the
// object in hand with its sprite file, the current tab, the tool page index, the spread
// position and the told map. A restore starts from the current values, so that whatever the
// file does not name stays as it is, and hands the block to CInventory::Apply only once every
// entry of the file has been read.

#include "game/GameDialogManager.h"
#include "game/inventory/Inventory.h"
#include "game/screens/notebook/CarnetPuzzleState.h"

#include <array>
#include <cstdint>
#include <string>

struct CInventoryBlock {
    std::array<CInventory::Tab, CInventory::TabCount> tabs;
    std::array<CInventory::ToolPage, CInventory::ToolPageCount> toolPages;
    std::array<std::int32_t, CInventory::SheetCount + 1> sheetStates{};
    CCarnetPuzzleState puzzles;
    // Whether the file holds an object in hand, the object, and the file of its sprite ("" for
    // none).
    bool holding = false;
    CSlotEntry objectInHand;
    std::string cursorFile;
    std::int32_t currentTab = 0;
    std::int32_t toolPage = 0;
    std::int32_t currentSheet = 0;
    CGameDialogManager::ToldMap told;
};
