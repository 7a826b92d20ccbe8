#include "foundation/OpenFile.h"

#include "foundation/BigFile.h"

COpenFile::~COpenFile() { CloseUnlocked(); }

void COpenFile::AttachFile(std::FILE* file)
{
    std::lock_guard lock(m_mutex);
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

void COpenFile::Close()
{
    std::lock_guard lock(m_mutex);
    CloseUnlocked();
}

void COpenFile::CloseUnlocked()
{
    if (m_file)
        std::fclose(m_file);
    if (m_archive && m_handle != -1)
        m_archive->CloseFile(m_handle);
    m_file = nullptr;
    m_archive.reset();
    m_handle = -1;
}

bool COpenFile::IsEmpty() const
{
    std::lock_guard lock(m_mutex);
    return !m_file && !m_archive;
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
    if (!m_archive)
        return 0;
    std::uint32_t delivered = 0;
    m_archive->ReadFile(m_handle, buffer, count, &delivered);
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
    if (!m_archive || offset < INT32_MIN || offset > INT32_MAX)
        return false;
    // The archive counts a seek from the end backwards.
    if (origin == SEEK_END)
        return offset != INT32_MIN && m_archive->Seek(m_handle, std::int32_t(-offset), 2);
    return m_archive->Seek(m_handle, std::int32_t(offset), origin == SEEK_SET ? 0 : 1);
}

std::int64_t COpenFile::Tell() const
{
    std::lock_guard lock(m_mutex);
    if (m_file)
        return std::int64_t(ftello(m_file));
    if (!m_archive)
        return -1;
    return m_archive->Tell(m_handle);
}

std::int64_t COpenFile::Size() const
{
    std::lock_guard lock(m_mutex);
    // A text-mode file has no descriptor of its own: its length is where its end lies.
    if (m_file) {
        off_t position = ftello(m_file);
        if (position < 0 || fseeko(m_file, 0, SEEK_END) != 0)
            return -1;
        off_t end = ftello(m_file);
        if (fseeko(m_file, position, SEEK_SET) != 0)
            return -1;
        return std::int64_t(end);
    }
    if (!m_archive)
        return -1;
    return m_archive->GetFileSize(m_handle);
}

bool COpenFile::Eof() const
{
    std::lock_guard lock(m_mutex);
    if (m_file)
        return std::feof(m_file) != 0;
    return m_archive && m_archive->Eof(m_handle) != 0;
}
