/*
 * Cuts a command line into words in one pass, writing them to the caller's buffer, which must
 * outlive the returned pointers.
 */
#include "foundation/CommandLine.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

const char* SkipBlanks(const char* p)
{
    while (IsBlank(*p))
        ++p;
    return p;
}

} // namespace

std::vector<char*> SplitCommandLine(const char* line, char* copy)
{
    std::vector<char*> words;
    const char* p = SkipBlanks(line);
    char* out = copy;
    while (*p) {
        words.push_back(out);
        if (*p == '"') {
            // The closing quote ends the word even with no blank after it: "a b"c gives a b and
            // then c.
            for (++p; *p && *p != '"'; ++p)
                *out++ = *p;
            if (*p == '"')
                ++p;
        } else {
            for (; *p && !IsBlank(*p); ++p)
                if (*p != '"')
                    *out++ = *p;
        }
        *out++ = '\0';
        p = SkipBlanks(p);
    }
    return words;
}
