#pragma once

// The core's service for proportional text: owns the game's GDI fonts, lays texts out with
// the text library in a box of a surface's device context, measures them, renders them into
// a surface and puts screen text on the screen through the core's text surface.

#include "display/surface/ClipRect.h"
#include "display/text/RectList.h"
#include "display/text/TextManager.h"
#include "platform/gdi/Gdi.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

namespace Tarnwel {
class CDirectDrawSurface;
}

// One entry of the game's font table.
struct FontDescriptor {
    const char* face;
    int height; // GDI font height in logical units
    int weight; // 400 normal, 700 bold
    BYTE italic;
    BYTE strikeOut;
    BYTE underline;
};

// A link of a hyperlink text. Given to LayoutLinkText: the link's id, its first byte in the
// text and its length in bytes. Given back: one entry per laid-out piece of a link, with the
// piece's own copy of its bytes and its rectangle (right and bottom exclusive).
struct TextLinkEntry {
    DWORD id = 0;
    const char* text = nullptr;
    std::size_t length = 0; // bytes, full width
    RECT rect{};
    std::unique_ptr<char[]> copy; // owns text in the entries LayoutLinkText gives back
};
using TextLinkList = std::vector<TextLinkEntry>;

// Frees every link's text and empties the list.
void ClearTextLinks(TextLinkList& links);

class CFontManager {
public:
    // The box of LayoutText and LayoutLinkText: x, y, width, height (-1: no limit).
    struct Box {
        LONG x;
        LONG y;
        LONG width;
        LONG height;
    };

    CFontManager() = default;
    virtual ~CFontManager() { ReleaseFonts(); }
    CFontManager(const CFontManager&) = delete;
    CFontManager& operator=(const CFontManager&) = delete;

    // Checks the text library's version and makes one font per descriptor; false when the
    // check or a font fails (the fonts made so far stay).
    bool Create(BYTE count, const FontDescriptor* descriptors, DWORD charSet);
    // Deletes every font.
    void ReleaseFonts();
    // The font of an index, or null past the count.
    HFONT GetFont(BYTE index) const;
    int GetFontCount() const { return static_cast<int>(m_fonts.size()); }
    DWORD GetCharSet() const { return m_charSet; }

    // Lays the text out in the box; the box becomes the text's bounding box.
    bool LayoutText(Box* box, Tarnwel::CDirectDrawSurface* surface, const char* text, BYTE font, int horizontal,
                    int vertical, bool locked);
    // Lays the text out in the box and replaces the links by their laid-out pieces.
    bool LayoutLinkText(const Box* box, Tarnwel::CDirectDrawSurface* surface, const char* text, TextLinkList& links,
                        BYTE font, int horizontal, int vertical, bool locked);
    // The text's height in pixels laid out in a width; 0 for a bad font or no text.
    int GetLineRects(int width, Tarnwel::CDirectDrawSurface* surface, const char* text, BYTE font, int horizontal,
                     int vertical, bool locked, CRectList* lines);
    // The rectangle the text takes in a width x height box; all zero for a bad font, no text
    // or a text without lines.
    CClipRect MeasureText(int width, int height, Tarnwel::CDirectDrawSurface* surface, const char* text, BYTE font,
                          int horizontal, int vertical, bool locked, CRectList* lines);
    // Draws the text in its colour over a key colour that fills the clip rectangle (or the
    // width x height box), in the surface itself; false for a bad font or no text.
    bool RenderText(Tarnwel::CDirectDrawSurface* surface, const char* text, BYTE font, const DWORD* color, int width,
                    int height, int horizontal, int vertical, bool locked, const CClipRect* clip);
    // Puts the text on the destination at (x, y): rendered into the core's text surface,
    // then composited in its colour, through the device in hardware mode, else straight into
    // the destination. A text that falls outside the destination draws nothing.
    bool DrawText(Tarnwel::CDirectDrawSurface* destination, const char* text, BYTE font, const DWORD* color, int x,
                  int y, int width, int height, int horizontal, int vertical, bool locked);

    // Puts the clip of the text surface on the screen with its top left at (x, y), in the
    // colour (its alpha scales the coverage): tile by tile through the core's text tiles,
    // drawn as textured quads through the render-state stack. In developer mode, holding
    // "b" draws the tiles unblended and outlines the clip in red.
    static void CompositeText(Tarnwel::CDirectDrawSurface* textSurface, const CClipRect& clip, int x, int y,
                              const DWORD* color);

    // Set by the caller before each call that may start from a line of an earlier layout.
    int firstLine = 0;
    CRectList* lineList = nullptr; // not owned
    // Lines of the last measurement; -1 before the first.
    int lineCount = -1;

private:
    class MeasureOnly;

    bool Accepts(BYTE font, const char* text) const;
    void SetLayout(LONG left, LONG top, LONG right, LONG bottom, int horizontal, int vertical, const char* text);
    const char* FirstShownText(const char* text) const;
    std::optional<CClipRect> Measure(int width, int height, Tarnwel::CDirectDrawSurface* surface, const char* text,
                                     BYTE font, int horizontal, int vertical, bool locked, CRectList& lines);

    std::vector<HFONT> m_fonts;
    CTextManager m_text;
    DWORD m_charSet = 0;
};
