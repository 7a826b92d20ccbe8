#pragma once

// The IDirectSound3DBuffer face of a 3D secondary buffer: it lives inside the buffer and
// counts its references on it.

#include "platform/dsound/DirectSound.h"

namespace DSoundDetail {

class SoundBuffer;
struct Voice;

class Sound3DBuffer final : public IDirectSound3DBuffer {
public:
    explicit Sound3DBuffer(SoundBuffer& owner) : m_owner(owner) {}

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT GetAllParameters(DS3DBUFFER* parameters) override;
    HRESULT GetConeAngles(DWORD* inside, DWORD* outside) override;
    HRESULT GetConeOrientation(D3DVECTOR* orientation) override;
    HRESULT GetConeOutsideVolume(LONG* volume) override;
    HRESULT GetMaxDistance(float* distance) override;
    HRESULT GetMinDistance(float* distance) override;
    HRESULT GetMode(DWORD* mode) override;
    HRESULT GetPosition(D3DVECTOR* position) override;
    HRESULT GetVelocity(D3DVECTOR* velocity) override;
    HRESULT SetAllParameters(const DS3DBUFFER* parameters, DWORD apply) override;
    HRESULT SetConeAngles(DWORD inside, DWORD outside, DWORD apply) override;
    HRESULT SetConeOrientation(float x, float y, float z, DWORD apply) override;
    HRESULT SetConeOutsideVolume(LONG volume, DWORD apply) override;
    HRESULT SetMaxDistance(float distance, DWORD apply) override;
    HRESULT SetMinDistance(float distance, DWORD apply) override;
    HRESULT SetMode(DWORD mode, DWORD apply) override;
    HRESULT SetPosition(float x, float y, float z, DWORD apply) override;
    HRESULT SetVelocity(float x, float y, float z, DWORD apply) override;

private:
    // The settings as last given, deferred ones included.
    DS3DBUFFER Read();
    // Applies change now (placing the sound again) or keeps it for the next commit.
    template <class Change>
    HRESULT Write(DWORD apply, Change change);

    SoundBuffer& m_owner;
};

} // namespace DSoundDetail
