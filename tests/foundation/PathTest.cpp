/*
 * Pins down the edge cases of the path and string helpers: splitting and joining with either
 * slash, cutting tokens by position, and changing case byte by byte. The token function carries no
 * state, so a caller passes the returned position back in until it is npos.
 */
#include "foundation/Path.h"

#include <gtest/gtest.h>

#include <clocale>

TEST(Path, SplitsPathsAsTheTableGives)
{
    struct Case {
        const char* path;
        const char* directory;
        const char* name;
        const char* withoutExtension;
        const char* extension;
    };
    // A dot counts as the start of an extension only after the last separator, so "dir.v2/readme"
    // has none; with several dots the last one decides.
    const Case cases[] = {
        {"data\\models/chest.db", "data\\models/", "chest.db", "data\\models/chest", "db"},
        {"chest", "", "chest", "chest", ""},
        {"dir.v2/readme", "dir.v2/", "readme", "dir.v2/readme", ""},
        {"folder/", "folder/", "", "folder/", ""},
        {".cfg", "", ".cfg", "", "cfg"},
        {"name.", "", "name.", "name", ""},
        {"", "", "", "", ""},
        {"a.b\\c.d.e", "a.b\\", "c.d.e", "a.b\\c.d", "e"},
        {"\\x", "\\", "x", "\\x", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(GetFileDirectory(c.path), c.directory);
        EXPECT_EQ(GetFileName(c.path), c.name);
        EXPECT_EQ(RemoveExtension(c.path), c.withoutExtension);
        EXPECT_EQ(GetExtension(c.path), c.extension);
    }
}

TEST(Path, JoinsWithOneSeparator)
{
    EXPECT_EQ(JoinPath("a", "b"), "a/b");
    // A trailing separator of either kind is kept as it is, and an empty directory adds none.
    EXPECT_EQ(JoinPath("a\\", "b"), "a\\b");
    EXPECT_EQ(JoinPath("a/", "b"), "a/b");
    EXPECT_EQ(JoinPath("", "b"), "b");
}

TEST(Path, CutsTokens)
{
    struct Case {
        const char* s;
        std::size_t position;
        const char* token;
        std::size_t next;
    };
    constexpr std::size_t none = std::string::npos;
    // The second result is one past the separator, or npos when nothing follows it. "a,b," from 2
    // therefore ends the walk without a last empty token, while the gap in "a,,b" does give one.
    const Case cases[] = {
        {"a,b,", 0, "a", 2},    {"a,b,", 2, "b", none},  {"a,,b", 2, "", 3},
        {"a,,b", 3, "b", none}, {"abc", 1, "bc", none},  {"a;b c", 0, "a", 2},
        {"a;b c", 2, "b", 4},   {"abc", none, "", none}, {"abc", 9, "", none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.s) + " @" + std::to_string(c.position));
        const Token t = NextToken(c.s, c.position, "; ,");
        EXPECT_EQ(t.first, c.token);
        EXPECT_EQ(t.second, c.next);
    }
    EXPECT_EQ(NextTokenUnchecked("x,y", 0, ",").first, "x");
}

TEST(Path, ChangesCaseWhateverTheLocale)
{
    // A locale whose toupper would leave 0xE9 alone must not change the result.
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(ToUpper("Datas\\Coffre_\xE9t\xE9.db"), "DATAS\\COFFRE_\xC9T\xC9.DB");
    EXPECT_EQ(ToLower("INS\\Install.INS"), "ins\\install.ins");
    // Neither byte has a single-byte partner in Latin-1, so shifting the whole range by 0x20 would
    // be wrong here.
    std::string s = "Mix\xD7\xDF";
    ToUpperInPlace(s);
    EXPECT_EQ(s, "MIX\xD7\xDF");
    ToLowerInPlace(s);
    EXPECT_EQ(s, "mix\xD7\xDF");
}
