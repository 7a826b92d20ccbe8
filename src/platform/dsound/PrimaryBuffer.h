#pragma once

// The primary buffer of a DirectSound object: it carries the output format the caller asks
// for (the mixer keeps the device's own rate) and, with DSBCAPS_CTRL3D, the listener. It
// holds a reference on its DirectSound object. Not part of the layer's interface.

#include "platform/dsound/DirectSound.h"
#include "platform/dsound/Listener.h"

namespace DSoundDetail {

class DirectSoundDevice;

class PrimaryBuffer final : public IDirectSoundBuffer {
public:
    PrimaryBuffer(DirectSoundDevice& device, DWORD flags);

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT GetCaps(DSBCAPS* caps) override;
    HRESULT GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor) override;
    HRESULT GetFormat(LPWAVEFORMATEX format, DWORD sizeAllocated, DWORD* written) override;
    HRESULT GetVolume(LONG* volume) override;
    HRESULT GetPan(LONG* pan) override;
    HRESULT GetFrequency(DWORD* frequency) override;
    HRESULT GetStatus(DWORD* status) override;
    HRESULT Initialize(IUnknown* directSound, LPCDSBUFFERDESC desc) override;
    HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* region1, DWORD* bytes1, LPVOID* region2, DWORD* bytes2,
                 DWORD flags) override;
    HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) override;
    HRESULT SetCurrentPosition(DWORD position) override;
    HRESULT SetFormat(LPCWAVEFORMATEX format) override;
    HRESULT SetVolume(LONG volume) override;
    HRESULT SetPan(LONG pan) override;
    HRESULT SetFrequency(DWORD frequency) override;
    HRESULT Stop() override;
    HRESULT Unlock(LPVOID region1, DWORD bytes1, LPVOID region2, DWORD bytes2) override;
    HRESULT Restore() override;

private:
    ~PrimaryBuffer() override;

    DirectSoundDevice& m_device;
    ULONG m_references = 1;
    DWORD m_flags;
    WAVEFORMATEX m_format{};
    LONG m_volume = DSBVOLUME_MAX;
    LONG m_pan = DSBPAN_CENTER;
    bool m_playing = false;
    Listener m_listener;
};

} // namespace DSoundDetail
