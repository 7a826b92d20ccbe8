#pragma once

// The PCM format record that the sound layers (DirectSound, mmio, waveOut) all take.

#include "platform/win32/Types.h"

constexpr WORD WAVE_FORMAT_PCM = 1;

// 18 bytes without padding, as the record is laid out on Windows: callers size their blocks
// by that figure.
#pragma pack(push, 1)
struct WAVEFORMATEX {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18);

using LPWAVEFORMATEX = WAVEFORMATEX*;
using LPCWAVEFORMATEX = const WAVEFORMATEX*;
