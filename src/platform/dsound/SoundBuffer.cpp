/*
 * Implements a secondary sound buffer as a voice that a software mixer plays from a shared block
 * of bytes. The constructor fills the voice from the wave format and registers it with the mixer;
 * the destructor takes it out again. Playback calls and control setters change the voice's fields
 * under the mixer's hold, since mixing reads the same fields. Sample data takes a detour: Lock
 * hands out a staged copy of a range and Unlock writes that copy back, so the two must come in
 * pairs.
 */
#include "platform/dsound/SoundBuffer.h"

#include "platform/dsound/BufferFormat.h"
#include "platform/dsound/Mixer.h"
#include "platform/dsound/Placement3D.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace DSoundDetail {

namespace {

// Play positions are 32.32 fixed point: shifting right by this gives whole frames, so a position
// of 3 << 32 is frame 3. The low half holds the fraction of a frame.
constexpr int FractionBits = 32;

} // namespace

HRESULT SoundBuffer::Create(const DSBUFFERDESC& desc, SoundBuffer** buffer)
{
    *buffer = nullptr;
    // Both allocations may throw, and no exception may cross the COM interface, so failure becomes
    // a result code and *buffer stays null. The description's format pointer is dereferenced as
    // given and must not be null.
    try {
        auto data = std::make_shared<std::vector<BYTE>>(desc.dwBufferBytes, BYTE{0});
        *buffer = new SoundBuffer(desc.dwFlags, *desc.lpwfxFormat, std::move(data));
    } catch (const std::bad_alloc&) {
        return DSERR_OUTOFMEMORY;
    }
    return DS_OK;
}

HRESULT SoundBuffer::Duplicate(SoundBuffer** duplicate)
{
    *duplicate = nullptr;
    SoundBuffer* copy = nullptr;
    // The copy shares m_data rather than cloning it, so bytes written through either buffer are
    // heard in both. The vector lives until the last of them is gone.
    try {
        copy = new SoundBuffer(m_flags, m_format, m_data);
    } catch (const std::bad_alloc&) {
        return DSERR_OUTOFMEMORY;
    }
    Mixer& mixer = Mixer::Get();
    // The constructor has already released its own hold and placed the voice with default
    // controls, so the gains must be worked out again after the copying. Position, play state,
    // notifications and deferred 3D settings are not carried over.
    auto hold = mixer.Hold();
    copy->m_voice.volume = m_voice.volume;
    copy->m_voice.pan = m_voice.pan;
    copy->m_voice.frequency = m_voice.frequency;
    copy->m_voice.params3D = m_voice.params3D;
    mixer.Place(copy->m_voice);
    *duplicate = copy;
    return DS_OK;
}

// The cast yields null for a null pointer as well as for an object of another class, so callers
// need only one test.
SoundBuffer* SoundBuffer::FromInterface(IDirectSoundBuffer* buffer) { return dynamic_cast<SoundBuffer*>(buffer); }

SoundBuffer::SoundBuffer(DWORD flags, const WAVEFORMATEX& format, std::shared_ptr<std::vector<BYTE>> data)
    : m_flags(flags), m_format(format), m_data(std::move(data)), m_3D(*this), m_properties(*this), m_notify(*this)
{
    // The voice keeps a raw pointer into the vector. It stays good because m_data holds a share of
    // the vector and nothing here resizes it.
    m_voice.data = m_data->data();
    m_voice.channels = format.nChannels;
    m_voice.bits = format.wBitsPerSample;
    m_voice.blockAlign = format.nBlockAlign;
    // The division drops an incomplete last frame: 10 bytes at 4 bytes a frame make 2 frames. The
    // format's block alignment must not be zero.
    m_voice.frames = static_cast<DWORD>(m_data->size() / format.nBlockAlign);
    m_voice.frequency = format.nSamplesPerSec;
    m_voice.is3D = (flags & DSBCAPS_CTRL3D) != 0;
    m_voice.muteAtMaxDistance = (flags & DSBCAPS_MUTE3DATMAXDISTANCE) != 0;
    m_voice.params3D = Default3DBuffer();
    Mixer& mixer = Mixer::Get();
    // Gains are set before the voice is added, and both happen under one hold, so mixing never
    // meets the voice half prepared. The writes above need no hold because the mixer does not know
    // the voice yet.
    auto hold = mixer.Hold();
    mixer.Place(m_voice);
    mixer.Add(m_voice);
}

SoundBuffer::~SoundBuffer()
{
    // The hold ends with this body, before the members are destroyed, so the voice is out of the
    // mixer by the time its data can go.
    auto hold = Mixer::Get().Hold();
    Mixer::Get().Remove(m_voice);
}

void SoundBuffer::Lose()
{
    auto hold = Mixer::Get().Hold();
    // Position and bytes are left alone. Restore clears only this flag, so the buffer stays silent
    // after it until Play is called.
    m_lost = true;
    m_voice.playing = false;
}

HRESULT SoundBuffer::QueryInterface(REFIID riid, void** object)
{
    if (!object)
        return DSERR_INVALIDPARAM;
    *object = nullptr;
    // The 3D and notification faces are handed out only when the buffer was created with the
    // matching flag; otherwise the caller gets DSERR_NOINTERFACE and a null pointer.
    if (riid == IID_IDirectSoundBuffer)
        *object = static_cast<IDirectSoundBuffer*>(this);
    else if (riid == IID_IDirectSound3DBuffer && m_voice.is3D)
        *object = static_cast<IDirectSound3DBuffer*>(&m_3D);
    else if (riid == IID_IKsPropertySet)
        *object = static_cast<IKsPropertySet*>(&m_properties);
    else if (riid == IID_IDirectSoundNotify && (m_flags & DSBCAPS_CTRLPOSITIONNOTIFY))
        *object = static_cast<IDirectSoundNotify*>(&m_notify);
    else
        return DSERR_NOINTERFACE;
    // The faces are members of this object, so whichever one is handed out, the reference is
    // counted on the buffer itself.
    AddRef();
    return DS_OK;
}

ULONG SoundBuffer::AddRef() { return ++m_references; }

ULONG SoundBuffer::Release()
{
    // The count is kept in a local because m_references no longer exists after the delete.
    ULONG left = --m_references;
    if (left == 0)
        delete this;
    return left;
}

HRESULT SoundBuffer::GetCaps(DSBCAPS* caps)
{
    // The caller must fill in dwSize beforehand; any other size is refused before a field is
    // written.
    if (!caps || caps->dwSize != sizeof(DSBCAPS))
        return DSERR_INVALIDPARAM;
    caps->dwFlags = m_flags | DSBCAPS_LOCSOFTWARE;
    caps->dwBufferBytes = static_cast<DWORD>(m_data->size());
    caps->dwUnlockTransferRate = 0;
    caps->dwPlayCpuOverhead = 0;
    return DS_OK;
}

// Rounding up keeps a fraction of a frame from being lost: at 22050 Hz, (22050 + 99) / 100 is 221
// frames, which is 884 bytes at 4 bytes a frame.
DWORD SoundBuffer::GetWriteAhead() const
{
    // Ten milliseconds of the buffer at its current rate, in whole frames.
    DWORD frames = (m_voice.frequency + 99) / 100;
    return frames * m_voice.blockAlign;
}

HRESULT SoundBuffer::GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor)
{
    if (!playCursor && !writeCursor)
        return DSERR_INVALIDPARAM;
    auto hold = Mixer::Get().Hold();
    // A one-shot voice can rest at or beyond its end, so the frame is capped and the play cursor
    // never exceeds the whole frames of the buffer.
    auto frame = std::min<std::uint64_t>(m_voice.position >> FractionBits, m_voice.frames);
    DWORD play = static_cast<DWORD>(frame) * m_voice.blockAlign;
    DWORD size = static_cast<DWORD>(m_data->size());
    if (playCursor)
        *playCursor = play;
    // While playing, the write cursor runs ahead and wraps: in a 1000-byte buffer with play at 900
    // and 884 bytes ahead, it is 1784 % 1000 = 784. When stopped, both cursors are equal.
    if (writeCursor)
        *writeCursor = m_voice.playing ? (play + GetWriteAhead()) % size : play;
    return DS_OK;
}

HRESULT SoundBuffer::GetFormat(LPWAVEFORMATEX format, DWORD sizeAllocated, DWORD* written)
{
    return CopyBufferFormat(m_format, format, sizeAllocated, written);
}

HRESULT SoundBuffer::GetVolume(LONG* volume)
{
    if (!volume)
        return DSERR_INVALIDPARAM;
    if (!(m_flags & DSBCAPS_CTRLVOLUME))
        return DSERR_CONTROLUNAVAIL;
    auto hold = Mixer::Get().Hold();
    *volume = m_voice.volume;
    return DS_OK;
}

HRESULT SoundBuffer::GetPan(LONG* pan)
{
    if (!pan)
        return DSERR_INVALIDPARAM;
    if (!(m_flags & DSBCAPS_CTRLPAN))
        return DSERR_CONTROLUNAVAIL;
    auto hold = Mixer::Get().Hold();
    *pan = m_voice.pan;
    return DS_OK;
}

HRESULT SoundBuffer::GetFrequency(DWORD* frequency)
{
    if (!frequency)
        return DSERR_INVALIDPARAM;
    if (!(m_flags & DSBCAPS_CTRLFREQUENCY))
        return DSERR_CONTROLUNAVAIL;
    auto hold = Mixer::Get().Hold();
    *frequency = m_voice.frequency;
    return DS_OK;
}

HRESULT SoundBuffer::GetStatus(DWORD* status)
{
    if (!status)
        return DSERR_INVALIDPARAM;
    auto hold = Mixer::Get().Hold();
    *status = 0;
    if (m_lost)
        *status |= DSBSTATUS_BUFFERLOST;
    // The looping field keeps its last value after a stop, so it is reported only together with
    // playing.
    if (m_voice.playing)
        *status |= m_voice.looping ? DSBSTATUS_PLAYING | DSBSTATUS_LOOPING : DSBSTATUS_PLAYING;
    return DS_OK;
}

HRESULT SoundBuffer::Initialize(IUnknown* directSound, LPCDSBUFFERDESC desc)
{
    (void)directSound;
    (void)desc;
    return DSERR_ALREADYINITIALIZED;
}

HRESULT SoundBuffer::Lock(DWORD offset, DWORD bytes, LPVOID* region1, DWORD* bytes1, LPVOID* region2, DWORD* bytes2,
                          DWORD flags)
{
    // The second region is optional, but the first is required. Outputs are cleared before the
    // other checks, so a failed call leaves no stale pointers behind.
    if (!region1 || !bytes1)
        return DSERR_INVALIDPARAM;
    *region1 = nullptr;
    *bytes1 = 0;
    if (region2)
        *region2 = nullptr;
    if (bytes2)
        *bytes2 = 0;
    if (m_lost)
        return DSERR_BUFFERLOST;
    if (m_lock.Locked())
        return DSERR_INVALIDCALL;
    DWORD size = static_cast<DWORD>(m_data->size());
    // The write cursor replaces the offset the caller passed.
    if (flags & DSBLOCK_FROMWRITECURSOR)
        GetCurrentPosition(nullptr, &offset);
    if (flags & DSBLOCK_ENTIREBUFFER)
        bytes = size;
    if (const HRESULT staged = m_lock.Stage(size, offset, bytes, region2 && bytes2); staged != DS_OK)
        return staged;
    {
        // The copy is filled with the current bytes, so whatever the caller leaves unwritten goes
        // back unchanged. The second part starts at byte 0 because a range past the end wraps: 300
        // bytes at 900 in a 1000-byte buffer cover 900 to 999, then 0 to 199.
        auto hold = Mixer::Get().Hold();
        std::memcpy(m_lock.First(), m_data->data() + offset, m_lock.FirstBytes());
        std::memcpy(m_lock.Second(), m_data->data(), m_lock.SecondBytes());
    }
    // Unlock is given only pointers and lengths, so the place in the buffer has to be remembered
    // here.
    m_lockOffset = offset;
    m_lock.HandOut(region1, bytes1, region2, bytes2);
    return DS_OK;
}

HRESULT SoundBuffer::Unlock(LPVOID region1, DWORD bytes1, LPVOID region2, DWORD bytes2)
{
    if (const HRESULT given = m_lock.TakeBack(region1, bytes1, region2, bytes2); given != DS_OK)
        return given;
    auto hold = Mixer::Get().Hold();
    // Only the lengths passed to Unlock are written back, so a caller that filled less than it
    // locked can store just that much.
    std::memcpy(m_data->data() + m_lockOffset, m_lock.First(), bytes1);
    std::memcpy(m_data->data(), m_lock.Second(), bytes2);
    return DS_OK;
}

HRESULT SoundBuffer::Play(DWORD reserved, DWORD priority, DWORD flags)
{
    (void)reserved;
    (void)priority;
    auto hold = Mixer::Get().Hold();
    if (m_lost)
        return DSERR_BUFFERLOST;
    // A one-shot buffer that played to its end starts again from the beginning.
    if ((m_voice.position >> FractionBits) >= m_voice.frames)
        m_voice.position = 0;
    // Calling Play on a playing buffer does not rewind it; it only sets the looping mode anew.
    m_voice.playing = true;
    m_voice.looping = (flags & DSBPLAY_LOOPING) != 0;
    return DS_OK;
}

HRESULT SoundBuffer::SetCurrentPosition(DWORD position)
{
    auto hold = Mixer::Get().Hold();
    if (position > m_data->size())
        return DSERR_INVALIDPARAM;
    // Rounds down to a whole frame: byte 10 at 4 bytes a frame is frame 2. The value is widened
    // first, since shifting a 32-bit number by 32 is undefined. A position equal to the size is
    // accepted, and Play then starts from the beginning.
    m_voice.position = std::uint64_t{position / m_voice.blockAlign} << FractionBits;
    return DS_OK;
}

HRESULT SoundBuffer::SetFormat(LPCWAVEFORMATEX format)
{
    (void)format;
    return DSERR_INVALIDCALL;
}

HRESULT SoundBuffer::SetVolume(LONG volume)
{
    if (!(m_flags & DSBCAPS_CTRLVOLUME))
        return DSERR_CONTROLUNAVAIL;
    if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX)
        return DSERR_INVALIDPARAM;
    Mixer& mixer = Mixer::Get();
    auto hold = mixer.Hold();
    m_voice.volume = volume;
    // The mixer applies the left and right gains, not the volume itself, so a new volume needs
    // them worked out again under the same hold.
    mixer.Place(m_voice);
    return DS_OK;
}

HRESULT SoundBuffer::SetPan(LONG pan)
{
    if (!(m_flags & DSBCAPS_CTRLPAN))
        return DSERR_CONTROLUNAVAIL;
    if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT)
        return DSERR_INVALIDPARAM;
    Mixer& mixer = Mixer::Get();
    auto hold = mixer.Hold();
    m_voice.pan = pan;
    mixer.Place(m_voice);
    return DS_OK;
}

HRESULT SoundBuffer::SetFrequency(DWORD frequency)
{
    if (!(m_flags & DSBCAPS_CTRLFREQUENCY))
        return DSERR_CONTROLUNAVAIL;
    if (frequency != DSBFREQUENCY_ORIGINAL && (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX))
        return DSERR_INVALIDPARAM;
    auto hold = Mixer::Get().Hold();
    // The original rate comes from the creation format, not from the last rate set. Gains depend
    // on volume, pan and 3D settings, so no new placement is needed.
    m_voice.frequency = frequency == DSBFREQUENCY_ORIGINAL ? m_format.nSamplesPerSec : frequency;
    return DS_OK;
}

HRESULT SoundBuffer::Stop()
{
    auto hold = Mixer::Get().Hold();
    // Stop events are raised only on a real change from playing to stopped, so a second Stop
    // raises none. The position is kept, and Play resumes there.
    if (m_voice.playing)
        Mixer::NotifyStop(m_voice);
    m_voice.playing = false;
    return DS_OK;
}

HRESULT SoundBuffer::SetNotificationPositions(DWORD count, LPCDSBPOSITIONNOTIFY positions)
{
    if (count > 0 && !positions)
        return DSERR_INVALIDPARAM;
    const DWORD size = static_cast<DWORD>(m_data->size());
    // Every entry is checked before anything is replaced, so one bad entry leaves the old list in
    // force. DSBPN_OFFSETSTOP lies beyond any real offset and needs its own exemption.
    for (DWORD i = 0; i < count; ++i)
        if (!positions[i].hEventNotify || (positions[i].dwOffset >= size && positions[i].dwOffset != DSBPN_OFFSETSTOP))
            return DSERR_INVALIDPARAM;
    // The list is copied before the hold is taken, so mixing does not wait for the allocation. A
    // count of zero gives an empty list, which removes the existing positions.
    std::vector<DSBPOSITIONNOTIFY> list;
    try {
        list.assign(positions, positions + count);
    } catch (const std::bad_alloc&) {
        return DSERR_OUTOFMEMORY;
    }
    auto hold = Mixer::Get().Hold();
    if (m_voice.playing)
        return DSERR_INVALIDCALL;
    m_voice.notifications = std::move(list);
    return DS_OK;
}

HRESULT SoundBuffer::Restore()
{
    auto hold = Mixer::Get().Hold();
    m_lost = false;
    return DS_OK;
}

} // namespace DSoundDetail
