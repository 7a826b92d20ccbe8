#include "game/screens/gallery/MediaEntry.h"

#include "foundation/CaseFold.h"
#include "game/screens/viewer/CommandScanner.h"

namespace {

struct KindWord {
    const char* word;
    std::int32_t kind;
};
constexpr KindWord KindWords[] = {
    {"Picture", CMediaEntry::Picture},
    {"Video", CMediaEntry::Video},
    {"Sound", CMediaEntry::Sound},
    {"Bd", CMediaEntry::Bd},
};

} // namespace

std::int32_t MediaKindOfWord(std::string_view word)
{
    for (const KindWord& known : KindWords)
        if (CaseFold::Equal(word, known.word))
            return known.kind;
    return CMediaEntry::Picture;
}

bool ParseMediaEntry(std::string_view line, CMediaEntry& entry)
{
    std::string kind;
    CMediaEntry read;
    CCommandScanner::Scan(line, "%s %s %s %d", {&kind, &read.mediaFile, &read.thumbnailFile, &read.caption});
    if (read.mediaFile.size() > CMediaEntry::MaxFileName || read.thumbnailFile.size() > CMediaEntry::MaxFileName)
        return false;
    read.kind = MediaKindOfWord(kind);
    entry = std::move(read);
    return true;
}

std::vector<std::string> ReadMediaLines(std::FILE* file)
{
    std::vector<std::string> lines;
    if (!file)
        return lines;
    // The whole file in blocks, then split: the list is small, and a byte at a time through
    // the locked stream costs more than the parse.
    std::string text;
    char block[4096];
    for (std::size_t got; (got = std::fread(block, 1, sizeof block, file)) > 0;)
        text.append(block, got);
    std::string_view rest(text);
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        // Lists written on Windows end their lines with CR LF.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.emplace_back(line);
    }
    return lines;
}
