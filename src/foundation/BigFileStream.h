#pragma once

#include <array>
#include <istream>
#include <memory>
#include <streambuf>

class CBigFile;

// An input stream buffer over one archive member. Reads go to the archive in blocks, so
// extracting characters one at a time does not cost an archive call each. Seeking from
// the end follows the standard: seekoff(-n, end) lands n bytes before the end.
class CBigFileStreamBuf : public std::streambuf {
public:
    // Shares the archive, so it stays open while the stream lives, also when the file
    // manager drops it.
    explicit CBigFileStreamBuf(std::shared_ptr<CBigFile> archive);
    ~CBigFileStreamBuf() override;

    // Opens the member (binary unless mode lacks binary: a compressed member refuses
    // text); this on success, null when a member is already open or the open fails.
    CBigFileStreamBuf* open(const char* member, std::ios::openmode mode);
    bool is_open() const { return m_handle != -1; }

protected:
    int_type underflow() override;
    std::streamsize xsgetn(char_type* buffer, std::streamsize count) override;
    int_type overflow(int_type character) override;
    // Putting a character back past the block steps the member one byte back.
    int_type pbackfail(int_type character) override;
    pos_type seekoff(off_type offset, std::ios::seekdir direction, std::ios::openmode which) override;
    pos_type seekpos(pos_type position, std::ios::openmode which) override;

private:
    pos_type SeekTo(long long position);
    long long Position() const;

    std::shared_ptr<CBigFile> m_archive;
    std::int32_t m_handle = -1;
    std::array<char, 4096> m_block{};
};

// An input stream that owns its archive stream buffer.
class CBigFileStream : public std::istream {
public:
    explicit CBigFileStream(std::shared_ptr<CBigFile> archive) : std::istream(nullptr), m_buffer(std::move(archive))
    {
        rdbuf(&m_buffer);
    }
    CBigFileStreamBuf& Buffer() { return m_buffer; }

private:
    CBigFileStreamBuf m_buffer;
};
