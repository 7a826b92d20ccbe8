#pragma once

// The copy a locked DirectSound buffer hands out: its two regions (the part up to the buffer's
// end, then the wrap to its start) staged in one block, and the checks that an unlock gives
// back the regions the lock handed out.

#include "platform/dsound/DirectSound.h"

#include <vector>

class LockStaging {
public:
    // Sizes the two regions of a lock of bytes at offset in a buffer of size, before its bytes
    // are copied in; a second region only where the caller asked for one.
    HRESULT Stage(DWORD size, DWORD offset, DWORD bytes, bool wantsSecond);
    BYTE* First() { return m_staging.data(); }
    BYTE* Second() { return m_staging.data() + m_bytes1; }
    DWORD FirstBytes() const { return m_bytes1; }
    DWORD SecondBytes() const { return m_bytes2; }
    // Hands the staged regions out and marks the buffer locked.
    void HandOut(LPVOID* region1, DWORD* bytes1, LPVOID* region2, DWORD* bytes2);
    // Whether an unlock gives back what the lock handed out; clears the lock when it does.
    HRESULT TakeBack(LPVOID region1, DWORD bytes1, LPVOID region2, DWORD bytes2);
    bool Locked() const { return m_locked; }

private:
    bool m_locked = false;
    DWORD m_bytes1 = 0;
    DWORD m_bytes2 = 0;
    std::vector<BYTE> m_staging;
};
