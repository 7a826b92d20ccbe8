/*
 * Keeps the lines and two indices, the selection and the first visible line, which the keys, the
 * mouse and the scroll bar move and OnPaint reads. Layout turns the box and its margins into the
 * text area and the number of visible lines, and runs again after each change of place, size or
 * margins. In each frame UpdateTime takes the first visible line from the scroll bar, then handles
 * clicks and, with focus, the queued keys. ScrollTo writes its result to the scroll bar as well,
 * because the next frame reads it back from there. Places are screen fractions, turned into whole
 * pixels alike for drawing and clicking.
 */
#include "ui/widgets/LstBoxItem.h"

#include "core/Core.h"
#include "core/FrameInput.h"
#include "display/surface/DirectDrawSurface.h"
#include "display/text/FontManager.h"
#include "ui/widgets/KeyboardBuffer.h"
#include "ui/ScreenFraction.h"
#include "ui/widgets/SliderItem.h"
#include "ui/widgets/SprItem.h"
#include "ui/widgets/WidgetMouse.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace {

// GetString returns a reference, so an index outside the lines needs a string that outlives the
// call.
const std::string NoText;

//-- The set-up of the script function CreateLstBoxItem
constexpr float BackgroundX = 0.1f;
constexpr float BackgroundY = 0.1f;
constexpr float MarginLeft = 0.03754693f;
constexpr float MarginTop = 0.03338898f;
// 55 pixels of the 799 the set-up measures in.
constexpr float MarginRight = 55.0f / 799.0f;
constexpr float MarginBottom = 0.03338898f;
constexpr float ScrollBarX = 0.1f;
constexpr float ScrollBarY = 0.15826377f;
constexpr float ScrollBarWidth = 0.027534418f;
constexpr float ScrollBarHeight = 0.5843072f;
constexpr const char* ScrollBarUp = "Spr\\Test_ButtonUp.spr";
constexpr const char* ScrollBarDown = "Spr\\Test_ButtonDown.spr";
constexpr const char* ScrollBarThumb = "Spr\\Test_Slider.spr";

// The font manager's alignment codes of the lines: default across, top down.
constexpr int HorizontalDefault = 4;
constexpr int VerticalTop = 0;

// The whole lines that fit: truncated toward zero, 0 for a ratio out of range or not a
// number (a line height of 0).
std::int32_t WholeLines(float value)
{
    // The bound is the largest float below 2^31, so the cast below stays defined. The test is
    // negated because a comparison with NaN is false, which sends NaN to the 0 branch too.
    if (!(std::fabs(value) < 2147483520.0f))
        return 0;
    return static_cast<std::int32_t>(value);
}

} // namespace

CLstBoxItem::CLstBoxItem() = default;

CLstBoxItem::~CLstBoxItem() { CLstBoxItem::Reset(); }

// The order matters: Create zeroes the margins, so SetMargins has to follow it, and the scroll bar
// comes last so that its range is set from the final number of visible lines.
std::unique_ptr<CLstBoxItem> CLstBoxItem::CreateForScript(const char* name, const char* backgroundFile, BYTE font,
                                                          float x, float y, float width, float height)
{
    std::unique_ptr<CLstBoxItem> list(new (std::nothrow) CLstBoxItem);
    if (!list || !list->Create(name, x, y, width, height, font, ScriptLineHeight, ScriptSelectedColour,
                               ScriptNormalColour, ScriptDisabledColour, NoLimit, ScriptHoverColour))
        return nullptr;
    std::unique_ptr<CSprItem> background(new (std::nothrow) CSprItem);
    if (background && background->Create("lstspr", backgroundFile, 1, BackgroundX, BackgroundY,
                                         CSliderItem::ReferenceWidth, CSliderItem::ReferenceHeight, true, 0)) {
        // SetBackground moves the sprite to the list's corner, so BackgroundX and BackgroundY do
        // not decide where it ends up. Without a background the list keeps the width and height
        // passed in.
        list->SetBackground(std::move(background));
        list->FitToBackground();
    }
    list->SetMargins(MarginLeft, MarginTop, MarginRight, MarginBottom);
    // A scroll bar some of whose parts cannot be loaded still scrolls; it draws what it has.
    std::unique_ptr<CSliderItem> scrollBar(new (std::nothrow) CSliderItem);
    if (scrollBar) {
        scrollBar->Create("ScrollBar", ScrollBarX, ScrollBarY, ScrollBarWidth, ScrollBarHeight, ScrollBarUp,
                          ScrollBarDown, ScrollBarThumb);
        // Unlike the background, the scroll bar is not moved to the list: it stays at ScrollBarX,
        // ScrollBarY on the screen, and a later SetPosition shifts it by the distance the list
        // moves.
        list->SetScrollBar(std::move(scrollBar));
    }
    return list;
}

bool CLstBoxItem::Create(const char* name, float x, float y, float width, float height, BYTE font, float lineHeight,
                         DWORD selectedColour, DWORD normalColour, DWORD disabledColour, std::int32_t maxLines,
                         DWORD hoverColour)
{
    if (!CKeyboardReceiverItem::Init(name, x, y, width, height))
        return false;
    m_font = font;
    m_lineHeight = lineHeight;
    m_selectedColour = selectedColour;
    m_normalColour = normalColour;
    m_disabledColour = disabledColour;
    m_maxLines = maxLines;
    m_hoverColour = hoverColour;
    m_marginLeft = m_marginTop = m_marginRight = m_marginBottom = 0;
    Layout();
    // Keys queued before the list existed must not act on it.
    if (CKeyboardBuffer* buffer = CKeyboardBuffer::FindInstance())
        buffer->Clear();
    return true;
}

void CLstBoxItem::Reset()
{
    CKeyboardReceiverItem::Reset();
    // Clear runs while the scroll bar still exists and also sets its range and value; both helpers
    // test for a null scroll bar, so a second Reset, such as the destructor's, does no harm.
    Clear();
    if (m_background)
        m_background->Reset();
    m_background.reset();
    if (m_scrollBar)
        m_scrollBar->Reset();
    m_scrollBar.reset();
}

//-- The lines

bool CLstBoxItem::HasRoom() const { return m_maxLines < 0 || static_cast<std::int64_t>(m_lines.size()) < m_maxLines; }

// All the adding methods end here, so the limit and the scroll range are handled in one place. The
// position must not exceed the number of lines. Null text becomes an empty line, and a full list
// is left unchanged. The selection and the first visible line keep their index, whatever is
// inserted before them.
std::int32_t CLstBoxItem::Insert(std::size_t position, const char* text)
{
    if (HasRoom()) {
        m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(position), text ? text : "");
        UpdateScrollRange();
    }
    return GetCount();
}

std::int32_t CLstBoxItem::AddString(const char* text) { return Insert(m_lines.size(), text); }

std::int32_t CLstBoxItem::AddStringFirst(const char* text) { return Insert(0, text); }

std::int32_t CLstBoxItem::InsertString(std::int32_t index, const char* text)
{
    // The index is raised to 0 before the cast, since a negative value would become a huge
    // unsigned one and land at the end.
    const std::size_t position = std::min(static_cast<std::size_t>(std::max(index, 0)), m_lines.size());
    return Insert(position, text);
}

std::int32_t CLstBoxItem::AddStrings(std::int32_t count, const char* const* texts)
{
    // A null array adds nothing, and the loop stops at the first text that finds no room.
    for (std::int32_t i = 0; texts && i < count && HasRoom(); ++i)
        AddString(texts[i]);
    return GetCount();
}

void CLstBoxItem::Clear()
{
    m_lines.clear();
    m_selection = 0;
    UpdateScrollRange();
    ScrollTo(0);
}

// The reference points into the vector, so adding or clearing lines can make it invalid.
const std::string& CLstBoxItem::GetString(std::int32_t index)
{
    if (index < 0 || index >= GetCount())
        return NoText;
    return m_lines[static_cast<std::size_t>(index)];
}

const std::string& CLstBoxItem::GetSelectedString() { return GetString(m_selection); }

std::int32_t CLstBoxItem::FindString(const char* text) const
{
    const std::string wanted = text ? text : "";
    const auto found = std::find(m_lines.begin(), m_lines.end(), wanted);
    return found == m_lines.end() ? -1 : static_cast<std::int32_t>(found - m_lines.begin());
}

//-- Scrolling and selection

void CLstBoxItem::ScrollTo(std::int32_t line)
{
    // One past the scroll bar's highest value, as the keys have always allowed.
    const std::int64_t last = std::int64_t(GetCount()) - m_visibleLines + 1;
    // With 20 lines and 8 visible, last is 13 and a request for 15 gives 13. With 3 lines and 8
    // visible, last is -4, and the outer max brings the result back to 0.
    m_firstVisible = static_cast<std::int32_t>(std::max<std::int64_t>(std::min<std::int64_t>(line, last), 0));
    if (m_scrollBar)
        m_scrollBar->SetValue(m_firstVisible);
}

// Has to run whenever the line count or the number of visible lines changes. 20 lines with 8
// visible give 0 to 12; a list that fits gives 0 to 0.
void CLstBoxItem::UpdateScrollRange()
{
    if (!m_scrollBar)
        return;
    const std::int32_t count = GetCount();
    m_scrollBar->SetRange(0, count > m_visibleLines ? count - m_visibleLines : 0);
}

// Scrolls no further than needed: a selection above the view becomes its first line, one below it
// the last. With 8 visible lines from 0, selecting 10 scrolls to 3, which shows 3 to 10.
void CLstBoxItem::KeepSelectionInView()
{
    if (m_selection < m_firstVisible)
        ScrollTo(m_selection);
    else if (m_selection > m_firstVisible + m_visibleLines - 1)
        ScrollTo(m_selection - m_visibleLines + 1);
}

void CLstBoxItem::SetLstPos(std::int32_t index)
{
    // The inner max keeps the upper bound at 0 for an empty list, because std::clamp needs its
    // bounds in order; the selection then becomes -1, meaning none.
    m_selection = std::clamp(index, 0, std::max(GetCount() - 1, 0));
    if (GetCount() == 0)
        m_selection = -1;
    KeepSelectionInView();
}

void CLstBoxItem::NotifyClic(std::int32_t index)
{
    Notify("Clic", GetNotifyTarget(), static_cast<std::uint32_t>(index));
}

//-- Place and size

void CLstBoxItem::Layout()
{
    m_textLeft = GetLeft() + m_marginLeft;
    m_textRight = GetRight() - m_marginRight;
    m_textTop = GetTop() + m_marginTop;
    m_textBottom = GetBottom() - m_marginBottom;
    // A text area 0.35 high with lines of 0.0333 gives 10.5, so 10 lines. Margins larger than the
    // box make the ratio negative, which counts as 0 lines.
    m_visibleLines = std::max(WholeLines((m_textBottom - m_textTop) / m_lineHeight), 0);
    UpdateScrollRange();
}

void CLstBoxItem::SetMargins(float left, float top, float right, float bottom)
{
    m_marginLeft = left;
    m_marginTop = top;
    m_marginRight = right;
    m_marginBottom = bottom;
    Layout();
}

void CLstBoxItem::SetPosition(float x, float y)
{
    // The distance is taken before the base class stores the new position; afterwards it would be
    // 0 and the parts would stay behind.
    const float dx = x - GetX();
    const float dy = y - GetY();
    CKeyboardReceiverItem::SetPosition(x, y);
    if (m_background)
        m_background->SetPosition(m_background->GetX() + dx, m_background->GetY() + dy);
    if (m_scrollBar)
        m_scrollBar->SetPosition(m_scrollBar->GetX() + dx, m_scrollBar->GetY() + dy);
    Layout();
}

void CLstBoxItem::SetSize(float width, float height)
{
    CKeyboardReceiverItem::SetSize(width, height);
    Layout();
}

void CLstBoxItem::SetBackground(std::unique_ptr<CSprItem> background)
{
    m_background = std::move(background);
    if (m_background)
        m_background->SetPosition(GetX(), GetY());
}

void CLstBoxItem::FitToBackground()
{
    if (m_background)
        SetSize(m_background->GetWidth(), m_background->GetHeight());
}

void CLstBoxItem::SetScrollBar(std::unique_ptr<CSliderItem> scrollBar)
{
    m_scrollBar = std::move(scrollBar);
    UpdateScrollRange();
}

//-- The frame

void CLstBoxItem::UpdateTime(std::int32_t now)
{
    if (!IsEnabled())
        return;
    CKeyboardReceiverItem::UpdateTime(now);
    if (m_background)
        m_background->UpdateTime(now);
    if (m_scrollBar) {
        m_scrollBar->UpdateTime(now);
        // The scroll bar's value wins in every frame, so setting m_firstVisible without also
        // setting the scroll bar would be undone here.
        m_firstVisible = m_scrollBar->GetValue();
    }
    // While the thumb is dragged the mouse may pass over the text, which must not change the
    // selection.
    if (!m_scrollBar || !m_scrollBar->IsDragging())
        UpdateMouse();
    if (HasFocus())
        UpdateKeyboard(now);
}

void CLstBoxItem::UpdateMouse()
{
    CCore* core = CCore::GetInstance();
    if (!core || !core->GetCursorState().IsShown())
        return;
    const CWidgetMouse mouse = CWidgetMouse::Read(*core);
    if (!mouse.newPress || mouse.x < m_textLeft || mouse.x > m_textRight || mouse.y < m_textTop ||
        mouse.y > m_textBottom)
        return;
    if (!HasFocus()) {
        SetFocus(true);
        // Keys queued while the list had no focus are dropped, as UpdateKeyboard may run later in
        // this same frame.
        if (CKeyboardBuffer* buffer = CKeyboardBuffer::FindInstance())
            buffer->Clear();
    }
    const LONG offset = TruncatedPixels(mouse.y - m_textTop, core->GetScreenHeight());
    const LONG linePixels = TruncatedPixels(m_lineHeight, core->GetScreenHeight());
    // A click in the text area that meets no line, such as below the last one, leaves nothing
    // selected and sends no "Clic".
    m_selection = -1;
    const std::int32_t end = std::min(m_firstVisible + m_visibleLines, GetCount());
    for (std::int32_t line = m_firstVisible; line < end; ++line) {
        const std::int64_t top = std::int64_t(line - m_firstVisible) * linePixels;
        if (offset >= top && offset < top + linePixels) {
            m_selection = line;
            break;
        }
    }
    if (m_selection >= 0)
        NotifyClic(m_selection);
}

// Does not check the new index; the callers make sure a line exists in that direction.
void CLstBoxItem::MoveSelection(std::int32_t step)
{
    m_selection += step;
    KeepSelectionInView();
    NotifyClic(m_selection);
}

void CLstBoxItem::UpdateKeyboard(std::int32_t now)
{
    CKeyboardBuffer* buffer = CKeyboardBuffer::FindInstance();
    if (!buffer)
        return;
    buffer->Update(static_cast<std::uint32_t>(now));
    const std::int32_t count = GetCount();
    // A code of 0 means the queue is empty and ends the loop.
    while (std::uint32_t code = buffer->PopKey()) {
        switch (code) {
        case CKeyboardBuffer::Enter:
        case CKeyboardBuffer::NumpadEnter:
            // Enter reports the selection even if it has not changed; with nothing selected the
            // index is -1, sent to the script as 0xFFFFFFFF.
            NotifyClic(m_selection);
            if (m_selectCallback)
                m_selectCallback(m_selection, GetSelectedString().c_str());
            // The keys behind Enter wait for the next frame.
            return;
        case CKeyboardBuffer::Home:
            if (count == 0)
                break;
            // Compared before the selection is overwritten, so that Home on the first line sends
            // nothing.
            if (m_selection != 0)
                NotifyClic(0);
            m_selection = 0;
            ScrollTo(0);
            break;
        case CKeyboardBuffer::End:
            if (count == 0)
                break;
            if (m_selection != count - 1)
                NotifyClic(count - 1);
            m_selection = count - 1;
            ScrollTo(count - m_visibleLines);
            break;
        case CKeyboardBuffer::Up:
            if (m_selection > 0)
                MoveSelection(-1);
            break;
        case CKeyboardBuffer::Down:
            if (m_selection < count - 1)
                MoveSelection(1);
            break;
        case CKeyboardBuffer::PageUp: {
            if (count == 0)
                break;
            const std::int32_t previous = m_selection;
            // Moves one line less than a page and puts the selection on the bottom row: from 20
            // with 8 visible it goes to 13, and the view starts at 6.
            m_selection = std::clamp(m_selection - m_visibleLines + 1, 0, count - 1);
            ScrollTo(m_selection - m_visibleLines + 1);
            if (previous != 0)
                NotifyClic(m_selection);
            break;
        }
        case CKeyboardBuffer::PageDown: {
            if (count == 0)
                break;
            const std::int32_t previous = m_selection;
            // The mirror of PageUp, with the selection on the top row: from 5 with 8 visible and
            // 30 lines it goes to 12, and the view starts at 12.
            m_selection = std::clamp(m_selection + m_visibleLines - 1, 0, count - 1);
            ScrollTo(m_selection);
            if (previous != count - 1)
                NotifyClic(m_selection);
            break;
        }
        default:
            break;
        }
    }
}

// Disabled goes before selected, and selected before hovered. The core is used without a null
// test, which relies on OnPaint having made it.
DWORD CLstBoxItem::LineColour(std::int32_t index, LONG y, LONG linePixels) const
{
    if (!IsEnabled())
        return m_disabledColour;
    if (index == m_selection)
        return m_selectedColour;
    const CCore& core = *CCore::GetInstance();
    const float screenWidth = static_cast<float>(core.GetScreenWidth());
    const float left = screenWidth * m_textLeft;
    const float right = left + screenWidth * (m_textRight - m_textLeft) - 1.0f;
    const CFrameInput& input = CFrameInput::Get();
    const float mouseX = static_cast<float>(input.GetX());
    // Both ends count as inside, hence the - 1: a 19-pixel row at y 100 covers 100 to 118, and the
    // next row starts at 119.
    const bool hovered = mouseX >= left && mouseX <= right && input.GetY() >= y && input.GetY() <= y + linePixels - 1;
    return hovered ? m_hoverColour : m_normalColour;
}

void CLstBoxItem::OnPaint()
{
    if (!IsVisible())
        return;
    // The background goes first so that the scroll bar and the lines lie over it.
    if (m_background)
        m_background->OnPaint();
    if (m_scrollBar)
        m_scrollBar->OnPaint();
    CCore* core = CCore::GetInstance();
    if (!core)
        return;
    auto* screen = dynamic_cast<Tarnwel::CDirectDrawSurface*>(core->GetScreenSurface());
    if (!screen)
        return;
    const LONG top = TruncatedPixels(m_textTop, core->GetScreenHeight());
    const LONG linePixels = TruncatedPixels(m_lineHeight, core->GetScreenHeight());
    const LONG left = TruncatedPixels(m_textLeft, core->GetScreenWidth());
    const LONG width = TruncatedPixels(m_textRight - m_textLeft, core->GetScreenWidth());
    CFontManager& fonts = core->GetFontManager();
    // Bounded by the count too, since the view may reach past the last line.
    const std::int32_t end = std::min(m_firstVisible + m_visibleLines, GetCount());
    for (std::int32_t line = m_firstVisible; line < end; ++line) {
        const LONG y = top + (line - m_firstVisible) * linePixels;
        const DWORD colour = LineColour(line, y, linePixels);
        const char* text = m_lines[static_cast<std::size_t>(line)].c_str();
        if (m_shadow) {
            // These two fields belong to the shared font manager and are set again before each
            // DrawText, so that values left by another drawing do not affect this line.
            fonts.firstLine = 0;
            fonts.lineList = nullptr;
            fonts.DrawText(screen, text, m_font, &ShadowColour, left + 1, y, width, linePixels, HorizontalDefault,
                           VerticalTop, false);
        }
        fonts.firstLine = 0;
        fonts.lineList = nullptr;
        fonts.DrawText(screen, text, m_font, &colour, left, y, width, linePixels, HorizontalDefault, VerticalTop,
                       false);
    }
}
