#pragma once

// A sound as a caller of the sound library loads it once and plays it as often as it likes:
// its PCM data (or the source to read it from again), the description its buffers are made
// from, and the table indices of the buffers that now hold it. The caller owns the record;
// the library fills it in LoadSound or LoadSoundEx and empties it in FreeSound.

#include "platform/dsound/DirectSound.h"

#include <memory>
#include <string>
#include <vector>

// The source callbacks of LoadSound: each gets the loader's user value last.
// Opens the source and gives its PCM size in bytes and its format; non-zero on success.
using SoundInfoCallback = int (*)(const char* name, DWORD* bytes, DWORD* rate, DWORD* bits, DWORD* channels,
                                  void* user);
// Non-zero when exactly bytes bytes were read.
using SoundReadCallback = int (*)(void* destination, DWORD bytes, void* user);
// Closes the source; non-zero on success.
using SoundCloseCallback = int (*)(void* user);
// The source callbacks of LoadSoundEx, whose source is not yet playable PCM: open gives the
// bytes a buffer needs and the bytes the source block takes, and fill turns the source block
// into the playable PCM of a whole buffer.
using SoundOpenCallback = int (*)(const char* name, DWORD* bufferBytes, DWORD* sourceBytes, DWORD* rate, DWORD* bits,
                                  DWORD* channels, void* user);
using SoundFillCallback = int (*)(void* destination, const void* source, DWORD bufferBytes, void* user);

struct SoundRecord {
    static constexpr DWORD Tag = 96;
    // The description's flags: static, frequency, pan and volume control, the precise play cursor.
    static constexpr DWORD BufferFlags =
        DSBCAPS_STATIC | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME | DSBCAPS_GETCURRENTPOSITION2;
    // Bits of flags.
    static constexpr DWORD DataNotKept = 0x200;
    static constexpr DWORD OwnsUser = 0x400;
    static constexpr DWORD LoadedEx = 0x40000;
    // A slot of the list that holds no buffer.
    static constexpr int FreeSlot = -1;

    DWORD tag = 0;
    std::string name;
    // The PCM data and 16 bytes more, or null while the data is not kept.
    std::unique_ptr<BYTE[]> data;
    // dwBufferBytes is the size of the PCM data; lpwfxFormat points at format.
    DSBUFFERDESC desc{};
    std::unique_ptr<WAVEFORMATEX> format;
    // The slot list: its length is the library's slotCount.
    int bufferCount = 0;
    std::vector<int> slots;
    SoundInfoCallback infoCallback = nullptr;
    SoundReadCallback readCallback = nullptr;
    SoundCloseCallback closeCallback = nullptr;
    SoundOpenCallback openCallback = nullptr;
    SoundReadCallback exReadCallback = nullptr;
    SoundCloseCallback exCloseCallback = nullptr;
    SoundFillCallback fillCallback = nullptr;
    // Given to every callback; with OwnsUser a block of std::malloc that FreeSound frees.
    void* user = nullptr;
    DWORD flags = 0;
};
