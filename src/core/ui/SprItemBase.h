#pragma once

#include "core/Item.h"

#include <cstdint>

// What the core uses of the sprite widget, which lives above it: the cursor sprites.
class CSprItemBase : public CItem {
public:
    CSprItemBase() : CItem(ItemSprite) {}

    // Loads the sprite file; it animates when period (milliseconds) is above 0 and the file
    // has more than one image. x and y are screen fractions, the widget's size a fraction of
    // the reference screen. False when the file cannot be loaded.
    virtual bool Create(const char* name, const char* file, std::int32_t period, float x, float y,
                        std::int32_t referenceWidth, std::int32_t referenceHeight, bool flag, std::int32_t flag2) = 0;

    // The animation loops unless this is cleared: it then stays on its last image.
    void SetLooping(bool looping) { m_looping = looping; }
    bool IsLooping() const { return m_looping; }

private:
    bool m_looping = true;
};
