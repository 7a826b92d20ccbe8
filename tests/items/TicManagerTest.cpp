/*
 * Checks how a tic, a short animation played over a triggering one, is chosen, started and ended.
 * An entity must be playing the triggering animation when a start is tried; the manager then
 * weighs the interval and a random draw, finds the sprite that the tic's code names, and keeps a
 * record in its table until the tic ends or the table is reset. The clock values are passed in and
 * the random generator is seeded, so each outcome can be computed beforehand.
 */
#include "items/TicManager.h"

#include "items/SpwItem.h"
#include "platform/win32/Random.h"

#include "core/ItemFolder.h"
#include "support/TicEntity.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>
#include <vector>

namespace {

// Runs the manager against a real scene script whose ActionNotify sends its arguments back as one
// string, which the tests read in told.
class TicManagerTest : public testing::Test, public ItemFolder {
public:
    TicManagerTest()
    {
        Store("Scp\\Scene.scp", "SCENE = {}\n"
                                "function SCENE.ActionNotify(name, action) Told(name .. ' ' .. action) end\n");
        // Lua calls a plain function that has no this, so the running fixture is reached through a
        // static pointer.
        s_test = this;
        lua_register(Scripts().GetLuaState(), "Told", &Told);
        handle = CScriptManager::NewHandle();
        // A fatal assertion cannot be used in a constructor, so a failure here is noted and the
        // test goes on.
        EXPECT_TRUE(Scripts().CreateScript(nullptr, handle, "Scp\\Scene.scp"));
    }
    ~TicManagerTest() override { s_test = nullptr; }

    static int Told(lua_State* state)
    {
        // Index 1 is the first argument of the Lua call; returning 0 tells Lua that no results
        // were pushed.
        s_test->told.push_back(lua_tostring(state, 1));
        return 0;
    }

    bool Try(TicEntity& entity, std::uint32_t time, const std::vector<CSpwItemBase*>& sprites)
    {
        return tics.TryStartTic(&entity.item, time, sprites, handle);
    }

    inline static TicManagerTest* s_test = nullptr;
    CTicManager tics;
    std::vector<std::string> told;
    std::uint32_t handle = 0;
};

} // namespace

TEST_F(TicManagerTest, TheIntervalRunsFromTheFirstConsiderationAsAnUnsignedDifference)
{
    struct Case {
        const char* what;
        std::uint32_t first;
        std::uint32_t later;
        bool due;
    };
    // Across the wrap, 0x388 - 0xFFFFF000 is 0x1388 in 32 unsigned bits, which is 5000 and just
    // due; 0x387 gives 4999.
    const Case cases[] = {
        {"before the interval", 1000, 5999, false},
        {"at the interval", 1000, 6000, true},
        {"across the wrap of the count", 0xFFFFF000u, 0x00000388u, true},
        {"just before across the wrap", 0xFFFFF000u, 0x00000387u, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TicEntity guard("Spw\\GUAR.spw", {"idle"}, {"yawn"});
        guard.AddTic("R_yawn", "idle", 100, 5000);
        ASSERT_TRUE(guard.item.PlayAnim("idle", -1, true));
        // Even with probability 100 the first try fails, since it sets the stamp from which the
        // interval is counted.
        EXPECT_FALSE(Try(guard, c.first, {&guard.item}));
        EXPECT_EQ(guard.params.tics[0].lastStart, c.first);
        EXPECT_EQ(Try(guard, c.later, {&guard.item}), c.due);
        EXPECT_EQ(guard.item.GetCurrentAnimName(), c.due ? "yawn" : "idle");
        EXPECT_EQ(guard.params.tics[0].lastStart, c.first); // a start leaves the stamp
    }
}

TEST_F(TicManagerTest, TheDrawsFollowTheSeededSequence)
{
    // The draws of a seed, computed as the generator gives them.
    const auto draws = [](unsigned seed, int n) {
        Crt::srand(seed);
        std::vector<int> out;
        for (int i = 0; i < n; ++i)
            out.push_back(Crt::rand());
        return out;
    };
    for (const unsigned seed : {1u, 7u, 12345u}) {
        SCOPED_TRACE(seed);
        // Two entries draw once each and the pick between them takes the third number: an even
        // r[2] gives yawn, an odd one nod.
        const std::vector<int> r = draws(seed, 3);
        struct Case {
            std::uint32_t probability;
            bool starts; // the first entry passes its draw
        };
        // An entry passes when its draw modulo 101, from 0 to 100, is not above its probability.
        // So 100 passes on any draw, 0 passes on a draw of 0 alone, and a probability equal to the
        // draw still passes.
        const Case cases[] = {{100, true}, {0, r[0] % 101 == 0}, {std::uint32_t(r[0] % 101), true}};
        for (const Case& c : cases) {
            TicEntity guard("Spw\\GUAR.spw", {"idle"}, {"yawn", "nod"});
            guard.AddTic("R_yawn", "idle", c.probability, 0);
            guard.AddTic("R_nod", "idle", 100, 0);
            guard.AddTic("R_nod", "walk", 100, 0); // not of the current animation: no draw
            ASSERT_TRUE(guard.item.PlayAnim("idle", -1, true));
            // Seeded right before the try, so that nothing done in the setup can use up a number
            // of the sequence.
            Crt::srand(seed);
            // With an interval of 0 the first try may already start a tic.
            ASSERT_TRUE(Try(guard, 10, {&guard.item}));
            // Both entries pass (the first draw, then the choice by the third) or only the second.
            const std::string expected = !c.starts ? "nod" : r[2] % 2 == 0 ? "yawn" : "nod";
            EXPECT_EQ(guard.item.GetCurrentAnimName(), expected) << c.probability;
        }
    }
}

TEST_F(TicManagerTest, ACodeNamingAnotherEntityPlaysOnItAndReturns)
{
    TicEntity guard("Spw\\GUAR.spw", {"idle"});
    // Fits the code D as the next entity does, but has no bark animation.
    TicEntity dogWithout("Spw\\GUxD1.spw", {"idle"});
    TicEntity dog("Spw\\GUyD2.spw", {"idle"}, {"bark"});
    // Has the D and the animation, but its name does not begin with the guard's GU.
    TicEntity stranger("Spw\\XXxD.spw", {"idle"}, {"bark"});
    guard.AddTic("D-bark", "idle", 100, 0);
    ASSERT_TRUE(guard.item.PlayAnim("idle", -1, true));
    ASSERT_TRUE(dog.item.PlayAnim("idle", -1, true));

    EXPECT_FALSE(Try(guard, 50, {&guard.item, &stranger.item, &dogWithout.item}));
    EXPECT_TRUE(told.empty());
    // The sprite without bark stands before the one with it, so the search must go on past a
    // fitting name.
    ASSERT_TRUE(Try(guard, 100, {&guard.item, &stranger.item, &dogWithout.item, &dog.item}));
    EXPECT_EQ(guard.item.GetCurrentAnimName(), "idle");
    EXPECT_EQ(dog.item.GetCurrentAnimName(), "bark");
    EXPECT_EQ(stranger.item.GetCurrentAnimName(), "");
    // The key joins the two shared letters, the code's letter and the tic's name: GU, D and bark.
    ASSERT_EQ(tics.GetTable().count("GUDbark"), 1u);
    EXPECT_EQ(tics.GetTable().at("GUDbark").returnAnimation, "idle");
    EXPECT_EQ(told, (std::vector<std::string>{"GUD bark StartTic"}));
    EXPECT_TRUE(tics.CanUpdate(dog.item));

    // The return: the loop counter kept, the stamp the end time, the record gone.
    dog.params.anims["idle"].loopCounter = 4;
    EXPECT_TRUE(tics.EndTic(&dog.item, 777));
    EXPECT_EQ(dog.item.GetCurrentAnimName(), "idle");
    EXPECT_EQ(dog.params.anims["idle"].loopCounter, 4);
    // The stamp goes to the guard, whose list started the tic, and not to the dog that played it.
    EXPECT_EQ(guard.params.tics[0].lastStart, 777u);
    EXPECT_TRUE(tics.GetTable().empty());
    EXPECT_FALSE(tics.EndTic(&dog.item, 800));
}

TEST_F(TicManagerTest, HoldResetFreedBlocksAndTheStartSwitch)
{
    TicEntity guard("Spw\\GUAR.spw", {"idle"});
    guard.AddTic("R_idle", "idle", 100, 0);
    ASSERT_TRUE(guard.item.PlayAnim("idle", -1, true));

    tics.SetAllowStart(false);
    EXPECT_FALSE(Try(guard, 100, {&guard.item}));
    EXPECT_EQ(guard.params.tics[0].lastStart, 0xFFFFFFFFu); // nothing stamped
    tics.SetAllowStart(true);

    // A tic named as the triggering animation holds its entity until the table is reset.
    ASSERT_TRUE(Try(guard, 100, {&guard.item}));
    // Here the tic and its trigger are both idle, unlike the dog's bark, which left its entity
    // free to update.
    EXPECT_FALSE(tics.CanUpdate(guard.item));
    tics.Reset();
    EXPECT_TRUE(tics.CanUpdate(guard.item));
    EXPECT_FALSE(tics.EndTic(&guard.item, 200)); // reset during a tic: no record left

    // A freed block takes its records with it.
    ASSERT_TRUE(Try(guard, 300, {&guard.item}));
    // Another prefix and letter give this record its own key, ZZBidle, beside the guard's.
    TicEntity other("Spw\\ZZAB.spw", {"idle"});
    other.AddTic("B_idle", "idle", 100, 0);
    ASSERT_TRUE(other.item.PlayAnim("idle", -1, true));
    ASSERT_TRUE(Try(other, 300, {&other.item}));
    ASSERT_EQ(tics.GetTable().size(), 2u);
    // Ending a tic writes a stamp into its list entry, so the records of a list must go before the
    // list is freed.
    tics.ForgetEntries(guard.params.tics);
    EXPECT_EQ(tics.GetTable().size(), 1u);
    EXPECT_EQ(tics.GetTable().count("ZZBidle"), 1u);

    TicEntity bare("Spw\\GUAR.spw", {"idle"});
    ASSERT_TRUE(bare.item.PlayAnim("idle", -1, true));
    EXPECT_FALSE(Try(bare, 300, {&bare.item})); // no tic list entries
    // An item that was never created plays nothing: it may update, and ending its tic succeeds.
    CSpwItem none;
    EXPECT_TRUE(tics.CanUpdate(none));
    EXPECT_TRUE(tics.EndTic(&none, 1));
}
