/*
 * Loads a binary text database into a map from id to text and voice name, and answers lookups from
 * it. Load reads the whole file and hands the bytes to LoadFromMemory, which expects the magic,
 * one kept word and a record count, then fixed-size records, then the strings. Parsing fills a
 * copy of the table that replaces the real one only at the end, so a failed load changes nothing.
 */
#include "foundation/StringManager.h"

#include "base/ByteReader.h"
#include "foundation/CoreLink.h"
#include "foundation/FileManager.h"

#include <climits>
#include <cstring>
#include <vector>

namespace {

constexpr char Magic[12] = {'S', 'T', 'R', 'v', '0', '2', '.', '0', '0', '.', '0', '0'};
constexpr std::uint32_t MaxStoredLength = 65536;
constexpr std::uint32_t RecordSize = 16;

// A stored text: its bytes up to the first zero byte, or all of them.
bool ReadText(ByteReader& reader, std::uint32_t storedLength, std::string& text)
{
    if (storedLength > MaxStoredLength || storedLength > reader.Left())
        return false;
    // An entry kept from an earlier load may still hold its old text here, so it has to be
    // cleared.
    if (storedLength == 0) {
        text.clear();
        return true;
    }
    std::span<const std::uint8_t> stored = reader.Bytes(storedLength);
    const char* first = reinterpret_cast<const char*>(stored.data());
    text.assign(first, ::strnlen(first, stored.size()));
    return true;
}

} // namespace

const char CStringManager::NoEntryText[1] = {'\0'};

CStringManager::~CStringManager() { Clear(); }

bool CStringManager::Load(const char* path)
{
    CFileManager& files = CCoreLink::Get().GetFileManager();
    if (!path || !*path)
        return false;
    std::uint32_t id = 0;
    if (!files.Open(id, path, "rb")) {
        files.Close(id);
        return false;
    }
    // The whole database at once: it is read to its end anyway, and no more than the
    // file holds is asked for.
    std::int64_t size = files.GetRemainingSize(id);
    std::vector<std::uint8_t> database;
    // Read takes a 32-bit size, so a larger file is refused before the cast.
    bool read = size >= 0 && size <= INT32_MAX;
    if (read) {
        database.resize(static_cast<std::size_t>(size));
        read = files.Read(id, database.data(), static_cast<std::int32_t>(size)) == size;
    }
    files.Close(id);
    return read && LoadFromMemory(database);
}

bool CStringManager::LoadFromMemory(std::span<const std::uint8_t> database)
{
    ByteReader reader(database);
    std::span<const std::uint8_t> magic = reader.Bytes(sizeof Magic);
    std::uint32_t headerWord = reader.U32();
    std::uint32_t count = reader.U32();
    // The product is formed in 64 bits: a count of 0x10000000 times 16 would wrap to 0 in 32 bits
    // and pass.
    bool good = !reader.Failed() && std::memcmp(magic.data(), Magic, sizeof Magic) == 0 &&
                static_cast<std::uint64_t>(count) * RecordSize <= reader.Left();
    if (!good)
        return false;
    // Entries already present keep their place and take their texts from this file too.
    std::map<std::uint32_t, Entry> entries = m_entries;
    for (std::uint32_t i = 0; i < count; ++i) {
        // A repeated id overwrites the lengths of its earlier record, and its strings are read
        // once.
        Entry& entry = entries[reader.U32()];
        entry.voiceLength = reader.U32();
        entry.textLength = reader.U32();
        entry.extra = reader.U32();
    }
    // The strings are taken in ascending id order, that of the map, not in record order, each
    // voice name before its text.
    for (auto& [id, entry] : entries)
        if (!ReadText(reader, entry.voiceLength, entry.voice) || !ReadText(reader, entry.textLength, entry.text))
            return false;
    m_headerWord = headerWord;
    // Destroys the strings held until now, so pointers returned earlier by GetString end here.
    m_entries = std::move(entries);
    return true;
}

const char* CStringManager::GetString(std::uint32_t id) const
{
    // Id 0 gives no text even if the table holds an entry 0, which CopyString and HasVoice would
    // find.
    if (id == 0)
        return NoEntryText;
    auto found = m_entries.find(id);
    return found == m_entries.end() ? NoEntryText : found->second.text.c_str();
}

bool CStringManager::CopyString(std::uint32_t id, std::string& text, std::string& voice) const
{
    auto found = m_entries.find(id);
    if (found == m_entries.end())
        return false;
    text = found->second.text;
    voice = found->second.voice;
    return true;
}

bool CStringManager::HasVoice(std::uint32_t id) const
{
    auto found = m_entries.find(id);
    return found != m_entries.end() && !found->second.voice.empty();
}

void CStringManager::Clear() { m_entries.clear(); }
