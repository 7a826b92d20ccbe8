/*
 * Finds and checks the PCM data of a RIFF WAVE file opened with mmio, then reads, seeks and closes
 * it for the data sources. FinishWaveInfo runs first on a freshly opened file: it has
 * ReadWaveChunks walk to the data and either hands out the sizes or closes the file. The
 * WaveChunks record carries the handle and the chunk positions between the steps. Reads and seeks
 * work on the whole file and do not stop at the end of the data chunk, so the caller counts
 * against the data size.
 */
#include "sound/WaveChunks.h"

#include "base/ByteReader.h"
#include "platform/win32/WaveFormat.h"

#include <algorithm>
#include <cstdio>

namespace {

// The fields CheckPcm goes through: 2 + 2 + 4 + 6 + 2 bytes.
constexpr DWORD MinimumFormatSize = 16;

bool CheckPcm(std::span<const std::uint8_t> area, WavePcmFormat& format)
{
    ByteReader reader(area);
    const WORD tag = reader.U16();
    const WORD channels = reader.U16();
    const DWORD rate = reader.U32();
    reader.Skip(6); // average bytes per second and block alignment follow from the rest
    const WORD bits = reader.U16();
    // One test of Failed covers all the reads above; it also turns down a format area too short
    // for the 16 bytes. The result is written only after every check has passed.
    if (reader.Failed() || tag != WAVE_FORMAT_PCM || (channels != 1 && channels != 2) || (bits != 8 && bits != 16) ||
        rate == 0)
        return false;
    format = WavePcmFormat{rate, bits, channels};
    return true;
}

} // namespace

bool ReadWaveChunks(WaveChunks& wave, std::span<std::uint8_t> formatArea, WavePcmFormat& format)
{
    HMMIO file = wave.file;
    wave.riff = MMCKINFO{};
    wave.riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    if (mmioDescend(file, &wave.riff, nullptr, MMIO_FINDRIFF) != MMSYSERR_NOERROR)
        return false;
    wave.chunk = MMCKINFO{};
    wave.chunk.ckid = mmioFOURCC('f', 'm', 't', ' ');
    if (mmioDescend(file, &wave.chunk, &wave.riff, MMIO_FINDCHUNK) != MMSYSERR_NOERROR)
        return false;
    wave.formatSize = wave.chunk.cksize;
    if (wave.formatSize < MinimumFormatSize)
        return false;
    // For an area of 24 bytes, a chunk of 18 is read whole, while of a chunk of 40 only the first
    // 24 bytes are taken.
    const auto take = static_cast<LONG>(std::min<std::size_t>(wave.formatSize, formatArea.size()));
    if (mmioRead(file, reinterpret_cast<HPSTR>(formatArea.data()), take) != take)
        return false;
    if (!CheckPcm(formatArea.first(static_cast<std::size_t>(take)), format))
        return false;
    // Uses the position and size that the descent stored in chunk to step over any unread rest, so
    // chunk may be cleared only afterwards.
    if (mmioAscend(file, &wave.chunk, 0) != MMSYSERR_NOERROR)
        return false;
    wave.chunk = MMCKINFO{};
    wave.chunk.ckid = mmioFOURCC('d', 'a', 't', 'a');
    if (mmioDescend(file, &wave.chunk, &wave.riff, MMIO_FINDCHUNK) != MMSYSERR_NOERROR)
        return false;
    wave.dataSize = wave.chunk.cksize;
    if (wave.dataSize == 0)
        return false;
    // The form and the file must both hold the data the chunk claims.
    const std::uint64_t end = std::uint64_t{wave.chunk.dwDataOffset} + wave.dataSize;
    // The sums are 64 bits wide because a claimed size of 0xFFFFFFF0 at offset 44 would wrap to 28
    // in 32 bits. A plain file with 1000 data bytes just fits: 44 + 1000 against 8 + 1036.
    if (end > std::uint64_t{wave.riff.dwDataOffset} + wave.riff.cksize)
        return false;
    const LONG fileSize = mmioSeek(file, 0, SEEK_END);
    if (fileSize < 0 || end > static_cast<std::uint64_t>(fileSize))
        return false;
    // Measuring the size moved the file to its end, so it goes back to the data. The offset fits a
    // LONG, being below the file size just checked.
    return mmioSeek(file, static_cast<LONG>(wave.chunk.dwDataOffset), SEEK_SET) ==
           static_cast<LONG>(wave.chunk.dwDataOffset);
}

int FinishWaveInfo(WaveChunks& wave, std::span<std::uint8_t> formatArea, DWORD* size, DWORD* rate, DWORD* bits,
                   DWORD* channels)
{
    if (!wave.file)
        return 0;
    WavePcmFormat format;
    if (!ReadWaveChunks(wave, formatArea, format)) {
        mmioClose(wave.file, 0);
        // Cleared so that a later CloseWaveData does not close the handle a second time.
        wave.file = nullptr;
        return 0;
    }
    *size = wave.dataSize;
    *rate = format.rate;
    *bits = format.bits;
    *channels = format.channels;
    return 1;
}

int ReadWaveData(WaveChunks& wave, void* destination, DWORD bytes)
{
    // mmioRead takes a signed count, in which a larger value would turn negative.
    if (!destination || bytes > DWORD(INT32_MAX))
        return 0;
    return mmioRead(wave.file, static_cast<HPSTR>(destination), static_cast<LONG>(bytes)) == static_cast<LONG>(bytes);
}

long SeekWaveData(WaveChunks& wave, long offset, int origin)
{
    const int mmioOrigin = ContractOrigin(origin);
    // The range test matters where long is wider than the 32-bit LONG; there the cast below would
    // cut the offset.
    if (mmioOrigin < 0 || offset < INT32_MIN || offset > INT32_MAX)
        return -1;
    return mmioSeek(wave.file, static_cast<LONG>(offset), mmioOrigin);
}

int CloseWaveData(WaveChunks& wave)
{
    if (wave.file)
        mmioClose(wave.file, 0);
    wave.file = nullptr;
    return 1;
}

// The contract's numbers differ from the C library's: 1 passed on untranslated would mean SEEK_CUR
// instead of the start.
int ContractOrigin(int origin)
{
    switch (origin) {
    case 1:
        return SEEK_SET;
    case 2:
        return SEEK_CUR;
    case 4:
        return SEEK_END;
    default:
        return -1;
    }
}
