#pragma once

// Where a line that overflows its box may end: a whitespace rule for alphabetic scripts and
// table rules for Japanese, simplified and traditional Chinese and Korean.

#include <cstdint>
#include <span>

class CTextStyle;

class CLineBreaker {
public:
    explicit CLineBreaker(const CTextStyle* style) : m_style(style) {}
    virtual ~CLineBreaker() = default;

    // p is one character past the first character that does not fit. Returns where the line
    // ends (the line holds the characters before it) and adds to skip the characters the
    // next line skips; a result at or before the line start means no break opportunity.
    virtual const char* FindBreak(const char* paragraphStart, const char* p, int* skip) = 0;

    // True when the character at position is one of the table's characters; an entry is a
    // byte, or lead * 256 + trail for a double-byte character.
    static bool StartsWithAny(const char* position, std::span<const std::uint16_t> table);

protected:
    const CTextStyle* m_style;
};

class CDefaultLineBreaker : public CLineBreaker {
public:
    using CLineBreaker::CLineBreaker;
    const char* FindBreak(const char* paragraphStart, const char* p, int* skip) override;

private:
    bool IsSpacedPunctuation(const char* start, const char* q) const;
};

// The rule of the East Asian scripts: a break between any two characters, except that
// table A characters may hang past the end, table B characters may not end a line and
// table C characters may not begin one.
class CTableLineBreaker : public CLineBreaker {
public:
    struct Tables {
        std::span<const std::uint16_t> hanging; // A
        std::span<const std::uint16_t> noEnd;   // B
        std::span<const std::uint16_t> noStart; // C
    };
    CTableLineBreaker(const CTextStyle* style, const Tables& tables) : CLineBreaker(style), m_tables(tables) {}
    const char* FindBreak(const char* paragraphStart, const char* p, int* skip) override;

private:
    Tables m_tables;
};

class CJapaneseLineBreaker : public CTableLineBreaker {
public:
    explicit CJapaneseLineBreaker(const CTextStyle* style);
};

class CSimplifiedChineseLineBreaker : public CTableLineBreaker {
public:
    explicit CSimplifiedChineseLineBreaker(const CTextStyle* style);
};

class CTraditionalChineseLineBreaker : public CTableLineBreaker {
public:
    explicit CTraditionalChineseLineBreaker(const CTextStyle* style);
};

class CKoreanLineBreaker : public CTableLineBreaker {
public:
    explicit CKoreanLineBreaker(const CTextStyle* style);
};
