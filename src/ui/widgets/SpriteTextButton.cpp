/*
 * Runs a button made of a sprite and a text, either of which may be absent, so both are tested for
 * null before use. UpdateTime drives it: it reads the mouse and goes to Over or Away, which let
 * the owning class choose the look and then send the notifications. m_focus remembers the last
 * answer, so "Focus" is sent only when the mouse enters or leaves. m_tooltipShown is set on the
 * same path and read by OnPaint and SetPosition.
 */
#include "ui/widgets/SpriteTextButton.h"

#include "core/Core.h"
#include "core/ui/ButtonItemBase.h"
#include "ui/widgets/WidgetMouse.h"

template <class Base>
CSpriteTextButton<Base>::~CSpriteTextButton()
{
    // Named with its class because a derived part is already destroyed here, so no further
    // override can run.
    CSpriteTextButton::Reset();
}

template <class Base>
void CSpriteTextButton<Base>::Reset()
{
    if (m_sprite)
        m_sprite->Reset();
    if (m_text)
        m_text->Reset();
    m_sprite.reset();
    m_text.reset();
    m_tooltip.Reset();
    CItem::Reset();
}

template <class Base>
void CSpriteTextButton<Base>::Release()
{
    if (m_sprite)
        m_sprite->Release();
    if (m_text)
        m_text->Release();
    CItem::Release();
}

template <class Base>
void CSpriteTextButton<Base>::Refresh()
{
    if (m_sprite)
        m_sprite->Refresh();
    if (m_text)
        m_text->Refresh();
    CItem::Refresh();
}

template <class Base>
void CSpriteTextButton<Base>::OnPaint()
{
    if (!this->IsVisible())
        return;
    if (m_sprite)
        m_sprite->OnPaint();
    if (m_text)
        m_text->OnPaint();
    if (m_tooltipShown)
        m_tooltip.PaintRaised();
}

template <class Base>
void CSpriteTextButton<Base>::SetPosition(float x, float y)
{
    // Both steps are taken before CItem::SetPosition, after which GetX and GetY would give the new
    // place and the parts would not move. A button going from x 0.25 to 0.5 takes a text at 0.375
    // to 0.625.
    const float dx = x - this->GetX();
    const float dy = y - this->GetY();
    CItem::SetPosition(x, y);
    if (m_sprite && m_spriteFollows)
        m_sprite->SetPosition(m_sprite->GetX() + dx, m_sprite->GetY() + dy);
    if (m_text)
        m_text->SetPosition(m_text->GetX() + dx, m_text->GetY() + dy);
    if (m_tooltipShown)
        m_tooltip.Place(this->GetX(), this->GetY(), this->GetWidth());
}

template <class Base>
void CSpriteTextButton<Base>::SetColor(const std::uint32_t* normal, const std::uint32_t* over,
                                       const std::uint32_t* disabled)
{
    // The three pointers are read unchecked, so none may be null. The colours are only stored: the
    // text changes with the next SetTextColour.
    m_normalColour = *normal;
    m_overColour = *over;
    m_disabledColour = *disabled;
}

template <class Base>
bool CSpriteTextButton<Base>::AddTips(const char* text)
{
    if (!m_tooltip.Set(text, TooltipLines()))
        return false;
    m_tooltip.Place(this->GetX(), this->GetY(), this->GetWidth());
    return true;
}

template <class Base>
bool CSpriteTextButton<Base>::ShowImage(std::int32_t image)
{
    // Images count from 0, so a sprite of 2 images refuses ImageDisabled (2) and keeps the frame
    // it has.
    if (!m_sprite || m_sprite->GetFrameCount() <= image)
        return false;
    m_sprite->SetCurFrame(image);
    return true;
}

template <class Base>
void CSpriteTextButton<Base>::SetTextColour(std::uint32_t colour)
{
    if (m_text)
        m_text->SetColour(colour);
}

template <class Base>
bool CSpriteTextButton<Base>::HitsParts(float x, float y)
{
    return (m_sprite && m_sprite->IsInside(x, y)) || (m_text && m_text->IsInside(x, y));
}

template <class Base>
void CSpriteTextButton<Base>::UpdateTime(std::int32_t now)
{
    (void)now;
    if (!this->IsVisible())
        return;
    CCore& core = *CCore::GetInstance();
    // A disabled button keeps its focus as it was.
    if (!this->IsEnabled()) {
        m_tooltipShown = false;
        ShowImage(ImageDisabled);
        SetTextColour(m_disabledColour);
        return;
    }
    if (!core.GetCursorState().IsShown()) {
        // Under a hidden cursor the look and the focus stay as they were.
        m_tooltipShown = false;
        return;
    }
    const CWidgetMouse mouse = CWidgetMouse::Read(core);
    if (this->IsInside(mouse.x, mouse.y))
        Over(mouse.held, mouse.newPress);
    else
        Away();
}

template <class Base>
void CSpriteTextButton<Base>::Over(bool held, bool newPress)
{
    // Taken before m_focus changes, so that the notification goes out once on entry, after the
    // look and any "Clic".
    const bool focusDue = !m_focus;
    m_focus = true;
    // Hidden on the press's own update, shown while the button is held and after.
    m_tooltipShown = !newPress;
    if (newPress)
        CFrameInput::Get().TakeClick();
    ShowOver(held);
    if (newPress)
        this->Notify("Clic", this->GetNotifyTarget(), 0);
    if (focusDue)
        this->Notify("Focus", this->GetNotifyTarget(), 1);
}

template <class Base>
void CSpriteTextButton<Base>::Away()
{
    m_tooltipShown = false;
    const bool focusDue = m_focus;
    m_focus = false;
    ShowAway();
    if (focusDue)
        this->Notify("Focus", this->GetNotifyTarget(), 0);
}

// The text button's base and the sprite-and-text button's.
template class CSpriteTextButton<CButtonItemBase>;
template class CSpriteTextButton<CItem>;
