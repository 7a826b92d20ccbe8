#pragma once

// The RIFF WAVE walk that both mmio sources share: the form, its "fmt " chunk (PCM only) and
// its "data" chunk, with every size checked against the form and the file.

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
