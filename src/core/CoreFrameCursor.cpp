// The cursor as the frame draws it: placed in screen fractions, kept on the screen, painted
// with the item it carries.

#include "core/Core.h"

#include "core/CoreServices.h"
#include "core/ui/SprItemBase.h"
#include "core/world/Scene.h"
#include "core/FrameInput.h"

namespace {

constexpr float ScreenCentre = 0.5f;

// The offset that brings the span [start, start + length] (screen fractions) back inside
// [0, 1], its start first.
float ClampOffset(float start, float length)
{
    // The caller subtracts the result: a start of -0.05 gives -0.05 and moves the span right,
    // while a start of 0.95 with length 0.1 gives 0.05 and moves it left.
    if (start < 0.0f)
        return start;
    if (start + length > 1.0f)
        return start + length - 1.0f;
    return 0.0f;
}

} // namespace

// The item is only pointed to, not owned; ForgetItem clears it when the item is destroyed. The
// offsets are screen fractions added to the cursor's position.
void CCore::SetCursorItem(CItem* item, float x, float y)
{
    m_cursorItem = item;
    m_cursorItemX = x;
    m_cursorItemY = y;
}

std::uint32_t CCore::ClearCursorItem()
{
    SetCursorItem(nullptr, 0.0f, 0.0f);
    return 0;
}

void CCore::CenterMouse()
{
    CFrameInput::Get().MoveMouse(static_cast<LONG>(static_cast<float>(GetScreenWidth()) * ScreenCentre),
                                 static_cast<LONG>(static_cast<float>(GetScreenHeight()) * ScreenCentre));
}

CSprItemBase* CCore::CursorSprite(int index) const
{
    // An index outside the table gives null, which the drawing code accepts as no sprite.
    if (index < 0 || static_cast<std::uint32_t>(index) >= m_cursorCount)
        return nullptr;
    return m_cursors[index].item;
}

std::uint32_t CCore::DrawCursor()
{
    CSprItemBase* wait = CursorSprite(m_waitCursor);
    CSprItemBase* current = CursorSprite(m_menuCursorMode ? m_menuCursor : m_curCursor);
    if (m_waitCursorOn && wait && wait->GetFrameCount() >= 1)
        wait->SetCurFrame(0);

    float x = CFrameInput::Get().GetFractionX(m_screenWidth);
    float y = CFrameInput::Get().GetFractionY(m_screenHeight);
    const CScene* scene = GetCurScenePtr();
    const auto setCenteredView = CCoreServices::Get().setWarpCenteredView;
    // The centred view pins only the drawn cursor to the middle; the mouse is not moved. With no
    // current scene the service is not called at all.
    if (m_centeredView && m_centeredViewAllowed && scene && scene->IsActive()) {
        x = ScreenCentre;
        y = ScreenCentre;
        if (setCenteredView)
            setCenteredView(true);
    } else if (scene && setCenteredView) {
        setCenteredView(false);
    }

    // Clamping changes x and y before they are stored, so m_cursorX and m_cursorY hold the
    // corrected position.
    if (m_clampCursor)
        ClampCursor(m_waitCursorOn ? wait : current, x, y);
    m_cursorX = x;
    m_cursorY = y;

    if (m_waitCursorOn)
        PaintCursor(wait, !m_cursorReShown, x, y);
    else
        PaintCursor(current, true, x, y);
    m_overHotSpot = false;
    // Kept so that ClampCursor can tell in the next frame whether the current cursor has changed.
    m_drawnCursor = current;
    return 0;
}

void CCore::ClampCursor(CSprItemBase* sprite, float& x, float& y)
{
    if (!sprite)
        return;
    // A cursor that has just become current starts its animation from the first image.
    if (!m_waitCursorOn && sprite != m_drawnCursor && sprite->GetCurFrame() != 0)
        sprite->RestartAnimation();
    // The position is set first because the frame rectangle is read from the placed sprite. On a
    // screen 1024 wide, a left of 1000 and a width of 48 reach 1048, so x drops by 24/1024 and the
    // right edge meets the border.
    sprite->SetPosition(x, y);
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    sprite->GetFrameRect(left, top, width, height);
    const float screenWidth = static_cast<float>(m_screenWidth);
    const float screenHeight = static_cast<float>(m_screenHeight);
    x -= ClampOffset(static_cast<float>(left) / screenWidth, static_cast<float>(width) / screenWidth);
    y -= ClampOffset(static_cast<float>(top) / screenHeight, static_cast<float>(height) / screenHeight);
}

// A hidden sprite still follows the position, but its animation time stands still. The carried
// item depends on the shown state alone, so it is painted even when allowed is false.
void CCore::PaintCursor(CSprItemBase* sprite, bool allowed, float x, float y)
{
    const bool shown = m_cursorState.IsShown();
    const bool drawSprite = sprite && shown && allowed;
    if (sprite)
        sprite->SetPosition(x, y);
    if (drawSprite) {
        sprite->UpdateTime(static_cast<std::int32_t>(ReadFrameTime()));
        if (!m_cursorAboveItem)
            sprite->OnPaint();
    }
    if (m_cursorItem && shown) {
        m_cursorItem->SetPosition(x + m_cursorItemX, y + m_cursorItemY);
        m_cursorItem->OnPaint();
    }
    // The sprite is painted once, either here over the carried item or above, beneath it.
    if (drawSprite && m_cursorAboveItem)
        sprite->OnPaint();
}
