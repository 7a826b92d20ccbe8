#pragma once

// The base of every focusable widget: it registers with the keyboard queue (the first one
// makes the queue, the last one gone destroys it), holds the interface's one keyboard focus,
// and on each update of the focused widget runs its keyboard handler. The newest registered
// receiver takes the focus.

#include "core/Item.h"

#include <cstdint>

class CKeyboardReceiverItem : public CItem {
public:
    CKeyboardReceiverItem() : CItem(ItemKeyboardReceiver) {}
    ~CKeyboardReceiverItem() override;

    // CItem::Init, then registration; the item takes the focus.
    bool Init(const char* name, float x, float y, float width, float height) override;
    // CItem::Reset, then the item gives up the focus and is unregistered, once.
    void Reset() override;
    // Nothing while disabled; else the update clock and, with the focus, UpdateKeyboard.
    void UpdateTime(std::int32_t now) override;

    virtual bool HasFocus() { return m_focus; }
    // True takes the focus from whichever receiver has it; false clears this item's flag.
    virtual void SetFocus(bool focus);
    // Reads the keys; the base only runs the queue's repeat.
    virtual void UpdateKeyboard(std::int32_t now);

    // The receiver that has the focus, or null; how many receivers are registered.
    static CKeyboardReceiverItem* GetFocused() { return s_focused; }
    static std::uint32_t GetRegisteredCount() { return s_registered; }

private:
    void Unregister();

    bool m_focus = false;
    bool m_registered = false;

    static CKeyboardReceiverItem* s_focused;
    static std::uint32_t s_registered;
};
