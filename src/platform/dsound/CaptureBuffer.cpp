/*
 * Records PCM from SDL's default recording device into a byte ring that callers read through
 * copies. Create opens the device paused; Start sets the capture state and lets SDL's thread run
 * Receive, which writes at the cursor until the end stops or wraps it. Once the device is open,
 * the ring's bytes, the cursor and the two state flags are shared with that thread under m_lock.
 */
#include "platform/dsound/CaptureBuffer.h"

#include "platform/dsound/BufferFormat.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace DSoundDetail {

namespace {

constexpr Uint16 DeviceFrames = 512;

} // namespace

// The description must already be checked: the format is dereferenced here, and a size of zero
// would make GetCurrentPosition divide by zero. On success the caller owns the one reference the
// object starts with; on failure *buffer stays null.
HRESULT CaptureBuffer::Create(const DSCBUFFERDESC& desc, CaptureBuffer** buffer)
{
    *buffer = nullptr;
    CaptureBuffer* made = nullptr;
    try {
        made = new CaptureBuffer(desc.dwFlags, *desc.lpwfxFormat, desc.dwBufferBytes);
    } catch (const std::bad_alloc&) {
        return DSERR_OUTOFMEMORY;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = static_cast<int>(made->m_format.nSamplesPerSec);
    wanted.format = made->m_format.wBitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    wanted.channels = static_cast<Uint8>(made->m_format.nChannels);
    wanted.samples = DeviceFrames;
    wanted.callback = &CaptureBuffer::Receive;
    wanted.userdata = made;
    // No changes allowed: SDL converts the device's own format to the buffer's.
    made->m_sdlDevice = SDL_OpenAudioDevice(nullptr, 1, &wanted, nullptr, 0);
    // Dropping the only reference destroys the object. Its destructor skips the close, as the
    // device id is 0, but still gives back the audio subsystem.
    if (made->m_sdlDevice == 0) {
        made->Release();
        return DSERR_ALLOCATED;
    }
    *buffer = made;
    return DS_OK;
}

// The ring starts out silent: unsigned 8-bit samples rest at 0x80, signed 16-bit ones at 0.
CaptureBuffer::CaptureBuffer(DWORD flags, const WAVEFORMATEX& format, DWORD bytes)
    : m_flags(flags), m_format(format), m_data(bytes, format.wBitsPerSample == 8 ? BYTE{0x80} : BYTE{0})
{
    SDL_InitSubSystem(SDL_INIT_AUDIO);
}

CaptureBuffer::~CaptureBuffer()
{
    // Returns once SDL's thread has left the callback for good.
    if (m_sdlDevice != 0)
        SDL_CloseAudioDevice(m_sdlDevice);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Runs on SDL's thread. With a ring of 1,000 bytes, the cursor at 900 and 300 bytes arriving, 100
// go to the end; a looping capture then puts 200 at the start, while another one stops with the
// cursor at 1,000 and drops the 200.
void CaptureBuffer::Receive(void* self, std::uint8_t* stream, int bytes)
{
    auto& buffer = *static_cast<CaptureBuffer*>(self);
    std::lock_guard<std::mutex> hold(buffer.m_lock);
    const auto size = static_cast<DWORD>(buffer.m_data.size());
    auto left = static_cast<DWORD>(bytes);
    while (left > 0 && buffer.m_capturing) {
        const DWORD piece = std::min(left, size - buffer.m_position);
        std::memcpy(buffer.m_data.data() + buffer.m_position, stream, piece);
        stream += piece;
        left -= piece;
        buffer.m_position += piece;
        if (buffer.m_position < size)
            continue;
        // The end: a looping capture wraps, another one stops there.
        buffer.m_position = buffer.m_looping ? 0 : size;
        buffer.m_capturing = buffer.m_looping;
    }
}

HRESULT CaptureBuffer::QueryInterface(REFIID riid, void** object)
{
    if (!object)
        return DSERR_INVALIDPARAM;
    *object = nullptr;
    if (!(riid == IID_IDirectSoundCaptureBuffer))
        return DSERR_NOINTERFACE;
    *object = static_cast<IDirectSoundCaptureBuffer*>(this);
    AddRef();
    return DS_OK;
}

ULONG CaptureBuffer::AddRef() { return ++m_references; }

ULONG CaptureBuffer::Release()
{
    const ULONG left = --m_references;
    if (left == 0)
        delete this;
    return left;
}

HRESULT CaptureBuffer::GetCaps(DSCBCAPS* caps)
{
    if (!caps || caps->dwSize != sizeof(DSCBCAPS))
        return DSERR_INVALIDPARAM;
    caps->dwFlags = m_flags;
    caps->dwBufferBytes = static_cast<DWORD>(m_data.size());
    caps->dwReserved = 0;
    return DS_OK;
}

HRESULT CaptureBuffer::GetCurrentPosition(DWORD* capturePosition, DWORD* readPosition)
{
    if (!capturePosition && !readPosition)
        return DSERR_INVALIDPARAM;
    // A capture that stopped at the end has its cursor at the ring's size, which the modulo
    // reports as offset 0.
    std::lock_guard<std::mutex> hold(m_lock);
    // Every byte up to the cursor is whole: the device hands its blocks over at once.
    const DWORD at = m_position % static_cast<DWORD>(m_data.size());
    if (capturePosition)
        *capturePosition = at;
    if (readPosition)
        *readPosition = at;
    return DS_OK;
}

HRESULT CaptureBuffer::GetFormat(LPWAVEFORMATEX format, DWORD sizeAllocated, DWORD* written)
{
    return CopyBufferFormat(m_format, format, sizeAllocated, written);
}

HRESULT CaptureBuffer::GetStatus(DWORD* status)
{
    if (!status)
        return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> hold(m_lock);
    *status = m_capturing ? (m_looping ? DSCBSTATUS_CAPTURING | DSCBSTATUS_LOOPING : DSCBSTATUS_CAPTURING) : 0;
    return DS_OK;
}

HRESULT CaptureBuffer::Initialize(IUnknown*, LPCDSCBUFFERDESC) { return DSERR_ALREADYINITIALIZED; }

HRESULT CaptureBuffer::Lock(DWORD offset, DWORD bytes, LPVOID* region1, DWORD* bytes1, LPVOID* region2, DWORD* bytes2,
                            DWORD flags)
{
    if (!region1 || !bytes1)
        return DSERR_INVALIDPARAM;
    *region1 = nullptr;
    *bytes1 = 0;
    if (region2)
        *region2 = nullptr;
    if (bytes2)
        *bytes2 = 0;
    if (m_staging.Locked())
        return DSERR_INVALIDCALL;
    const auto size = static_cast<DWORD>(m_data.size());
    if (flags & DSCBLOCK_ENTIREBUFFER)
        bytes = size;
    if (const HRESULT staged = m_staging.Stage(size, offset, bytes, region2 && bytes2); staged != DS_OK)
        return staged;
    {
        // Held so that Receive cannot change the bytes halfway through the copy. The second part
        // is what wrapped, so it is read from the ring's first byte.
        std::lock_guard<std::mutex> hold(m_lock);
        std::memcpy(m_staging.First(), m_data.data() + offset, m_staging.FirstBytes());
        std::memcpy(m_staging.Second(), m_data.data(), m_staging.SecondBytes());
    }
    m_staging.HandOut(region1, bytes1, region2, bytes2);
    return DS_OK;
}

HRESULT CaptureBuffer::Unlock(LPVOID region1, DWORD bytes1, LPVOID region2, DWORD bytes2)
{
    return m_staging.TakeBack(region1, bytes1, region2, bytes2);
}

HRESULT CaptureBuffer::Start(DWORD flags)
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // A capture that stopped at the end starts again from the beginning.
        if (m_position >= m_data.size())
            m_position = 0;
        m_looping = (flags & DSCBSTART_LOOPING) != 0;
        m_capturing = true;
    }
    // Called with m_lock released: SDL takes its device lock here and also holds it around
    // Receive, which takes m_lock, so nesting them could deadlock. The state is set first so that
    // the first block is not ignored.
    SDL_PauseAudioDevice(m_sdlDevice, 0);
    return DS_OK;
}

HRESULT CaptureBuffer::Stop()
{
    SDL_PauseAudioDevice(m_sdlDevice, 1);
    std::lock_guard<std::mutex> hold(m_lock);
    // The cursor stays where it is, so a later Start goes on from there.
    m_capturing = false;
    return DS_OK;
}

} // namespace DSoundDetail
