#pragma once

// The button of the interfaces and message boxes: a sprite, a text beside it or both. Its
// looks are the sprite's images 0 normal, 1 mouse over, 2 disabled, 3 pressed (each only
// when the sprite has it) and the text's colours; it tells its script "Focus" when the mouse
// comes and goes and "Clic" on a new press, which it takes from the later items of the
// frame, and shows a tooltip above itself while the mouse rests on it.

#include "core/ui/ButtonItemBase.h"
#include "ui/ButtonParts.h"
#include "ui/Tooltip.h"

#include <cstdint>

class CButtonItem : public CButtonItemBase {
public:
    static constexpr std::uint32_t NormalColour = 0xFFFFFFFF;
    static constexpr std::uint32_t OverColour = 0xFFC4544B;
    static constexpr std::uint32_t DisabledColour = 0xFFC0C0C0;
    // The text beside the sprite: to its right, or centred under it; any other placement
    // puts it gap from the button's left edge.
    static constexpr std::int32_t PlacementRight = 3;
    static constexpr std::int32_t PlacementCentred = 4;

    CButtonItem() = default;
    ~CButtonItem() override;

    // Deletes the sprite, the text and the tooltip, then CItem::Reset.
    void Reset() override;
    void OnPaint() override;
    // The looks, the click and the notifications from the mouse.
    void UpdateTime(std::int32_t now) override;
    // In the button's rectangle and on its sprite or its text.
    bool IsInside(float x, float y) override;
    // Moves the sprite and the text with the button.
    void SetPosition(float x, float y) override;
    void Release() override;
    void Refresh() override;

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

    // The text's colours: normal, mouse over, disabled.
    void SetColor(const std::uint32_t* normal, const std::uint32_t* over, const std::uint32_t* disabled);
    // Sets, replaces or, with a null text, removes the tooltip.
    bool AddTips(const char* text);

    CSprItem* GetSprite() const { return m_parts.sprite.get(); }
    CTxtItem* GetText() const { return m_parts.text.get(); }
    CTxtItem* GetTooltip() const { return m_tooltip.Get(); }
    bool HasFocus() const { return m_focus; }
    // The mouse rests on the button: the tooltip is shown.
    bool IsHovered() const { return m_hovered; }

private:
    bool MakeParts(const char* name, const char* spriteFile, std::int32_t referenceWidth, std::int32_t referenceHeight,
                   const char* text, std::uint8_t font, float x, float y);
    bool PlaceInBox(std::uint32_t spritePosition, std::uint32_t textPosition, float x, float y, float width,
                    float height);

    CButtonParts m_parts;
    std::uint32_t m_normalColour = NormalColour;
    std::uint32_t m_overColour = OverColour;
    std::uint32_t m_disabledColour = DisabledColour;
    bool m_focus = false;
    CTooltip m_tooltip;
    bool m_hovered = false;
};
