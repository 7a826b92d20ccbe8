/*
 * Picks the end of an overflowing line by stepping back from the first character that does not
 * fit, in whole characters of one or two bytes. The whitespace rule looks for a run of break or
 * tab characters and counts it into skip; the table rule may break between any two characters and
 * moves the break only where a neighbour is in one of its tables. Both search back to the start
 * they are given, which may lie before the current line, so the caller compares the result with
 * its own line start.
 */
#include "display/text/LineBreaker.h"

#include "display/text/TextStyle.h"
#include "platform/gdi/CodePage.h"

#include <algorithm>
#include <cstring>

namespace {

// ---- Tables, in the code page of each script ---------------------------------------------

// Japanese, code page 932.
constexpr std::uint16_t JapaneseA[] = {0x2C, 0x2E, 0xA1, 0xA4, 0x8141, 0x8142, 0x8143, 0x8144};
constexpr std::uint16_t JapaneseB[] = {0x24,   0x28,   0x5B,   0x5C,   0x7B,   0xA2,   0x8165, 0x8167, 0x8169, 0x816B,
                                       0x816D, 0x816F, 0x8171, 0x8173, 0x8175, 0x8177, 0x8179, 0x818F, 0x8190, 0x8192};
// Every JapaneseA entry is here as well: a mark that fits inside the line does not hang, but the
// walk back in FindBreak must still pass over it, or it could begin the next line.
constexpr std::uint16_t JapaneseC[] = {
    0x21,   0x25,   0x29,   0x2C,   0x2E,   0x3F,   0x5D,   0x7D,   0xA1,   0xA3,   0xA4,   0xA5,   0xA7,   0xA8,
    0xA9,   0xAA,   0xAB,   0xAC,   0xAD,   0xAE,   0xAF,   0xB0,   0xDE,   0xDF,   0x8141, 0x8142, 0x8143, 0x8144,
    0x8145, 0x8146, 0x8147, 0x8148, 0x8149, 0x814A, 0x814B, 0x8152, 0x8153, 0x8154, 0x8155, 0x8158, 0x815B, 0x8166,
    0x8168, 0x816A, 0x816C, 0x816E, 0x8170, 0x8172, 0x8174, 0x8176, 0x8178, 0x817A, 0x818B, 0x818C, 0x818D, 0x818E,
    0x8191, 0x8193, 0x81F1, 0x829F, 0x82A1, 0x82A3, 0x82A5, 0x82A7, 0x82C1, 0x82E1, 0x82E3, 0x82E5, 0x82EC, 0x8340,
    0x8342, 0x8344, 0x8346, 0x8348, 0x8362, 0x8383, 0x8385, 0x8387, 0x838E, 0x8395, 0x8396};

// Simplified Chinese, GB2312.
constexpr std::uint16_t SimplifiedA[] = {0x21, 0x29, 0x2C, 0x2E, 0x3A, 0x3B, 0x3F, 0x5D, 0x7D};
constexpr std::uint16_t SimplifiedB[] = {0x28,   0x5B,   0x7B,   0xA1AE, 0xA1B0, 0xA1B2, 0xA1B4, 0xA1B6, 0xA1B8,
                                         0xA1BA, 0xA1BC, 0xA1BE, 0xA3A8, 0xA3AE, 0xA3B0, 0xA3B1, 0xA3B2, 0xA3B3,
                                         0xA3B4, 0xA3B5, 0xA3B6, 0xA3B7, 0xA3B8, 0xA3B9, 0xA3DB, 0xA3FB};
constexpr std::uint16_t SimplifiedC[] = {0x21,   0x29,   0x2C,   0x2E,   0x3A,   0x3B,   0x3F,   0x5D,   0x7D,
                                         0xA1A2, 0xA1A3, 0xA1A4, 0xA1A5, 0xA1A6, 0xA1A7, 0xA1A8, 0xA1A9, 0xA1AA,
                                         0xA1AB, 0xA1AC, 0xA1AD, 0xA1AF, 0xA1B1, 0xA1B3, 0xA1B5, 0xA1B7, 0xA1B9,
                                         0xA1BB, 0xA1BD, 0xA1BF, 0xA1C3, 0xA3A1, 0xA3A2, 0xA3A7, 0xA3A9, 0xA3AC,
                                         0xA3AE, 0xA3BA, 0xA3BB, 0xA3BF, 0xA3DD, 0xA3E0, 0xA3FC, 0xA3FD};

// Traditional Chinese, code page 950.
constexpr std::uint16_t TraditionalA[] = {0x21, 0x29, 0x2C, 0x2E, 0x3A, 0x3B, 0x3F, 0x5D, 0x7D};
constexpr std::uint16_t TraditionalB[] = {0x28,   0x5B,   0x7B,   0xA15D, 0xA15F, 0xA161, 0xA163, 0xA165, 0xA167,
                                          0xA169, 0xA16B, 0xA16D, 0xA16F, 0xA171, 0xA173, 0xA175, 0xA177, 0xA179,
                                          0xA17B, 0xA17D, 0xA1A1, 0xA1A3, 0xA1A5, 0xA1A7, 0xA1A9, 0xA1AB};
constexpr std::uint16_t TraditionalC[] = {
    0x21,   0x29,   0x2C,   0x2E,   0x3A,   0x3B,   0x3F,   0x5D,   0x7D,   0xA141, 0xA142, 0xA143,
    0xA144, 0xA145, 0xA146, 0xA147, 0xA148, 0xA149, 0xA14A, 0xA14B, 0xA14C, 0xA14D, 0xA14E, 0xA14F,
    0xA150, 0xA151, 0xA152, 0xA153, 0xA154, 0xA155, 0xA156, 0xA157, 0xA158, 0xA159, 0xA15A, 0xA15B,
    0xA15C, 0xA15E, 0xA160, 0xA162, 0xA164, 0xA166, 0xA168, 0xA16A, 0xA16C, 0xA16E, 0xA170, 0xA172,
    0xA174, 0xA176, 0xA178, 0xA17A, 0xA17C, 0xA17E, 0xA1A2, 0xA1A4, 0xA1A6, 0xA1A8, 0xA1AA, 0xA1AC};

// Korean, code page 949 (no hanging characters).
constexpr std::uint16_t KoreanB[] = {0x28,   0x5B,   0x5C,   0x7B,   0xA1AE, 0xA1B0, 0xA1B2, 0xA1B4, 0xA1B6,
                                     0xA1B8, 0xA1BA, 0xA1BC, 0xA3A4, 0xA3A8, 0xA3DB, 0xA3DC, 0xA3FB};
constexpr std::uint16_t KoreanC[] = {0x21,   0x25,   0x29,   0x2C,   0x2E,   0x3A,   0x3B,   0x3F,   0x5D,
                                     0x7D,   0xA1A2, 0xA1AF, 0xA1B1, 0xA1B3, 0xA1B5, 0xA1B7, 0xA1B9, 0xA1BB,
                                     0xA1BD, 0xA1C6, 0xA1C7, 0xA1C8, 0xA1C9, 0xA1CB, 0xA3A1, 0xA3A5, 0xA3A9,
                                     0xA3AC, 0xA3AE, 0xA3BA, 0xA3BB, 0xA3BF, 0xA3DC, 0xA3DD, 0xA3FD};

unsigned CodeAt(const char* position)
{
    const char* next = MbNext(position);
    // Plain char may be signed, so without the casts a lead byte of 0x81 would turn negative and
    // match no entry. The bytes 0x81 0x41 give 0x8141.
    auto first = static_cast<unsigned char>(position[0]);
    if (next - position == 2)
        return first << 8 | static_cast<unsigned char>(position[1]);
    return first;
}

} // namespace

bool CLineBreaker::StartsWithAny(const char* position, std::span<const std::uint16_t> table)
{
    if (!position || *position == '\0')
        return false;
    // No entry is a letter, so comparing codes is comparing without regard to case.
    const unsigned code = CodeAt(position);
    return std::find(table.begin(), table.end(), code) != table.end();
}

// ---- Whitespace rule --------------------------------------------------------------------

// True when the punctuation "?", "!" or ":" follows q after break characters and is itself
// preceded by a break character: a spaced punctuation mark that must not begin a line.
bool CDefaultLineBreaker::IsSpacedPunctuation(const char* start, const char* q) const
{
    const char breakChar = m_style->breakChar;
    const char* r = q;
    while (*r == breakChar)
        r = MbNext(r);
    // strchr also finds the terminator of its own string, so '\0' is ruled out first; otherwise
    // the end of the text would count as punctuation.
    if (*r == '\0' || !std::strchr("?!:", *r))
        return false;
    if (r != q)
        return true;
    // No break character was passed, so q is itself the mark and the character just before it
    // decides.
    const char* before = MbPrev(start, q);
    return before && *before == breakChar;
}

const char* CDefaultLineBreaker::FindBreak(const char* start, const char* p, int* skip)
{
    const char breakChar = m_style->breakChar;
    const char tabChar = m_style->tabChar;
    // p lies one past the first character that does not fit, so q is that character. With "ab cd"
    // and p after c, q steps from c to the space, skip becomes 1 and the result is the position
    // after b: the line is "ab" and the next begins at c.
    const char* q = MbPrev(start, p);
    if (!q)
        return start;
    // A break just before a spaced mark is passed over without counting it in skip, and an earlier
    // one is sought. In "Hi you ?" with the mark overflowing, the space before it is rejected and
    // the line ends after "Hi".
    bool spaced = IsSpacedPunctuation(start, q);
    for (;;) {
        if (q == start)
            return q;
        if (*q == breakChar || *q == tabChar) {
            while (q != start && (*q == breakChar || *q == tabChar)) {
                if (!spaced)
                    ++*skip;
                q = MbPrev(start, q);
            }
            if (!spaced)
                return MbNext(q);
            spaced = false;
        }
        q = MbPrev(start, q);
        if (q == start)
            return q;
    }
}

// ---- Table rule -------------------------------------------------------------------------

const char* CTableLineBreaker::FindBreak(const char* start, const char* p, int* skip)
{
    *skip = 0;
    const char* q = MbPrev(start, p);
    if (!q)
        return start;
    // This test comes before the other two tables, so a hanging mark stays on the line although it
    // overflows.
    if (StartsWithAny(q, m_tables.hanging))
        return MbNext(q);
    // Moves the break in front of characters that may not end a line. With the Korean tables and y
    // overflowing in "x(y", the break goes before the bracket and the line is "x".
    for (const char* before = MbPrev(start, q); before && StartsWithAny(before, m_tables.noEnd);
         before = MbPrev(start, q))
        q = before;
    if (!StartsWithAny(q, m_tables.noStart))
        return q;
    // Takes the last ordinary character down with the marks after it. With the Korean tables and
    // the bracket overflowing in "xy)", the line is "x" and the next "y)". Reaching start means no
    // break.
    while (q != start && StartsWithAny(q, m_tables.noStart))
        q = MbPrev(start, q);
    return q;
}

// The order of the three spans must match the members of Tables. They only view the arrays, which
// have static storage and so outlive the breaker.
CJapaneseLineBreaker::CJapaneseLineBreaker(const CTextStyle* style)
    : CTableLineBreaker(style, {JapaneseA, JapaneseB, JapaneseC})
{
}

CSimplifiedChineseLineBreaker::CSimplifiedChineseLineBreaker(const CTextStyle* style)
    : CTableLineBreaker(style, {SimplifiedA, SimplifiedB, SimplifiedC})
{
}

CTraditionalChineseLineBreaker::CTraditionalChineseLineBreaker(const CTextStyle* style)
    : CTableLineBreaker(style, {TraditionalA, TraditionalB, TraditionalC})
{
}

// The empty first span matches nothing, so the hanging step of FindBreak never applies here.
CKoreanLineBreaker::CKoreanLineBreaker(const CTextStyle* style) : CTableLineBreaker(style, {{}, KoreanB, KoreanC}) {}
