#pragma once

// What a view of the inventory hears from it: the in-game interface shows the object in hand
// and the money and bonus changes, the inventory screen its hand cursor. The inventory knows
// its views only through this; each tells the inventory when it starts and stops listening.
// A view hears only what it overrides.

#include <cstdint>

class CItem;

class CInventoryListener {
public:
    virtual ~CInventoryListener() = default;

    // A text of the inventory to show: its id, for how many ms, in which colour.
    virtual void OnInventoryText(std::int32_t, std::uint32_t, std::uint32_t) {}
    // A count the interface script keeps changed by n: the add call's name for a gain, the sub
    // call's for a loss (add, sub, n).
    virtual void OnCountChanged(const char*, const char*, int) {}
    // The object in hand is now shown by this item; null when the hand was emptied.
    virtual void OnHeldObjectChanged(CItem*) {}
    // The inventory's hand cursor is on.
    virtual void OnHandCursor() {}
    // The view's own object of a name, which the inventory prefers to the core's; null when
    // the view has none.
    virtual CItem* FindOwnObject(const char*) { return nullptr; }
};
