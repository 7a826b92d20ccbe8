#pragma once

// The IDirectSound object on one device of the enumeration. Every device mixes through the
// one mixer of the process; each object keeps its cooperative level, its speaker
// configuration and its one primary buffer. Not part of the layer's interface.

#include "platform/dsound/DirectSound.h"

namespace DSoundDetail {

class PrimaryBuffer;

class DirectSoundDevice final : public IDirectSound {
public:
    DirectSoundDevice();

    DWORD GetCooperativeLevel() const { return m_level; }
    // Called by the primary buffer as it goes.
    void ForgetPrimary() { m_primary = nullptr; }

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* buffer, IUnknown* outer) override;
    HRESULT GetCaps(DSCAPS* caps) override;
    HRESULT DuplicateSoundBuffer(LPDIRECTSOUNDBUFFER original, LPDIRECTSOUNDBUFFER* duplicate) override;
    HRESULT SetCooperativeLevel(HWND window, DWORD level) override;
    HRESULT Compact() override;
    HRESULT GetSpeakerConfig(DWORD* config) override;
    HRESULT SetSpeakerConfig(DWORD config) override;
    HRESULT Initialize(const GUID* device) override;

private:
    ~DirectSoundDevice() override;

    HRESULT CreatePrimary(const DSBUFFERDESC& desc, LPDIRECTSOUNDBUFFER* buffer);
    HRESULT CreateSecondary(const DSBUFFERDESC& desc, LPDIRECTSOUNDBUFFER* buffer);

    ULONG m_references = 1;
    DWORD m_level = 0;
    DWORD m_speakerConfig = DSSPEAKER_STEREO;
    PrimaryBuffer* m_primary = nullptr;
};

} // namespace DSoundDetail
