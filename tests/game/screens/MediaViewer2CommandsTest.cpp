// The page viewer's command language over a started core: what each command declares or
// changes, the defaults of what it could not read, and the commands that reach built widgets.

#include "ViewerFixture.h"

#include "ui/widgets/LstBoxItem.h"
#include "ui/widgets/SliderItem.h"
#include "ui/widgets/SprItem.h"
#include "ui/widgets/TxtItem.h"

#include <gtest/gtest.h>

namespace {

using Strings = std::vector<std::string>;

// SetUp checks the flags the fixture base has already set. A fatal failure here makes GoogleTest
// skip the test body, so no test goes on with a viewer that was not created.
class MediaViewer2CommandsTest : public testing::Test, public ViewerFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.created) << folder.Log();
        ASSERT_TRUE(created) << folder.Log();
    }
    // The reference points into the page's item list, so it is fetched after the declarations:
    // adding further items can move the records.
    const CMVItem& Common(std::size_t index) { return viewer->GetCommonPage().items.at(index); }
};

TEST_F(MediaViewer2CommandsTest, CommandWordsAreMatchedInAnyCapitalsAndAnswerNothing)
{
    EXPECT_EQ(Send("addtext", "NAME=Title X=10 T=5"), nullptr);
    EXPECT_EQ(Send("ADDPICTURE", "NAME=P"), nullptr);
    EXPECT_EQ(Send("NoSuchCommand", "NAME=Q"), nullptr);
    EXPECT_EQ(Send(nullptr, "NAME=Q"), nullptr);
    // Two of the four commands left a record. The unknown word and the null command were dropped
    // without an error answer.
    ASSERT_EQ(viewer->GetCommonPage().items.size(), 2u);
    // "T=" does not match "Y=": Y and T keep their defaults.
    const CMVItem& title = Common(0);
    EXPECT_EQ(title.kind, CMVItem::Text);
    EXPECT_EQ(title.name, "Title");
    EXPECT_EQ(title.x, 10);
    EXPECT_EQ(title.y, 0);
    EXPECT_EQ(title.captionId, -1);
    EXPECT_TRUE(title.active);
    EXPECT_EQ(Common(1).kind, CMVItem::Picture);
}

TEST_F(MediaViewer2CommandsTest, AnItemWithoutANameIsNamedByItsIndexAndInactive)
{
    // Before the first page items join the common page (1 + n); after it the last page (1000 + n).
    Send("AddText", "name=x");
    // "-" and "--" count as no name, yet the fields after them are still read: X=3 arrives in the
    // second item. The lower-case "name=" above does not match the key at all, so nothing after it
    // would be read either.
    Send("AddText", "NAME=- X=3");
    Send("AddText", "NAME=--");
    Send("AddText", "NAME=Named");
    Send("AddPage", "");
    Send("AddSprite", "NAME=-");
    Send("AddSprite", "NAME=S");
    Send("AddPage", "");
    Send("AddButton", "");
    const CMVPage& common = viewer->GetCommonPage();
    ASSERT_EQ(common.items.size(), 4u);
    const char* names[] = {"MV_WMedia1", "MV_WMedia2", "MV_WMedia3", "Named"};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(common.items[i].name, names[i]);
        // The index counts named items too: "Named" is the fourth item and has index 4, though its
        // name does not show it.
        EXPECT_EQ(common.items[i].index, std::int32_t(i + 1));
        EXPECT_EQ(common.items[i].active, i == 3) << i;
    }
    // name=x left every field at its default.
    EXPECT_EQ(common.items[0].x, 0);
    EXPECT_EQ(common.items[0].textId, -1);
    EXPECT_EQ(common.items[1].x, 3);
    ASSERT_EQ(viewer->GetPageCount(), 2u);
    const CMVPage& first = *viewer->GetPage(1);
    ASSERT_EQ(first.items.size(), 2u);
    EXPECT_EQ(first.items[0].name, "MV_WMedia1000");
    EXPECT_FALSE(first.items[0].active);
    EXPECT_EQ(first.items[1].index, 1001);
    // Numbering starts again at 1000 on each of these two pages, so a generated name is unique
    // within its page but not across pages.
    EXPECT_EQ(viewer->GetPage(2)->items.at(0).name, "MV_WMedia1000");
}

TEST_F(MediaViewer2CommandsTest, EachDeclarationTakesItsFieldsAndTheColoursOfThatMoment)
{
    // A component outside 0 to 255 becomes 255, not its low byte, and so does a missing alpha:
    // 300, -1 and 7 give FF, FF and 07 under an alpha of FF.
    Send("SetTextColor", "R=300 G=-1 B=7");
    EXPECT_EQ(viewer->GetTextColour(), 0xFFFFFF07u);
    Send("AddText", "NAME=T X=1 Y=2 T=3 ID=4 W=5 H=6 F=7 A=center");
    // Alpha is the top byte, then red, green and blue, hence 0x04010203. The text declared before
    // this command keeps its old colour, because the colour is copied into the record when the
    // item is declared.
    Send("SetTextColor", "R=1 G=2 B=3 A=4");
    Send("AddText", "NAME=U X=0 Y=0 T=-1 ID=-1 W=-1 H=-1 F=0 A=Left");
    Send("AddText", "NAME=V X=0 Y=0 T=-1 ID=-1 W=-1 H=-1 F=0 A=right");
    Send("AddText", "NAME=W X=0 Y=0 T=-1 ID=-1 W=-1 H=-1 F=0 A=middle");
    Send("SetListActiveColor", "R=1");
    Send("SetListInactiveColor", "G=1");
    // The later command replaces the whole colour. Missing red, green or blue count as 0 and a
    // missing alpha as 255, so this ends as 0xFF000200, and the empty focus command below gives
    // opaque black.
    Send("SetListInactiveColor", "R=0 G=2");
    Send("SetListDisabledColor", "R=0 G=0 B=3 A=0");
    Send("SetListFocusColor", "");
    Send("AddList", "NAME=L X=10 Y=20 W=300 H=90 F=2 T=8");
    // For a slider W is the length of the track, kept in trackWidth, and V is held to 0 to 100:
    // 150 is stored as 100, and the -5 of the next slider as 0.
    Send("AddSlider", "NAME=S1 X=1 Y=2 W=3 V=150 T=4 FILE=spr\\Knob.spr");
    Send("AddSlider", "NAME=S2 X=0 Y=0 W=0 V=-5");
    Send("AddSprite", "NAME=P X=-1 Y=5 T=2 FILE=spr\\Button.spr FPS=80 FRAME=2");
    Send("AddSaveItem", "NAME=Save X=1 Y=2 W=160 H=120 T=9");
    Send("AddButtonNextPage", "X=600 Y=700 T=12 FILE=spr\\Button.spr");

    const CMVPage& common = viewer->GetCommonPage();
    // Four texts, a list, two sliders, a sprite, a save slot and a page button. The colour
    // commands add no item, and with no page declared everything lands on the common page.
    ASSERT_EQ(common.items.size(), 10u);
    const CMVItem& t = common.items[0];
    EXPECT_EQ((Strings{t.name, std::to_string(t.x), std::to_string(t.y), std::to_string(t.captionId)}),
              (Strings{"T", "1", "2", "3"}));
    EXPECT_EQ(t.textId, 4);
    EXPECT_EQ(t.width, 5);
    EXPECT_EQ(t.height, 6);
    EXPECT_EQ(t.font, 7u);
    EXPECT_EQ(t.alignment, CMVItem::AlignCentre);
    EXPECT_EQ(t.textColour, 0xFFFFFF07u);
    EXPECT_EQ(common.items[1].textColour, 0x04010203u);
    EXPECT_EQ(common.items[1].alignment, CMVItem::AlignLeft);
    EXPECT_EQ(common.items[2].alignment, CMVItem::AlignRight);
    // A word other than left, right or center falls back to no alignment, whereas the capital in
    // "Left" above made no difference.
    EXPECT_EQ(common.items[3].alignment, CMVItem::AlignNone);
    const CMVItem& list = common.items[4];
    EXPECT_EQ(list.kind, CMVItem::ListBox);
    EXPECT_EQ(list.width, 300);
    EXPECT_EQ(list.height, 90);
    EXPECT_EQ(list.font, 2u);
    EXPECT_EQ(list.captionId, 8);
    EXPECT_EQ(list.activeColour, 0xFF010000u);
    EXPECT_EQ(list.inactiveColour, 0xFF000200u);
    EXPECT_EQ(list.disabledColour, 0x00000003u);
    EXPECT_EQ(list.focusColour, 0xFF000000u);
    // -1 marks a list that has been given no scroll bar; AddListSlider fills these fields in.
    EXPECT_EQ(list.listSliderX, -1);
    EXPECT_EQ(common.items[5].value, 100);
    EXPECT_EQ(common.items[5].trackWidth, 3);
    EXPECT_EQ(common.items[5].captionId, 4);
    EXPECT_EQ(common.items[5].file, "spr\\Knob.spr");
    EXPECT_EQ(common.items[6].value, 0);
    EXPECT_EQ(common.items[6].trackWidth, 0);
    const CMVItem& sprite = common.items[7];
    EXPECT_EQ(sprite.x, -1);
    EXPECT_EQ(sprite.framePeriod, 80);
    EXPECT_EQ(sprite.frame, 2);
    EXPECT_EQ(common.items[8].kind, CMVItem::SaveSlot);
    EXPECT_EQ(common.items[8].width, 160);
    EXPECT_EQ(common.items[8].height, 120);
    // The page buttons bring a fixed name of their own and need no NAME. They are active from the
    // start, unlike other items declared without one.
    EXPECT_EQ(common.items[9].name, "MV_NextPage");
    EXPECT_TRUE(common.items[9].active);
    EXPECT_EQ(common.items[9].captionId, 12);
}

TEST_F(MediaViewer2CommandsTest, PagesFilterTheirBackgroundWhereTheDefaultBackgroundDoesNot)
{
    // The default background is stored exactly as written, so "-" stays "-" here, while AddPage
    // turns "-", "--" and an empty value into no background.
    Send("SetDefaultBackground", "BACK=-");
    EXPECT_EQ(viewer->GetCommonPage().background, "-");
    // Fields are read in a fixed order and reading stops at the first that does not match.
    // "PREV=2" without a BACK before it is therefore not read, and the fourth page keeps previous
    // at -1.
    for (const char* back : {"BACK=-", "BACK=--", "BACK=", "PREV=2", "BACK=pic\\One.jpg PREV=3 NEXT=1 TIME=1000"})
        Send("AddPage", back);
    ASSERT_EQ(viewer->GetPageCount(), 5u);
    for (std::uint32_t page = 1; page <= 4; ++page) {
        EXPECT_EQ(viewer->GetPage(page)->background, "") << page;
        EXPECT_EQ(viewer->GetPage(page)->previous, -1) << page;
    }
    const CMVPage& last = *viewer->GetPage(5);
    EXPECT_EQ(last.background, "pic\\One.jpg");
    EXPECT_EQ(last.previous, 3);
    EXPECT_EQ(last.next, 1);
    EXPECT_EQ(last.time, 1000);
}

TEST_F(MediaViewer2CommandsTest, ACommandWithoutArgumentTextDeclaresNothing)
{
    // Null is not the same as empty text: AddPage with "" declares a page in other tests, but with
    // null it declares none.
    for (const char* command : {"AddPage", "AddText", "AddSprite", "AddButtonFirstPage", "AddList", "SetNotify"})
        Send(command, nullptr);
    EXPECT_TRUE(viewer->GetCommonPage().items.empty());
    EXPECT_EQ(viewer->GetPageCount(), 0u);
    // The switches take no argument text as "on".
    Send("SetPageTransition", nullptr);
    EXPECT_TRUE(viewer->IsPageTransition());
    Send("SetPageTransition", "0");
    EXPECT_FALSE(viewer->IsPageTransition());
    Send("QuitIfClick", "");
    EXPECT_TRUE(viewer->IsQuitOnClick());
    Send("QuitIfClick", "no");
    EXPECT_FALSE(viewer->IsQuitOnClick());
}

TEST_F(MediaViewer2CommandsTest, ShowCursorChangesTheCursorAtOnceAndIsKeptForDrawing)
{
    Send("ShowCursor", "0");
    EXPECT_FALSE(Core().GetCursorState().IsShown());
    // The wish is kept apart from the core's cursor state, which lets Draw put the cursor back
    // after other code has changed it.
    EXPECT_FALSE(viewer->IsCursorWanted());
    // Shown by someone else, the viewer hides it again when it draws.
    Core().GetCursorState().SetShown(true);
    viewer->Draw();
    EXPECT_FALSE(Core().GetCursorState().IsShown());
    Send("ShowCursor", "yes");
    EXPECT_TRUE(Core().GetCursorState().IsShown());
    EXPECT_TRUE(viewer->IsCursorWanted());
}

TEST_F(MediaViewer2CommandsTest, DisplayPageWithoutANumberShowsTheFirstPage)
{
    Send("AddPage", "");
    Send("AddPage", "");
    // An unreadable number falls back to 1 here, while the -1 sent below is read, names no page
    // and leaves page 2 on screen.
    Send("DisplayPage", "");
    EXPECT_EQ(viewer->GetCurrentPage(), 1u);
    Send("DisplayPage", "2");
    EXPECT_EQ(viewer->GetCurrentPage(), 2u);
    Send("DisplayPage", "-1");
    EXPECT_EQ(viewer->GetCurrentPage(), 2u);
    Send("DisplayFirstPage", nullptr);
    EXPECT_EQ(viewer->GetCurrentPage(), 1u);
    Send("DisplayLastPage", nullptr);
    EXPECT_EQ(viewer->GetCurrentPage(), 2u);
    Send("DisplayPreviousPage", nullptr);
    EXPECT_EQ(viewer->GetCurrentPage(), 1u);
    Send("DisplayNextPage", nullptr);
    EXPECT_EQ(viewer->GetCurrentPage(), 2u);
    // Six entries for seven commands: the request for page -1 sent nothing.
    EXPECT_EQ(TakeActions(), (Strings{"Change|Page|1", "Change|Page|2", "Change|Page|1", "Change|Page|2",
                                      "Change|Page|1", "Change|Page|2"}));
}

TEST_F(MediaViewer2CommandsTest, SetNotifyActivatesOnlyOnOneAndChangesBuiltAreasAtOnce)
{
    Send("AddButton", "NAME=B X=0 Y=0 T=-1 FILE=spr\\Button.spr");
    Send("AddPage", "");
    Send("AddButton", "NAME=B X=0 Y=0 T=-1 FILE=spr\\Button.spr");
    Send("AddButton", "NAME=B X=100 Y=0 T=-1 FILE=spr\\Button.spr");
    Send("AddPage", "");
    Send("AddButton", "NAME=B X=0 Y=0 T=-1 FILE=spr\\Button.spr");
    Send("DisplayPage", "1");
    // NOTIFY is not a plain truth value: 1 activates, while 2, like 0 or a missing number,
    // deactivates.
    Send("SetNotify", "NAME=B NOTIFY=2");
    const CMVItem& common = viewer->GetCommonPage().items[0];
    EXPECT_FALSE(common.active);
    // The common page was built by DisplayPage, so the change must reach the record, the area and
    // the widget. Page 2 has no area yet and changes in its record alone.
    EXPECT_FALSE(common.GetArea()->enabled);
    EXPECT_FALSE(common.GetArea()->item->IsEnabled());
    // The first of the name in each page, and only the first.
    EXPECT_FALSE(viewer->GetPage(1)->items[0].active);
    EXPECT_TRUE(viewer->GetPage(1)->items[1].active);
    EXPECT_FALSE(viewer->GetPage(2)->items[0].active);
    Send("SetNotify", "NAME=B NOTIFY=1");
    EXPECT_TRUE(common.active);
    EXPECT_TRUE(common.GetArea()->enabled);
    EXPECT_TRUE(common.GetArea()->item->IsEnabled());
    // Page 2 is built inactive when the last word was 0.
    Send("SetNotify", "NAME=B");
    Send("DisplayPage", "2");
    // The missing NOTIFY counted as 0 and was stored in page 2's record before its area existed;
    // building the page carries it over to the area.
    EXPECT_FALSE(viewer->GetPage(2)->items[0].GetArea()->enabled);
}

TEST_F(MediaViewer2CommandsTest, SetSpriteAndSetTextChangeRecordsAndBuiltWidgets)
{
    Send("AddSprite", "NAME=S X=10 Y=10 T=-1 FILE=spr\\Button.spr");
    Send("AddText", "NAME=T X=10 Y=100 T=-1 ID=1");
    Send("AddPage", "");
    Send("AddSprite", "NAME=S X=10 Y=10 T=-1 FILE=spr\\Button.spr");
    Send("DisplayPage", "1");
    Send("SetSprite", "NAME=S FRAME=2");
    const CMVItem& sprite = viewer->GetCommonPage().items[0];
    EXPECT_EQ(sprite.frame, 2);
    EXPECT_EQ(static_cast<CSprItem*>(sprite.GetArea()->item)->GetCurFrame(), 2);
    // Unlike the list commands, which stop at one list box, SetSprite changes the sprite of that
    // name on the common page and on the page as well.
    EXPECT_EQ(viewer->GetPage(1)->items[0].frame, 2);
    // A frame past the sprite's is kept in the record but not shown.
    Send("SetSprite", "NAME=S FRAME=7");
    EXPECT_EQ(sprite.frame, 7);
    EXPECT_EQ(static_cast<CSprItem*>(sprite.GetArea()->item)->GetCurFrame(), 2);
    // Only texts take SetText, only sprites SetSprite.
    Send("SetText", "NAME=S ID=1");
    EXPECT_EQ(sprite.textId, -1);
    Send("SetSprite", "NAME=T FRAME=1");
    const CMVItem& text = viewer->GetCommonPage().items[1];
    EXPECT_EQ(text.frame, 0);
    EXPECT_STREQ(static_cast<CTxtItem*>(text.GetArea()->item)->GetText(), "Bonjour");
    // An id is stored even if the widget can no longer show the earlier text, so the record says
    // 99 while "Bonjour" is gone from the screen.
    Send("SetText", "NAME=T ID=99");
    EXPECT_EQ(text.textId, 99);
    EXPECT_STRNE(static_cast<CTxtItem*>(text.GetArea()->item)->GetText(), "Bonjour");
}

TEST_F(MediaViewer2CommandsTest, ListCommandsReachTheFirstBuiltListBoxOfTheName)
{
    Send("AddPage", "");
    // A text with the lists' name, placed on an earlier page, tells apart the commands that look
    // for a name alone from those that look for a built list box.
    Send("AddText", "NAME=Saves");
    Send("AddPage", "");
    Send("AddList", "NAME=Saves X=100 Y=100 W=300 H=90");
    Send("AddPage", "");
    Send("AddList", "NAME=Saves X=100 Y=100 W=300 H=90");
    Send("AddListSlider", "NAME=Saves X=400 Y=100 W=20 H=90 UP=spr\\Knob.spr SLIDER=spr\\Knob.spr DOWN=spr\\Knob.spr");
    // The scroll bar goes to the first record of the name, whichever page holds it.
    const CMVItem& namedText = viewer->GetPage(1)->items[0];
    EXPECT_EQ(namedText.listSliderX, 400);
    EXPECT_EQ(namedText.listSliderY, 100);
    EXPECT_EQ(namedText.listSliderWidth, 20);
    EXPECT_EQ(namedText.listSliderHeight, 90);
    EXPECT_EQ(namedText.listSliderThumb, "spr\\Knob.spr");
    EXPECT_EQ(viewer->GetPage(2)->items[0].listSliderX, -1);

    // Never shown, the list boxes change nothing.
    Send("AddListText", "NAME=Saves TEXT=lost");
    Send("ClearList", "NAME=Saves");
    Send("DisplayPage", "2");
    // This pointer is used again after page 3 is shown. That works because a page's widgets stay
    // with their records until the same page is built again.
    auto* list = static_cast<CLstBoxItem*>(viewer->GetPage(2)->items[0].GetArea()->item);
    EXPECT_EQ(list->GetCount(), 0);
    Send("AddListText", "NAME=Saves TEXT=Slot 1 - empty");
    // A missing TEXT still appends a line, an empty one. An unknown list name, tried two lines
    // down, appends nothing, so the count comes to three.
    Send("AddListText", "NAME=Saves");
    Send("AddListTextID", "NAME=Saves ID=1");
    Send("AddListText", "NAME=Unknown TEXT=x");
    ASSERT_EQ(list->GetCount(), 3);
    EXPECT_EQ(list->GetString(0), "Slot 1 - empty");
    EXPECT_EQ(list->GetString(1), "");
    EXPECT_EQ(list->GetString(2), "Bonjour");
    // A position past the end is held to the last line: with three lines, 9 selects index 2.
    Send("SetListSelection", "NAME=Saves POS=9");
    EXPECT_EQ(list->GetSelection(), 2);
    // Replaced by page 3, page 2's list box is still built, and still the first.
    Send("DisplayPage", "3");
    Send("ClearList", "NAME=Saves");
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_EQ(static_cast<CLstBoxItem*>(viewer->GetPage(3)->items[0].GetArea()->item)->GetCount(), 0);
}

} // namespace
