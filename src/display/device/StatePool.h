#pragma once

// The stack of one render-state group: sixteen reference-counted entries, shared by the
// stack levels that did not change the group, copied when a level first writes to it.

#include "base/Verify.h"
#include "foundation/DebugLog.h"

#include <array>
#include <cstdint>

template <class T>
class CStatePool {
public:
    static constexpr int EntryCount = 16;
    static constexpr int NoEntry = -1;

    CStatePool() { Reset(); }

    // Back to the start-up state: the base level in entry 1, nothing applied.
    void Reset()
    {
        for (Entry& e : m_entries)
            e = Entry{};
        m_top = 1;
        m_entries[1].count = 1;
        m_applied = NoEntry;
        m_remaining = 0;
    }

    const T& Current() const { return m_entries[m_top].value; }
    bool Changed() const { return m_applied != m_top; }
    void MarkApplied() { m_applied = m_top; }
    void ClearApplied() { m_applied = NoEntry; }
    int Top() const { return m_top; }
    int Count() const { return m_entries[m_top].count; }

    // A level sharing the current entry.
    void PushShared() { ++m_entries[m_top].count; }

    // Whether a fresh level or a copy still has a free entry.
    bool CanGrow() const { return m_top + 1 < EntryCount; }

    // A level with the default value in the next free entry; the caller checked CanGrow.
    void PushFresh()
    {
        FENDRAL_VERIFY(CanGrow());
        ++m_top;
        m_entries[m_top] = Entry{1, T{}};
        if (m_applied == m_top)
            m_applied = NoEntry;
    }

    // Whether a pop would leave the base level.
    bool CanPop() const { return m_top > 1 || m_entries[m_top].count > 1; }

    void Pop()
    {
        FENDRAL_VERIFY(CanPop());
        if (--m_entries[m_top].count == 0)
            --m_top;
    }

    // The current entry, made private to the current level; null when that needs a copy
    // and no entry is free.
    T* Edit()
    {
        if (m_entries[m_top].count > 1) {
            if (!CanGrow())
                return nullptr;
            --m_entries[m_top].count;
            m_entries[m_top + 1] = Entry{1, m_entries[m_top].value};
            ++m_top;
        }
        if (m_applied == m_top)
            m_applied = NoEntry;
        return &m_entries[m_top].value;
    }

    // The current entry written in place, with no copy and no dirty mark.
    T& InPlace() { return m_entries[m_top].value; }

    // Multi-pass walking: stand on the entry of the level passes - 1 below the current one.
    void StartPasses(int passes)
    {
        int r = passes;
        while (m_top > 1 && r > m_entries[m_top].count) {
            r -= m_entries[m_top].count;
            --m_top;
        }
        m_remaining = r;
        m_applied = NoEntry;
    }

    // One level up for the next pass.
    void StepPass()
    {
        if (m_remaining > 0) {
            --m_remaining;
            return;
        }
        ++m_top;
        m_remaining = m_entries[m_top].count - 1;
    }

private:
    struct Entry {
        std::int32_t count = 0;
        T value{};
    };

    std::array<Entry, EntryCount> m_entries{};
    int m_top = 1;
    int m_applied = NoEntry;
    std::int32_t m_remaining = 0;
};
