#pragma once

// A chapter of the encyclopedia and its subchapters.

#include "core/database/Card.h"

#include <cstdint>
#include <map>
#include <vector>

struct CSubChapter {
    std::uint32_t nameId = 0;
    // Entries of the database's card map, in the order of their AddCard calls. The map keeps
    // its entries in place, and only the database's Destroy removes them, with every chapter.
    std::vector<const CCardEntry*> cards;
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
