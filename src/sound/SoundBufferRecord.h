#pragma once

// One secondary DirectSound buffer of the sound library's table (a "CSM buffer" of its trace):
// the interfaces of the buffer, the sound whose data it holds, and how it was made and played.
// The library creates, reuses and frees these records; a buffer's handle is its table index.

#include "platform/dsound/DirectSound.h"
#include "sound/NotificationEntry.h"

#include <atomic>
#include <cstddef>
#include <memory>

struct SoundRecord;
struct StreamHandleRecord;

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

    // Back to a new record's state; the record must hold no buffer and no notifications.
    void Clear()
    {
        flags = 0;
        sound = nullptr;
        params3D = DS3DBUFFER{};
        lastStart = 0;
        countedBytes = 0;
        nextIndex = 0;
        count = 0;
        manager = nullptr;
        stream = nullptr;
    }

    DWORD tag = Tag;
    // Null while the record is empty: registered in the table but without a buffer.
    IDirectSoundBuffer* buffer = nullptr;
    // Atomic: the checks of the timer thread clear Notifications while the main thread plays.
    std::atomic<DWORD> flags{0};
    // Borrowed from its caller; the record keeps it when its buffer is released.
    SoundRecord* sound = nullptr;
    IDirectSound3DBuffer* buffer3D = nullptr;
    IKsPropertySet* propertySet = nullptr;
    // The last 3D parameters applied in software 3D mode.
    DS3DBUFFER params3D{};
    DWORD lastStart = 0;
    // The bytes this buffer adds to the library's total; a duplicate shares its source's and adds none.
    DWORD countedBytes = 0;

    // Position notifications: the library's sorted copy and the entry waited for. They change
    // only under the library's notification lock.
    bool active = false;
    std::size_t nextIndex = 0;
    std::size_t count = 0;
    std::unique_ptr<NotificationEntry[]> entries;
    // Set by the polling thread as it ends (thread mode only).
    HANDLE threadEnded = nullptr;
    // Auto-reset; signalled to end the checks at the end of the current pass.
    HANDLE stopEvent = nullptr;
    CSoundLibrary* manager = nullptr;
    // The periodic multimedia timer of timer mode; 0 when none runs.
    std::atomic<UINT> timerId{0};
    // The stream whose buffer this is, or null; closing the device takes the buffer from it.
    StreamHandleRecord* stream = nullptr;
};
