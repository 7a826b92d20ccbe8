#pragma once

// What the two buttons share, over the base each derives from: a sprite and a text, either of
// which may be missing, owned by the button; the text's three colours; a tooltip; and how
// they are drawn, moved, shown disabled and handed the display reset. The sprite's images are
// the looks: 0 normal, 1 mouse over, 2 disabled, 3 pressed, each used only when it is there.

#include "ui/widgets/SprItem.h"
#include "ui/widgets/Tooltip.h"
#include "ui/widgets/TxtItem.h"

#include <cstdint>
#include <memory>

class CCore;

template <class Base>
class CSpriteTextButton : public Base {
public:
    static constexpr std::uint32_t NormalColour = 0xFFFFFFFF;
    static constexpr std::uint32_t OverColour = 0xFFC4544B;
    static constexpr std::uint32_t DisabledColour = 0xFFC0C0C0;
    // The looks by image.
    static constexpr std::int32_t ImageNormal = 0;
    static constexpr std::int32_t ImageOver = 1;
    static constexpr std::int32_t ImageDisabled = 2;
    static constexpr std::int32_t ImagePressed = 3;

    using Base::Base;
    ~CSpriteTextButton() override;

    // Resets and deletes the sprite, the text and the tooltip, then CItem::Reset.
    void Reset() override;
    // With the button shown: a disabled one takes its disabled look, one under a hidden
    // cursor only hides its tooltip; else the looks, the click and the notifications from
    // the mouse over the button or away from it. The parts are not updated, so the sprite
    // does not animate.
    void UpdateTime(std::int32_t now) override;
    // The sprite, the text, then the tooltip while it is shown, a little above its place.
    void OnPaint() override;
    // Moves the text, and the sprite when it follows, by the button's move; a shown tooltip
    // is placed again.
    void SetPosition(float x, float y) override;
    // The display reset reaches the sprite and the text.
    void Release() override;
    void Refresh() override;

    // The text's colours: normal, mouse over, disabled.
    void SetColor(const std::uint32_t* normal, const std::uint32_t* over, const std::uint32_t* disabled);
    // Sets, replaces or, with a null text, removes the tooltip, placed over the button.
    bool AddTips(const char* text);

    CSprItem* GetSprite() const { return m_sprite.get(); }
    CTxtItem* GetText() const { return m_text.get(); }
    CTxtItem* GetTooltip() const { return m_tooltip.Get(); }
    bool IsTooltipShown() const { return m_tooltipShown; }
    // The mouse was over the button at the last update.
    bool HasFocus() const { return m_focus; }

protected:
    // The owning class's lines for a tooltip that cannot be made.
    virtual const CTooltip::Lines& TooltipLines() const = 0;
    // The looks with the mouse over the button, the left button held or not, and away.
    virtual void ShowOver(bool held) = 0;
    virtual void ShowAway() = 0;

    // Shows the image when the sprite has more images than its index; false when it has not.
    bool ShowImage(std::int32_t image);
    void SetTextColour(std::uint32_t colour);
    // The sprite's hit test, else the text's.
    bool HitsParts(float x, float y);

    std::unique_ptr<CSprItem> m_sprite;
    std::unique_ptr<CTxtItem> m_text;
    std::uint32_t m_normalColour = NormalColour;
    std::uint32_t m_overColour = OverColour;
    std::uint32_t m_disabledColour = DisabledColour;
    CTooltip m_tooltip;
    bool m_tooltipShown = false;
    // The sprite moves with the button.
    bool m_spriteFollows = true;

private:
    void Over(bool held, bool newPress);
    void Away();

    bool m_focus = false;
};
