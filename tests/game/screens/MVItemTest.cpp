// Building the page viewer's records into widgets and layout areas over a started core, with
// sprites of known frame offsets and a picture written by the project's writers: the widget
// and area of each kind, their names and rectangles, a sprite placed by its file, and the
// bounds of all a sprite's frames.

#include "ViewerFixture.h"

#include "ui/widgets/ButtonItem2.h"
#include "ui/widgets/JpegItem.h"
#include "ui/widgets/LstBoxItem.h"
#include "ui/widgets/SaveItem.h"
#include "ui/widgets/SliderItem.h"
#include "ui/widgets/SprItem.h"
#include "ui/widgets/TxtItem.h"

#include "support/JpegFixture.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace {

// Tolerance for positions and sizes given as fractions of the screen; across 1024 pixels it is
// about a hundredth of a pixel.
constexpr float Near = 1e-5f;

// Stores its own sprite and picture beside what ViewerFixture provides, then builds single records
// with the viewer's script handle. Records hold pixels, while the areas built from them hold
// fractions of the screen.
class MVItemTest : public testing::Test, public ViewerFixture {
protected:
    // As left to right and top to bottom, the frames cover 10 to 26 by 20 to 28, 5 to 9 by 0 to
    // 30, and 30 to 38 by 40 to 48. No single frame reaches all the outer edges, so the bounds
    // tests can tell a union from the box of one frame.
    MVItemTest()
    {
        // Frames of the sprite file at offsets of their own.
        StoreSprite(
            folder, "spr\\Spread.spr",
            {FlatImage(16, 8, SprRed, 10, 20), FlatImage(4, 30, SprGreen, 5, 0), FlatImage(8, 8, SprBlue, 30, 40)});
        folder.Store("pic\\Photo.jpg", FlatJpeg(64, 32, 0, 255, 0));
    }
    void SetUp() override
    {
        ASSERT_TRUE(folder.created) << folder.Log();
        ASSERT_TRUE(created) << folder.Log();
    }
    // The record keeps hold of the area returned here, and building the same record again replaces
    // it, so pointers from an earlier call must not be used afterwards.
    CLayoutArea* Build(CMVItem& item) { return item.Build(viewer->GetScriptHandle(), 0); }
};

TEST_F(MVItemTest, EachKindBuildsItsWidgetInAnAreaNamedAfterTheItem)
{
    struct Case {
        std::int32_t kind;
        const char* file;
        const std::type_info& widget;
        const char* widgetName;
        const char* areaName;
    };
    // The number ending most widget names is the record's last constructor argument, 7. A slider
    // record builds a plain sprite, its knob.
    const Case cases[] = {
        {CMVItem::Text, "", typeid(CTxtItem), "MV_Txt7", "Item"},
        {CMVItem::Picture, "pic\\Photo.jpg", typeid(CJpegItem), "MV_Pic7", "Item"},
        {CMVItem::Sprite, "spr\\Button.spr", typeid(CSprItem), "MV_Spr7", "Item"},
        {CMVItem::Button, "spr\\Button.spr", typeid(CButtonItem2), "MV_Button7", "Item"},
        {CMVItem::Slider, "spr\\Knob.spr", typeid(CSprItem), "MV_Slider7", "Item"},
        // The list box bears the item's name, its area "W" and the name.
        {CMVItem::ListBox, "", typeid(CLstBoxItem), "Item", "WItem"},
        // Without the core's save manager the slot is not created and keeps no name.
        {CMVItem::SaveSlot, "", typeid(CSaveItem), "", "Item"},
    };
    for (const Case& c : cases) {
        CMVItem item(c.kind, 256, 384, 1, "Item", 7);
        item.file = c.file;
        item.textId = 1;
        item.width = 256;
        item.height = 192;
        item.trackWidth = 0;
        item.value = 0;
        CLayoutArea* area = Build(item);
        ASSERT_NE(area, nullptr) << c.kind;
        EXPECT_EQ(item.GetArea(), area);
        ASSERT_NE(area->item, nullptr) << c.kind;
        // Through a reference to a polymorphic class typeid gives the type of the actual object,
        // so this tells the widget classes apart.
        const CItem& widget = *area->item;
        EXPECT_EQ(typeid(widget), c.widget) << c.kind;
        EXPECT_EQ(widget.GetName(), c.widgetName) << c.kind;
        EXPECT_EQ(area->GetName(), c.areaName) << c.kind;
        EXPECT_EQ(area->GetTextId(), 1) << c.kind;
        EXPECT_EQ(area->itemAlignment, CLayoutArea::CentredItem) << c.kind;
        EXPECT_TRUE(area->autoPlace) << c.kind;
        EXPECT_TRUE(area->IsResizable()) << c.kind;
        EXPECT_TRUE(area->enabled) << c.kind;
        EXPECT_NEAR(area->GetY(), 0.5f, Near) << c.kind;
        // A slider is centred on its position instead of starting there: with no track, a knob 20
        // pixels wide at 256 has its left edge at 246.
        if (c.kind != CMVItem::Slider) {
            EXPECT_NEAR(area->GetX(), 0.25f, Near) << c.kind;
        }
        // Only the save slot is given a size; the others take their widget's.
        EXPECT_EQ(area->GetWidth() > 0, c.kind == CMVItem::SaveSlot) << c.kind;
    }
    // Kind 7 is none of those in the table, so Build returns null and the record is left without
    // an area.
    CMVItem outside(7, 0, 0, -1, "Item", 1);
    EXPECT_EQ(Build(outside), nullptr);
    EXPECT_EQ(outside.GetArea(), nullptr);
}

TEST_F(MVItemTest, AnInactiveItemBuildsADisabledAreaAndWidget)
{
    CMVItem item(CMVItem::Button, 0, 0, -1, "-", 3);
    item.file = "spr\\Button.spr";
    CLayoutArea* area = Build(item);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->GetName(), "MV_WMedia3");
    EXPECT_FALSE(area->enabled);
    // Both levels are disabled, the area and the widget in it.
    EXPECT_FALSE(area->item->IsEnabled());
    // Disabled, the area takes no mouse events.
    EXPECT_EQ(area->HitTest(area->GetX() + 0.001f, area->GetY() + 0.001f), nullptr);
}

// A height turns the text into a box with its text centred both ways (2 and 2), overriding
// AlignRight. Without one the horizontal alignment is kept and the vertical one is 0.
TEST_F(MVItemTest, ATextWithAHeightIsCentredWhateverItsAlignment)
{
    CMVItem free(CMVItem::Text, 0, 0, -1, "Free", 1);
    free.textId = 1;
    free.alignment = CMVItem::AlignRight;
    free.width = 512;
    CMVItem boxed(CMVItem::Text, 0, 0, -1, "Boxed", 2);
    boxed.textId = 1;
    boxed.alignment = CMVItem::AlignRight;
    boxed.width = 512;
    boxed.height = 96;
    const auto& freeText = static_cast<const CTxtItem&>(*Build(free)->item);
    const auto& boxedText = static_cast<const CTxtItem&>(*Build(boxed)->item);
    EXPECT_EQ(freeText.GetHorizontalAlignment(), CMVItem::AlignRight);
    EXPECT_EQ(freeText.GetVerticalAlignment(), 0u);
    EXPECT_STREQ(freeText.GetText(), "Bonjour");
    EXPECT_EQ(boxedText.GetHorizontalAlignment(), 2u);
    EXPECT_EQ(boxedText.GetVerticalAlignment(), 2u);
    // This builds the record a second time and replaces its area, so boxedText must not be read
    // from here on.
    EXPECT_NEAR(Build(boxed)->item->GetHeight(), 96.0f / ScreenHeight, Near);
}

TEST_F(MVItemTest, ASpriteShowsItsFrameAndOnePlacedByItsFileCoversEveryFrame)
{
    // With an x of 100 the sprite is placed by the record, and its area stays automatically
    // placed.
    CMVItem placed(CMVItem::Sprite, 100, 200, -1, "Placed", 1);
    placed.file = "spr\\Spread.spr";
    placed.frame = 2;
    CLayoutArea* area = Build(placed);
    EXPECT_EQ(static_cast<CSprItem*>(area->item)->GetCurFrame(), 2);
    EXPECT_TRUE(area->autoPlace);

    // An x of -1 places the sprite by the frame offsets in its file. The y of 200 is then ignored,
    // as the top of 0 below shows, and the area spans all the frames although only frame 1 is
    // shown.
    CMVItem measured(CMVItem::Sprite, -1, 200, -1, "Measured", 2);
    measured.file = "spr\\Spread.spr";
    measured.frame = 1;
    area = Build(measured);
    auto& sprite = *static_cast<CSprItem*>(area->item);
    EXPECT_EQ(sprite.GetCurFrame(), 1);
    EXPECT_FALSE(area->autoPlace);
    // Left 5 to right 38, top 0 to bottom 48.
    EXPECT_NEAR(area->GetX(), 5.0f / ScreenWidth, Near);
    EXPECT_NEAR(area->GetY(), 0.0f, Near);
    EXPECT_NEAR(area->GetWidth(), 33.0f / ScreenWidth, Near);
    EXPECT_NEAR(area->GetHeight(), 48.0f / ScreenHeight, Near);

    // A frame outside the sprite's leaves the first one shown.
    CMVItem outside(CMVItem::Sprite, 0, 0, -1, "Outside", 3);
    outside.file = "spr\\Spread.spr";
    // The file has three frames, 0 to 2, so 3 is the first number outside.
    outside.frame = 3;
    EXPECT_EQ(static_cast<CSprItem*>(Build(outside)->item)->GetCurFrame(), 0);
}

TEST_F(MVItemTest, SpriteBoundsAreTheUnionOfEveryFrameAndPutTheShownFrameBack)
{
    CSprItem sprite;
    // Create takes the position as fractions of the screen, while the bounds come back in pixels.
    ASSERT_TRUE(sprite.Create("S", "spr\\Spread.spr", -1, 100.0f / ScreenWidth, 50.0f / ScreenHeight, ScreenWidth,
                              ScreenHeight, true, 0));
    sprite.SetCurFrame(1);
    const CSpriteBounds bounds = GetSpriteBounds(sprite);
    // The sprite's position plus the smallest offsets over the frames: 100 + 5 = 105 and 50 + 0 =
    // 50. The size runs to the furthest edges, 38 - 5 = 33 and 48 - 0 = 48.
    EXPECT_EQ(bounds.left, 105);
    EXPECT_EQ(bounds.top, 50);
    EXPECT_EQ(bounds.width, 33);
    EXPECT_EQ(bounds.height, 48);
    EXPECT_EQ(sprite.GetCurFrame(), 1);

    CSprItem missing;
    EXPECT_FALSE(missing.Create("M", "spr\\Missing.spr", -1, 0.0f, 0.0f, ScreenWidth, ScreenHeight, true, 0));
    // A sprite that failed to load yields -1, -1 and an empty size, so a caller can tell it from a
    // sprite at the screen's corner.
    const CSpriteBounds none = GetSpriteBounds(missing);
    EXPECT_EQ(none.left, -1);
    EXPECT_EQ(none.top, -1);
    EXPECT_EQ(none.width, 0);
    EXPECT_EQ(none.height, 0);
}

TEST_F(MVItemTest, ASliderKnobIsCentredWhereItsValueLiesOnTheTrack)
{
    struct Case {
        std::int32_t x, track, value;
        float centre;
    };
    // The value is a percentage of the track, added to x: 100 + 200 x 50 / 100 = 200. With a track
    // of 0 the value has no effect and the knob stays centred on x.
    const Case cases[] = {{100, 200, 50, 200.0f}, {100, 200, 0, 100.0f}, {100, 200, 100, 300.0f}, {40, 0, 70, 40.0f}};
    for (const Case& c : cases) {
        CMVItem slider(CMVItem::Slider, c.x, 300, -1, "S", 1);
        slider.file = "spr\\Knob.spr";
        slider.trackWidth = c.track;
        slider.value = c.value;
        // GetX is the knob's left edge, so half its width is added before turning the fraction
        // back into pixels.
        CLayoutArea* area = Build(slider);
        // The knob is 20 pixels wide; the area takes its size when it joins the root.
        EXPECT_NEAR((area->GetX() + 10.0f / ScreenWidth) * ScreenWidth, c.centre, 0.01f) << c.value;
    }
}

TEST_F(MVItemTest, AListBoxTakesItsColoursLinesAndScriptAndAScrollBarOnlyWhenGivenOne)
{
    CMVItem item(CMVItem::ListBox, 100, 100, -1, "Saves", 4);
    item.width = 300;
    item.height = 90;
    item.activeColour = 0xFF010203u;
    auto* list = static_cast<CLstBoxItem*>(Build(item)->item);
    // None of the listSlider fields is set yet, so the list box has no scroll bar.
    EXPECT_EQ(list->GetScrollBar(), nullptr);
    EXPECT_EQ(list->GetScriptItem(), viewer->GetScriptHandle());
    EXPECT_TRUE(list->IsNotifying());
    EXPECT_NEAR(list->GetWidth(), 300.0f / ScreenWidth, Near);
    // 90 pixels hold three lines of 30.
    EXPECT_EQ(list->GetVisibleLines(), 3);

    item.listSliderX = 400;
    item.listSliderY = 100;
    item.listSliderWidth = 20;
    item.listSliderHeight = 90;
    item.listSliderUp = item.listSliderThumb = item.listSliderDown = "spr\\Knob.spr";
    // The record is built again with the scroll bar's place and pictures filled in. The list
    // pointer has to be fetched anew, because the earlier area was replaced.
    list = static_cast<CLstBoxItem*>(Build(item)->item);
    ASSERT_NE(list->GetScrollBar(), nullptr);
    EXPECT_EQ(list->GetScrollBar()->GetName(), "MV_ListSlider4");
    EXPECT_NEAR(list->GetScrollBar()->GetX(), 400.0f / ScreenWidth, Near);
}

// A failed load does not make Build fail: the area and its widget still exist, so a null result is
// no sign of a missing file.
TEST_F(MVItemTest, AWidgetWhoseFileIsMissingStillGetsItsArea)
{
    for (std::int32_t kind : {CMVItem::Picture, CMVItem::Sprite, CMVItem::Button, CMVItem::Slider}) {
        CMVItem item(kind, 10, 10, -1, "Gone", 1);
        item.file = "spr\\Missing.spr";
        CLayoutArea* area = Build(item);
        ASSERT_NE(area, nullptr) << kind;
        EXPECT_NE(area->item, nullptr) << kind;
    }
}

TEST_F(MVItemTest, RebuildingARecordReplacesItsAreaAndMovingItKeepsIt)
{
    std::vector<CMVItem> items;
    items.emplace_back(CMVItem::Sprite, 10, 10, -1, "S", 1);
    items[0].file = "spr\\Button.spr";
    CLayoutArea* first = Build(items[0]);
    // The two addresses are not compared, since a new area may be given the address of one already
    // freed.
    CLayoutArea* second = Build(items[0]);
    EXPECT_NE(second, nullptr);
    EXPECT_EQ(items[0].GetArea(), second);
    // Growing the vector moves the records to new storage. The first one must carry its area along
    // without destroying it, so the pointer is the same afterwards.
    for (int i = 0; i < 20; ++i)
        items.emplace_back(CMVItem::Text, 0, 0, -1, "T", i + 2);
    EXPECT_EQ(items[0].GetArea(), second);
    (void)first;
    // Destroying the area also clears the record's pointer, so GetArea does not return a dead one.
    items[0].DestroyArea();
    EXPECT_EQ(items[0].GetArea(), nullptr);
}

} // namespace
