/*
 * Lets the mouse drag a thumb along a vertical track to set a level between two bounds. UpdateTime
 * runs the drag: a held button over the thumb starts it and hides the cursor, later updates turn
 * the mouse's travel into a level and notify "Scroll", and letting go ends it through EndDrag. It
 * finishes by putting the thumb where the level says.
 */
#include "ui/widgets/VerticalSliderItem.h"

#include "core/Core.h"
#include "ui/widgets/WidgetMouse.h"

#include <algorithm>

CVerticalSliderItem::~CVerticalSliderItem() { CVerticalSliderItem::Reset(); }

bool CVerticalSliderItem::Create(const char* name, const char* file, float x, float y, float width, float height)
{
    if (!CItem::Init(name, x, y, width, height))
        return false;
    if (!m_thumb.Create(name, file, 0, x, y, ReferenceWidth, ReferenceHeight, true, 0))
        return false;
    m_thumb.SetPosition(x + width * 0.5f - m_thumb.GetWidth() * 0.5f, y);
    return true;
}

void CVerticalSliderItem::Reset()
{
    CItem::Reset();
    // A drag under way has hidden the cursor, so a slider reset or destroyed in the middle gives
    // it back.
    EndDrag();
}

void CVerticalSliderItem::EndDrag()
{
    if (!m_dragging)
        return;
    m_dragging = false;
    if (CCore* core = CCore::GetInstance())
        core->ShowCursor(true);
}

void CVerticalSliderItem::OnPaint()
{
    if (IsVisible())
        m_thumb.OnPaint();
}

bool CVerticalSliderItem::IsInside(float x, float y) { return m_thumb.IsInside(x, y); }

void CVerticalSliderItem::SetPosition(float x, float y)
{
    CItem::SetPosition(x, y);
    m_thumb.SetPosition(x, y);
}

void CVerticalSliderItem::UpdateTime(std::int32_t)
{
    CCore* core = CCore::GetInstance();
    if (!core)
        return;
    const CWidgetMouse mouse = CWidgetMouse::Read(*core);
    if (m_dragging) {
        if (!mouse.held) {
            EndDrag();
        } else {
            // One pixel of travel is one unit: from a level of 10, going down 0.05 on a 600-line
            // screen adds 30 and gives 40.
            const float level =
                (mouse.y - m_dragStartY) * static_cast<float>(core->GetScreenHeight()) + m_dragStartLevel;
            // std::clamp needs a lower bound not above the upper, hence the max; with m_maximum
            // below m_minimum the level becomes m_minimum.
            m_level = std::clamp(level, m_minimum, std::max(m_minimum, m_maximum));
            Notify("Scroll", GetNotifyTarget(), 0);
        }
    } else if (IsVisible() && IsEnabled() && mouse.held && IsInside(mouse.x, mouse.y)) {
        m_dragStartY = mouse.y;
        m_dragStartLevel = m_level;
        core->ShowCursor(false);
        m_dragging = true;
    }
    PlaceThumb();
}

void CVerticalSliderItem::PlaceThumb()
{
    const float range = m_maximum - m_minimum;
    // An empty range has nowhere to put the level but the top.
    const float along = range != 0.0f ? (m_level - m_minimum) / range * GetHeight() : 0.0f;
    // At level 25 of 0 to 100 in a height of 0.5, along is 0.125; it places the thumb's top edge.
    m_thumb.SetPosition(GetX() + GetWidth() * 0.5f - m_thumb.GetWidth() * 0.5f, GetY() + along);
}
