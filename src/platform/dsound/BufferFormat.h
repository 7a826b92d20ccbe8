#pragma once

#include "platform/dsound/DirectSound.h"

#include <algorithm>
#include <cstring>

// IDirectSoundBuffer::GetFormat for a buffer of the given format: with no destination, the
// size a caller needs; else as much of the record as the destination holds.
inline HRESULT CopyBufferFormat(const WAVEFORMATEX& own, LPWAVEFORMATEX format, DWORD sizeAllocated, DWORD* written)
{
    if (!format) {
        if (!written)
            return DSERR_INVALIDPARAM;
        *written = sizeof(WAVEFORMATEX);
        return DS_OK;
    }
    const DWORD bytes = std::min<DWORD>(sizeAllocated, sizeof(WAVEFORMATEX));
    std::memcpy(format, &own, bytes);
    if (written)
        *written = bytes;
    return DS_OK;
}
