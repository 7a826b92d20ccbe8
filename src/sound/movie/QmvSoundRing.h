#pragma once

// The undecoded Ogg data of a movie's Vorbis sound: the frames' "OG" chunks appended as they
// come, read by vorbisfile through the four input callbacks. Reads hand out only bytes that
// were written and not read yet; a chunk that does not fit the free space grows the ring.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class QmvSoundRing {
public:
    // The most the ring grows to; a chunk beyond it is refused.
    static constexpr std::size_t MaxCapacity = std::size_t{64} << 20;

    // Empties the ring to capacity bytes and puts first in. False when it cannot be made.
    bool Reset(std::span<const std::uint8_t> first, std::size_t capacity);
    // False when the chunk would need more than MaxCapacity; the ring is then unchanged.
    bool Append(std::span<const std::uint8_t> chunk);
    std::size_t Read(std::uint8_t* out, std::size_t bytes);
    std::size_t Capacity() const { return m_bytes.size(); }
    std::size_t Filled() const { return m_filled; }
    void Free();

    // vorbisfile's input callbacks, the ring as their data source.
    static std::size_t RingRead(void* buffer, std::size_t size, std::size_t count, void* ring);
    // Not seekable: vorbisfile then reads the stream straight through.
    static int RingSeek(void* ring, std::int64_t offset, int origin);
    static int RingClose(void* ring);
    static long RingTell(void* ring);

private:
    bool Grow(std::size_t needed);

    std::vector<std::uint8_t> m_bytes;
    std::size_t m_read = 0;
    std::size_t m_filled = 0;
    // Bytes handed out since the ring was reset: where vorbisfile stands in the stream.
    std::uint64_t m_consumed = 0;
};
