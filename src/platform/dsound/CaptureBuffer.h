#pragma once

// A capture buffer: a ring of PCM bytes that an SDL2 recording device fills on its own
// thread, converted by SDL to the buffer's format. Not part of the layer's interface.

#include "platform/dsound/DirectSoundCapture.h"
#include "platform/dsound/LockStaging.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace DSoundDetail {

class CaptureBuffer final : public IDirectSoundCaptureBuffer {
public:
    // Opens the recording device for a checked description; DSERR_ALLOCATED when SDL refuses.
    static HRESULT Create(const DSCBUFFERDESC& desc, CaptureBuffer** buffer);

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT GetCaps(DSCBCAPS* caps) override;
    HRESULT GetCurrentPosition(DWORD* capturePosition, DWORD* readPosition) override;
    HRESULT GetFormat(LPWAVEFORMATEX format, DWORD sizeAllocated, DWORD* written) override;
    HRESULT GetStatus(DWORD* status) override;
    HRESULT Initialize(IUnknown* capture, LPCDSCBUFFERDESC desc) override;
    HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* region1, DWORD* bytes1, LPVOID* region2, DWORD* bytes2,
                 DWORD flags) override;
    HRESULT Start(DWORD flags) override;
    HRESULT Stop() override;
    HRESULT Unlock(LPVOID region1, DWORD bytes1, LPVOID region2, DWORD bytes2) override;

private:
    CaptureBuffer(DWORD flags, const WAVEFORMATEX& format, DWORD bytes);
    ~CaptureBuffer() override;

    // SDL's recording callback.
    static void Receive(void* self, std::uint8_t* stream, int bytes);

    ULONG m_references = 1;
    DWORD m_flags;
    WAVEFORMATEX m_format;
    std::uint32_t m_sdlDevice = 0;
    // The ring and the cursor, shared with SDL's thread under the lock.
    std::mutex m_lock;
    std::vector<BYTE> m_data;
    DWORD m_position = 0;
    bool m_capturing = false;
    bool m_looping = false;
    // A lock hands out a copy of its range.
    LockStaging m_staging;
};

} // namespace DSoundDetail
