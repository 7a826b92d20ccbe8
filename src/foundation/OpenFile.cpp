/*
 * Offers one read, seek and size interface over three kinds of source: a stdio file, an archive
 * member or a span of memory. Public calls take the record's mutex and then use whichever source
 * is set, while the private helpers leave locking to their callers. Attaching a source first
 * empties the record, so two are never held at once.
 */
#include "foundation/OpenFile.h"

#include "foundation/BigFile.h"

#include <algorithm>
#include <cstring>

#include <sys/stat.h>

// Takes no lock: no other thread may still be using a record that is being destroyed.
COpenFile::~COpenFile() { CloseUnlocked(); }

void COpenFile::AttachFile(std::FILE* file)
{
    std::lock_guard lock(m_mutex);
    // The unlocked form is needed here, as std::mutex is not recursive and Close() would lock it a
    // second time.
    CloseUnlocked();
    m_file = file;
}

void COpenFile::AttachMember(std::shared_ptr<CBigFile> archive, std::int32_t handle)
{
    std::lock_guard lock(m_mutex);
    CloseUnlocked();
    m_archive = std::move(archive);
    m_handle = handle;
}

void COpenFile::AttachMemory(std::span<const std::uint8_t> bytes)
{
    std::lock_guard lock(m_mutex);
    CloseUnlocked();
    // A flag marks the memory source because an empty span is still an attached file, of length 0.
    m_inMemory = true;
    m_memory = bytes;
}

void COpenFile::Close()
{
    std::lock_guard lock(m_mutex);
    CloseUnlocked();
}

void COpenFile::CloseUnlocked()
{
    if (m_file)
        std::fclose(m_file);
    // The member is closed while m_archive still holds its reference; after the reset the archive
    // might be gone.
    if (m_archive && m_handle != -1)
        m_archive->CloseFile(m_handle);
    m_file = nullptr;
    m_archive.reset();
    m_handle = -1;
    m_inMemory = false;
    m_memory = {};
    m_memoryPosition = 0;
    m_memoryEof = false;
}

bool COpenFile::IsEmpty() const
{
    std::lock_guard lock(m_mutex);
    return !m_file && !m_archive && !m_inMemory;
}

bool COpenFile::IsLooseFile() const
{
    std::lock_guard lock(m_mutex);
    return m_file != nullptr;
}

bool COpenFile::IsMember() const
{
    std::lock_guard lock(m_mutex);
    return !m_file && m_archive;
}

std::int32_t COpenFile::GetHandle() const
{
    std::lock_guard lock(m_mutex);
    return m_handle;
}

std::uint32_t COpenFile::Read(void* buffer, std::uint32_t count)
{
    std::lock_guard lock(m_mutex);
    if (!buffer || count == 0)
        return 0;
    if (m_file)
        return std::uint32_t(std::fread(buffer, 1, count, m_file));
    if (m_inMemory)
        return ReadMemory(buffer, count);
    if (!m_archive)
        return 0;
    std::uint32_t delivered = 0;
    // Only the delivered count is used; it stays 0 if the archive does not set it.
    m_archive->ReadFile(m_handle, buffer, count, &delivered);
    return delivered;
}

std::uint32_t COpenFile::ReadMemory(void* buffer, std::uint32_t count)
{
    const auto size = static_cast<std::int64_t>(m_memory.size());
    // The position may lie past the end, which makes the difference negative, and the clamp turns
    // that into 0. With 10 bytes and a count of 5, position 8 delivers 2 and position 12 delivers
    // 0.
    const auto delivered = static_cast<std::uint32_t>(std::clamp<std::int64_t>(size - m_memoryPosition, 0, count));
    if (delivered > 0)
        std::memcpy(buffer, m_memory.data() + m_memoryPosition, delivered);
    m_memoryPosition += delivered;
    // As stdio: asking for more than is left marks the end.
    m_memoryEof = delivered < count;
    return delivered;
}

std::uint32_t COpenFile::Write(const void* buffer, std::uint32_t count)
{
    std::lock_guard lock(m_mutex);
    if (!buffer || !m_file)
        return 0;
    return std::uint32_t(std::fwrite(buffer, 1, count, m_file));
}

bool COpenFile::PutChar(int character)
{
    std::lock_guard lock(m_mutex);
    return m_file && std::fputc(character, m_file) != EOF;
}

bool COpenFile::Seek(std::int64_t offset, int origin)
{
    std::lock_guard lock(m_mutex);
    if (origin != SEEK_SET && origin != SEEK_CUR && origin != SEEK_END)
        return false;
    if (m_file)
        return fseeko(m_file, off_t(offset), origin) == 0;
    if (m_inMemory)
        return SeekMemory(offset, origin);
    // The archive takes 32-bit offsets, so wider ones are refused rather than cut. From the end,
    // -10 is passed on as 10; INT32_MIN is refused there because its negation does not fit.
    if (!m_archive || offset < INT32_MIN || offset > INT32_MAX)
        return false;
    // The archive counts a seek from the end backwards.
    if (origin == SEEK_END)
        return offset != INT32_MIN && m_archive->Seek(m_handle, std::int32_t(-offset), 2);
    return m_archive->Seek(m_handle, std::int32_t(offset), origin == SEEK_SET ? 0 : 1);
}

bool COpenFile::SeekMemory(std::int64_t offset, int origin)
{
    const std::int64_t base = origin == SEEK_SET   ? 0
                              : origin == SEEK_CUR ? m_memoryPosition
                                                   : static_cast<std::int64_t>(m_memory.size());
    // The base is never negative, so neither side of the test can overflow. A target before the
    // start is refused: from base 5, offset -5 lands on 0 and -6 fails.
    if (offset < -base || offset > INT64_MAX - base)
        return false;
    m_memoryPosition = base + offset;
    // As with stdio, a successful seek clears the end mark.
    m_memoryEof = false;
    return true;
}

std::int64_t COpenFile::Tell() const
{
    std::lock_guard lock(m_mutex);
    if (m_file)
        return std::int64_t(ftello(m_file));
    if (m_inMemory)
        return m_memoryPosition;
    if (!m_archive)
        return -1;
    return m_archive->Tell(m_handle);
}

std::int64_t COpenFile::Size() const
{
    std::lock_guard lock(m_mutex);
    if (m_file) {
        // A regular file's length is the system's: seeking to the end and back would throw the
        // read buffer away, and the next read would ask the system again.
        struct stat info {};
        if (fstat(fileno(m_file), &info) == 0 && S_ISREG(info.st_mode))
            return std::int64_t(info.st_size);
        // Other files' length is where their end lies.
        off_t position = ftello(m_file);
        // A stream that cannot seek, such as a pipe, fails here and has no length.
        if (position < 0 || fseeko(m_file, 0, SEEK_END) != 0)
            return -1;
        off_t end = ftello(m_file);
        // The caller's next read must go on from the old position, so failing to restore it counts
        // as failure even though the length is known.
        if (fseeko(m_file, position, SEEK_SET) != 0)
            return -1;
        return std::int64_t(end);
    }
    if (m_inMemory)
        return static_cast<std::int64_t>(m_memory.size());
    if (!m_archive)
        return -1;
    return m_archive->GetFileSize(m_handle);
}

bool COpenFile::Eof() const
{
    std::lock_guard lock(m_mutex);
    if (m_file)
        return std::feof(m_file) != 0;
    if (m_inMemory)
        return m_memoryEof;
    return m_archive && m_archive->Eof(m_handle) != 0;
}
