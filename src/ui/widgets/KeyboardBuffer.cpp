/*
 * Typed keys travel from the window's key slots through a fixed queue to whichever caller uses
 * PopKey. GetInstance saves the slots' callables and puts two static handlers in their place;
 * these pass the event to the one instance and then call what they replaced. PushKey also
 * remembers its code as held, and Update, called with the current time, pushes that code again
 * until the key is released.
 */
#include "ui/widgets/KeyboardBuffer.h"

#include "display/input/Input.h"
#include "display/input/KeyTable.h"

#include <algorithm>
#include <new>

namespace {

struct ControlKey {
    std::uint32_t engineKey;
    std::uint32_t code;
};

// Engine key codes and the codes they queue.
constexpr ControlKey ControlKeys[] = {
    {14, CKeyboardBuffer::Backspace}, {117, CKeyboardBuffer::Erase},  {28, CKeyboardBuffer::Enter},
    {108, CKeyboardBuffer::Home},     {113, CKeyboardBuffer::End},    {102, CKeyboardBuffer::NumpadEnter},
    {111, CKeyboardBuffer::Left},     {112, CKeyboardBuffer::Right},  {109, CKeyboardBuffer::Up},
    {114, CKeyboardBuffer::Down},     {116, CKeyboardBuffer::Insert}, {110, CKeyboardBuffer::PageUp},
    {115, CKeyboardBuffer::PageDown}, {15, CKeyboardBuffer::Tab},     {1, CKeyboardBuffer::Escape},
};

} // namespace

CKeyboardBuffer* CKeyboardBuffer::s_instance = nullptr;

CKeyboardBuffer* CKeyboardBuffer::GetInstance()
{
    if (s_instance)
        return s_instance;
    s_instance = new (std::nothrow) CKeyboardBuffer;
    if (!s_instance)
        return nullptr;
    // The old callables must be saved before the slots are overwritten below, or events could not
    // be handed on and DestroyInstance would have nothing to put back.
    CCallback::Assign(s_instance->m_previousKeyDown, g_keyboard.keyDownSlot);
    CCallback::Assign(s_instance->m_previousKeyUp, g_keyboard.keyUpSlot);
    CCallback::Assign(g_keyboard.keyDownSlot, CFunctionCallback<void*>(OnKeyDownEvent).Clone());
    CCallback::Assign(g_keyboard.keyUpSlot, CFunctionCallback<void*>(OnKeyUpEvent).Clone());
    s_instance->Clear();
    return s_instance;
}

void CKeyboardBuffer::DestroyInstance()
{
    if (!s_instance)
        return;
    CKeyboardBuffer* buffer = s_instance;
    s_instance = nullptr;
    g_keyboard.keyDownSlot = std::move(buffer->m_previousKeyDown);
    g_keyboard.keyUpSlot = std::move(buffer->m_previousKeyUp);
    delete buffer;
}

void CKeyboardBuffer::Clear()
{
    // The held code is left alone, so a key that is still down goes on repeating into the emptied
    // queue.
    m_count = 0;
    m_readPosition = 0;
}

void CKeyboardBuffer::PushKey(std::uint32_t code)
{
    if (code == 0)
        return;
    if (m_count == QueueSize) {
        if (m_readPosition == 0)
            return;
        // The codes already read make room: with 256 stored and 10 read, the 246 waiting ones move
        // to the front and the new code lands at index 246.
        std::copy(m_queue.begin() + m_readPosition, m_queue.end(), m_queue.begin());
        m_count -= m_readPosition;
        m_readPosition = 0;
    }
    m_queue[m_count++] = code;
    m_heldCode = code;
    m_heldTime = 0;
}

std::uint32_t CKeyboardBuffer::PopKey()
{
    if (m_readPosition == m_count)
        return 0;
    const std::uint32_t code = m_queue[m_readPosition];
    m_queue[m_readPosition++] = 0;
    if (m_readPosition == m_count)
        Clear();
    return code;
}

void CKeyboardBuffer::OnKeyDown()
{
    if (!m_enabled)
        return;
    const std::uint32_t character = static_cast<std::uint32_t>(KeyToAscii());
    const std::uint32_t engineKey = DeliveredEngineKey();
    const std::uint32_t control = ControlCode(engineKey);
    const std::uint32_t code = control != 0 ? control : character;
    if (code == 0)
        return;
    m_heldKey = engineKey;
    PushKey(code);
}

void CKeyboardBuffer::OnKeyUp(std::uint32_t engineKey)
{
    // With A held and B pressed after it, m_heldKey is B, so letting go of A leaves B repeating.
    if (engineKey != m_heldKey)
        return;
    m_heldCode = 0;
    m_heldKey = 0;
}

void CKeyboardBuffer::Update(std::uint32_t now)
{
    if (!m_enabled)
        return;
    // The first call has no earlier time to measure from and gathers 0; later the unsigned
    // difference stays right when the clock wraps.
    const std::uint32_t previous = m_updated ? m_previousUpdate : now;
    m_updated = true;
    m_previousUpdate = now;
    if (m_heldCode == 0)
        return;
    m_heldTime += now - previous;
    // With updates 150 ms apart the held time reaches 150, then 300, which queues the code;
    // PushKey sets the time back to 0.
    if (m_heldTime > RepeatDelay)
        PushKey(m_heldCode);
}

std::uint32_t CKeyboardBuffer::ControlCode(std::uint32_t engineKey)
{
    for (const ControlKey& key : ControlKeys)
        if (key.engineKey == engineKey)
            return key.code;
    return 0;
}

std::uint32_t CKeyboardBuffer::DeliveredEngineKey()
{
    if (g_keyboard.lastKey >= KeyboardBlock::CodeCount)
        return 0;
    return g_keyboard.engineCode[g_keyboard.lastKey];
}

// The replaced callable runs last, and nothing of the buffer is read after it: it may end the
// program or destroy the buffer.
int CKeyboardBuffer::OnKeyDownEvent(void* argument)
{
    if (!s_instance)
        return 0;
    s_instance->OnKeyDown();
    return CCallback::Call(s_instance->m_previousKeyDown, argument);
}

int CKeyboardBuffer::OnKeyUpEvent(void* argument)
{
    if (!s_instance)
        return 0;
    if (s_instance->m_enabled)
        s_instance->OnKeyUp(DeliveredEngineKey());
    return CCallback::Call(s_instance->m_previousKeyUp, argument);
}
