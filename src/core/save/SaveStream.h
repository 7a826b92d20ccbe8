#pragma once

// Fields of a saved game on its open C stream, which every block of a save and the global
// script's array functions share: each field is packed by ByteWriter and unpacked by
// ByteReader, little-endian, and a text is a u32 length followed by its bytes. A read never
// allocates more than a few kilobytes beyond what is left of the file. The stream may be a
// file or a save held in memory.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace SaveStream {

// The longest text a record holds: descriptions, dates, and the texts of the game's blocks
// (told keys, slot texts, sprite files, journal pictures and media). Writers refuse a longer
// one, so that whatever they write reads back.
constexpr std::size_t MaxText = 255;

bool WriteU8(std::FILE* file, std::uint8_t value);
bool WriteU32(std::FILE* file, std::uint32_t value);
bool WriteI32(std::FILE* file, std::int32_t value);
bool WriteF32(std::FILE* file, float value);
bool WriteText(std::FILE* file, std::string_view text);
// False, with nothing written, for a text over MaxText.
bool WriteShortText(std::FILE* file, std::string_view text);
bool WriteBytes(std::FILE* file, const void* data, std::size_t size);

// Bytes from the position to the end of the file; 0 when either cannot be told.
std::size_t Left(std::FILE* file);

bool ReadU8(std::FILE* file, std::uint8_t& value);
bool ReadU32(std::FILE* file, std::uint32_t& value);
bool ReadI32(std::FILE* file, std::int32_t& value);
// A number that must lie in [low, high]; value stays as it was otherwise.
bool ReadI32In(std::FILE* file, std::int32_t& value, std::int32_t low, std::int32_t high);
bool ReadF32(std::FILE* file, float& value);
// False for a length beyond the end of the file; text stays as it was. Any length a writer
// gives is taken, so whatever a save holds reads back.
bool ReadText(std::FILE* file, std::string& text);
// False for a length above maxLength or beyond the end of the file; text stays as it was.
bool ReadText(std::FILE* file, std::string& text, std::size_t maxLength);
// ReadText up to MaxText, the reader of WriteShortText.
bool ReadShortText(std::FILE* file, std::string& text);
bool ReadBytes(std::FILE* file, void* data, std::size_t size);
bool Skip(std::FILE* file, std::size_t count);
// Whether count records of at least recordSize bytes each fit in what is left of the file.
bool CountFits(std::FILE* file, std::uint32_t count, std::size_t recordSize);

// The fields of a global array entry as the save-array primitives write them: the type byte,
// then a single for a number, a text for a string, nothing for a table header. How they
// follow each other is the script's; an entry ends where a byte opens no such field.
constexpr std::uint8_t ArrayNumber = 'n';
constexpr std::uint8_t ArrayString = 's';
constexpr std::uint8_t ArrayTable = 't';
// Passes over the fields of one array entry, at least one; false for none or a cut field.
bool SkipArrayFields(std::FILE* file);

} // namespace SaveStream
