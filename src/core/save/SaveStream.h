#pragma once

// Fields of a saved game on its open C stream, which the global script's array functions
// share: each field is packed by ByteWriter and unpacked by ByteReader, little-endian, and a
// text is a u32 length followed by its bytes. A read never allocates more than a few
// kilobytes beyond what is left of the file.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace SaveStream {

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
// False for a length beyond the end of the file; text stays as it was. Any length a writer
// gives is taken, so whatever a save holds reads back.
bool ReadText(std::FILE* file, std::string& text);
bool ReadBytes(std::FILE* file, void* data, std::size_t size);
bool Skip(std::FILE* file, std::size_t count);

} // namespace SaveStream
