/*
 * Reads a packed archive and serves its members by handle. OpenArchive checks the header and has
 * the base class build the folder tree; OpenFile finds an entry in that tree and fills a slot of
 * m_handles with its byte range, which the read, seek and tell calls then work on. Members share
 * one stdio stream, so its position is shared state, guarded by m_section while members are used.
 * Init must come before OpenFile, because it makes the handle table. OpenArchive and CloseArchive
 * do not hold the lock across their work, so they must not overlap member operations.
 */
#include "foundation/BigFile.h"

#include "base/ByteReader.h"
#include "foundation/CaseFold.h"
#include "platform/win32/MessageBox.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include <sys/stat.h>

namespace {

// The library's own signature: "VaskBF - 2.02.0" and the byte 0x1A.
constexpr char Signature[17] = "VaskBF - 2.02.0\x1A";
constexpr std::size_t HeaderSize = 32;

bool SignatureValid(const std::uint8_t* header)
{
    // Byte 15 must be the 0x1A that closes the signature; the version text before it is left to
    // SameVersion.
    return CaseFold::Equal(std::string_view(reinterpret_cast<const char*>(header), 6), "VaskBF") && header[15] == 0x1A;
}

bool SameVersion(const std::uint8_t* header)
{
    // The name and the " - " after it take bytes 0 to 8, so the version text is bytes 9 to 14.
    return CaseFold::Equal(std::string_view(reinterpret_cast<const char*>(header) + 9, 6), "2.02.0");
}

// Splits as the C run time's path splitter does: a drive ("x:") is dropped, the folder part
// keeps its trailing separator, the rest is the file's name with its extension.
std::pair<std::string, std::string> SplitPath(std::string_view path)
{
    if (path.size() >= 2 && path[1] == ':')
        path.remove_prefix(2);
    std::size_t cut = path.find_last_of("\\/");
    // "C:\gfx\a.tga" gives "\gfx\" and "a.tga", and the leading separator makes ChangeFolder start
    // at the root. "a.tga" gives an empty folder part, which keeps the search in the current
    // folder.
    if (cut == std::string_view::npos)
        return {std::string(), std::string(path)};
    return {std::string(path.substr(0, cut + 1)), std::string(path.substr(cut + 1))};
}

} // namespace

// Holds the critical section for one scope, so that early returns leave it too. Copying is barred
// because a copy would leave the section a second time.
class CBigFile::Lock {
public:
    explicit Lock(CRITICAL_SECTION& section) : m_section(section) { EnterCriticalSection(&m_section); }
    ~Lock() { LeaveCriticalSection(&m_section); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    CRITICAL_SECTION& m_section;
};

// Slot 0 is never handed out, since 0 stands for no handle. A count of 0 is raised to 1, which
// gives a table with no usable handle.
CBigFile::CBigFile(std::uint32_t handleCount) : m_handleCount(std::max(handleCount, 1u))
{
    InitializeCriticalSection(&m_section);
}

CBigFile::~CBigFile()
{
    // The archive is closed before the section is deleted, because CloseArchive enters the section
    // through CloseFile.
    if (IsOpen())
        CloseArchive();
    DeleteCriticalSection(&m_section);
}

bool CBigFile::Init(std::uint32_t version)
{
    CBigFileBase::Init(version);
    m_handles.clear();
    m_handles.resize(m_handleCount);
    return true;
}

void CBigFile::SetProgressCallback(ProgressCallback callback, std::uint32_t period)
{
    m_progressCallback = callback;
    m_progressPeriod = std::max(period, 1u);
}

// ---------------------------------------------------------------------------------------
// The archive

bool CBigFile::OpenArchive(const char* name, std::uint32_t flags)
{
    if (!name) {
        Fail(BigFileError::BadParameter, 1);
        return false;
    }
    // Asking for the archive that is already open succeeds without reading it again, and the new
    // flags have no effect. Another name closes the current archive first.
    if (IsOpen()) {
        if (CaseFold::Equal(m_name, name))
            return true;
        CloseArchive();
    }
    // This marks the object open before the file is, so each failure below has to close it again.
    // It also clears the last error, so it must come before any Fail of this open.
    SetArchiveName(name);
    m_stream = std::fopen(name, "rb");
    if (!m_stream) {
        CBigFileBase::CloseArchive();
        Fail(BigFileError::CannotOpen, 0);
        return false;
    }
    // setvbuf is valid only before the first read or seek on the stream.
    if (flags & UnbufferedFlag)
        std::setvbuf(m_stream, nullptr, _IONBF, 0);
    m_remembered.reset();
    if (!ReadHeader()) {
        // Closed again, with no partial tree; the error code stays readable.
        CloseArchive();
        return false;
    }
    return true;
}

bool CBigFile::ReadHeader()
{
    struct stat info {};
    if (::fstat(::fileno(m_stream), &info) != 0) {
        Fail(BigFileError::SeekError, 1);
        return false;
    }
    std::uint64_t length = std::uint64_t(info.st_size);
    m_archiveLength = length;
    std::uint8_t header[HeaderSize];
    if (std::fread(header, 1, HeaderSize, m_stream) != HeaderSize || !SignatureValid(header)) {
        Fail(BigFileError::FileIo, 1);
        return false;
    }
    // A different version only brings up a message box; reading goes on after it.
    if (!SameVersion(header)) {
        char found[17] = {};
        std::memcpy(found, header, 16);
        char text[160];
        std::snprintf(text, sizeof text, "Current version : \n%15s\nBigfile version : \n%15s", Signature, found);
        MessageBoxA(nullptr, text, "BIGFILE FILE VERSION WARNING...", MB_OK);
    }
    ByteReader fields(header, HeaderSize);
    fields.Skip(16);
    // Four words follow the 16 signature bytes, at 16, 20, 24 and 28, and fill the 32-byte header.
    // m_dataBase must be set before ReadDirectory, which checks file ranges against it.
    m_folderCount = fields.U32();
    m_fileCount = fields.U32();
    m_directoryOffset = fields.U32();
    m_dataBase = fields.U32();
    if (m_directoryOffset > length || std::fseek(m_stream, long(m_directoryOffset), SEEK_SET) != 0) {
        Fail(BigFileError::SeekError, 1);
        return false;
    }
    m_progressCounter = 0;
    if (m_progressCallback)
        m_progressCallback(-1);
    // A directory that cannot be read ends the progress calls without the closing -2.
    if (!ReadDirectory(m_stream, length))
        return false;
    if (m_progressCallback)
        m_progressCallback(-2);
    return true;
}

bool CBigFile::CloseArchive()
{
    if (!IsOpen())
        return true;
    // Members go first: their records lie in the tree and compressed ones were opened on m_stream,
    // and both are given up below.
    for (std::size_t handle = 1; handle < m_handles.size(); ++handle)
        if (m_handles[handle])
            CloseFile(std::int32_t(handle));
    CloseStream();
    return CBigFileBase::CloseArchive();
}

void CBigFile::CloseStream()
{
    if (m_stream)
        std::fclose(m_stream);
    m_stream = nullptr;
    m_remembered.reset();
}

// Works on a stream of its own, so an open archive is not disturbed apart from the error fields.
// The version is not compared here.
bool CBigFile::CheckArchiveFile(const char* name)
{
    if (!name) {
        Fail(BigFileError::BadParameter, 1);
        return false;
    }
    std::FILE* file = std::fopen(name, "rb");
    if (!file) {
        Fail(BigFileError::CannotOpen, 0);
        return false;
    }
    std::uint8_t header[HeaderSize];
    bool complete = std::fread(header, 1, HeaderSize, file) == HeaderSize;
    std::fclose(file);
    if (!complete) {
        Fail(BigFileError::FileIo, 0);
        return false;
    }
    if (!SignatureValid(header)) {
        Fail(BigFileError::InvalidBigFile, 0);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// Members

CBigFile::Member* CBigFile::FindMember(std::int32_t handle)
{
    // The sign is tested before the cast, so a negative handle cannot turn into a large index. The
    // pointer returned is good until CloseFile, so callers keep the lock while they use it.
    if (handle < 1 || std::size_t(handle) >= m_handles.size() || !m_handles[std::size_t(handle)]) {
        Fail(BigFileError::BadHandle, 1);
        return nullptr;
    }
    return m_handles[std::size_t(handle)].get();
}

std::int32_t CBigFile::FreeHandle() const
{
    for (std::size_t handle = 1; handle < m_handles.size(); ++handle)
        if (!m_handles[handle])
            return std::int32_t(handle);
    return 0;
}

bool CBigFile::OpenFile(const char* path, std::int32_t* handle, std::uint32_t mode)
{
    // The error fields are shared with the other threads' member operations.
    Lock lock(m_section);
    if (!path) {
        Fail(BigFileError::BadParameter, 1);
        return false;
    }
    if (!handle) {
        Fail(BigFileError::BadParameter, 2);
        return false;
    }
    *handle = 0;
    auto [folder, file] = SplitPath(path);
    // The current folder is saved here and once more by ChangeFolder, so a lookup needs two free
    // places on the folder stack.
    if (!PushFolder())
        return false;
    const BigFileEntry* entry = nullptr;
    if (ChangeFolder(folder.c_str()))
        entry = FindEntry(file, BigFileEntry::FileFlag);
    // A missing folder, a missing file and a full handle table all end as slot 0. The folder is
    // restored before that is tested, so a failed lookup does not move the caller.
    std::int32_t slot = entry ? FreeHandle() : 0;
    PopFolder();
    if (slot == 0)
        return false;

    std::unique_ptr<Member> member(new (std::nothrow) Member);
    if (!member) {
        Fail(BigFileError::Memory, 0);
        return false;
    }
    // Points into the tree, whose entries stay in place until the archive is closed.
    member->record = &entry->file;
    member->start = std::uint64_t(m_dataBase) + entry->file.offset;
    member->position = member->start;
    member->end = member->start + entry->file.size;
    member->mode = mode;
    m_remembered.reset();
    if (entry->file.compressed) {
        if (mode == TextMode) {
            Fail(BigFileError::CompressedTextMode, 0);
            return false;
        }
        member->stream.reset(new (std::nothrow) CBigFileMemberStream);
        if (!member->stream) {
            Fail(BigFileError::Memory, 0);
            return false;
        }
        CBigFileMemberStream::OpenResult opened = member->stream->OpenRead(m_stream, member->start, m_archiveLength);
        if (opened == CBigFileMemberStream::OpenResult::OutOfMemory) {
            Fail(BigFileError::Memory, 0);
            return false;
        }
        if (opened != CBigFileMemberStream::OpenResult::Opened) {
            Fail(BigFileError::MemberStream, 0);
            return false;
        }
    }
    // The slot is filled last, so a failure above frees the member and leaves the slot empty.
    m_handles[std::size_t(slot)] = std::move(member);
    *handle = slot;
    return true;
}

bool CBigFile::ReadFile(std::int32_t handle, void* buffer, std::uint32_t size, std::uint32_t* count)
{
    Lock lock(m_section);
    if (!buffer) {
        Fail(BigFileError::BadParameter, 1);
        return false;
    }
    if (!count) {
        Fail(BigFileError::BadParameter, 2);
        return false;
    }
    *count = 0;
    Member* member = FindMember(handle);
    if (!member)
        return false;
    // The sum is 64 bits wide, so a large size cannot wrap it. With 30 bytes left, a request for
    // 100 becomes 30 and sets the flag, while a request for exactly 30 does not set it.
    if (member->position + size > member->end) {
        member->endOfFile = true;
        size = std::uint32_t(member->end - member->position);
    }
    if (member->stream)
        return ReadCompressed(*member, buffer, size, count);
    return ReadStored(*member, buffer, size, count);
}

bool CBigFile::ReadStored(Member& member, void* buffer, std::uint32_t size, std::uint32_t* count)
{
    // An empty optional differs from any position, so an unknown position leads to a seek.
    if (m_remembered != member.position) {
        if (fseeko(m_stream, off_t(member.position), SEEK_SET) != 0) {
            m_remembered.reset();
            Fail(BigFileError::SeekError, 0);
            return false;
        }
    }
    std::size_t got = 0;
    if (size == 1) {
        int c = std::fgetc(m_stream);
        if (c != EOF) {
            *static_cast<std::uint8_t*>(buffer) = std::uint8_t(c);
            got = 1;
        }
    } else if (size > 0) {
        got = std::fread(buffer, 1, size, m_stream);
    }
    // Bytes from a short read still count: they are reported and the position moves past them,
    // even though the call then fails.
    member.position += got;
    m_remembered = member.position;
    *count = std::uint32_t(got);
    if (std::ferror(m_stream) || got < size) {
        std::clearerr(m_stream);
        m_remembered.reset();
        Fail(BigFileError::FileIo, 0);
        return false;
    }
    return true;
}

// The count is what the decoder really delivered; a shortfall before the member's end means
// a damaged or truncated stream.
bool CBigFile::ReadCompressed(Member& member, void* buffer, std::uint32_t size, std::uint32_t* count)
{
    // Read gives the number of bytes still owed, or a negative value on an error. If 100 are asked
    // for and 30 are owed, 70 were delivered: the position moves by 70 and the call fails.
    std::int32_t left = size > 0 ? member.stream->Read(buffer, size) : 0;
    std::uint32_t delivered = left < 0 ? 0 : size - std::uint32_t(left);
    member.position += delivered;
    *count = delivered;
    if (left != 0) {
        Fail(BigFileError::MemberStream, 0);
        return false;
    }
    return true;
}

bool CBigFile::WriteFile(std::int32_t, const void*, std::uint32_t, std::uint32_t*) { return false; }

std::uint32_t CBigFile::GetFileSize(std::int32_t handle)
{
    Lock lock(m_section);
    Member* member = FindMember(handle);
    // An empty member and a bad handle both give 0, but only the bad handle sets the error fields.
    return member ? member->record->size : 0;
}

std::uint32_t CBigFile::Tell(std::int32_t handle)
{
    Lock lock(m_section);
    Member* member = FindMember(handle);
    return member ? std::uint32_t(member->position - member->start) : 0;
}

std::uint32_t CBigFile::Eof(std::int32_t handle)
{
    Lock lock(m_section);
    Member* member = FindMember(handle);
    return member && member->endOfFile ? 1 : 0;
}

bool CBigFile::Seek(std::int32_t handle, std::int32_t offset, std::int32_t origin)
{
    Lock lock(m_section);
    Member* member = FindMember(handle);
    if (!member)
        return false;
    std::int64_t start = std::int64_t(member->start);
    std::int64_t target = start;
    switch (origin) {
    case 0:
        target = start + offset;
        break;
    case 1:
        target = std::int64_t(member->position) + offset;
        break;
    case 2:
        // In a 100-byte member, offset 10 goes to byte 90, and a negative offset would pass the
        // end and is refused below.
        target = start + (std::int64_t(member->record->size) - offset);
        break;
    // An unknown origin keeps the target at the member's first byte.
    default:
        break;
    }
    // The end itself is a valid target; a read from there delivers nothing and sets the flag. A
    // target out of range returns false without an error code.
    if (target < start || target > std::int64_t(member->end))
        return false;
    if (member->stream) {
        // The member's own stream counts from the member's start and gets a relative offset, while
        // the archive stream takes the absolute one.
        if (member->stream->Seek(std::int32_t(target - start), 0) < 0) {
            Fail(BigFileError::MemberStream, 0);
            return false;
        }
    } else if (fseeko(m_stream, off_t(target), SEEK_SET) != 0) {
        m_remembered.reset();
        return false;
    }
    member->position = std::uint64_t(target);
    member->endOfFile = false;
    m_remembered.reset();
    return true;
}

bool CBigFile::CloseFile(std::int32_t handle)
{
    Lock lock(m_section);
    Member* member = FindMember(handle);
    if (!member)
        return false;
    if (member->stream) {
        member->stream->Close();
        m_remembered.reset();
    }
    m_handles[std::size_t(handle)].reset();
    return true;
}
