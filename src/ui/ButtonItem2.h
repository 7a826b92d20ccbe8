#pragma once

// The game screens' button: a sprite and a text beside, above, below or over it (either may
// be missing, not both) and an optional tooltip. Its looks are the sprite's images 0 normal,
// 1 mouse over, 2 disabled, 3 pressed (each only when the sprite has it) and the text's
// colours; it tells its script "Focus" when the mouse comes and goes and "Clic" on a new
// press. A toggle button keeps its pressed image once pressed, until its owner clears the
// latch.

#include "core/Item.h"
#include "ui/ButtonParts.h"
#include "ui/Tooltip.h"

#include <cstdint>

class CCore;

class CButtonItem2 : public CItem {
public:
    static constexpr std::uint32_t NormalColour = 0xFFFFFFFF;
    static constexpr std::uint32_t FocusColour = 0xFFC4544B;
    static constexpr std::uint32_t DisabledColour = 0xFFC0C0C0;
    // Where the text stands against the sprite, and how it lines up with it.
    enum TextSide : std::uint32_t { SideRight, SideLeft, SideAbove, SideBelow, SideCentred };
    static constexpr std::uint32_t AlignCentre = 0;
    static constexpr std::uint32_t AlignEnd = 2;
    // The value of the toggle setting that latches the pressed image.
    static constexpr std::uint32_t Toggle = 1;

    CButtonItem2() : CItem(ItemButton2) {}
    ~CButtonItem2() override;

    // Deletes the sprite, the text and the tooltip, then CItem::Reset.
    void Reset() override;
    void OnPaint() override;
    // The looks, the tooltip, the click and the notifications from the mouse; the parts are
    // not updated, so the sprite does not animate.
    void UpdateTime(std::int32_t now) override;
    // On the sprite or the text; with the sprite following, in the button's rectangle too.
    bool IsInside(float x, float y) override;
    // Moves the text, and the sprite when it follows, with the button.
    void SetPosition(float x, float y) override;
    // The display reset reaches the sprite and the text.
    void Release() override;
    void Refresh() override;

    // The sprite at (x, y) when it follows, else at (0, 0), sized in screen fractions; the
    // text at the sprite's top left (or at (x, y) alone), textWidth wide (0 or less:
    // measured), then moved to its side and lined up by the alignment (0 centre, 2 end), gap
    // apart. pixelPrecise makes the sprite's hit test pixel-precise; hideTextWhilePressed
    // hides the text while the button is held. Either file or text may be null, not both.
    bool Create(const char* name, float x, float y, const char* spriteFile, const char* text, std::uint8_t font,
                float textWidth, std::uint32_t textSide, std::uint32_t textAlignment, float gap, bool pixelPrecise,
                bool hideTextWhilePressed, bool spriteFollows);

    // The text's colours: normal, mouse over, disabled.
    void SetColor(const std::uint32_t* normal, const std::uint32_t* focus, const std::uint32_t* disabled);
    // Sets, replaces or, with a null text, removes the tooltip.
    bool AddTips(const char* text);

    CSprItem* GetSprite() const { return m_parts.sprite.get(); }
    CTxtItem* GetText() const { return m_parts.text.get(); }
    CTxtItem* GetTooltip() const { return m_tooltip.Get(); }
    bool IsTooltipShown() const { return m_tooltipShown; }
    bool HasFocus() const { return m_focused; }
    std::uint32_t GetToggle() const { return m_toggle; }
    void SetToggle(std::uint32_t toggle) { m_toggle = toggle; }
    // The button never clears its latch: its owner does.
    bool IsLatched() const { return m_latched; }
    void SetLatched(bool latched) { m_latched = latched; }

private:
    bool MakeParts(const char* name, float x, float y, const char* spriteFile, const char* text, std::uint8_t font,
                   float textWidth, bool pixelPrecise);
    void PlaceText(std::uint32_t textSide, std::uint32_t textAlignment, float gap);
    struct Bounds {
        float left, top, width, height;
    };
    // The rectangle of both parts, or of the one there is.
    Bounds BoundsOf(std::uint32_t textSide, float x, float y);
    bool IsLatchedToggle() const { return m_toggle == Toggle && m_latched; }
    // The looks and the notifications with the mouse over the button, and elsewhere.
    void Over(CCore& core, bool held, bool newPress);
    void Away();

    CButtonParts m_parts;
    std::uint32_t m_normalColour = NormalColour;
    std::uint32_t m_focusColour = FocusColour;
    std::uint32_t m_disabledColour = DisabledColour;
    bool m_hideTextWhilePressed = false;
    bool m_spriteFollows = false;
    bool m_focused = false;
    CTooltip m_tooltip;
    bool m_tooltipShown = false;
    bool m_latched = false;
    std::uint32_t m_toggle = 0;
};
