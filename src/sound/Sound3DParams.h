#pragma once

// The 3D parameters of one sound source, as its owner keeps them and hands them to Play3D and
// the 3D setters. Sprite entities and scene items hold their sounds' parameters in this record.

#include "platform/dsound/DirectSound.h"

struct Sound3DParams {
    static constexpr DWORD Tag = 68;

    DWORD tag = 0;
    DS3DBUFFER parameters{};
};
