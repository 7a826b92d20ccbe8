/*
 * Splits a lock on a circular buffer into two regions of one staging block, hands them out and
 * checks what comes back. Stage has to succeed before HandOut, and TakeBack ends the lock.
 */
#include "platform/dsound/LockStaging.h"

#include <algorithm>
#include <new>

HRESULT LockStaging::Stage(DWORD size, DWORD offset, DWORD bytes, bool wantsSecond)
{
    if (offset >= size || bytes == 0 || bytes > size)
        return DSERR_INVALIDPARAM;
    // With size 1000, offset 900 and 300 bytes, the first region gets 100 and the wrapped one 200.
    const DWORD first = std::min(bytes, size - offset);
    const DWORD second = wantsSecond ? bytes - first : 0;
    try {
        // Resized before the sizes are recorded, so a failed allocation leaves the old ones.
        m_staging.resize(first + second);
    } catch (const std::bad_alloc&) {
        return DSERR_OUTOFMEMORY;
    }
    m_bytes1 = first;
    m_bytes2 = second;
    return DS_OK;
}

void LockStaging::HandOut(LPVOID* region1, DWORD* bytes1, LPVOID* region2, DWORD* bytes2)
{
    m_locked = true;
    *region1 = First();
    *bytes1 = m_bytes1;
    if (m_bytes2 > 0) {
        *region2 = Second();
        *bytes2 = m_bytes2;
    }
}

HRESULT LockStaging::TakeBack(LPVOID region1, DWORD bytes1, LPVOID region2, DWORD bytes2)
{
    if (!m_locked)
        return DSERR_INVALIDCALL;
    if (region1 != First() || bytes1 > m_bytes1)
        return DSERR_INVALIDPARAM;
    // Fewer bytes than handed out are accepted; a null second region must come with zero.
    if (region2 ? region2 != Second() || bytes2 > m_bytes2 : bytes2 != 0)
        return DSERR_INVALIDPARAM;
    m_locked = false;
    return DS_OK;
}
