#pragma once

// A secondary buffer: PCM bytes (shared with its duplicates), a voice of the mixer, and the
// 3D and property-set faces that QueryInterface hands out. Not part of the layer's
// interface: callers see only the interfaces.

#include "platform/dsound/LockStaging.h"
#include "platform/dsound/DirectSound.h"
#include "platform/dsound/PositionNotify.h"
#include "platform/dsound/PropertySet.h"
#include "platform/dsound/Sound3DBuffer.h"
#include "platform/dsound/Voice.h"

#include <memory>
#include <vector>

namespace DSoundDetail {

class SoundBuffer final : public IDirectSoundBuffer {
public:
    // Makes a buffer of a description the device has checked; DSERR_OUTOFMEMORY when its bytes
    // cannot be had.
    static HRESULT Create(const DSBUFFERDESC& desc, SoundBuffer** buffer);
    // A new buffer on the same bytes, with this one's controls, stopped at the start.
    HRESULT Duplicate(SoundBuffer** duplicate);
    // The buffer behind an interface, or null when it is not one of ours (or the primary).
    static SoundBuffer* FromInterface(IDirectSoundBuffer* buffer);

    DWORD GetFlags() const { return m_flags; }
    // Stops the buffer and marks it lost until Restore.
    void Lose();
    // The mixer's view of the buffer; touch it only under the mixer's lock.
    Voice& GetVoice() { return m_voice; }
    // IDirectSoundNotify's call: offsets inside the buffer or DSBPN_OFFSETSTOP, each with an
    // event, given while the buffer is stopped.
    HRESULT SetNotificationPositions(DWORD count, LPCDSBPOSITIONNOTIFY positions);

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
    SoundBuffer(DWORD flags, const WAVEFORMATEX& format, std::shared_ptr<std::vector<BYTE>> data);
    ~SoundBuffer() override;

    DWORD GetWriteAhead() const;

    ULONG m_references = 1;
    DWORD m_flags;
    WAVEFORMATEX m_format;
    std::shared_ptr<std::vector<BYTE>> m_data;
    Voice m_voice;
    bool m_lost = false;
    // A lock hands out a copy of its range, which Unlock writes back under the mixer's lock,
    // so the mixer never reads bytes while the caller writes them.
    DWORD m_lockOffset = 0;
    LockStaging m_lock;
    Sound3DBuffer m_3D;
    PropertySet m_properties;
    PositionNotify m_notify;
};

} // namespace DSoundDetail
