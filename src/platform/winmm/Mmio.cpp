/*
 * Reads RIFF-style files through handles that stand for either a host file or an installed I/O
 * procedure. mmioOpenA chooses between them by the name: a '+' in its file part selects a
 * procedure by code, and other names are mapped to a host path. Reads, seeks and closes then go
 * through SendMessage, which hides the difference from the callers. The chunk functions are built
 * on mmioRead and mmioSeek, so they work the same over both. A caller descends into a chunk, reads
 * its data, and ascends with the same record to reach the next header.
 */
#include "platform/winmm/Mmio.h"

#include "platform/win32/HostFile.h"
#include "platform/win32/PathMapping.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

// The handle is a pointer to this object, owned from mmioOpenA until mmioClose deletes it. With
// host null, messages go to info.pIOProc, which receives the address of info.
struct MmioFile {
    MMIOINFO info;
    // Set for a host file, which the file's own procedure below reads.
    std::FILE* host = nullptr;
};

namespace {

struct ProcTable {
    std::mutex mutex;
    std::map<FOURCC, LPMMIOPROC> procedures;
};

// Function-local, so procedures installed by static constructors find it built.
ProcTable& Procedures()
{
    static ProcTable table;
    return table;
}

// The pointer is copied out and the lock released before anyone calls the procedure, so a
// procedure may itself install or look up others.
LPMMIOPROC FindProc(FOURCC code)
{
    ProcTable& table = Procedures();
    std::lock_guard lock(table.mutex);
    auto found = table.procedures.find(code);
    return found == table.procedures.end() ? nullptr : found->second;
}

// The code of a compound name: in the name's file part, the extension before a '+', up to
// four characters, in upper case and padded with spaces; 0 when it has none of that length.
// False for a name whose file part holds no '+'.
bool CompoundCode(const char* name, FOURCC& code)
{
    std::string_view text(name);
    std::size_t file = text.find_last_of("\\/:");
    file = file == std::string_view::npos ? 0 : file + 1;
    const std::size_t plus = text.find('+', file);
    if (plus == std::string_view::npos)
        return false;
    // For "x.abc+y" the '+' is at 5 and the dot at 1, which leaves three letters and the code "ABC
    // ". A dot before the file part belongs to a directory and does not count. True with code 0
    // still marks the name as compound, so mmioOpenA does not try it as a host file.
    const std::size_t dot = text.rfind('.', plus);
    code = 0;
    if (dot == std::string_view::npos || dot < file || plus - dot - 1 == 0 || plus - dot - 1 > 4)
        return true;
    char letters[4] = {' ', ' ', ' ', ' '};
    for (std::size_t i = 0; i < plus - dot - 1; ++i)
        letters[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[dot + 1 + i])));
    code = mmioFOURCC(letters[0], letters[1], letters[2], letters[3]);
    return true;
}

// Carries out a message on the host file, or hands it to the installed procedure. For MMIOM_READ
// first is the buffer and second the byte count; for MMIOM_SEEK they are the offset and the
// origin.
LRESULT SendMessage(MmioFile& file, UINT message, LPARAM first, LPARAM second)
{
    if (file.host) {
        std::FILE* host = file.host;
        switch (message) {
        case MMIOM_READ: {
            std::size_t read = std::fread(reinterpret_cast<void*>(first), 1, static_cast<std::size_t>(second), host);
            // End of file gives 0 and a short read gives its byte count; -1 is kept for an error
            // that delivered nothing.
            if (read == 0 && std::ferror(host))
                return -1;
            file.info.lDiskOffset = static_cast<LONG>(std::ftell(host));
            return static_cast<LRESULT>(read);
        }
        case MMIOM_SEEK:
            if (std::fseek(host, static_cast<long>(first), static_cast<int>(second)) != 0)
                return -1;
            file.info.lDiskOffset = static_cast<LONG>(std::ftell(host));
            return file.info.lDiskOffset;
        case MMIOM_CLOSE:
            file.host = nullptr;
            return std::fclose(host) == 0 ? 0 : MMIOERR_CANNOTCLOSE;
        default:
            return -1;
        }
    }
    return file.info.pIOProc(reinterpret_cast<LPSTR>(&file.info), message, first, second);
}

bool ReadU32(HMMIO file, DWORD& value)
{
    std::uint8_t bytes[4];
    if (mmioRead(file, reinterpret_cast<HPSTR>(bytes), 4) != 4)
        return false;
    // Builds the value from little-endian bytes whatever the host's byte order: 10 00 00 00 in
    // hexadecimal is 16.
    value = DWORD(bytes[0]) | DWORD(bytes[1]) << 8 | DWORD(bytes[2]) << 16 | DWORD(bytes[3]) << 24;
    return true;
}

// The flags are tried in this order and the first one set decides. With none set, the first chunk
// read is a match.
bool Matches(const MMCKINFO& found, const MMCKINFO& wanted, UINT flags)
{
    if (flags & MMIO_FINDRIFF)
        return found.ckid == FOURCC_RIFF && found.fccType == wanted.fccType;
    if (flags & MMIO_FINDLIST)
        return found.ckid == FOURCC_LIST && found.fccType == wanted.fccType;
    if (flags & MMIO_FINDCHUNK)
        return found.ckid == wanted.ckid;
    return true;
}

} // namespace

LPMMIOPROC mmioInstallIOProcA(FOURCC code, LPMMIOPROC procedure, DWORD flags)
{
    ProcTable& table = Procedures();
    std::lock_guard lock(table.mutex);
    auto found = table.procedures.find(code);
    // Installing replaces an earlier procedure of the same code. With neither flag the call is a
    // plain lookup, and removal returns the procedure it took out.
    if (flags & MMIO_INSTALLPROC) {
        if (!procedure)
            return nullptr;
        table.procedures[code] = procedure;
        return procedure;
    }
    if (found == table.procedures.end())
        return nullptr;
    LPMMIOPROC installed = found->second;
    if (flags & MMIO_REMOVEPROC) {
        // A null procedure removes whatever is installed; a non-null one must be the installed
        // one, or the table stays as it is.
        if (procedure && procedure != installed)
            return nullptr;
        table.procedures.erase(found);
    }
    return installed;
}

HMMIO mmioOpenA(LPSTR name, LPMMIOINFO info, DWORD flags)
{
    auto fail = [info](MMRESULT error) -> HMMIO {
        if (info)
            info->wErrorRet = error;
        return nullptr;
    };
    if (!name || flags != MMIO_READ)
        return fail(MMIOERR_CANNOTOPEN);
    auto* file = new MmioFile;
    file->info.hmmio = file;
    FOURCC code = 0;
    if (CompoundCode(name, code)) {
        file->info.fccIOProc = code;
        file->info.pIOProc = FindProc(code);
        LRESULT result = file->info.pIOProc ? SendMessage(*file, MMIOM_OPEN, reinterpret_cast<LPARAM>(name), 0)
                                            : LRESULT{MMIOERR_CANNOTOPEN};
        // A procedure's non-zero answer to MMIOM_OPEN becomes the error code. The file counts as
        // never opened, so no MMIOM_CLOSE follows.
        if (result != 0) {
            delete file;
            return fail(static_cast<MMRESULT>(result));
        }
        return file;
    }
    std::string path = MapPath(name);
    file->host = path.empty() ? nullptr : OpenHostFile(path, "rb");
    if (!file->host) {
        delete file;
        return fail(MMIOERR_CANNOTOPEN);
    }
    return file;
}

LONG mmioRead(HMMIO file, HPSTR buffer, LONG count)
{
    if (!file || count < 0 || (!buffer && count > 0))
        return -1;
    if (count == 0)
        return 0;
    LRESULT result = SendMessage(*file, MMIOM_READ, reinterpret_cast<LPARAM>(buffer), count);
    // A procedure that claims more bytes than were asked for is treated as failed, so callers can
    // rely on a result between 0 and count.
    return result < 0 || result > count ? -1 : static_cast<LONG>(result);
}

LONG mmioSeek(HMMIO file, LONG offset, int origin)
{
    if (!file || (origin != SEEK_SET && origin != SEEK_CUR && origin != SEEK_END))
        return -1;
    LRESULT result = SendMessage(*file, MMIOM_SEEK, offset, origin);
    if (result < 0 || result > std::numeric_limits<LONG>::max())
        return -1;
    return static_cast<LONG>(result);
}

// Searches forward from the current position, which must be at a chunk header. Chunks that do not
// match are skipped whole, without looking inside forms or lists. On success the file stands at
// the chunk's data, or just after the type of a form or list; on failure the caller's record is
// unchanged but the position may have moved.
MMRESULT mmioDescend(HMMIO file, LPMMCKINFO chunk, const MMCKINFO* parent, UINT flags)
{
    if (!file || !chunk)
        return MMIOERR_CHUNKNOTFOUND;
    const MMCKINFO wanted = *chunk;
    // The parent's data ends its search; a parent of a form or list counts its type.
    std::uint64_t limit = std::numeric_limits<std::uint64_t>::max();
    if (parent)
        limit = std::uint64_t{parent->dwDataOffset} + parent->cksize;
    LONG position = mmioSeek(file, 0, SEEK_CUR);
    if (position < 0)
        return MMIOERR_CANNOTSEEK;
    for (;;) {
        if (std::uint64_t(position) + 8 > limit)
            return MMIOERR_CHUNKNOTFOUND;
        MMCKINFO found;
        if (!ReadU32(file, found.ckid) || !ReadU32(file, found.cksize))
            return MMIOERR_CHUNKNOTFOUND;
        std::uint64_t data = std::uint64_t(position) + 8;
        if (found.ckid == FOURCC_RIFF || found.ckid == FOURCC_LIST) {
            if (data + 4 > limit || !ReadU32(file, found.fccType))
                return MMIOERR_CHUNKNOTFOUND;
        }
        // For a form or list this is the offset of its type, not of what follows it: a form at 0
        // records 8 while the file stands at 12. The size counts from the same point, so the end
        // comes out right in mmioAscend.
        found.dwDataOffset = static_cast<DWORD>(data);
        if (Matches(found, wanted, flags)) {
            *chunk = found;
            return MMSYSERR_NOERROR;
        }
        // Past the chunk and its pad byte to the next header.
        std::uint64_t next = data + found.cksize + (found.cksize & 1);
        // A chunk with data at 20 and size 5 leads to 26. Each step moves on by at least the 8
        // header bytes, so the loop ends even over chunks of size 0.
        if (next > std::uint64_t(std::numeric_limits<LONG>::max()) || next >= limit)
            return MMIOERR_CHUNKNOTFOUND;
        position = mmioSeek(file, static_cast<LONG>(next), SEEK_SET);
        if (position < 0)
            return MMIOERR_CHUNKNOTFOUND;
    }
}

// Goes to the chunk's end, pad byte included, computed from the record alone; it does not matter
// how much of the data was read.
MMRESULT mmioAscend(HMMIO file, LPMMCKINFO chunk, UINT)
{
    if (!file || !chunk)
        return MMIOERR_CANNOTSEEK;
    std::uint64_t end = std::uint64_t{chunk->dwDataOffset} + chunk->cksize + (chunk->cksize & 1);
    if (end > std::uint64_t(std::numeric_limits<LONG>::max()))
        return MMIOERR_CANNOTSEEK;
    return mmioSeek(file, static_cast<LONG>(end), SEEK_SET) < 0 ? MMIOERR_CANNOTSEEK : MMSYSERR_NOERROR;
}

MMRESULT mmioClose(HMMIO file, UINT)
{
    if (!file)
        return MMIOERR_CANNOTCLOSE;
    LRESULT result = SendMessage(*file, MMIOM_CLOSE, 0, 0);
    // The handle is gone even when closing reports an error, so the caller must not use it or
    // close it again.
    delete file;
    return result == 0 ? MMSYSERR_NOERROR : MMIOERR_CANNOTCLOSE;
}
