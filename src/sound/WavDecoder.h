#pragma once

// The game's WAV data source: any file the core's file manager opens, loose or an archive
// member, read through mmio with the "FAST" procedure, which is installed while any sound
// object holds a use of it.

#include "platform/winmm/Mmio.h"
#include "sound/WaveChunks.h"

#include <cstdint>

class CFileManager;

// One per sound object.
struct WavDecoderState {
    WaveChunks wave;
    std::uint8_t format[24] = {};
    // Set by the stream form of the information call.
    CFileManager* fileManager = nullptr;
};

// The first use installs "FAST", the last release removes it.
void WavDecoderAddRef();
void WavDecoderRelease();

// The "FAST" procedure over file-manager ids (the id in adwInfo[0], the manager in
// adwInfo[1]).
LRESULT FastIoProc(LPSTR info, UINT message, LPARAM first, LPARAM second);

// Opens the file through "FAST" and leaves it at the first data byte; closes it and answers
// 0 on failure. The stream form also records the file manager in the state.
int WavDecoderInfo(const char* name, DWORD* size, DWORD* rate, DWORD* bits, DWORD* channels, void* state);
int WavDecoderInfoStream(const char* name, DWORD* size, DWORD* rate, DWORD* bits, DWORD* channels, void* state);
int WavDecoderRead(void* destination, DWORD bytes, void* state);
// Origins 1 (start), 2 (current), 4 (end); the new byte position in the file, or -1 (0 for
// a null state).
long WavDecoderSeek(long offset, int origin, void* state);
int WavDecoderClose(void* state);
