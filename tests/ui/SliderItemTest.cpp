// The scroll bar over a started core at 800 x 600: an arrow held down, the thumb dragged and
// grabbed, the range and its empty form, where the parts are drawn, and parts that cannot be
// loaded. The mouse is set in the input layer's block, as the window task would.

#include "ui/widgets/SliderItem.h"
#include "core/FrameInput.h"

#include "ListBoxFixtures.h"
#include "TextPixels.h"
#include "WidgetCore.h"

#include "ui/widgets/SprItem.h"

#include <gtest/gtest.h>

namespace {

// On the 800 x 600 screen the bar's left edge is at column 400, it is 0.0275 x 800 = 22 pixels
// wide, and it runs from row 60 to row 360. Rows used below, such as 590 and 0, are therefore
// outside it.
constexpr float SliderX = 0.5f;
constexpr float SliderY = 0.1f;
constexpr float SliderWidth = 0.0275f;
constexpr float SliderHeight = 0.5f;
constexpr int ScreenHeight = 600;

// The mouse at (x, y) pixels with the left button down or up, then one update of the slider.
void Frame(CSliderItem& slider, std::int32_t now, LONG x, LONG y, bool down)
{
    g_mouse.x = x;
    g_mouse.y = y;
    g_mouse.buttons = down ? MouseButtonLeft : 0;
    // The sample must follow the writes to the block and precede the update; otherwise it would
    // still hold the previous frame's mouse.
    CFrameInput::Get().Sample();
    slider.UpdateTime(now);
}

// A pixel row inside a part whose top is at the fraction top.
LONG RowIn(float top, int pixels) { return static_cast<LONG>(top * ScreenHeight) + pixels / 2; }

class SliderItemTest : public ::testing::Test {
protected:
    // The sprites are stored here because Create loads them by name, so they must exist before a
    // test calls Make.
    SliderItemTest() : folder({1, true}) { ScrollSprites::Store(folder); }
    // The mouse block is global, so a button left down by one test would otherwise still be down
    // in the next.
    ~SliderItemTest() override { g_mouse = MouseBlock{}; }

    bool Make(CSliderItem& slider)
    {
        return slider.Create("Bar", SliderX, SliderY, SliderWidth, SliderHeight, "Spr\\Test_ButtonUp.spr",
                             "Spr\\Test_ButtonDown.spr", "Spr\\Test_Slider.spr");
    }
    // The distance the thumb's top can travel, as a fraction of the screen height: the bar less
    // both arrows and the thumb's own height. Leaving out the thumb's height would put its lower
    // edge over the down arrow at the maximum.
    static float Track()
    {
        return SliderHeight - float(2 * ScrollSprites::ArrowSide + ScrollSprites::ThumbHeight) / ScreenHeight;
    }
    // Expected top of the thumb for a ratio from 0 to 1. Ratio 0 is directly under the up arrow,
    // at 60 + 22 = row 82, and ratio 1 puts the thumb's lower edge on the down arrow's top.
    static float ThumbTopAt(float ratio)
    {
        return SliderY + float(ScrollSprites::ArrowSide) / ScreenHeight + ratio * Track();
    }

    WidgetCore folder;
    // The middle column of the arrows, so a test only has to change the row to move between the
    // parts.
    const LONG column = static_cast<LONG>(SliderX * 800) + ScrollSprites::ArrowSide / 2;
};

} // namespace

TEST_F(SliderItemTest, CreatePlacesTheArrowsAtTheEndsAndTheThumbBelowTheUpArrow)
{
    // ASSERT macros cannot be used in the fixture's constructor, so the test body checks that the
    // core started before it uses it.
    ASSERT_TRUE(folder.created) << folder.Log();
    CSliderItem slider;
    ASSERT_TRUE(Make(slider));
    EXPECT_EQ(slider.GetKind(), std::uint32_t(ItemSlider));
    EXPECT_EQ(slider.GetValue(), 0);
    EXPECT_FLOAT_EQ(slider.GetUpArrow()->GetY(), SliderY);
    EXPECT_FLOAT_EQ(slider.GetUpArrow()->GetHeight(), 22.0f / 600.0f);
    // The down arrow is placed from the bar's bottom edge: 360 - 22 = row 338.
    EXPECT_FLOAT_EQ(slider.GetDownArrow()->GetY(), SliderY + SliderHeight - 22.0f / 600.0f);
    EXPECT_FLOAT_EQ(slider.GetThumb()->GetY(), ThumbTopAt(0));
    EXPECT_FALSE(slider.GetThumb()->IsAnimating());

    // Moving the slider moves its parts by as much.
    slider.SetPosition(SliderX + 0.1f, SliderY + 0.2f);
    EXPECT_FLOAT_EQ(slider.GetUpArrow()->GetX(), SliderX + 0.1f);
    EXPECT_FLOAT_EQ(slider.GetThumb()->GetY(), ThumbTopAt(0) + 0.2f);
    slider.SetSize(SliderWidth, SliderHeight + 0.1f);
    // The new height is measured from the moved position: the bottom is at 0.3 + 0.6 = 0.9, row
    // 540, so the arrow's top is at row 518.
    EXPECT_FLOAT_EQ(slider.GetDownArrow()->GetY(), SliderY + 0.2f + SliderHeight + 0.1f - 22.0f / 600.0f);
}

TEST_F(SliderItemTest, TheRangeIsNeverInvertedAndAnEmptyOneEndsADrag)
{
    ASSERT_TRUE(folder.created) << folder.Log();
    CSliderItem slider;
    ASSERT_TRUE(Make(slider));
    struct Case {
        std::int32_t minimum, maximum;
        std::int32_t storedMaximum;
        // The 7 is clamped to the stored range: 0 to 5 gives 5, and 4 to 2 is stored as 4 to 4 and
        // gives 4.
        std::int32_t value; // after SetValue(7)
        // The value's place within the range, not its share of the maximum: 7 in 5 to 15 is (7 -
        // 5) / 10 = 0.2. An empty range gives 0 instead of dividing by zero.
        float ratio;
    };
    const Case cases[] = {
        {0, 10, 10, 7, 0.7f}, {0, 5, 5, 5, 1.0f}, {4, 2, 4, 4, 0.0f}, {3, 3, 3, 3, 0.0f}, {5, 15, 15, 7, 0.2f},
    };
    for (const Case& c : cases) {
        // Names the failing case by its limits, for example 402 for the range 4 to 2.
        SCOPED_TRACE(c.minimum * 100 + c.maximum);
        slider.SetRange(c.minimum, c.maximum);
        EXPECT_EQ(slider.GetMinimum(), c.minimum);
        EXPECT_EQ(slider.GetMaximum(), c.storedMaximum);
        slider.SetValue(7);
        EXPECT_EQ(slider.GetValue(), c.value);
        EXPECT_FLOAT_EQ(slider.GetRatio(), c.ratio);
    }

    // Grabbed, then the range empties under the drag.
    slider.SetRange(0, 5);
    slider.SetValue(0);
    // The row is taken after the value is set, because the thumb's place depends on both the value
    // and the range.
    const LONG row = RowIn(slider.GetThumb()->GetY(), ScrollSprites::ThumbHeight);
    Frame(slider, 0, column, row, true);
    ASSERT_TRUE(slider.IsDragging());
    EXPECT_EQ(slider.GetThumb()->GetCurFrame(), 2);
    // No frame runs after this call, so SetRange itself must end the drag and put the thumb back
    // to its idle image.
    slider.SetRange(2, 2);
    EXPECT_FALSE(slider.IsDragging());
    EXPECT_EQ(slider.GetThumb()->GetCurFrame(), 0);
}

TEST_F(SliderItemTest, AnArrowHeldDownStepsAtOnceThenAfterMoreThan200Ms)
{
    ASSERT_TRUE(folder.created) << folder.Log();
    CSliderItem slider;
    ASSERT_TRUE(Make(slider));
    slider.SetRange(0, 3);
    // Both rows are read once, which is enough because the arrows stay in place while the value
    // changes.
    const LONG down = RowIn(slider.GetDownArrow()->GetY(), ScrollSprites::ArrowSide);
    const LONG up = RowIn(slider.GetUpArrow()->GetY(), ScrollSprites::ArrowSide);
    struct Step {
        std::int32_t now;
        LONG y;
        bool pressed;
        std::int32_t value;
        std::int32_t downFrame;
        std::int32_t upFrame;
    };
    // The wait is counted from the last step and must exceed 200 ms: the press at 1016 steps, 1216
    // is exactly 200 ms later and does not, 1217 does, and 1418 is 201 ms after that. Pressing the
    // other arrow at 1720 steps without waiting.
    const Step steps[] = {
        {1000, down, false, 0, 1, 0},                              // under the mouse
        {1016, down, true, 1, 2, 0},                               // the press steps at once
        {1116, down, true, 1, 2, 0},  {1216, down, true, 1, 2, 0}, // 200 ms gathered: not yet
        {1217, down, true, 2, 2, 0},  {1418, down, true, 3, 2, 0}, {1700, down, true, 3, 2, 0}, // at the maximum
        {1710, down, false, 3, 1, 0}, {1720, up, true, 2, 0, 2},   {1730, 300, true, 2, 0, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.now);
        Frame(slider, step.now, column, step.y, step.pressed);
        EXPECT_EQ(slider.GetValue(), step.value);
        EXPECT_EQ(slider.GetDownArrow()->GetCurFrame(), step.downFrame);
        EXPECT_EQ(slider.GetUpArrow()->GetCurFrame(), step.upFrame);
    }
    // Steps made with the arrows move the thumb too: value 2 of 0 to 3 is two thirds of the track.
    EXPECT_FLOAT_EQ(slider.GetThumb()->GetY(), ThumbTopAt(2.0f / 3.0f));

    // A hidden cursor leaves the arrows alone, and a disabled slider does nothing.
    folder.core->ShowCursor(false);
    // The button was still down in the last step, so this frame releases it and makes the next one
    // a fresh press. The value is 2, below the maximum of 3, so a step would show.
    Frame(slider, 2000, column, down, false);
    Frame(slider, 2100, column, down, true);
    EXPECT_EQ(slider.GetValue(), 2);
    folder.core->ShowCursor(true);
    slider.SetEnabled(false);
    Frame(slider, 2200, column, down, true);
    EXPECT_EQ(slider.GetValue(), 2);
}

TEST_F(SliderItemTest, TheDraggedThumbSetsTheValueByItsPlaceOnTheTrack)
{
    ASSERT_TRUE(folder.created) << folder.Log();
    // Starts at both ends and between them, so grabbing is tried with the thumb at different rows.
    // Each pass ends with the button released, which makes the next grab a new press.
    for (const std::int32_t start : {0, 2, 5}) {
        SCOPED_TRACE(start);
        CSliderItem slider;
        ASSERT_TRUE(Make(slider));
        slider.SetRange(0, 5);
        slider.SetValue(start);
        const LONG row = RowIn(slider.GetThumb()->GetY(), ScrollSprites::ThumbHeight);
        Frame(slider, 0, column, row, false);
        EXPECT_EQ(slider.GetThumb()->GetCurFrame(), 1);
        Frame(slider, 10, column, row, true);
        EXPECT_TRUE(slider.IsDragging());
        EXPECT_EQ(slider.GetThumb()->GetCurFrame(), 2);
        // Grabbed and held without moving: the value stays.
        Frame(slider, 20, column, row, true);
        EXPECT_EQ(slider.GetValue(), start);
        // To the bottom of the track and past it, then out of the slider sideways.
        Frame(slider, 30, column, 590, true);
        EXPECT_EQ(slider.GetValue(), 5);
        EXPECT_FLOAT_EQ(slider.GetThumb()->GetY(), ThumbTopAt(1));
        // Column 200 pixels to the right is outside the bar, but a drag under way goes on by the
        // row alone.
        Frame(slider, 40, column + 200, 590, true);
        EXPECT_EQ(slider.GetValue(), 5);
        // Over the top, and released there.
        Frame(slider, 50, column, 0, true);
        EXPECT_EQ(slider.GetValue(), 0);
        Frame(slider, 60, column, 0, false);
        EXPECT_FALSE(slider.IsDragging());
        // The released mouse is at row 0, off the thumb, so the thumb shows its idle image and not
        // the hovered one.
        EXPECT_EQ(slider.GetThumb()->GetCurFrame(), 0);
    }
}

TEST_F(SliderItemTest, TheThumbIsDrawnOnlyWhileTheRangeIsNotEmpty)
{
    ASSERT_TRUE(folder.created) << folder.Log();
    CSliderItem slider;
    ASSERT_TRUE(Make(slider));
    const LONG row = RowIn(slider.GetThumb()->GetY(), ScrollSprites::ThumbHeight);
    const auto paint = [&] { return PaintAlone({&slider}); };
    // The pixels are stored row by row, 800 to a row. The sprite colours are masked to 24 bits
    // where they are compared, since these pixels carry no alpha.
    const auto at = [&](const std::vector<DWORD>& pixels, LONG y) { return pixels[std::size_t(y) * 800 + column]; };
    std::vector<DWORD> pixels = paint();
    ASSERT_EQ(pixels.size(), 800u * 600u);
    EXPECT_EQ(at(pixels, RowIn(SliderY, 22)), ScrollSprites::UpLooks[0] & 0xFFFFFF);
    EXPECT_EQ(at(pixels, 590), 0u);
    // No range has been set yet, so the range is empty and the thumb's place stays background even
    // though the thumb sprite is loaded.
    EXPECT_EQ(at(pixels, row), 0u);
    // The value stays at the minimum, so the thumb appears at the row computed before the range
    // was set.
    slider.SetRange(0, 1);
    pixels = paint();
    EXPECT_EQ(at(pixels, row), ScrollSprites::ThumbLooks[0] & 0xFFFFFF);
    EXPECT_EQ(at(pixels, RowIn(slider.GetDownArrow()->GetY(), 22)), ScrollSprites::DownLooks[0] & 0xFFFFFF);
    slider.SetVisible(false);
    pixels = paint();
    EXPECT_EQ(at(pixels, row), 0u);
}

TEST_F(SliderItemTest, PartsThatCannotBeLoadedAreLeftOutAndTheValueStillWorks)
{
    ASSERT_TRUE(folder.created) << folder.Log();
    CSliderItem slider;
    // The parts load in the order up arrow, down arrow, thumb, and the first failure ends it. The
    // thumb is therefore absent although its own file exists, while the up arrow already made is
    // kept and placed.
    EXPECT_FALSE(slider.Create("Bar", SliderX, SliderY, SliderWidth, SliderHeight, "Spr\\Test_ButtonUp.spr",
                               "Spr\\Missing.spr", "Spr\\Test_Slider.spr"));
    ASSERT_NE(slider.GetUpArrow(), nullptr);
    EXPECT_FLOAT_EQ(slider.GetUpArrow()->GetX(), SliderX);
    EXPECT_FLOAT_EQ(slider.GetUpArrow()->GetY(), SliderY);
    EXPECT_EQ(slider.GetDownArrow(), nullptr);
    EXPECT_EQ(slider.GetThumb(), nullptr);
    EXPECT_NE(folder.Log().find("Erreur( CSprItem \\ Create ) : Erreur creation sprite !"), std::string::npos);
    slider.SetRange(0, 4);
    slider.SetValue(3);
    EXPECT_EQ(slider.GetValue(), 3);
    // With two parts null, the update, move, resize and paint must each manage without them, and
    // none may disturb the value.
    Frame(slider, 0, column, 590, true);
    slider.SetPosition(0.2f, 0.2f);
    slider.SetSize(0.1f, 0.1f);
    slider.OnPaint();
    EXPECT_EQ(slider.GetValue(), 3);
}
