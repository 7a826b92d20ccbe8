#pragma once

#include "base/ByteReader.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

// The context of one ".db" load: the file's bytes, read with every count and length checked
// against what is left, and the record version of the animation record being read (its key
// readers depend on it). Any read that does not fit throws "Load, invalid .db file", so
// nothing is allocated that the file cannot hold and nothing is read past its end.
class CDbReader {
public:
    explicit CDbReader(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    std::uint8_t U8() { return Checked(m_bytes.U8()); }
    std::uint16_t U16() { return Checked(m_bytes.U16()); }
    std::uint32_t U32() { return Checked(m_bytes.U32()); }
    std::int32_t I32() { return Checked(m_bytes.I32()); }
    float F32() { return Checked(m_bytes.F32()); }
    std::span<const std::uint8_t> Bytes(std::size_t count) { return Checked(m_bytes.Bytes(count)); }
    void Skip(std::size_t count)
    {
        m_bytes.Skip(count);
        Check();
    }

    // A list's element count, refused when the elements cannot fit in what is left (each
    // at least minimumSize bytes).
    std::size_t Count(std::size_t minimumSize);

    // A list of plain little-endian elements copied as one block.
    template <typename T>
    void Block(std::vector<T>& list)
    {
        static_assert(std::is_trivially_copyable_v<T> && std::endian::native == std::endian::little);
        const std::size_t count = Count(sizeof(T));
        std::span<const std::uint8_t> bytes = Bytes(count * sizeof(T));
        list.resize(count);
        if (count != 0)
            std::memcpy(list.data(), bytes.data(), bytes.size());
    }

    // A list of elements read one by one by read(reader, element), each at least
    // minimumSize bytes in the file.
    template <typename T, typename Read>
    void List(std::vector<T>& list, std::size_t minimumSize, Read read)
    {
        const std::size_t count = Count(minimumSize);
        list.assign(count, T{});
        for (T& element : list)
            read(*this, element);
    }

    std::size_t Left() const { return m_bytes.Left(); }

    // The version of the animation record being read.
    std::uint32_t animationVersion = 0;

private:
    template <typename T>
    T Checked(T value)
    {
        Check();
        return value;
    }
    void Check();

    ByteReader m_bytes;
};
