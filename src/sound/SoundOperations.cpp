// What can be done to what plays, by buffer, by sound, by stream handle and by table index.

#include "sound/DirectSoundCalls.h"
#include "sound/SoundLibrary.h"

#include <algorithm>
#include <cstring>

// ---- by buffer ----

bool CSoundLibrary::CheckBuffer(const CSoundBufferRecord* record)
{
    // Clears the last error first, so that afterwards it speaks of this operation alone. The
    // closed device is reported before the record is looked at.
    ClearError();
    if (!m_deviceOpen)
        return Fail(ErrorNotOpened, 0);
    if (!IsLive(record))
        return Fail(ErrorBadArgument, 1);
    return true;
}

// DirectSound's Stop leaves the play cursor where it is, so a stopped buffer is not rewound. What
// sets this apart from a pause is the cleared Paused flag, which makes ContinueBuffer refuse, and
// the end of the notifications. If DirectSound refuses the stop, both are left as they were.
bool CSoundLibrary::StopBuffer(CSoundBufferRecord* record)
{
    if (!CheckBuffer(record))
        return false;
    HRESULT result = DirectSoundCalls::Stop(record->buffer);
    if (FAILED(result))
        return Fail(ErrorStop, static_cast<DWORD>(result));
    record->flags &= ~CSoundBufferRecord::Paused;
    if (HasNotifications(*record))
        EndNotifications(*record);
    return true;
}

// Also a DirectSound Stop: the cursor keeps its place, and the Paused flag is what lets
// ContinueBuffer start again from there. Notifications stay set up and go on watching the halted
// cursor.
bool CSoundLibrary::PauseBuffer(CSoundBufferRecord* record)
{
    if (!CheckBuffer(record))
        return false;
    HRESULT result = DirectSoundCalls::Stop(record->buffer);
    if (FAILED(result))
        return Fail(ErrorPause, static_cast<DWORD>(result));
    record->flags |= CSoundBufferRecord::Paused;
    return true;
}

bool CSoundLibrary::ContinueBuffer(CSoundBufferRecord* record)
{
    if (!CheckBuffer(record))
        return false;
    if (!(record->flags & CSoundBufferRecord::Paused))
        return Fail(ErrorContinue, 0);
    // DirectSound takes the looping choice anew with every Play, so it has to be given again here
    // or the sound would end at the end of its buffer. A stream's buffer loops whatever its Looped
    // flag says.
    bool looped = (record->flags & (CSoundBufferRecord::Looped | CSoundBufferRecord::StreamBuffer)) != 0;
    HRESULT result = DirectSoundCalls::Play(record->buffer, 0, 0, looped ? DSBPLAY_LOOPING : 0);
    if (FAILED(result))
        return Fail(ErrorContinue, static_cast<DWORD>(result));
    record->flags &= ~CSoundBufferRecord::Paused;
    return true;
}

bool CSoundLibrary::SetBufferFrequency(CSoundBufferRecord* record, DWORD frequency)
{
    if (!CheckBuffer(record))
        return false;
    // DSBFREQUENCY_ORIGINAL is 0 and asks for the rate the buffer was made with. Clamped, it would
    // become the lowest rate instead. Any other value is brought into range rather than refused:
    // 50 becomes 100.
    if (frequency != DSBFREQUENCY_ORIGINAL)
        frequency = std::clamp(frequency, DSBFREQUENCY_MIN, DSBFREQUENCY_MAX);
    HRESULT result = DirectSoundCalls::SetFrequency(record->buffer, frequency);
    if (FAILED(result))
        return Fail(ErrorSetFrequency, static_cast<DWORD>(result));
    return true;
}

bool CSoundLibrary::SetBufferPosition(CSoundBufferRecord* record, DWORD position)
{
    if (!CheckBuffer(record))
        return false;
    // A buffer of no sound (a stream's) is as long as its DirectSound buffer.
    DWORD bytes = 0;
    if (record->sound) {
        bytes = record->sound->desc.dwBufferBytes;
    } else {
        DSBCAPS caps{};
        // DirectSound rejects the structure unless its size is filled in beforehand.
        caps.dwSize = sizeof caps;
        if (SUCCEEDED(DirectSoundCalls::GetCaps(record->buffer, &caps)))
            bytes = caps.dwBufferBytes;
    }
    // A position past the end goes to the last byte: 200000 in a buffer of 176400 becomes 176399.
    // When the length could not be read, bytes is 0 and the position goes to DirectSound
    // unchanged.
    if (bytes > 0 && position >= bytes)
        position = bytes - 1;
    HRESULT result = DirectSoundCalls::SetCurrentPosition(record->buffer, position);
    if (FAILED(result))
        return Fail(ErrorSetPosition, static_cast<DWORD>(result));
    return true;
}

bool CSoundLibrary::GetBufferPosition(CSoundBufferRecord* record, DWORD* position)
{
    if (!CheckBuffer(record))
        return false;
    if (!position)
        return Fail(ErrorBadArgument, 2);
    // DirectSound reports two cursors; the write cursor is read and dropped, and the caller gets
    // the play cursor, in bytes.
    DWORD write = 0;
    HRESULT result = DirectSoundCalls::GetCurrentPosition(record->buffer, position, &write);
    if (FAILED(result))
        return Fail(ErrorGetPosition, static_cast<DWORD>(result));
    return true;
}

// Takes 0 to 100 and refuses anything else, unlike the frequency and position setters, which
// adjust what they are given.
bool CSoundLibrary::SetBufferVolume(CSoundBufferRecord* record, int volume)
{
    if (!CheckBuffer(record))
        return false;
    if (volume < 0 || volume > 100)
        return Fail(ErrorBadArgument, 2);
    // DirectSound counts volume in hundredths of a decibel, 0 being full. The scale works as a
    // percentage: at 50, an attenuation of -2000 becomes -1000.
    LONG value = m_attenuationScale * ToDecibels(0, 100, volume) / 100;
    HRESULT result = DirectSoundCalls::SetVolume(record->buffer, value);
    if (FAILED(result))
        return Fail(ErrorSetVolume, static_cast<DWORD>(result));
    return true;
}

bool CSoundLibrary::SetBufferPan(CSoundBufferRecord* record, int pan)
{
    if (!CheckBuffer(record))
        return false;
    if (pan < -100 || pan > 100)
        return Fail(ErrorBadArgument, 2);
    // The range was checked before and is symmetrical, so the negated pan is still within it.
    if (m_swapStereo)
        pan = -pan;
    // The side away from the pan is attenuated by its distance from the centre.
    int w = pan + 100;
    // For pan -30, w is 70 and the value is ToDecibels of 70; for pan 30, w is 130 and the value
    // is the same figure negated. DirectSound lowers the right side for a negative value and the
    // left for a positive one. At the centre it stays 0 and both sides are full.
    LONG value = 0;
    if (w < 100)
        value = ToDecibels(0, 100, w);
    else if (w > 100)
        value = -ToDecibels(0, 100, 200 - w);
    HRESULT result = DirectSoundCalls::SetPan(record->buffer, value);
    if (FAILED(result))
        return Fail(ErrorSetPan, static_cast<DWORD>(result));
    return true;
}

// False can mean a silent buffer or a failure; the last error, cleared at the start, tells them
// apart. A paused buffer also answers false, since pausing stops it.
bool CSoundLibrary::IsBufferPlaying(CSoundBufferRecord* record)
{
    if (!CheckBuffer(record))
        return false;
    DWORD status = 0;
    HRESULT result = DirectSoundCalls::GetStatus(record->buffer, &status);
    if (FAILED(result))
        return Fail(ErrorGetStatus, static_cast<DWORD>(result));
    return (status & DSBSTATUS_PLAYING) != 0;
}

// The block must have room for FormatBlockSize bytes: the wave format goes at its start, the
// buffer's capabilities at FormatCapsOffset, and the gaps are zeroed. Both are read before
// anything is written, so a failure leaves the block untouched.
bool CSoundLibrary::GetBufferFormat(CSoundBufferRecord* record, void* block)
{
    if (!CheckBuffer(record))
        return false;
    if (!block)
        return Fail(ErrorBadArgument, 2);
    WAVEFORMATEX format{};
    DWORD written = 0;
    // Asks for no more than the fixed WAVEFORMATEX part; extra bytes of a longer format are not
    // returned.
    HRESULT result = DirectSoundCalls::GetFormat(record->buffer, &format, sizeof format, &written);
    if (FAILED(result))
        return Fail(ErrorGetFormat, static_cast<DWORD>(result));
    DSBCAPS caps{};
    caps.dwSize = sizeof caps;
    result = DirectSoundCalls::GetCaps(record->buffer, &caps);
    if (FAILED(result))
        return Fail(ErrorGetCaps, static_cast<DWORD>(result));
    BYTE* out = static_cast<BYTE*>(block);
    std::memset(out, 0, FormatBlockSize);
    std::memcpy(out, &format, sizeof format);
    std::memcpy(out + FormatCapsOffset, &caps, sizeof caps);
    return true;
}

bool CSoundLibrary::SetBufferReverbMix(CSoundBufferRecord* record, float mix)
{
    if (!CheckBuffer(record))
        return false;
    // Without the reverb extension, or a property set on this buffer, the answer is false with no
    // error code, so callers can tell this from a failed call.
    if (!(m_eaxState & EaxBuffer) || !record->propertySet)
        return false;
    constexpr ULONG ReverbMix = 1;
    HRESULT result = DirectSoundCalls::Set(record->propertySet, DSPROPSETID_EAXBUFFER_ReverbProperties, ReverbMix,
                                           nullptr, 0, &mix, sizeof mix);
    if (FAILED(result))
        return Fail(ErrorReverbProperty, static_cast<DWORD>(result));
    return true;
}

// Makes its own checks instead of using CheckBuffer, so that a library outside 3D mode is reported
// as such before the buffer is judged.
bool CSoundLibrary::SetBuffer3DParams(CSoundBufferRecord* record, const Sound3DParams* params)
{
    ClearError();
    if (!m_deviceOpen)
        return Fail(ErrorNotOpened, 0);
    if (!(m_flags & Mode3D))
        return Fail(ErrorNotIn3DMode, 0);
    if (!IsLive(record) || !IsBuffer3D(record))
        return Fail(ErrorBadArgument, 1);
    if (!params || params->tag != Sound3DParams::Tag)
        return Fail(ErrorBadArgument, 2);
    if (m_flags & Software3D) {
        // UpdateSoftware3D receives the record alone, so the placement has to be stored there
        // first.
        record->params3D = params->parameters;
        UpdateSoftware3D(*record);
        return true;
    }
    if (!record->buffer3D)
        return Fail(ErrorBadArgument, 1);
    // The layer takes any placement it is given; its answer changes nothing here.
    DirectSoundCalls::SetAllParameters(record->buffer3D, &params->parameters, DS3D_IMMEDIATE);
    return true;
}

// ---- by sound ----

template <class Operation>
bool CSoundLibrary::ForEachBufferOf(SoundRecord* sound, Operation operation)
{
    // Runs the operation on each live buffer of the sound, skipping dead slots, and stops at the
    // first that returns false: earlier buffers keep the change, later ones are not reached.
    // Arguments are checked by the operation, so a sound without live buffers returns true
    // whatever the value. The operation must not add or remove slots during the walk.
    ClearError();
    if (!m_deviceOpen)
        return Fail(ErrorNotOpened, 0);
    if (!sound || sound->tag != SoundRecord::Tag)
        return Fail(ErrorBadArgument, 1);
    for (int index : sound->slots) {
        CSoundBufferRecord* record = GetInstance(index);
        if (!IsLive(record))
            continue;
        if (!operation(record))
            return false;
    }
    return true;
}

bool CSoundLibrary::StopSound(SoundRecord* sound)
{
    return ForEachBufferOf(sound, [this](CSoundBufferRecord* record) { return StopBuffer(record); });
}

bool CSoundLibrary::PauseSound(SoundRecord* sound)
{
    return ForEachBufferOf(sound, [this](CSoundBufferRecord* record) { return PauseBuffer(record); });
}

bool CSoundLibrary::ContinueSound(SoundRecord* sound)
{
    return ForEachBufferOf(sound, [this](CSoundBufferRecord* record) { return ContinueBuffer(record); });
}

bool CSoundLibrary::SetSoundFrequency(SoundRecord* sound, DWORD frequency)
{
    return ForEachBufferOf(
        sound, [this, frequency](CSoundBufferRecord* record) { return SetBufferFrequency(record, frequency); });
}

bool CSoundLibrary::SetSoundPosition(SoundRecord* sound, DWORD position)
{
    return ForEachBufferOf(
        sound, [this, position](CSoundBufferRecord* record) { return SetBufferPosition(record, position); });
}

bool CSoundLibrary::SetSoundVolume(SoundRecord* sound, int volume)
{
    return ForEachBufferOf(sound,
                           [this, volume](CSoundBufferRecord* record) { return SetBufferVolume(record, volume); });
}

bool CSoundLibrary::SetSoundPan(SoundRecord* sound, int pan)
{
    return ForEachBufferOf(sound, [this, pan](CSoundBufferRecord* record) { return SetBufferPan(record, pan); });
}

bool CSoundLibrary::IsSoundPlaying(SoundRecord* sound)
{
    bool playing = false;
    // The walk stops at the first buffer that plays.
    ForEachBufferOf(sound, [this, &playing](CSoundBufferRecord* record) {
        playing = IsBufferPlaying(record);
        return !playing;
    });
    return playing;
}

bool CSoundLibrary::SetSoundReverbMix(SoundRecord* sound, float mix)
{
    return ForEachBufferOf(sound, [this, mix](CSoundBufferRecord* record) { return SetBufferReverbMix(record, mix); });
}

// The mode and the parameters are checked before the walk, because with no live buffer the walk
// would succeed without looking at either. A buffer that is not 3D ends the walk with false.
bool CSoundLibrary::SetSound3DParams(SoundRecord* sound, const Sound3DParams* params)
{
    ClearError();
    if (!m_deviceOpen)
        return Fail(ErrorNotOpened, 0);
    if (!(m_flags & Mode3D))
        return Fail(ErrorNotIn3DMode, 0);
    if (!sound || sound->tag != SoundRecord::Tag)
        return Fail(ErrorBadArgument, 1);
    if (!params || params->tag != Sound3DParams::Tag)
        return Fail(ErrorBadArgument, 2);
    return ForEachBufferOf(sound, [this, params](CSoundBufferRecord* record) {
        if (!IsBuffer3D(record))
            return false;
        return SetBuffer3DParams(record, params);
    });
}

// ---- by stream handle ----

template <class Operation>
bool CSoundLibrary::ForHandle(StreamHandleRecord* handle, Operation operation)
{
    // A handle stands either for a whole sound, whose live buffers all get the operation until one
    // fails, or for a single stream buffer. The sound takes precedence when set. The single buffer
    // is passed on unchecked, so the operation has to check it, as those given here do through
    // CheckBuffer.
    ClearError();
    if (!m_deviceOpen)
        return Fail(ErrorNotOpened, 0);
    if (!handle || handle->tag != StreamHandleRecord::Tag)
        return Fail(ErrorBadArgument, 1);
    if (handle->sound)
        return ForEachBufferOf(handle->sound, operation);
    return operation(handle->buffer);
}

bool CSoundLibrary::StopHandle(StreamHandleRecord* handle)
{
    return ForHandle(handle, [this](CSoundBufferRecord* record) { return StopBuffer(record); });
}

bool CSoundLibrary::PauseHandle(StreamHandleRecord* handle)
{
    return ForHandle(handle, [this](CSoundBufferRecord* record) { return PauseBuffer(record); });
}

bool CSoundLibrary::ContinueHandle(StreamHandleRecord* handle)
{
    return ForHandle(handle, [this](CSoundBufferRecord* record) { return ContinueBuffer(record); });
}

bool CSoundLibrary::SetHandleFrequency(StreamHandleRecord* handle, DWORD frequency)
{
    return ForHandle(handle,
                     [this, frequency](CSoundBufferRecord* record) { return SetBufferFrequency(record, frequency); });
}

bool CSoundLibrary::SetHandleVolume(StreamHandleRecord* handle, int volume)
{
    return ForHandle(handle, [this, volume](CSoundBufferRecord* record) { return SetBufferVolume(record, volume); });
}

bool CSoundLibrary::SetHandlePan(StreamHandleRecord* handle, int pan)
{
    return ForHandle(handle, [this, pan](CSoundBufferRecord* record) { return SetBufferPan(record, pan); });
}

// Not sent through ForHandle, whose walk stops at the first false: with two buffers, the first
// finished and the second playing, that would answer false. IsSoundPlaying looks for any buffer
// that plays.
bool CSoundLibrary::IsHandlePlaying(StreamHandleRecord* handle)
{
    ClearError();
    if (!m_deviceOpen)
        return Fail(ErrorNotOpened, 0);
    if (!handle || handle->tag != StreamHandleRecord::Tag)
        return Fail(ErrorBadArgument, 1);
    return handle->sound ? IsSoundPlaying(handle->sound) : IsBufferPlaying(handle->buffer);
}

bool CSoundLibrary::GetHandleFormat(StreamHandleRecord* handle, void* block)
{
    ClearError();
    if (!m_deviceOpen)
        return Fail(ErrorNotOpened, 0);
    if (!handle || handle->tag != StreamHandleRecord::Tag)
        return Fail(ErrorBadArgument, 1);
    // Checked before the kind of handle matters, so a null block gives the same error for a whole
    // sound and for a stream.
    if (!block)
        return Fail(ErrorBadArgument, 2);
    if (!handle->sound)
        return GetBufferFormat(handle->buffer, block);
    // Every buffer of the whole sound has its format: the first one answers for it.
    for (int index : handle->sound->slots) {
        CSoundBufferRecord* record = GetInstance(index);
        // The owner is compared too, so a slot whose buffer now belongs to another sound does not
        // answer with that sound's format.
        if (IsLive(record) && record->sound == handle->sound)
            return GetBufferFormat(record, block);
    }
    return Fail(ErrorBadArgument, 1);
}

// Settles the errors common to both kinds of handle first, then hands over to the sound's walk or
// to the single buffer, which check again for their direct callers.
bool CSoundLibrary::SetHandle3DParams(StreamHandleRecord* handle, const Sound3DParams* params)
{
    ClearError();
    if (!m_deviceOpen)
        return Fail(ErrorNotOpened, 0);
    if (!(m_flags & Mode3D))
        return Fail(ErrorNotIn3DMode, 0);
    if (!handle || handle->tag != StreamHandleRecord::Tag)
        return Fail(ErrorBadArgument, 1);
    if (!params || params->tag != Sound3DParams::Tag)
        return Fail(ErrorBadArgument, 2);
    if (handle->sound)
        return SetSound3DParams(handle->sound, params);
    return SetBuffer3DParams(handle->buffer, params);
}

// ---- by table index ----

CSoundBufferRecord* CSoundLibrary::IndexTarget(int index)
{
    // Turns a table index into a usable record, and is more than a lookup: finding the sound
    // ended, it releases the handle. Even a query by index can therefore give a buffer back. Null
    // comes with an error code for a closed device, a bad index or an expired handle, but with
    // none set here for a record that is not live.
    ClearError();
    if (!m_deviceOpen) {
        Fail(ErrorNotOpened, 0);
        return nullptr;
    }
    if (index < 0 || static_cast<std::size_t>(index) >= m_buffers.size()) {
        Fail(ErrorBadArgument, 1);
        return nullptr;
    }
    CSoundBufferRecord* record = m_buffers[static_cast<std::size_t>(index)].get();
    if (!IsLive(record))
        return nullptr;
    // A handle expires when its sound ends: the buffer goes back to the pool.
    if (!(m_flags & HandlesNeverExpire) && !IsAlive(*record)) {
        ReleaseHandle(index);
        // Set after the release, so that expiry is the error the caller finds.
        Fail(ErrorHandleExpired, 0);
        return nullptr;
    }
    return record;
}

bool CSoundLibrary::StopIndex(int index)
{
    CSoundBufferRecord* record = IndexTarget(index);
    if (!record || !StopBuffer(record))
        return false;
    // Reached only when the stop succeeded; a refused stop leaves the flag in place.
    if (!(m_flags & HandlesNeverExpire))
        record->flags &= ~PlayHandle;
    return true;
}

bool CSoundLibrary::PauseIndex(int index)
{
    CSoundBufferRecord* record = IndexTarget(index);
    // The test for null also protects the error: PauseBuffer begins by clearing it, so calling on
    // would lose the expiry that IndexTarget just reported. The other index functions rely on the
    // same order.
    return record && PauseBuffer(record);
}

bool CSoundLibrary::ContinueIndex(int index)
{
    CSoundBufferRecord* record = IndexTarget(index);
    return record && ContinueBuffer(record);
}

bool CSoundLibrary::SetIndexFrequency(int index, DWORD frequency)
{
    CSoundBufferRecord* record = IndexTarget(index);
    return record && SetBufferFrequency(record, frequency);
}

bool CSoundLibrary::SetIndexPosition(int index, DWORD position)
{
    CSoundBufferRecord* record = IndexTarget(index);
    return record && SetBufferPosition(record, position);
}

bool CSoundLibrary::GetIndexPosition(int index, DWORD* position)
{
    CSoundBufferRecord* record = IndexTarget(index);
    return record && GetBufferPosition(record, position);
}

bool CSoundLibrary::SetIndexVolume(int index, int volume)
{
    CSoundBufferRecord* record = IndexTarget(index);
    return record && SetBufferVolume(record, volume);
}

bool CSoundLibrary::SetIndexPan(int index, int pan)
{
    CSoundBufferRecord* record = IndexTarget(index);
    return record && SetBufferPan(record, pan);
}

// Asking about a sound that has ended answers false and, unless handles never expire, releases the
// handle on the way, with ErrorHandleExpired as the last error.
bool CSoundLibrary::IsIndexPlaying(int index)
{
    CSoundBufferRecord* record = IndexTarget(index);
    return record && IsBufferPlaying(record);
}

bool CSoundLibrary::GetIndexFormat(int index, void* block)
{
    CSoundBufferRecord* record = IndexTarget(index);
    return record && GetBufferFormat(record, block);
}

bool CSoundLibrary::SetIndexReverbMix(int index, float mix)
{
    CSoundBufferRecord* record = IndexTarget(index);
    return record && SetBufferReverbMix(record, mix);
}

bool CSoundLibrary::SetIndex3DParams(int index, const Sound3DParams* params)
{
    CSoundBufferRecord* record = IndexTarget(index);
    // Outside 3D mode, or for a buffer that is not 3D, this returns false without setting an error
    // code, whereas SetBuffer3DParams would report one. The parameters are left for that call to
    // check.
    if (!record || !(m_flags & Mode3D) || !IsBuffer3D(record))
        return false;
    return SetBuffer3DParams(record, params);
}
