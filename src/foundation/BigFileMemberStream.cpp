/*
 * Feeds one compressed archive member to the codec, which asks for stream bytes through two static
 * callbacks that get this object back as their context pointer. NextBlock serves those requests
 * from a read-ahead block covering the archive offsets from m_blockStart up to m_blockStart +
 * m_blockFilled, and RewindBlock moves the read position, an absolute archive offset. Before
 * OpenRead has created the codec, and again after Close, Read, Seek and Tell return -6.
 */
#include "foundation/BigFileMemberStream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include <unistd.h>

CBigFileMemberStream::CBigFileMemberStream() = default;

CBigFileMemberStream::~CBigFileMemberStream()
{
    if (m_descriptor >= 0)
        Close();
}

CBigFileMemberStream::OpenResult CBigFileMemberStream::OpenRead(std::FILE* archiveStream, std::uint64_t basePosition,
                                                                std::uint64_t archiveLength)
{
    if (!archiveStream || m_descriptor >= 0)
        return OpenResult::Failed;
    // The descriptor is borrowed from the archive stream. A value of 0 or more also marks this
    // object as in use, so Close resets it to -1 and does not close it.
    m_descriptor = ::fileno(archiveStream);
    if (m_descriptor < 0)
        return OpenResult::Failed;
    m_basePosition = basePosition;
    m_readPosition = basePosition;
    m_archiveLength = archiveLength;
    m_blockStart = 0;
    m_blockFilled = 0;
    m_codec.reset(new (std::nothrow) CBigFileCodec);
    m_block.reset(new (std::nothrow) std::uint8_t[BlockSize]);
    // A failed allocation here takes the codec's own out-of-memory code, so one test covers both
    // cases.
    std::int32_t created = m_codec && m_block ? m_codec->Create(CBigFileCodec::Version) : CBigFileCodec::OutOfMemory;
    if (created == CBigFileCodec::OutOfMemory) {
        Close();
        return OpenResult::OutOfMemory;
    }
    // The callbacks must be set before Open, which already fetches the size word through them.
    if (created != 0 || m_codec->SetCallbacks(&NextBlock, &RewindBlock, BlockSize, this) != 0 || m_codec->Open(1) < 0) {
        Close();
        return OpenResult::Failed;
    }
    return OpenResult::Opened;
}

std::int32_t CBigFileMemberStream::Read(void* buffer, std::uint32_t count)
{
    if (!m_codec)
        return -6;
    return m_codec->Read(buffer, count);
}

std::int32_t CBigFileMemberStream::Seek(std::int32_t offset, std::int32_t origin)
{
    if (!m_codec)
        return -6;
    return m_codec->Seek(offset, origin);
}

std::int32_t CBigFileMemberStream::Tell() const
{
    if (!m_codec)
        return -6;
    return m_codec->Tell();
}

std::int32_t CBigFileMemberStream::Close()
{
    std::int32_t result = m_codec && m_codec->IsOpen() ? m_codec->Close() : 0;
    // The codec goes first, since it may still hold a span into the block.
    m_codec.reset();
    m_block.reset();
    m_descriptor = -1;
    return result;
}

// Hands out as many of size bytes as the file still holds; none gives no block. The codec
// asks for a few bytes at a time while it serves small reads, so the block reads ahead: one
// positioned read fills it whole and the fetches that follow are served from it.
std::span<std::uint8_t> CBigFileMemberStream::NextBlock(std::uint32_t size, void* context)
{
    auto* self = static_cast<CBigFileMemberStream*>(context);
    size = std::min(size, BlockSize);
    if (!self->BlockHolds(size))
        self->FillBlock();
    // The offset is 0 after a fill and cannot pass m_blockFilled otherwise. With a full block from
    // 1000 and a read position of 1100, a request for 50 bytes is served from offset 100 without a
    // read.
    const std::uint64_t offset = self->m_readPosition - self->m_blockStart;
    const auto got = std::uint32_t(std::min<std::uint64_t>(size, self->m_blockFilled - offset));
    self->m_readPosition += got;
    return {self->m_block.get() + offset, got};
}

bool CBigFileMemberStream::BlockHolds(std::uint32_t size) const
{
    const std::uint64_t left = m_readPosition < m_archiveLength ? m_archiveLength - m_readPosition : 0;
    const std::uint64_t wanted = std::min<std::uint64_t>(size, left);
    return m_readPosition >= m_blockStart && m_readPosition + wanted <= m_blockStart + m_blockFilled;
}

void CBigFileMemberStream::FillBlock()
{
    const std::uint64_t blockEnd = m_blockStart + m_blockFilled;
    std::uint32_t got = 0;
    if (m_readPosition >= m_blockStart && m_readPosition < blockEnd) {
        got = std::uint32_t(blockEnd - m_readPosition);
        // The two ranges may overlap, hence memmove. With a full block from 0 and a read position
        // of 16380, the last 4 bytes move to the front and reading resumes at 16384.
        std::memmove(m_block.get(), m_block.get() + (m_readPosition - m_blockStart), got);
    }
    m_blockStart = m_readPosition;
    const std::uint64_t left = m_readPosition < m_archiveLength ? m_archiveLength - m_readPosition : 0;
    const auto wanted = std::uint32_t(std::min<std::uint64_t>(BlockSize, left));
    while (got < wanted) {
        ssize_t n = ::pread(m_descriptor, m_block.get() + got, wanted - got, off_t(m_readPosition + got));
        if (n < 0 && errno == EINTR)
            continue;
        // End of file or an error ends the fill with what has arrived, and NextBlock then hands
        // out fewer bytes or none.
        if (n <= 0)
            break;
        got += std::uint32_t(n);
    }
    m_blockFilled = got;
}

std::span<std::uint8_t> CBigFileMemberStream::RewindBlock(std::uint32_t offset, void* context)
{
    auto* self = static_cast<CBigFileMemberStream*>(context);
    // The block is kept, so going back to an offset it still covers costs no read.
    self->m_readPosition = self->m_basePosition + offset;
    return {self->m_block.get(), BlockSize};
}
