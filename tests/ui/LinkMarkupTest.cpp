// The hyperlink markup as a pure reader: the plain text it leaves, the links it records, the
// broken markup it drops, and the double-byte characters it never takes for markup.

#include "ui/widgets/LinkMarkup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The tests hand markup to ReadLinkMarkup and compare the plain text, the links and the error it
// returns. Describe turns each link into a short string, so a whole list is compared at once and a
// failure prints readable values. Starts and lengths refer to the plain text, after the markup has
// been taken out.
std::string Describe(const LinkMarkupLink& link)
{
    return std::to_string(link.card) + (link.active ? " @" : " _") + std::to_string(link.start) + "+" +
           std::to_string(link.length);
}

// Keeps the order of the links, so the comparison also checks the order in which they were read.
std::vector<std::string> Describe(const std::vector<LinkMarkupLink>& links)
{
    std::vector<std::string> out;
    for (const LinkMarkupLink& link : links)
        out.push_back(Describe(link));
    return out;
}

} // namespace

TEST(LinkMarkup, ReadsPlainTextLinksAndBrokenMarkup)
{
    using Strings = std::vector<std::string>;
    struct Case {
        const char* markup;
        const char* text;
        Strings links; // "card @start+length", "_" for an inactive link
        // Rows that leave this out expect a read without error.
        LinkMarkup::Error error = LinkMarkup::NoError;
    };
    // In "Voir @3[ceci] et _4[cela]." the plain text has "ceci" at 5 and "cela" at 13. An error
    // ends the reading but keeps what came before: the sixteen-digit row still has "x " and its
    // first link.
    const Case cases[] = {
        {"@12[deux mots]", "deux mots", {"12 @0+9"}},
        {"_12[deux mots]", "deux mots", {"12 _0+9"}},
        {"Voir @3[ceci] et _4[cela].", "Voir ceci et cela.", {"3 @5+4", "4 _13+4"}},
        {"@[sans carte]", "sans carte", {"0 @0+10"}},
        {"@7[page 12]", "page 12", {"7 @0+7"}},
        {"@1[a@b_c[d]", "abcd", {"1 @0+4"}},
        {"@1[a]@2[b]", "ab", {"1 @0+1", "2 @1+1"}},
        {"avant [entre] apres]", "avant entre apres", {}},
        {"_ sans crochet", " sans crochet", {}},
        {"@5[jamais ferme", "jamais ferme", {}},
        {"fin @12", "fin ", {}},
        {"fin @12[", "fin ", {}},
        {"", "", {}},
        // Fifteen digits build, leading zeros included; the largest signed 32-bit index too.
        {"@000000000000042[x]", "x", {"42 @0+1"}},
        {"@2147483647[x]", "x", {"2147483647 @0+1"}},
        {"a@2147483648[x]", "a", {}, LinkMarkup::CardTooLarge},
        {"@999999999999999[x]", "", {}, LinkMarkup::CardTooLarge},
        {"@1[x] @1234567890123456[y]", "x ", {"1 @0+1"}, LinkMarkup::TooManyDigits},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.markup);
        // Code page 1252 has no lead bytes, so each byte is read by itself.
        const LinkMarkup read = ReadLinkMarkup(c.markup, 1252);
        EXPECT_EQ(read.text, c.text);
        EXPECT_EQ(Describe(read.links), c.links);
        EXPECT_EQ(read.error, c.error);
    }
    // A null pointer reads as empty text.
    EXPECT_EQ(ReadLinkMarkup(nullptr, 1252).text, "");
}

TEST(LinkMarkup, ALeadByteTakesItsTrailByteWhichIsNeverMarkup)
{
    using Strings = std::vector<std::string>;
    struct Case {
        const char* what;
        std::string markup;
        int codePage;
        std::string text;
        Strings links;
    };
    // Lengths count bytes, not characters: the two pairs inside card 2 make 4. In the last row the
    // lead byte takes the bracket as its trail, so the link never closes and isn't recorded.
    const Case cases[] = {
        // 0x81 0x40 is one character of code page 932: its "@" opens no link.
        {"a trail at sign", "\x81@1[x]", 932, "\x81@1x", {}},
        {"the same bytes in 1252", "\x81@1[x]", 1252, "\x81x", {"1 @1+1"}},
        {"trail brackets inside a link", "@2[\x83[\x83]]", 932, "\x83[\x83]", {"2 @0+4"}},
        {"a trail underscore before the digits", "@\x81_3[y]", 932, "\x81_y", {"3 @0+1"}},
        {"a lead byte that ends the text", "ab\x81", 932, "ab\x81", {}},
        {"a lead byte that ends an open link", "@4[ab\x81", 932, "ab\x81", {}},
        {"a lead byte before the closing bracket", "@4[\x81]", 932, "\x81]", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LinkMarkup read = ReadLinkMarkup(c.markup.c_str(), c.codePage);
        EXPECT_EQ(read.text, c.text);
        EXPECT_EQ(Describe(read.links), c.links);
        // Even a cut-off pair or an unclosed link isn't reported as an error.
        EXPECT_EQ(read.error, LinkMarkup::NoError);
    }
}
