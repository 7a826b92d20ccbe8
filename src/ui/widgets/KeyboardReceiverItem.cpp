/*
 * Counts the registered receivers and ties the life of the shared key queue to that count, while
 * s_focused and the per-item flags move one focus among them. An Init that registers is matched by
 * one Unregister, reached through Reset or the destructor.
 */
#include "ui/widgets/KeyboardReceiverItem.h"

#include "ui/widgets/KeyboardBuffer.h"

CKeyboardReceiverItem* CKeyboardReceiverItem::s_focused = nullptr;
std::uint32_t CKeyboardReceiverItem::s_registered = 0;

CKeyboardReceiverItem::~CKeyboardReceiverItem() { CKeyboardReceiverItem::Reset(); }

bool CKeyboardReceiverItem::Init(const char* name, float x, float y, float width, float height)
{
    if (!CItem::Init(name, x, y, width, height))
        return false;
    SetFocus(true);
    // A second Init without a Reset between takes the focus again but must not be counted twice,
    // or the queue would outlive its last receiver.
    if (m_registered)
        return true;
    if (s_registered == 0)
        CKeyboardBuffer::GetInstance();
    ++s_registered;
    m_registered = true;
    return true;
}

void CKeyboardReceiverItem::Reset()
{
    CItem::Reset();
    Unregister();
}

void CKeyboardReceiverItem::Unregister()
{
    if (s_focused == this)
        s_focused = nullptr;
    m_focus = false;
    if (!m_registered)
        return;
    m_registered = false;
    // The flag was cleared above, so a Reset followed by the destructor lowers the count once.
    if (--s_registered == 0)
        CKeyboardBuffer::DestroyInstance();
}

void CKeyboardReceiverItem::UpdateTime(std::int32_t now)
{
    if (!IsEnabled())
        return;
    CItem::UpdateTime(now);
    if (HasFocus())
        UpdateKeyboard(now);
}

void CKeyboardReceiverItem::SetFocus(bool focus)
{
    if (!focus) {
        m_focus = false;
        return;
    }
    if (s_focused && s_focused != this)
        s_focused->m_focus = false;
    s_focused = this;
    m_focus = true;
}

void CKeyboardReceiverItem::UpdateKeyboard(std::int32_t now)
{
    if (CKeyboardBuffer* buffer = CKeyboardBuffer::FindInstance())
        buffer->Update(static_cast<std::uint32_t>(now));
}
