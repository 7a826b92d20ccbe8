#pragma once

// A stream handle: what a streamed play gives its caller. The handle operations of the sound
// library reach it through its sound when it plays a whole sound, else through its buffer.

#include "platform/dsound/DirectSound.h"

class CSoundBufferRecord;
struct SoundRecord;

struct StreamHandleRecord {
    static constexpr DWORD Tag = 84;

    DWORD tag = Tag;
    SoundRecord* sound = nullptr;
    CSoundBufferRecord* buffer = nullptr;
};
