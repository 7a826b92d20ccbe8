/*
 * Implements IDirectSound on top of the process's software mixer. Constructing and destroying a
 * device take and give back one use of the shared output, so sound runs while device objects
 * exist. Buffer requests are checked here and then split: a primary buffer is made once per
 * device, while secondary buffers come from SoundBuffer. The primary is held by a bare pointer
 * without a reference of the device's own, so it has to call ForgetPrimary as it goes.
 */
#include "platform/dsound/DirectSoundDevice.h"

#include "platform/dsound/OutputDevice.h"
#include "platform/dsound/PrimaryBuffer.h"
#include "platform/dsound/SoundBuffer.h"

#include <new>

namespace DSoundDetail {

namespace {

// Accepts only what the mixer can read: 8 or 16-bit PCM in one or two channels. The block size has
// to agree with the rest, so 16-bit stereo needs 2 * 16 / 8 = 4 bytes a frame; the mixer steps
// through the data by that size.
bool IsSecondaryFormat(const WAVEFORMATEX& format)
{
    return format.wFormatTag == WAVE_FORMAT_PCM && (format.nChannels == 1 || format.nChannels == 2) &&
           (format.wBitsPerSample == 8 || format.wBitsPerSample == 16) &&
           format.nBlockAlign == format.nChannels * format.wBitsPerSample / 8 &&
           format.nSamplesPerSec >= DSBFREQUENCY_MIN && format.nSamplesPerSec <= DSBFREQUENCY_MAX;
}

} // namespace

DirectSoundDevice::DirectSoundDevice() { OutputDevice::Get().Acquire(); }

DirectSoundDevice::~DirectSoundDevice() { OutputDevice::Get().Release(); }

HRESULT DirectSoundDevice::QueryInterface(REFIID riid, void** object)
{
    if (!object)
        return DSERR_INVALIDPARAM;
    *object = nullptr;
    if (!(riid == IID_IDirectSound))
        return DSERR_NOINTERFACE;
    // The reference belongs to the caller, who gives it back with Release.
    AddRef();
    *object = static_cast<IDirectSound*>(this);
    return DS_OK;
}

ULONG DirectSoundDevice::AddRef() { return ++m_references; }

ULONG DirectSoundDevice::Release()
{
    // The count is kept in a local because m_references is gone once the object deletes itself.
    ULONG left = --m_references;
    if (left == 0)
        delete this;
    return left;
}

HRESULT DirectSoundDevice::CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* buffer, IUnknown* outer)
{
    if (!buffer)
        return DSERR_INVALIDPARAM;
    *buffer = nullptr;
    if (outer)
        return DSERR_NOAGGREGATION;
    // Two record lengths pass, the full description and the shorter DSBUFFERDESC1. Code further
    // down has to check dwSize before it reads a field that only the longer one has.
    if (!desc || (desc->dwSize != DSBUFFERDESC_RecordSize && desc->dwSize != DSBUFFERDESC1_RecordSize))
        return DSERR_INVALIDPARAM;
    if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER)
        return CreatePrimary(*desc, buffer);
    return CreateSecondary(*desc, buffer);
}

HRESULT DirectSoundDevice::CreatePrimary(const DSBUFFERDESC& desc, LPDIRECTSOUNDBUFFER* buffer)
{
    // The caller gives neither a size nor a format for a primary buffer, so either one is refused.
    if (desc.dwBufferBytes != 0 || desc.lpwfxFormat)
        return DSERR_INVALIDPARAM;
    // A device has one primary buffer: asking again gives the same one.
    if (m_primary) {
        m_primary->AddRef();
        *buffer = m_primary;
        return DS_OK;
    }
    // No exception may cross the COM interface. When the allocation throws, m_primary is still
    // null and a later call can try again.
    try {
        m_primary = new PrimaryBuffer(*this, desc.dwFlags);
    } catch (const std::bad_alloc&) {
        return DSERR_OUTOFMEMORY;
    }
    *buffer = m_primary;
    return DS_OK;
}

HRESULT DirectSoundDevice::CreateSecondary(const DSBUFFERDESC& desc, LPDIRECTSOUNDBUFFER* buffer)
{
    if (!desc.lpwfxFormat || desc.dwBufferBytes < DSBSIZE_MIN || desc.dwBufferBytes > DSBSIZE_MAX)
        return DSERR_INVALIDPARAM;
    if (!IsSecondaryFormat(*desc.lpwfxFormat))
        return DSERR_BADFORMAT;
    // As DirectSound: 3D sounds are mono.
    if ((desc.dwFlags & DSBCAPS_CTRL3D) && desc.lpwfxFormat->nChannels != 1)
        return DSERR_INVALIDPARAM;
    // Nothing mixes in hardware here.
    if (desc.dwFlags & DSBCAPS_LOCHARDWARE)
        return DSERR_INVALIDCALL;
    SoundBuffer* created = nullptr;
    HRESULT result = SoundBuffer::Create(desc, &created);
    *buffer = created;
    return result;
}

HRESULT DirectSoundDevice::GetCaps(DSCAPS* caps)
{
    // The caller has to fill in dwSize before the call; it proves which record the pointer leads
    // to.
    if (!caps || caps->dwSize != sizeof(DSCAPS))
        return DSERR_INVALIDPARAM;
    *caps = DSCAPS{};
    caps->dwSize = sizeof(DSCAPS);
    // Fields not set here stay zero from the reset, so no hardware buffers or memory are reported,
    // in line with CreateSecondary refusing DSBCAPS_LOCHARDWARE.
    caps->dwFlags = DSCAPS_PRIMARYMONO | DSCAPS_PRIMARYSTEREO | DSCAPS_PRIMARY8BIT | DSCAPS_PRIMARY16BIT |
                    DSCAPS_CONTINUOUSRATE | DSCAPS_SECONDARYMONO | DSCAPS_SECONDARYSTEREO | DSCAPS_SECONDARY8BIT |
                    DSCAPS_SECONDARY16BIT;
    caps->dwMinSecondarySampleRate = DSBFREQUENCY_MIN;
    caps->dwMaxSecondarySampleRate = DSBFREQUENCY_MAX;
    caps->dwPrimaryBuffers = 1;
    return DS_OK;
}

HRESULT DirectSoundDevice::DuplicateSoundBuffer(LPDIRECTSOUNDBUFFER original, LPDIRECTSOUNDBUFFER* duplicate)
{
    if (!duplicate)
        return DSERR_INVALIDPARAM;
    *duplicate = nullptr;
    // A null result means there is no buffer here that can be duplicated.
    SoundBuffer* source = SoundBuffer::FromInterface(original);
    if (!source)
        return DSERR_INVALIDPARAM;
    // Only a buffer that asked to live in software can share its memory.
    if (!(source->GetFlags() & DSBCAPS_LOCSOFTWARE))
        return DSERR_INVALIDCALL;
    SoundBuffer* copy = nullptr;
    HRESULT result = source->Duplicate(&copy);
    *duplicate = copy;
    return result;
}

HRESULT DirectSoundDevice::SetCooperativeLevel(HWND window, DWORD level)
{
    (void)window;
    // The levels are consecutive numbers, so a range check covers them.
    if (level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY)
        return DSERR_INVALIDPARAM;
    m_level = level;
    return DS_OK;
}

// The level is 0 until SetCooperativeLevel succeeds, so this also fails on a device whose level
// was never set.
HRESULT DirectSoundDevice::Compact() { return m_level >= DSSCL_PRIORITY ? DS_OK : DSERR_PRIOLEVELNEEDED; }

HRESULT DirectSoundDevice::GetSpeakerConfig(DWORD* config)
{
    if (!config)
        return DSERR_INVALIDPARAM;
    *config = m_speakerConfig;
    return DS_OK;
}

HRESULT DirectSoundDevice::SetSpeakerConfig(DWORD config)
{
    // The low byte is the layout and higher bits carry the stereo geometry. For 0x00140004 only
    // the 4 is checked, but the whole value is stored and GetSpeakerConfig returns it unchanged.
    DWORD layout = config & 0xFF;
    if (layout < DSSPEAKER_HEADPHONE || layout > DSSPEAKER_SURROUND)
        return DSERR_INVALIDPARAM;
    m_speakerConfig = config;
    return DS_OK;
}

// The constructor leaves the object ready for use, so there is nothing left to initialize.
HRESULT DirectSoundDevice::Initialize(const GUID* device)
{
    (void)device;
    return DSERR_ALREADYINITIALIZED;
}

} // namespace DSoundDetail
