#pragma once

// A stream handle: what a streamed play gives its caller. The handle operations of the sound
// library reach it through its sound when it plays a whole sound, else through its buffer.

#include "platform/dsound/DirectSound.h"
#include "sound/SoundRecord.h"

#include <memory>
#include <string>

class CSoundBufferRecord;
class CSoundLibrary;
struct StreamHandleRecord;

// Positions a data source with origin 1 (from the start), 2 (from the current position) or 4
// (from the end); returns the new position in the source's own unit, or -1. Right after the
// information call, seek (0, 2) gives the position of the first data byte, and seek (that, 1)
// goes back there.
using SoundSeekCallback = long (*)(long offset, int origin, void* user);
// The caller's callbacks of a stream: its end, each pass of a looping stream, each refill.
using StreamCallback = void (*)(CSoundLibrary* manager, StreamHandleRecord* handle, void* user);

struct StreamHandleRecord {
    static constexpr DWORD Tag = 84;

    // Bits of flags, beside the creation flags.
    static constexpr DWORD Looping = 0x8;
    static constexpr DWORD OwnsUser = 0x400;

    DWORD tag = Tag;
    // Null when the handle plays a whole sound.
    CSoundBufferRecord* buffer = nullptr;
    long loopStart = 0;
    DWORD dataSize = 0;
    // Bytes taken from the source in this pass.
    DWORD bytesRead = 0;
    // How often the end position is passed before the data really ends.
    long passesLeft = 0;
    DWORD chunkCount = 0;
    DWORD chunkSize = 0;
    std::unique_ptr<BYTE[]> chunk;
    DWORD flags = 0;
    // The whole sound when it fits in one buffer; owned by the handle.
    SoundRecord* sound = nullptr;
    SoundInfoCallback information = nullptr;
    SoundReadCallback read = nullptr;
    SoundSeekCallback seek = nullptr;
    SoundCloseCallback close = nullptr;
    // With OwnsUser a block of std::malloc that StopStream frees.
    void* user = nullptr;
    StreamCallback onEnd = nullptr;
    StreamCallback onLoop = nullptr;
    StreamCallback onRefill = nullptr;
    DWORD durationMs = 0;
    DWORD lastRefill = 0;
    // For the log line of a failed refill.
    std::string name;
};
