#pragma once

// The RIFF WAVE walk that both mmio sources share: the form, its "fmt " chunk (PCM only) and
// its "data" chunk, with every size checked against the form and the file; and the data-source
// operations both run on the opened file.

#include "platform/winmm/Mmio.h"

#include <cstdint>
#include <span>

struct WaveChunks {
    HMMIO file = nullptr;
    MMCKINFO riff;
    MMCKINFO chunk;
    DWORD formatSize = 0;
    DWORD dataSize = 0;
};

struct WavePcmFormat {
    DWORD rate = 0;
    DWORD bits = 0;
    DWORD channels = 0;
};

// From the file's start: descends into RIFF "WAVE", reads at most formatArea.size() bytes of
// "fmt " into formatArea (the rest is skipped), ascends and descends into "data", leaving
// the file at the first data byte. False for a foreign or damaged file, a "fmt " chunk below
// 16 bytes, a format other than PCM of 8 or 16 bits and 1 or 2 channels, or an empty data
// chunk or one that the form or the file cannot hold.
bool ReadWaveChunks(WaveChunks& wave, std::span<std::uint8_t> formatArea, WavePcmFormat& format);

// After the open: the walk, the file closed and 0 on failure, else the sizes handed out and 1.
int FinishWaveInfo(WaveChunks& wave, std::span<std::uint8_t> formatArea, DWORD* size, DWORD* rate, DWORD* bits,
                   DWORD* channels);
// Exactly bytes bytes, or 0.
int ReadWaveData(WaveChunks& wave, void* destination, DWORD bytes);
// Origins 1 (start), 2 (current), 4 (end); the new byte position in the file, or -1.
long SeekWaveData(WaveChunks& wave, long offset, int origin);
// Closes the file if open; 1.
int CloseWaveData(WaveChunks& wave);

// The seek origins of the data-source contract as the C library's; -1 for any other.
int ContractOrigin(int origin);
