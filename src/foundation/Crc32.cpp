/*
 * Computes a CRC-32 byte by byte through a 256-entry table built at compile time, so static
 * initialisers may call it too.
 */
#include "foundation/Crc32.h"

#include <array>

namespace {

constexpr std::array<std::uint32_t, 256> BuildTable()
{
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> Table = BuildTable();

} // namespace

std::uint32_t Crc32(const void* data, std::size_t size)
{
    if (!data)
        return 0;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::uint32_t crc = 0xFFFFFFFFu;
    // The running value's low byte picks the entry; with size 0 the loop is skipped and the result
    // is 0.
    for (std::size_t i = 0; i < size; ++i)
        crc = Table[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}
