#pragma once

// The sound library's WAV data source over mmio (the data-source contract of its streams):
// loose files, or members of the current archive through the "VBFM" procedure.

#include "platform/winmm/Mmio.h"
#include "sound/WaveChunks.h"

#include <cstdint>

class CBigFile;
class CSoundLibrary;

// One per loaded sound or stream, owned by it (freed with std::free, so plain data only).
struct MmioWaveState {
    WaveChunks wave;
    std::uint8_t format[20];
    CSoundLibrary* manager;
    // The archive current at the first open, made current again for each later open.
    CBigFile* archive;
    int firstOpen;
};

// Opens the file (again) and leaves it at the first data byte; closes it and answers 0 on
// failure.
int MmioWaveInfo(const char* name, DWORD* size, DWORD* rate, DWORD* bits, DWORD* channels, void* state);
int MmioWaveRead(void* destination, DWORD bytes, void* state);
// Origins 1 (start), 2 (current), 4 (end); the new byte position in the file, or -1.
long MmioWaveSeek(long offset, int origin, void* state);
int MmioWaveClose(void* state);

// The "VBFM" procedure: members of the current archive, opened by the member name inside the
// compound name.
LRESULT ArchiveIoProc(LPSTR info, UINT message, LPARAM first, LPARAM second);
