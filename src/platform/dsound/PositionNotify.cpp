/*
 * Forwards each call to the owning sound buffer and keeps no count or positions of its own, so the
 * buffer's lifetime covers this object and its references.
 */
#include "platform/dsound/PositionNotify.h"

#include "platform/dsound/SoundBuffer.h"

namespace DSoundDetail {

HRESULT PositionNotify::QueryInterface(REFIID riid, void** object) { return m_owner.QueryInterface(riid, object); }

ULONG PositionNotify::AddRef() { return m_owner.AddRef(); }

ULONG PositionNotify::Release() { return m_owner.Release(); }

HRESULT PositionNotify::SetNotificationPositions(DWORD count, LPCDSBPOSITIONNOTIFY positions)
{
    return m_owner.SetNotificationPositions(count, positions);
}

} // namespace DSoundDetail
