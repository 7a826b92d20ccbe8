#pragma once

// One sound device as the sound library's enumeration found it.

#include "platform/dsound/DirectSound.h"

#include <memory>
#include <string>

struct SoundDeviceRecord {
    static constexpr DWORD Tag = 24;

    DWORD tag = Tag;
    // Null for the primary sound driver.
    std::unique_ptr<GUID> guid;
    std::string description;
    std::string module;
    // Filled when the library opens; its size field holds 96.
    std::unique_ptr<DSCAPS> caps;
    DWORD speakerConfig = 0;
};
