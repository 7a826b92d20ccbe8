#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// The standard CRC-32 (ISO-HDLC, IEEE 802.3, zlib): reflected polynomial 0xEDB88320,
// initial value all ones, final complement. A null buffer gives 0.
std::uint32_t Crc32(const void* data, std::size_t size);
inline std::uint32_t Crc32(std::string_view text) { return Crc32(text.data(), text.size()); }
