// Reads the input as a profile's "Media.ini": whole lines, each read as a gallery entry. An
// entry taken holds a known kind, file words without blanks and none longer than its field.
#include "game/screens/gallery/MediaEntry.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

bool IsWord(const std::string& word)
{
    return word.size() <= CMediaEntry::MaxFileName && word.find_first_of(" \t\n\r\v\f") == std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<char> text(data, data + size);
    std::FILE* file = size ? fmemopen(text.data(), text.size(), "r") : nullptr;
    const std::vector<std::string> lines = ReadMediaLines(file);
    if (file)
        std::fclose(file);
    for (const std::string& line : lines) {
        if (line.find('\n') != std::string::npos || (!line.empty() && line.back() == '\r'))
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
