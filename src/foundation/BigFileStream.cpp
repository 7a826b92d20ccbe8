/*
 * Lets a standard input stream read an archive member through a 4096-byte block that serves as the
 * get area. The archive keeps the file position for the handle, and that position stands just past
 * the last byte in the block, so the stream's own position is found by subtracting the unread
 * bytes. A successful seek or step back empties the get area, which makes the next read fetch from
 * the new position.
 */
#include "foundation/BigFileStream.h"

#include "foundation/BigFile.h"

#include <cstring>

CBigFileStreamBuf::CBigFileStreamBuf(std::shared_ptr<CBigFile> archive) : m_archive(std::move(archive))
{
    // Three equal pointers make an empty get area, so the first read goes to underflow.
    setg(m_block.data(), m_block.data(), m_block.data());
}

CBigFileStreamBuf::~CBigFileStreamBuf()
{
    if (m_handle != -1)
        m_archive->CloseFile(m_handle);
}

CBigFileStreamBuf* CBigFileStreamBuf::open(const char* member, std::ios::openmode mode)
{
    if (m_handle != -1 || !member)
        return nullptr;
    int handle = -1;
    std::uint32_t archiveMode = (mode & std::ios::binary) ? CBigFile::BinaryMode : CBigFile::TextMode;
    if (m_archive->OpenFile(member, &handle, archiveMode) == 0 || handle == -1)
        return nullptr;
    m_handle = handle;
    setg(m_block.data(), m_block.data(), m_block.data());
    return this;
}

CBigFileStreamBuf::int_type CBigFileStreamBuf::underflow()
{
    if (gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    if (m_handle == -1)
        return traits_type::eof();
    std::uint32_t delivered = 0;
    // Only the delivered count is looked at, so a failed read and the end of the member both give
    // end of file.
    m_archive->ReadFile(m_handle, m_block.data(), static_cast<std::uint32_t>(m_block.size()), &delivered);
    if (delivered == 0)
        return traits_type::eof();
    setg(m_block.data(), m_block.data(), m_block.data() + delivered);
    return traits_type::to_int_type(*gptr());
}

std::streamsize CBigFileStreamBuf::xsgetn(char_type* buffer, std::streamsize count)
{
    // What is left in the block goes first. With 1000 bytes unread and 5000 asked for, 1000 are
    // copied here and 4000 are read straight into the caller's buffer.
    std::streamsize done = std::min<std::streamsize>(count, egptr() - gptr());
    std::memcpy(buffer, gptr(), static_cast<std::size_t>(done));
    gbump(static_cast<int>(done));
    if (done == count || m_handle == -1)
        return done;
    // The rest in one archive read, past the block.
    std::uint32_t delivered = 0;
    m_archive->ReadFile(m_handle, buffer + done, static_cast<std::uint32_t>(count - done), &delivered);
    return done + delivered;
}

CBigFileStreamBuf::int_type CBigFileStreamBuf::overflow(int_type) { return traits_type::eof(); }

// The end of file is no character to put back; any other goes back as the member's byte.
CBigFileStreamBuf::int_type CBigFileStreamBuf::pbackfail(int_type character)
{
    if (m_handle == -1 || traits_type::eq_int_type(character, traits_type::eof()))
        return traits_type::eof();
    long long position = Position();
    // At position 0 there is nothing to step back to.
    if (position < 1 || !m_archive->Seek(m_handle, static_cast<std::int32_t>(position - 1), 0))
        return traits_type::eof();
    // The next read fetches the byte from the archive again; the character passed in is not
    // stored.
    setg(m_block.data(), m_block.data(), m_block.data());
    return character;
}

// Where the next character comes from: the archive's position less the block not yet read.
long long CBigFileStreamBuf::Position() const
{
    // With the archive at 4096 and 4000 characters unread, the position is 96.
    return static_cast<long long>(m_archive->Tell(m_handle)) - (egptr() - gptr());
}

CBigFileStreamBuf::pos_type CBigFileStreamBuf::SeekTo(long long position)
{
    // The archive's Seek takes a signed 32-bit offset, so a larger position is refused before the
    // cast could change it.
    if (m_handle == -1 || position < 0 || position > 0x7FFFFFFF)
        return pos_type(off_type(-1));
    if (!m_archive->Seek(m_handle, static_cast<std::int32_t>(position), 0))
        return pos_type(off_type(-1));
    setg(m_block.data(), m_block.data(), m_block.data());
    return pos_type(static_cast<off_type>(m_archive->Tell(m_handle)));
}

CBigFileStreamBuf::pos_type CBigFileStreamBuf::seekoff(off_type offset, std::ios::seekdir direction, std::ios::openmode)
{
    if (m_handle == -1)
        return pos_type(off_type(-1));
    long long current = Position();
    // A plain position query, as tellg makes, must not reach SeekTo, which would throw away the
    // block.
    if (direction == std::ios::cur && offset == 0)
        return pos_type(static_cast<off_type>(current));
    switch (direction) {
    case std::ios::beg:
        return SeekTo(offset);
    case std::ios::cur:
        return SeekTo(current + offset);
    case std::ios::end:
        return SeekTo(static_cast<long long>(m_archive->GetFileSize(m_handle)) + offset);
    default:
        return pos_type(off_type(-1));
    }
}

CBigFileStreamBuf::pos_type CBigFileStreamBuf::seekpos(pos_type position, std::ios::openmode which)
{
    return seekoff(off_type(position), std::ios::beg, which);
}
