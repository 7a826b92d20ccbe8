/*
 * Checks how bytes map to characters under Windows code pages: which bytes lead a pair, how
 * strings are walked and counted, how bytes become Unicode, and how character sets pair with code
 * pages. MbIsLeadByte and MbToUnicode are told the code page on each call, while the walking and
 * counting functions read the one last set through MbSetCodePage.
 */
#include "platform/gdi/CodePage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Restores the process code page after each test.
class CodePageTest : public ::testing::Test {
protected:
    void TearDown() override { MbSetCodePage(1252); }
};

TEST_F(CodePageTest, LeadBytesFollowEachCodePage)
{
    struct Case {
        int codePage;
        unsigned char byte;
        bool lead;
    };
    // Rows sit on both sides of range edges: in 932, 0x9F leads but 0xA0 to 0xDF are single bytes,
    // and leads resume at 0xE0 and end at 0xFC.
    const Case cases[] = {
        {1252, 0x81, false}, {1251, 0xE0, false}, {1250, 0xFE, false}, {932, 0x80, false}, {932, 0x81, true},
        {932, 0x9F, true},   {932, 0xA0, false},  {932, 0xDF, false},  {932, 0xE0, true},  {932, 0xFC, true},
        {932, 0xFD, false},  {936, 0x81, true},   {936, 0xFE, true},   {936, 0xFF, false}, {949, 0x80, false},
        {949, 0xB0, true},   {950, 0xA4, true},   {950, 0x7F, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MbIsLeadByte(c.codePage, c.byte), c.lead) << c.codePage << " " << int(c.byte);
}

TEST_F(CodePageTest, WalksNeverSplitDoubleByteCharacters)
{
    MbSetCodePage(932);
    // "A", then two characters whose trail bytes lie in the lead range, then "B".
    const std::string text = "A\x81\x81\x82\x9F"
                             "B";
    const char* s = text.c_str();
    EXPECT_EQ(MbNext(s), s + 1);
    EXPECT_EQ(MbNext(s + 1), s + 3);
    EXPECT_EQ(MbNext(s + 3), s + 5);
    EXPECT_EQ(MbPrev(s, s + 6), s + 5);
    // The byte before s + 5 is 0x9F, itself a valid lead value, so looking back one byte cannot
    // settle it. Pairing from a known boundary gives 1, 3, 5, hence s + 3.
    EXPECT_EQ(MbPrev(s, s + 5), s + 3);
    EXPECT_EQ(MbPrev(s, s + 3), s + 1);
    EXPECT_EQ(MbPrev(s, s + 1), s);
    EXPECT_EQ(MbPrev(s, s), nullptr);
    EXPECT_EQ(MbLength(s), 4);
    EXPECT_EQ(MbCharCount(s, 4), 3); // the lead byte cut off at the end is one character
    EXPECT_EQ(MbByteCount(s, 3), 5u);
    // Asking for more characters than exist stops at the terminator: 1 + 2 + 2 + 1 = 6 bytes.
    EXPECT_EQ(MbByteCount(s, 10), 6u);

    // A lead byte before the terminator does not take the terminator along.
    const char cut[] = "\x82";
    EXPECT_EQ(MbNext(cut), cut + 1);

    // The same six bytes are now six characters, since 1252 has no lead bytes.
    MbSetCodePage(1252);
    EXPECT_EQ(MbLength(s), 6);
    EXPECT_EQ(MbPrev(s, s + 6), s + 5);
}

TEST_F(CodePageTest, ConvertsToUnicodeThroughTheCodePage)
{
    struct Case {
        int codePage;
        std::string bytes;
        std::u32string expected;
    };
    const Case cases[] = {
        {1252, "a\x80\xE9", U"a\u20AC\u00E9"},
        {1251, "\xC0\xFF", U"\u0410\u044F"},
        {1250, "\x8A\xF5", U"\u0160\u0151"},
        {932,
         "\x82\xA0"
         "a\xB1",
         U"\u3042a\uFF71"},
        {950, "\xA4\x40", U"\u4E00"},
        {936, "\xD6\xD0", U"\u4E2D"},
        {949, "\xB0\xA1", U"\uAC00"},
        {1252, "\x81", U"\uFFFD"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MbToUnicode(c.codePage, c.bytes), c.expected) << c.codePage;
}

TEST_F(CodePageTest, CharacterSetsAndCodePagesCorrespond)
{
    struct Case {
        unsigned charSet;
        int codePage;
    };
    const Case cases[] = {{0, 1252}, {128, 932}, {129, 949}, {134, 936}, {136, 950}, {204, 1251}, {238, 1250}};
    for (const Case& c : cases) {
        EXPECT_EQ(CharSetToCodePage(c.charSet), c.codePage);
        EXPECT_EQ(CodePageToCharSet(c.codePage), c.charSet);
    }
    // A character set outside the table falls back to 1252.
    EXPECT_EQ(CharSetToCodePage(77), 1252);
}

} // namespace
