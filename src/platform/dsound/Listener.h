#pragma once

// The IDirectSound3DListener face of a primary buffer made with DSBCAPS_CTRL3D: it lives
// inside the primary buffer and counts its references on it. The listener's settings are the
// mixer's; deferred ones wait here for CommitDeferredSettings.

#include "platform/dsound/DirectSound.h"

namespace DSoundDetail {

class Listener final : public IDirectSound3DListener {
public:
    explicit Listener(IDirectSoundBuffer& owner) : m_owner(owner) {}

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT GetAllParameters(DS3DLISTENER* parameters) override;
    HRESULT GetDistanceFactor(float* factor) override;
    HRESULT GetDopplerFactor(float* factor) override;
    HRESULT GetOrientation(D3DVECTOR* front, D3DVECTOR* top) override;
    HRESULT GetPosition(D3DVECTOR* position) override;
    HRESULT GetRolloffFactor(float* factor) override;
    HRESULT GetVelocity(D3DVECTOR* velocity) override;
    HRESULT SetAllParameters(const DS3DLISTENER* parameters, DWORD apply) override;
    HRESULT SetDistanceFactor(float factor, DWORD apply) override;
    HRESULT SetDopplerFactor(float factor, DWORD apply) override;
    HRESULT SetOrientation(float frontX, float frontY, float frontZ, float topX, float topY, float topZ,
                           DWORD apply) override;
    HRESULT SetPosition(float x, float y, float z, DWORD apply) override;
    HRESULT SetRolloffFactor(float factor, DWORD apply) override;
    HRESULT SetVelocity(float x, float y, float z, DWORD apply) override;
    HRESULT CommitDeferredSettings() override;

private:
    // The settings as last given, deferred ones included.
    DS3DLISTENER Read();
    // Applies change now (placing every 3D sound again) or keeps it for the next commit.
    template <class Change>
    HRESULT Write(DWORD apply, Change change);

    IDirectSoundBuffer& m_owner;
    DS3DLISTENER m_deferred{};
    bool m_hasDeferred = false;
};

} // namespace DSoundDetail
