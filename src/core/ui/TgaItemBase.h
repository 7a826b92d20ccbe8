#pragma once

#include "core/Item.h"

#include <cstdint>

namespace Tarnwel {
class CSurface;
} // namespace Tarnwel

// What the core uses of the TGA picture widget, which lives above it: the mask.
class CTgaItemBase : public CItem {
public:
    CTgaItemBase() : CItem(ItemTga) {}

    // Keeps the colour, loads the TGA file and places the widget at (x, y); the surface is not
    // used. A file that cannot be read shows a checkerboard in its place; false only when not
    // even that can be made.
    virtual bool Create(const char* name, const char* file, Tarnwel::CSurface* surface, float x, float y,
                        const std::uint32_t* colour) = 0;
};
