/*
 * Reads bytes in sequence from a host file, an archive member or a block of memory behind one
 * interface. Select sets the kind, Open finds the size and starts at position 0, and Read and Seek
 * check each request against that size before they touch the source. The open source is the one
 * whose pointer or handle is set, and Close clears them all.
 */
#include "sound/movie/QmvSource.h"

#include "foundation/BigFile.h"

#include <cstring>

void QmvSource::Select(Kind kind, CBigFile* archive)
{
    // Must come before the archive changes: Close gives the handle back to the archive that opened
    // it.
    Close();
    m_kind = kind;
    m_archive = archive;
}

bool QmvSource::Open(const char* name)
{
    Close();
    if (!name)
        return false;
    m_position = 0;
    if (m_kind == Memory) {
        // For this kind the name is not text but the address of a QmvMemoryMovie.
        const auto* movie = reinterpret_cast<const QmvMemoryMovie*>(name);
        if (!movie->data)
            return false;
        m_memory = movie->data;
        m_size = movie->size;
        return true;
    }
    if (m_kind == ArchiveFile) {
        if (!m_archive || !m_archive->OpenFile(name, &m_handle, CBigFile::BinaryMode)) {
            // IsOpen takes any handle but -1 for an open source.
            m_handle = -1;
            return false;
        }
        m_size = m_archive->GetFileSize(m_handle);
        return true;
    }
    m_file = std::fopen(name, "rb");
    if (!m_file)
        return false;
    // Stays -1 when the seek to the end fails, so one test below covers both failures.
    long size = -1;
    if (std::fseek(m_file, 0, SEEK_END) == 0)
        size = std::ftell(m_file);
    if (size < 0 || std::fseek(m_file, 0, SEEK_SET) != 0) {
        Close();
        return false;
    }
    m_size = static_cast<std::uint64_t>(size);
    return true;
}

bool QmvSource::IsOpen() const { return m_memory || m_file || m_handle != -1; }

bool QmvSource::Read(void* buffer, std::uint32_t size)
{
    if (!IsOpen() || size > Left())
        return false;
    // An empty frame reads nothing, into a buffer that may be null.
    if (size == 0)
        return true;
    bool whole = false;
    if (m_memory) {
        std::memcpy(buffer, m_memory + m_position, size);
        whole = true;
    } else if (m_file) {
        whole = std::fread(buffer, 1, size, m_file) == size;
    } else {
        std::uint32_t count = 0;
        whole = m_archive->ReadFile(m_handle, buffer, size, &count) && count == size;
    }
    // Only a whole read counts, so Left still includes the bytes of a failed one.
    if (whole)
        m_position += size;
    return whole;
}

bool QmvSource::Seek(std::uint32_t offset)
{
    // An offset equal to the size is allowed and leaves nothing to read.
    if (!IsOpen() || offset > m_size)
        return false;
    bool moved = true;
    if (m_file)
        moved = std::fseek(m_file, static_cast<long>(offset), SEEK_SET) == 0;
    else if (!m_memory)
        moved = m_archive->Seek(m_handle, static_cast<std::int32_t>(offset), 0);
    if (moved)
        m_position = offset;
    return moved;
}

void QmvSource::Close()
{
    if (m_file)
        std::fclose(m_file);
    if (m_handle != -1 && m_archive)
        m_archive->CloseFile(m_handle);
    m_file = nullptr;
    m_handle = -1;
    m_memory = nullptr;
    m_size = 0;
    m_position = 0;
}
