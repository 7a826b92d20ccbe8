/*
 * Presents the mixer's 3D listener as a COM interface that shares identity and lifetime with the
 * primary buffer. Setters check their values and hand Write a small function that edits a settings
 * record. Write runs it on the live listener, on the waiting deferred copy, or on both, under the
 * mixer's lock. Getters go through Read, and CommitDeferredSettings moves the waiting copy into
 * the mixer.
 */
#include "platform/dsound/Listener.h"

#include "platform/dsound/Mixer.h"

namespace DSoundDetail {

namespace {

// The factors' ranges: distance above 0, rolloff and doppler 0 to 10.
constexpr float MaxFactor = 10.0f;

bool IsApply(DWORD apply) { return apply == DS3D_IMMEDIATE || apply == DS3D_DEFERRED; }

} // namespace

// Answers for its own interface and leaves the rest to the buffer, so that a caller can get from
// one face to the other.
HRESULT Listener::QueryInterface(REFIID riid, void** object)
{
    if (riid == IID_IDirectSound3DListener) {
        if (!object)
            return DSERR_INVALIDPARAM;
        AddRef();
        *object = static_cast<IDirectSound3DListener*>(this);
        return DS_OK;
    }
    return m_owner.QueryInterface(riid, object);
}

ULONG Listener::AddRef() { return m_owner.AddRef(); }

// The last release may end the owner and this object with it, so nothing here may touch members
// afterwards.
ULONG Listener::Release() { return m_owner.Release(); }

DS3DLISTENER Listener::Read()
{
    // The result is copied out before the lock is let go, so a caller never sees a half-written
    // record.
    auto hold = Mixer::Get().Hold();
    return m_hasDeferred ? m_deferred : Mixer::Get().GetListener();
}

// The change function runs with the mixer's lock held. The lock is not recursive, so the function
// must only edit the record it is given and not call Read or Write.
template <class Change>
HRESULT Listener::Write(DWORD apply, Change change)
{
    if (!IsApply(apply))
        return DSERR_INVALIDPARAM;
    Mixer& mixer = Mixer::Get();
    auto hold = mixer.Hold();
    if (apply == DS3D_DEFERRED) {
        // The first deferred setting starts from the live listener. Deferring only a position
        // therefore leaves the other fields at their current values when it is committed.
        if (!m_hasDeferred)
            m_deferred = mixer.GetListener();
        change(m_deferred);
        m_hasDeferred = true;
        return DS_OK;
    }
    // An immediate setting leaves the other deferred ones waiting.
    DS3DLISTENER now = mixer.GetListener();
    change(now);
    // The waiting copy is a whole record, so it has to take the immediate change as well. If a
    // position waits and the rolloff is set to 2 at once, the commit would otherwise bring the old
    // rolloff back.
    if (m_hasDeferred)
        change(m_deferred);
    mixer.SetListener(now);
    return DS_OK;
}

HRESULT Listener::GetAllParameters(DS3DLISTENER* parameters)
{
    if (!parameters || parameters->dwSize != sizeof(DS3DLISTENER))
        return DSERR_INVALIDPARAM;
    *parameters = Read();
    return DS_OK;
}

HRESULT Listener::GetDistanceFactor(float* factor)
{
    if (!factor)
        return DSERR_INVALIDPARAM;
    *factor = Read().flDistanceFactor;
    return DS_OK;
}

HRESULT Listener::GetDopplerFactor(float* factor)
{
    if (!factor)
        return DSERR_INVALIDPARAM;
    *factor = Read().flDopplerFactor;
    return DS_OK;
}

HRESULT Listener::GetOrientation(D3DVECTOR* front, D3DVECTOR* top)
{
    if (!front || !top)
        return DSERR_INVALIDPARAM;
    // One read serves both vectors, so they come from the same moment.
    DS3DLISTENER p = Read();
    *front = p.vOrientFront;
    *top = p.vOrientTop;
    return DS_OK;
}

HRESULT Listener::GetPosition(D3DVECTOR* position)
{
    if (!position)
        return DSERR_INVALIDPARAM;
    *position = Read().vPosition;
    return DS_OK;
}

HRESULT Listener::GetRolloffFactor(float* factor)
{
    if (!factor)
        return DSERR_INVALIDPARAM;
    *factor = Read().flRolloffFactor;
    return DS_OK;
}

HRESULT Listener::GetVelocity(D3DVECTOR* velocity)
{
    if (!velocity)
        return DSERR_INVALIDPARAM;
    *velocity = Read().vVelocity;
    return DS_OK;
}

HRESULT Listener::SetAllParameters(const DS3DLISTENER* parameters, DWORD apply)
{
    // The comparisons are written as negated passes so that a NaN, which fails every comparison,
    // is refused. One bad factor rejects the whole record and nothing is applied.
    if (!parameters || parameters->dwSize != sizeof(DS3DLISTENER) || !(parameters->flDistanceFactor > 0) ||
        !(parameters->flRolloffFactor >= 0 && parameters->flRolloffFactor <= MaxFactor) ||
        !(parameters->flDopplerFactor >= 0 && parameters->flDopplerFactor <= MaxFactor))
        return DSERR_INVALIDPARAM;
    DS3DLISTENER copy = *parameters;
    // Capturing by reference is enough because Write runs the function before it returns.
    return Write(apply, [&copy](DS3DLISTENER& p) { p = copy; });
}

HRESULT Listener::SetDistanceFactor(float factor, DWORD apply)
{
    if (!(factor > 0))
        return DSERR_INVALIDPARAM;
    return Write(apply, [=](DS3DLISTENER& p) { p.flDistanceFactor = factor; });
}

HRESULT Listener::SetDopplerFactor(float factor, DWORD apply)
{
    if (!(factor >= 0 && factor <= MaxFactor))
        return DSERR_INVALIDPARAM;
    return Write(apply, [=](DS3DLISTENER& p) { p.flDopplerFactor = factor; });
}

HRESULT Listener::SetOrientation(float frontX, float frontY, float frontZ, float topX, float topY, float topZ,
                                 DWORD apply)
{
    // Both vectors change in one step, so sounds are never placed with a new front and an old top.
    return Write(apply, [=](DS3DLISTENER& p) {
        p.vOrientFront = {frontX, frontY, frontZ};
        p.vOrientTop = {topX, topY, topZ};
    });
}

HRESULT Listener::SetPosition(float x, float y, float z, DWORD apply)
{
    return Write(apply, [=](DS3DLISTENER& p) { p.vPosition = {x, y, z}; });
}

HRESULT Listener::SetRolloffFactor(float factor, DWORD apply)
{
    if (!(factor >= 0 && factor <= MaxFactor))
        return DSERR_INVALIDPARAM;
    return Write(apply, [=](DS3DLISTENER& p) { p.flRolloffFactor = factor; });
}

HRESULT Listener::SetVelocity(float x, float y, float z, DWORD apply)
{
    return Write(apply, [=](DS3DLISTENER& p) { p.vVelocity = {x, y, z}; });
}

HRESULT Listener::CommitDeferredSettings()
{
    Mixer& mixer = Mixer::Get();
    // Held over both halves of the commit, so no block is mixed with the new listener and the
    // sounds' old settings.
    auto hold = mixer.Hold();
    if (m_hasDeferred) {
        mixer.SetListener(m_deferred);
        m_hasDeferred = false;
    }
    // Runs even when the listener has nothing waiting, since sounds keep deferred settings of
    // their own.
    mixer.CommitDeferred();
    return DS_OK;
}

} // namespace DSoundDetail
