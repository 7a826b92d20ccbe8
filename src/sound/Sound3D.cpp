// 3D parameter records, the listener, its EAX 1.0 reverb, and the library's own software 3D.

#include "sound/DirectSoundCalls.h"
#include "sound/SoundLibrary.h"

#include <cmath>

namespace {

// ResetListener gives a fresh listener's reverb this environment, until a setter changes it.
constexpr DWORD EaxRoomEnvironment = 2;
// Behind the listener a sound is a little quieter.
constexpr float BehindFactor = 0.95f;
// A source exactly at the listener is taken to be this far from it.
constexpr float NearestDistance = 0.00005f;

} // namespace

// Changes the vector in place: mode 2 mirrors y, mode 4 hands it to the installed callback, and
// any other mode, or mode 4 without a callback, leaves it alone. Callers convert a vector once,
// just after storing it; a second pass in mode 2 would turn a y of 3 into -3 and back into 3.
void CSoundLibrary::Convert(D3DVECTOR& vector) const
{
    if (m_coordMode == 2) {
        vector.y = -vector.y;
        return;
    }
    if (m_coordMode == 4 && m_coordConvert) {
        float values[3] = {vector.x, vector.y, vector.z};
        m_coordConvert(values);
        vector = {values[0], values[1], values[2]};
    }
}

// ---- 3D parameter records ----

void CSoundLibrary::Init3DParams(Sound3DParams* params)
{
    // Needs neither an open device nor 3D mode. It writes the tag that Check3DRecord demands, so
    // it has to run before any of the Set3D calls on a record.
    ClearError();
    if (!params)
        return;
    params->tag = Sound3DParams::Tag;
    DS3DBUFFER& p = params->parameters;
    // Zeroing everything also puts the source at the origin, at rest, with nothing taken off
    // outside the cone. The size must be written after this, since the assignment wipes it.
    p = DS3DBUFFER{};
    p.dwSize = sizeof(DS3DBUFFER);
    // Cones of 360 degrees make the sound equally loud in each direction, so the orientation has
    // no effect until the angles are narrowed.
    p.dwInsideConeAngle = 360;
    p.dwOutsideConeAngle = 360;
    p.flMinDistance = 1.0f;
    p.flMaxDistance = 1.0e9f;
    p.dwMode = DS3DMODE_NORMAL;
}

// Takes the plain defaults first, then closes both cones to 0 degrees around +x. The orientation
// is written as it stands, without Convert. The outside volume is still 0, so the cone takes
// nothing off until that is lowered too.
void CSoundLibrary::Init3DParamsOriented(Sound3DParams* params)
{
    Init3DParams(params);
    if (!params)
        return;
    params->parameters.dwInsideConeAngle = 0;
    params->parameters.dwOutsideConeAngle = 0;
    params->parameters.vConeOrientation = {1, 0, 0};
}

// The common gate of the Set3D calls. It clears the old error, then checks device, mode and record
// in that order, so the first obstacle is the one reported. A record that never went through
// Init3DParams still has tag 0 and fails as argument 1.
bool CSoundLibrary::Check3DRecord(const Sound3DParams* params)
{
    ClearError();
    if (!m_deviceOpen)
        return Fail(ErrorNotOpened, 0);
    if (!(m_flags & Mode3D))
        return Fail(ErrorNotIn3DMode, 0);
    if (!params || params->tag != Sound3DParams::Tag)
        return Fail(ErrorBadArgument, 1);
    return true;
}

// Changes only the caller's record, and stores the position already converted. A sound that is
// playing does not hear of it from here.
bool CSoundLibrary::Set3DPosition(Sound3DParams* params, float x, float y, float z)
{
    if (!Check3DRecord(params))
        return false;
    params->parameters.vPosition = {x, y, z};
    Convert(params->parameters.vPosition);
    return true;
}

bool CSoundLibrary::Set3DPosition(Sound3DParams* params, const float* vector)
{
    // The record is checked before the null vector is reported, so a closed device or a bad record
    // takes precedence over argument 2.
    if (!vector)
        return Check3DRecord(params) && Fail(ErrorBadArgument, 2);
    return Set3DPosition(params, vector[0], vector[1], vector[2]);
}

bool CSoundLibrary::Set3DVelocity(Sound3DParams* params, float x, float y, float z)
{
    if (!Check3DRecord(params))
        return false;
    params->parameters.vVelocity = {x, y, z};
    Convert(params->parameters.vVelocity);
    return true;
}

bool CSoundLibrary::Set3DVelocity(Sound3DParams* params, const float* vector)
{
    if (!vector)
        return Check3DRecord(params) && Fail(ErrorBadArgument, 2);
    return Set3DVelocity(params, vector[0], vector[1], vector[2]);
}

bool CSoundLibrary::Set3DConeOrientation(Sound3DParams* params, float x, float y, float z)
{
    if (!Check3DRecord(params))
        return false;
    params->parameters.vConeOrientation = {x, y, z};
    Convert(params->parameters.vConeOrientation);
    return true;
}

bool CSoundLibrary::Set3DConeOrientation(Sound3DParams* params, const float* vector)
{
    if (!vector)
        return Check3DRecord(params) && Fail(ErrorBadArgument, 2);
    return Set3DConeOrientation(params, vector[0], vector[1], vector[2]);
}

bool CSoundLibrary::Set3DConeAngles(Sound3DParams* params, DWORD inside, DWORD outside)
{
    if (!Check3DRecord(params))
        return false;
    params->parameters.dwInsideConeAngle = inside;
    params->parameters.dwOutsideConeAngle = outside;
    return true;
}

bool CSoundLibrary::Set3DConeOutsideVolume(Sound3DParams* params, LONG volume)
{
    if (!Check3DRecord(params))
        return false;
    params->parameters.lConeOutsideVolume = volume;
    return true;
}

// Takes a percentage and passes it through ToDecibels with the range 0 to 100, whereas
// Set3DConeOutsideVolume stores its value unconverted.
bool CSoundLibrary::Set3DConeOutsideVolumePercent(Sound3DParams* params, int volume)
{
    if (!Check3DRecord(params))
        return false;
    params->parameters.lConeOutsideVolume = ToDecibels(0, 100, volume);
    return true;
}

// Inside this distance software 3D plays at full volume, and beyond it the volume falls in
// proportion to this distance divided by the real one.
bool CSoundLibrary::Set3DMinDistance(Sound3DParams* params, float distance)
{
    if (!Check3DRecord(params))
        return false;
    params->parameters.flMinDistance = distance;
    return true;
}

bool CSoundLibrary::Set3DMaxDistance(Sound3DParams* params, float distance)
{
    if (!Check3DRecord(params))
        return false;
    params->parameters.flMaxDistance = distance;
    return true;
}

bool CSoundLibrary::Set3DMode(Sound3DParams* params, DWORD mode)
{
    if (!Check3DRecord(params))
        return false;
    params->parameters.dwMode = mode;
    return true;
}

// ---- the listener ----

void CSoundLibrary::ResetListener()
{
    m_listener.tag = SoundListenerRecord::Tag;
    DS3DLISTENER& p = m_listener.parameters;
    p = DS3DLISTENER{};
    p.dwSize = sizeof(DS3DLISTENER);
    p.vOrientFront = {0, 0, 1};
    p.vOrientTop = {0, 1, 0};
    p.flDistanceFactor = 1;
    p.flRolloffFactor = 1;
    p.flDopplerFactor = 1;
    m_listener.reverb = {EaxRoomEnvironment, 0.417f, 0.4f, 0.666f};
    m_listenerDirty = true;
    m_eaxDirty = true;
}

// The gate of the listener calls, in the same order as Check3DRecord. It asks for a listener
// interface even in software 3D, where CommitListener passes nothing to it.
bool CSoundLibrary::CheckListener()
{
    ClearError();
    if (!m_deviceOpen)
        return Fail(ErrorNotOpened, 0);
    if (!(m_flags & Mode3D))
        return Fail(ErrorNotIn3DMode, 0);
    if (m_listener.tag != SoundListenerRecord::Tag || !m_listener.listener)
        return Fail(ErrorNoListener, 0);
    return true;
}

// Like the other listener setters, it stores the value and marks it dirty; CommitListener does the
// sending. Several changes made between two commits therefore reach the device together.
bool CSoundLibrary::SetListenerPosition(float x, float y, float z)
{
    if (!CheckListener())
        return false;
    m_listener.parameters.vPosition = {x, y, z};
    Convert(m_listener.parameters.vPosition);
    m_listenerDirty = true;
    return true;
}

bool CSoundLibrary::SetListenerPosition(const float* vector)
{
    if (!vector)
        return CheckListener() && Fail(ErrorBadArgument, 1);
    return SetListenerPosition(vector[0], vector[1], vector[2]);
}

bool CSoundLibrary::SetListenerVelocity(float x, float y, float z)
{
    if (!CheckListener())
        return false;
    m_listener.parameters.vVelocity = {x, y, z};
    Convert(m_listener.parameters.vVelocity);
    m_listenerDirty = true;
    return true;
}

bool CSoundLibrary::SetListenerVelocity(const float* vector)
{
    if (!vector)
        return CheckListener() && Fail(ErrorBadArgument, 1);
    return SetListenerVelocity(vector[0], vector[1], vector[2]);
}

bool CSoundLibrary::SetListenerOrientation(float frontX, float frontY, float frontZ, float topX, float topY, float topZ)
{
    if (!CheckListener())
        return false;
    m_listener.parameters.vOrientFront = {frontX, frontY, frontZ};
    m_listener.parameters.vOrientTop = {topX, topY, topZ};
    Convert(m_listener.parameters.vOrientFront);
    Convert(m_listener.parameters.vOrientTop);
    m_listenerDirty = true;
    return true;
}

bool CSoundLibrary::SetListenerOrientation(const float* front, const float* top)
{
    // With both vectors null the first one, argument 1, is reported.
    if (!front || !top)
        return CheckListener() && Fail(ErrorBadArgument, front ? 2 : 1);
    return SetListenerOrientation(front[0], front[1], front[2], top[0], top[1], top[2]);
}

bool CSoundLibrary::SetListenerDistanceFactor(float factor)
{
    if (!CheckListener())
        return false;
    m_listener.parameters.flDistanceFactor = factor;
    m_listenerDirty = true;
    return true;
}

bool CSoundLibrary::SetListenerRolloffFactor(float factor)
{
    if (!CheckListener())
        return false;
    m_listener.parameters.flRolloffFactor = factor;
    m_listenerDirty = true;
    return true;
}

bool CSoundLibrary::SetListenerDopplerFactor(float factor)
{
    if (!CheckListener())
        return false;
    m_listener.parameters.flDopplerFactor = factor;
    m_listenerDirty = true;
    return true;
}

// The reverb has its own dirty flag because it travels by another road: through a buffer's
// property set, not through the listener interface.
bool CSoundLibrary::SetListenerReverb(const EaxListenerReverb* reverb)
{
    if (!CheckListener())
        return false;
    if (!reverb)
        return Fail(ErrorBadArgument, 1);
    m_listener.reverb = *reverb;
    m_eaxDirty = true;
    return true;
}

// Replaces the environment alone; volume, decay time and damping keep their earlier values and are
// sent along with it.
bool CSoundLibrary::SetListenerReverbEnvironment(DWORD environment)
{
    if (!CheckListener())
        return false;
    m_listener.reverb.environment = environment;
    m_eaxDirty = true;
    return true;
}

bool CSoundLibrary::SetListenerReverbVolume(float volume)
{
    if (!CheckListener())
        return false;
    m_listener.reverb.volume = volume;
    m_eaxDirty = true;
    return true;
}

bool CSoundLibrary::SetListenerReverbDecay(float decayTime)
{
    if (!CheckListener())
        return false;
    m_listener.reverb.decayTime = decayTime;
    m_eaxDirty = true;
    return true;
}

bool CSoundLibrary::SetListenerReverbDamping(float damping)
{
    if (!CheckListener())
        return false;
    m_listener.reverb.damping = damping;
    m_eaxDirty = true;
    return true;
}

// In software 3D it recomputes volume and pan of the live software buffers and ignores the dirty
// flags. Otherwise it sends the parameters, then the reverb, each only when changed since the last
// commit.
bool CSoundLibrary::CommitListener()
{
    if (!CheckListener())
        return false;
    if (m_flags & Software3D) {
        for (std::unique_ptr<CSoundBufferRecord>& record : m_buffers) {
            if (IsLive(record.get()) && (record->flags & CSoundBufferRecord::Software3DBuffer))
                UpdateSoftware3D(*record);
        }
        // Drops any error that a single buffer's update left behind, since the commit as a whole
        // reports success.
        ClearError();
        return true;
    }
    // DS3D_IMMEDIATE applies the whole set at once, without a separate commit of deferred
    // settings.
    if (m_listenerDirty) {
        DirectSoundCalls::SetAllParameters(m_listener.listener, &m_listener.parameters, DS3D_IMMEDIATE);
        m_listenerDirty = false;
    }
    // Until the first 3D buffer has been probed, nobody knows whether the reverb exists. The dirty
    // flag stays set here, so a later commit still sends it.
    if ((m_eaxState & EaxUnprobed) || !(m_eaxState & EaxListener) || !m_eaxDirty)
        return true;
    // The listener's reverb belongs to the whole scene but is reached through a buffer, so the
    // first live 3D buffer carries it for all. With no such buffer the loop runs out and the
    // reverb stays pending.
    for (std::unique_ptr<CSoundBufferRecord>& record : m_buffers) {
        if (!IsLive(record.get()) || !record->buffer3D)
            continue;
        if (!record->propertySet)
            return true;
        constexpr ULONG ListenerReverb = 0;
        HRESULT result = DirectSoundCalls::Set(record->propertySet, DSPROPSETID_EAX_ReverbProperties, ListenerReverb,
                                               nullptr, 0, &m_listener.reverb, sizeof m_listener.reverb);
        if (FAILED(result))
            return Fail(ErrorReverbProperty, static_cast<DWORD>(result));
        m_eaxDirty = false;
        return true;
    }
    return true;
}

// Gives -1 before the first probe, then one point for listener reverb and one for buffer reverb:
// 0, 1 or 2.
int CSoundLibrary::GetEaxLevel() const
{
    if (m_eaxState & EaxUnprobed)
        return -1;
    return ((m_eaxState & EaxListener) ? 1 : 0) + ((m_eaxState & EaxBuffer) ? 1 : 0);
}

// ---- software 3D ----

void CSoundLibrary::UpdateSoftware3D(CSoundBufferRecord& record)
{
    const DS3DBUFFER& source = record.params3D;
    const DS3DLISTENER& listener = m_listener.parameters;
    float dx = source.vPosition.x - listener.vPosition.x;
    float dy = source.vPosition.y - listener.vPosition.y;
    float dz = source.vPosition.z - listener.vPosition.z;
    float dist = std::sqrt(dx * dx + dy * dy + dz * dz);

    // The listener's front, flattened onto the ground.
    float fx = listener.vOrientFront.x;
    // The pair (nz, fx) is the front turned by a right angle on the ground, so its product with
    // (dx, dz) tells how far the source lies to one side.
    float nz = -listener.vOrientFront.z;
    if (fx == 0 && nz == 0)
        fx = 1;
    float len = std::sqrt(fx * fx + nz * nz);
    float side = (nz / len) * dx + (fx / len) * dz;

    if (dist == 0)
        dist = NearestDistance;
    // Positive when the source lies behind the listener.
    float facing = (fx / len) * (-dx / dist) + (listener.vOrientFront.z / len) * (-dz / dist);

    // Full inside the minimum distance, then falling as minimum over distance. With a minimum of 2
    // and a maximum of 20, distance 8 gives 25, and from 20 on the volume stays at 10 instead of
    // reaching silence. It is 0 there when the maximum is 0.
    float volume = 0;
    if (dist < source.flMinDistance)
        volume = 100;
    else if (dist < source.flMaxDistance)
        volume = source.flMinDistance * 100 / dist;
    else if (source.flMaxDistance != 0)
        volume = source.flMinDistance * 100 / source.flMaxDistance;
    if (facing > 0)
        volume *= BehindFactor;
    // For a listener facing +z and a source at (3, 0, 4), side is -3 and dist 5, so the pan is
    // about 60, to the right. Height enters dist but not side, so a source high above moves toward
    // the centre.
    float pan = side / dist * -100;

    SetBufferVolume(&record, static_cast<int>(volume));
    SetBufferPan(&record, static_cast<int>(pan));
}
