/*
 * Parses source lines into entries and lays entries out as the bytes of a text database. The
 * records carry lengths but no offsets, so the order of the texts after them is part of the
 * format. Both passes of the writer take their lengths from StoredLength, which keeps records and
 * texts in step.
 */
#include "strtab/StringTableWriter.h"

#include "base/ByteWriter.h"

#include <map>
#include <sstream>

namespace {

// Counts the zero byte: "abc" gives 4 and an empty text 1, while an empty voice gives 0.
std::uint32_t StoredLength(const std::string& text, bool emptyIsZero)
{
    if (text.empty() && emptyIsZero)
        return 0;
    return static_cast<std::uint32_t>(text.size() + 1);
}

void PutStored(ByteWriter& out, const std::string& text, std::uint32_t length)
{
    // Length 0 means not even the zero byte is written.
    if (length == 0)
        return;
    out.Text(text);
    out.U8(0);
}

std::string Unescaped(const std::string& field)
{
    std::string text;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // A backslash that ends the field has nothing to escape and is kept.
        if (field[i] != '\\' || i + 1 == field.size()) {
            text += field[i];
            continue;
        }
        char next = field[++i];
        // Any other escaped character stands for itself, which also turns a doubled backslash into
        // one.
        text += next == 'n' ? '\n' : next == 't' ? '\t' : next;
    }
    return text;
}

} // namespace

std::vector<std::uint8_t> WriteStringTable(const std::vector<StringTableEntry>& entries, std::uint32_t headerWord)
{
    std::vector<std::uint8_t> bytes;
    ByteWriter out(bytes);
    out.Text("STRv02.00.00");
    out.U32(headerWord);
    out.U32(static_cast<std::uint32_t>(entries.size()));
    // The last record of an id gives its texts, as the reader takes its lengths.
    std::map<std::uint32_t, const StringTableEntry*> byId;
    for (const StringTableEntry& entry : entries) {
        out.U32(entry.id);
        out.U32(StoredLength(entry.voice, true));
        out.U32(StoredLength(entry.text, false));
        out.U32(entry.extra);
        // Two entries with id 7 count as two and write two records, but leave one pair of texts.
        byId[entry.id] = &entry;
    }
    for (const auto& [id, entry] : byId) {
        PutStored(out, entry->voice, StoredLength(entry->voice, true));
        PutStored(out, entry->text, StoredLength(entry->text, false));
    }
    return bytes;
}

bool ParseStringTableSource(const std::string& source, std::vector<StringTableEntry>& entries, int& badLine)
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
        // The number must fill the whole field: for "12x" used is 2 but first is 3, so the line is
        // rejected.
        if (!good || used != first) {
            badLine = number;
            return false;
        }
        // Unescaping follows the split, so an escaped tab never separates fields. Further raw tabs
        // stay in the text.
        entry.voice = Unescaped(line.substr(first + 1, second - first - 1));
        entry.text = Unescaped(line.substr(second + 1));
        entries.push_back(std::move(entry));
    }
    return true;
}
