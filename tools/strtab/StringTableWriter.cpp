#include "strtab/StringTableWriter.h"

#include <map>
#include <sstream>

namespace {

void PutWord(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

std::uint32_t StoredLength(const std::string& text, bool emptyIsZero)
{
    if (text.empty() && emptyIsZero)
        return 0;
    return static_cast<std::uint32_t>(text.size() + 1);
}

void PutStored(std::vector<std::uint8_t>& out, const std::string& text, std::uint32_t length)
{
    if (length == 0)
        return;
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

std::string Unescaped(const std::string& field)
{
    std::string text;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\' || i + 1 == field.size()) {
            text += field[i];
            continue;
        }
        char next = field[++i];
        text += next == 'n' ? '\n' : next == 't' ? '\t' : next;
    }
    return text;
}

} // namespace

std::vector<std::uint8_t> WriteStringTable(const std::vector<StringTableEntry>& entries,
                                           std::uint32_t headerWord)
{
    std::vector<std::uint8_t> out;
    const std::string magic = "STRv02.00.00";
    out.insert(out.end(), magic.begin(), magic.end());
    PutWord(out, headerWord);
    PutWord(out, static_cast<std::uint32_t>(entries.size()));
    // The last record of an id gives its texts, as the reader takes its lengths.
    std::map<std::uint32_t, const StringTableEntry*> byId;
    for (const StringTableEntry& entry : entries) {
        PutWord(out, entry.id);
        PutWord(out, StoredLength(entry.voice, true));
        PutWord(out, StoredLength(entry.text, false));
        PutWord(out, entry.extra);
        byId[entry.id] = &entry;
    }
    for (const auto& [id, entry] : byId) {
        PutStored(out, entry->voice, StoredLength(entry->voice, true));
        PutStored(out, entry->text, StoredLength(entry->text, false));
    }
    return out;
}

bool ParseStringTableSource(const std::string& source, std::vector<StringTableEntry>& entries,
                            int& badLine)
{
    std::istringstream in(source);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        std::size_t first = line.find('\t');
        std::size_t second = first == std::string::npos ? first : line.find('\t', first + 1);
        StringTableEntry entry;
        std::size_t used = 0;
        bool good = second != std::string::npos && first > 0;
        if (good) {
            try {
                entry.id = static_cast<std::uint32_t>(std::stoul(line.substr(0, first), &used));
            } catch (const std::exception&) {
                good = false;
            }
        }
        if (!good || used != first) {
            badLine = number;
            return false;
        }
        entry.voice = Unescaped(line.substr(first + 1, second - first - 1));
        entry.text = Unescaped(line.substr(second + 1));
        entries.push_back(std::move(entry));
    }
    return true;
}
