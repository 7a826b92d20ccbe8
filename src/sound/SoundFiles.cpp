// WAV files through mmio: the "VBFM" procedure over the current archive, the name routing
// and the library's WAV data source with the loads and streams by name.

#include "foundation/BigFile.h"
#include "foundation/DebugLog.h"
#include "sound/MmioNames.h"
#include "sound/MmioWaveSource.h"
#include "sound/SoundLibrary.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>
#include <string>

namespace {

// The installed code and the name given to RouteToProc spell the same four letters. Change both
// together, or routed names no longer reach ArchiveIoProc.
constexpr FOURCC ArchiveProcCode = mmioFOURCC('V', 'B', 'F', 'M');
constexpr char ArchiveProcName[] = "VBFM";

// The current archive; written under the manager's archiveLock.
std::atomic<CBigFile*> s_currentArchive{nullptr};

// Holds the manager's archiveLock when it has one (it has once opened).
class ArchiveLock {
public:
    // A null section makes the lock a no-op. The destructor makes the same test, so each enter has
    // exactly one matching leave.
    explicit ArchiveLock(CRITICAL_SECTION* section) : m_section(section)
    {
        if (m_section)
            EnterCriticalSection(m_section);
    }
    ~ArchiveLock()
    {
        if (m_section)
            LeaveCriticalSection(m_section);
    }
    // A copy would leave the section a second time for a single enter.
    ArchiveLock(const ArchiveLock&) = delete;
    ArchiveLock& operator=(const ArchiveLock&) = delete;

private:
    CRITICAL_SECTION* m_section;
};

// mmio hands its MMIOINFO to a procedure typed as LPSTR; this restores the real type.
MMIOINFO& Info(LPSTR info) { return *reinterpret_cast<MMIOINFO*>(info); }

// Opens the archive member named by a routed name. The handle and the archive go into adwInfo,
// which mmio keeps for the open file, so later messages reach the archive the member came from
// even after SetArchive has chosen another.
LRESULT OpenMember(MMIOINFO& info, const char* compound)
{
    std::string member;
    CBigFile* archive = s_currentArchive.load();
    std::int32_t handle = -1;
    // The tests run left to right: member is filled by UnrouteName before OpenFile uses it, and a
    // null archive is never dereferenced.
    if (!archive || !UnrouteName(compound, member) || !archive->OpenFile(member.c_str(), &handle, CBigFile::BinaryMode))
        return MMIOERR_CANNOTOPEN;
    // The offset is whatever the archive reports for the new handle, so mmio's bookkeeping starts
    // from the archive's own count.
    info.lDiskOffset = static_cast<LONG>(archive->Tell(handle));
    info.adwInfo[0] = static_cast<DWORD_PTR>(handle);
    info.adwInfo[1] = reinterpret_cast<DWORD_PTR>(archive);
    return 0;
}

} // namespace

// Serves mmio's messages for one open member. The open message comes first because adwInfo is
// filled only there; the other messages take the handle and archive from it, and unknown ones
// answer -1.
LRESULT ArchiveIoProc(LPSTR mmioInfo, UINT message, LPARAM first, LPARAM second)
{
    MMIOINFO& info = Info(mmioInfo);
    if (message == MMIOM_OPEN)
        return OpenMember(info, reinterpret_cast<const char*>(first));
    auto* archive = reinterpret_cast<CBigFile*>(info.adwInfo[1]);
    const auto handle = static_cast<std::int32_t>(info.adwInfo[0]);
    // Still null when OpenMember has stored no archive, so there is nothing to act on.
    if (!archive)
        return -1;
    switch (message) {
    case MMIOM_READ: {
        std::uint32_t count = 0;
        if (!archive->ReadFile(handle, reinterpret_cast<void*>(first), static_cast<std::uint32_t>(second), &count))
            return -1;
        info.lDiskOffset = static_cast<LONG>(archive->Tell(handle));
        return archive->Eof(handle) ? 0 : static_cast<LRESULT>(count);
    }
    case MMIOM_SEEK: {
        // For this message first is the distance and second the origin, in the sense of the C
        // library's SEEK_ constants.
        auto offset = static_cast<std::int32_t>(first);
        int origin = static_cast<int>(second);
        if (origin != SEEK_SET && origin != SEEK_CUR && origin != SEEK_END)
            return -1;
        // The archive counts a seek from the end backwards.
        if (origin == SEEK_END && offset == INT32_MIN)
            return -1;
        // The sign is turned for a seek from the end: mmio's -16 with SEEK_END becomes 16 with
        // origin 2. INT32_MIN was refused above because its negation does not fit in 32 bits.
        bool moved = origin == SEEK_END ? archive->Seek(handle, -offset, 2)
                                        : archive->Seek(handle, offset, origin == SEEK_SET ? 0 : 1);
        if (!moved)
            return -1;
        // A seek answers with the new position, not with 0, so it is read back from the archive
        // after the move.
        info.lDiskOffset = static_cast<LONG>(archive->Tell(handle));
        return info.lDiskOffset;
    }
    case MMIOM_CLOSE:
        info.lDiskOffset = static_cast<LONG>(archive->Tell(handle));
        // Zero reports success to mmio; the archive's bool has the opposite sense.
        return archive->CloseFile(handle) ? 0 : 1;
    default:
        return -1;
    }
}

// Opens the file and fills in the wave's size and format. It can run more than once for one state:
// the first call records the current archive, and later calls open the name in that recorded one.
int MmioWaveInfo(const char* name, DWORD* size, DWORD* rate, DWORD* bits, DWORD* channels, void* user)
{
    auto* state = static_cast<MmioWaveState*>(user);
    if (!state || !name)
        return 0;
    // mmioOpenA takes a non-const string, hence the cast.
    char* path = const_cast<char*>(name);
    if (state->firstOpen) {
        state->archive = state->manager->GetArchive();
        state->firstOpen = 0;
        state->wave.file = mmioOpenA(path, nullptr, MMIO_READ);
    } else {
        // A sound read again at an upload opens in the archive it was loaded from.
        ArchiveLock lock(state->manager->GetArchiveLock());
        // OpenMember reads the global pointer, so the recorded archive is put there just for this
        // open and the former one restored afterwards. SetArchive and RouteFileName take the same
        // lock and so cannot run in between.
        CBigFile* current = s_currentArchive.exchange(state->archive);
        state->wave.file = mmioOpenA(path, nullptr, MMIO_READ);
        s_currentArchive = current;
    }
    // The open's result is not tested here; a null file also goes to FinishWaveInfo.
    return FinishWaveInfo(state->wave, state->format, size, rate, bits, channels);
}

int MmioWaveRead(void* destination, DWORD bytes, void* user)
{
    auto* state = static_cast<MmioWaveState*>(user);
    return state ? ReadWaveData(state->wave, destination, bytes) : 0;
}

// Without a state the answer is -1, since 0 would be a valid position.
long MmioWaveSeek(long offset, int origin, void* user)
{
    auto* state = static_cast<MmioWaveState*>(user);
    return state ? SeekWaveData(state->wave, offset, origin) : -1;
}

// Closes the wave only. The state block stays allocated, so MmioWaveInfo can open the same source
// again.
int MmioWaveClose(void* user)
{
    auto* state = static_cast<MmioWaveState*>(user);
    return state ? CloseWaveData(state->wave) : 0;
}

// ---- the library's operations ----

bool CSoundLibrary::InstallArchiveIoProc()
{
    // Without MMIO_GLOBALPROC the procedure serves this process only.
    return mmioInstallIOProcA(ArchiveProcCode, &ArchiveIoProc, MMIO_INSTALLPROC) != nullptr;
}

bool CSoundLibrary::RemoveArchiveIoProc()
{
    // Removal finds the procedure by its code, so no address is needed.
    return mmioInstallIOProcA(ArchiveProcCode, nullptr, MMIO_REMOVEPROC) != nullptr;
}

// Null is accepted and means no archive: RouteFileName then leaves names unrouted. Files already
// open keep the archive stored in their adwInfo.
bool CSoundLibrary::SetArchive(CBigFile* archive)
{
    ArchiveLock lock(m_archiveLock.get());
    s_currentArchive = archive;
    return true;
}

CBigFile* CSoundLibrary::GetArchive() const { return s_currentArchive.load(); }

// Writes the name mmio is to open into out: routed to the archive procedure while an archive is
// set, otherwise as a plain file name. The callers here reach it with a buffer of RoutedNameSize.
bool CSoundLibrary::RouteFileName(const char* name, char* out)
{
    ArchiveLock lock(m_archiveLock.get());
    if (s_currentArchive.load())
        return RouteToProc(name, ArchiveProcName, out);
    return CopyUnrouted(name, out);
}

// Makes the state that the MmioWave functions receive as user, and the routed name with it. On
// null the error is already recorded and nothing is left to free.
MmioWaveState* CSoundLibrary::NewWaveState(const char* name, char* routed)
{
    // Zeroed C memory, so its owner must release it with free, not delete.
    auto* state = static_cast<MmioWaveState*>(std::calloc(1, sizeof(MmioWaveState)));
    if (!state) {
        Fail(ErrorAllocate, 0);
        return nullptr;
    }
    if (!RouteFileName(name, routed)) {
        std::free(state);
        Fail(ErrorSourceInfo, 0);
        return nullptr;
    }
    state->firstOpen = 1;
    state->manager = this;
    return state;
}

// Loads a sound through the MmioWave functions. The error's second number tells which argument was
// null: 1 for name, 2 for sound.
bool CSoundLibrary::LoadSoundFile(const char* name, SoundRecord* sound, DWORD flags)
{
    ClearError();
    if (!m_deviceOpen)
        return Fail(ErrorNotOpened, 0);
    if (!name)
        return Fail(ErrorBadArgument, 1);
    if (!sound)
        return Fail(ErrorBadArgument, 2);
    char routed[RoutedNameSize];
    MmioWaveState* state = NewWaveState(name, routed);
    if (!state)
        return false;
    if (!LoadSound(routed, sound, &MmioWaveInfo, &MmioWaveRead, &MmioWaveClose, state, flags)) {
        std::free(state);
        return false;
    }
    // From here the sound owns the state, which is needed again when its data is read anew; only a
    // failed load frees it above.
    sound->flags |= SoundRecord::OwnsUser;
    return true;
}

// Shared body of the four StreamFile functions. Params matter only when is3D is true, so the 2D
// callers pass null.
bool CSoundLibrary::StreamWaveFile(const StreamCallback* callbacks, const char* name, const Sound3DParams* params,
                                   DWORD flags, StreamHandleRecord** handle, bool is3D)
{
    ClearError();
    if (!name)
        return Fail(ErrorBadArgument, 1);
    // Cleared before the steps that can fail, so a caller does not keep an old stream pointer.
    if (handle)
        *handle = nullptr;
    char routed[RoutedNameSize];
    MmioWaveState* state = NewWaveState(name, routed);
    if (!state)
        return false;
    bool made = is3D ? CreateStream3DEx(callbacks, routed, params, flags, handle, &MmioWaveInfo, &MmioWaveRead,
                                        &MmioWaveSeek, &MmioWaveClose, state)
                     : CreateStream2DEx(callbacks, routed, flags, handle, &MmioWaveInfo, &MmioWaveRead, &MmioWaveSeek,
                                        &MmioWaveClose, state);
    if (!made) {
        // No stream took the state over, so it is still this function's to free.
        std::free(state);
        return false;
    }
    (*handle)->flags |= StreamHandleRecord::OwnsUser;
    return true;
}

bool CSoundLibrary::StreamFile2D(const char* name, DWORD flags, StreamHandleRecord** handle)
{
    return StreamWaveFile(nullptr, name, nullptr, flags, handle, false);
}

bool CSoundLibrary::StreamFile3D(const char* name, const Sound3DParams* params, DWORD flags,
                                 StreamHandleRecord** handle)
{
    return StreamWaveFile(nullptr, name, params, flags, handle, true);
}

bool CSoundLibrary::StreamFile2DEx(const StreamCallback* callbacks, const char* name, DWORD flags,
                                   StreamHandleRecord** handle)
{
    return StreamWaveFile(callbacks, name, nullptr, flags, handle, false);
}

bool CSoundLibrary::StreamFile3DEx(const StreamCallback* callbacks, const char* name, const Sound3DParams* params,
                                   DWORD flags, StreamHandleRecord** handle)
{
    return StreamWaveFile(callbacks, name, params, flags, handle, true);
}

// Plays a file without giving the caller a record or handle. The state goes to PlaySoundOnce and
// is not touched here afterwards.
bool CSoundLibrary::PlayFileOnce(const char* name)
{
    ClearError();
    if (!name)
        return Fail(ErrorBadArgument, 1);
    char routed[RoutedNameSize];
    MmioWaveState* state = NewWaveState(name, routed);
    if (!state)
        return false;
    return PlaySoundOnce(routed, &MmioWaveInfo, &MmioWaveRead, &MmioWaveClose, state, true);
}
