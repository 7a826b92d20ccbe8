#pragma once

// The text widget: one text in a box, drawn in one of the core's fonts and one colour,
// aligned by the font manager's codes, with an optional frame and a one-pixel shadow. The
// font manager lays the text out afresh on every draw; the widget only decides the box, the
// font, the colour and the order of frame, shadow and text. Labels, tooltips, message boxes,
// subtitles, dialogue lines, buttons and link texts all draw through it.

#include "core/ui/TxtItemBase.h"
#include "display/surface/ClipRect.h"
#include "display/text/RectList.h"

#include <cstdint>
#include <memory>

class CFontManager;
namespace Tarnwel {
class CDirectDrawSurface;
} // namespace Tarnwel

class CTxtItem : public CTxtItemBase {
public:
    // The text that a null or empty text becomes.
    static constexpr const char* BlankText = " ";

    CTxtItem() = default;
    ~CTxtItem() override;

    // CItem::Reset, then an owned text is freed; a borrowed one stays shown.
    void Reset() override;
    // The frame, then on the screen the shadow and the text; into any other target surface
    // the text alone, at the surface's origin.
    void OnPaint() override;

    // Copies the text and lays it out once in the box at (x, y); a width or height below 0
    // becomes the measured one. False, after its line, for a null text, a text that cannot be
    // laid out (a font past the table) or a failed allocation; the item is then left as it
    // was.
    bool Create(const char* name, const char* text, std::uint8_t font, const std::uint32_t* colour, float x, float y,
                std::uint32_t horizontalAlignment, std::uint32_t verticalAlignment, float width, float height) override;

    // Shows a copy of the text, a null or empty text as " ", without a new layout; false when
    // the copy cannot be allocated (the item then shows nothing).
    bool SetText(const char* text);
    // Shows the caller's buffer, which the item never frees: the caller keeps it alive while
    // it is shown.
    bool SetTextBuffer(const char* buffer);

    // The size becomes the text's, measured at the item's place with open width and height;
    // false, after its line, when the text cannot be laid out (the size then stays).
    bool ReCalcLayout(bool locked);
    // The height becomes the text's laid out at the item's width.
    void ReCalcHeight(bool locked);
    // Lays the text out at the item's width into the line list and returns the number of
    // lines, which the line count keeps.
    int CountLines();
    // The pixels the text covers in the item's box (relative to its top left), cut to the
    // target surface when it overlaps it.
    CClipRect GetTextRect();

    // locked is true when the caller holds the screen surface locked: the font manager then
    // gives up the lock around its work.

    const char* GetText() const { return m_text; }
    bool OwnsText() const { return m_owned != nullptr; }
    std::uint8_t GetFont() const { return m_font; }
    void SetFont(std::uint8_t font) { m_font = font; }
    std::uint32_t GetColour() const { return m_colour; }
    void SetColour(std::uint32_t colour) { m_colour = colour; }
    std::uint32_t GetHorizontalAlignment() const { return m_horizontal; }
    std::uint32_t GetVerticalAlignment() const { return m_vertical; }
    void SetAlignment(std::uint32_t horizontal, std::uint32_t vertical)
    {
        m_horizontal = horizontal;
        m_vertical = vertical;
    }
    // The line shown at the top: a caller pages through a long text by CountLines, then
    // setting the index of the line to start from.
    std::int32_t GetFirstLine() const { return m_firstLine; }
    void SetFirstLine(std::int32_t line) { m_firstLine = line; }
    // -1 until the first CountLines.
    std::int32_t GetLineCount() const { return m_lineCount; }
    const CRectList& GetLineList() const { return m_lines; }
    CFontManager* GetFontManager() const { return m_fontManager; }

private:
    struct PixelBox {
        LONG x, y, width, height;
    };
    PixelBox Pixels();
    // The font manager, told the item's first line and line list, as before each of its calls.
    CFontManager& Fonts();
    void Show(std::unique_ptr<char[]> owned, const char* text);

    CFontManager* m_fontManager = nullptr;
    const char* m_text = nullptr;
    std::uint8_t m_font = 0;
    std::uint32_t m_colour = 0;
    std::uint32_t m_horizontal = 0;
    std::uint32_t m_vertical = 0;
    std::int32_t m_firstLine = 0;
    std::int32_t m_lineCount = -1;
    CRectList m_lines;
    std::unique_ptr<char[]> m_owned; // m_text's buffer when the item owns it
};
