#pragma once

#include "core/Item.h"

#include <cstdint>

// What the core uses of the button widget, which lives above it: the message box's buttons.
class CButtonItemBase : public CItem {
public:
    CButtonItemBase() : CItem(ItemButton) {}

    // A button of a sprite, sized against the reference screen, and a text beside it in font,
    // gap and textOffset apart, placed by placement; either may be null, not both. Screen
    // fractions. False when neither is given or the parts cannot be made.
    virtual bool Create(const char* name, const char* spriteFile, const char* text, std::uint8_t font, float gap,
                        float x, float y, std::int32_t referenceWidth, std::int32_t referenceHeight, float textOffset,
                        std::int32_t placement) = 0;
};
