/*
 * Checks the state a plain CItem keeps: name, place, size, rectangle, switches and clock, and the
 * messages it posts to the scripts. Most tests build an item on the stack, drive it through its
 * setters and read it back. The rectangle is stored beside position and size, so the tests watch
 * when it follows them and when it doesn't. Notifications are queued first and reach the recorded
 * actions on a flush.
 */
#include "core/Item.h"

#include "ItemFolder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A widget whose size slots answer their own, as the sprite widget's widest image does.
class WideItem : public CItem {
public:
    // The fixed answers differ from the size the test stores, which shows whether a caller goes
    // through the virtual getters or reads the stored values.
    WideItem() : CItem(ItemSprite) {}
    float GetWidth() override { return 99.0f; }
    float GetHeight() override { return 77.0f; }
};

class ItemTest : public testing::Test, public ItemFolder {};

// The order is left, right, top, bottom, not the x, y, width, height of Init.
std::vector<float> Rectangle(const CItem& item)
{
    return {item.GetLeft(), item.GetRight(), item.GetTop(), item.GetBottom()};
}

TEST_F(ItemTest, StartsWithTheDefaults)
{
    CItem item(ItemZone);
    EXPECT_EQ(item.GetKind(), std::uint32_t(ItemZone));
    EXPECT_EQ(item.GetTargetSurface(), nullptr);
    EXPECT_EQ(item.GetLastUpdateTime(), -1);
    EXPECT_EQ(item.GetDelta(), 0);
    EXPECT_EQ(item.GetName(), "");
    EXPECT_EQ(Rectangle(item), (std::vector<float>{0, 0, 0, 0}));
    EXPECT_TRUE(item.IsVisible());
    EXPECT_TRUE(item.IsEnabled());
    EXPECT_FALSE(item.IsNotifying());
    EXPECT_EQ(item.GetScriptItem(), CItem::NoScript);
    EXPECT_EQ(item.GetNotifyTarget(), 0u);
}

TEST_F(ItemTest, InitPlacesTheItemOnTheBackBuffer)
{
    CItem item(ItemButton);
    EXPECT_TRUE(item.Init("Ok", 10, 20, 30, 40));
    EXPECT_EQ(item.GetName(), "Ok");
    EXPECT_EQ(item.GetTargetSurface(), &itemCore->backBuffer);
    EXPECT_EQ((std::vector<float>{item.GetX(), item.GetY(), item.GetWidth(), item.GetHeight()}),
              (std::vector<float>{10, 20, 30, 40}));
    // Right is 10 + 30 = 40 and bottom is 20 + 40 = 60.
    EXPECT_EQ(Rectangle(item), (std::vector<float>{10, 40, 20, 60}));
}

TEST_F(ItemTest, TheRectangleFollowsPositionAndSize)
{
    CItem item(ItemButton);
    item.SetPosition(10, 20);
    item.SetSize(5, 7);
    // Both setters bring the rectangle up to date without Init: 10 + 5 = 15 and 20 + 7 = 27.
    // Moving to 1, 2 keeps the size and gives 6 and 9.
    EXPECT_EQ(Rectangle(item), (std::vector<float>{10, 15, 20, 27}));
    item.SetPosition(1, 2);
    EXPECT_EQ(Rectangle(item), (std::vector<float>{1, 6, 2, 9}));
    // Reset drops place, size and clock but leaves name, rectangle and switches.
    item.Init("Ok", 1, 2, 5, 7);
    item.SetVisible(false);
    item.UpdateTime(50);
    item.Reset();
    EXPECT_EQ((std::vector<float>{item.GetX(), item.GetY(), item.GetWidth(), item.GetHeight()}),
              (std::vector<float>{0, 0, 0, 0}));
    EXPECT_EQ(item.GetLastUpdateTime(), -1);
    EXPECT_EQ(item.GetName(), "Ok");
    // Position and size are 0 by now, yet the edges are still those of the Init before Reset.
    EXPECT_EQ(Rectangle(item), (std::vector<float>{1, 6, 2, 9}));
    EXPECT_FALSE(item.IsVisible());
}

TEST_F(ItemTest, IsInsideTakesBothEdgesOfAVisibleEnabledItem)
{
    struct Case {
        float x, y;
        bool visible, enabled;
        bool inside;
    };
    // The item covers x from 10 to 15 and y from 20 to 27, edges included. Being hidden or
    // disabled is enough to turn a point in the middle away.
    const Case cases[] = {
        {10, 20, true, true, true},     {15, 27, true, true, true}, // the four edges are inside
        {12, 22, true, true, true},     {15.01f, 22, true, true, false}, {12, 27.01f, true, true, false},
        {9.99f, 22, true, true, false}, {12, 19.99f, true, true, false}, {12, 22, false, true, false},
        {12, 22, true, false, false},
    };
    for (const Case& c : cases) {
        CItem item(ItemZone);
        item.Init("z", 10, 20, 5, 7);
        item.SetVisible(c.visible);
        item.SetEnabled(c.enabled);
        EXPECT_EQ(item.IsInside(c.x, c.y), c.inside) << c.x << "," << c.y << " " << c.visible << c.enabled;
    }
}

TEST_F(ItemTest, UpdateTimeKeepsTheTimeBetweenTheLastTwoCalls)
{
    CItem item(ItemVideo);
    item.UpdateTime(1000);
    EXPECT_EQ(item.GetDelta(), 0);
    item.UpdateTime(1016);
    EXPECT_EQ(item.GetDelta(), 16);
    EXPECT_EQ(item.GetLastUpdateTime(), 1016);
    item.Reset();
    // Reset put the last time back to -1, so the delta is 0 and not 5000 - 1016 = 3984.
    item.UpdateTime(5000); // a first call again
    EXPECT_EQ(item.GetDelta(), 0);
}

TEST_F(ItemTest, MaxSizeGoesThroughTheSizeSlots)
{
    WideItem wide;
    CItem& item = wide;
    item.SetSize(1, 2);
    EXPECT_EQ(item.GetMaxWidth(), 99.0f);
    EXPECT_EQ(item.GetMaxHeight(), 77.0f);
}

TEST_F(ItemTest, KindNames)
{
    struct Case {
        std::uint32_t kind;
        const char* name;
    };
    // 20 is the last kind with a name; 21 and -1, which wraps to the largest unsigned value, get
    // the fallback.
    const Case cases[] = {
        {0, "Button"}, {4, "Keyboard Receiver"}, {5, "Link Text"},
        {13, "TGA"},   {14, "Vertical Slider"},  {19, "FixedView"},
        {20, "3D"},    {21, "Unknown kind"},     {std::uint32_t(-1), "Unknown kind"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(ItemKindName(c.kind), c.name) << c.kind;
}

TEST_F(ItemTest, NotifyPostsOnlyWhileTheSwitchIsOn)
{
    CItem named(ItemButton);
    named.Init("Ok", 0, 0, 1, 1);
    named.SetScriptItem(5);
    CItem unnamed(ItemButton);
    unnamed.SetScriptItem(6);

    named.Notify("Clic", 1, 2);
    EXPECT_EQ(Scripts().GetPendingActionCount(), 0u);
    named.SetNotifyItem(true, 42);
    EXPECT_EQ(named.GetNotifyTarget(), 42u);
    // The caller hands the stored target over itself. Notify posts the number it is given: unnamed
    // has target 0 and still posts 3.
    named.Notify("Clic", named.GetNotifyTarget(), 2);
    unnamed.SetNotifyItem(true, 0);
    unnamed.Notify("Focus", 3, 4);
    named.SetNotifyItem(false, 42);
    named.Notify("Clic", 1, 2);
    // Of four calls, the first and the last came with the switch off and left nothing in the
    // queue.
    EXPECT_EQ(Scripts().GetPendingActionCount(), 2u);
    Scripts().FlushNotifications();
    // Each entry reads script item, quoted name, event and the two numbers, in the order of
    // posting.
    EXPECT_EQ(itemCore->actions, (std::vector<std::string>{"5 'Ok' Clic 42 2", "6 '' Focus 3 4"}));
}

} // namespace
