#pragma once

// Reads shared by the item classes' Loaders. A read the level file cannot satisfy throws, so
// that a Loader's one catch writes its line and fails, as for a failed allocation.

#include "base/ByteReader.h"
#include "foundation/FileManager.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

// A length-prefixed text, ending at its first zero byte.
inline void ReadLoaderText(ByteReader& file, std::string& text)
{
    if (!CFileManager::ReadLengthPrefixedText(file, text))
        throw std::length_error("texte du loader");
}

// A fixed block of the record, read whole.
inline ByteReader ReadLoaderBlock(ByteReader& file, std::size_t size)
{
    ByteReader block(file.Bytes(size));
    if (file.Failed())
        throw std::length_error("bloc du loader");
    return block;
}

// count entries of at least entryBytes each must fit in what is left of the file.
inline void CheckLoaderCount(const ByteReader& file, std::uint32_t count, std::size_t entryBytes)
{
    if (count > 0 && std::uint64_t(count) * entryBytes > file.Left())
        throw std::length_error("nombre du loader");
}
