#pragma once

// The sound library's 3D listener: the DirectSound listener it drives, the parameters it last
// gave or will give it, and the EAX 1.0 listener reverb.

#include "platform/dsound/DirectSound.h"

// The EAX 1.0 listener reverb properties, as the property set takes them (16 bytes).
struct EaxListenerReverb {
    DWORD environment;
    float volume;
    float decayTime;
    float damping;
};

struct SoundListenerRecord {
    static constexpr DWORD Tag = 88;

    DWORD tag = Tag;
    // Borrowed from the primary buffer while a 3D device is open; the library holds one reference.
    IDirectSound3DListener* listener = nullptr;
    DS3DLISTENER parameters{};
    EaxListenerReverb reverb{};
};
