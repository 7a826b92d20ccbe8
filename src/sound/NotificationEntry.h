#pragma once

// One position a playing buffer tells its caller about, as the caller hands it to
// SetNotifications.

#include "platform/dsound/DirectSound.h"

class CSoundBufferRecord;
class CSoundLibrary;

// Called on the thread that checks, under the notification lock, with the entry's saved position.
using NotificationCallback = void (*)(CSoundLibrary* manager, CSoundBufferRecord* buffer, LONG savedPosition);

struct NotificationEntry {
    // Bits of flags.
    static constexpr DWORD Percent = 0x1;
    static constexpr DWORD Bytes = 0x2;

    DWORD flags = 0;
    // A percentage of the sound's length or a byte offset; the library's copy holds bytes.
    LONG position = 0;
    NotificationCallback callback = nullptr;
    // The caller's value; a callback reads it back through CSoundLibrary::FiringEntryUser.
    void* user = nullptr;
    // The caller's position, kept by the library before any conversion.
    LONG savedPosition = 0;
};
