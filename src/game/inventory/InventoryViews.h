#pragma once

// What shows the inventory's values, and the engine's answers the inventory asks for: none of
// it is saved. The game owns it beside its state. The views that listen set themselves here
// when they start listening and clear themselves when they stop.

#include "game/inventory/Inventory.h"
#include "ui/widgets/SprItem.h"

#include <memory>

class CInventoryListener;
namespace Tarnwel {
class CDirectDrawSurface;
} // namespace Tarnwel

struct CInventoryViews {
    // The sprite that shows the object in hand.
    std::unique_ptr<CSprItem> cursorSprite;
    // The in-game interface, and the inventory screen while it is open.
    CInventoryListener* band = nullptr;
    CInventoryListener* openScreen = nullptr;
    CInventory::SlotAreaMap slotAreas;
    CInventory::CarnetMap carnetMap;
    // The notebook thumbnail; released with the inventory.
    Tarnwel::CDirectDrawSurface* thumbnail = nullptr;
    CInventory::Links links = CInventory::CoreLinks();
};
