/*
 * Serves WAV files out of the core's file manager as a data source that is opened, read, sought
 * and closed through mmio. An information call routes the name to the "FAST" procedure and opens
 * it, which brings mmio back into FastIoProc with an open message; the shared chunk walk then
 * checks the file and leaves it at its data. Later reads and seeks take the same way through mmio
 * into FastIoProc, which finds the file again by the id and manager kept in adwInfo. The procedure
 * has to be installed by WavDecoderAddRef before a name is opened and stay installed until the
 * file is closed.
 */
#include "sound/WavDecoder.h"

#include "foundation/CoreLink.h"
#include "foundation/FileManager.h"
#include "sound/MmioNames.h"
#include "sound/MmioWaveSource.h"

#include <climits>
#include <cstdio>
#include <mutex>
#include <string>

namespace {

constexpr FOURCC FastProcCode = mmioFOURCC('F', 'A', 'S', 'T');
constexpr char FastProcName[] = "FAST";

// Held over the count and the install or removal together, so no thread can see a count of 1
// before the procedure is really there.
std::mutex s_useMutex;
int s_uses = 0;

MMIOINFO& Info(LPSTR info) { return *reinterpret_cast<MMIOINFO*>(info); }

// A missing file gives -1; stored in lDiskOffset, that also keeps FastIoProc from advancing the
// offset by itself.
LONG Position(const COpenFile* file) { return file ? static_cast<LONG>(file->Tell()) : -1; }

LRESULT OpenById(MMIOINFO& info, const char* compound)
{
    std::string name;
    if (!UnrouteName(compound, name))
        return MMIOERR_CANNOTOPEN;
    CFileManager& files = CCoreLink::Get().GetFileManager();
    std::uint32_t id = 0;
    if (!files.Open(id, name.c_str(), "rb")) {
        // The id stays known, with an empty record, until closed.
        files.Close(id);
        return MMIOERR_CANNOTOPEN;
    }
    info.lDiskOffset = Position(files.GetOpenFile(id));
    // These two words are all that later messages have to find the file by; they are filled only
    // when the open succeeds.
    info.adwInfo[0] = id;
    info.adwInfo[1] = reinterpret_cast<DWORD_PTR>(&files);
    return 0;
}

int OpenWave(const char* name, DWORD* size, DWORD* rate, DWORD* bits, DWORD* channels, WavDecoderState* state)
{
    if (!state || !name)
        return 0;
    char routed[RoutedNameSize];
    if (!RouteToProc(name, FastProcName, routed))
        return 0;
    // A failed open leaves null here, which FinishWaveInfo answers with 0.
    state->wave.file = mmioOpenA(routed, nullptr, MMIO_READ);
    return FinishWaveInfo(state->wave, state->format, size, rate, bits, channels);
}

} // namespace

void WavDecoderAddRef()
{
    std::lock_guard lock(s_useMutex);
    if (s_uses++ == 0)
        mmioInstallIOProcA(FastProcCode, &FastIoProc, MMIO_INSTALLPROC);
}

void WavDecoderRelease()
{
    std::lock_guard lock(s_useMutex);
    // A release without a matching use is ignored, so the count cannot go below 0 and spoil the
    // next install.
    if (s_uses == 0)
        return;
    if (--s_uses == 0)
        mmioInstallIOProcA(FastProcCode, nullptr, MMIO_REMOVEPROC);
}

LRESULT FastIoProc(LPSTR mmioInfo, UINT message, LPARAM first, LPARAM second)
{
    MMIOINFO& info = Info(mmioInfo);
    if (message == MMIOM_OPEN)
        return OpenById(info, reinterpret_cast<const char*>(first));
    auto* files = reinterpret_cast<CFileManager*>(info.adwInfo[1]);
    const auto id = static_cast<std::uint32_t>(info.adwInfo[0]);
    if (!files)
        return -1;
    COpenFile* file = files->GetOpenFile(id);
    switch (message) {
    case MMIOM_READ: {
        std::uint32_t count = 0;
        // Without a file, a destination or a positive length nothing is read and count stays 0.
        if (file && first && second > 0)
            count = file->Read(reinterpret_cast<void*>(first), static_cast<std::uint32_t>(second));
        // A read served whole moved by its count and cannot have met the end: the records'
        // locks are taken again only for a short one.
        if (file && second > 0 && count == static_cast<std::uint32_t>(second) && info.lDiskOffset >= 0 &&
            info.lDiskOffset <= INT32_MAX - static_cast<LONG>(count)) {
            // The limit tested above keeps this sum within a LONG: for a count of 4096 the old
            // offset may be at most 2147479551.
            info.lDiskOffset += static_cast<LONG>(count);
            return static_cast<LRESULT>(count);
        }
        info.lDiskOffset = Position(file);
        // A short read that met the end answers 0 even if some bytes were copied. ReadWaveData
        // accepts nothing but the full count, so it fails either way.
        return !file || file->Eof() ? 0 : static_cast<LRESULT>(count);
    }
    case MMIOM_SEEK: {
        int origin = static_cast<int>(second);
        if (!file || (origin != SEEK_SET && origin != SEEK_CUR && origin != SEEK_END))
            return -1;
        if (!file->Seek(static_cast<LONG>(first), origin))
            return -1;
        // Asked from the file, since for SEEK_CUR and SEEK_END the offset passed in is not the new
        // position.
        info.lDiskOffset = Position(file);
        return info.lDiskOffset;
    }
    case MMIOM_CLOSE:
        // Taken before the close, while the id still leads to an open file.
        info.lDiskOffset = Position(file);
        files->Close(id);
        return 0;
    default:
        return -1;
    }
}

int WavDecoderInfo(const char* name, DWORD* size, DWORD* rate, DWORD* bits, DWORD* channels, void* user)
{
    return OpenWave(name, size, rate, bits, channels, static_cast<WavDecoderState*>(user));
}

int WavDecoderInfoStream(const char* name, DWORD* size, DWORD* rate, DWORD* bits, DWORD* channels, void* user)
{
    auto* state = static_cast<WavDecoderState*>(user);
    if (!state)
        return 0;
    // Recorded before the open, so it is set even when the information call fails.
    state->fileManager = &CCoreLink::Get().GetFileManager();
    return OpenWave(name, size, rate, bits, channels, state);
}

int WavDecoderRead(void* destination, DWORD bytes, void* user)
{
    auto* state = static_cast<WavDecoderState*>(user);
    return state ? ReadWaveData(state->wave, destination, bytes) : 0;
}

long WavDecoderSeek(long offset, int origin, void* user)
{
    auto* state = static_cast<WavDecoderState*>(user);
    return state ? SeekWaveData(state->wave, offset, origin) : 0;
}

int WavDecoderClose(void* user)
{
    auto* state = static_cast<WavDecoderState*>(user);
    return state ? CloseWaveData(state->wave) : 0;
}
