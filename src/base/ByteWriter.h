#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

// Appends little-endian fields to a byte vector it borrows. Sizes known only after their
// contents are written are reserved with a placeholder and patched at their offset.
class ByteWriter {
public:
    explicit ByteWriter(std::vector<std::uint8_t>& out) : m_out(out) {}

    // Offset of the next byte written.
    std::size_t Position() const { return m_out.size(); }

    void U8(std::uint8_t value) { m_out.push_back(value); }
    void U16(std::uint16_t value) { Field(value, 2); }
    void U32(std::uint32_t value) { Field(value, 4); }
    void U64(std::uint64_t value) { Field(value, 8); }
    void I16(std::int16_t value) { U16(std::uint16_t(value)); }
    void I32(std::int32_t value) { U32(std::uint32_t(value)); }
    void F32(float value) { U32(std::bit_cast<std::uint32_t>(value)); }

    void Bytes(std::span<const std::uint8_t> bytes) { m_out.insert(m_out.end(), bytes.begin(), bytes.end()); }
    void Bytes(const void* data, std::size_t size)
    {
        Bytes(std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(data), size));
    }
    void Text(std::string_view text) { Bytes(text.data(), text.size()); }
    void Zeros(std::size_t count) { m_out.insert(m_out.end(), count, 0); }

    // Rewrites a 16- or 32-bit field already written at offset (a size or an offset known
    // only later). A field outside what was written changes nothing and returns false.
    bool PatchU16(std::size_t offset, std::uint16_t value) { return Patch(offset, value, 2); }
    bool PatchU32(std::size_t offset, std::uint32_t value) { return Patch(offset, value, 4); }

private:
    void Field(std::uint64_t value, std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i)
            m_out.push_back(std::uint8_t(value >> (8 * i)));
    }

    bool Patch(std::size_t offset, std::uint64_t value, std::size_t count)
    {
        if (offset > m_out.size() || count > m_out.size() - offset)
            return false;
        for (std::size_t i = 0; i < count; ++i)
            m_out[offset + i] = std::uint8_t(value >> (8 * i));
        return true;
    }

    std::vector<std::uint8_t>& m_out;
};
