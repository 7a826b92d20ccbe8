#include "foundation/CaseFold.h"
#include "platform/win32/MbCodePage.h"

#include <gtest/gtest.h>

TEST(CaseFold, PairsAsciiAndWindows1252Letters)
{
    struct Case {
        unsigned upper;
        unsigned lower;
    };
    const Case pairs[] = {
        {'A', 'a'},   {'Z', 'z'},   {0x8A, 0x9A}, {0x8C, 0x9C}, {0x8E, 0x9E}, {0x9F, 0xFF},
        {0xC0, 0xE0}, {0xC9, 0xE9}, {0xD6, 0xF6}, {0xD8, 0xF8}, {0xDE, 0xFE},
    };
    for (const Case& c : pairs) {
        SCOPED_TRACE(c.upper);
        EXPECT_EQ(CaseFold::ToLower(char(c.upper)), char(c.lower));
        EXPECT_EQ(CaseFold::ToUpper(char(c.lower)), char(c.upper));
        EXPECT_EQ(CaseFold::ToUpper(char(c.upper)), char(c.upper));
        EXPECT_EQ(CaseFold::ToLower(char(c.lower)), char(c.lower));
    }
    // No partner: signs, sharp s, micro, digits and punctuation.
    for (unsigned b :
         {0xD7u, 0xF7u, 0xDFu, 0xB5u, 0x83u, unsigned('0'), unsigned('\\'), unsigned('@'), unsigned('[')}) {
        SCOPED_TRACE(b);
        EXPECT_EQ(CaseFold::ToLower(char(b)), char(b));
        EXPECT_EQ(CaseFold::ToUpper(char(b)), char(b));
    }
}

TEST(CaseFold, ComparesWithoutCase)
{
    EXPECT_TRUE(CaseFold::Equal("Datas\\\xC9T\xC9.BF", "datas\\\xE9t\xE9.bf"));
    EXPECT_FALSE(CaseFold::Equal("abc", "abcd"));
    EXPECT_EQ(CaseFold::Compare("ABC", "abc"), 0);
    EXPECT_LT(CaseFold::Compare("abc", "ABD"), 0);
    EXPECT_GT(CaseFold::Compare("abd", "ABC"), 0);
    EXPECT_LT(CaseFold::Compare("ab", "ABC"), 0);
    // Bytes compare unsigned: 0xE9 sorts after 'z'.
    EXPECT_GT(CaseFold::Compare("\xE9", "z"), 0);
    // '_' (0x5F) lies between the upper and lower ASCII letters: folding decides the order.
    EXPECT_GT(CaseFold::Compare("A", "_"), 0);
}

TEST(CaseFold, LeavesDoubleByteCharactersAsTheyAre)
{
    struct Case {
        int codePage;
        const char* a;
        const char* b;
        bool equal;
    };
    const Case cases[] = {
        // 0x41 after a lead byte of code page 932 is a trail byte, not the letter A.
        {932, "\x83\x41", "\x83\x61", false},
        {932,
         "\x83\x41"
         "A",
         "\x83\x41"
         "a",
         true},
        // 0x8A is a lead byte there, not the S with caron of Windows-1252.
        {932, "\x8A\x40", "\x9A\x40", false},
        {1252, "\x83\x41", "\x83\x61", true},
        {1252, "\x8A", "\x9A", true},
    };
    for (const Case& c : cases) {
        MbSetCodePage(c.codePage);
        EXPECT_EQ(CaseFold::Equal(c.a, c.b), c.equal) << c.codePage << " " << c.a;
    }
    MbSetCodePage(1252);
}
