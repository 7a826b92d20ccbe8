#include "sound/AmbianceSoundSet.h"

#include "base/ByteReader.h"
#include "foundation/CoreLink.h"
#include "foundation/FileManager.h"

#include <cctype>

namespace {

// Count, then the name's length and five values: the least an entry takes in the file.
constexpr std::int64_t SmallestEntry = 4 + 5 * 4;

bool ReadU32(CFileManager& files, std::uint32_t fileId, std::uint32_t& value)
{
    std::uint8_t bytes[4];
    if (files.Read(fileId, bytes, sizeof bytes) != sizeof bytes)
        return false;
    value = ByteReader(bytes, sizeof bytes).U32();
    return true;
}

bool ReadEntry(CFileManager& files, std::uint32_t fileId, AmbianceEntry& entry)
{
    if (!files.ReadLengthPrefixedText(fileId, entry.name))
        return false;
    for (char& c : entry.name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::uint8_t bytes[5 * 4];
    if (files.Read(fileId, bytes, sizeof bytes) != sizeof bytes)
        return false;
    ByteReader values(bytes, sizeof bytes);
    entry.volume = values.U32();
    entry.pan = values.I32();
    entry.pitch = values.I32();
    entry.probability = values.U32();
    entry.period = values.U32();
    return true;
}

} // namespace

bool CAmbianceSoundSet::Load(std::uint32_t fileId)
{
    m_entries.clear();
    CFileManager& files = CCoreLink::Get().GetFileManager();
    std::uint32_t count = 0;
    if (!ReadU32(files, fileId, count))
        return false;
    // A count the bytes left cannot hold fails before any entry is read.
    const std::int64_t left = files.GetRemainingSize(fileId);
    if (left < 0 || static_cast<std::int64_t>(count) > left / SmallestEntry)
        return false;
    for (std::uint32_t index = 0; index < count; ++index) {
        AmbianceEntry entry;
        if (!ReadEntry(files, fileId, entry))
            return false;
        m_entries.emplace(index, std::move(entry));
    }
    return true;
}
