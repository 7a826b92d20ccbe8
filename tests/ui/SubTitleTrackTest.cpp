// Subtitle tracks: the one-line and the numbered formats read from bytes, with both time
// bases, CRLF and bare line feeds, string-table texts, broken entries; the cursor that shows
// an entry strictly inside its times and only moves forward; files read through the core's
// file manager.

#include "ui/video/SubTitleTrack.h"

#include "WidgetCore.h"

#include "foundation/StringManager.h"
#include "strtab/StringTableWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Feeds literal byte strings to the two subtitle tracks and compares what comes out. Parsed
// entries are copied by EntriesOf into Entry, a plain value that gtest can compare and print, both
// for the table of format cases and for the files loaded through the core. The cursor test instead
// keeps one track and asks it for a series of times, so there each answer depends on the calls
// before it.
struct Entry {
    float start;
    float end;
    std::string text;
    // The floats are compared exactly. That works because every expected time is a whole number or
    // ends in a half or a quarter, which float holds without rounding; a new case with a time such
    // as 0.1 could fail.
    bool operator==(const Entry&) const = default;
};

std::vector<Entry> EntriesOf(const CSubTitleTrack& track)
{
    std::vector<Entry> entries;
    for (const CSubTitleEntry& e : track.GetEntries())
        entries.push_back({e.start, e.end, e.text});
    return entries;
}

// gtest finds this overload through the namespace of Entry, so it must stay beside the type;
// otherwise a failure would print raw bytes.
void PrintTo(const Entry& e, std::ostream* out)
{
    *out << "{" << e.start << ", " << e.end << ", \"" << e.text << "\"}";
}

CStringManager Strings()
{
    CStringManager strings;
    const std::vector<std::uint8_t> table = WriteStringTable({{1042, "Bienvenue", "", 0}, {7, "Fin", "", 0}});
    // EXPECT, since ASSERT returns without a value and cannot be used in a function that returns
    // one.
    EXPECT_TRUE(strings.LoadFromMemory(table));
    return strings;
}

// The base is what one minute counts for: 00:01:02,500 becomes 62.5 with base 60 and 102.5 with
// base 100. Plain entries give their times directly, so the base does not show in them.
struct ParseCase {
    const char* name;
    bool numbered;
    float base;
    const char* bytes;
    std::vector<Entry> entries;
};

class SubTitleParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(SubTitleParseTest, Entries)
{
    const ParseCase& c = GetParam();
    const CStringManager strings = Strings();
    CSubTitleTrack plain;
    CLocalizedSubTitleTrack numbered(&strings);
    // Both kinds are called through the base class, so a numbered case reaches its own format only
    // by virtual dispatch.
    CSubTitleTrack& track = c.numbered ? static_cast<CSubTitleTrack&>(numbered) : plain;
    track.SetTimeBase(c.base);
    track.Parse(c.bytes);
    EXPECT_EQ(EntriesOf(track), c.entries);
}

// A text looked up by its "@" number keeps a final "\r\n", while a literal text loses its last
// line break and joins its lines with "\r\n", even when the bytes had bare line feeds. A broken
// entry drops everything after it, well-formed entries too, and keeps those before it. Names
// become gtest test names, so they must be unique and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Formats, SubTitleParseTest,
    ::testing::Values(
        ParseCase{"PlainLineWithTwoLines",
                  false,
                  100.0f,
                  "{1.5}{3}Bonjour|tout le monde\n",
                  {{1.5f, 3.0f, "Bonjour\ntout le monde"}}},
        ParseCase{"PlainLinesLastWithoutLineFeed",
                  false,
                  100.0f,
                  "{0}{1}Un\n{2.25}{4}Deux",
                  {{0.0f, 1.0f, "Un"}, {2.25f, 4.0f, "Deux"}}},
        ParseCase{
            "PlainBrokenLineEndsTheFile", false, 100.0f, "{0}{1}Un\n{x}{2}Deux\n{3}{4}Trois\n", {{0.0f, 1.0f, "Un"}}},
        ParseCase{"NumberedBase60",
                  true,
                  60.0f,
                  "12\r\n00:01:02,500 --> 00:01:04,000\r\n@1042\r\n\r\n",
                  {{62.5f, 64.0f, "Bienvenue\r\n"}}},
        ParseCase{"NumberedBase100",
                  true,
                  100.0f,
                  "12\r\n00:01:02,500 --> 00:01:04,000\r\n@1042\r\n\r\n",
                  {{102.5f, 104.0f, "Bienvenue\r\n"}}},
        ParseCase{"NumberedHoursAndTwoTextLines",
                  true,
                  60.0f,
                  "1\r\n01:00:00,000 --> 01:00:01,250 X1:2\r\nBonjour\r\ntout le monde\r\n\r\n"
                  "2\r\n01:00:02,000 --> 01:00:03,000\r\n@7\r\n",
                  {{3600.0f, 3601.25f, "Bonjour\r\ntout le monde"}, {3602.0f, 3603.0f, "Fin\r\n"}}},
        // Bare line feeds keep every letter.
        ParseCase{"NumberedLineFeedsOnly",
                  true,
                  60.0f,
                  "1\n00:00:01,000 --> 00:00:02,000\nSalut\nles amis\n\n",
                  {{1.0f, 2.0f, "Salut\r\nles amis"}}},
        ParseCase{"NumberedUnknownIdIsEmpty",
                  true,
                  60.0f,
                  "1\r\n00:00:01,000 --> 00:00:02,000\r\n@99\r\n\r\n",
                  {{1.0f, 2.0f, "\r\n"}}},
        ParseCase{"NumberedBrokenTimingEndsTheFile",
                  true,
                  60.0f,
                  "1\r\n00:00:01,000 --> 00:00:02,000\r\nUn\r\n\r\n2\r\nsoon\r\nDeux\r\n\r\n"
                  "3\r\n00:00:05,000 --> 00:00:06,000\r\nTrois\r\n\r\n",
                  {{1.0f, 2.0f, "Un"}}},
        ParseCase{"NumberedCutInTheTimingLine", true, 60.0f, "1\r\n00:00:01,0", {}},
        ParseCase{"EmptyPlain", false, 100.0f, "", {}}, ParseCase{"EmptyNumbered", true, 60.0f, "", {}}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return info.param.name; });

TEST(SubTitleTrackTest, TextStrictlyInsideItsTimesAndACursorThatOnlyGoesForward)
{
    CSubTitleTrack track;
    track.Parse("{1}{2}Un\n{3}{4}Deux\n{4}{5}Trois\n");
    struct Step {
        float time;
        const char* text;
    };
    // The call that moves the cursor onto an entry shows nothing; the next one shows it.
    const Step steps[] = {{0.5f, ""}, {1.0f, ""},      {1.5f, "Un"}, {2.0f, ""}, {2.5f, ""}, {3.5f, "Deux"}, {4.0f, ""},
                          {4.5f, ""}, {4.6f, "Trois"}, {1.5f, ""},   {5.0f, ""}, {9.0f, ""}, {9.5f, ""}};
    // The order of the steps matters. At 4.0 the cursor still stands on "Deux", whose end is
    // reached but not passed; 4.5 moves it to "Trois" and shows nothing, and 4.6 shows the text.
    // Going back to 1.5 then finds nothing, as the cursor never returns to "Un".
    for (const Step& step : steps)
        EXPECT_EQ(track.GetText(step.time), step.text) << step.time;
    // Reset rewinds the cursor and keeps the entries; the first entry then shows at once, without
    // a call spent on moving to it.
    track.Reset();
    EXPECT_EQ(track.GetText(1.5f), "Un");
    track.Clear();
    EXPECT_TRUE(track.GetEntries().empty());
    EXPECT_EQ(track.GetText(1.5f), "");
}

TEST(SubTitleTrackTest, FilesThroughTheCoresFileManager)
{
    WidgetCore folder({1, true});
    ASSERT_TRUE(folder.created);
    folder.Store("Vid\\Intro.srt", std::string("1\r\n00:00:01,000 --> 00:00:02,000\r\nBonjour\r\n\r\n"));
    folder.Store("Vid\\Empty.srt", std::string());
    // Made without a string manager, which is enough here because the stored text has no "@"
    // number to look up.
    CLocalizedSubTitleTrack track;
    track.SetTimeBase(60.0f);
    ASSERT_TRUE(track.Load("Vid\\Intro.srt"));
    EXPECT_EQ(EntriesOf(track), (std::vector<Entry>{{1.0f, 2.0f, "Bonjour"}}));
    // An empty file counts as loaded, and the entries of the file before it are gone.
    EXPECT_TRUE(track.Load("Vid\\Empty.srt"));
    EXPECT_TRUE(track.GetEntries().empty());
    // A missing file, or one outside the data folder, leaves the track empty.
    ASSERT_TRUE(track.Load("Vid\\Intro.srt"));
    // The good file was loaded again just above, so the empty list below shows that the failed
    // load cleared it.
    EXPECT_FALSE(track.Load("Vid\\Missing.srt"));
    EXPECT_TRUE(track.GetEntries().empty());
    EXPECT_FALSE(track.Load("..\\..\\config.ini"));
    EXPECT_FALSE(track.Load(nullptr));
}

} // namespace
