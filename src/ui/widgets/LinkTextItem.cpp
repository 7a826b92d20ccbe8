/*
 * Shows a text with clickable links, scrolled by a level. A build reads the markup, measures the
 * text, makes an offscreen surface and lays out the link pieces, all in a Build that Keep moves
 * into the item once every stage has succeeded. UpdateTime then sets the state of the pieces from
 * the mouse and reports clicks; OnPaint renders the plain text to the surface when m_redraw asks
 * for it, copies the rows in view to the screen and draws the pieces over them in the colour of
 * their state. One text item serves both targets, so each pass sets it up anew.
 */
#include "ui/widgets/LinkTextItem.h"

#include "core/Core.h"
#include "core/FrameInput.h"
#include "display/surface/PixelFormat.h"
#include "display/text/FontManager.h"
#include "display/text/TextComposite.h"
#include "foundation/DebugLog.h"
#include "platform/win32/MbCodePage.h"
#include "ui/widgets/LinkMarkup.h"
#include "ui/ScreenFraction.h"

#include <algorithm>
#include <exception>
#include <new>

using Tarnwel::CDirectDrawSurface;

namespace {

const char* const TextItemFailure = "Erreur ( CLinkTextItem \\ BuildTextLink ) : Erreur createur objet texte !";
const char* const SurfaceFailure = "Erreur ( CLinkTextItem \\ BuildTextLink ) : Erreur createur surface !";
const char* const TextAllocationFailure =
    "Erreur ( CLinkTextItem \\ BuildTextLink ) : Erreur allocation buffer texte !";
const char* const TableAllocationFailure =
    "Erreur ( CLinkTextItem \\ BuildTextLink ) : Erreur allocation tableau de link !";
const char* const EntryAllocationFailure =
    "Erreur ( CLinkTextItem \\ BuildTextLink ) : Erreur allocation chaîne de link !";
const char* const DigitsFailure =
    "Erreur ( CLinkTextItem \\ BuildTextLink ) : Erreur parsing card index de fiche > 16 chiffres !";
const char* const CardFailure =
    "Erreur ( CLinkTextItem \\ BuildTextLink ) : Erreur parsing card index de fiche hors limites !";
const char* const LayoutFailure = "Erreur ( CLinkTextItem \\ BuildTextLink ) : Erreur calcule des liens !";

// The surface is an offscreen one in system memory.
constexpr DWORD SurfaceFlags = Tarnwel::DrawableSystemMemory;
// The pieces are measured and drawn at the default codes.
constexpr std::uint32_t PieceHorizontal = 4;
constexpr std::uint32_t PieceVertical = 0;
// The shadow of a piece, in screen fractions.
constexpr float ShadowRight = 0.00125f;
// On an 800 by 600 screen the two offsets come to 1 pixel right and 1.02 pixels down.
constexpr float ShadowDown = 0.0017f;

// The display's texture format, where the text tiles can read it: they take 32-bit pixels,
// so a 16-bit format gives way to the text surface's own.
DWORD SurfaceFormat(const CCore& core)
{
    const DWORD format = core.GetSpriteTextureFormat();
    return GetPixelFormat(format).BytesPerPixel() == 4 ? format : DWORD(PF_X8R8G8B8);
}

} // namespace

// What a build makes before any of it replaces what the item shows.
struct CLinkTextItem::Build {
    LinkMarkup markup;
    LONG pixelWidth = 0;
    std::int32_t textHeight = 0;
    std::unique_ptr<CTxtItem> textItem;
    std::unique_ptr<CDirectDrawSurface> surface;
    std::vector<CLinkTextEntry> table;
    std::uint32_t horizontal = 0;
    std::uint32_t vertical = 0;
};

CLinkTextItem::CLinkTextItem() : CItem(ItemLinkText) {}

CLinkTextItem::~CLinkTextItem() { CLinkTextItem::Reset(); }

void CLinkTextItem::Reset()
{
    // Clearing m_surfaceMade makes OnPaint draw nothing until the next successful build, although
    // the surface object itself stays allocated.
    if (m_surfaceMade && m_surface != nullptr)
        m_surface->Release();
    m_surfaceMade = false;
    m_table.clear();
    m_redraw = false;
    CItem::Reset();
}

void CLinkTextItem::Release()
{
    if (m_surface != nullptr)
        m_surface->Release();
    m_surfaceMade = false;
    // The text item is released but the pointer stays set, and m_source is untouched, so a later
    // Refresh still finds what it needs to build again.
    if (m_textItem != nullptr)
        m_textItem->Release();
    CItem::Release();
}

void CLinkTextItem::Refresh()
{
    // Only what was built once has a source to build from.
    if (m_textItem != nullptr) {
        // BuildTextLink assigns m_source from the pointer it is given, so it gets a copy and not
        // the buffer of m_source itself.
        const std::string source = m_source;
        BuildTextLink(source.c_str(), BuildHorizontal, BuildVertical);
    }
    CItem::Refresh();
    m_redraw = true;
}

//-- Building

bool CLinkTextItem::Create(const char* name, const char* text, std::uint8_t font, float x, float y, float width,
                           float height)
{
    Reset();
    if (!Init(name, x, y, width, height))
        return false;
    // The build measures with m_font and with the size that Init stored, so both must be in place
    // before it starts.
    m_font = font;
    return BuildTextLink(text, BuildHorizontal, BuildVertical);
}

bool CLinkTextItem::SetLinkTxt(const char* text, std::uint32_t horizontal, std::uint32_t vertical)
{
    // A new text starts without a selection; the old text is rendered again without its links
    // should the build fail.
    m_table.clear();
    m_redraw = true;
    return BuildTextLink(text, horizontal, vertical);
}

bool CLinkTextItem::BuildTextLink(const char* text, std::uint32_t horizontal, std::uint32_t vertical)
{
    if (text == nullptr) {
        DebugLog("%s", TextItemFailure);
        return false;
    }
    Build build;
    build.horizontal = horizontal;
    build.vertical = vertical;
    // The order matters: the first stage yields the pixel size the surface is made with, and the
    // last lays the links out on that surface. A stage that fails ends the chain, and the Build
    // frees what the earlier ones made while the item's own members stay as they were.
    if (!MakeTextItem(text, build) || !MakeSurface(build) || !MakeTable(build))
        return false;
    m_source = text;
    Keep(build);
    return true;
}

bool CLinkTextItem::MakeTextItem(const char* text, Build& build)
{
    try {
        build.markup = ReadLinkMarkup(text, MbGetCodePage());
    } catch (const std::bad_alloc&) {
        DebugLog("%s", TextAllocationFailure);
        return false;
    }
    // The reader keeps the part before an error, but a text with a bad card index is refused as a
    // whole.
    if (build.markup.error != LinkMarkup::NoError) {
        DebugLog("%s", build.markup.error == LinkMarkup::TooManyDigits ? DigitsFailure : CardFailure);
        return false;
    }

    CCore& core = *CCore::GetInstance();
    const unsigned screenWidth = core.GetScreenWidth();
    const unsigned screenHeight = core.GetScreenHeight();
    CFontManager& fonts = core.GetFontManager();
    const std::string& plain = build.markup.text;
    build.pixelWidth = RoundedPixels(GetWidth(), screenWidth);
    // These two fields belong to the font manager the whole core shares and persist between calls,
    // so they are set before each layout here and in MakeTable.
    fonts.firstLine = 0;
    fonts.lineList = nullptr;
    build.textHeight = fonts.GetLineRects(build.pixelWidth, dynamic_cast<CDirectDrawSurface*>(core.GetScreenSurface()),
                                          plain.c_str(), m_font, static_cast<int>(build.horizontal),
                                          static_cast<int>(build.vertical), false, nullptr);
    const LONG itemHeight = TruncatedPixels(GetHeight(), screenHeight);
    // The text area is at least as tall as the item: 80 rows of text in a 200 pixel item give 200,
    // which leaves nothing to scroll, while 500 rows stay 500.
    if (itemHeight > build.textHeight)
        build.textHeight = itemHeight;

    build.textItem.reset(new (std::nothrow) CTxtItem);
    const float height = static_cast<float>(build.textHeight) / static_cast<float>(screenHeight);
    if (build.textItem == nullptr || !build.textItem->Create("Txt", plain.c_str(), m_font, &m_textColour, 0.0f, 0.0f,
                                                             build.horizontal, build.vertical, GetWidth(), height)) {
        DebugLog("%s", TextItemFailure);
        return false;
    }
    return true;
}

bool CLinkTextItem::MakeSurface(Build& build)
{
    CCore& core = *CCore::GetInstance();
    build.surface.reset(new (std::nothrow) CDirectDrawSurface);
    bool made = false;
    // An empty width or height never reaches Create; made stays false and the build ends as it
    // does when memory runs out.
    if (build.surface != nullptr && build.pixelWidth > 0 && build.textHeight > 0) {
        try {
            made = build.surface->Create(static_cast<DWORD>(build.pixelWidth), static_cast<DWORD>(build.textHeight),
                                         SurfaceFormat(core), SurfaceFlags);
        } catch (const std::exception& error) {
            DebugLog("%s", error.what());
        }
    }
    if (!made) {
        DebugLog("%s", SurfaceFailure);
        return false;
    }
    // The text item gets the bare address. Keep moves only the owning pointers, so the address
    // still holds once the surface belongs to the item.
    build.textItem->SetTargetSurface(build.surface.get());
    CDirectDrawSurface::Clear(build.surface.get(), CColor(0));
    return true;
}

bool CLinkTextItem::MakeTable(Build& build)
{
    const std::string& plain = build.markup.text;
    const std::vector<LinkMarkupLink>& links = build.markup.links;
    CFontManager& fonts = CCore::GetInstance()->GetFontManager();
    TextLinkList pieces;
    try {
        pieces.resize(links.size());
        // Each link goes in under its own index, which its pieces come back with: two
        // neighbouring links of one card keep their own kinds.
        for (std::size_t i = 0; i < links.size(); ++i) {
            pieces[i].id = static_cast<DWORD>(i);
            // The piece points into the plain text's own buffer, so that string must not change
            // before the layout has read it.
            pieces[i].text = plain.c_str() + links[i].start;
            pieces[i].length = links[i].length;
        }
    } catch (const std::bad_alloc&) {
        DebugLog("%s", TableAllocationFailure);
        return false;
    }
    const CFontManager::Box box{0, 0, build.pixelWidth, build.textHeight};
    fonts.firstLine = 0;
    fonts.lineList = nullptr;
    try {
        if (!fonts.LayoutLinkText(&box, build.surface.get(), plain.c_str(), pieces, m_font,
                                  static_cast<int>(build.horizontal), static_cast<int>(build.vertical), false)) {
            DebugLog("%s", LayoutFailure);
            return false;
        }
    } catch (const std::bad_alloc&) {
        DebugLog("%s", EntryAllocationFailure);
        return false;
    }
    try {
        // The list is counted again after the layout, because a link broken over several lines
        // comes back as several pieces.
        build.table.reserve(pieces.size());
    } catch (const std::bad_alloc&) {
        DebugLog("%s", TableAllocationFailure);
        return false;
    }
    try {
        for (const TextLinkEntry& piece : pieces) {
            // The id is the index given before the layout, not a card number; the card and the
            // kind are looked up through it.
            const LinkMarkupLink& link = links[piece.id];
            CLinkTextEntry entry;
            // A std::string cannot be built from a null pointer, so a piece without text gets an
            // empty one.
            entry.text = piece.text != nullptr ? piece.text : "";
            entry.card = link.card;
            entry.left = piece.rect.left;
            entry.top = piece.rect.top;
            entry.right = piece.rect.right;
            entry.bottom = piece.rect.bottom;
            entry.restState = link.active ? CLinkTextEntry::AtRest : CLinkTextEntry::Inactive;
            entry.state = entry.restState;
            build.table.push_back(std::move(entry));
        }
    } catch (const std::bad_alloc&) {
        DebugLog("%s", EntryAllocationFailure);
        return false;
    }
    return true;
}

void CLinkTextItem::Keep(Build& build)
{
    // The selection survives a build of the same text where its entry still is.
    std::size_t selected = m_table.size();
    if (m_keepSelection) {
        for (std::size_t i = 0; i < m_table.size(); ++i)
            if (m_table[i].state == CLinkTextEntry::Selected) {
                selected = i;
                break;
            }
    }
    // The index must exist in both tables: a selected entry 5 is given up when the new table has
    // only 4 entries. This is worked out before the old table is replaced below.
    const bool restore = selected < m_table.size() && selected < build.table.size();

    CCore& core = *CCore::GetInstance();
    const unsigned screenWidth = core.GetScreenWidth();
    // The width is stored back as the whole pixels the surface has, so later drawing uses the
    // width the text was measured for: 307 pixels on a 1024 pixel screen become 307/1024.
    SetSize(static_cast<float>(build.pixelWidth) / static_cast<float>(screenWidth), GetHeight());
    m_textHeight = build.textHeight;
    // The old text item is destroyed here, before the surface it may still have as its target goes
    // on the next line.
    m_textItem = std::move(build.textItem);
    m_surface = std::move(build.surface);
    m_surfaceMade = true;
    m_surfaceWidth = build.pixelWidth;
    m_surfaceHeight = build.textHeight;
    m_table = std::move(build.table);
    m_plainText = std::move(build.markup.text);
    m_horizontal = build.horizontal;
    m_vertical = build.vertical;
    m_redraw = true;
    if (restore) {
        const auto [first, last] = SameCard(selected);
        for (std::size_t i = first; i <= last; ++i)
            m_table[i].state = CLinkTextEntry::Selected;
    }
    // The offset depends on the new text height, so it is worked out after that has been stored.
    ComputeLevelOffset();
}

// Walks both ways from index, which must lie inside the table, and returns the first and last
// neighbour with the same card, both inclusive. With cards 7, 12, 12, 5 and index 2 the result is
// 1 and 2. Adjacent links to one card therefore act as one link, while a link to that card further
// off does not join in.
std::pair<std::size_t, std::size_t> CLinkTextItem::SameCard(std::size_t index) const
{
    const std::int32_t card = m_table[index].card;
    std::size_t first = index;
    while (first > 0 && m_table[first - 1].card == card)
        --first;
    std::size_t last = index;
    while (last + 1 < m_table.size() && m_table[last + 1].card == card)
        ++last;
    return {first, last};
}

void CLinkTextItem::SetColor(const std::uint32_t* text, const std::uint32_t* link, const std::uint32_t* hover,
                             std::uint32_t inactive)
{
    if (text != nullptr)
        m_textColour = *text;
    if (link != nullptr)
        m_linkColour = *link;
    if (hover != nullptr)
        m_hoverColour = *hover;
    // Unlike the three pointers above, where null keeps the present colour, this one is passed by
    // value and replaced on every call.
    m_inactiveColour = inactive;
    // The surface keeps its text over the key of the colour it was rendered in.
    m_redraw = true;
}

void CLinkTextItem::SetLevel(float level)
{
    m_level = level;
    ComputeLevelOffset();
}

void CLinkTextItem::ComputeLevelOffset()
{
    const LONG itemHeight = TruncatedPixels(GetHeight(), CCore::GetInstance()->GetScreenHeight());
    // The level is a percentage of the rows that do not fit: with 500 rows of text, a 200 pixel
    // item and level 50, the offset is 300 * 50 * 0.01 = 150.
    m_levelOffset = static_cast<std::int32_t>(static_cast<float>(m_textHeight - itemHeight) * m_level * 0.01f);
}

//-- The mouse

void CLinkTextItem::UpdateTime(std::int32_t now)
{
    (void)now;
    CCore& core = *CCore::GetInstance();
    // On this early return the entries keep the states they last had.
    if (!core.GetCursorState().IsShown() || !IsEnabled() || !IsVisible() || m_table.empty())
        return;
    const auto screenWidth = static_cast<float>(core.GetScreenWidth());
    const auto screenHeight = static_cast<float>(core.GetScreenHeight());
    CFrameInput& input = CFrameInput::Get();
    const float mouseX = input.GetFractionX(core.GetScreenWidth());
    const float mouseY = input.GetFractionY(core.GetScreenHeight());
    // The mouse is turned into pixels from the item's corner, rounded to the nearest. The level
    // offset then makes a text row of the height: 40 pixels below the top at offset 150 is row
    // 190, which compares directly with the entries.
    const auto x = static_cast<std::int32_t>(screenWidth * (mouseX - GetX()) + 0.5f);
    const auto y = static_cast<std::int32_t>(screenHeight * (mouseY - GetY()) + 0.5f) + m_levelOffset;

    for (std::size_t i = 0; i < m_table.size(); ++i) {
        CLinkTextEntry& entry = m_table[i];
        // With m_keepSelection a selected piece holds its state when the mouse leaves it or passes
        // over it; without it the state lasts until the next update that sees no click.
        const bool kept = m_keepSelection && entry.state == CLinkTextEntry::Selected;
        const bool inside =
            IsShown(entry) && x >= entry.left && x <= entry.right && y >= entry.top && y <= entry.bottom;
        // An earlier piece of a link under the mouse is first put to rest here, then gets its
        // state back. With pieces 0 to 2 in one link and the mouse on 1, piece 0 goes to rest,
        // piece 1 hands its state to all three, and the walk resumes at 3.
        if (!inside) {
            if (!kept)
                entry.state = entry.restState;
            continue;
        }
        bool clicked = false;
        if (input.IsLeftPressed()) {
            // The click is this item's: no other item sees it.
            input.TakeClick();
            // A new selection replaces the old one, so every entry returns to rest first. A click
            // on the piece already selected skips this but is still reported.
            if (m_keepSelection && entry.state != CLinkTextEntry::Selected)
                for (CLinkTextEntry& other : m_table)
                    other.state = other.restState;
            entry.state = CLinkTextEntry::Selected;
            clicked = true;
        } else if (!kept) {
            entry.state = CLinkTextEntry::Hovered;
        }
        // The other pieces of the link share the state; the walk goes on after them.
        const auto [first, last] = SameCard(i);
        for (std::size_t k = first; k <= last; ++k)
            m_table[k].state = entry.state;
        // The states are written before the card goes out, and entry must not be read after this
        // call: it refers into m_table, which a new build replaces.
        if (clicked)
            Notify("Goto", GetNotifyTarget(), static_cast<std::uint32_t>(entry.card));
        i = last;
    }
}

//-- Drawing

void CLinkTextItem::OnPaint()
{
    if (!IsVisible() || !m_surfaceMade || m_textItem == nullptr)
        return;
    if (m_redraw) {
        m_redraw = false;
        RenderPlainText();
    }
    const CCore& core = *CCore::GetInstance();
    const LONG x = TruncatedPixels(GetX(), core.GetScreenWidth());
    // Moving the origin up by the offset brings text row 150 to the item's top when the offset is
    // 150. DrawPieces adds the same y to each entry, which keeps the pieces aligned with the plain
    // text.
    const LONG y = TruncatedPixels(GetY(), core.GetScreenHeight()) - m_levelOffset;
    // Only the rows the level brings into the item's box are shown.
    CClipRect shown = m_textRect;
    // Both ends are inclusive, hence the 1 taken off below: offset 150 and a 200 pixel box leave
    // rows 150 to 349.
    shown.top = std::max<LONG>(shown.top, m_levelOffset);
    shown.bottom = std::min<LONG>(shown.bottom, m_levelOffset + BoxHeight() - 1);
    if (!shown.IsEmpty())
        CFontManager::CompositeText(m_surface.get(), shown, x, y, &m_textColour);
    // The pieces come after the plain text, since they fill the passages that RenderPlainText
    // blanked.
    DrawPieces(x, y);
}

LONG CLinkTextItem::BoxHeight()
{
    // An item made without a height of its own is as tall as its text.
    const LONG itemHeight = TruncatedPixels(GetHeight(), CCore::GetInstance()->GetScreenHeight());
    return itemHeight > 0 ? itemHeight : m_textHeight;
}

bool CLinkTextItem::IsShown(const CLinkTextEntry& entry)
{
    // A piece's rows run from its top to the row before its bottom.
    return entry.top >= m_levelOffset && entry.bottom <= m_levelOffset + BoxHeight();
}

void CLinkTextItem::RenderPlainText()
{
    const CCore& core = *CCore::GetInstance();
    CTxtItem& text = *m_textItem;
    // DrawPieces leaves the text item aimed at the screen with a piece's size, position and
    // colour, so everything is set back before the plain text is rendered.
    text.SetTargetSurface(m_surface.get());
    text.SetPosition(0.0f, 0.0f);
    text.SetSize(GetWidth(), static_cast<float>(m_textHeight) / static_cast<float>(core.GetScreenHeight()));
    text.SetTextBuffer(m_plainText.c_str());
    text.SetAlignment(m_horizontal, m_vertical);
    text.SetColour(m_textColour);
    // The rectangle is taken while the full text and its alignment are set; the loop below changes
    // both. OnPaint clips it to the rows in view.
    m_textRect = text.GetTextRect();
    text.OnPaint();

    // The link passages are blanked to the key, so that only their pieces show there: what
    // the piece takes drawn alone, and the whole of its place in the layout, which a justified
    // line makes wider.
    const CColor key = TextKeyColor(CColor(m_textColour));
    text.SetAlignment(PieceHorizontal, PieceVertical);
    for (const CLinkTextEntry& entry : m_table) {
        text.SetTextBuffer(entry.text.c_str());
        const CClipRect measured = text.GetTextRect();
        // The measured rectangle is relative to the piece, so the entry's corner is added, and the
        // larger extent wins on each side. An entry from 100 to 160 measured as -2 to 54 blanks
        // columns 98 to 159; the entry's right and bottom are exclusive, so 1 is taken off.
        const CClipRect blank(std::min(measured.left + entry.left, entry.left),
                              std::min(measured.top + entry.top, entry.top),
                              std::max(measured.right + entry.left, entry.right - 1),
                              std::max(measured.bottom + entry.top, entry.bottom - 1));
        // The blank may reach past the surface's edge, as at column -2, so it is cut to the
        // surface and skipped when nothing is left.
        const CClipResult part = ClipToArea(blank, m_surfaceWidth, m_surfaceHeight);
        if (part.valid)
            CDirectDrawSurface::Clear(m_surface.get(), part.rect, key);
    }
    text.SetTextBuffer(m_plainText.c_str());
}

bool CLinkTextItem::StateColour(std::uint32_t state, std::uint32_t& colour) const
{
    switch (state) {
    case CLinkTextEntry::AtRest:
        colour = m_linkColour;
        return true;
    case CLinkTextEntry::Hovered:
        colour = m_hoverColour;
        return true;
    // A selected link takes the colour of the plain text around it.
    case CLinkTextEntry::Selected:
        colour = m_textColour;
        return true;
    case CLinkTextEntry::Inactive:
        colour = m_inactiveColour;
        return true;
    default:
        // A state outside the four returns false and leaves colour unset, and DrawPieces then
        // skips the piece.
        return false;
    }
}

void CLinkTextItem::DrawPieces(LONG x, LONG y)
{
    CCore& core = *CCore::GetInstance();
    const auto screenWidth = static_cast<float>(core.GetScreenWidth());
    const auto screenHeight = static_cast<float>(core.GetScreenHeight());
    CTxtItem& text = *m_textItem;
    // The pieces go straight to the screen and not to the surface, so a change of state shows on
    // the next paint without rendering the plain text again.
    text.SetTargetSurface(core.GetScreenSurface());
    text.SetAlignment(PieceHorizontal, PieceVertical);
    for (const CLinkTextEntry& entry : m_table) {
        std::uint32_t colour = 0;
        if (!IsShown(entry) || !StateColour(entry.state, colour))
            continue;
        text.SetTextBuffer(entry.text.c_str());
        // Each piece gets the size of its own place in the layout, turned from pixels into the
        // screen fractions the text item works in.
        text.SetSize(static_cast<float>(entry.right - entry.left) / screenWidth,
                     static_cast<float>(entry.bottom - entry.top) / screenHeight);
        const float left = static_cast<float>(entry.left + x) / screenWidth;
        const float top = static_cast<float>(entry.top + y) / screenHeight;
        // The shadow is drawn first so that the piece itself lies over it; position and colour are
        // then set again for the second pass.
        if (m_shadow) {
            text.SetPosition(left + ShadowRight, top + ShadowDown);
            text.SetColour(m_shadowColour);
            text.OnPaint();
        }
        text.SetPosition(left, top);
        text.SetColour(colour);
        text.OnPaint();
    }
    // The table's texts may go before the text item does.
    text.SetTextBuffer(m_plainText.c_str());
}
