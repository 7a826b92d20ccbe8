#pragma once

// The inventory's values for the whole run: what the player carries in the five tabs and in
// the hand, the coins taken out of the purse, the slot an object in hand came from, the texts
// the inventory screen shows, and the notebook's values that live beside the inventory (found
// sheets, the spread position, the tool pages). No view of them is kept here: the screens
// that show them hold their own widgets.

#include "game/inventory/Inventory.h"

#include <array>
#include <cstdint>
#include <string>

struct CInventoryState {
    std::array<CInventory::Tab, CInventory::TabCount> tabs;
    int currentTab = 0;
    CSlotEntry objectInHand;
    int coinsInHand = 0;
    CInventory::Place returnSlot;
    std::string pointedObject;
    std::string nameAtOpening;
    std::string objectText;
    bool snapshotPending = false;

    // Index 0 to 10; the eleventh stays 0.
    std::array<std::int32_t, CInventory::SheetCount + 1> sheetStates{};
    std::int32_t currentSheet = 0;
    std::int32_t toolPage = 0;
    std::array<CInventory::ToolPage, CInventory::ToolPageCount> toolPages;
};
