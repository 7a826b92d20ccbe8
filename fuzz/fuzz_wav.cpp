// Walks the input as a RIFF WAVE file through mmio, from memory, and reads its data.
#include "platform/winmm/Mmio.h"
#include "sound/WaveChunks.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>

namespace {

// Must be set before the open, since MemoryProc takes both its bytes and its size from here.
std::span<const std::uint8_t> g_input;

// Serves the input, wherever its seeks lead.
LRESULT MemoryProc(LPSTR mmioInfo, UINT message, LPARAM first, LPARAM second)
{
    auto& info = *reinterpret_cast<MMIOINFO*>(mmioInfo);
    const auto size = static_cast<LONG>(g_input.size());
    switch (message) {
    case MMIOM_OPEN:
        info.lDiskOffset = 0;
        return 0;
    case MMIOM_READ: {
        // Cuts the request to what remains: at offset 90 of 100 bytes, a request for 16 yields 10,
        // and at the end it yields 0.
        const LONG count = std::clamp<LONG>(size - info.lDiskOffset, 0, static_cast<LONG>(second));
        if (count > 0)
            std::memcpy(reinterpret_cast<void*>(first), g_input.data() + info.lDiskOffset, std::size_t(count));
        info.lDiskOffset += count;
        return count;
    }
    case MMIOM_SEEK: {
        const LONG base = second == SEEK_SET ? 0 : second == SEEK_CUR ? info.lDiskOffset : size;
        // The sum is made in 64 bits, so a large offset cannot overflow before the range check.
        // The end itself is a valid target, and a refused seek leaves the offset where it was.
        const std::int64_t target = std::int64_t{base} + static_cast<LONG>(first);
        if (target < 0 || target > size)
            return -1;
        info.lDiskOffset = static_cast<LONG>(target);
        return info.lDiskOffset;
    }
    case MMIOM_CLOSE:
        return 0;
    default:
        return -1;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Inputs above 16 MiB are skipped, which also keeps the size within a LONG.
    if (size > 1 << 24)
        return 0;
    g_input = std::span(data, size);
    mmioInstallIOProcA(mmioFOURCC('F', 'U', 'Z', 'M'), &MemoryProc, MMIO_INSTALLPROC);
    // The extension before the plus sign selects the procedure installed under FUZM.
    char name[] = "input.FUZM+wav";
    WaveChunks wave;
    wave.file = mmioOpenA(name, nullptr, MMIO_READ);
    std::uint8_t format[24];
    WavePcmFormat pcm;
    if (wave.file && ReadWaveChunks(wave, format, pcm)) {
        char buffer[4096];
        // Reads in pieces of up to 4096 bytes: a data size of 10000 takes 4096, 4096 and 1808.
        for (DWORD left = wave.dataSize; left > 0;) {
            const LONG take = static_cast<LONG>(std::min<DWORD>(left, sizeof buffer));
            if (mmioRead(wave.file, buffer, take) != take)
                std::abort(); // the walk promised the file holds the data
            left -= static_cast<DWORD>(take);
        }
    }
    // Also reached when the chunk walk fails, since the file is open by then.
    if (wave.file)
        mmioClose(wave.file, 0);
    return 0;
}
