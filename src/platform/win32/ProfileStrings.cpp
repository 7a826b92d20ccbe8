#include "platform/win32/ProfileStrings.h"

#include "platform/win32/AsciiCase.h"
#include "platform/win32/PathMapping.h"
#include "platform/win32/ReplaceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace {

//------------------------------------------------------------------------------------
// The file as lines

enum class LineKind { Blank, Comment, Section, Key, Other };

// A part of a line's text, kept as its place: a file of many lines is read again for every
// lookup, and its lines then hold no copies of their names and values.
struct Span {
    std::size_t at = 0;
    std::size_t size = 0;
};

struct Line {
    std::string text;
    LineKind kind = LineKind::Other;
    Span name; // section name or key

    std::string_view Name() const { return std::string_view(text).substr(name.at, name.size); }
};

struct ProfileFile {
    std::vector<Line> lines;
    std::string lineEnd = "\r\n";
};

std::string_view Trim(std::string_view text)
{
    std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    std::size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

Span PlaceIn(std::string_view whole, std::string_view part)
{
    if (part.empty())
        return {};
    return {static_cast<std::size_t>(part.data() - whole.data()), part.size()};
}

// A line's kind and the places of its name and value in text.
struct LineParts {
    LineKind kind = LineKind::Other;
    Span name;
    Span value;
};

LineParts ClassifyView(std::string_view text)
{
    LineParts line;
    std::string_view trimmed = Trim(text);
    if (trimmed.empty()) {
        line.kind = LineKind::Blank;
    } else if (trimmed[0] == ';') {
        line.kind = LineKind::Comment;
    } else if (trimmed[0] == '[') {
        std::size_t close = trimmed.rfind(']');
        if (close != std::string_view::npos) {
            line.kind = LineKind::Section;
            line.name = PlaceIn(text, Trim(trimmed.substr(1, close - 1)));
        }
    } else if (std::size_t equal = trimmed.find('='); equal != std::string_view::npos) {
        line.kind = LineKind::Key;
        line.name = PlaceIn(text, Trim(trimmed.substr(0, equal)));
        line.value = PlaceIn(text, Trim(trimmed.substr(equal + 1)));
    }
    return line;
}

std::string_view At(std::string_view text, Span span) { return text.substr(span.at, span.size); }

Line Classify(std::string text)
{
    const LineParts parts = ClassifyView(text);
    Line line;
    line.kind = parts.kind;
    line.name = parts.name;
    line.text = std::move(text);
    return line;
}

Line KeyLine(std::string_view key, std::string_view value)
{
    return Classify(std::string(key) + "=" + std::string(value));
}

// The file's bytes into text; false when it does not open, and an unreadable one (a folder)
// reads as empty. Every lookup reads the file again, so it is read with the system's calls
// straight into the text, sized from the file's length: a regular file's short read is its
// end, and no second read is asked for to find it.
bool ReadWhole(const std::string& hostPath, std::string& text)
{
    text.clear();
    const int descriptor = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    struct stat info;
    const bool regular = ::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode);
    // One byte more than the length, so that a file read whole is a short read.
    text.resize(regular ? static_cast<std::size_t>(info.st_size) + 1 : 4096);
    std::size_t used = 0;
    for (;;) {
        if (used == text.size())
            text.resize(text.size() * 2);
        const std::size_t wanted = text.size() - used;
        const ssize_t got = ::read(descriptor, text.data() + used, wanted);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        used += static_cast<std::size_t>(got);
        if (regular && static_cast<std::size_t>(got) < wanted)
            break;
    }
    ::close(descriptor);
    text.resize(used);
    return true;
}

// The file named by an engine path for reading: where its name as written leads when a file
// opens there, which is where MapPath would find it, and through MapPath otherwise.
std::string ReadNamed(LPCSTR fileName)
{
    std::string text;
    if (!fileName || ReadWhole(MapPathAsWritten(fileName), text))
        return text;
    ReadWhole(MapPath(fileName), text);
    return text;
}

// Lines end in LF, with or without a CR before it; in a file with no LF at all, as Windows
// reads it, a CR alone ends a line.
char LineSeparator(std::string_view text) { return text.find('\n') == std::string_view::npos ? '\r' : '\n'; }

// Calls take(line) for each line of text, without its end, until take returns false.
template <typename Take>
void ForEachLine(std::string_view text, char separator, Take take)
{
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(separator, start);
        const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
        if (end == std::string_view::npos)
            end = text.size();
        if (separator == '\n' && end > start && text[end - 1] == '\r')
            --end;
        if (!take(text.substr(start, end - start)))
            return;
        start = next;
    }
}

// A missing or unreadable file reads as an empty one.
ProfileFile Parse(const std::string& text)
{
    ProfileFile file;
    const char separator = LineSeparator(text);
    std::size_t firstEnd = text.find(separator);
    if (separator == '\r' && firstEnd != std::string::npos)
        file.lineEnd = "\r";
    else if (firstEnd != std::string::npos && (firstEnd == 0 || text[firstEnd - 1] != '\r'))
        file.lineEnd = "\n";
    // Counted by the searches the split makes anyway: a byte-by-byte count costs more than the
    // growth it saves.
    std::size_t lineCount = 1;
    for (std::size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, at + 1))
        ++lineCount;
    file.lines.reserve(lineCount);
    ForEachLine(text, separator, [&file](std::string_view line) {
        file.lines.push_back(Classify(std::string(line)));
        return true;
    });
    return file;
}

ProfileFile Load(const std::string& hostPath)
{
    std::string text;
    ReadWhole(hostPath, text);
    return Parse(text);
}

bool Save(const std::string& hostPath, const ProfileFile& file)
{
    std::string content;
    for (const Line& line : file.lines)
        content.append(line.text).append(file.lineEnd);
    return WriteFileReplacing(hostPath, [&content](std::FILE* out) {
        return std::fwrite(content.data(), 1, content.size(), out) == content.size();
    });
}

//------------------------------------------------------------------------------------
// Finding sections and keys

struct Range {
    std::size_t header; // index of the "[section]" line
    std::size_t end;    // one past the section's last line
};

std::optional<Range> FindSection(const ProfileFile& file, std::string_view section, std::size_t from = 0)
{
    for (std::size_t i = from; i < file.lines.size(); ++i) {
        if (file.lines[i].kind != LineKind::Section || !EqualsNoCase(file.lines[i].Name(), section))
            continue;
        std::size_t end = i + 1;
        while (end < file.lines.size() && file.lines[end].kind != LineKind::Section)
            ++end;
        return Range{i, end};
    }
    return std::nullopt;
}

std::optional<std::size_t> FindKey(const ProfileFile& file, const Range& range, std::string_view key)
{
    for (std::size_t i = range.header + 1; i < range.end; ++i)
        if (file.lines[i].kind == LineKind::Key && EqualsNoCase(file.lines[i].Name(), key))
            return i;
    return std::nullopt;
}

// The value of key in the first section of the name, as FindSection and FindKey find it, read
// off the text without building its lines; nothing when there is none.
std::optional<std::string_view> FindValue(std::string_view text, std::string_view section, std::string_view key)
{
    std::optional<std::string_view> value;
    bool inside = false;
    ForEachLine(text, LineSeparator(text), [&](std::string_view line) {
        const LineParts parts = ClassifyView(line);
        if (parts.kind == LineKind::Section) {
            if (inside)
                return false;
            inside = EqualsNoCase(At(line, parts.name), section);
            return true;
        }
        if (inside && parts.kind == LineKind::Key && EqualsNoCase(At(line, parts.name), key)) {
            value = At(line, parts.value);
            return false;
        }
        return true;
    });
    return value;
}

std::string Unquoted(std::string_view value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return std::string(value.substr(1, value.size() - 2));
    return std::string(value);
}

// Names once each without regard to case, in their first spelling. The folded names seen
// are kept in a set: a file of thousands of names is listed in one pass.
class UniqueNames {
public:
    void Add(std::string_view name)
    {
        if (name.empty())
            return;
        std::string folded(name);
        for (char& c : folded)
            c = FoldAscii(c);
        if (m_seen.insert(std::move(folded)).second)
            m_names.emplace_back(name);
    }
    std::vector<std::string> Take() { return std::move(m_names); }

private:
    std::vector<std::string> m_names;
    std::unordered_set<std::string> m_seen;
};

std::vector<std::string> SectionNames(const ProfileFile& file)
{
    UniqueNames names;
    for (const Line& line : file.lines)
        if (line.kind == LineKind::Section)
            names.Add(line.Name());
    return names.Take();
}

std::vector<std::string> KeyNames(const ProfileFile& file, std::string_view section)
{
    UniqueNames names;
    std::optional<Range> range = FindSection(file, section);
    if (!range)
        return {};
    for (std::size_t i = range->header + 1; i < range->end; ++i)
        if (file.lines[i].kind == LineKind::Key)
            names.Add(file.lines[i].Name());
    return names.Take();
}

//------------------------------------------------------------------------------------
// Copying out with the Windows results

DWORD CopyValue(std::string_view value, LPSTR buffer, DWORD size)
{
    if (!buffer || size == 0)
        return 0;
    std::size_t count = std::min<std::size_t>(value.size(), size - 1);
    std::memcpy(buffer, value.data(), count);
    buffer[count] = '\0';
    return static_cast<DWORD>(count);
}

// Each name and its NUL while they fit in size - 1 characters; the one that does not fit
// is cut, and the list always ends with a second NUL.
DWORD CopyList(const std::vector<std::string>& names, LPSTR buffer, DWORD size)
{
    if (!buffer || size == 0)
        return 0;
    if (size == 1) {
        buffer[0] = '\0';
        return 0;
    }
    std::size_t room = size - 1;
    std::size_t at = 0;
    for (const std::string& name : names) {
        if (name.size() + 1 > room) {
            if (room > 0) {
                std::memcpy(buffer + at, name.data(), room - 1);
                at += room - 1;
                buffer[at++] = '\0';
            }
            buffer[at] = '\0';
            return size - 2;
        }
        std::memcpy(buffer + at, name.c_str(), name.size() + 1);
        at += name.size() + 1;
        room -= name.size() + 1;
    }
    buffer[at] = '\0';
    if (at == 0 && size > 1)
        buffer[1] = '\0';
    return static_cast<DWORD>(at);
}

bool HasLineBreak(LPCSTR text) { return text && std::strpbrk(text, "\r\n") != nullptr; }

//------------------------------------------------------------------------------------
// Changing the file

// Returns true when the file changed.
// Every section of the name goes, its header and its lines, but for its comments, which stay
// where they were. One pass: a file of many such sections costs no more than its length.
bool DeleteSection(ProfileFile& file, std::string_view section)
{
    std::vector<Line> kept;
    kept.reserve(file.lines.size());
    bool inside = false;
    bool changed = false;
    for (Line& line : file.lines) {
        if (line.kind == LineKind::Section) {
            inside = EqualsNoCase(line.Name(), section);
            changed = changed || inside;
            if (inside)
                continue;
        }
        if (!inside || line.kind == LineKind::Comment)
            kept.push_back(std::move(line));
    }
    file.lines = std::move(kept);
    return changed;
}

// Every line of the key in the first section of the name.
bool DeleteKey(ProfileFile& file, std::string_view section, std::string_view key)
{
    std::optional<Range> range = FindSection(file, section);
    if (!range)
        return false;
    const auto first = file.lines.begin() + static_cast<std::ptrdiff_t>(range->header + 1);
    const auto last = file.lines.begin() + static_cast<std::ptrdiff_t>(range->end);
    const auto removed = std::remove_if(
        first, last, [key](const Line& line) { return line.kind == LineKind::Key && EqualsNoCase(line.Name(), key); });
    const bool changed = removed != last;
    file.lines.erase(removed, last);
    return changed;
}

void SetKey(ProfileFile& file, std::string_view section, std::string_view key, std::string_view value)
{
    std::optional<Range> range = FindSection(file, section);
    if (!range) {
        if (!file.lines.empty() && file.lines.back().kind != LineKind::Blank)
            file.lines.push_back(Classify(""));
        file.lines.push_back(Classify("[" + std::string(section) + "]"));
        file.lines.push_back(KeyLine(key, value));
        return;
    }
    if (std::optional<std::size_t> at = FindKey(file, *range, key)) {
        file.lines[*at] = KeyLine(file.lines[*at].Name(), value);
        return;
    }
    // After the section's last line that is not blank, so the blank line before the
    // next section stays where it was.
    std::size_t insertAt = range->end;
    while (insertAt > range->header + 1 && file.lines[insertAt - 1].kind == LineKind::Blank)
        --insertAt;
    file.lines.insert(file.lines.begin() + static_cast<std::ptrdiff_t>(insertAt), KeyLine(key, value));
}

std::string DefaultText(LPCSTR defaultValue)
{
    std::string text = defaultValue ? defaultValue : "";
    std::size_t last = text.find_last_not_of(' ');
    text.erase(last == std::string::npos ? 0 : last + 1);
    return text;
}

} // namespace

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size,
                               LPCSTR fileName)
{
    const std::string text = ReadNamed(fileName);
    if (!section)
        return CopyList(SectionNames(Parse(text)), buffer, size);
    if (!key)
        return CopyList(KeyNames(Parse(text), Trim(section)), buffer, size);
    const std::optional<std::string_view> value = FindValue(text, Trim(section), Trim(key));
    if (!value)
        return CopyValue(DefaultText(defaultValue), buffer, size);
    return CopyValue(Unquoted(*value), buffer, size);
}

BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName)
{
    if (!section || !fileName)
        return FALSE;
    if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value))
        return FALSE;
    std::string hostPath = MapPath(fileName);
    if (hostPath.empty())
        return FALSE;
    ProfileFile file = Load(hostPath);
    if (!key)
        return !DeleteSection(file, Trim(section)) || Save(hostPath, file);
    if (!value)
        return !DeleteKey(file, Trim(section), Trim(key)) || Save(hostPath, file);
    // Leading blanks of a value would be lost on reading anyway; Windows drops them here.
    std::string_view written = value;
    written.remove_prefix(std::min(written.find_first_not_of(" \t"), written.size()));
    SetKey(file, Trim(section), Trim(key), written);
    return Save(hostPath, file);
}

UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName)
{
    char text[30];
    if (GetPrivateProfileStringA(section, key, "", text, sizeof text, fileName) == 0)
        return static_cast<UINT>(defaultValue);
    const char* c = text;
    while (*c == ' ' || *c == '\t')
        ++c;
    bool negative = *c == '-';
    if (*c == '-' || *c == '+')
        ++c;
    unsigned base = 10;
    if (c[0] == '0' && (c[1] == 'x' || c[1] == 'X'))
        base = 16;
    else if (c[0] == '0' && (c[1] == 'o' || c[1] == 'O'))
        base = 8;
    else if (c[0] == '0' && (c[1] == 'b' || c[1] == 'B'))
        base = 2;
    if (base != 10)
        c += 2;
    UINT result = 0;
    for (;; ++c) {
        unsigned digit;
        if (*c >= '0' && *c <= '9')
            digit = static_cast<unsigned>(*c - '0');
        else if (*c >= 'a' && *c <= 'f')
            digit = static_cast<unsigned>(*c - 'a' + 10);
        else if (*c >= 'A' && *c <= 'F')
            digit = static_cast<unsigned>(*c - 'A' + 10);
        else
            break;
        if (digit >= base)
            break;
        result = result * base + digit;
    }
    return negative ? 0u - result : result;
}

namespace {

DefaultPrinterQuery& PrinterQuery()
{
    static DefaultPrinterQuery query = nullptr;
    return query;
}

} // namespace

void SetDefaultPrinterQuery(DefaultPrinterQuery query) { PrinterQuery() = query; }

DWORD GetProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size)
{
    const bool device = section && key && EqualsNoCase(Trim(section), "windows") && EqualsNoCase(Trim(key), "device");
    const std::string printer = device && PrinterQuery() ? PrinterQuery()() : std::string();
    if (printer.empty())
        return CopyValue(DefaultText(defaultValue), buffer, size);
    return CopyValue(printer + ",cups," + printer, buffer, size);
}
