#pragma once

// One medium of the bonus gallery and the profile's media list "Media.ini" that holds them,
// one entry a line: "kind media-file thumbnail-file caption", the kind word compared in any
// capitals (Picture, Video, Sound, Bd; any other word a Picture), the caption a text id (-1
// or missing: none). The list lies in a folder the player can write: a line is taken whole,
// and a file word too long for its stored field refuses the entry rather than being cut.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

struct CMediaEntry {
    enum Kind : std::int32_t { Picture = 0, Video = 1, Sound = 2, Bd = 3 };
    static constexpr std::int32_t NoCaption = -1;
    // The longest file word an entry holds.
    static constexpr std::size_t MaxFileName = 63;

    std::int32_t kind = Picture;
    std::string mediaFile;
    std::string thumbnailFile;
    std::int32_t caption = NoCaption;

    bool operator==(const CMediaEntry&) const = default;
};

// The entry of one line; false for a line whose file word is too long.
bool ParseMediaEntry(std::string_view line, CMediaEntry& entry);
// The kind a kind word stands for.
std::int32_t MediaKindOfWord(std::string_view word);
// Every line of a text file read to its end, without its line feed and a trailing "\r".
std::vector<std::string> ReadMediaLines(std::FILE* file);
