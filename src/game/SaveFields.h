#pragma once

// The fields of the game's blocks in a saved game, over SaveStream: signed numbers, and texts
// whose length the reader caps, since every text of these blocks was at most a few hundred
// bytes when it was written and a longer one can only come from a damaged file.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace SaveFields {

// The longest record text, told key, header text and held-object sprite name.
constexpr std::size_t MaxText = 255;

bool WriteI32(std::FILE* file, std::int32_t value);
bool ReadI32(std::FILE* file, std::int32_t& value);
// A u32 length and that many bytes; false, with text as it was, for a length above
// maxLength or a file that ends first.
bool ReadText(std::FILE* file, std::string& text, std::size_t maxLength = MaxText);
// Whether count records of at least recordSize bytes each fit in what is left of the file.
bool CountFits(std::FILE* file, std::uint32_t count, std::size_t recordSize);
// A number read that must lie in [low, high].
bool ReadI32In(std::FILE* file, std::int32_t& value, std::int32_t low, std::int32_t high);

} // namespace SaveFields
