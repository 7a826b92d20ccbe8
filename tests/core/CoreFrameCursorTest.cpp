// The cursor as the frame draws it: its place from the mouse in screen fractions, kept on the
// screen by its frame, centred with the centred view, and painted with the item it carries.

#include "FrameDoubles.h"
#include "core/FrameInput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// An item carried by the cursor: notes where it is painted, in pixels of a 640 by 480 screen.
class CarriedItem : public CItem {
public:
    CarriedItem() : CItem(ItemTga) {}
    void OnPaint() override
    {
        // Adding 0.5 before the cast rounds to the nearest pixel. A fraction such as 0.6 has no
        // exact float, so 0.6 x 640 could fall just under 384 and a plain cast would then give
        // 383.
        g_calls.push_back("Item::OnPaint " + std::to_string(static_cast<int>(GetX() * 640.0f + 0.5f)) + " " +
                          std::to_string(static_cast<int>(GetY() * 480.0f + 0.5f)));
    }
};

class CoreFrameCursorTest : public testing::Test, public FrameFolder {
protected:
    void SetUp() override
    {
        // Written before the core is created, because the core takes its settings from config.ini.
        Set("bCenterMouse", "1");
        ASSERT_TRUE(CreateFrameCore()) << Log();
        ASSERT_EQ(Core().GetScreenWidth(), 640u);
        ASSERT_EQ(Core().GetScreenHeight(), 480u);
        ASSERT_TRUE(Core().Cursor(CCore::DefaultCursor, "spr\\arrow.spr"));
        ASSERT_TRUE(Core().Cursor(CCore::WaitCursor, "spr\\wait.spr"));
        ASSERT_TRUE(Core().Cursor(9, "spr\\hand.spr"));
        // With the view centred the cursor would stand at 0.5, 0.5 and ignore the mouse. The calls
        // recorded while setting up are then dropped, so a test sees only its own.
        Core().CenterView(false);
        TakeCalls();
    }
    FrameCore& Core() { return *frameCore; }
    // The index must be one of the cursors registered in SetUp: the entry is dereferenced
    // unchecked, and the cast holds only for sprites made as recording doubles.
    RecordingSprItem& Sprite(int index)
    {
        return *static_cast<RecordingSprItem*>(Core().GetCursorEntry(static_cast<std::uint32_t>(index))->item);
    }
    // Setting the mouse double is not enough by itself: the sample carries the new position into
    // the frame input, so this goes before Frame.
    void MouseAt(int x, int y)
    {
        g_mouse.x = x;
        g_mouse.y = y;
        CFrameInput::Get().Sample();
    }
    // Taking the calls empties the whole record, not just the paint calls, so a test that also
    // needs other calls of the same frame must take them once and filter its copy.
    static Strings Paints() { return Only(TakeCalls(), {"Spr::", "Item::"}); }
};

TEST_F(CoreFrameCursorTest, TheCursorFrameIsKeptOnTheScreen)
{
    struct Case {
        const char* name;
        int mouseX, mouseY;
        int hotSpotX, hotSpotY;
        bool clamp;
        float x, y; // pixels
    };
    // The arrow's frame is 32 pixels wide and high, so a hot spot at 0 stops at 640 - 32 = 608 and
    // 480 - 32 = 448. The position is that of the hot spot: with hotSpotX 16 and the mouse at 5
    // the frame would begin at -11, so the cursor is pushed to 16. Likewise 2 - 10 = -8 puts it at
    // 10.
    const Case cases[] = {
        {"inside", 100, 100, 0, 0, true, 100, 100},     {"right edge", 630, 100, 0, 0, true, 608, 100},
        {"left edge", 5, 100, 16, 0, true, 16, 100},    {"bottom edge", 100, 470, 0, 0, true, 100, 448},
        {"top edge", 100, 2, 0, 10, true, 100, 10},     {"corner", 630, 470, 0, 0, true, 608, 448},
        {"clamp off", 630, 470, 0, 0, false, 630, 470},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The sprite and the core are shared by the cases, so each one sets both hot spot values
        // and the clamp again.
        Sprite(CCore::DefaultCursor).hotSpotX = c.hotSpotX;
        Sprite(CCore::DefaultCursor).hotSpotY = c.hotSpotY;
        Core().SetClampCursor(c.clamp);
        MouseAt(c.mouseX, c.mouseY);
        Frame();
        EXPECT_NEAR(Core().GetCursorX(), c.x / 640.0f, 1e-6);
        EXPECT_NEAR(Core().GetCursorY(), c.y / 480.0f, 1e-6);
        // The sprite is painted where it was stored.
        EXPECT_NEAR(Sprite(CCore::DefaultCursor).GetX(), c.x / 640.0f, 1e-6);
    }
}

TEST_F(CoreFrameCursorTest, TheWaitCursorStartsAtItsFirstImageAndIsKeptOnTheScreenByItsOwnFrame)
{
    RecordingSprItem& wait = Sprite(CCore::WaitCursor);
    // Image 2 is made current beforehand, so finding image 0 after the frame proves a restart.
    wait.SetFrames(3, 2, 40, true);
    // Twice the arrow's width, to tell whose frame keeps the cursor on the screen: 640 - 64 = 576
    // here, where the arrow's would give 608.
    wait.frameWidth = 64;
    Core().SetWaitCursor(true);
    MouseAt(630, 100);
    Frame();
    EXPECT_EQ(wait.GetCurFrame(), 0);
    EXPECT_NEAR(Core().GetCursorX(), 576.0f / 640.0f, 1e-6);
    EXPECT_EQ(Paints(), (Strings{"Spr::UpdateTime spr\\wait.spr", "Spr::OnPaint spr\\wait.spr"}));
}

TEST_F(CoreFrameCursorTest, ACursorThatBecomesCurrentRestartsItsAnimation)
{
    RecordingSprItem& arrow = Sprite(CCore::DefaultCursor);
    arrow.SetFrames(4, 2, 50, false);
    // This is the arrow's first drawn frame, which counts as becoming current: the image goes from
    // 2 back to 0, the frame time to -1 and the animation runs.
    Frame();
    EXPECT_EQ(arrow.GetCurFrame(), 0);
    EXPECT_EQ(arrow.GetFrameTime(), -1);
    EXPECT_TRUE(arrow.IsAnimating());
    // Drawn again, it goes on from where it is.
    arrow.SetFrames(4, 2, 50, false);
    // The arrow was also the cursor of the previous frame, so there is no restart: image 2 stays
    // and the animation is not switched on.
    Frame();
    EXPECT_EQ(arrow.GetCurFrame(), 2);
    EXPECT_FALSE(arrow.IsAnimating());
    RecordingSprItem& hand = Sprite(9);
    hand.SetFrames(4, 3, 10, false);
    // The change of cursor restarts the hand when the next frame draws it, taking it from image 3
    // to 0.
    ASSERT_TRUE(Core().SetCurCursor(9));
    Frame();
    EXPECT_EQ(hand.GetCurFrame(), 0);
    EXPECT_TRUE(hand.IsAnimating());
}

TEST_F(CoreFrameCursorTest, TheMenuCursorModeDrawsTheMenuCursorInPlaceOfTheCurrentOne)
{
    struct Case {
        const char* name;
        bool menuMode;
        bool wait;
        const char* drawn;
    };
    // The cases run in this order on one core. The first shows that naming a menu cursor changes
    // nothing until the mode is on, the third that the wait cursor goes before the menu cursor.
    const Case cases[] = {
        {"off", false, false, "spr\\arrow.spr"},
        {"on", true, false, "spr\\hand.spr"},
        {"on, under the wait cursor", true, true, "spr\\wait.spr"},
        {"off again", false, false, "spr\\arrow.spr"},
    };
    Core().SetMenuCursor(9);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Core().SetMenuCursorMode(c.menuMode);
        Core().SetWaitCursor(c.wait);
        MouseAt(630, 100);
        Frame();
        const std::string drawn = c.drawn;
        EXPECT_EQ(Paints(), (Strings{"Spr::UpdateTime " + drawn, "Spr::OnPaint " + drawn}));
    }
    // The current cursor stays what it was, and the menu cursor is kept on the screen too.
    EXPECT_EQ(Core().GetCurCursor(), CCore::DefaultCursor);
    // The mouse is still at 630 from the last case, so a 64 pixel frame moves the cursor back to
    // 576.
    Sprite(9).frameWidth = 64;
    Core().SetMenuCursorMode(true);
    Frame();
    EXPECT_NEAR(Core().GetCursorX(), 576.0f / 640.0f, 1e-6);
    Core().SetMenuCursorMode(false);
}

TEST_F(CoreFrameCursorTest, TheCentredViewPutsTheCursorAtTheScreenCentreOverAnActiveScene)
{
    // Away from the centre on both axes, so a cursor at 0.5, 0.5 can only come from the centred
    // view.
    MouseAt(100, 50);
    Frame();
    // Without a scene the panorama is not told anything.
    EXPECT_EQ(Only(TakeCalls(), {"CenteredView"}), Strings{});
    EnterManor();
    Core().CenterView(true);
    Frame();
    EXPECT_EQ(Only(TakeCalls(), {"CenteredView"}), Strings{"CenteredView 1"});
    EXPECT_FLOAT_EQ(Core().GetCursorX(), 0.5f);
    EXPECT_FLOAT_EQ(Core().GetCursorY(), 0.5f);
    // The mouse is not sampled again here: the cursor returns to 100 / 640 because centring left
    // the sampled position as it was.
    Core().CenterView(false);
    Frame();
    EXPECT_EQ(Only(TakeCalls(), {"CenteredView"}), Strings{"CenteredView 0"});
    EXPECT_FLOAT_EQ(Core().GetCursorX(), 100.0f / 640.0f);
}

TEST_F(CoreFrameCursorTest, TheCursorAndItsItemArePaintedInTheirOrder)
{
    CarriedItem item;
    item.Init("Key", 0.0f, 0.0f, 0.1f, 0.1f);
    // The mouse is at 0.5, 0.5 of the screen. With the item's offsets of 0.1 and 0.2 the item is
    // painted at 0.6 x 640 = 384 and 0.7 x 480 = 336.
    MouseAt(320, 240);
    struct Case {
        const char* name;
        bool carried;
        bool above;
        bool shown;
        Strings paints;
    };
    // The sprite's time is updated before either is painted, whatever the order. A hidden cursor
    // takes its item with it and does not even update its time.
    const Case cases[] = {
        {"alone", false, false, true, {"Spr::UpdateTime spr\\arrow.spr", "Spr::OnPaint spr\\arrow.spr"}},
        {"over its item",
         true,
         false,
         true,
         {"Spr::UpdateTime spr\\arrow.spr", "Spr::OnPaint spr\\arrow.spr", "Item::OnPaint 384 336"}},
        {"above its item",
         true,
         true,
         true,
         {"Spr::UpdateTime spr\\arrow.spr", "Item::OnPaint 384 336", "Spr::OnPaint spr\\arrow.spr"}},
        {"hidden", true, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the first case has no item, and clearing then answers 0 because nothing was
        // carried.
        if (c.carried)
            Core().SetCursorItem(&item, 0.1f, 0.2f);
        else
            EXPECT_EQ(Core().ClearCursorItem(), 0u);
        Core().SetCursorAboveItem(c.above);
        Core().GetCursorState().SetShown(c.shown);
        Frame();
        EXPECT_EQ(Paints(), c.paints);
    }
    // The item is a local of this test while the core belongs to the fixture, so the core has to
    // let go of the pointer before the item is destroyed.
    Core().ClearCursorItem();
}

TEST_F(CoreFrameCursorTest, AWaitCursorShownAgainLeavesOnlyTheItemPainted)
{
    CarriedItem item;
    item.Init("Key", 0.0f, 0.0f, 0.1f, 0.1f);
    // With no offset the item is painted at the mouse itself, 64 48.
    Core().SetCursorItem(&item, 0.0f, 0.0f);
    Core().SetWaitCursor(true);
    MouseAt(64, 48);
    // Showing the cursor while the wait cursor is on raises a flag that holds back the cursor's
    // sprite for one frame, though not the carried item.
    Core().ShowCursor(true);
    // Set by hand to show that the frame resets it: it reads false once the frame is over.
    Core().SetOverHotSpot(true);
    Frame();
    EXPECT_EQ(Paints(), Strings{"Item::OnPaint 64 48"});
    EXPECT_FALSE(Core().IsOverHotSpot());
    // The frame's end cleared the flag: the wait cursor is painted again.
    Frame();
    EXPECT_EQ(Paints(),
              (Strings{"Spr::UpdateTime spr\\wait.spr", "Spr::OnPaint spr\\wait.spr", "Item::OnPaint 64 48"}));
    Core().ClearCursorItem();
}

} // namespace
