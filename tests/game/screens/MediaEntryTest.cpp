// The gallery's media list read whole, line by line, and each line read as one entry.

#include "game/screens/gallery/MediaEntry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// The text is opened as an in-memory stream over a local copy, because fmemopen takes a writable
// buffer. The copy outlives the stream, which is closed before the function returns.
Lines ReadText(const std::string& text)
{
    std::string copy = text;
    std::FILE* file = fmemopen(copy.data(), copy.size(), "r");
    // Empty text goes in as a null file, whatever fmemopen made of a zero size, so the empty case
    // takes the same path as the direct null call below.
    const Lines lines = ReadMediaLines(text.empty() ? nullptr : file);
    if (file)
        std::fclose(file);
    return lines;
}

TEST(MediaEntryTest, ALineReadsAsKindFilesAndCaption)
{
    // 63 characters is the longest word a line may hold: one more, in either file name, and the
    // whole line is refused.
    const std::string word63(63, 'w');
    struct Case {
        std::string line;
        bool taken;
        CMediaEntry entry;
    };
    // An unknown kind such as "Comic" reads as Picture. A number that is missing or has no leading
    // digits gives -1, while "12x" gives 12.
    const Case cases[] = {
        {"Picture Jpg\\a.jpg Jpg\\b.jpg 12", true, {CMediaEntry::Picture, "Jpg\\a.jpg", "Jpg\\b.jpg", 12}},
        {"video Mov\\m.qmv Jpg\\t.jpg", true, {CMediaEntry::Video, "Mov\\m.qmv", "Jpg\\t.jpg", -1}},
        {"SOUND ogg\\s.ogg  Jpg\\t.jpg\t-1", true, {CMediaEntry::Sound, "ogg\\s.ogg", "Jpg\\t.jpg", -1}},
        {"bD page.spr t.jpg 7", true, {CMediaEntry::Bd, "page.spr", "t.jpg", 7}},
        {"Comic a.jpg b.jpg 3", true, {CMediaEntry::Picture, "a.jpg", "b.jpg", 3}},
        {"", true, {}},
        {"Picture a.jpg", true, {CMediaEntry::Picture, "a.jpg", "", -1}},
        {"Picture a.jpg b.jpg 12x", true, {CMediaEntry::Picture, "a.jpg", "b.jpg", 12}},
        {"Picture a.jpg b.jpg none", true, {CMediaEntry::Picture, "a.jpg", "b.jpg", -1}},
        {"Video ..\\..\\Out.qmv t.jpg 4", true, {CMediaEntry::Video, "..\\..\\Out.qmv", "t.jpg", 4}},
        {"Picture " + word63 + " " + word63 + " 1", true, {CMediaEntry::Picture, word63, word63, 1}},
        {"Picture " + word63 + "x b.jpg 1", false, {}},
        {"Picture a.jpg " + word63 + "x 1", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // No case expects "before" or 99, so a field the parser forgets to reset shows in the
        // comparison, and a refused line must leave the old file name.
        CMediaEntry entry{CMediaEntry::Sound, "before", "before", 99};
        ASSERT_EQ(ParseMediaEntry(c.line, entry), c.taken);
        if (c.taken)
            EXPECT_EQ(entry, c.entry);
        else
            EXPECT_EQ(entry.mediaFile, "before");
    }
}

// Whole lines, however long, with the "\r" of CR LF files dropped; a last line without its
// line feed counts, an empty line too.
TEST(MediaEntryTest, TheFileIsReadInWholeLines)
{
    // 316 characters in all, to show that a line is not cut at some buffer length.
    const std::string longLine = "Picture " + std::string(300, 'a') + " b.jpg 1";
    struct Case {
        std::string text;
        Lines lines;
    };
    const Case cases[] = {
        {"", {}},
        {"a b c 1\n", {"a b c 1"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\n\nc", {"a", "", "c"}},
        {longLine + "\nnext\n", {longLine, "next"}},
        {"a\rb\n", {"a\rb"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadText(c.text), c.lines) << c.text.substr(0, 20);
    EXPECT_EQ(ReadMediaLines(nullptr), Lines{});
}

} // namespace
