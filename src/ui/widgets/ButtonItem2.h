#pragma once

// The game screens' button: a sprite and a text beside, above, below or over it (either may
// be missing, not both) and an optional tooltip. It shows its looks by image and colour and
// tells its script "Focus" when the mouse comes and goes and "Clic" on a new press. A toggle
// button keeps its pressed image once pressed, until its owner clears the latch.

#include "core/Item.h"
#include "ui/widgets/SpriteTextButton.h"

#include <cstdint>

class CButtonItem2 : public CSpriteTextButton<CItem> {
public:
    // Where the text stands against the sprite, and how it lines up with it.
    enum TextSide : std::uint32_t { SideRight, SideLeft, SideAbove, SideBelow, SideCentred };
    static constexpr std::uint32_t AlignCentre = 0;
    static constexpr std::uint32_t AlignEnd = 2;
    // The value of the toggle setting that latches the pressed image.
    static constexpr std::uint32_t Toggle = 1;

    CButtonItem2() : CSpriteTextButton(ItemButton2) { m_spriteFollows = false; }

    // On the sprite or the text; with the sprite following, in the button's rectangle too.
    bool IsInside(float x, float y) override;

    // The sprite at (x, y) when it follows, else at (0, 0), sized in screen fractions; the
    // text at the sprite's top left (or at (x, y) alone), textWidth wide (below 0:
    // measured), then moved to its side and lined up by the alignment (0 centre, 2 end), gap
    // apart. pixelPrecise makes the sprite's hit test pixel-precise; hideTextWhilePressed
    // hides the text while the button is held. Either file or text may be null, not both.
    bool Create(const char* name, float x, float y, const char* spriteFile, const char* text, std::uint8_t font,
                float textWidth, std::uint32_t textSide, std::uint32_t textAlignment, float gap, bool pixelPrecise,
                bool hideTextWhilePressed, bool spriteFollows);

    std::uint32_t GetToggle() const { return m_toggle; }
    void SetToggle(std::uint32_t toggle) { m_toggle = toggle; }
    // The button never clears its latch: its owner does.
    bool IsLatched() const { return m_latched; }
    void SetLatched(bool latched) { m_latched = latched; }

protected:
    const CTooltip::Lines& TooltipLines() const override;
    // Over it: the pressed image while the left button is held, which latches a toggle, else
    // the mouse-over image unless the toggle is latched; the text hidden while held when so
    // made. Away: a latched toggle keeps its pressed image.
    void ShowOver(bool held) override;
    void ShowAway() override;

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

    bool m_hideTextWhilePressed = false;
    bool m_latched = false;
    std::uint32_t m_toggle = 0;
};
