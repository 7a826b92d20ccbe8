/*
 * Reads subtitle files into a list of timed entries and finds the text due at a given time. Load
 * fetches the bytes and passes them to Parse, which calls the virtual ParseEntry until the data
 * ends or an entry fails, so each format supplies only its own entry reader. GetText then walks
 * the list with a cursor that goes back only through Reset, Clear or a new Parse. The numbered
 * format applies the time base and looks up string ids while parsing, so both must be in place
 * before Load.
 */
#include "ui/video/SubTitleTrack.h"

#include "core/Core.h"
#include "foundation/DebugLog.h"
#include "foundation/FileManager.h"
#include "foundation/StringManager.h"

#include <cstdlib>
#include <limits>
#include <sstream>

namespace {

constexpr const char* LineBreak = "\r\n";

// One line without its line feed, and without the carriage return of a CRLF file; a line
// of a file with bare line feeds keeps its last character.
bool ReadLine(std::istream& stream, std::string& line)
{
    if (!std::getline(stream, line))
        return false;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

void Skip(std::istream& stream, std::streamsize count) { stream.ignore(count); }

} // namespace

//-- The one-line format

bool CSubTitleTrack::ParseEntry(std::istream& stream, float& start, float& end, std::string& text)
{
    // For "{1.5}{3}Bonjour|tout le monde" the skips pass "{", then "}{", then "}", leaving start
    // 1.5, end 3 and a text whose bar becomes a line feed.
    Skip(stream, 1);
    stream >> start;
    Skip(stream, 2);
    stream >> end;
    Skip(stream, 1);
    if (!stream)
        return false;
    // A last line without text or line feed still counts: its times were read.
    std::getline(stream, text);
    // Only the fail bit is cleared; the end-of-file bit stays, and Parse stops on it.
    stream.clear(stream.rdstate() & ~std::ios::failbit);
    for (char& c : text)
        if (c == '|')
            c = '\n';
    return true;
}

bool CSubTitleTrack::Load(const char* file)
{
    Clear();
    CCore* core = CCore::GetInstance();
    if (!core || !file)
        return false;
    CFileManager& files = core->GetFileManager();
    std::uint32_t id = 0;
    if (!files.Open(id, file, "rb")) {
        files.Close(id);
        return false;
    }
    const std::int64_t size = files.GetRemainingSize(id);
    std::string bytes;
    // The upper limit is what the 32-bit count passed to Read can hold.
    bool whole = size >= 0 && size <= std::numeric_limits<std::int32_t>::max();
    if (whole) {
        bytes.resize(static_cast<std::size_t>(size));
        whole = files.Read(id, bytes.data(), static_cast<std::int32_t>(size)) == size;
    }
    files.Close(id);
    if (!whole) {
        DebugLog("Error reading Subtitle file");
        return false;
    }
    // True means that the bytes were read; the track may still hold no entries.
    Parse(bytes);
    return true;
}

void CSubTitleTrack::Parse(std::string_view bytes)
{
    Clear();
    std::istringstream stream{std::string(bytes)};
    while (stream && stream.peek() != std::char_traits<char>::eof()) {
        CSubTitleEntry entry;
        if (!ParseEntry(stream, entry.start, entry.end, entry.text))
            break;
        m_entries.push_back(std::move(entry));
    }
    m_cursor = 0;
}

// The reference points into the track and is good only until the entries are cleared or parsed
// again.
const std::string& CSubTitleTrack::GetText(float time)
{
    if (m_cursor >= m_entries.size())
        return m_none;
    const CSubTitleEntry& current = m_entries[m_cursor];
    if (current.start < time && time < current.end)
        return current.text;
    // Passes the entries that ended before the time. With entries 1.5 to 3 and 4 to 6, time 3.5
    // moves the cursor to the second and returns the empty text; time 4.2 then returns the second
    // text.
    for (; m_cursor < m_entries.size(); ++m_cursor)
        if (time <= m_entries[m_cursor].end)
            return m_none;
    return m_none;
}

void CSubTitleTrack::Clear()
{
    m_entries.clear();
    m_cursor = 0;
}

//-- The numbered format

bool CLocalizedSubTitleTrack::ParseEntry(std::istream& stream, float& start, float& end, std::string& text)
{
    std::string line;
    // The first line, the block's number, is read and dropped unchecked; the second overwrites it
    // with the timing.
    if (!ReadLine(stream, line) || !ReadLine(stream, line))
        return false;
    std::istringstream timing(line);
    int h1 = 0, m1 = 0, s1 = 0, f1 = 0, h2 = 0, m2 = 0, s2 = 0, f2 = 0;
    timing >> h1;
    Skip(timing, 1);
    timing >> m1;
    Skip(timing, 1);
    timing >> s1;
    Skip(timing, 1);
    timing >> f1;
    // Passes the five characters of " --> " between the two times.
    Skip(timing, 5);
    timing >> h2;
    Skip(timing, 1);
    timing >> m2;
    Skip(timing, 1);
    timing >> s2;
    Skip(timing, 1);
    timing >> f2;
    // A field that cannot be read makes the later reads fail too, so one test covers all eight.
    if (!timing)
        return false;
    start = Seconds(h1, m1, s1, f1);
    end = Seconds(h2, m2, s2, f2);
    // The text runs to the first empty line, or to the end of the file.
    text.clear();
    while (ReadLine(stream, line) && !line.empty()) {
        if (!text.empty())
            text += LineBreak;
        text += line;
    }
    stream.clear(stream.rdstate() & ~std::ios::failbit);
    text = Localized(text);
    return true;
}

float CLocalizedSubTitleTrack::Seconds(int hours, int minutes, int seconds, int thousandths) const
{
    const float base = m_timeBase;
    // The base serves as seconds per minute and minutes per hour: 0:01:02,500 is 62.5 at base 60
    // and 162.5 at the default 100. The fraction counts thousandths, so ",5" adds 0.005.
    return static_cast<float>(hours) * base * base + static_cast<float>(minutes) * base + static_cast<float>(seconds) +
           static_cast<float>(thousandths) * 0.001f;
}

std::string CLocalizedSubTitleTrack::Localized(const std::string& text) const
{
    // Only the first character of the joined text decides, so an id replaces the whole block. The
    // number ends at the first non-digit.
    if (text.empty() || text.front() != '@')
        return text;
    const CStringManager* strings = m_strings;
    if (!strings)
        if (CCore* core = CCore::GetInstance())
            strings = &core->GetStringManager();
    const auto id = static_cast<std::uint32_t>(std::strtoul(text.c_str() + 1, nullptr, 10));
    const char* found = strings ? strings->GetString(id) : CStringManager::NoEntryText;
    return std::string(found ? found : "") + LineBreak;
}
