#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

// Reads little-endian fields from a byte span, one after another. Every read is checked
// against what is left: a read that does not fit reads nothing, returns zero (or an empty
// span or text) and sets a failure flag that stays set, so a parser can read a whole record
// and test Failed() once. Counts that come from the data are checked against Left() before
// the caller allocates anything for them. Borrows the bytes: they must outlive the reader.
class ByteReader {
public:
    ByteReader() = default;
    explicit ByteReader(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}
    ByteReader(const void* data, std::size_t size) : m_bytes(static_cast<const std::uint8_t*>(data), size) {}

    // Whether any read so far did not fit.
    bool Failed() const { return m_failed; }
    // Bytes not yet read.
    std::size_t Left() const { return m_bytes.size() - m_position; }
    // Offset of the next read from the start of the span.
    std::size_t Position() const { return m_position; }
    std::size_t Size() const { return m_bytes.size(); }

    std::uint8_t U8() { return std::uint8_t(Field(1)); }
    std::uint16_t U16() { return std::uint16_t(Field(2)); }
    std::uint32_t U32() { return std::uint32_t(Field(4)); }
    std::uint64_t U64() { return Field(8); }
    std::int16_t I16() { return std::int16_t(U16()); }
    std::int32_t I32() { return std::int32_t(U32()); }
    float F32() { return std::bit_cast<float>(U32()); }

    // The next count bytes, or an empty span (and the failure flag) when fewer are left.
    std::span<const std::uint8_t> Bytes(std::size_t count)
    {
        if (!Fits(count))
            return {};
        std::span<const std::uint8_t> out = m_bytes.subspan(m_position, count);
        m_position += count;
        return out;
    }

    // Copies the next count bytes to out; on failure out is left as it was.
    bool Copy(void* out, std::size_t count)
    {
        std::span<const std::uint8_t> bytes = Bytes(count);
        if (bytes.size() != count)
            return false;
        if (count != 0)
            std::memcpy(out, bytes.data(), count);
        return true;
    }

    // The next count bytes as text, kept as they stand (embedded zeros included).
    std::string Text(std::size_t count)
    {
        std::span<const std::uint8_t> bytes = Bytes(count);
        return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }

    bool Skip(std::size_t count)
    {
        if (!Fits(count))
            return false;
        m_position += count;
        return true;
    }

    // Moves the next read to an offset from the start; past the end fails.
    bool Seek(std::size_t offset)
    {
        if (offset > m_bytes.size())
            return Fail();
        m_position = offset;
        return true;
    }

private:
    bool Fits(std::size_t count)
    {
        if (m_failed || count > Left())
            return Fail();
        return true;
    }

    bool Fail()
    {
        m_failed = true;
        return false;
    }

    std::uint64_t Field(std::size_t count)
    {
        if (!Fits(count))
            return 0;
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < count; ++i)
            value |= std::uint64_t(m_bytes[m_position + i]) << (8 * i);
        m_position += count;
        return value;
    }

    std::span<const std::uint8_t> m_bytes;
    std::size_t m_position = 0;
    bool m_failed = false;
};
