/*
 * Checks how a command line is cut into words, and that a line joined from words can be cut back
 * into them. Both directions go through Split, which hands the splitter a scratch buffer and
 * returns the words as strings of their own, since the buffer ends with the call.
 */
#include "foundation/CommandLine.h"
#include "platform/win32/Kernel32.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Split(const std::string& line)
{
    // Exactly the size the splitter may use, so that AddressSanitizer sees any overrun.
    std::vector<char> copy(line.size() + 1);
    std::vector<std::string> words;
    for (char* word : SplitCommandLine(line.c_str(), copy.data()))
        words.emplace_back(word);
    return words;
}

TEST(CommandLineTest, SplitsIntoWords)
{
    // A quote at the start of a word keeps blanks until the closing quote, which ends the word
    // even without a blank after it. A quote inside a word is just dropped, so x"y z gives xy and
    // z. A lone quote at the end still yields an empty word.
    struct Case {
        const char* line;
        std::vector<std::string> words;
    } cases[] = {
        {"", {}},
        {" \t  ", {}},
        {"a   b", {"a", "b"}},
        {"a\tb", {"a", "b"}},
        {"\"x y\" z", {"x y", "z"}},
        {"\"x y\"z", {"x y", "z"}},
        {"x\"y z", {"xy", "z"}},
        {"a\"b c\"d", {"ab", "cd"}},
        {"\"\"", {""}},
        {"a \"", {"a", ""}},
        {"\"unterminated  word", {"unterminated  word"}},
        {"\"C:\\Games\\Fendral\\fendral.exe\" -x ", {"C:\\Games\\Fendral\\fendral.exe", "-x"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Split(c.line), c.words) << "line: " << c.line;
}

TEST(CommandLineTest, LongLinesKeepEveryWord)
{
    std::string line;
    // Odd numbers are followed by a space, so the line ends in a blank after w999, which must not
    // add a word.
    for (int i = 0; i < 1000; ++i)
        line += "w" + std::to_string(i) + (i % 2 ? " " : "\t");
    auto words = Split(line);
    ASSERT_EQ(words.size(), 1000u);
    EXPECT_EQ(words[999], "w999");
}

// The command line our kernel32 builds from the process's arguments splits back into the
// same words; only double quotes, which the splitter cannot carry, are lost.
TEST(CommandLineJoinTest, SplitterGivesBackTheWords)
{
    // Words with blanks and empty words must survive as single words, and backslashes pass through
    // unchanged, even at the end of a word.
    struct Case {
        std::vector<std::string> words;
        std::vector<std::string> expected;
    } cases[] = {
        {{}, {}},
        {{"\\usr\\games\\fendral", "-x", "b"}, {"\\usr\\games\\fendral", "-x", "b"}},
        {{"C:\\Program Files\\game.exe", "a\tb", ""}, {"C:\\Program Files\\game.exe", "a\tb", ""}},
        {{"a\"b"}, {"ab"}},
        {{"\"a\"b", "c"}, {"ab", "c"}},
        {{"say \"hi\" there", "next"}, {"say hi there", "next"}},
        {{"\"", "x"}, {"", "x"}},
        {{"\"a b", "c\""}, {"a b", "c"}},
        {{"back\\\\slash\\"}, {"back\\\\slash\\"}},
    };
    for (const Case& c : cases) {
        std::string line = Win32Detail::JoinCommandLine(c.words);
        EXPECT_EQ(Split(line), c.expected) << line;
    }
}

} // namespace
