#pragma once

#include "foundation/BigFileCodec.h"

#include <cstdint>
#include <cstdio>
#include <memory>

// Reads one compressed archive member through the codec. It reads with positioned reads on
// the archive's descriptor, which leave its offset alone, so neither the archive stream's
// buffer and position nor other members' streams are disturbed by it. The archive
// closes its members before its stream, so the descriptor outlives every member stream.
class CBigFileMemberStream {
public:
    static constexpr std::uint32_t BlockSize = 16384;

    enum class OpenResult { Opened, OutOfMemory, Failed };

    CBigFileMemberStream();
    ~CBigFileMemberStream();
    CBigFileMemberStream(const CBigFileMemberStream&) = delete;
    CBigFileMemberStream& operator=(const CBigFileMemberStream&) = delete;

    // Opens the member whose stream starts at basePosition of the archive file, which is
    // archiveLength bytes long; reads its size word at once. Fails when the descriptor, the
    // codec or the read fails, and tells a codec or block that could not be allocated apart.
    OpenResult OpenRead(std::FILE* archiveStream, std::uint64_t basePosition, std::uint64_t archiveLength);
    // Returns the bytes not delivered (0 when the request was met) or a negative codec code.
    std::int32_t Read(void* buffer, std::uint32_t count);
    // The codec's Seek result: the new position, or a negative code.
    std::int32_t Seek(std::int32_t offset, std::int32_t origin);
    std::int32_t Tell() const;
    // The codec's Close result; the archive's descriptor stays open.
    std::int32_t Close();

private:
    static std::span<std::uint8_t> NextBlock(std::uint32_t size, void* context);
    static std::span<std::uint8_t> RewindBlock(std::uint32_t offset, void* context);
    // Whether the block read ahead holds size bytes from the read position on, or all the
    // file still holds when that is fewer.
    bool BlockHolds(std::uint32_t size) const;
    // Fills the block from the read position on, as much of it as the file holds; the bytes
    // already read ahead from there are kept, not read again.
    void FillBlock();

    std::unique_ptr<CBigFileCodec> m_codec;
    std::unique_ptr<std::uint8_t[]> m_block;
    std::uint64_t m_basePosition = 0;
    std::uint64_t m_readPosition = 0;
    std::uint64_t m_archiveLength = 0;
    std::uint64_t m_blockStart = 0;  // archive offset of the block's first byte
    std::uint32_t m_blockFilled = 0; // bytes of the block read from the archive
    int m_descriptor = -1;
};
