#pragma once

// What the mixer reads of one secondary buffer. Owned by the buffer object; every field is
// read and written under the mixer's lock only.

#include "platform/dsound/DirectSound.h"

#include <cstdint>
#include <vector>

namespace DSoundDetail {

struct Voice {
    // The PCM bytes, shared with the buffer's duplicates; frames whole frames of blockAlign.
    const BYTE* data = nullptr;
    DWORD frames = 0;
    WORD channels = 1;
    WORD bits = 16;
    WORD blockAlign = 2;
    DWORD frequency = 22050;
    // Play position in frames, 32.32 fixed point.
    std::uint64_t position = 0;
    bool playing = false;
    bool looping = false;

    // The controls the gains come from.
    LONG volume = DSBVOLUME_MAX;
    LONG pan = DSBPAN_CENTER;
    bool is3D = false;
    bool muteAtMaxDistance = false;
    DS3DBUFFER params3D{};
    // 3D settings given with DS3D_DEFERRED, waiting for CommitDeferredSettings.
    DS3DBUFFER deferred3D{};
    bool hasDeferred3D = false;

    // Linear gains of the left and right output, from the controls above.
    float gainLeft = 1.0f;
    float gainRight = 1.0f;

    // The buffer's notification positions, offsets in bytes; the mixer sets each event as the
    // play cursor reaches its offset, and the DSBPN_OFFSETSTOP ones when the voice stops.
    std::vector<DSBPOSITIONNOTIFY> notifications;

    // A voice fed block by block (waveOut): when a one-shot voice has played its data to the
    // end, the mixer calls feed under its lock with the position already moved back by the
    // block's length; feed may hand the next block and leave the voice playing. Null for the
    // DirectSound buffers.
    void (*feed)(Voice& voice, void* context) = nullptr;
    void* feedContext = nullptr;
};

} // namespace DSoundDetail
