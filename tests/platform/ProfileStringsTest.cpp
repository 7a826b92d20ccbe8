/*
 * Exercises the Win32 profile-file calls GetPrivateProfileStringA, GetPrivateProfileIntA and
 * WritePrivateProfileStringA against real files in temporary folders. The tests write an INI text,
 * call the function on its path and compare the returned value, the count and, for writes, the
 * whole file byte for byte. Buffers passed with a reduced size are filled with a marker first, so
 * a write beyond the stated size is noticed. Most expectations sit in tables whose rows hold the
 * arguments and the exact result, so a new rule is usually one more row.
 */
#include "platform/win32/ProfileStrings.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Each entry pins one parsing rule, and the lookup table below depends on its exact spelling:
// blanks around the equals sign, the quote forms, a key repeated in another case, and a second
// [option] whose key must stay out of reach.
const char* const Sample = "; settings\r\n"
                           "[OPTION]\r\n"
                           "LOC = FR \r\n"
                           "quoted=\"  spaced  \"\r\n"
                           "single='x'\r\n"
                           "doubled=\"\"q\"\"\r\n"
                           "mixed=\"x'\r\n"
                           "lone=\"\r\n"
                           "empty=\r\n"
                           "inline=1 ; not a comment\r\n"
                           "dup=first\r\n"
                           "DUP=second\r\n"
                           ";hidden=1\r\n"
                           "no equals sign\r\n"
                           "\r\n"
                           "[ Install ]\r\n"
                           "PATH=C:\\Games\\Datas\r\n"
                           "n=42\r\n"
                           "[option]\r\n"
                           "later=1\r\n";

// Turns a list holding NULs into something gtest can print and compare: the bytes k1, NUL, K2, NUL
// with a count of 6 become "k1|K2|". The length must come from count, since a plain C string would
// stop at the first name.
std::string ListText(const char* buffer, DWORD count)
{
    // The returned count excludes the list's final NUL; show every byte up to it.
    std::string text(buffer, count);
    for (char& c : text)
        if (c == '\0')
            c = '|';
    return text;
}

// The sample with its CR LF line ends replaced by lineEnd.
std::string WithLineEnds(const std::string& lineEnd)
{
    std::string text = Sample;
    // The search resumes behind the inserted text. When lineEnd is itself CR LF, resuming at the
    // same position would find the pair just written and loop forever.
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + lineEnd.size()))
        text.replace(at, 2, lineEnd);
    return text;
}

// The same lookups over the sample written with each kind of line end.
TEST(ProfileStrings, ReadsValuesAsWindowsDoes)
{
    // One lookup: size is the buffer size handed to the function, and result is the count it must
    // return, which excludes the closing NUL.
    struct Case {
        const char* section;
        const char* key;
        const char* fallback;
        DWORD size;
        std::string expected;
        DWORD result;
    };
    // Sizes count the closing NUL: "FR" into 2 bytes gives "F" and 1, and "abcdef" into 4 gives
    // "abc" and 3. One matching pair of quotes is removed, so ""q"" keeps an inner pair and 3
    // characters, while "x' stays whole. An empty value beats the fallback, and trailing blanks of
    // a fallback are cut, 11 characters becoming 9.
    const Case cases[] = {
        {"OPTION", "LOC", "", 260, "FR", 2},
        {"option", "loc", "", 260, "FR", 2},
        {" OPTION ", " LOC ", "", 260, "FR", 2},
        {"OPTION", "quoted", "", 260, "  spaced  ", 10},
        {"OPTION", "single", "", 260, "x", 1},
        {"OPTION", "doubled", "", 260, "\"q\"", 3},
        {"OPTION", "mixed", "", 260, "\"x'", 3},
        {"OPTION", "lone", "", 260, "\"", 1},
        {"OPTION", "empty", "def", 260, "", 0},
        {"OPTION", "inline", "", 260, "1 ; not a comment", 17},
        {"OPTION", "dup", "", 260, "first", 5},
        {"OPTION", ";hidden", "d", 260, "d", 1},
        {"OPTION", "no equals sign", "d", 260, "d", 1},
        {"OPTION", "later", "absent", 260, "absent", 6}, // only the first [option] counts
        {"Install", "PATH", "", 260, "C:\\Games\\Datas", 14},
        {"OPTION", "missing", "fall back  ", 260, "fall back", 9},
        {"OPTION", "missing", nullptr, 260, "", 0},
        {"NOSECTION", "LOC", "d", 260, "d", 1},
        {"OPTION", "LOC", "", 2, "F", 1},
        {"OPTION", "LOC", "", 1, "", 0},
        {"OPTION", "missing", "abcdef", 4, "abc", 3},
        {"Install", "PATH", "", 5, "C:\\G", 4},
    };
    struct LineEnd {
        const char* name;
        const char* text;
    };
    const LineEnd lineEnds[] = {{"CR LF", "\r\n"}, {"LF", "\n"}, {"CR", "\r"}};
    for (const LineEnd& lineEnd : lineEnds) {
        SCOPED_TRACE(lineEnd.name);
        TempFolder folder;
        std::string file = folder.Write("config.ini", WithLineEnds(lineEnd.text));
        for (const Case& c : cases) {
            // Longer than the largest size in the table, 260, so that buffer[c.size] below is
            // still inside the array.
            char buffer[300];
            std::memset(buffer, '#', sizeof buffer);
            DWORD result = GetPrivateProfileStringA(c.section, c.key, c.fallback, buffer, c.size, file.c_str());
            EXPECT_EQ(result, c.result) << c.section << "/" << c.key << " size " << c.size;
            EXPECT_EQ(std::string(buffer), c.expected) << c.section << "/" << c.key;
            EXPECT_EQ(buffer[c.size], '#') << "wrote past the buffer";
        }
        // With a size of 0 there is no room even for a NUL, so the call must return 0 and leave
        // the buffer as it was.
        char untouched[4] = "abc";
        EXPECT_EQ(GetPrivateProfileStringA("OPTION", "LOC", "", untouched, 0, file.c_str()), 0u);
        EXPECT_STREQ(untouched, "abc");
    }
}

TEST(ProfileStrings, EnumeratesSectionsAndKeysAsDoubleNulLists)
{
    TempFolder folder;
    // The repeated k1 and the second [a] differ from earlier names at most in case, so they must
    // not be listed again, and z in the second [a] must not show up under "a". The nameless [] is
    // not listed either.
    std::string file = folder.Write("config.ini", "[A]\nk1=1\nK2=2\nk1=3\n[Bb]\n[a]\nz=1\n[]\n");
    std::string missing = folder.Path() + "/none.ini";
    struct Case {
        const char* section; // null: list the sections
        std::string path;
        DWORD size;
        std::string expected; // '|' for each NUL, up to the count returned
        DWORD result;
    };
    // "A", NUL, "Bb", NUL takes 5 bytes and the list's own NUL a sixth. With 5 bytes the text is
    // cut to "A", NUL, "B" and the count is 5 - 2 = 3, leaving room for two NULs.
    const Case cases[] = {
        {nullptr, file, 64, "A|Bb|", 5}, {"a", file, 64, "k1|K2|", 6},
        {"bb", file, 64, "", 0},         {"none", file, 64, "", 0},
        {nullptr, missing, 64, "", 0},   {nullptr, file, 6, "A|Bb|", 5}, // exactly fits with the final NUL
        {nullptr, file, 5, "A|B", 3},                                    // the last name is cut, two NULs, size - 2
        {nullptr, file, 4, "A|", 2},     {"a", file, 3, "k", 1},
        {nullptr, file, 2, "", 0},
    };
    for (const Case& c : cases) {
        char buffer[80];
        std::memset(buffer, '#', sizeof buffer);
        // A null key asks for names instead of a value. The fallback plays no part: a missing
        // section or file must give an empty list, not "ignored".
        DWORD result = GetPrivateProfileStringA(c.section, nullptr, "ignored", buffer, c.size, c.path.c_str());
        EXPECT_EQ(result, c.result) << (c.section ? c.section : "sections") << " size " << c.size;
        EXPECT_EQ(ListText(buffer, result), c.expected) << (c.section ? c.section : "sections");
        if (c.size < 2)
            continue;
        // Every list ends with two NULs: after a cut list at size - 2 and size - 1, else the
        // last name's and the list's.
        bool cut = result + 2 == c.size;
        EXPECT_EQ(buffer[result], '\0');
        // For size 5 the cut list returns 3, so indices 3 and 4 are checked. For size 6 it returns
        // 5, so 5 and the NUL behind "Bb" at 4 are checked. An empty list has its two NULs at 0
        // and 1.
        EXPECT_EQ(buffer[cut ? result + 1 : (result == 0 ? 1 : result - 1)], '\0') << c.size;
        EXPECT_EQ(buffer[c.size], '#') << "wrote past the buffer";
    }
}

// A folder of the file's name reads as a missing file; a long file is read to its last line.
TEST(ProfileStrings, AFolderReadsAsNoFileAndALongFileToItsEnd)
{
    TempFolder folder;
    std::string text = "[first]\n";
    for (int i = 0; i < 20000; ++i)
        text += "key" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    // The last line has no line end, so its value must be taken up to the end of the file.
    text += "[last]\nkey=end";
    const std::string file = folder.Write("long.ini", text);
    folder.Write("Folder.ini/inside.ini", "[s]\nk=v\n");
    const std::string asFolder = folder.Path() + "/Folder.ini";
    char value[16];
    EXPECT_EQ(GetPrivateProfileStringA("last", "key", "none", value, sizeof value, file.c_str()), 3u);
    EXPECT_STREQ(value, "end");
    // The default -1 would come back as the largest UINT, so 19999 can only have been read from
    // the file.
    EXPECT_EQ(GetPrivateProfileIntA("first", "key19999", -1, file.c_str()), 19999u);
    EXPECT_EQ(GetPrivateProfileStringA("s", "k", "none", value, sizeof value, asFolder.c_str()), 4u);
    EXPECT_STREQ(value, "none");
}

TEST(ProfileStrings, WritesKeepTheRestOfTheFile)
{
    struct Case {
        const char* name;
        std::string before;
        const char* section;
        const char* key;
        const char* value;
        std::string after;
    };
    // Replacing keeps the file's spelling of the key but drops the blanks around the equals sign.
    // Deleting a key touches the first section of that name, while deleting a section removes
    // every section so named and leaves its comment lines behind. Added lines take the file's own
    // line ends; a new file gets CR LF.
    const Case cases[] = {
        {"creates file and section", "", "OPTION", "LOC", "FR", "[OPTION]\r\nLOC=FR\r\n"},
        {"replaces keeping comments", "; c\r\n[OPTION]\r\n; about loc\r\nloc = UK\r\nx=1\r\n", "option", "LOC", "FR",
         "; c\r\n[OPTION]\r\n; about loc\r\nloc=FR\r\nx=1\r\n"},
        {"appends before the blank line", "[A]\na=1\n\n[B]\nb=1\n", "a", "c", "2", "[A]\na=1\nc=2\n\n[B]\nb=1\n"},
        {"new section at the end", "[A]\na=1\n", "B", "b", " v ", "[A]\na=1\n\n[B]\nb=v \n"},
        {"empty value keeps the key", "[A]\na=1\n", "A", "a", "", "[A]\na=\n"},
        {"null value deletes the key", "[A]\na=1\nb=2\nA=3\n", "a", "A", nullptr, "[A]\nb=2\n"},
        {"null key deletes the section", "[A]\n;keep\na=1\n[B]\nb=1\n[a]\nc=1\n", "A", nullptr, nullptr,
         ";keep\n[B]\nb=1\n"},
        {"every section of the name goes, back to back too", "[A]\na=1\n[a]\n;one\n[B]\nb=1\n[A]\nx\n;two\n\n[C]\n",
         "a", nullptr, nullptr, ";one\n[B]\nb=1\n;two\n[C]\n"},
        {"every line of the key in the first section only", "[A]\nk=1\n;c\nK=2\nj=3\n[B]\nk=4\n[a]\nk=5\n", "A", "k",
         nullptr, "[A]\n;c\nj=3\n[B]\nk=4\n[a]\nk=5\n"},
        {"unknown lines stay", "junk line\n[A]\nother junk\n", "A", "k", "v", "junk line\n[A]\nother junk\nk=v\n"},
        {"a file of CR line ends keeps them", "[A]\ra=1\r\r[B]\rb=1\r", "a", "c", "2", "[A]\ra=1\rc=2\r\r[B]\rb=1\r"},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        std::string file = folder.Path() + "/Config.ini";
        // An empty before means no file at all, so that row also proves that the write creates it.
        if (!c.before.empty())
            folder.Write("Config.ini", c.before);
        EXPECT_TRUE(WritePrivateProfileStringA(c.section, c.key, c.value, file.c_str())) << c.name;
        EXPECT_EQ(folder.Read("Config.ini"), c.after) << c.name;
    }
}

TEST(ProfileStrings, RefusesWritesThatWouldBreakLines)
{
    TempFolder folder;
    std::string before = "[A]\na=1\n";
    std::string file = folder.Write("c.ini", before);
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    };
    const Case cases[] = {
        {"A", "a", "1\n[B]"}, {"A", "a\r", "1"}, {"A\n", "a", "1"}, {nullptr, "a", "1"}, {nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(WritePrivateProfileStringA(c.section, c.key, c.value, file.c_str()));
    EXPECT_EQ(folder.Read("c.ini"), before);
    // Deleting what is not there succeeds and creates no file.
    std::string none = folder.Path() + "/none.ini";
    EXPECT_TRUE(WritePrivateProfileStringA("A", "a", nullptr, none.c_str()));
    EXPECT_TRUE(WritePrivateProfileStringA("A", nullptr, nullptr, none.c_str()));
    EXPECT_FALSE(std::ifstream(none).good());
    // No temporary file is left beside the profile.
    int entries = 0;
    for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator(folder.Path()))
        ++entries;
    EXPECT_EQ(entries, 1);
}

TEST(ProfileStrings, ReadsIntegers)
{
    TempFolder folder;
    std::string file = folder.Write("c.ini", "[N]\na=42\nb= -7\nc=12abc\nd=abc\ne=\nf=0x1F\n"
                                             "g='5'\nh=+3\n");
    struct Case {
        const char* key;
        UINT expected;
    };
    // A value without leading digits gives 0, but an empty one gives the default 99, as a missing
    // key does. The negative value returns as its unsigned wrap-around.
    const Case cases[] = {
        {"a", 42},      {"b", static_cast<UINT>(-7)}, {"c", 12}, {"d", 0}, {"e", 99}, {"f", 31}, {"g", 5}, {"h", 3},
        {"missing", 99}};
    for (const Case& c : cases)
        EXPECT_EQ(GetPrivateProfileIntA("n", c.key, 99, file.c_str()), c.expected) << c.key;
}

TEST(ProfileStrings, FileNamesAreEnginePaths)
{
    TempFolder folder;
    folder.Write("Users/Bob/Config.INI", "[OPTIONS]\nnVolume=100\n");
    std::string engine = folder.Path() + "\\users\\bob\\config.ini";
    EXPECT_EQ(GetPrivateProfileIntA("OPTIONS", "nVolume", 0, engine.c_str()), 100u);
    EXPECT_TRUE(WritePrivateProfileStringA("OPTIONS", "bSubtitle", "1", engine.c_str()));
    // The write must reach the file found under its differently cased name, not create a
    // lower-case twin beside it.
    EXPECT_EQ(folder.Read("Users/Bob/Config.INI"), "[OPTIONS]\nnVolume=100\nbSubtitle=1\n");
}

} // namespace
