#include "items/SpwItem.h"
#include "items/TicManager.h"

#include "core/ItemFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The shared manager's rules over a fixed list of characters, no scene needed.
class ListTics : public CTicManager {
public:
    bool TryStartTic(CSpwItem* item, std::uint32_t time) override
    {
        return CTicManager::TryStartTic(item, time, sprites, CItem::NoScript);
    }
    std::vector<CSpwItemBase*> sprites;
};

class SpwClockTest : public testing::Test, public ItemFolder {
public:
    SpwClockTest()
    {
        CSpwItem::SetSpwFPS(15);
        SpwAnimRecord& idle = params.anims["idle"];
        idle.hasLoop = true;
        idle.loopLast = 9;
        idle.loopCount = -1;
        SpwAnimRecord& yawn = params.anims["yawn"];
        yawn.hasStart = true;
        yawn.startFirst = 20;
        yawn.startLast = 24;
        item.SetSpriteFile("Spw\\GUAR.spw");
        item.SetAnimations(&params.anims);
        item.SetTics(&params.tics);
        item.SetFrameCount(30);
        item.SetFramePeriod(CSpwItem::GetFramePeriod());
        tics.sprites = {&item};
        CSpwItem::SetTicManager(&tics);
        CTicManager::Shared().Reset();
    }
    ~SpwClockTest() override { CSpwItem::SetTicManager(nullptr); }

    std::int32_t Frame() const { return item.GetCurrentAnim() ? item.GetCurrentAnim()->frame : -1; }

    SpwItemParams params;
    CSpwItem item;
    ListTics tics;
};

} // namespace

TEST_F(SpwClockTest, TheFirstFrameIsHeldTwoPeriodsAndLateUpdatesTakeEveryStepDue)
{
    ASSERT_EQ(item.GetFramePeriodOfItem(), 66);
    ASSERT_TRUE(item.PlayAnim("idle", -1, true));
    struct Case {
        std::int32_t now;
        std::int32_t frame;
        std::int32_t countdown;
    };
    const Case cases[] = {
        {1000, 0, 66},                // the clock starts
        {1065, 0, 1},  {1066, 0, 66}, // the first step due keeps the frame
        {1132, 1, 66},                // the second advances it
        {1330, 4, 66},                // three periods late: three steps
        {1400, 5, 62},
    };
    for (const Case& c : cases) {
        item.UpdateTime(c.now);
        EXPECT_EQ(Frame(), c.frame) << c.now;
        EXPECT_EQ(item.GetCountdown(), c.countdown) << c.now;
    }
    item.SetPaused(true);
    item.UpdateTime(2000);
    EXPECT_EQ(Frame(), 5);
}

TEST_F(SpwClockTest, OnlyTheLastStepOfAnUpdateMayStartATic)
{
    params.anims["idle"].loopLast = 1;
    params.tics.push_back({"R_yawn", "idle", 100, 0});
    ASSERT_TRUE(item.PlayAnim("idle", -1, true));
    item.UpdateTime(0);
    item.UpdateTime(66);
    item.UpdateTime(132);
    ASSERT_EQ(Frame(), 1);
    // Two steps, the first only catching up (its countdown below 0): the loop's end passes on
    // it, and it may not start the tic.
    item.UpdateTime(265);
    EXPECT_EQ(item.GetCurrentAnimName(), "idle");
    EXPECT_EQ(Frame(), 1);
    // One step: the end passes on the last step due.
    item.UpdateTime(330);
    EXPECT_EQ(item.GetCountdown(), 66);
    EXPECT_EQ(item.GetCurrentAnimName(), "yawn");
}
