#pragma once

// What the notebook's hand holds: the sprite the cursor carries, the record of the tool taken
// from the tool strip, and the slot it came from. A tool taken from the strip has its sprite
// made by the strip, which owns it; a gear or a fountain piece is a page's own sprite, which
// the hand only borrows.

#include "game/inventory/SlotEntry.h"
#include "ui/widgets/SprItem.h"

#include <memory>

struct CCarnetHeldTool {
    static constexpr int NoSource = -1;

    // The object in the hand; null when the hand is empty.
    CSprItem* sprite = nullptr;
    // The strip's own copy of a tool's picture, which sprite then points to.
    std::unique_ptr<CSprItem> toolSprite;
    // Copied from the tool's slot; its text is empty when the hand holds no tool.
    CSlotEntry record;
    int sourcePage = NoSource;
    int sourceRow = NoSource;
    int sourceColumn = NoSource;

    bool HoldsTool() const { return !record.IsEmpty(); }
    void ClearSource() { sourcePage = sourceRow = sourceColumn = NoSource; }
};
