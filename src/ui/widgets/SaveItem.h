#pragma once

// The save-slot widget of the save and load menus: it shows the thumbnail the core's save
// manager holds, the one of the saved game last selected or the screen last captured before
// saving. It holds no picture of its own.

#include "core/Item.h"

class CSaveManager;

class CSaveItem : public CItem {
public:
    CSaveItem() : CItem(ItemSave) {}
    // The save manager is the core's: it is only let go.
    ~CSaveItem() override { m_saveManager = nullptr; }

    // Draws the manager's thumbnail at the item's place, rounded to the nearest pixel, while
    // the manager holds one.
    void OnPaint() override;

    // Takes the core's save manager and places the item at (x, y) with the thumbnail's size
    // of that moment, in screen fractions. False when the core has no save manager.
    bool Create(const char* name, float x, float y);

    CSaveManager* GetSaveManager() const { return m_saveManager; }

private:
    CSaveManager* m_saveManager = nullptr;
};
