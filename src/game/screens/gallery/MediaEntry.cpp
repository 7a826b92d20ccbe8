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
    std::string line;
    const auto take = [&] {
        // Lists written on Windows end their lines with CR LF.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        line.clear();
    };
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
        if (c == '\n')
            take();
        else
            line += static_cast<char>(c);
    }
    // A last line without its line feed still counts.
    if (!line.empty())
        take();
    return lines;
}
