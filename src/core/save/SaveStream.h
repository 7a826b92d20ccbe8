#pragma once

// Fields of a saved game on its open C stream, which the global script's array functions
// share: each field is packed by ByteWriter and unpacked by ByteReader, little-endian, and a
// text is a u32 length followed by its bytes. Every read is checked against what is left of
// the file before anything is allocated for it.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace SaveStream {

// The longest name or text value a reader takes.
constexpr std::size_t MaxText = 1u << 20;

bool WriteU8(std::FILE* file, std::uint8_t value);
bool WriteU32(std::FILE* file, std::uint32_t value);
bool WriteF32(std::FILE* file, float value);
bool WriteText(std::FILE* file, std::string_view text);
bool WriteBytes(std::FILE* file, const void* data, std::size_t size);

// Bytes from the position to the end of the file; 0 when either cannot be told.
std::size_t Left(std::FILE* file);

bool ReadU8(std::FILE* file, std::uint8_t& value);
bool ReadU32(std::FILE* file, std::uint32_t& value);
bool ReadF32(std::FILE* file, float& value);
// False for a length above MaxText or beyond the end of the file.
bool ReadText(std::FILE* file, std::string& text);
bool ReadBytes(std::FILE* file, void* data, std::size_t size);
bool Skip(std::FILE* file, std::size_t count);

} // namespace SaveStream
