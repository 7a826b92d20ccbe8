// The journal's entry list: one entry a text id, the first one added winning, and a reset
// that empties it and brings both page numbers back to 1.

#include "game/state/JournalEntry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Shown {
    std::int32_t kind;
    std::int32_t textId;
    std::string picture;
    std::string media;
    bool operator==(const Shown&) const = default;
};

std::vector<Shown> Entries()
{
    std::vector<Shown> shown;
    for (const CJournalEntry& entry : JournalEntries())
        shown.push_back({entry.kind, entry.textId, entry.picture, entry.media});
    return shown;
}

class JournalList : public testing::Test {
protected:
    void SetUp() override { ResetJournalEntries(); }
    void TearDown() override { ResetJournalEntries(); }
};

TEST_F(JournalList, EntriesKeepTheirOrderAndTheFirstOfATextIdWins)
{
    struct Case {
        CJournalEntry entry;
        bool added;
    };
    const Case cases[] = {
        {{CJournalEntry::Text, 10, "", ""}, true},
        {{CJournalEntry::Movie, 20, "spr\\news.spr", "avi\\news.avi"}, true},
        {{CJournalEntry::Text, 10, "", ""}, false},
        // Whatever its kind or files, a known text id adds nothing.
        {{CJournalEntry::Movie, 10, "spr\\other.spr", "avi\\other.avi"}, false},
        {{CJournalEntry::Comics, 5, "jpg\\page.jpg", "Comic1"}, true},
        {{CJournalEntry::Comics, 20, "jpg\\late.jpg", "Comic2"}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AppendJournalEntry(c.entry), c.added) << c.entry.textId;
    EXPECT_EQ(Entries(), (std::vector<Shown>{{CJournalEntry::Text, 10, "", ""},
                                             {CJournalEntry::Movie, 20, "spr\\news.spr", "avi\\news.avi"},
                                             {CJournalEntry::Comics, 5, "jpg\\page.jpg", "Comic1"}}));
}

TEST_F(JournalList, AResetEmptiesTheListAndSetsBothPageNumbersToOne)
{
    EXPECT_EQ(JournalPageNumber(), 1);
    EXPECT_EQ(JournalPageCount(), 1);
    AppendJournalEntry({CJournalEntry::Text, 1, "", ""});
    JournalPageNumber() = 3;
    JournalPageCount() = 4;
    ResetJournalEntries();
    EXPECT_TRUE(JournalEntries().empty());
    EXPECT_EQ(JournalPageNumber(), 1);
    EXPECT_EQ(JournalPageCount(), 1);
    // An id removed by the reset can come again.
    EXPECT_TRUE(AppendJournalEntry({CJournalEntry::Movie, 1, "a", "b"}));
    JournalChanged();
    EXPECT_EQ(Entries(), (std::vector<Shown>{{CJournalEntry::Movie, 1, "a", "b"}}));
}

} // namespace
