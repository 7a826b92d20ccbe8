#pragma once

// The Ogg Vorbis data source: vorbisfile over a file of the core's file manager, loose or an
// archive member, decoding to 16-bit signed little-endian PCM. Positions are sample frames
// counted from the first.

#include "platform/win32/Types.h"

#include <vorbis/vorbisfile.h>

#include <cstddef>
#include <cstdint>

// One per sound object; reused for the next file after OggSourceClose.
struct OggSourceState {
    OggSourceState() = default;
    OggSourceState(const OggSourceState&) = delete;
    OggSourceState& operator=(const OggSourceState&) = delete;

    // The file manager's id; 0 while closed.
    std::uint32_t fileId = 0;
    OggVorbis_File vorbis{};
    bool decoderOpen = false;
    // Sample frames of the whole stream.
    std::int64_t totalFrames = 0;
};

// Opens the file and its decoder; 0 (with both closed) for a file that is not Vorbis, whose
// length is unknown, or whose PCM would not fit 32 bits.
int OggSourceInfo(const char* name, DWORD* size, DWORD* rate, DWORD* bits, DWORD* channels, void* state);
// 1 when all bytes were decoded; 0 at the end of the stream or on an error.
int OggSourceRead(void* destination, DWORD bytes, void* state);
// Origins 1 (start), 2 (current), 4 (end), in sample frames; the new position, or -1.
long OggSourceSeek(long offset, int origin, void* state);
int OggSourceClose(void* state);

// vorbisfile's data-source callbacks; the data source is the state.
std::size_t OggFileRead(void* destination, std::size_t size, std::size_t count, void* source);
int OggFileSeek(void* source, ogg_int64_t offset, int origin);
int OggFileClose(void* source);
long OggFilePosition(void* source);
