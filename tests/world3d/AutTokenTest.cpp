#include "world3d/animation/AutToken.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

struct Tokens {
    std::vector<std::string> tokens;
    std::string rest; // what the stream still holds after the last token
};

Tokens ReadAll(const std::string& text, std::size_t count)
{
    std::istringstream in(text);
    Tokens result;
    std::string token;
    for (std::size_t i = 0; i < count; ++i) {
        ReadAutToken(in, token);
        result.tokens.push_back(token);
    }
    in.clear();
    result.rest.assign(std::istreambuf_iterator<char>(in), {});
    return result;
}

} // namespace

TEST(AutTokenTest, SplitsOnSeparatorsAndQuotes)
{
    struct Case {
        const char* text;
        std::size_t count;
        std::vector<std::string> tokens;
        const char* rest;
    } cases[] = {
        {"walk", 1, {"walk"}, ""},
        {" \t\r\n,walk,run", 2, {"walk", "run"}, ""},
        {"walk next", 1, {"walk"}, "next"}, // the blank ending a token is consumed
        {"\"0 12\" loop", 2, {"0 12", "loop"}, ""},
        {"\"a, b\"x", 2, {"a, b", "x"}, ""}, // the closing quote ends the token
        {"\"\" x", 2, {"", "x"}, ""},
        {"a\"b\" c", 2, {"a\"b\"", "c"}, ""}, // a quote inside a token is a byte like any other
        {"\"open", 1, {"open"}, ""},
        {"", 1, {""}, ""},
        {"x  ,\n", 3, {"x", "", ""}, ""}, // at the end of the input the token is empty
    };
    for (const Case& c : cases) {
        const Tokens read = ReadAll(c.text, c.count);
        EXPECT_EQ(read.tokens, c.tokens) << c.text;
        EXPECT_EQ(read.rest, c.rest) << c.text;
    }
}

TEST(AutTokenTest, EndOfInputFailsTheStreamOnlyWhenReached)
{
    std::istringstream in("a }\n");
    std::string token;
    EXPECT_TRUE(ReadAutToken(in, token));
    EXPECT_TRUE(ReadAutToken(in, token));
    EXPECT_EQ(token, "}");
    EXPECT_FALSE(ReadAutToken(in, token));
    EXPECT_EQ(token, "");
}
