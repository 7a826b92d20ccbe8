#pragma once

// The sprite and the text a button is made of, either of which may be missing; the button
// owns them through this, draws them, moves them and hands them the display reset.

#include "ui/SprItem.h"
#include "ui/TxtItem.h"

#include <cstdint>
#include <memory>

struct CButtonParts {
    // Shows the image when the sprite has more images than its index; false when it has not.
    bool ShowImage(std::int32_t image);
    void SetTextColour(std::uint32_t colour);
    // The sprite's hit test, else the text's.
    bool Hit(float x, float y);
    void Paint();
    // Moves the text, and the sprite when moveSprite is set, by (dx, dy).
    void Move(float dx, float dy, bool moveSprite);
    // Resets and deletes both.
    void Reset();
    void Release();
    void Refresh();

    std::unique_ptr<CSprItem> sprite;
    std::unique_ptr<CTxtItem> text;
};
