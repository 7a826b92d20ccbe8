#pragma once

// A data source of streams made in the test: 16-bit stereo whose every frame tells its index
// (left the low 15 bits, right the rest), so a gap or a repeat in what plays shows.

#include "platform/win32/Sync.h"
#include "sound/SoundLibrary.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>

struct RampSource {
    DWORD frames = 0;
    DWORD rate = 22050;
    DWORD channels = 2;
    DWORD bits = 16;
    // The frame the next read starts at.
    DWORD at = 0;
    // 0: every read succeeds; n: the n-th read fails.
    int failingRead = 0;
    bool failInfo = false;
    std::atomic<int> reads{0};
    std::atomic<int> closes{0};
    std::atomic<int> ends{0};
    std::atomic<int> loops{0};
    std::atomic<int> refills{0};
    // Set, when given, at the end and at each refill.
    HANDLE ended = nullptr;
    HANDLE refilled = nullptr;

    DWORD Bytes() const { return frames * 4; }

    static std::int16_t Left(DWORD frame) { return static_cast<std::int16_t>(frame & 0x7FFF); }
    static std::int16_t Right(DWORD frame) { return static_cast<std::int16_t>(frame >> 15); }

    static int Info(const char*, DWORD* bytes, DWORD* rate, DWORD* bits, DWORD* channels, void* user)
    {
        auto* source = static_cast<RampSource*>(user);
        source->at = 0;
        *bytes = source->Bytes();
        *rate = source->rate;
        *bits = source->bits;
        *channels = source->channels;
        return !source->failInfo;
    }
    static int Read(void* destination, DWORD bytes, void* user)
    {
        auto* source = static_cast<RampSource*>(user);
        int read = ++source->reads;
        if (read == source->failingRead || source->at * 4 + bytes > source->Bytes())
            return 0;
        auto* out = static_cast<BYTE*>(destination);
        for (DWORD i = 0; i < bytes / 4; ++i, ++source->at) {
            std::int16_t pair[2] = {Left(source->at), Right(source->at)};
            std::memcpy(out + 4 * i, pair, 4);
        }
        return 1;
    }
    // Positions in bytes of PCM, the first data byte at 0.
    static long Seek(long offset, int origin, void* user)
    {
        auto* source = static_cast<RampSource*>(user);
        long position = origin == 1 ? offset : origin == 2 ? static_cast<long>(source->at * 4) + offset : -1;
        if (position < 0 || position > static_cast<long>(source->Bytes()))
            return -1;
        source->at = static_cast<DWORD>(position / 4);
        return position;
    }
    static int Close(void* user)
    {
        ++static_cast<RampSource*>(user)->closes;
        return 1;
    }
    static void OnEnd(CSoundLibrary*, StreamHandleRecord*, void* user)
    {
        auto* source = static_cast<RampSource*>(user);
        ++source->ends;
        if (source->ended)
            SetEvent(source->ended);
    }
    static void OnLoop(CSoundLibrary*, StreamHandleRecord*, void* user) { ++static_cast<RampSource*>(user)->loops; }
    static void OnRefill(CSoundLibrary*, StreamHandleRecord*, void* user)
    {
        auto* source = static_cast<RampSource*>(user);
        ++source->refills;
        if (source->refilled)
            SetEvent(source->refilled);
    }

    static constexpr StreamCallback Callbacks[3] = {&OnEnd, &OnLoop, &OnRefill};
};
