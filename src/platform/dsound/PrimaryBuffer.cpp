/*
 * Answers the primary buffer calls mostly from stored settings, since the sound itself comes from
 * the mixer. Format, volume, pan and the playing flag are checked, kept and read back, while the
 * cursors are derived from the mixer's running frame count. The buffer owns no sample memory, so
 * calls that would write or move it return errors. It keeps its device alive from construction to
 * destruction, and with DSBCAPS_CTRL3D it also resets the mixer's listener when it is made.
 */
#include "platform/dsound/PrimaryBuffer.h"

#include "platform/dsound/BufferFormat.h"
#include "platform/dsound/DirectSoundDevice.h"
#include "platform/dsound/Mixer.h"
#include "platform/dsound/OutputDevice.h"
#include "platform/dsound/Placement3D.h"

#include <algorithm>
#include <cstring>

namespace DSoundDetail {

namespace {

// The size the primary buffer reports: a tenth of a second of 48 kHz 16-bit stereo.
constexpr DWORD PrimaryBytes = 19200;

// Besides the ranges, the block size must agree with the other fields: 16-bit stereo needs 2 * 16
// / 8 = 4. SetFormat relies on this when it derives the byte rate.
bool IsPcmFormat(const WAVEFORMATEX& format)
{
    return format.wFormatTag == WAVE_FORMAT_PCM && (format.nChannels == 1 || format.nChannels == 2) &&
           (format.wBitsPerSample == 8 || format.wBitsPerSample == 16) &&
           format.nBlockAlign == format.nChannels * format.wBitsPerSample / 8 &&
           format.nSamplesPerSec >= DSBFREQUENCY_MIN && format.nSamplesPerSec <= DSBFREQUENCY_MAX;
}

} // namespace

// The reference count starts at 1, so the creator already owns a reference and must not add one
// for itself.
PrimaryBuffer::PrimaryBuffer(DirectSoundDevice& device, DWORD flags)
    : m_device(device), m_flags(flags), m_listener(*this)
{
    m_device.AddRef();
    // Windows starts the primary buffer at 22,050 Hz, 8-bit stereo.
    m_format.wFormatTag = WAVE_FORMAT_PCM;
    m_format.nChannels = 2;
    m_format.nSamplesPerSec = 22050;
    m_format.wBitsPerSample = 8;
    m_format.nBlockAlign = 2;
    m_format.nAvgBytesPerSec = 44100;
    // A new 3D primary buffer starts from the default listener, discarding whatever listener
    // settings the mixer had. The mixer is held while they are replaced.
    if (flags & DSBCAPS_CTRL3D) {
        auto hold = Mixer::Get().Hold();
        Mixer::Get().SetListener(DefaultListener());
    }
}

PrimaryBuffer::~PrimaryBuffer()
{
    // The device must forget this buffer before the reference goes back, because that release may
    // be the last one and end the device.
    m_device.ForgetPrimary();
    m_device.Release();
}

HRESULT PrimaryBuffer::QueryInterface(REFIID riid, void** object)
{
    // The result is cleared before the interface is looked up, so a refused request leaves a null
    // pointer. The listener is offered only to a buffer made with DSBCAPS_CTRL3D, and only while
    // the output settings allow it.
    if (!object)
        return DSERR_INVALIDPARAM;
    *object = nullptr;
    if (riid == IID_IDirectSoundBuffer)
        *object = static_cast<IDirectSoundBuffer*>(this);
    else if (riid == IID_IDirectSound3DListener && (m_flags & DSBCAPS_CTRL3D) &&
             OutputDevice::Get().IsListenerAvailable())
        *object = static_cast<IDirectSound3DListener*>(&m_listener);
    else
        return DSERR_NOINTERFACE;
    // Either face is counted on this buffer, so a caller holding just the listener still keeps the
    // buffer alive.
    AddRef();
    return DS_OK;
}

ULONG PrimaryBuffer::AddRef() { return ++m_references; }

ULONG PrimaryBuffer::Release()
{
    // The count is copied out first, as no member may be read after the delete.
    ULONG left = --m_references;
    if (left == 0)
        delete this;
    return left;
}

HRESULT PrimaryBuffer::GetCaps(DSBCAPS* caps)
{
    // The caller must fill in dwSize beforehand; another size is refused and nothing is written.
    if (!caps || caps->dwSize != sizeof(DSBCAPS))
        return DSERR_INVALIDPARAM;
    caps->dwFlags = m_flags | DSBCAPS_LOCSOFTWARE;
    caps->dwBufferBytes = PrimaryBytes;
    caps->dwUnlockTransferRate = 0;
    caps->dwPlayCpuOverhead = 0;
    return DS_OK;
}

HRESULT PrimaryBuffer::GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor)
{
    if (!playCursor && !writeCursor)
        return DSERR_INVALIDPARAM;
    // The output's own position, as four-byte frames around the reported size.
    auto frames = static_cast<DWORD>(Mixer::Get().GetFramesMixed() % (PrimaryBytes / 4));
    if (playCursor)
        *playCursor = frames * 4;
    // The write cursor runs 1920 bytes, or 480 frames, ahead and wraps: at frame 4799 play is
    // 19196 and write is 21116 - 19200 = 1916.
    if (writeCursor)
        *writeCursor = (frames * 4 + 1920) % PrimaryBytes;
    return DS_OK;
}

HRESULT PrimaryBuffer::GetFormat(LPWAVEFORMATEX format, DWORD sizeAllocated, DWORD* written)
{
    return CopyBufferFormat(m_format, format, sizeAllocated, written);
}

HRESULT PrimaryBuffer::GetVolume(LONG* volume)
{
    if (!volume)
        return DSERR_INVALIDPARAM;
    *volume = m_volume;
    return DS_OK;
}

HRESULT PrimaryBuffer::GetPan(LONG* pan)
{
    if (!pan)
        return DSERR_INVALIDPARAM;
    *pan = m_pan;
    return DS_OK;
}

HRESULT PrimaryBuffer::GetFrequency(DWORD* frequency)
{
    (void)frequency;
    return DSERR_CONTROLUNAVAIL;
}

HRESULT PrimaryBuffer::GetStatus(DWORD* status)
{
    // Play accepts looping playback only, so the two flags are reported together.
    if (!status)
        return DSERR_INVALIDPARAM;
    *status = m_playing ? DSBSTATUS_PLAYING | DSBSTATUS_LOOPING : 0;
    return DS_OK;
}

HRESULT PrimaryBuffer::Initialize(IUnknown* directSound, LPCDSBUFFERDESC desc)
{
    (void)directSound;
    (void)desc;
    return DSERR_ALREADYINITIALIZED;
}

HRESULT PrimaryBuffer::Lock(DWORD offset, DWORD bytes, LPVOID* region1, DWORD* bytes1, LPVOID* region2, DWORD* bytes2,
                            DWORD flags)
{
    (void)offset;
    (void)bytes;
    (void)region1;
    (void)bytes1;
    (void)region2;
    (void)bytes2;
    (void)flags;
    // Writing the primary buffer needs DSSCL_WRITEPRIMARY, which our mixer does not hand out.
    return DSERR_PRIOLEVELNEEDED;
}

HRESULT PrimaryBuffer::Play(DWORD reserved, DWORD priority, DWORD flags)
{
    (void)reserved;
    (void)priority;
    // A primary buffer has no end to stop at, so a call without the looping flag is refused and
    // the playing state stays as it was.
    if (!(flags & DSBPLAY_LOOPING))
        return DSERR_INVALIDPARAM;
    m_playing = true;
    return DS_OK;
}

HRESULT PrimaryBuffer::SetCurrentPosition(DWORD position)
{
    (void)position;
    // The cursors follow the mixer's frame count, which a caller cannot move.
    return DSERR_INVALIDCALL;
}

HRESULT PrimaryBuffer::SetFormat(LPCWAVEFORMATEX format)
{
    if (!format)
        return DSERR_INVALIDPARAM;
    // The cooperative level is tested before the format, so a caller below DSSCL_PRIORITY gets
    // that error even for an unusable format.
    if (m_device.GetCooperativeLevel() < DSSCL_PRIORITY)
        return DSERR_PRIOLEVELNEEDED;
    if (!IsPcmFormat(*format))
        return DSERR_BADFORMAT;
    m_format = *format;
    // The byte rate is worked out again, not taken from the caller: 44100 Hz at 4 bytes a frame
    // gives 176400. Clearing cbSize marks the stored format as having no extra bytes after it.
    m_format.nAvgBytesPerSec = format->nSamplesPerSec * format->nBlockAlign;
    m_format.cbSize = 0;
    return DS_OK;
}

HRESULT PrimaryBuffer::SetVolume(LONG volume)
{
    if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX)
        return DSERR_INVALIDPARAM;
    // Kept for GetVolume to return; it is not passed to the mixer here.
    m_volume = volume;
    return DS_OK;
}

HRESULT PrimaryBuffer::SetPan(LONG pan)
{
    if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT)
        return DSERR_INVALIDPARAM;
    m_pan = pan;
    return DS_OK;
}

HRESULT PrimaryBuffer::SetFrequency(DWORD frequency)
{
    (void)frequency;
    return DSERR_CONTROLUNAVAIL;
}

HRESULT PrimaryBuffer::Stop()
{
    m_playing = false;
    return DS_OK;
}

HRESULT PrimaryBuffer::Unlock(LPVOID region1, DWORD bytes1, LPVOID region2, DWORD bytes2)
{
    (void)region1;
    (void)bytes1;
    (void)region2;
    (void)bytes2;
    // Lock hands out no regions, so there is nothing to unlock.
    return DSERR_INVALIDCALL;
}

// With no sample memory of its own, the buffer has nothing to lose or restore.
HRESULT PrimaryBuffer::Restore() { return DS_OK; }

} // namespace DSoundDetail
