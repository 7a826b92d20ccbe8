/*
 * Keeps a byte stream in a circular buffer that is written at one end and read at the other.
 * Append puts a chunk behind the unread bytes and calls Grow when the free space is too small;
 * Read takes bytes from the front, and the static callbacks wrap it for a C-style reader. No lock
 * is taken here, so calls from several threads need one outside.
 */
#include "sound/movie/QmvSoundRing.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

bool QmvSoundRing::Reset(std::span<const std::uint8_t> first, std::size_t capacity)
{
    m_read = 0;
    m_filled = 0;
    m_consumed = 0;
    // Raised to the first chunk's size, so the Append below fits without growing.
    capacity = std::max(capacity, first.size());
    if (capacity > MaxCapacity)
        return false;
    try {
        m_bytes.assign(capacity, 0);
    } catch (const std::bad_alloc&) {
        m_bytes = {};
        return false;
    }
    return Append(first);
}

void QmvSoundRing::Free()
{
    m_bytes = {};
    m_read = m_filled = 0;
    m_consumed = 0;
}

bool QmvSoundRing::Grow(std::size_t needed)
{
    // At least doubles, to keep regrowth rare: a 1000-byte ring holding 900 and given 300 needs
    // 1200 and gets 2000.
    const std::size_t capacity = std::min(MaxCapacity, std::max(needed, 2 * m_bytes.size()));
    if (needed > capacity)
        return false;
    // Allocated before any member changes, so a failure leaves the ring as it was.
    std::vector<std::uint8_t> bytes;
    try {
        bytes.resize(capacity);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The unread bytes move to the start of the larger ring.
    const std::size_t filled = m_filled;
    Read(bytes.data(), filled);
    // Read counted the moved bytes as handed out; without this RingTell would jump ahead.
    m_consumed -= filled;
    m_bytes = std::move(bytes);
    m_read = 0;
    m_filled = filled;
    return true;
}

bool QmvSoundRing::Append(std::span<const std::uint8_t> chunk)
{
    if (chunk.size() > m_bytes.size() - m_filled && !Grow(m_filled + chunk.size()))
        return false;
    const std::size_t capacity = m_bytes.size();
    // The max avoids a division by zero when an empty chunk meets a ring without storage.
    const std::size_t write = (m_read + m_filled) % std::max<std::size_t>(capacity, 1);
    // With capacity 10, read position 7 and 2 bytes filled, writing starts at 9: a chunk of 4 puts
    // 1 byte there and 3 at the start.
    const std::size_t first = std::min(chunk.size(), capacity - write);
    std::memcpy(m_bytes.data() + write, chunk.data(), first);
    std::memcpy(m_bytes.data(), chunk.data() + first, chunk.size() - first);
    m_filled += chunk.size();
    return true;
}

std::size_t QmvSoundRing::Read(std::uint8_t* out, std::size_t bytes)
{
    bytes = std::min(bytes, m_filled);
    if (bytes == 0)
        return 0;
    const std::size_t capacity = m_bytes.size();
    const std::size_t first = std::min(bytes, capacity - m_read);
    std::memcpy(out, m_bytes.data() + m_read, first);
    std::memcpy(out + first, m_bytes.data(), bytes - first);
    m_read = (m_read + bytes) % capacity;
    m_filled -= bytes;
    m_consumed += bytes;
    return bytes;
}

std::size_t QmvSoundRing::RingRead(void* buffer, std::size_t size, std::size_t count, void* ring)
{
    if (size == 0)
        return 0;
    auto* self = static_cast<QmvSoundRing*>(ring);
    // Whole items only: what is left of one stays for the next read.
    const std::size_t items = std::min(count, self->m_filled / size);
    self->Read(static_cast<std::uint8_t*>(buffer), items * size);
    return items;
}

int QmvSoundRing::RingSeek(void*, std::int64_t, int) { return -1; }

int QmvSoundRing::RingClose(void* ring)
{
    auto* self = static_cast<QmvSoundRing*>(ring);
    // Only the count restarts; unread bytes stay in the ring.
    self->m_consumed = 0;
    return 1;
}

long QmvSoundRing::RingTell(void* ring)
{
    auto* self = static_cast<QmvSoundRing*>(ring);
    // Capped, since long has 32 bits on Windows and the count has 64.
    return static_cast<long>(std::min<std::uint64_t>(self->m_consumed, LONG_MAX));
}
