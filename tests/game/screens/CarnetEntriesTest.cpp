// The notebook's older entry list: the list cleared with its two page numbers, the notebook
// showing the last entry page found, the three builders' widget and area names, and the
// layout filling the two columns page by page.

#include "CarnetFolder.h"

#include "game/screens/notebook/CarnetEntry.h"
#include "ui/widgets/JpegItem.h"
#include "ui/widgets/TxtItem.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The entries, the page number and the page count are reached through free functions, so they
// outlive one notebook. The fixture therefore resets them after each test as well as closing the
// screen.
class CarnetEntriesTest : public testing::Test, public CarnetFolder {
protected:
    CarnetEntriesTest()
    {
        // A picture of 320 by 120 pixels is tall enough that twelve entries cannot share one page
        // of two columns, which the paging test relies on.
        const std::vector<std::uint8_t> picture = FlatJpeg(320, 120, 90, 60, 30);
        Store("Jpg\\Entry.jpg", std::string(picture.begin(), picture.end()));
        StoreSprite("Spr\\Entry.spr", NumberedImages(2, 200, 90));
    }
    void SetUp() override { ASSERT_TRUE(StartSettled()) << Log(); }
    void TearDown() override
    {
        // The containers belong to the fixture, so the notebook is made to forget both before it
        // closes. The IsOpen check comes first because Notebook() dereferences carnet, which is
        // null when the opening failed.
        if (IsOpen())
            for (int column : {0, 1})
                Notebook().SetEntryColumn(column, nullptr);
        CloseCarnet();
        ClearCarnetEntries();
    }

    // The notebook open, its two columns the test's containers, each half the screen wide.
    CCarnetInterface& OpenWithColumns()
    {
        EXPECT_NE(OpenCarnet(), nullptr);
        CCarnetInterface& notebook = Notebook();
        for (int column : {0, 1}) {
            // Column 0 starts at x 0 and column 1 at 0.5, and each is 0.45 wide, so a gap of 0.05
            // keeps them apart.
            columns[column] = std::make_unique<CLayoutContainer>("", 0.5f * float(column), 0.1f, 0.45f, 0.6f, 0,
                                                                 CLayoutArea::NoText, true, false);
            notebook.SetEntryColumn(column, columns[column].get());
        }
        return notebook;
    }
    // Gives the children's names in child order, so a comparison checks the placing as well as the
    // naming.
    std::vector<std::string> Names(int column) const
    {
        std::vector<std::string> names;
        for (std::size_t i = 0; i < columns[column]->GetChildCount(); ++i)
            names.push_back(columns[column]->GetChild(i)->GetName());
        return names;
    }

    // Owned here and lent to the notebook as raw pointers; TearDown takes them back before these
    // are destroyed.
    std::unique_ptr<CLayoutContainer> columns[2];
};

TEST_F(CarnetEntriesTest, ClearingEmptiesTheListAndSetsBothPageNumbersToOne)
{
    // The list and both numbers get values other than the cleared ones, so a reset that missed one
    // of them would show.
    CarnetEntries().push_back({CarnetEntry::Text, 57, "", "A"});
    CarnetEntryPageNumber() = 3;
    CarnetEntryPageCount() = 4;
    EXPECT_TRUE(ClearCarnetEntries());
    EXPECT_TRUE(CarnetEntries().empty());
    EXPECT_EQ(CarnetEntryPageNumber(), 1);
    EXPECT_EQ(CarnetEntryPageCount(), 1);

    CarnetEntries().push_back({CarnetEntry::Text, 57, "", "A"});
    // Destroying also gives the storage back: the capacity must be 0, which a plain clear() of a
    // vector does not promise.
    DestroyCarnetEntries();
    EXPECT_TRUE(CarnetEntries().empty());
    EXPECT_EQ(CarnetEntries().capacity(), 0u);
}

TEST_F(CarnetEntriesTest, TheNotebookShowsTheLastEntryPageFound)
{
    CarnetEntryPageNumber() = 1;
    CarnetEntryPageCount() = 3;
    // The opening moves the page number from 1 to the stored count of 3 and leaves the count
    // alone.
    ASSERT_NE(OpenCarnet(), nullptr);
    EXPECT_EQ(CarnetEntryPageNumber(), 3);
    EXPECT_EQ(CarnetEntryPageCount(), 3);
}

TEST_F(CarnetEntriesTest, EachKindMakesItsWidgetAndAreaUnderItsNamesInTheColumn)
{
    CCarnetInterface& notebook = OpenWithColumns();
    // A text entry is named by its index alone, here 4; the label "Unused" appears in neither
    // name, and the words come from text id 57.
    const CLayoutArea* text = notebook.CreateEntryText(0, 4, {CarnetEntry::Text, 57, "", "Unused"});
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetName(), "CarnetWTxt4");
    ASSERT_NE(text->item, nullptr);
    EXPECT_EQ(text->item->GetName(), "CarnetTxt4");
    EXPECT_STREQ(static_cast<const CTxtItem*>(text->item)->GetText(), "Fendral test");
    EXPECT_FALSE(text->enabled);

    // A video's names join the index and the label, with spaces inside the area's brackets and
    // none inside the widget's.
    const CLayoutArea* video = notebook.CreateEntryVideo(1, 2, {CarnetEntry::Video, 185, "Spr\\Entry.spr", "Owl"});
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->GetName(), "CarnetWVid( 2 Owl )");
    EXPECT_EQ(video->item->GetName(), "CarnetVid(2 Owl)");
    EXPECT_EQ(video->GetTextId(), 185);
    EXPECT_TRUE(video->enabled);

    const CLayoutArea* comment =
        notebook.CreateEntryComment(1, 7, {CarnetEntry::Comment, 186, "Jpg\\Entry.jpg", "Map"});
    ASSERT_NE(comment, nullptr);
    EXPECT_EQ(comment->GetName(), "CarnetWCom( 7 Map )");
    // The widget's name has no closing bracket.
    EXPECT_EQ(comment->item->GetName(), "CarnetCom(7 Map");
    EXPECT_TRUE(static_cast<const CJpegItem*>(comment->item)->IsCreated());
    EXPECT_EQ(comment->GetTextId(), 186);

    // The children stand in the order of the calls; the indices 4, 2 and 7 go into the names and
    // do not choose a place.
    EXPECT_EQ(Names(0), (std::vector<std::string>{"CarnetWTxt4"}));
    EXPECT_EQ(Names(1), (std::vector<std::string>{"CarnetWVid( 2 Owl )", "CarnetWCom( 7 Map )"}));
}

TEST_F(CarnetEntriesTest, WithoutItsColumnABuilderMakesNothing)
{
    // Opened without OpenWithColumns, so neither column has been set by the test.
    ASSERT_NE(OpenCarnet(), nullptr);
    EXPECT_EQ(Notebook().CreateEntryText(0, 0, {CarnetEntry::Text, 57, "", ""}), nullptr);
    EXPECT_EQ(Notebook().CreateEntryComment(1, 0, {CarnetEntry::Comment, 57, "Jpg\\Entry.jpg", "Map"}), nullptr);
    // Nor does the layout.
    CarnetEntries().push_back({CarnetEntry::Text, 57, "", ""});
    Notebook().LayoutEntries();
    EXPECT_EQ(CarnetEntryPageCount(), 1);
}

TEST_F(CarnetEntriesTest, TheLayoutFillsTheLeftColumnThenTheRightAndCountsThePagesItFills)
{
    // The labels repeat the list position, so a name such as "CarnetWCom( 3 E3 )" shows both which
    // entry was placed and the index it was given.
    for (int i = 0; i < 12; ++i)
        CarnetEntries().push_back({CarnetEntry::Comment, 57, "Jpg\\Entry.jpg", "E" + std::to_string(i)});
    CCarnetInterface& notebook = OpenWithColumns();
    // Set after the opening, because opening the notebook changes the page number itself.
    CarnetEntryPageNumber() = 1;
    notebook.LayoutEntries();
    EXPECT_FLOAT_EQ(columns[0]->spacing, 0.0260417f);
    const std::vector<std::string> left = Names(0);
    const std::vector<std::string> right = Names(1);
    ASSERT_FALSE(left.empty());
    ASSERT_FALSE(right.empty());
    const std::size_t firstPage = left.size() + right.size();
    // Entries must be left over, or the second page below would have nothing to show.
    ASSERT_LT(firstPage, 12u);
    // In order: the right column goes on where the left one stopped.
    for (std::size_t i = 0; i < firstPage; ++i) {
        // Past the left column the index restarts in the right one: with three names on the left,
        // entry 3 is right[0].
        const std::string& name = i < left.size() ? left[i] : right[i - left.size()];
        EXPECT_EQ(name, "CarnetWCom( " + std::to_string(i) + " E" + std::to_string(i) + " )");
    }
    EXPECT_EQ(CarnetEntryPageCount(), 2);

    // The second page starts with the first entry the first page left.
    CarnetEntryPageNumber() = 2;
    // The first child is now the first entry left over, so the second layout has removed the first
    // page's areas from the column.
    notebook.LayoutEntries();
    ASSERT_FALSE(Names(0).empty());
    EXPECT_EQ(Names(0)[0], "CarnetWCom( " + std::to_string(firstPage) + " E" + std::to_string(firstPage) + " )");
    // Bounded from below only, since a further page depends on how many entries fit.
    EXPECT_GE(CarnetEntryPageCount(), 2);
}

TEST_F(CarnetEntriesTest, AnEmptyListLeavesTheColumnsEmptyAndOnePage)
{
    CCarnetInterface& notebook = OpenWithColumns();
    notebook.LayoutEntries();
    EXPECT_TRUE(Names(0).empty());
    EXPECT_TRUE(Names(1).empty());
    EXPECT_EQ(CarnetEntryPageCount(), 1);
}

} // namespace
