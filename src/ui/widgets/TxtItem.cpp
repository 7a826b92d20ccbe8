/*
 * Holds one text, as a copy of its own or a borrowed buffer, and hands it to the font manager to
 * be measured and drawn. Positions and sizes are kept as screen fractions; Pixels turns them into
 * pixels, and measured sizes are divided by the screen size on the way back. The font manager is
 * shared, so calls after Create go through Fonts, which first gives it this item's first line and
 * line list. Create, SetText and SetTextBuffer change the text through Show, which keeps the owned
 * buffer and the shown pointer in step.
 */
#include "ui/widgets/TxtItem.h"

#include "core/Core.h"
#include "display/surface/DirectDrawSurface.h"
#include "display/text/FontManager.h"
#include "foundation/DebugLog.h"
#include "ui/ScreenFraction.h"

#include <cstring>
#include <new>

using Tarnwel::CDirectDrawSurface;

namespace {

// A copy of the text in a buffer of its own, a null or empty text as the blank; null when it
// cannot be allocated.
std::unique_ptr<char[]> CopyOf(const char* text)
{
    // The blank also matters to OnPaint, which draws no frame around a text that starts with a
    // space.
    if (text == nullptr || *text == '\0')
        text = CTxtItem::BlankText;
    const std::size_t size = std::strlen(text) + 1;
    std::unique_ptr<char[]> copy(new (std::nothrow) char[size]);
    if (copy != nullptr)
        std::memcpy(copy.get(), text, size);
    return copy;
}

CDirectDrawSurface* ScreenOf(CCore& core) { return dynamic_cast<CDirectDrawSurface*>(core.GetScreenSurface()); }

} // namespace

CTxtItem::~CTxtItem() { CTxtItem::Reset(); }

void CTxtItem::Reset()
{
    CItem::Reset();
    // A borrowed buffer stays shown: its owner lets it go.
    if (m_owned != nullptr)
        Show(nullptr, nullptr);
}

void CTxtItem::Show(std::unique_ptr<char[]> owned, const char* text)
{
    // The old owned buffer is freed here, before text is stored, so text must not point into it;
    // SetText meets this by copying first.
    m_owned = std::move(owned);
    m_text = m_owned != nullptr ? m_owned.get() : text;
}

bool CTxtItem::SetText(const char* text)
{
    // Copied before the old buffer goes: the text may be the item's own.
    std::unique_ptr<char[]> copy = CopyOf(text);
    Show(std::move(copy), nullptr);
    return m_text != nullptr;
}

bool CTxtItem::SetTextBuffer(const char* buffer)
{
    Show(nullptr, buffer);
    return true;
}

CFontManager& CTxtItem::Fonts()
{
    CFontManager& fonts = m_fontManager != nullptr ? *m_fontManager : CCore::GetInstance()->GetFontManager();
    // Set on every call, since another text item may have left its own values in the same manager.
    fonts.firstLine = m_firstLine;
    fonts.lineList = &m_lines;
    return fonts;
}

CTxtItem::PixelBox CTxtItem::Pixels()
{
    const CCore& core = *CCore::GetInstance();
    const unsigned width = core.GetScreenWidth();
    const unsigned height = core.GetScreenHeight();
    return {RoundedPixels(GetX(), width), RoundedPixels(GetY(), height), RoundedPixels(GetWidth(), width),
            RoundedPixels(GetHeight(), height)};
}

//-- Creation and measures

bool CTxtItem::Create(const char* name, const char* text, std::uint8_t font, const std::uint32_t* colour, float x,
                      float y, std::uint32_t horizontalAlignment, std::uint32_t verticalAlignment, float width,
                      float height)
{
    if (text == nullptr) {
        DebugLog("Erreur ( CTxtItem \\ Create ) : Erreur argument invalide !");
        return false;
    }
    CCore& core = *CCore::GetInstance();
    CFontManager& fonts = core.GetFontManager();
    // Built aside and kept only once it is laid out, so a failure leaves the item as it was.
    std::unique_ptr<char[]> copy = CopyOf(text);
    if (copy == nullptr) {
        DebugLog("Erreur ( CTxtItem \\ Create ) : Erreur initialisation chaine !");
        return false;
    }
    const unsigned screenWidth = core.GetScreenWidth();
    const unsigned screenHeight = core.GetScreenHeight();
    // -1 leaves a side open for LayoutText to measure, and box brings the result back: 160 pixels
    // on a 640-pixel screen are then kept as a width of 0.25.
    CFontManager::Box box{RoundedPixels(x, screenWidth), RoundedPixels(y, screenHeight),
                          width > 0 ? RoundedPixels(width, screenWidth) : -1,
                          height > 0 ? RoundedPixels(height, screenHeight) : -1};
    // Set by hand rather than by Fonts(), which would use a manager kept from an earlier Create;
    // m_fontManager changes only after the layout succeeds.
    fonts.firstLine = m_firstLine;
    fonts.lineList = &m_lines;
    if (!fonts.LayoutText(&box, ScreenOf(core), copy.get(), font, static_cast<int>(horizontalAlignment),
                          static_cast<int>(verticalAlignment), false)) {
        DebugLog("Erreur ( CTxtItem \\ Create ) : Erreur calcule dimension texte !");
        return false;
    }
    // Only a size below 0 is measured; 0 lays out open but stays 0.
    if (width < 0)
        width = static_cast<float>(box.width) / static_cast<float>(screenWidth);
    if (height < 0)
        height = static_cast<float>(box.height) / static_cast<float>(screenHeight);

    // From here on the item changes, so if Init fails it already has the new text, font, colour
    // and alignment.
    m_fontManager = &fonts;
    Show(std::move(copy), nullptr);
    m_font = font;
    m_colour = colour != nullptr ? *colour : 0;
    m_horizontal = horizontalAlignment;
    m_vertical = verticalAlignment;
    if (!Init(name, x, y, width, height)) {
        DebugLog("Erreur ( CTxtItem \\ Create ) : Erreur appel createur de base !");
        return false;
    }
    return true;
}

bool CTxtItem::ReCalcLayout(bool locked)
{
    CCore& core = *CCore::GetInstance();
    const PixelBox pixels = Pixels();
    // Both sides are open whatever size the item has, so a text replaced by a longer one is
    // measured in full. The position still counts, as the box starts there.
    CFontManager::Box box{pixels.x, pixels.y, -1, -1};
    if (!Fonts().LayoutText(&box, ScreenOf(core), m_text, m_font, static_cast<int>(m_horizontal),
                            static_cast<int>(m_vertical), locked)) {
        DebugLog("Erreur ( CTxtItem \\ ReCalcLayout ) : Erreur calcule dimension texte !");
        return false;
    }
    SetSize(static_cast<float>(box.width) / static_cast<float>(core.GetScreenWidth()),
            static_cast<float>(box.height) / static_cast<float>(core.GetScreenHeight()));
    return true;
}

void CTxtItem::ReCalcHeight(bool locked)
{
    CCore& core = *CCore::GetInstance();
    // GetLineRects returns the height in pixels; CountLines passes a list as the last argument,
    // while here no lines are collected. 48 pixels on a 480-line screen become 0.1.
    const int height =
        Fonts().GetLineRects(Pixels().width, ScreenOf(core), m_text, m_font, static_cast<int>(m_horizontal),
                             static_cast<int>(m_vertical), locked, nullptr);
    SetSize(GetWidth(), static_cast<float>(height) / static_cast<float>(core.GetScreenHeight()));
}

int CTxtItem::CountLines()
{
    CCore& core = *CCore::GetInstance();
    m_lines.Clear();
    CFontManager& fonts = Fonts();
    // Overrides what Fonts() has just set: counting starts at the first line even when the item is
    // paged further down, and m_lines is handed over through the last argument alone. The next
    // Fonts() call puts the item's values back.
    fonts.firstLine = 0;
    fonts.lineList = nullptr;
    fonts.GetLineRects(Pixels().width, ScreenOf(core), m_text, m_font, static_cast<int>(m_horizontal),
                       static_cast<int>(m_vertical), false, &m_lines);
    // What the layout filled, so a text that cannot be laid out counts no line.
    m_lineCount = static_cast<std::int32_t>(m_lines.GetCount());
    return m_lineCount;
}

CClipRect CTxtItem::GetTextRect()
{
    auto* surface = dynamic_cast<CDirectDrawSurface*>(GetTargetSurface());
    const PixelBox box = Pixels();
    CClipRect rect = Fonts().MeasureText(box.width, box.height, surface, m_text, m_font, static_cast<int>(m_horizontal),
                                         static_cast<int>(m_vertical), false, nullptr);
    if (surface == nullptr)
        return rect;
    const auto width = static_cast<LONG>(surface->width);
    const auto height = static_cast<LONG>(surface->height);
    // The bounds are inclusive, so sharing a single pixel is an overlap. Without one the rectangle
    // goes back uncut and lies outside the surface.
    const bool overlaps = rect.top <= height - 1 && rect.bottom >= 0 && rect.left <= width - 1 && rect.right >= 0;
    if (!overlaps)
        return rect;
    return ClipToArea(rect, width, height).rect;
}

//-- Drawing

void CTxtItem::OnPaint()
{
    if (!IsVisible())
        return;
    CCore& core = *CCore::GetInstance();
    const PixelBox box = Pixels();
    Tarnwel::CSurface* target = GetTargetSurface();
    const bool onScreen = target == core.GetScreenSurface();
    // The core draws its rectangles into the frame only, so another target has no frame.
    if (onScreen && m_text != nullptr && m_text[0] != ' ' && HasFrame())
        core.DrawRect(target, CClipRect(box.x, box.y, box.x + box.width, box.y + box.height), GetFrameColour());
    // An item that was never created takes the core's manager on its first paint and draws its
    // text from the next one on.
    if (m_fontManager == nullptr) {
        m_fontManager = &core.GetFontManager();
        return;
    }
    auto* surface = dynamic_cast<CDirectDrawSurface*>(target);
    if (surface == nullptr)
        return;
    const int horizontal = static_cast<int>(m_horizontal);
    const int vertical = static_cast<int>(m_vertical);
    if (!onScreen) {
        Fonts().RenderText(surface, m_text, m_font, &m_colour, box.width, box.height, horizontal, vertical, false,
                           nullptr);
        return;
    }
    if (HasShadow()) {
        // Drawn before the text, which then lies on top of it: with box.x at 100 the shadow starts
        // at 101, on the same rows.
        const DWORD shadow = GetShadowColour();
        Fonts().DrawText(surface, m_text, m_font, &shadow, box.x + 1, box.y, box.width, box.height, horizontal,
                         vertical, false);
    }
    Fonts().DrawText(surface, m_text, m_font, &m_colour, box.x, box.y, box.width, box.height, horizontal, vertical,
                     false);
}
