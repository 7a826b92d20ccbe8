#pragma once

// The one queue of typed keys that focusable widgets read: the window's key-down and key-up
// events fill it with characters and fifteen control codes, and the focused widget's update
// repeats a held key every 200 ms. It exists from its first GetInstance to DestroyInstance;
// while it does, it stands in the window's key slots and hands every event on to the
// callables it replaced, so the core's own key handler (Alt+F4) keeps working.

#include "foundation/Callback.h"

#include <array>
#include <cstdint>

class CKeyboardBuffer {
public:
    static constexpr std::uint32_t QueueSize = 256;
    // A held key repeats once each time more than this many milliseconds have gathered.
    static constexpr std::uint32_t RepeatDelay = 200;

    //-- The control codes queued in place of characters
    static constexpr std::uint32_t Backspace = 1;
    static constexpr std::uint32_t Erase = 2;
    static constexpr std::uint32_t Enter = 3;
    static constexpr std::uint32_t Home = 4;
    static constexpr std::uint32_t End = 5;
    static constexpr std::uint32_t NumpadEnter = 6;
    static constexpr std::uint32_t Left = 7;
    static constexpr std::uint32_t Right = 8;
    static constexpr std::uint32_t Up = 9;
    static constexpr std::uint32_t Down = 10;
    static constexpr std::uint32_t Insert = 11;
    static constexpr std::uint32_t PageUp = 12;
    static constexpr std::uint32_t PageDown = 13;
    static constexpr std::uint32_t Tab = 14;
    static constexpr std::uint32_t Escape = 15;

    CKeyboardBuffer(const CKeyboardBuffer&) = delete;
    CKeyboardBuffer& operator=(const CKeyboardBuffer&) = delete;

    // The buffer, made and installed in the window's key slots on first use; null only when
    // memory runs out.
    static CKeyboardBuffer* GetInstance();
    // Puts the window's previous key callables back and deletes the buffer; nothing without one.
    static void DestroyInstance();
    // The buffer when it exists, without making one.
    static CKeyboardBuffer* FindInstance() { return s_instance; }

    // Empties the queue.
    void Clear();
    // Appends a code; 0 is ignored, and a full queue that nothing was read from drops it.
    void PushKey(std::uint32_t code);
    // Takes the oldest code, or 0 when none waits.
    std::uint32_t PopKey();
    // Queues the key being delivered: its control code, else its character; nothing for a
    // key without either.
    void OnKeyDown();
    // Stops the repeat when engineKey is the key that produced the held code.
    void OnKeyUp(std::uint32_t engineKey);
    // Gathers the time since the previous call for the held code and repeats it.
    void Update(std::uint32_t now);

    // While disabled the key events and the repeat do nothing.
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    bool IsEnabled() const { return m_enabled; }

    //-- The state, for owners that inspect it
    std::uint32_t GetCount() const { return m_count; }
    std::uint32_t GetReadPosition() const { return m_readPosition; }
    std::uint32_t GetHeldCode() const { return m_heldCode; }
    std::uint32_t GetHeldKey() const { return m_heldKey; }
    std::uint32_t GetHeldTime() const { return m_heldTime; }

    // The queued code of an engine key code, 0 for keys outside the control table.
    static std::uint32_t ControlCode(std::uint32_t engineKey);

private:
    CKeyboardBuffer() = default;
    ~CKeyboardBuffer() = default;

    // The window's key callables while the buffer is installed.
    static int OnKeyDownEvent(void* argument);
    static int OnKeyUpEvent(void* argument);
    // The engine code of the key event being delivered, 0 when it has none.
    static std::uint32_t DeliveredEngineKey();

    static CKeyboardBuffer* s_instance;

    bool m_enabled = true;
    std::uint32_t m_count = 0;
    std::uint32_t m_readPosition = 0;
    std::uint32_t m_heldCode = 0;
    std::uint32_t m_heldKey = 0;
    std::uint32_t m_heldTime = 0;
    std::array<std::uint32_t, QueueSize> m_queue{};
    // The time of the previous Update; none before the first.
    bool m_updated = false;
    std::uint32_t m_previousUpdate = 0;
    CCallback::Slot m_previousKeyDown;
    CCallback::Slot m_previousKeyUp;
};
