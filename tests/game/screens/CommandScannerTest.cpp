// The command templates' scanner: literal keys matched exactly, blanks matching any run of
// blanks, words and numbers read in order, and reading stopping at the first mismatch with
// the fields not read left as they were.

#include "game/screens/viewer/CommandScanner.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

struct Fields {
    std::string name = "default";
    std::int32_t x = -7;
    std::int32_t y = -8;
    std::uint32_t f = 9;
};

TEST(CommandScannerTest, FieldsAreReadInTheTemplatesOrderUntilTheFirstMismatch)
{
    constexpr const char* Format = "NAME=%s X=%d Y=%d F=%u";
    struct Case {
        const char* text;
        int read;
        Fields expected;
    };
    const Case cases[] = {
        {"NAME=Title X=10 Y=-3 F=4", 4, {"Title", 10, -3, 4}},
        // Keys are matched exactly: lower case matches nothing.
        {"name=x", 0, {}},
        // A field cannot be skipped: "F=" does not match "Y=".
        {"NAME=Title X=10 F=5", 2, {"Title", 10, -8, 9}},
        // A blank of the template matches any run of blanks, or none; a number skips blanks.
        {"NAME=a     X=  5Y=6", 3, {"a", 5, 6, 9}},
        // A word runs to the next blank, keys and all.
        {"NAME=aX=5", 1, {"aX=5", -7, -8, 9}},
        {"NAME= spaced X=1", 2, {"spaced", 1, -8, 9}},
        {"NAME=", 0, {}},
        {"", 0, {}},
        {"NAME=n X=abc", 1, {"n", -7, -8, 9}},
        {"NAME=n X=+12 Y=-0 F=+3", 4, {"n", 12, 0, 3}},
        // As strtoul reads them: a negative unsigned number wraps round.
        {"NAME=n X=1 Y=2 F=-1", 4, {"n", 1, 2, std::numeric_limits<std::uint32_t>::max()}},
        // Out of range, numbers saturate.
        {"NAME=n X=99999999999 Y=-99999999999 F=99999999999",
         4,
         {"n", std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min(),
          std::numeric_limits<std::uint32_t>::max()}},
        {"NAME=n X=- Y=1", 1, {"n", -7, -8, 9}},
    };
    for (const Case& c : cases) {
        Fields fields;
        EXPECT_EQ(CCommandScanner::Scan(c.text, Format, {&fields.name, &fields.x, &fields.y, &fields.f}), c.read)
            << c.text;
        EXPECT_EQ(fields.name, c.expected.name) << c.text;
        EXPECT_EQ(fields.x, c.expected.x) << c.text;
        EXPECT_EQ(fields.y, c.expected.y) << c.text;
        EXPECT_EQ(fields.f, c.expected.f) << c.text;
    }
}

TEST(CommandScannerTest, AWordIsNeverCut)
{
    const std::string longName(1000, 'n');
    std::string name;
    EXPECT_EQ(CCommandScanner::Scan("NAME=" + longName + " X=1", "NAME=%s", {&name}), 1);
    EXPECT_EQ(name, longName);
}

TEST(CommandScannerTest, AFieldOfTheWrongTypeOrAMissingOneEndsTheReading)
{
    std::int32_t number = 3;
    std::string word = "kept";
    EXPECT_EQ(CCommandScanner::Scan("A=1 B=w", "A=%s B=%s", {&number, &word}), 0);
    EXPECT_EQ(number, 3);
    EXPECT_EQ(CCommandScanner::Scan("A=1 B=w", "A=%d B=%s", {&number}), 1);
    EXPECT_EQ(number, 1);
    EXPECT_EQ(word, "kept");
    // A template without conversions only matches.
    EXPECT_EQ(CCommandScanner::Scan("anything", "", {}), 0);
}

} // namespace
