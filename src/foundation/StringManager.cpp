#include "foundation/StringManager.h"

#include "foundation/CoreLink.h"
#include "foundation/FileManager.h"

#include <array>
#include <cstring>

namespace {

constexpr char Magic[12] = {'S', 'T', 'R', 'v', '0', '2', '.', '0', '0', '.', '0', '0'};
constexpr std::uint32_t MaxStoredLength = 65536;
constexpr std::uint32_t RecordSize = 16;

std::uint32_t Little32(const unsigned char* bytes)
{
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8
           | static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// Reads exactly what the database holds, checking every count against what is left.
class DatabaseReader {
public:
    DatabaseReader(CFileManager& files, std::uint32_t id) : m_files(files), m_id(id)
    {
        m_left = files.GetRemainingSize(id);
    }

    bool Bytes(void* buffer, std::uint32_t count)
    {
        if (m_left < 0 || count > static_cast<std::uint64_t>(m_left))
            return false;
        if (count == 0)
            return true;
        if (m_files.Read(m_id, buffer, static_cast<std::int32_t>(count)) != static_cast<std::int32_t>(count))
            return false;
        m_left -= count;
        return true;
    }

    bool Word(std::uint32_t& value)
    {
        unsigned char bytes[4];
        if (!Bytes(bytes, 4))
            return false;
        value = Little32(bytes);
        return true;
    }

    // A stored text: its bytes up to the first zero byte, or all of them.
    bool Text(std::uint32_t storedLength, std::string& text)
    {
        if (storedLength > MaxStoredLength)
            return false;
        std::string stored(storedLength, '\0');
        if (!Bytes(stored.data(), storedLength))
            return false;
        text.assign(stored.c_str(), ::strnlen(stored.c_str(), stored.size()));
        return true;
    }

    std::int64_t Left() const { return m_left; }

private:
    CFileManager& m_files;
    std::uint32_t m_id;
    std::int64_t m_left;
};

} // namespace

const char CStringManager::NoEntryText[1] = {'\0'};

CStringManager::~CStringManager()
{
    Clear();
}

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
    DatabaseReader reader(files, id);
    char magic[12];
    std::uint32_t headerWord = 0;
    std::uint32_t count = 0;
    bool good = reader.Bytes(magic, sizeof magic) && std::memcmp(magic, Magic, sizeof Magic) == 0
                && reader.Word(headerWord) && reader.Word(count)
                && static_cast<std::uint64_t>(count) * RecordSize <= static_cast<std::uint64_t>(reader.Left());
    // Entries already present keep their place and take their texts from this file too.
    std::map<std::uint32_t, Entry> entries = good ? m_entries : std::map<std::uint32_t, Entry>();
    for (std::uint32_t i = 0; good && i < count; ++i) {
        std::uint32_t recordId = 0;
        std::uint32_t voiceLength = 0;
        std::uint32_t textLength = 0;
        std::uint32_t extra = 0;
        good = reader.Word(recordId) && reader.Word(voiceLength) && reader.Word(textLength)
               && reader.Word(extra);
        Entry& entry = entries[recordId];
        entry.extra = extra;
        entry.voiceLength = voiceLength;
        entry.textLength = textLength;
    }
    for (auto it = entries.begin(); good && it != entries.end(); ++it)
        good = reader.Text(it->second.voiceLength, it->second.voice)
               && reader.Text(it->second.textLength, it->second.text);
    files.Close(id);
    if (!good)
        return false;
    m_headerWord = headerWord;
    m_entries = std::move(entries);
    return true;
}

const char* CStringManager::GetString(std::uint32_t id) const
{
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

void CStringManager::Clear()
{
    m_entries.clear();
}
