// The journal's pages over a started game: the layout of a page with entries of known
// heights, the page buttons, the names by list position, the screen's opening, the borrowed
// back-to-game button, and the game's page words with each kind of current interface.

#include "game/screens/JournalFixture.h"

#include "game/interface/GameInterface.h"
#include "game/screens/viewer/MediaViewer2Interface.h"
#include "ui/widgets/JpegItem.h"
#include "ui/widgets/TxtItem.h"

#include <gtest/gtest.h>

namespace {

using Names = std::vector<std::string>;

// Builds the name the journal gives a movie entry's area: the entry's zero-based place in the
// list, then its movie file. It matches only entries whose movie is "m", so tests that compare
// with it pass "m" to AddMovie in place of its default.
std::string Movie(int index) { return "JournalWVid( " + std::to_string(index) + " m )"; }

// Starts a game for each test with an empty entry list, which JournalFolder resets both when built
// and when destroyed. SetUp does not open the journal: a test calls Open itself, before or after
// adding entries, and the order matters because opening picks the page from the entries then in
// the list.
class JournalPages : public testing::Test, public JournalFolder {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartGame()) << Log();
        // The expected fractions in these tests are worked out for 768 lines, so another screen
        // height is stopped here rather than in the layout checks.
        ASSERT_EQ(game->GetScreenHeight(), 768u);
    }
    void TearDown() override
    {
        // The game was given a raw pointer to the journal, so another interface becomes current
        // before the journal is destroyed.
        game->SetCurInterface(game->GetMainInterface());
        journal.reset();
    }
    // A test that opens the journal twice must first make another interface current and reset the
    // journal; otherwise the assignment would destroy the old one while the game still has it as
    // current.
    void Open()
    {
        journal = std::make_unique<CJournalInterface>(1024, 768);
        ASSERT_TRUE(journal->Create("scp\\JournalInterface.scp")) << Log();
        game->SetCurInterface(journal.get());
    }
    Names Left() const { return AreaNames(journal->GetColumn(CJournalInterface::LeftColumn)); }
    Names Right() const { return AreaNames(journal->GetColumn(CJournalInterface::RightColumn)); }

    std::unique_ptr<CJournalInterface> journal;
};

// Of a column, 100 pixels take 0.234, 192 take 0.450, 300 take 0.703 and 430 take 1.008. In the
// first case 0.450 + 0.703 is too much, so entry 1 goes right; 0.703 + 0.234 leaves room even with
// the gap, so entry 2 follows. Entry 2 would also have fitted under entry 0, but filling does not
// return to the left column.
TEST_F(JournalPages, APageTakesTheEntriesThatFitTheLeftColumnThenTheRight)
{
    struct Case {
        const char* what;
        std::vector<int> heights;
        std::int32_t page;
        Names left, right;
        // The count as it stands after laying out this page, which can depend on the page asked
        // for: the list with the 430 pixel entry gives 2 from page 1 but 4 from page 3.
        std::int32_t pageCount;
    };
    const Case cases[] = {
        {"the second entry fails the left column and fits the right; the third follows it there",
         {192, 300, 100, 192},
         1,
         {Movie(0)},
         {Movie(1), Movie(2)},
         2},
        {"the page after it starts with the entry that did not fit", {192, 300, 100, 192}, 2, {Movie(3)}, {}, 2},
        {"an entry that fits in neither column opens the next page",
         {192, 192, 192, 300},
         1,
         {Movie(0), Movie(1)},
         {Movie(2)},
         2},
        {"and starts it", {192, 192, 192, 300}, 2, {Movie(3)}, {}, 2},
        {"a page past the list's end shows its last page", {192, 192}, 5, {Movie(0), Movie(1)}, {}, 1},
        {"an entry taller than a column is never shown", {192, 430, 100}, 1, {Movie(0)}, {}, 2},
        {"and every page from it stays empty, each raising the count", {192, 430, 100}, 3, {}, {}, 4},
    };
    Open();
    for (const Case& c : cases) {
        ResetJournalEntries();
        for (std::size_t i = 0; i < c.heights.size(); ++i)
            AddMovie(std::int32_t(100 + i), c.heights[i], "m");
        // FillPage takes the page from this shared number and the entries from the shared list, so
        // both are set before the call.
        JournalPageNumber() = c.page;
        journal->FillPage();
        EXPECT_EQ(Left(), c.left) << c.what;
        EXPECT_EQ(Right(), c.right) << c.what;
        EXPECT_EQ(JournalPageCount(), c.pageCount) << c.what;
    }
}

TEST_F(JournalPages, TheColumnsStackTheirEntriesWithTheGapAndAnEmptyJournalLeavesThem)
{
    Open();
    for (int i = 0; i < 3; ++i)
        AddMovie(100 + i, 192, "m");
    JournalPageNumber() = 1;
    journal->FillPage();
    CLayoutContainer* left = journal->GetColumn(CJournalInterface::LeftColumn);
    ASSERT_EQ(left->GetChildCount(), 2u);
    // The sprite takes 192 / 600 = 0.32 of the screen and the column 546 / 768 = 0.711 of it, so
    // the entry takes 0.32 / 0.711 = 0.45 of the column.
    const float height = 192.0f / 600.0f / (546.0f / 768.0f);
    EXPECT_NEAR(left->GetChild(0)->GetHeight(), height, 1e-4f);
    EXPECT_NEAR(left->GetChild(0)->GetY(), 0.0f, 1e-6f);
    EXPECT_NEAR(left->GetChild(1)->GetY(), height + CJournalInterface::EntryGap, 1e-4f);
    EXPECT_NEAR(left->spacing, 20.0f / 768.0f, 1e-7f);

    ResetJournalEntries();
    // With no entries FillPage leaves both columns alone, so the three areas of the previous
    // layout are still there although their entries are gone from the list.
    journal->FillPage();
    EXPECT_EQ(Left(), (Names{Movie(0), Movie(1)}));
    EXPECT_EQ(Right(), Names{Movie(2)});
}

TEST_F(JournalPages, ThePageButtonsFollowThePageNumberAndCount)
{
    struct Case {
        std::int32_t page, count;
        std::vector<bool> enabled;
    };
    const Case cases[] = {
        {2, 3, {true, true, true, true}},
        {3, 3, {true, true, false, false}},
        {1, 3, {false, false, true, true}},
        {1, 1, {false, false, false, false}},
    };
    Open();
    for (const Case& c : cases) {
        // The list is empty here, so the page and count written by hand are what decides the
        // buttons: Start and Previous need a page before this one, Next and End a page after it.
        JournalPageNumber() = c.page;
        JournalPageCount() = c.count;
        journal->UpdateButtons();
        EXPECT_EQ(Buttons(*journal), c.enabled) << c.page << " of " << c.count;
    }
}

TEST_F(JournalPages, EachPageOperationLaysThePageOutAgainEvenWhenItsNumberStays)
{
    Open();
    for (int i = 0; i < 6; ++i)
        AddMovie(100 + i, 192, "m");
    struct Step {
        void (CJournalInterface::*operation)();
        std::int32_t page;
    };
    // Six entries of 192 pixels: four a page, so the opening found two pages.
    ASSERT_EQ(JournalPageCount(), 1);
    // The screen was opened before the entries were added, so this call is the first to lay them
    // out and brings the count to two.
    journal->FirstPage();
    const Step steps[] = {
        {&CJournalInterface::PrevPage, 1}, {&CJournalInterface::LastPage, 2}, {&CJournalInterface::NextPage, 2},
        {&CJournalInterface::PrevPage, 1}, {&CJournalInterface::NextPage, 2}, {&CJournalInterface::FirstPage, 1},
    };
    // The steps run on from one another. PrevPage on page 1 and NextPage on page 2 have nowhere to
    // go and keep the number, yet they must still rebuild the page.
    for (const Step& step : steps) {
        // A dropped background shows that it is made again.
        journal->Release();
        ASSERT_EQ(journal->GetBackground(), nullptr);
        (journal.get()->*step.operation)();
        EXPECT_EQ(JournalPageNumber(), step.page);
        ASSERT_NE(journal->GetBackground(), nullptr);
        EXPECT_EQ(journal->GetBackground()->GetName(), "JpgJournal");
        EXPECT_TRUE(journal->GetBackground()->IsVisible());
        EXPECT_EQ(JournalPageCount(), 2);
    }
    // Taller entries on the same page show that the page is laid out again.
    ResetJournalEntries();
    for (int i = 0; i < 3; ++i)
        AddMovie(100 + i, 300, "m");
    // Already on page 1, so the number stays. Two entries of 300 pixels do not share a column (2 x
    // 0.703), so each column holds one and the third entry waits for page 2.
    journal->PrevPage();
    EXPECT_EQ(JournalPageNumber(), 1);
    EXPECT_EQ(Left(), Names{Movie(0)});
    EXPECT_EQ(Right(), Names{Movie(1)});
}

TEST_F(JournalPages, EntriesAreNamedByTheirPlaceInTheListWithTheirKindsLook)
{
    const std::vector<std::uint8_t> comic = FlatJpeg(120, 60, 10, 20, 30);
    Store("Jpg\\C.jpg", std::string(comic.begin(), comic.end()));
    AddMovie(100, 100, "Mov\\one.qmv");
    AppendJournalEntry({CJournalEntry::Text, 900, "", ""});
    AppendJournalEntry({CJournalEntry::Comics, 901, "Jpg\\C.jpg", "Strip"});
    // Another kind is kept in the list but builds nothing.
    AppendJournalEntry({7, 902, "", ""});
    Open();
    ASSERT_EQ(Left(), (Names{"JournalWVid( 0 Mov\\one.qmv )", "JournalWTxt1", "JournalWCom( 2 Strip )"}));
    CLayoutContainer* left = journal->GetColumn(CJournalInterface::LeftColumn);
    struct Case {
        const char* item;
        std::int32_t caption;
        bool enabled;
        // Fractions of the column. A width of -1 marks one that is only checked to be above zero.
        float x, width;
    };
    const Case cases[] = {
        {"JournalVid(0 Mov\\one.qmv)", 100, true, 0.2775f, 0.4375f},
        {"JournalTxt1", CLayoutArea::NoText, false, 0.0f, -1.0f},
        {"JournalCom(2 Strip", 901, true, 125.0f / 880.0f, 630.0f / 880.0f},
    };
    // The areas stand in list order, so the index of a case is also the index of its child in the
    // left column.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const CLayoutArea* area = left->GetChild(i);
        ASSERT_NE(area->item, nullptr) << c.item;
        EXPECT_EQ(area->item->GetName(), c.item);
        EXPECT_EQ(area->GetTextId(), c.caption) << c.item;
        EXPECT_EQ(area->enabled, c.enabled) << c.item;
        EXPECT_NEAR(area->GetX(), c.x, 1e-6f) << c.item;
        if (c.width > 0)
            EXPECT_NEAR(area->GetWidth(), c.width, 1e-6f) << c.item;
        else
            EXPECT_GT(area->GetWidth(), 0.0f) << c.item;
    }
    // The text's body in the journal's black, in font 8.
    const auto* text = dynamic_cast<const CTxtItem*>(left->GetChild(1)->item);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text->GetText(), "A short line.");
    EXPECT_EQ(text->GetColour(), 0xFF000000u);
    EXPECT_EQ(text->GetFont(), 8);
}

TEST_F(JournalPages, TheScreenOpensOnTheLastPageOfTheJournal)
{
    struct Case {
        int entries;
        std::int32_t page;
        std::vector<bool> buttons;
        Names left;
    };
    const Case cases[] = {
        {0, 1, {false, false, false, false}, {}},
        // Two and a half pages of four entries.
        {10, 3, {true, true, false, false}, {Movie(8), Movie(9)}},
    };
    // Entries are added before Open, since opening chooses the page. Ten entries fill pages of
    // four, four and two, so page 3 holds entries 8 and 9, both in the left column.
    for (const Case& c : cases) {
        ResetJournalEntries();
        for (int i = 0; i < c.entries; ++i)
            AddMovie(100 + i, 192, "m");
        Open();
        EXPECT_EQ(JournalPageNumber(), c.page) << c.entries;
        EXPECT_EQ(JournalPageCount(), c.page) << c.entries;
        EXPECT_EQ(Buttons(*journal), c.buttons) << c.entries;
        EXPECT_EQ(Left(), c.left) << c.entries;
        // The order of TearDown, repeated here because the next round opens a new journal.
        game->SetCurInterface(game->GetMainInterface());
        journal.reset();
    }
}

TEST_F(JournalPages, TheScreenBorrowsTheBackToGameButtonAndGivesItBackHidden)
{
    auto* inGame = dynamic_cast<CGameInterface*>(game->GetMainInterface());
    ASSERT_NE(inGame, nullptr);
    CLayoutContainer* band = inGame->GetBand();
    ASSERT_EQ(band->GetName(), "BaseInterf");
    CLayoutArea* back = band->FindByName("BackToGame");
    ASSERT_NE(back, nullptr);
    Open();
    EXPECT_EQ(band->FindByName("BackToGame"), nullptr);
    // The same area object is moved, not copied: it leaves the band and hangs under the journal's
    // dummy container while the journal is open.
    EXPECT_EQ(journal->GetDummy()->FindByName("BackToGame"), back);
    EXPECT_FALSE(journal->GetDummy()->enabled);
    EXPECT_TRUE(inGame->IsBackToGameShown());

    game->SetCurInterface(game->GetMainInterface());
    journal.reset();
    // The button comes back as the band's last child, whatever its place was before.
    EXPECT_EQ(band->GetChild(band->GetChildCount() - 1), back);
    EXPECT_FALSE(inGame->IsBackToGameShown());
    EXPECT_FALSE(back->visible);
}

// The page carries over from case to case, so their order matters. Ten entries open on page 3, and
// the first word steps back to 2. Words match in any letter case, and while the viewer or no
// interface is current the page stays at 2.
TEST_F(JournalPages, ThePageWordsTurnOnlyTheJournalsPages)
{
    for (int i = 0; i < 10; ++i)
        AddMovie(100 + i, 192, "m");
    Open();
    CMediaViewer2Interface viewer;
    ASSERT_TRUE(viewer.Create("scp\\JournalInterface.scp"));
    enum Current { Journal, Viewer, None };
    struct Case {
        Current current;
        const char* word;
        std::int32_t page;
    };
    const Case cases[] = {
        {Journal, "JournalPrev", 2}, {Journal, "journalprev", 1}, {Journal, "JournalPrev", 1},
        {Journal, "JournalEnd", 3},  {Journal, "JournalNext", 3}, {Journal, "JOURNALSTART", 1},
        {Journal, "JournalNext", 2}, {Viewer, "JournalNext", 2},  {Viewer, "JournalEnd", 2},
        {None, "JournalStart", 2},   {Journal, "JournalEnd", 3},
    };
    // The last case makes the journal current again, so the game no longer points at the local
    // viewer when that is destroyed at the end of the test.
    for (const Case& c : cases) {
        game->SetCurInterface(c.current == Journal  ? static_cast<CInterface*>(journal.get())
                              : c.current == Viewer ? static_cast<CInterface*>(&viewer)
                                                    : nullptr);
        EXPECT_EQ(game->OnCommand(c.word, ""), nullptr) << c.word;
        EXPECT_EQ(JournalPageNumber(), c.page) << c.word << " with interface " << c.current;
    }
    EXPECT_EQ(viewer.GetCurrentPage(), 0u);
    EXPECT_EQ(JournalPageCount(), 3);
}

} // namespace
