/*
 * Checks where a line of text is broken when a character no longer fits, for whitespace rules and
 * for East Asian tables. Check() sets the code page, makes the breaker for the script and compares
 * the break and the number of bytes to skip that FindBreak() reports. A break at 0 means that the
 * line offers no place to break.
 */
#include "display/text/LineBreaker.h"
#include "display/text/TextStyle.h"
#include "platform/gdi/CodePage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

enum class Script { Default, Japanese, Simplified, Traditional, Korean };

std::unique_ptr<CLineBreaker> MakeBreaker(Script script, const CTextStyle* style)
{
    switch (script) {
    case Script::Japanese:
        return std::make_unique<CJapaneseLineBreaker>(style);
    case Script::Simplified:
        return std::make_unique<CSimplifiedChineseLineBreaker>(style);
    case Script::Traditional:
        return std::make_unique<CTraditionalChineseLineBreaker>(style);
    case Script::Korean:
        return std::make_unique<CKoreanLineBreaker>(style);
    default:
        return std::make_unique<CDefaultLineBreaker>(style);
    }
}

// Positions are bytes, not characters. The next line starts at expected + skip: in "aaa bbb ccc"
// the line ends at 7, one space is skipped and "ccc" starts at 8.
struct Case {
    const char* name;
    Script script;
    int codePage;
    std::string text;
    int p;        // one byte past the first character that does not fit
    int expected; // where the line ends
    int skip;
};

class LineBreakerTest : public ::testing::Test {
protected:
    // The code page is shared state, so it is put back for the tests that follow.
    void TearDown() override { MbSetCodePage(1252); }

    void Check(const Case& c)
    {
        MbSetCodePage(c.codePage);
        CTextStyle style;
        auto breaker = MakeBreaker(c.script, &style);
        int skip = 0;
        const char* start = c.text.c_str();
        const char* b = breaker->FindBreak(start, start + c.p, &skip);
        EXPECT_EQ(b - start, c.expected) << c.name;
        EXPECT_EQ(skip, c.skip) << c.name;
    }
};

TEST_F(LineBreakerTest, WhitespaceRuleWithSpacedPunctuation)
{
    // A space right before "?", "!" or ":" is no place to break, as the mark would start the next
    // line. In "aaa bbb ?" the space at 7 is passed over and the line ends at 3.
    const Case cases[] = {
        {"word overflows", Script::Default, 1252, "aaa bbb ccc", 9, 7, 1},
        {"two spaces are skipped", Script::Default, 1252, "aaa  bbb", 7, 3, 2},
        {"the space overflows", Script::Default, 1252, "aaa bbb", 4, 3, 1},
        {"a tab is whitespace", Script::Default, 1252, "aaa\tbbb", 6, 3, 1},
        {"spaced question mark", Script::Default, 1252, "aaa bbb ?", 9, 3, 1},
        {"space before a spaced exclamation", Script::Default, 1252, "aaa bbb !", 8, 3, 1},
        {"spaced colon", Script::Default, 1252, "x aaa :", 7, 1, 1},
        {"unspaced question mark", Script::Default, 1252, "aaa bbb?", 8, 3, 1},
        {"no space: no opportunity", Script::Default, 1252, "abcdef", 4, 0, 0},
    };
    for (const Case& c : cases)
        Check(c);
}

TEST_F(LineBreakerTest, EastAsianTables)
{
    // A two-byte character moves the break by 2. If the overflowing character may not start a
    // line, it either hangs, as in the first case where all 8 bytes stay, or takes its neighbour
    // along: the small tsu at 4 moves the break to 2. An opening bracket may not end a line, so
    // the break goes before it. Korean hangs nothing, so "." after a single character leaves no
    // break.
    const Case cases[] = {
        {"ja: full stop hangs", Script::Japanese, 932, "\x82\xA0\x82\xA2\x82\xA4\x81\x42", 8, 8, 0},
        {"ja: small tsu pulls its neighbour", Script::Japanese, 932, "\x82\xA0\x82\xA2\x82\xC1\x82\xA4", 6, 2, 0},
        {"ja: opening bracket moves down", Script::Japanese, 932, "\x82\xA0\x81\x75\x82\xA2", 6, 2, 0},
        {"ja: any two kana", Script::Japanese, 932, "\x82\xA0\x82\xA2\x82\xA4", 6, 4, 0},
        {"ja: halfwidth stop hangs", Script::Japanese, 932, "\x82\xA0\xA1", 3, 3, 0},
        {"zh-cn: comma hangs", Script::Simplified, 936, "\xD6\xD0\xCE\xC4,", 5, 5, 0},
        {"zh-cn: opening paren moves down", Script::Simplified, 936, "\xD6\xD0\xA3\xA8\xCE\xC4", 6, 2, 0},
        {"zh-cn: full stop may not start", Script::Simplified, 936, "\xD6\xD0\xCE\xC4\xA1\xA3", 6, 2, 0},
        {"zh-tw: ideographic comma may not start", Script::Traditional, 950, "\xA4\xA4\xA4\xE5\xA1\x41", 6, 2, 0},
        {"zh-tw: full stop hangs", Script::Traditional, 950, "\xA4\xA4.", 3, 3, 0},
        {"ko: nothing hangs", Script::Korean, 949, "\xB0\xA1.", 3, 0, 0},
        {"ko: opening bracket moves down", Script::Korean, 949, "\xB0\xA1\xB0\xA2\xA1\xAE\xB0\xA3", 8, 4, 0},
    };
    for (const Case& c : cases)
        Check(c);
}

TEST_F(LineBreakerTest, TableLookupComparesWholeCharacters)
{
    MbSetCodePage(932);
    // A two-byte character is stored with its lead byte on top, so 0x81 0x43 differs from 0x8142
    // although the lead bytes agree. Text after the first character is ignored.
    const std::uint16_t table[] = {0x2C, 0x8142};
    EXPECT_TRUE(CLineBreaker::StartsWithAny(",x", table));
    EXPECT_TRUE(CLineBreaker::StartsWithAny("\x81\x42", table));
    EXPECT_FALSE(CLineBreaker::StartsWithAny("\x81\x43", table));
    EXPECT_FALSE(CLineBreaker::StartsWithAny("", table));
    EXPECT_FALSE(CLineBreaker::StartsWithAny(nullptr, table));
}

} // namespace
