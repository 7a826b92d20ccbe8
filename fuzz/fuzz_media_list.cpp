// Reads the input as a profile's "Media.ini": whole lines, each read as a gallery entry. The
// lines are the input's own bytes, each followed there by its line feed, with or without one
// CR before it; an entry taken holds a known kind, file words without blanks and none longer
// than its field.
#include "game/screens/gallery/MediaEntry.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

bool IsWord(const std::string& word)
{
    return word.size() <= CMediaEntry::MaxFileName && word.find_first_of(" \t\n\r\v\f") == std::string::npos;
}

// Whether the lines, each with its end ("\n" or "\r\n"; the last may have none, or a CR
// alone), spell the whole input.
bool SpellTheInput(const std::vector<std::string>& lines, std::string_view input)
{
    for (const std::string& line : lines) {
        if (!input.starts_with(line))
            return false;
        input.remove_prefix(line.size());
        if (input.starts_with("\r\n"))
            input.remove_prefix(2);
        else if (input.starts_with('\n') || input == "\r")
            input.remove_prefix(1);
        else if (!input.empty())
            return false;
    }
    return input.empty();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<char> text(data, data + size);
    std::FILE* file = size ? fmemopen(text.data(), text.size(), "r") : nullptr;
    const std::vector<std::string> lines = ReadMediaLines(file);
    if (file)
        std::fclose(file);
    if (!SpellTheInput(lines, std::string_view(reinterpret_cast<const char*>(data), size)))
        __builtin_trap();
    for (const std::string& line : lines) {
        if (line.find('\n') != std::string::npos)
            __builtin_trap();
        CMediaEntry entry;
        if (!ParseMediaEntry(line, entry))
            continue;
        if (entry.kind < CMediaEntry::Picture || entry.kind > CMediaEntry::Bd || !IsWord(entry.mediaFile) ||
            !IsWord(entry.thumbnailFile))
            __builtin_trap();
    }
    return 0;
}
