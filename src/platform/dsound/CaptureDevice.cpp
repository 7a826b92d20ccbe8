/*
 * Offers the default recording device through the capture interface: it lists the device, creates
 * the capture object and checks buffer descriptions before CaptureBuffer opens anything for them.
 * Listing and creation both ask IsPresent first, which probes SDL afresh on each call, so the
 * answer can change while the program runs. Objects start with one reference, which belongs to the
 * caller.
 */
#include "platform/dsound/CaptureDevice.h"

#include "platform/dsound/CaptureBuffer.h"

#include <SDL.h>

#include <new>

const GUID IID_IDirectSoundCapture = {0xB0210781, 0x89CD, 0x11D0, {0xAF, 0x08, 0x00, 0xA0, 0xC9, 0x25, 0xCD, 0x16}};
const GUID IID_IDirectSoundCaptureBuffer = {
    0xB0210782, 0x89CD, 0x11D0, {0xAF, 0x08, 0x00, 0xA0, 0xC9, 0x25, 0xCD, 0x16}};

namespace {

// The one recording device; only its identity matters.
GUID RecordingGuid = {0x6D1B8A2E, 0x41C7, 0x4F0B, {0x9E, 0x53, 0x2A, 0x7C, 0x10, 0xD4, 0x66, 0x02}};

// The 8- and 16-bit, mono and stereo formats at 11,025, 22,050 and 44,100 Hz.
constexpr DWORD StandardFormats = 0x00000FFF;

// The block size must agree with the other fields: 16-bit stereo needs 2 * 16 / 8 = 4 bytes, 8-bit
// mono needs 1. A format that passes therefore has a block size above zero, which
// CreateCaptureBuffer relies on when it divides by it.
bool IsPcm(const WAVEFORMATEX& format)
{
    return format.wFormatTag == WAVE_FORMAT_PCM && (format.nChannels == 1 || format.nChannels == 2) &&
           (format.wBitsPerSample == 8 || format.wBitsPerSample == 16) && format.nSamplesPerSec >= 100 &&
           format.nSamplesPerSec <= 200000 && format.nBlockAlign == format.nChannels * format.wBitsPerSample / 8;
}

} // namespace

namespace DSoundDetail {

bool CaptureDevice::IsPresent()
{
    // The usable flag is tested first, so SDL is not touched when it is off. Past this point the
    // subsystem has been initialised and must be quit once.
    if (!s_usable || SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    // Asking SDL to open one is the only sure answer: some drivers list no devices at all.
    SDL_AudioSpec wanted{};
    wanted.freq = 22050;
    wanted.format = AUDIO_S16LSB;
    wanted.channels = 1;
    wanted.samples = 512;
    const SDL_AudioDeviceID probe = SDL_OpenAudioDevice(nullptr, 1, &wanted, nullptr, 0);
    if (probe != 0)
        SDL_CloseAudioDevice(probe);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return probe != 0;
}

HRESULT CaptureDevice::QueryInterface(REFIID riid, void** object)
{
    if (!object)
        return DSERR_INVALIDPARAM;
    *object = nullptr;
    if (!(riid == IID_IDirectSoundCapture))
        return DSERR_NOINTERFACE;
    *object = static_cast<IDirectSoundCapture*>(this);
    AddRef();
    return DS_OK;
}

ULONG CaptureDevice::AddRef() { return ++m_references; }

ULONG CaptureDevice::Release()
{
    const ULONG left = --m_references;
    if (left == 0)
        delete this;
    return left;
}

HRESULT CaptureDevice::CreateCaptureBuffer(LPCDSCBUFFERDESC desc, LPDIRECTSOUNDCAPTUREBUFFER* buffer, IUnknown* outer)
{
    if (!buffer)
        return DSERR_INVALIDPARAM;
    *buffer = nullptr;
    if (outer)
        return DSERR_NOAGGREGATION;
    if (!desc || (desc->dwSize != DSCBUFFERDESC1_RecordSize && desc->dwSize != DSCBUFFERDESC_RecordSize) ||
        !desc->lpwfxFormat)
        return DSERR_INVALIDPARAM;
    if (!IsPcm(*desc->lpwfxFormat))
        return DSERR_BADFORMAT;
    // The buffer must hold whole sample frames: with 4-byte frames 4,096 bytes pass and 4,098 do
    // not. This comes after IsPcm, which rules out a zero divisor.
    if (desc->dwBufferBytes == 0 || desc->dwBufferBytes > DSBSIZE_MAX ||
        desc->dwBufferBytes % desc->lpwfxFormat->nBlockAlign != 0)
        return DSERR_INVALIDPARAM;
    CaptureBuffer* made = nullptr;
    const HRESULT result = CaptureBuffer::Create(*desc, &made);
    *buffer = made;
    return result;
}

HRESULT CaptureDevice::GetCaps(DSCCAPS* caps)
{
    if (!caps || caps->dwSize != sizeof(DSCCAPS))
        return DSERR_INVALIDPARAM;
    caps->dwFlags = 0;
    // Twelve bits, one for each mix of three rates, two depths and two channel counts.
    // CreateCaptureBuffer takes other rates as well.
    caps->dwFormats = StandardFormats;
    caps->dwChannels = 2;
    return DS_OK;
}

HRESULT CaptureDevice::Initialize(const GUID*) { return DSERR_ALREADYINITIALIZED; }

} // namespace DSoundDetail

HRESULT DirectSoundCaptureEnumerateA(LPDSENUMCALLBACKA callback, LPVOID context)
{
    if (!callback)
        return DSERR_INVALIDPARAM;
    if (!DSoundDetail::CaptureDevice::IsPresent())
        return DS_OK;
    if (!callback(nullptr, "Primary Sound Capture Driver", "", context))
        return DS_OK;
    // The callback gets a pointer it may write through, so it is given a copy; the GUID that
    // DirectSoundCaptureCreate compares with stays intact.
    GUID device = RecordingGuid;
    callback(&device, "Fendral Recording Device", "fendral_capture", context);
    return DS_OK;
}

HRESULT DirectSoundCaptureCreate(const GUID* device, LPDIRECTSOUNDCAPTURE* capture, IUnknown* outer)
{
    if (!capture)
        return DSERR_INVALIDPARAM;
    *capture = nullptr;
    if (outer)
        return DSERR_NOAGGREGATION;
    // A foreign GUID is refused before the device is probed.
    if ((device && !(*device == RecordingGuid)) || !DSoundDetail::CaptureDevice::IsPresent())
        return DSERR_NODRIVER;
    try {
        *capture = new DSoundDetail::CaptureDevice();
    } catch (const std::bad_alloc&) {
        return DSERR_OUTOFMEMORY;
    }
    return DS_OK;
}
