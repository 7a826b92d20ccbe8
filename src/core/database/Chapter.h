#pragma once

// A chapter of the encyclopedia and its subchapters. Cards are named by their handles in the
// database's card map.

#include <cstdint>
#include <map>
#include <vector>

struct CSubChapter {
    std::uint32_t nameId = 0;
    // In the order of their AddCard calls.
    std::vector<std::uint32_t> cards;
};

class CChapter {
public:
    explicit CChapter(std::uint32_t chapterNameId) : nameId(chapterNameId) {}
    virtual ~CChapter() = default;
    CChapter(const CChapter&) = default;
    CChapter(CChapter&&) = default;
    CChapter& operator=(const CChapter&) = default;
    CChapter& operator=(CChapter&&) = default;

    std::uint32_t nameId = 0;
    std::map<std::uint32_t, CSubChapter> subChapters;
    // In the order of their AddSubChapter calls; a handle added twice is listed twice.
    std::vector<std::uint32_t> subChapterIndex;
    std::uint32_t curSubChapter = 0;
    bool hasCurSubChapter = false;
};
