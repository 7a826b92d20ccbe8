#pragma once

// The button of the interfaces and message boxes: a sprite, a text beside it or both. It
// shows its looks by image and colour, tells its script "Focus" when the mouse comes and goes
// and "Clic" on a new press, which it takes from the later items of the frame, and shows a
// tooltip above itself while the mouse rests on it.

#include "core/ui/ButtonItemBase.h"
#include "ui/widgets/SpriteTextButton.h"

#include <cstdint>

class CButtonItem : public CSpriteTextButton<CButtonItemBase> {
public:
    // The text beside the sprite: to its right, or centred under it; any other placement
    // puts it gap from the button's left edge.
    static constexpr std::int32_t PlacementRight = 3;
    static constexpr std::int32_t PlacementCentred = 4;

    CButtonItem() = default;

    // In the button's rectangle and on its sprite or its text.
    bool IsInside(float x, float y) override;

    // Side by side: the sprite sized against the reference screen, the text textOffset lower
    // and placed by placement; the button is as wide as both and the gap, as high as the
    // higher. Either may be null or empty, not both.
    bool Create(const char* name, const char* spriteFile, const char* text, std::uint8_t font, float gap, float x,
                float y, std::int32_t referenceWidth, std::int32_t referenceHeight, float textOffset,
                std::int32_t placement) override;
    // In the box (x, y, width, height): the sprite placed at the corner its position code
    // gives, the text aligned in the whole box by its code (0 to 6, 9 and 10); pixelExact
    // makes the sprite's hit test pixel-precise. Either may be null, not both.
    bool Create(const char* name, const char* spriteFile, std::uint32_t spritePosition, const char* text,
                std::uint8_t font, std::uint32_t textPosition, float x, float y, float width, float height,
                bool pixelExact);

protected:
    const CTooltip::Lines& TooltipLines() const override;
    // Over it: the pressed image while the left button is held, else the mouse-over image.
    void ShowOver(bool held) override;
    void ShowAway() override;

private:
    bool MakeParts(const char* name, const char* spriteFile, std::int32_t referenceWidth, std::int32_t referenceHeight,
                   const char* text, std::uint8_t font, float x, float y);
    bool PlaceInBox(std::uint32_t spritePosition, std::uint32_t textPosition, float x, float y, float width,
                    float height);
};
