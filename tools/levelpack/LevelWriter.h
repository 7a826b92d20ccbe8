#pragma once

// Writes the records of level files, little-endian and field by field: texts as a 32-bit
// length and the bytes without terminator, item records as item name, class name, the
// 32-bit record size and the class record's bytes.

#include "base/ByteWriter.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace LevelPack {

void WriteText(ByteWriter& out, std::string_view text);
// The head of an item record, its record size as given (tests write sizes that lie).
void WriteItemHead(ByteWriter& out, std::string_view itemName, std::string_view className, std::uint32_t recordSize);
// A whole item record, its record size that of classRecord.
void WriteItemRecord(ByteWriter& out, std::string_view itemName, std::string_view className,
                     std::span<const std::uint8_t> classRecord);

} // namespace LevelPack
