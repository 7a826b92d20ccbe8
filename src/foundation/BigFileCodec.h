#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

// The archive's compressed-member codec: LZSS over a 1024-byte window, symbols packed into
// 32-bit little-endian words (most significant bit first), behind a signed size word
// (negative: the bytes follow unpacked). The codec pulls and pushes its stream in blocks
// through a caller's callback, so it never owns a file.
class CBigFileCodec {
public:
    // Reading: returns the next bytes of the stream, up to size of them (fewer at the end of
    // the data; empty when none could be fetched). Writing: takes the first size bytes of the
    // buffer last returned and returns the buffer to fill next (empty when there is none).
    using BlockCallback = std::span<std::uint8_t> (*)(std::uint32_t size, void* context);
    // Puts the stream back at offset from its start; returns the buffer as BlockCallback does.
    using RewindCallback = std::span<std::uint8_t> (*)(std::uint32_t offset, void* context);

    static constexpr std::int32_t Version = 10000;
    static constexpr std::int32_t OutOfMemory = -2;
    static constexpr std::uint32_t WindowSize = 1024;
    static constexpr std::uint32_t MaxMatch = 17;

    enum Mode : std::uint32_t { WritePacked = 0, ReadPacked = 1, ReadStored = 2, WriteStored = 3 };

    CBigFileCodec();
    ~CBigFileCodec();
    CBigFileCodec(const CBigFileCodec&) = delete;
    CBigFileCodec& operator=(const CBigFileCodec&) = delete;

    // Returns 0; -1 unless version is 10000; OutOfMemory when the window or the match
    // tree cannot be allocated.
    std::int32_t Create(std::int32_t version);
    // Frees the window and the match tree.
    void Free();
    // Returns 0; -7 when blockSize is below 17.
    std::int32_t SetCallbacks(BlockCallback block, RewindCallback rewind, std::uint32_t blockSize, void* context);
    // openMode 1 reads (returns the stream's unpacked size), 0 writes (returns 0).
    std::int32_t Open(std::int32_t openMode);
    // Returns the bytes not delivered (0 when the request was met), or a negative code.
    std::int32_t Read(void* buffer, std::uint32_t count);
    // Origin 0: from the start; 1: from the position; 2: offset bytes before the end.
    // Returns the new position, or a negative code.
    std::int32_t Seek(std::int32_t offset, std::int32_t origin);
    // Returns the bytes delivered (reading) or taken in (writing) so far; -6 when not open.
    std::int32_t Tell() const;
    // Returns the stream bytes produced so far, or a negative code.
    std::int32_t Write(const void* buffer, std::uint32_t count);
    // Writing: finishes the stream and returns its length in bytes (packed) or the size
    // (stored). Reading: 0.
    std::int32_t Close();

    bool IsOpen() const { return m_open; }
    std::uint32_t GetTotalSize() const { return m_totalSize; }

    // Packs the whole of source (always a packed stream) and returns the stream.
    static std::vector<std::uint8_t> EncodeBuffer(std::span<const std::uint8_t> source);
    // Unpacks a whole stream into destination, which must hold the size word's count.
    // Returns that count, or a negative code (-8: source too short, damaged or
    // destination too small).
    static std::int32_t DecodeBuffer(std::span<const std::uint8_t> source, std::span<std::uint8_t> destination);

private:
    enum class DecodeStop { RequestMet, NeedInput, EndMarker };

    std::int32_t OpenRead();
    bool Fetch(std::uint32_t outstanding);
    std::int32_t Deliver(std::uint8_t* out, std::uint32_t count);
    DecodeStop Decode(std::uint8_t*& out, std::uint32_t& count);
    template <bool Store>
    DecodeStop DecodeSymbols(std::uint8_t*& out, std::uint32_t& count);

    std::int32_t PackFirst(const std::uint8_t*& in, const std::uint8_t* end);
    std::int32_t Pack(const std::uint8_t* in, const std::uint8_t* end, bool closing);
    std::int32_t EmitSymbol();
    std::int32_t PutBits(std::uint32_t value, std::uint32_t bits);
    std::int32_t PutWord(std::uint32_t word);
    std::int32_t PutByte(std::uint8_t byte);
    std::int32_t FlushBlock();
    std::int32_t FinishPacked();
    std::int32_t FinishStream(std::int32_t sizeWord);
    void InsertNode(std::uint32_t r);
    void DeleteNode(std::uint32_t p);

    // Bit state: bits are kept at the top of a 64-bit accumulator so a field never waits on
    // a word that has not been fetched.
    std::uint64_t m_bits = 0;
    std::uint32_t m_bitCount = 0;
    std::uint32_t m_windowIndex = 1;
    std::unique_ptr<std::uint8_t[]> m_window;
    std::uint32_t m_pendingCount = 0;
    std::uint32_t m_pendingPosition = 0;
    bool m_ended = false;

    // The current block: reading, the fetched bytes not yet consumed; writing, the buffer
    // being filled.
    std::span<std::uint8_t> m_block;
    std::uint32_t m_blockUsed = 0;

    // Match search (writing).
    struct Node {
        std::uint16_t parent;
        std::uint16_t first;
        std::uint16_t second;
    };
    std::unique_ptr<Node[]> m_tree;
    std::uint32_t m_lookahead = 0;
    std::uint32_t m_insertCountdown = 0;
    std::uint32_t m_matchLength = 0;
    std::uint32_t m_matchPosition = 0;
    std::uint32_t m_produced = 0;

    Mode m_mode = WritePacked;
    BlockCallback m_blockCallback = nullptr;
    RewindCallback m_rewindCallback = nullptr;
    void* m_context = nullptr;
    bool m_open = false;
    std::uint32_t m_totalSize = 0;
    std::uint32_t m_blockSize = 0;
    std::uint32_t m_position = 0;
};

// Returns the absolute value of the stream's first word: its unpacked size, packed or
// stored; 0 for fewer than 4 bytes.
std::uint32_t GetPackedSize(std::span<const std::uint8_t> stream);
