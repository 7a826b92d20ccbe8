#pragma once

// The waveOut functions over our own output: an open device is one voice of the DirectSound
// layer's mixer (so the master gain applies, and the stepped output of tests mixes it), fed the
// queued blocks in order. WOM_DONE reaches the callback from the device's own thread once the
// mixer has played a block, never from inside a waveOut call. One device, the wave mapper.

#include "platform/win32/WaveFormat.h"
#include "platform/winmm/Mmio.h"

struct HWAVEOUT__;
using HWAVEOUT = HWAVEOUT__*;

constexpr UINT WAVE_MAPPER = 0xFFFFFFFFu;

// waveOutOpen's callback kinds; a function gets (device, message, instance, header, 0).
constexpr DWORD CALLBACK_NULL = 0x00000000;
constexpr DWORD CALLBACK_FUNCTION = 0x00030000;
using LPWAVECALLBACK = void (*)(HWAVEOUT device, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR param2);

constexpr UINT WOM_DONE = 0x3BD;

constexpr MMRESULT WAVERR_BADFORMAT = 32;
constexpr MMRESULT WAVERR_STILLPLAYING = 33;
constexpr MMRESULT WAVERR_UNPREPARED = 34;

constexpr DWORD WHDR_DONE = 0x00000001;
constexpr DWORD WHDR_PREPARED = 0x00000002;
constexpr DWORD WHDR_INQUEUE = 0x00000010;

struct WAVEHDR {
    LPSTR lpData;
    DWORD dwBufferLength;
    DWORD dwBytesRecorded;
    DWORD_PTR dwUser;
    DWORD dwFlags;
    DWORD dwLoops;
    WAVEHDR* lpNext;
    DWORD_PTR reserved;
};
using LPWAVEHDR = WAVEHDR*;

UINT waveOutGetNumDevs();
// PCM of 8 or 16 bits, one or two channels, on WAVE_MAPPER or device 0; the callback is a
// function (CALLBACK_FUNCTION) or none.
MMRESULT waveOutOpen(HWAVEOUT* device, UINT id, LPCWAVEFORMATEX format, DWORD_PTR callback, DWORD_PTR instance,
                     DWORD flags);
// WAVERR_STILLPLAYING while blocks are queued: waveOutReset first.
MMRESULT waveOutClose(HWAVEOUT device);
MMRESULT waveOutPrepareHeader(HWAVEOUT device, LPWAVEHDR header, UINT size);
// WAVERR_STILLPLAYING for a queued block.
MMRESULT waveOutUnprepareHeader(HWAVEOUT device, LPWAVEHDR header, UINT size);
// Queues a prepared block behind the others; its bytes are read while it plays.
MMRESULT waveOutWrite(HWAVEOUT device, LPWAVEHDR header, UINT size);
MMRESULT waveOutPause(HWAVEOUT device);
MMRESULT waveOutRestart(HWAVEOUT device);
// Stops, and hands every queued block back as done (each with its WOM_DONE).
MMRESULT waveOutReset(HWAVEOUT device);
// Left channel in the low 16 bits, right in the high 16 bits; 0xFFFF is full volume.
MMRESULT waveOutSetVolume(HWAVEOUT device, DWORD volume);
MMRESULT waveOutGetVolume(HWAVEOUT device, DWORD* volume);
// 16.16 fixed point: 0x10000 plays at the format's rate.
MMRESULT waveOutSetPlaybackRate(HWAVEOUT device, DWORD rate);
MMRESULT waveOutGetPlaybackRate(HWAVEOUT device, DWORD* rate);
