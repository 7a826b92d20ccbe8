/*
 * Reads and writes single fields of a save through SaveStream. Each value reader fills a local
 * first and assigns the caller's variable only on success, so a failed read leaves it as it was.
 */
#include "game/SaveFields.h"

#include "core/save/SaveStream.h"

#include <utility>

namespace SaveFields {

bool WriteI32(std::FILE* file, std::int32_t value)
{
    return SaveStream::WriteU32(file, static_cast<std::uint32_t>(value));
}

bool ReadI32(std::FILE* file, std::int32_t& value)
{
    std::uint32_t raw = 0;
    if (!SaveStream::ReadU32(file, raw))
        return false;
    value = static_cast<std::int32_t>(raw);
    return true;
}

bool ReadText(std::FILE* file, std::string& text, std::size_t maxLength)
{
    std::uint32_t length = 0;
    // The cap keeps the allocation small; a short file fails the read itself.
    if (!SaveStream::ReadU32(file, length) || length > maxLength)
        return false;
    std::string read(length, '\0');
    if (!SaveStream::ReadBytes(file, read.data(), read.size()))
        return false;
    text = std::move(read);
    return true;
}

bool CountFits(std::FILE* file, std::uint32_t count, std::size_t recordSize)
{
    // Widened to 64 bits because 0x20000000 records of 8 bytes would come to 0 in 32 bits and
    // pass.
    return std::uint64_t(count) * recordSize <= SaveStream::Left(file);
}

bool ReadI32In(std::FILE* file, std::int32_t& value, std::int32_t low, std::int32_t high)
{
    std::int32_t read = 0;
    // Both ends of the range are accepted.
    if (!ReadI32(file, read) || read < low || read > high)
        return false;
    value = read;
    return true;
}

} // namespace SaveFields
