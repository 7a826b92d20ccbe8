#pragma once

// The IDirectSoundNotify face of a secondary buffer made with DSBCAPS_CTRLPOSITIONNOTIFY: it
// lives inside the buffer, counts its references on it and hands the positions to it.

#include "platform/dsound/DirectSound.h"

namespace DSoundDetail {

class SoundBuffer;

class PositionNotify final : public IDirectSoundNotify {
public:
    explicit PositionNotify(SoundBuffer& owner) : m_owner(owner) {}

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT SetNotificationPositions(DWORD count, LPCDSBPOSITIONNOTIFY positions) override;

private:
    SoundBuffer& m_owner;
};

} // namespace DSoundDetail
