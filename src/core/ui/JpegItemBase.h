#pragma once

#include "core/Item.h"

namespace Tarnwel {
class CSurface;
} // namespace Tarnwel

// What the items use of the JPEG picture widget, which lives beside them: the fixed view's
// background.
class CJpegItemBase : public CItem {
public:
    CJpegItemBase() : CItem(ItemJpeg) {}

    // Loads the picture and places the widget at (x, y) with the picture's own size; the
    // target surface gives only its pixel format. False, after its line, when the picture
    // cannot be loaded.
    virtual bool Create(const char* name, const char* file, Tarnwel::CSurface* target, float x, float y) = 0;
};
