#pragma once

// The hyperlink text: a block of text whose marked passages are links to encyclopedia cards
// (or choices of the in-game choice list). The plain text is rendered once into a surface of
// the item's own and put on the screen every frame; each piece of a link is drawn over it
// through the text item in the colour of its state: at rest, under the mouse, selected, or
// inactive. A click on a link sends "Goto" with its card index.

#include "core/Item.h"
#include "display/surface/ClipRect.h"
#include "display/surface/DirectDrawSurface.h"
#include "ui/widgets/TxtItem.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One laid-out piece of a link; a link broken over lines gives several, next to each other,
// with one card index.
struct CLinkTextEntry {
    enum State : std::uint32_t { AtRest = 1, Hovered = 2, Selected = 3, Inactive = 4 };

    std::string text;
    std::int32_t card = 0;
    // In pixels, relative to the item's top left; a point on an edge is inside.
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    std::uint32_t state = AtRest;
    std::uint32_t restState = AtRest; // AtRest, or Inactive for links written with "_"
};

class CLinkTextItem : public CItem {
public:
    static constexpr std::uint32_t DefaultTextColour = 0xFFFFFFFFu;
    static constexpr std::uint32_t DefaultLinkColour = 0xFF00FF00u;
    static constexpr std::uint32_t DefaultInactiveColour = 0xFF008000u;
    static constexpr std::uint32_t DefaultHoverColour = 0xFF63CCDFu;
    // The codes every build from Create and Refresh lays the text out with: justified, top.
    static constexpr std::uint32_t BuildHorizontal = 3;
    static constexpr std::uint32_t BuildVertical = 0;

    CLinkTextItem();
    ~CLinkTextItem() override;

    // Drops the surface and the link table; nothing is drawn until the next build.
    void Reset() override;
    // The plain text from the surface, then every piece in its state's colour.
    void OnPaint() override;
    // The mouse over the pieces: lights, selects, and sends "Goto" on a new click, which it
    // takes from every other item.
    void UpdateTime(std::int32_t now) override;
    // Drops the surface before a display reset; Refresh builds again from the kept markup.
    void Release() override;
    void Refresh() override;

    // Places the item and builds it from the markup, justified at the top. False when
    // CItem::Init or the build fails.
    virtual bool Create(const char* name, const char* text, std::uint8_t font, float x, float y, float width,
                        float height);
    // Reads the markup, lays the plain text out at the item's width (at least the item's
    // height tall), renders it into a new surface and builds the link table. With
    // keep-selection on, a selected link stays selected when it is still there. False, after
    // its line, when the markup, the text item or the surface fails; the item then keeps
    // what it had.
    virtual bool BuildTextLink(const char* text, std::uint32_t horizontal, std::uint32_t vertical);

    // Builds again from other markup.
    bool SetLinkTxt(const char* text, std::uint32_t horizontal, std::uint32_t vertical);
    // Null pointers keep their colour. The plain text is rendered again in the new colour.
    void SetColor(const std::uint32_t* text, const std::uint32_t* link, const std::uint32_t* hover,
                  std::uint32_t inactive);
    // With keep on, a clicked link stays selected until another is clicked.
    void SetMemoSelection(bool keep) { m_keepSelection = keep; }
    // Scrolls the text by level percent of what the text is taller than the item, in whole
    // pixels, alike for the drawing and the mouse; only the rows in the item's box are drawn,
    // and only the pieces wholly inside them drawn and hit.
    void SetLevel(float level);
    // Each piece drawn a second time, a little right and lower, behind it.
    void SetShadow(bool on, std::uint32_t colour)
    {
        m_shadow = on;
        m_shadowColour = colour;
    }

    std::size_t GetLinkCount() const { return m_table.size(); }
    const CLinkTextEntry& GetLink(std::size_t index) const { return m_table[index]; }
    std::uint8_t GetFont() const { return m_font; }
    std::int32_t GetTextHeight() const { return m_textHeight; }
    float GetLevel() const { return m_level; }
    std::int32_t GetLevelOffset() const { return m_levelOffset; }
    const std::string& GetSource() const { return m_source; }
    const std::string& GetPlainText() const { return m_plainText; }
    bool IsSurfaceMade() const { return m_surfaceMade; }
    bool IsRedrawDue() const { return m_redraw; }
    bool IsSelectionKept() const { return m_keepSelection; }
    Tarnwel::CDirectDrawSurface* GetSurface() const { return m_surface.get(); }
    CTxtItem* GetTextItem() const { return m_textItem.get(); }
    const CClipRect& GetTextRect() const { return m_textRect; }
    std::int32_t GetSurfaceWidth() const { return m_surfaceWidth; }
    std::int32_t GetSurfaceHeight() const { return m_surfaceHeight; }
    std::uint32_t GetTextColour() const { return m_textColour; }
    std::uint32_t GetLinkColour() const { return m_linkColour; }
    std::uint32_t GetHoverColour() const { return m_hoverColour; }
    std::uint32_t GetInactiveColour() const { return m_inactiveColour; }

private:
    struct Build;

    // The plain text and its links, the text height and the text item.
    bool MakeTextItem(const char* text, Build& build);
    bool MakeSurface(Build& build);
    bool MakeTable(Build& build);
    void Keep(Build& build);
    void RenderPlainText();
    void DrawPieces(LONG x, LONG y);
    // The colour a state draws in; false for a state that draws nothing.
    bool StateColour(std::uint32_t state, std::uint32_t& colour) const;
    // The first and last index of the run of neighbours with the card of entry index.
    std::pair<std::size_t, std::size_t> SameCard(std::size_t index) const;
    void ComputeLevelOffset();
    // The height in pixels of the box the text is shown in: the item's, or the text's for an
    // item without a height.
    LONG BoxHeight();
    // The piece lies wholly in the rows the level shows in the item's box.
    bool IsShown(const CLinkTextEntry& entry);

    std::vector<CLinkTextEntry> m_table;
    std::unique_ptr<Tarnwel::CDirectDrawSurface> m_surface;
    std::uint32_t m_textColour = DefaultTextColour;
    std::uint32_t m_linkColour = DefaultLinkColour;
    std::uint32_t m_inactiveColour = DefaultInactiveColour;
    std::uint32_t m_hoverColour = DefaultHoverColour;
    std::uint8_t m_font = 0;
    std::int32_t m_textHeight = 0;
    float m_level = 0;
    std::int32_t m_levelOffset = 0;
    std::unique_ptr<CTxtItem> m_textItem;
    CClipRect m_textRect;
    bool m_surfaceMade = false;
    bool m_keepSelection = false;
    bool m_redraw = false;
    bool m_shadow = false;
    std::uint32_t m_shadowColour = 0xFF000000u;
    std::int32_t m_surfaceWidth = 0;
    std::int32_t m_surfaceHeight = 0;
    std::string m_source;
    // What the last build laid out, which every redraw renders again.
    std::string m_plainText;
    std::uint32_t m_horizontal = BuildHorizontal;
    std::uint32_t m_vertical = BuildVertical;
};
