#include "foundation/CommandLine.h"
#include "platform/win32/Kernel32.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Split(const std::string& line)
{
    std::vector<char> copy(line.size() + 1);
    std::vector<std::string> words;
    for (char* word : SplitCommandLine(line.c_str(), copy.data()))
        words.emplace_back(word);
    return words;
}

// The command line our kernel32 builds from the process's arguments splits back into the
// same words; only double quotes, which the splitter cannot carry, are lost.
TEST(CommandLineJoinTest, SplitterGivesBackTheWords)
{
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
