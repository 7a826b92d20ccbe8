/*
 * Keeps at most one text item as a button's tooltip. Set makes the item on the first text and only
 * swaps the text afterwards, so Place has to follow a new text: it measures it and finds its
 * position. PaintRaised draws from that position. Both do nothing while there is no text.
 */
#include "ui/widgets/Tooltip.h"

#include "foundation/DebugLog.h"

#include <new>

namespace {

constexpr std::uint32_t White = 0xFFFFFFFF;
constexpr std::uint32_t DefaultHorizontal = 4;
constexpr std::uint32_t TopVertical = 0;
constexpr float Measured = -1.0f;
// The room the tooltip keeps from the screen's edges.
constexpr float LeftEdge = 0.0078125f;
constexpr float RightEdge = 0.95f;
constexpr float TopEdge = 0.001f;
constexpr float BottomEdge = 1.0f;
constexpr float Raise = 0.01f;

} // namespace

bool CTooltip::Set(const char* text, const Lines& lines)
{
    if (!text) {
        Reset();
        return true;
    }
    if (m_text) {
        m_text->SetText(text);
        return true;
    }
    std::unique_ptr<CTxtItem> made(new (std::nothrow) CTxtItem);
    if (!made) {
        DebugLog("%s", lines.allocationFailed);
        return false;
    }
    if (!made->Create("ToolTips", text, 0, &White, 0.0f, 0.0f, DefaultHorizontal, TopVertical, Measured, Measured)) {
        DebugLog("%s", lines.createFailed);
        return false;
    }
    m_text = std::move(made);
    return true;
}

void CTooltip::Place(float x, float y, float width)
{
    if (!m_text)
        return;
    m_text->ReCalcLayout(false);
    const float w = m_text->GetWidth();
    const float h = m_text->GetHeight();
    // A button at x 0.875, 0.125 wide, with a tooltip 0.25 wide gives 0.8125; the right end would
    // be 1.0625, past 0.95, so left becomes 0.7.
    float left = x + width * 0.5f - w * 0.5f;
    float top = y - h * 0.5f;
    if (left < LeftEdge)
        left = LeftEdge;
    else if (left + w > RightEdge)
        left = RightEdge - w;
    if (top < TopEdge)
        top = TopEdge;
    else if (top + h > BottomEdge)
        top = BottomEdge - h;
    m_text->SetPosition(left, top);
    // Laid out again because ReCalcLayout measures at the item's position, which has just been
    // set.
    m_text->ReCalcLayout(false);
}

void CTooltip::PaintRaised()
{
    if (!m_text)
        return;
    const float x = m_text->GetX();
    const float y = m_text->GetY();
    m_text->SetPosition(x, y - Raise);
    m_text->OnPaint();
    // Put back, or each paint would lift it by a further 0.01.
    m_text->SetPosition(x, y);
}

void CTooltip::Reset()
{
    if (m_text)
        m_text->Reset();
    m_text.reset();
}
