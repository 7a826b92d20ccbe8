// The animated sprite item over the real core and sprite library, with a sprite of ten images
// in colours of their own and the test's clock: the animations it stores, what playing one
// shows, the end of each at draw time with its one notification and its hand-over, and the
// names it does not know.

#include "game/screens/notebook/AnimSprItem.h"

#include "ui/SprFixture.h"
#include "ui/TextPixels.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t ImageCount = 10;

// Image i of the test sprite, one colour each.
constexpr std::uint32_t ImageColour(std::int32_t image) { return 0xFF000000u | std::uint32_t(image + 1) * 0x00151005u; }

// Hears the ends and can act on the item while it is told, as the notebook's page does.
class HeardEnds : public CAnimSprItem::NotifyTarget {
public:
    void OnAnimationNotify(CItem* item, const std::string& name, std::int32_t value) override
    {
        heard += (heard.empty() ? "" : ",") + name;
        EXPECT_EQ(value, 0);
        if (onEnd)
            onEnd(static_cast<CAnimSprItem&>(*item), name);
    }
    std::string heard;
    std::function<void(CAnimSprItem&, const std::string&)> onEnd;
};

struct Added {
    const char* name;
    std::int32_t from;
    std::int32_t to;
    bool loop;
    const char* next;
    bool notify;
};

// One frame of the item's owner: an animation played first (or none), the time step, the
// draw; then the image, the animation current and the ends heard so far.
struct Frame {
    const char* play;
    std::int32_t now;
    std::int32_t image;
    const char* current;
    const char* heard;
};

class AnimSprItemTest : public testing::Test {
protected:
    AnimSprItemTest() : folder({2, true})
    {
        std::vector<SprConv::SpriteFrame> images;
        for (std::int32_t i = 0; i < ImageCount; ++i)
            images.push_back(FlatImage(16, 8, ImageColour(i)));
        StoreSprite(folder, "spr\\Ten.spr", images);
    }
    void SetUp() override { ASSERT_TRUE(folder.created) << folder.Log(); }

    // Made as the page makes its machine: no period of its own, the target, the animations.
    void Make(CAnimSprItem& item, const std::vector<Added>& animations, const char* file = "spr\\Ten.spr")
    {
        item.Create("Anim", file, -1, 0.5f, 0.25f, 1024, 768, true, 0);
        item.SetNotifyTarget(&ends);
        for (const Added& a : animations)
            item.AddAnimation(a.name, a.from, a.to, a.loop, a.next, a.notify);
    }

    void Run(CAnimSprItem& item, const std::vector<Frame>& frames)
    {
        for (const Frame& frame : frames) {
            SCOPED_TRACE(frame.now);
            if (frame.play)
                item.PlayAnimSpr(frame.play);
            item.UpdateTime(frame.now);
            item.OnPaint();
            EXPECT_EQ(item.GetCurFrame(), frame.image);
            EXPECT_EQ(item.GetCurrentAnimation().name, frame.current);
            EXPECT_EQ(ends.heard, frame.heard);
        }
    }

    WidgetCore folder;
    HeardEnds ends;
};

TEST_F(AnimSprItemTest, TheConstructorPlaysTheStillDefaultAndARangeIsStoredLowToHigh)
{
    CAnimSprItem item;
    ASSERT_EQ(item.GetAnimations().size(), 1u);
    const CAnimSprItem::Animation& standing = item.GetCurrentAnimation();
    EXPECT_EQ(standing.name, "default");
    EXPECT_EQ(standing.first, 0);
    EXPECT_EQ(standing.last, 0);
    EXPECT_FALSE(standing.loop || standing.notify || standing.reverse);
    EXPECT_EQ(standing.next, "");
    EXPECT_FALSE(item.IsAnimating());
    // The base widget's wrap is off: an image stepped past the sprite rests on its end.
    EXPECT_FALSE(item.IsLooping());

    item.AddAnimation("X", 5, 2, true, "Y", true);
    item.AddAnimation("Y", 2, 5, false, "", false);
    const CAnimSprItem::Animation& backward = item.GetAnimations()[1];
    EXPECT_EQ(backward.first, 2);
    EXPECT_EQ(backward.last, 5);
    EXPECT_TRUE(backward.reverse && backward.loop && backward.notify);
    EXPECT_EQ(backward.next, "Y");
    EXPECT_FALSE(item.GetAnimations()[2].reverse);
}

TEST_F(AnimSprItemTest, AnimationsPlayTheirRangeAndEndAtDrawTimeWithOneNotificationAPlay)
{
    struct Case {
        const char* title;
        std::vector<Added> animations;
        std::vector<Frame> frames;
    };
    const Case cases[] = {
        {"a backward range starts on its high image and ends on its low one",
         {{"X", 5, 2, false, "", true}},
         {{"X", 1000, 5, "X", ""},
          {nullptr, 1100, 4, "X", ""},
          {nullptr, 1200, 3, "X", ""},
          {nullptr, 1300, 2, "X", "X"},
          {nullptr, 1400, 2, "X", "X"},
          {nullptr, 5000, 2, "X", "X"}}},
        {"a loop notifies at its first end only, and again after another play",
         {{"L", 1, 3, true, "", true}},
         {{"L", 1000, 1, "L", ""},
          {nullptr, 1100, 2, "L", ""},
          {nullptr, 1200, 1, "L", "L"},
          {nullptr, 1300, 2, "L", "L"},
          {nullptr, 1400, 1, "L", "L"},
          {"L", 1450, 1, "L", "L"},
          {nullptr, 1550, 2, "L", "L"},
          {nullptr, 1650, 1, "L", "L,L"}}},
        {"a backward loop starts again on its high image",
         {{"B", 4, 2, true, "", false}},
         {{"B", 1000, 4, "B", ""}, {nullptr, 1100, 3, "B", ""}, {nullptr, 1200, 4, "B", ""}}},
        {"a still with a next name hands over at its first draw, notifying when asked",
         {{"S", 4, 4, false, "R", true}, {"R", 6, 8, false, "", true}},
         // The animation handed over to takes up its period at the next frame.
         {{"S", 1000, 6, "R", "S"},
          {nullptr, 1100, 6, "R", "S"},
          {nullptr, 1200, 7, "R", "S"},
          {nullptr, 1300, 8, "R", "S,R"}}},
        {"a chain runs through stills and ranges by itself",
         {{"A", 1, 2, false, "B", false}, {"B", 5, 5, false, "C", false}, {"C", 9, 7, false, "", true}},
         {{"A", 1000, 1, "A", ""},
          {nullptr, 1100, 5, "B", ""},
          {nullptr, 1200, 9, "C", ""},
          {nullptr, 1300, 9, "C", ""},
          {nullptr, 1400, 8, "C", ""},
          {nullptr, 1500, 7, "C", "C"}}},
        {"the first of two animations of one name is played",
         {{"D", 1, 2, false, "", true}, {"D", 7, 8, false, "", true}},
         {{"D", 1000, 1, "D", ""}, {nullptr, 1100, 2, "D", "D"}}},
        {"an unknown name leaves the running animation going",
         {{"L", 1, 3, false, "", true}},
         {{"L", 1000, 1, "L", ""}, {"Nope", 1100, 2, "L", ""}, {"l", 1200, 3, "L", "L"}}},
        // A long frame past the sprite's last image rests there instead of wrapping to image 0.
        {"a long frame ends a range on the sprite's last image",
         {{"E", 7, 9, false, "", true}},
         {{"E", 1000, 7, "E", ""}, {nullptr, 1700, 9, "E", "E"}}},
        {"a range beyond the sprite ends on its last image",
         {{"F", 8, 20, false, "", true}},
         {{"F", 1000, 8, "F", ""}, {nullptr, 1100, 9, "F", "F"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        ends.heard.clear();
        CAnimSprItem item;
        Make(item, c.animations);
        Run(item, c.frames);
    }
}

TEST_F(AnimSprItemTest, AddingAnAnimationAfterAPlayStopsTheItemOnTheDefaultStill)
{
    CAnimSprItem item;
    Make(item, {{"L", 1, 5, false, "", true}});
    Run(item, {{"L", 1000, 1, "L", ""}, {nullptr, 1100, 2, "L", ""}});
    item.AddAnimation("Late", 3, 4, false, "", false);
    // The picture and the timing stay until the next draw.
    EXPECT_EQ(item.GetCurFrame(), 2);
    EXPECT_TRUE(item.IsAnimating());
    EXPECT_EQ(item.GetCurrentAnimation().name, "default");
    Run(item, {{nullptr, 1200, 0, "default", ""}});
    EXPECT_FALSE(item.IsAnimating());
}

TEST_F(AnimSprItemTest, AnUnknownNameIsLogged)
{
    CAnimSprItem item;
    Make(item, {{"L", 1, 3, false, "", true}});
    folder.TakeLog();
    item.PlayAnimSpr("Nope");
    EXPECT_NE(folder.TakeLog().find("Erreur PlayAnimSpr Anim : animation inconnu: Nope"), std::string::npos);
    // Names are compared with their case.
    item.PlayAnimSpr("l");
    EXPECT_NE(folder.TakeLog().find("Erreur PlayAnimSpr Anim : animation inconnu: l"), std::string::npos);
    item.PlayAnimSpr("L");
    EXPECT_EQ(folder.TakeLog().find("Erreur PlayAnimSpr"), std::string::npos);
}

TEST_F(AnimSprItemTest, AHandlerThatPlaysAnotherAnimationOnTheItemHandsOverByTheNewOnesNext)
{
    struct Case {
        const char* title;
        const char* playedNext;
        std::vector<Frame> frames;
    };
    const Case cases[] = {
        // C's own next, E, is taken at once, not A's B.
        {"the new animation names a next", "E", {{"A", 1000, 1, "A", ""}, {nullptr, 1100, 9, "E", "A"}}},
        {"the new animation runs on, and tells its own end",
         "",
         {{"A", 1000, 1, "A", ""},
          {nullptr, 1100, 5, "C", "A"},
          {nullptr, 1200, 5, "C", "A"},
          {nullptr, 1300, 6, "C", "A,C"},
          {nullptr, 1400, 6, "C", "A,C"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        ends.heard.clear();
        CAnimSprItem item;
        Make(item, {{"A", 1, 2, false, "B", true},
                    {"B", 3, 3, false, "", false},
                    {"C", 5, 6, false, c.playedNext, true},
                    {"E", 9, 9, false, "", false}});
        ends.onEnd = [](CAnimSprItem& ended, const std::string& name) {
            if (name == "A")
                ended.PlayAnimSpr("C");
        };
        Run(item, c.frames);
    }
    ends.onEnd = nullptr;
}

TEST_F(AnimSprItemTest, ARangeWithoutAPeriodGetsOneOfAHundredMilliseconds)
{
    struct Case {
        std::int32_t period;
        const char* play;
        std::int32_t periodAfter;
        bool animating;
    };
    const Case cases[] = {
        {-1, "Range", 100, true},
        {40, "Range", 40, true},
        // A still gives no period and stops the item.
        {-1, "Still", 0, false},
        {40, "Still", 40, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.period) + " " + c.play);
        CAnimSprItem item;
        ASSERT_TRUE(item.Create("Anim", "spr\\Ten.spr", c.period, 0.5f, 0.25f, 1024, 768, true, 0));
        item.AddAnimation("Range", 2, 6, false, "", false);
        item.AddAnimation("Still", 3, 3, false, "", false);
        item.PlayAnimSpr(c.play);
        EXPECT_EQ(item.GetFramePeriod(), c.periodAfter);
        EXPECT_EQ(item.IsAnimating(), c.animating);
        EXPECT_EQ(item.GetCurFrame(), c.play[0] == 'R' ? 2 : 3);
        if (c.animating) {
            EXPECT_EQ(item.GetFrameTime(), -1);
        }
    }
}

TEST_F(AnimSprItemTest, PlayingWhileAnimatingKeepsTheRunningCountdown)
{
    CAnimSprItem item;
    Make(item, {{"R", 1, 8, false, "", false}, {"Q", 4, 6, false, "", false}});
    item.PlayAnimSpr("R");
    item.UpdateTime(1000);
    item.UpdateTime(1030);
    ASSERT_EQ(item.GetFrameTime(), 70);
    item.PlayAnimSpr("Q");
    EXPECT_EQ(item.GetCurFrame(), 4);
    EXPECT_EQ(item.GetFrameTime(), 70);
}

TEST_F(AnimSprItemTest, ItemsWithoutImagesOrTargetStillEndAndChain)
{
    // A sprite that did not load moves no image, but its animations end at their first draw.
    CAnimSprItem missing;
    Make(missing, {{"M", 1, 4, false, "N", true}, {"N", 6, 3, false, "", true}}, "spr\\Missing.spr");
    Run(missing, {{"M", 1000, 0, "N", "M"}, {nullptr, 1100, 0, "N", "M,N"}});
    EXPECT_FALSE(missing.IsAnimating());

    ends.heard.clear();
    CAnimSprItem deaf;
    Make(deaf, {{"A", 1, 2, false, "B", true}, {"B", 7, 7, false, "", true}});
    deaf.SetNotifyTarget(nullptr);
    Run(deaf, {{"A", 1000, 1, "A", ""}, {nullptr, 1100, 7, "B", ""}});
}

TEST_F(AnimSprItemTest, TheDrawShowsTheImageOfTheAnimationHandedOverTo)
{
    CAnimSprItem item;
    Make(item, {{"S", 4, 4, false, "R", false}, {"R", 6, 8, false, "", false}});
    item.PlayAnimSpr("S");
    EXPECT_EQ(CheckScreen(PaintAlone({&item}), 1024, 512, 192, 527, 199, ImageColour(6) & 0xFFFFFF, 0), "");
    item.SetVisible(false);
    EXPECT_EQ(CheckScreen(PaintAlone({&item}), 1024, 0, 0, -1, -1, 0, 0), "");
}

} // namespace
