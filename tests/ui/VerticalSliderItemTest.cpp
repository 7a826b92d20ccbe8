// The vertical slider over a started core at 800 x 600: where its thumb sits, the drag that
// moves the level one unit a pixel and posts "Scroll" every frame, the cursor hidden for it,
// and the sliders that must not react.

#include "ui/widgets/VerticalSliderItem.h"
#include "core/FrameInput.h"

#include "ListBoxFixtures.h"
#include "WidgetCore.h"

#include <gtest/gtest.h>

namespace {

// Positions and sizes are fractions of the screen. The 20 by 10 pixel sprite is measured against
// 640 x 480, so at 800 x 600 the thumb covers 25 by 12.5 pixels.
constexpr float TrackX = 0.5f;
constexpr float TrackY = 0.2f;
constexpr float TrackWidth = 0.05f;
constexpr float ThumbWidth = 20.0f / 640.0f;
constexpr float ThumbHeight = 10.0f / 480.0f;
const std::vector<std::string> Scrolled{"Volume|Scroll"};
const std::vector<std::string> Nothing{};

class VerticalSliderItemTest : public ::testing::Test {
protected:
    VerticalSliderItemTest() : folder({1, true})
    {
        folder.Store("Spr\\Thumb.spr", ScrollSprites::Solid(20, 10, {0xFFFFFFFF}));
    }
    // The mouse block is a global that outlives the fixture, so it is put back to its defaults
    // before the next test runs.
    ~VerticalSliderItemTest() override { g_mouse = MouseBlock{}; }

    // The slider is returned before any update, so its thumb is not yet at the place its level
    // calls for; a test runs one Frame before asking where the thumb is. Null means that Create
    // failed.
    std::unique_ptr<CVerticalSliderItem> Make(float height)
    {
        auto slider = std::make_unique<CVerticalSliderItem>();
        if (!slider->Create("Volume", "Spr\\Thumb.spr", TrackX, TrackY, TrackWidth, height))
            return nullptr;
        slider->SetScriptItem(folder.InterfaceScript());
        slider->SetNotifyItem(true, 3);
        return slider;
    }
    // The mouse at (x, y) pixels with the core's left flag set or clear, then one update.
    void Frame(CVerticalSliderItem& slider, LONG x, LONG y, bool held)
    {
        g_mouse.x = x;
        g_mouse.y = y;
        // The position goes through the sampled input while the button is set straight on the
        // core; both must be in place before UpdateTime reads them. The time passed is 0, so what
        // the tests see does not depend on elapsed time.
        CFrameInput::Get().Sample();
        folder.core->GetMouseButtons() = CMouseButtons{held, false, false};
        slider.UpdateTime(0);
    }
    // The pixel at the middle of the thumb.
    static LONG ThumbColumn(CVerticalSliderItem& slider)
    {
        return static_cast<LONG>((slider.GetThumb().GetX() + ThumbWidth / 2) * 800);
    }
    static LONG ThumbRow(CVerticalSliderItem& slider)
    {
        // The fraction is cut to a whole pixel. At level 50 on a track of height 0.5 the thumb's
        // top is 0.45, its middle about 0.4604, which gives row 276.
        return static_cast<LONG>((slider.GetThumb().GetY() + ThumbHeight / 2) * 600);
    }
    bool CursorShown() { return folder.core->GetCursorState().IsShown(); }

    WidgetCore folder;
};

} // namespace

TEST_F(VerticalSliderItemTest, ANewSliderShowsItsThumbCentredAtTheBottomOfTheTrack)
{
    ASSERT_TRUE(folder.created) << folder.Log();
    auto slider = Make(0.5f);
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->GetKind(), std::uint32_t(ItemVerticalSlider));
    // The level starts at 100, yet the thumb stays at the top of the track until the first update
    // moves it.
    EXPECT_EQ(slider->GetLevel(), 100.0f);
    const float centred = TrackX + TrackWidth * 0.5f - ThumbWidth * 0.5f;
    EXPECT_FLOAT_EQ(slider->GetThumb().GetX(), centred);
    EXPECT_FLOAT_EQ(slider->GetThumb().GetY(), TrackY);
    Frame(*slider, 0, 0, false);
    // The thumb's top edge travels the full track height, so at the highest level the thumb hangs
    // below the track's end.
    EXPECT_FLOAT_EQ(slider->GetThumb().GetY(), TrackY + 0.5f);
    slider->SetLevel(25.0f);
    Frame(*slider, 0, 0, false);
    // Level 25 in a range of 0 to 100 is a quarter of the 0.5 track, hence 0.125.
    EXPECT_FLOAT_EQ(slider->GetThumb().GetY(), TrackY + 0.125f);
    // Only the thumb is hit, not the track.
    EXPECT_TRUE(slider->IsInside(centred + 0.001f, TrackY + 0.126f));
    EXPECT_FALSE(slider->IsInside(centred + 0.001f, TrackY + 0.3f));
    // An empty range puts the thumb at the top.
    slider->SetRange(40.0f, 40.0f);
    Frame(*slider, 0, 0, false);
    EXPECT_FLOAT_EQ(slider->GetThumb().GetY(), TrackY);
    // Moved, the thumb waits at the corner until the next update.
    slider->SetPosition(0.1f, 0.1f);
    EXPECT_FLOAT_EQ(slider->GetThumb().GetX(), 0.1f);
    EXPECT_FLOAT_EQ(slider->GetThumb().GetY(), 0.1f);
}

TEST_F(VerticalSliderItemTest, DraggingThirtyPixelsDownAddsThirtyWithinTheRange)
{
    ASSERT_TRUE(folder.created) << folder.Log();
    struct Case {
        float height;
        float start;
        float after;
    };
    // The tracks are 300 and 180 pixels high, and 30 pixels add 30 on both, so the track's height
    // does not scale the drag. The last case would reach 120 and stops at 100.
    const Case cases[] = {{0.5f, 50.0f, 80.0f}, {0.3f, 50.0f, 80.0f}, {0.5f, 90.0f, 100.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height * 1000 + c.start);
        auto slider = Make(c.height);
        ASSERT_NE(slider, nullptr);
        slider->SetLevel(c.start);
        // This update puts the thumb where the starting level calls for, so that the next two
        // lines read its real place.
        Frame(*slider, 0, 0, false);
        const LONG x = ThumbColumn(*slider);
        const LONG y = ThumbRow(*slider);
        folder.TakeActions();

        // The frame of the press only takes hold of the thumb: the level stays and nothing is
        // posted yet.
        Frame(*slider, x, y, true);
        EXPECT_TRUE(slider->IsDragging());
        EXPECT_FALSE(CursorShown());
        EXPECT_EQ(slider->GetLevel(), c.start);
        EXPECT_EQ(folder.TakeActions(), Nothing);
        // Forty pixels sideways is well off the 25-pixel-wide thumb; the drag goes on, and only
        // the vertical part counts.
        Frame(*slider, x + 40, y + 30, true);
        EXPECT_NEAR(slider->GetLevel(), c.after, 0.001f);
        EXPECT_EQ(folder.TakeActions(), Scrolled);
        // Held without moving: "Scroll" again.
        Frame(*slider, x + 40, y + 30, true);
        EXPECT_EQ(folder.TakeActions(), Scrolled);
        // From the last row this is 530 pixels up, more than the whole range, so the level stops
        // at 0.
        Frame(*slider, x, y - 500, true);
        EXPECT_EQ(slider->GetLevel(), 0.0f);
        folder.TakeActions();
        // The mouse has moved again, but a frame with the button up ends the drag without posting.
        Frame(*slider, x, y, false);
        EXPECT_FALSE(slider->IsDragging());
        EXPECT_TRUE(CursorShown());
        EXPECT_EQ(folder.TakeActions(), Nothing);
    }
}

TEST_F(VerticalSliderItemTest, WithItsNotificationsOffTheLevelStillFollows)
{
    ASSERT_TRUE(folder.created) << folder.Log();
    auto slider = Make(0.5f);
    slider->SetLevel(10.0f);
    slider->SetNotifyItem(false, 0);
    Frame(*slider, 0, 0, false);
    const LONG x = ThumbColumn(*slider);
    const LONG y = ThumbRow(*slider);
    Frame(*slider, x, y, true);
    Frame(*slider, x, y + 12, true);
    EXPECT_NEAR(slider->GetLevel(), 22.0f, 0.001f);
    EXPECT_EQ(folder.TakeActions(), Nothing);
}

TEST_F(VerticalSliderItemTest, NoDragStartsOnTheBareTrackOrOnAHiddenOrDisabledSlider)
{
    ASSERT_TRUE(folder.created) << folder.Log();
    struct Case {
        const char* what;
        bool visible;
        bool enabled;
        LONG dy; // from the thumb's middle
    };
    // At level 50 the thumb reaches about 6 pixels either side of its middle, so 60 below it is
    // bare track, which runs on to row 420.
    const Case cases[] = {
        {"bare track", true, true, 60},
        {"hidden", false, true, 0},
        {"disabled", true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto slider = Make(0.5f);
        slider->SetLevel(50.0f);
        Frame(*slider, 0, 0, false);
        slider->SetVisible(c.visible);
        slider->SetEnabled(c.enabled);
        const LONG x = ThumbColumn(*slider);
        const LONG y = ThumbRow(*slider) + c.dy;
        Frame(*slider, x, y, true);
        // Had the press started a drag, these 30 pixels would have taken the level to 80.
        Frame(*slider, x, y + 30, true);
        EXPECT_FALSE(slider->IsDragging());
        EXPECT_EQ(slider->GetLevel(), 50.0f);
        EXPECT_TRUE(CursorShown());
        EXPECT_EQ(folder.TakeActions(), Nothing);
    }

    // A button pressed elsewhere and then brought over the thumb starts a drag there.
    auto slider = Make(0.5f);
    slider->SetLevel(50.0f);
    Frame(*slider, 0, 0, true);
    Frame(*slider, ThumbColumn(*slider), ThumbRow(*slider), true);
    EXPECT_TRUE(slider->IsDragging());
    Frame(*slider, 0, 0, false);
}

TEST_F(VerticalSliderItemTest, AnEmptyRangeHoldsTheLevel)
{
    ASSERT_TRUE(folder.created) << folder.Log();
    auto slider = Make(0.5f);
    slider->SetRange(60.0f, 60.0f);
    slider->SetLevel(60.0f);
    Frame(*slider, 0, 0, false);
    Frame(*slider, ThumbColumn(*slider), ThumbRow(*slider), true);
    // The thumb has not left the top, so this is 30 pixels below the press. A unit a pixel would
    // make 90, which the range from 60 to 60 does not allow.
    Frame(*slider, ThumbColumn(*slider), ThumbRow(*slider) + 30, true);
    EXPECT_EQ(slider->GetLevel(), 60.0f);
    EXPECT_FLOAT_EQ(slider->GetThumb().GetY(), TrackY);
    Frame(*slider, 0, 0, false);
}

TEST_F(VerticalSliderItemTest, AResetOrDestructionDuringADragGivesTheCursorBack)
{
    ASSERT_TRUE(folder.created) << folder.Log();
    // The hidden cursor is the core's state and outlives the slider, so both ways of cutting a
    // drag short must restore it with the button still down.
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy);
        auto slider = Make(0.5f);
        Frame(*slider, 0, 0, false);
        Frame(*slider, ThumbColumn(*slider), ThumbRow(*slider), true);
        ASSERT_FALSE(CursorShown());
        if (destroy)
            slider.reset();
        else
            slider->Reset();
        EXPECT_TRUE(CursorShown());
        // After destruction the pointer is null, and the first half of the test keeps it from
        // being followed.
        EXPECT_TRUE(!slider || !slider->IsDragging());
    }
}
