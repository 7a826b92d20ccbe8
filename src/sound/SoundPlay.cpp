// Starting buffers: 2D, 3D and handle plays, and the handles they hand out.

#include "sound/DirectSoundCalls.h"
#include "sound/SoundLibrary.h"

#include <cstdint>

namespace {

// Starts sounds on DirectSound buffers and hands out table indices as handles. Play2D and Play3D
// both go through PlaySound, which checks its arguments, takes a buffer, places it for 3D and
// leaves the settings and the actual start to StartBuffer. The index of the buffer just started
// stays in m_lastPlayed, which the handle plays read straight after their play, so no other sound
// may start in between. The PlayHandle bit in a record's flags marks a buffer as held until
// ReleaseHandle or CollectEndedHandles clears it.
unsigned Address(const void* pointer) { return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(pointer)); }

} // namespace

// Sets pan, volume, frequency and position before each start, so a reused buffer does not carry
// over those of its last sound. The keepMask bits spare pan or volume only without PlayDefaults,
// whose branch overwrites both.
bool CSoundLibrary::StartBuffer(CSoundBufferRecord* record, DWORD playFlags, DWORD keepMask)
{
    ClearError();
    if (!m_deviceOpen)
        return Fail(ErrorNotOpened, 0);
    if (!IsLive(record))
        return Fail(ErrorBadArgument, 1);
    // A reused buffer loops and takes the defaults only when this play asks; the other bits
    // stay as the handle plays and the pool set them.
    record->flags = (record->flags & ~(PlayLooped | PlayDefaults)) | playFlags;
    DWORD position = 0;
    // Only the play's own result decides: what the setters answer is not reported.
    if (playFlags & PlayDefaults) {
        SetBufferPan(record, m_defaultPan);
        SetBufferVolume(record, m_defaultVolume);
        SetBufferFrequency(record, m_defaultFrequency);
        position = m_defaultPosition;
    } else {
        if (!(keepMask & KeepPan))
            SetBufferPan(record, 0);
        if (!(keepMask & KeepVolume))
            SetBufferVolume(record, 100);
        SetBufferFrequency(record, DSBFREQUENCY_ORIGINAL);
    }
    SetBufferPosition(record, position);
    // Drops errors left by the setters, so a failed play reports only its own HRESULT.
    ClearError();
    HRESULT result = DirectSoundCalls::Play(record->buffer, 0, 0, (playFlags & PlayLooped) ? DSBPLAY_LOOPING : 0);
    if (FAILED(result))
        return Fail(ErrorPlay, static_cast<DWORD>(result));
    record->lastStart = m_clock();
    return true;
}

bool CSoundLibrary::Play2D(SoundRecord* sound, DWORD playFlags) { return PlaySound(sound, nullptr, playFlags, false); }

bool CSoundLibrary::Play3D(SoundRecord* sound, const Sound3DParams* params, DWORD playFlags)
{
    return PlaySound(sound, params, playFlags, true);
}

// On bad arguments the error detail is the argument's number: 1 for the sound, 2 for the 3D
// parameters.
bool CSoundLibrary::PlaySound(SoundRecord* sound, const Sound3DParams* params, DWORD playFlags, bool is3D)
{
    ClearError();
    if (!m_deviceOpen)
        return Fail(ErrorNotOpened, 0);
    if (!sound || sound->tag != SoundRecord::Tag)
        return Fail(ErrorBadArgument, 1);
    if (is3D && (!params || params->tag != Sound3DParams::Tag))
        return Fail(ErrorBadArgument, 2);
    if (is3D && !(m_flags & Mode3D))
        return Fail(ErrorNotIn3DMode, 0);
    Log(is3D ? "Playing 3D sound %s" : "Playing 2D sound %s", sound->name.c_str());
    // Software 3D plays on a 2D buffer, with pan and volume standing in for the position.
    bool software3D = is3D && (m_flags & Software3D);
    DWORD kind = CSoundBufferRecord::Kind2D;
    if (is3D)
        kind =
            software3D ? CSoundBufferRecord::Kind2D | CSoundBufferRecord::KindSoftware3D : CSoundBufferRecord::Kind3D;
    int index = TakeBuffer(sound, kind);
    if (index < 0)
        return false;
    CSoundBufferRecord* record = m_buffers[static_cast<std::size_t>(index)].get();
    if (is3D) {
        // Both steps come before the start, so the sound is in its place from the first sample.
        if (!SetBuffer3DParams(record, params))
            return false;
        if (!CommitListener())
            return false;
    }
    // In software 3D mode the pan and volume were just worked out from the listener.
    if (!StartBuffer(record, playFlags, software3D ? KeepPan | KeepVolume : 0))
        return false;
    // Set only after a successful start, so a failed play leaves the earlier index.
    m_lastPlayed = index;
    Log(is3D ? "Playing DS 3D sound buffer at %x. Sound instance=%d"
             : "Playing DS 2D sound buffer at %x. Sound instance=%d",
        Address(record->buffer), index);
    return true;
}

// PlayHandle reaches the record's flags through StartBuffer. A failed play leaves 0 in *index,
// which is also a valid table index, so callers must go by the return value.
bool CSoundLibrary::Play2DHandle(SoundRecord* sound, DWORD playFlags, int* index)
{
    ClearError();
    if (!m_deviceOpen)
        return Fail(ErrorNotOpened, 0);
    if (!sound || sound->tag != SoundRecord::Tag)
        return Fail(ErrorBadArgument, 1);
    if (!index)
        return Fail(ErrorBadArgument, 3);
    *index = 0;
    if (!Play2D(sound, playFlags | PlayHandle))
        return false;
    *index = m_lastPlayed;
    return true;
}

bool CSoundLibrary::Play3DHandle(SoundRecord* sound, const Sound3DParams* params, DWORD playFlags, int* index)
{
    ClearError();
    if (!m_deviceOpen)
        return Fail(ErrorNotOpened, 0);
    if (!sound || sound->tag != SoundRecord::Tag)
        return Fail(ErrorBadArgument, 1);
    if (!params || params->tag != Sound3DParams::Tag)
        return Fail(ErrorBadArgument, 2);
    if (!(m_flags & Mode3D))
        return Fail(ErrorNotIn3DMode, 0);
    // The detail counts this method's own parameters, hence 4 here and 3 in Play2DHandle.
    if (!index)
        return Fail(ErrorBadArgument, 4);
    *index = 0;
    if (!Play3D(sound, params, playFlags | PlayHandle))
        return false;
    *index = m_lastPlayed;
    return true;
}

// Clears only the mark; the buffer plays on. An empty slot gives false with no error set.
bool CSoundLibrary::ReleaseHandle(int index)
{
    ClearError();
    if (index < 0 || static_cast<std::size_t>(index) >= m_buffers.size())
        return Fail(ErrorBadArgument, 1);
    CSoundBufferRecord* record = m_buffers[static_cast<std::size_t>(index)].get();
    if (!record)
        return false;
    record->flags &= ~PlayHandle;
    return true;
}

// DirectSound does not report a paused buffer as playing, so the Paused flag is asked first. A
// failed status query counts as ended.
bool CSoundLibrary::IsAlive(CSoundBufferRecord& record)
{
    if (record.flags & CSoundBufferRecord::Paused)
        return true;
    DWORD status = 0;
    return SUCCEEDED(DirectSoundCalls::GetStatus(record.buffer, &status)) && (status & DSBSTATUS_PLAYING);
}

// Without HandlesNeverExpire this returns false with *count at 0 and no error set.
bool CSoundLibrary::CollectEndedHandles(int* indices, int* count, int capacity)
{
    ClearError();
    if (!indices)
        return Fail(ErrorBadArgument, 1);
    if (!count)
        return Fail(ErrorBadArgument, 2);
    *count = 0;
    if (!(m_flags & HandlesNeverExpire))
        return false;
    for (std::size_t i = 0; i < m_buffers.size(); ++i) {
        CSoundBufferRecord* record = m_buffers[i].get();
        if (!IsLive(record) || !(record->flags & CSoundBufferRecord::Handle) || IsAlive(*record))
            continue;
        // A handle that does not fit keeps its mark, so a later call can still report it: with
        // capacity 2 and three ended handles, the third waits for the next call.
        if (*count >= capacity) {
            Log("FreeAllInstaces : No enough memory to store freed instances");
            continue;
        }
        indices[(*count)++] = static_cast<int>(i);
        record->flags &= ~PlayHandle;
    }
    return true;
}
