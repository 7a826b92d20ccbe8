#pragma once

// One secondary DirectSound buffer of the sound library's table (a "CSM buffer" of its trace):
// the interfaces of the buffer, the sound whose data it holds, and how it was made and played.
// The library creates, reuses and frees these records; a buffer's handle is its table index.

#include "platform/dsound/DirectSound.h"

struct SoundRecord;

class CSoundBufferRecord {
public:
    static constexpr DWORD Tag = 132;

    // Bits of flags.
    static constexpr DWORD Looped = 0x1;
    static constexpr DWORD DefaultParams = 0x2;
    static constexpr DWORD LoopingStream = 0x8;
    static constexpr DWORD StreamBuffer = 0x10;
    static constexpr DWORD Paused = 0x40;
    static constexpr DWORD Reserved = 0x80;
    static constexpr DWORD Notifications = 0x100;
    static constexpr DWORD Handle = 0x80000;
    static constexpr DWORD Software3DBuffer = 0x100000;

    // Bits of a buffer kind (GetBuffer and CreateSoundBuffer).
    static constexpr DWORD Kind3D = 0x1;
    static constexpr DWORD Kind2D = 0x2;
    static constexpr DWORD KindNotify = 0x8;
    static constexpr DWORD KindSoftware3D = 0x20;

    DWORD tag = Tag;
    // Null while the record is empty: registered in the table but without a buffer.
    IDirectSoundBuffer* buffer = nullptr;
    DWORD flags = 0;
    // Borrowed from its caller; the record keeps it when its buffer is released.
    SoundRecord* sound = nullptr;
    IDirectSound3DBuffer* buffer3D = nullptr;
    IKsPropertySet* propertySet = nullptr;
    // The last 3D parameters applied in software 3D mode.
    DS3DBUFFER params3D{};
    DWORD lastStart = 0;
    // The bytes this buffer adds to the library's total; a duplicate shares its source's and adds none.
    DWORD countedBytes = 0;
};
