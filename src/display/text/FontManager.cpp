/*
 * Lays out, measures and draws proportional text with GDI fonts, one text library object serving
 * all the operations. Each operation sets that object's box and text, borrows a device context
 * from a surface for one layout, and reads the results from a line list or a set of link zones.
 * Measuring turns the object's draw flag off for its duration, while rendering relies on the flag
 * being on. DrawText chains the steps: measure, render into the core's text surface, then
 * composite onto the destination. The layout state is shared and overwritten by each call, so
 * operations on one manager must not overlap.
 */
#include "display/text/FontManager.h"

#include "display/DisplayLink.h"
#include "display/surface/DirectDrawSurface.h"
#include "display/surface/PixelFormat.h"
#include "display/text/TextComposite.h"
#include "foundation/DebugLog.h"
#include "platform/gdi/CodePage.h"

#include <algorithm>
#include <cstring>
#include <limits>

using Tarnwel::CDirectDrawSurface;

namespace {

// A box height for layouts limited by their width alone, large enough that the bottom edge does
// not matter in practice.
constexpr LONG OpenHeight = 0xFFFFFF;

// The surface formats our GDI draws into; any other surface gives no context.
bool GivesDeviceContext(DWORD format)
{
    return format == PF_X8R8G8B8 || format == PF_A8R8G8B8 || format == PF_R5G6B5 || format == PF_X1R5G5B5;
}

// The surface's GDI device context for the length of one layout. A caller that holds a lock
// on the surface gives it up for the context and gets a write lock back afterwards, on every
// way out. The end of the scope logs a failing release or relock instead of throwing: it may
// run while an exception unwinds.
class SurfaceContext {
public:
    // The lock flags are cleared and the surface unlocked before GDI is asked for a context. A
    // surface in another format keeps a null context, yet m_locked stays set, so the destructor
    // still restores the caller's lock.
    SurfaceContext(CDirectDrawSurface* surface, bool locked)
        : m_surface(surface), m_locked(locked && surface != nullptr)
    {
        if (surface == nullptr)
            return;
        if (m_locked) {
            surface->flags &= Tarnwel::SurfaceUnlockMask;
            surface->VirtualUnlock();
        }
        if (!GivesDeviceContext(surface->format))
            return;
        try {
            m_dc = surface->GetDC();
        } catch (...) {
            // A constructor that throws never gets its destructor run, so the lock has to be
            // restored here before the exception goes on.
            Relock();
            throw;
        }
    }
    ~SurfaceContext()
    {
        // The context goes back before the relock, the reverse of the order in which the
        // constructor took them.
        if (m_dc != nullptr) {
            try {
                m_surface->ReleaseDC(m_dc);
            } catch (...) {
                DebugLog("CFontManager : echec de la liberation du contexte de la surface\n");
            }
        }
        try {
            Relock();
        } catch (...) {
            // Relock sets the write flag before it calls VirtualLock, so a throw there would leave
            // the surface marked as locked. Clearing the flags takes that mark away.
            m_surface->flags &= Tarnwel::SurfaceUnlockMask;
            DebugLog("CFontManager : echec du reverrouillage de la surface\n");
        }
    }
    SurfaceContext(const SurfaceContext&) = delete;
    SurfaceContext& operator=(const SurfaceContext&) = delete;

    HDC dc() const { return m_dc; }

private:
    void Relock()
    {
        if (!m_locked)
            return;
        m_surface->flags |= Tarnwel::SurfaceLockWrite;
        m_surface->VirtualLock(0);
    }

    CDirectDrawSurface* m_surface;
    bool m_locked;
    HDC m_dc = nullptr;
};

// The surface a layout works on and whether its caller holds a lock on it. The screen is
// never given to GDI: layouts measure on the core's text surface instead, which no caller
// holds, so the caller's lock on the screen stays as it is.
struct Target {
    CDirectDrawSurface* surface;
    bool locked;
};

Target MeasuringTarget(CDirectDrawSurface* surface, bool locked)
{
    CDisplayLink& core = CDisplayLink::Get();
    // The null test keeps a missing surface from matching a missing screen surface and being
    // swapped for the text surface.
    if (surface != nullptr && surface == core.GetScreenSurface())
        return {core.GetTextSurface(), false};
    return {surface, locked};
}

// Lays the library's text out on the context with a font; nothing without a context.
void LayOut(CTextManager& text, HFONT font, const SurfaceContext& context, CRectList* lines, CTextLinks* items)
{
    // The lists stay as the caller passed them, so a measurement on a fresh list ends with no
    // lines and a fresh set of links with no zones.
    if (context.dc() == nullptr)
        return;
    text.style.SelectFont(context.dc(), font);
    text.style.newlineMode = CTextStyle::NewlineCRLF;
    text.Process(context.dc(), lines, items);
}

} // namespace

void ClearTextLinks(TextLinkList& links) { links.clear(); }

// Clears the draw flag for an operation that only lays out, and sets it again on every exit.
class CFontManager::MeasureOnly {
public:
    // The destructor sets the flag to true rather than to its earlier value, so two of these must
    // not be nested: the inner one would turn drawing back on for the rest of the outer one.
    explicit MeasureOnly(CTextManager& text) : m_text(text) { m_text.draw = false; }
    ~MeasureOnly() { m_text.draw = true; }
    MeasureOnly(const MeasureOnly&) = delete;
    MeasureOnly& operator=(const MeasureOnly&) = delete;

private:
    CTextManager& m_text;
};

bool CFontManager::Create(BYTE count, const FontDescriptor* descriptors, DWORD charSet)
{
    // The check comes before any change, so a refused version leaves the present fonts and
    // settings in place.
    if (!m_text.CheckVaskTextVersion(VasktextVersion))
        return false;
    m_text.marginLeft = m_text.marginRight = m_text.marginTop = m_text.marginBottom = 0;
    m_text.horizontalAlign = CTextManager::AlignNatural;
    m_text.verticalAlign = CTextManager::AlignTop;
    m_text.lineSpacing = 100;
    m_text.extraLineHeight = 1;
    m_text.breakLongWords = true;
    m_text.style.newlineMode = CTextStyle::NewlineCRLF;
    m_text.transparent = true;

    // The old handles must be deleted first, since assign would overwrite them and lose them.
    // Filling the table with nulls then means that, if the second of three fonts fails, the table
    // holds one font and two nulls, which ReleaseFonts skips.
    ReleaseFonts();
    m_fonts.assign(count, nullptr);
    m_charSet = charSet;
    CTextStyle& style = m_text.style;
    for (BYTE i = 0; i < count; ++i) {
        const FontDescriptor& descriptor = descriptors[i];
        style.height = descriptor.height;
        style.width = 0;
        style.escapement = 0;
        style.orientation = 0;
        style.weight = descriptor.weight;
        style.italic = descriptor.italic;
        style.underline = descriptor.underline;
        style.strikeOut = descriptor.strikeOut;
        style.charSet = charSet;
        style.outPrecision = 0;
        style.clipPrecision = 0;
        style.quality = ANTIALIASED_QUALITY;
        style.pitchAndFamily = VARIABLE_PITCH;
        style.faceName = descriptor.face;
        m_fonts[i] = style.CreateFont();
        if (m_fonts[i] == nullptr)
            return false;
    }
    return true;
}

void CFontManager::ReleaseFonts()
{
    for (HFONT font : m_fonts)
        if (font != nullptr)
            DeleteObject(font);
    m_fonts.clear();
}

// Null also comes back for a slot whose font Create did not make.
HFONT CFontManager::GetFont(BYTE index) const { return index < m_fonts.size() ? m_fonts[index] : nullptr; }

// The layout methods index m_fonts without a further check, so each must pass this test first.
bool CFontManager::Accepts(BYTE font, const char* text) const { return font < m_fonts.size() && text != nullptr; }

// The edges are absolute, not a position and a size. The character count is taken from the first
// shown line on, so it always matches the text set beside it.
void CFontManager::SetLayout(LONG left, LONG top, LONG right, LONG bottom, int horizontal, int vertical,
                             const char* text)
{
    m_text.box = RECT{left, top, right, bottom};
    m_text.horizontalAlign = horizontal;
    m_text.verticalAlign = vertical;
    const char* shown = FirstShownText(text);
    m_text.text = shown;
    m_text.charCount = MbLength(shown);
}

// The text from the first shown line on. Line-list entries hold byte offsets into the text
// they were laid out from; an offset past the current text's end is not trusted.
const char* CFontManager::FirstShownText(const char* text) const
{
    if (firstLine <= 0 || lineList == nullptr || static_cast<UINT>(firstLine) >= lineList->GetCount())
        return text;
    DWORD offset = 0;
    lineList->GetUser(static_cast<UINT>(firstLine), &offset);
    return offset <= std::strlen(text) ? text + offset : text;
}

bool CFontManager::LayoutText(Box* box, CDirectDrawSurface* surface, const char* text, BYTE font, int horizontal,
                              int vertical, bool locked)
{
    const Target target = MeasuringTarget(surface, locked);
    if (!Accepts(font, text) || box == nullptr)
        return false;
    const MeasureOnly measureOnly(m_text);
    CDisplayLink& core = CDisplayLink::Get();
    const auto screenWidth = static_cast<LONG>(core.GetScreenWidth());
    const auto screenHeight = static_cast<LONG>(core.GetScreenHeight());
    // A width of -1 on a screen 800 wide gives a right edge of 800, and x 100 with width 200 gives
    // 300. The bottom edge follows the same rule.
    const LONG right = (box->width == -1 || box->width > screenWidth) ? screenWidth : box->x + box->width;
    const LONG bottom = (box->height == -1 || box->height > screenHeight) ? screenHeight : box->y + box->height;
    SetLayout(box->x, box->y, right, bottom, horizontal, vertical, text);

    CTextLinks items;
    // The whole text is added as one link, which makes the library report the zones it occupies.
    // Those zones give the bounding box below.
    if (!items.AddLink(m_text.text, m_text.charCount, nullptr))
        return false;
    // The context is a temporary that ends with this statement, so the surface is released and the
    // caller's lock restored before the results are read.
    LayOut(m_text, m_fonts[font], SurfaceContext(target.surface, target.locked), nullptr, &items);

    // A field holding -1 takes the first item's value.
    auto lower = [](LONG& field, LONG value) { field = (field == -1) ? value : std::min(field, value); };
    auto raise = [](LONG& field, LONG value) { field = (field == -1) ? value : std::max(field, value); };
    for (const TextLinkZone* item = items.FirstZone(); item != nullptr; item = items.NextZone()) {
        lower(box->x, item->left);
        lower(box->y, item->top);
        raise(box->width, item->right);
        raise(box->height, item->bottom);
    }
    // Through the loop, width and height held the right and bottom edges. They become sizes only
    // now, once x and y are final: with x 10, a width that came in as -1 and a furthest right of
    // 59, the result is 59 + 1 - 10 = 50.
    box->width = box->width + 1 - box->x;
    box->height = box->height + 1 - box->y;
    return true;
}

bool CFontManager::LayoutLinkText(const Box* box, CDirectDrawSurface* surface, const char* text, TextLinkList& links,
                                  BYTE font, int horizontal, int vertical, bool locked)
{
    const Target target = MeasuringTarget(surface, locked);
    if (!Accepts(font, text) || box == nullptr)
        return false;
    const MeasureOnly measureOnly(m_text);
    CTextLinks items;
    for (TextLinkEntry& link : links) {
        // The library counts characters while the entries count bytes, hence the conversion. Each
        // zone later leads back to its entry through the address given here, so links must not be
        // resized or moved until the pieces are built. A bad entry ends the call with the list
        // unchanged.
        if (link.text == nullptr || !items.AddLink(link.text, MbCharCount(link.text, link.length), &link))
            return false;
    }
    SetLayout(box->x, box->y, box->x + box->width, box->y + box->height, horizontal, vertical, text);
    LayOut(m_text, m_fonts[font], SurfaceContext(target.surface, target.locked), nullptr, &items);

    // The pieces gather in a separate list because the zones still refer to the old entries and
    // their text. A link broken over two lines gives two pieces with the same id.
    TextLinkList pieces;
    for (const TextLinkZone* item = items.FirstZone(); item != nullptr; item = items.NextZone()) {
        TextLinkEntry piece;
        piece.id = static_cast<const TextLinkEntry*>(item->link->user)->id;
        piece.length = MbByteCount(item->position, static_cast<std::size_t>(item->charCount));
        piece.copy = std::make_unique<char[]>(piece.length + 1);
        std::memcpy(piece.copy.get(), item->position, piece.length);
        piece.copy[piece.length] = '\0';
        piece.text = piece.copy.get();
        piece.rect = RECT{item->left, item->top, item->right, item->bottom};
        // Moving the entry hands over the heap buffer without relocating it, so the text pointer
        // set above stays valid, even when the vector grows.
        pieces.push_back(std::move(piece));
    }
    links = std::move(pieces);
    return true;
}

int CFontManager::GetLineRects(int width, CDirectDrawSurface* surface, const char* text, BYTE font, int horizontal,
                               int vertical, bool locked, CRectList* lines)
{
    CRectList own;
    const auto extent =
        Measure(width, OpenHeight, surface, text, font, horizontal, vertical, locked, lines != nullptr ? *lines : own);
    // The bounds are inclusive: a top of 0 and a bottom of 31 make 32 pixels. Subtracting the top
    // also cancels any shift that vertical alignment gives the lines inside the very tall box.
    return extent ? extent->bottom + 1 - extent->top : 0;
}

CClipRect CFontManager::MeasureText(int width, int height, CDirectDrawSurface* surface, const char* text, BYTE font,
                                    int horizontal, int vertical, bool locked, CRectList* lines)
{
    CRectList own;
    const auto extent =
        Measure(width, height, surface, text, font, horizontal, vertical, locked, lines != nullptr ? *lines : own);
    return extent.value_or(CClipRect{});
}

// Lays the text out into the line list and returns the rectangle of its lines (inclusive
// bounds); nothing for a bad font, no text or no line.
std::optional<CClipRect> CFontManager::Measure(int width, int height, CDirectDrawSurface* surface, const char* text,
                                               BYTE font, int horizontal, int vertical, bool locked, CRectList& lines)
{
    const Target target = MeasuringTarget(surface, locked);
    if (!Accepts(font, text))
        return std::nullopt;
    const MeasureOnly measureOnly(m_text);
    SetLayout(0, 0, width, height, horizontal, vertical, text);
    LayOut(m_text, m_fonts[font], SurfaceContext(target.surface, target.locked), &lines, nullptr);

    // The count is stored before the empty test, so a text without lines sets it to 0, while a
    // refused font or text leaves the previous count.
    lineCount = static_cast<int>(lines.GetCount());
    if (lineCount == 0)
        return std::nullopt;
    RECT first{};
    RECT last{};
    lines.GetRect(0, &first);
    lines.GetRect(lines.GetCount() - 1, &last);
    // Top and bottom come from the first and last lines, which relies on the list running
    // downwards. Left and right start at the opposite extremes so that the first line replaces
    // both. Line rectangles exclude their right and bottom edges: (0, 0, 40, 16) and (0, 16, 25,
    // 32) give the inclusive extent 0, 0, 39, 31.
    CClipRect extent(std::numeric_limits<LONG>::max(), first.top, std::numeric_limits<LONG>::min(), last.bottom - 1);
    for (UINT i = 0; i < lines.GetCount(); ++i) {
        RECT line{};
        lines.GetRect(i, &line);
        extent.left = std::min(extent.left, line.left);
        extent.right = std::max(extent.right, line.right - 1);
    }
    return extent;
}

bool CFontManager::RenderText(CDirectDrawSurface* surface, const char* text, BYTE font, const DWORD* color, int width,
                              int height, int horizontal, int vertical, bool locked, const CClipRect* clip)
{
    if (!Accepts(font, text))
        return false;
    const CColor colour(color != nullptr ? *color : 0);
    if (surface != nullptr) {
        // Clip bounds are inclusive, so a 100 x 20 box is cleared from (0, 0) to (99, 19). The
        // clearing has to come before the layout, which draws the glyphs over the key colour.
        const CClipRect area = clip != nullptr ? *clip : CClipRect(0, 0, width - 1, height - 1);
        CDirectDrawSurface::Clear(surface, area, TextKeyColor(colour));
    }
    SetLayout(0, 0, width, height, horizontal, vertical, text);
    // GDI colours keep red in the lowest byte, so the channels are repacked one by one. Alpha is
    // dropped here and plays its part only when the text is composited.
    m_text.textColor =
        RGB(static_cast<BYTE>(colour.Red()), static_cast<BYTE>(colour.Green()), static_cast<BYTE>(colour.Blue()));
    // With a transparent background GDI paints only the glyphs, and the key colour survives around
    // them.
    m_text.transparent = true;
    LayOut(m_text, m_fonts[font], SurfaceContext(surface, locked), nullptr, nullptr);
    return true;
}

bool CFontManager::DrawText(CDirectDrawSurface* destination, const char* text, BYTE font, const DWORD* color, int x,
                            int y, int width, int height, int horizontal, int vertical, bool locked)
{
    CDisplayLink& core = CDisplayLink::Get();
    CDirectDrawSurface* textSurface = core.GetTextSurface();
    if (destination == nullptr || textSurface == nullptr)
        return true;
    CRectList lines;
    // The measurement takes the same text, font, box and alignment as the rendering below, so its
    // rectangle tells where the glyphs will land on the text surface. Any lock given up for it is
    // back before the compositing starts.
    const auto measured = Measure(width, height, destination, text, font, horizontal, vertical, locked, lines);
    if (!measured)
        return true;
    const auto destinationWidth = static_cast<LONG>(destination->width);
    const auto destinationHeight = static_cast<LONG>(destination->height);
    const bool visible = measured->bottom >= 0 && measured->top <= destinationHeight - 1 &&
                         measured->left <= destinationWidth - 1 && measured->right >= 0;
    if (!visible)
        return true;
    // The clip is in text surface coordinates, because the text is laid out there from (0, 0). The
    // x and y offsets come in only at the compositing step.
    const CClipRect clip = ClipToArea(*measured, destinationWidth, destinationHeight).rect;
    // The caller's lock is on the destination, never on the text surface.
    if (!RenderText(textSurface, text, font, color, width, height, horizontal, vertical, false, &clip))
        return true;
    // Compositing scales the coverage by the colour's alpha, so a colour given without alpha would
    // vanish. 0x00FF0000 becomes 0xFFFF0000.
    const DWORD opaque = (color != nullptr ? *color : 0) | 0xFF000000u;
    if (core.IsHardwareRendering())
        CompositeText(textSurface, clip, x, y, &opaque);
    else
        CompositeTextSoftware(*textSurface, clip, *destination, x, y, CColor(opaque));
    return true;
}
