/*
 * Reads and changes the 3D parameters kept in the owning buffer's voice, which the mixer shares. A
 * voice has the settings in force and, once something is deferred, a second full copy waiting to
 * be committed. Setters check their arguments and pass a small change to Write, which picks the
 * copies to alter; getters go through Read. Both hold the mixer while they touch the voice.
 */
#include "platform/dsound/Sound3DBuffer.h"

#include "platform/dsound/Mixer.h"
#include "platform/dsound/SoundBuffer.h"

namespace DSoundDetail {

namespace {

bool IsApply(DWORD apply) { return apply == DS3D_IMMEDIATE || apply == DS3D_DEFERRED; }

} // namespace

HRESULT Sound3DBuffer::QueryInterface(REFIID riid, void** object) { return m_owner.QueryInterface(riid, object); }

ULONG Sound3DBuffer::AddRef() { return m_owner.AddRef(); }

ULONG Sound3DBuffer::Release() { return m_owner.Release(); }

// Returns a copy, so callers can pick fields from it after the mixer is let go. While changes
// wait, the getters report values that are not yet heard.
DS3DBUFFER Sound3DBuffer::Read()
{
    auto hold = Mixer::Get().Hold();
    const Voice& voice = m_owner.GetVoice();
    return voice.hasDeferred3D ? voice.deferred3D : voice.params3D;
}

// The change may run twice, once on each copy, so it must give the same result each time. An
// unknown apply value is refused before anything is touched.
template <class Change>
HRESULT Sound3DBuffer::Write(DWORD apply, Change change)
{
    if (!IsApply(apply))
        return DSERR_INVALIDPARAM;
    Mixer& mixer = Mixer::Get();
    auto hold = mixer.Hold();
    Voice& voice = m_owner.GetVoice();
    if (apply == DS3D_DEFERRED) {
        // The first deferred change starts from the settings in force; later ones build on the
        // waiting copy, so none of them is lost.
        if (!voice.hasDeferred3D)
            voice.deferred3D = voice.params3D;
        change(voice.deferred3D);
        voice.hasDeferred3D = true;
        return DS_OK;
    }
    // An immediate setting leaves the other deferred ones waiting.
    change(voice.params3D);
    // The waiting copy gets the change too, or committing it would bring back the old value. With
    // x = 5 deferred, an immediate minimum distance of 2 is heard at once at the old position, and
    // the waiting copy then has both x = 5 and minimum 2.
    if (voice.hasDeferred3D)
        change(voice.deferred3D);
    // The gains are computed again while the mixer is still held, so they match the new
    // parameters.
    mixer.Place(voice);
    return DS_OK;
}

HRESULT Sound3DBuffer::GetAllParameters(DS3DBUFFER* parameters)
{
    if (!parameters || parameters->dwSize != sizeof(DS3DBUFFER))
        return DSERR_INVALIDPARAM;
    *parameters = Read();
    return DS_OK;
}

HRESULT Sound3DBuffer::GetConeAngles(DWORD* inside, DWORD* outside)
{
    // Either pointer may be null, but not both. A single Read supplies the two angles, so they
    // belong to the same state.
    if (!inside && !outside)
        return DSERR_INVALIDPARAM;
    DS3DBUFFER p = Read();
    if (inside)
        *inside = p.dwInsideConeAngle;
    if (outside)
        *outside = p.dwOutsideConeAngle;
    return DS_OK;
}

HRESULT Sound3DBuffer::GetConeOrientation(D3DVECTOR* orientation)
{
    if (!orientation)
        return DSERR_INVALIDPARAM;
    *orientation = Read().vConeOrientation;
    return DS_OK;
}

HRESULT Sound3DBuffer::GetConeOutsideVolume(LONG* volume)
{
    if (!volume)
        return DSERR_INVALIDPARAM;
    *volume = Read().lConeOutsideVolume;
    return DS_OK;
}

HRESULT Sound3DBuffer::GetMaxDistance(float* distance)
{
    if (!distance)
        return DSERR_INVALIDPARAM;
    *distance = Read().flMaxDistance;
    return DS_OK;
}

HRESULT Sound3DBuffer::GetMinDistance(float* distance)
{
    if (!distance)
        return DSERR_INVALIDPARAM;
    *distance = Read().flMinDistance;
    return DS_OK;
}

HRESULT Sound3DBuffer::GetMode(DWORD* mode)
{
    if (!mode)
        return DSERR_INVALIDPARAM;
    *mode = Read().dwMode;
    return DS_OK;
}

HRESULT Sound3DBuffer::GetPosition(D3DVECTOR* position)
{
    if (!position)
        return DSERR_INVALIDPARAM;
    *position = Read().vPosition;
    return DS_OK;
}

HRESULT Sound3DBuffer::GetVelocity(D3DVECTOR* velocity)
{
    if (!velocity)
        return DSERR_INVALIDPARAM;
    *velocity = Read().vVelocity;
    return DS_OK;
}

HRESULT Sound3DBuffer::SetAllParameters(const DS3DBUFFER* parameters, DWORD apply)
{
    if (!parameters || parameters->dwSize != sizeof(DS3DBUFFER) || parameters->dwMode > DS3DMODE_DISABLE ||
        parameters->dwInsideConeAngle > 360 || parameters->dwOutsideConeAngle > 360)
        return DSERR_INVALIDPARAM;
    DS3DBUFFER copy = *parameters;
    // The lambda refers to the local copy, which is sound because Write runs it before returning.
    // An immediate call overwrites the waiting copy as well, replacing all earlier deferred
    // changes.
    return Write(apply, [&copy](DS3DBUFFER& p) { p = copy; });
}

HRESULT Sound3DBuffer::SetConeAngles(DWORD inside, DWORD outside, DWORD apply)
{
    // Inside may exceed outside here; ConeGain widens the outside angle when the sound is placed.
    if (inside > 360 || outside > 360)
        return DSERR_INVALIDPARAM;
    return Write(apply, [=](DS3DBUFFER& p) {
        p.dwInsideConeAngle = inside;
        p.dwOutsideConeAngle = outside;
    });
}

HRESULT Sound3DBuffer::SetConeOrientation(float x, float y, float z, DWORD apply)
{
    // The vector need not have unit length, since ConeGain divides by it. A zero vector is
    // accepted and turns the cone's effect off.
    return Write(apply, [=](DS3DBUFFER& p) { p.vConeOrientation = {x, y, z}; });
}

HRESULT Sound3DBuffer::SetConeOutsideVolume(LONG volume, DWORD apply)
{
    if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX)
        return DSERR_INVALIDPARAM;
    return Write(apply, [=](DS3DBUFFER& p) { p.lConeOutsideVolume = volume; });
}

HRESULT Sound3DBuffer::SetMaxDistance(float distance, DWORD apply)
{
    // Written as a negation so that NaN is refused along with zero and negative values. The
    // minimum is not compared, so the two distances can be set in either order; DistanceGain copes
    // with a maximum below the minimum.
    if (!(distance > 0))
        return DSERR_INVALIDPARAM;
    return Write(apply, [=](DS3DBUFFER& p) { p.flMaxDistance = distance; });
}

HRESULT Sound3DBuffer::SetMinDistance(float distance, DWORD apply)
{
    if (!(distance > 0))
        return DSERR_INVALIDPARAM;
    return Write(apply, [=](DS3DBUFFER& p) { p.flMinDistance = distance; });
}

HRESULT Sound3DBuffer::SetMode(DWORD mode, DWORD apply)
{
    if (mode > DS3DMODE_DISABLE)
        return DSERR_INVALIDPARAM;
    // The position is left alone but read differently: in head-relative mode the same numbers are
    // an offset from the listener.
    return Write(apply, [=](DS3DBUFFER& p) { p.dwMode = mode; });
}

HRESULT Sound3DBuffer::SetPosition(float x, float y, float z, DWORD apply)
{
    return Write(apply, [=](DS3DBUFFER& p) { p.vPosition = {x, y, z}; });
}

HRESULT Sound3DBuffer::SetVelocity(float x, float y, float z, DWORD apply)
{
    // Stored and returned by GetVelocity, but Place3D does not use it, so the gains come out the
    // same.
    return Write(apply, [=](DS3DBUFFER& p) { p.vVelocity = {x, y, z}; });
}

} // namespace DSoundDetail
