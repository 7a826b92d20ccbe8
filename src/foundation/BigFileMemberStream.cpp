#include "foundation/BigFileMemberStream.h"

#include <algorithm>
#include <cerrno>
#include <new>

#include <unistd.h>

CBigFileMemberStream::CBigFileMemberStream() = default;

CBigFileMemberStream::~CBigFileMemberStream()
{
    if (m_descriptor >= 0)
        Close();
}

CBigFileMemberStream::OpenResult CBigFileMemberStream::OpenRead(std::FILE* archiveStream, std::uint64_t basePosition)
{
    if (!archiveStream || m_descriptor >= 0)
        return OpenResult::Failed;
    m_descriptor = ::dup(::fileno(archiveStream));
    if (m_descriptor < 0)
        return OpenResult::Failed;
    m_basePosition = basePosition;
    m_readPosition = basePosition;
    m_blockFilled = 0;
    m_codec.reset(new (std::nothrow) CBigFileCodec);
    m_block.reset(new (std::nothrow) std::uint8_t[BlockSize]);
    std::int32_t created = m_codec && m_block ? m_codec->Create(CBigFileCodec::Version) : CBigFileCodec::OutOfMemory;
    if (created == CBigFileCodec::OutOfMemory) {
        Close();
        return OpenResult::OutOfMemory;
    }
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
    m_codec.reset();
    m_block.reset();
    if (m_descriptor >= 0)
        ::close(m_descriptor);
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
    const std::uint64_t offset = self->m_readPosition - self->m_blockStart;
    const auto got = std::uint32_t(std::min<std::uint64_t>(size, self->m_blockFilled - offset));
    self->m_readPosition += got;
    return {self->m_block.get() + offset, got};
}

bool CBigFileMemberStream::BlockHolds(std::uint32_t size) const
{
    return m_readPosition >= m_blockStart && m_readPosition + size <= m_blockStart + m_blockFilled;
}

void CBigFileMemberStream::FillBlock()
{
    std::uint32_t got = 0;
    while (got < BlockSize) {
        ssize_t n = ::pread(m_descriptor, m_block.get() + got, BlockSize - got, off_t(m_readPosition + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += std::uint32_t(n);
    }
    m_blockStart = m_readPosition;
    m_blockFilled = got;
}

std::span<std::uint8_t> CBigFileMemberStream::RewindBlock(std::uint32_t offset, void* context)
{
    auto* self = static_cast<CBigFileMemberStream*>(context);
    self->m_readPosition = self->m_basePosition + offset;
    return {self->m_block.get(), BlockSize};
}
