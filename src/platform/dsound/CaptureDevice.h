#pragma once

// The IDirectSoundCapture object of the recording device. Not part of the layer's interface.

#include "platform/dsound/DirectSoundCapture.h"

#include <atomic>

namespace DSoundDetail {

class CaptureDevice final : public IDirectSoundCapture {
public:
    // Whether SDL can open a recording device now, and a test has not taken it away.
    static bool IsPresent();
    static void SetUsable(bool usable) { s_usable = usable; }

    CaptureDevice() = default;

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT CreateCaptureBuffer(LPCDSCBUFFERDESC desc, LPDIRECTSOUNDCAPTUREBUFFER* buffer, IUnknown* outer) override;
    HRESULT GetCaps(DSCCAPS* caps) override;
    HRESULT Initialize(const GUID* device) override;

private:
    ~CaptureDevice() override = default;

    static inline std::atomic<bool> s_usable{true};

    ULONG m_references = 1;
};

} // namespace DSoundDetail
