/*
 * Drives a sprite character one frame step at a time and compares what happens with an expected,
 * ordered list of texts. The recording sound sets, the tic manager double and the Lua handler all
 * write to one log, and Step adds the item's state after each step, so the order between them is
 * tested too. Some tests fill the animation table by hand, while the automaton tests fill it from
 * a text of states and transitions. The rest check sprite keys, the frame period, cursors and the
 * playback state that a decor keeps while a character is hidden.
 */
#include "items/SpwItem.h"
#include "items/TicManagerLink.h"

#include "core/ItemFolder.h"
#include "core/RecordingSoundSet.h"
#include "core/world/Decor.h"
#include "core/world/Scene.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <functional>
#include <string>
#include <vector>

namespace {

// The idle-animation manager as a test says: each call is noted, and a true answer plays the
// animation named for it, as the real manager does.
struct TicDouble : CTicManagerLink {
    explicit TicDouble(std::vector<std::string>& log) : calls(log) {}
    bool CanUpdate(const CSpwItem&) const override { return true; }
    void SetAllowStart(bool) override {}
    bool TryStartTic(CSpwItem* item, std::uint32_t time) override
    {
        // The call is noted before the answer plays anything, so in the expected lists
        // "TryStartTic" stands ahead of the "StopAll" of the animation being replaced.
        calls.push_back("TryStartTic " + std::to_string(time));
        return Answer(item, startTic);
    }
    bool EndTic(CSpwItem* item, std::uint32_t time) override
    {
        calls.push_back("EndTic " + std::to_string(time));
        return Answer(item, returnTo);
    }
    // An empty name is a refusal: nothing is played and the item goes on by its own rules.
    // Otherwise the animation is already the current one, placed at its first frame by the -1,
    // when the item receives the true answer.
    static bool Answer(CSpwItem* item, const std::string& play)
    {
        if (play.empty())
            return false;
        item->PlayAnimNoTimeReset(play, -1, true);
        return true;
    }

    std::vector<std::string>& calls;
    std::string startTic; // played by TryStartTic, which then answers true
    std::string returnTo; // played by EndTic, which then answers true
};

struct Sequence {
    std::int32_t first = -1; // -1: absent
    std::int32_t last = -1;
};

// The lambdas of the case tables reach the fixture's parts, so they are public.
class SpwItemTest : public testing::Test, public ItemFolder {
public:
    SpwItemTest() : tics(calls)
    {
        // The script only hands its five arguments on to the C function Heard: the item's name,
        // the animation's name, then the start, loop and end flags. Heard is looked up when the
        // handler runs, so it must be registered before the first notification.
        Store("Scp\\Scene.scp",
              "SCENE = {}\n"
              "function SCENE.SpriteAnimNotify(item, anim, s, l, e) Heard(item, anim, s, l, e) end\n");
        // A Lua C function carries no object, so the static Heard reaches the running test through
        // this pointer. That allows for one live fixture at a time.
        s_test = this;
        lua_register(Scripts().GetLuaState(), "Heard", &Heard);
        handle = CScriptManager::NewHandle();
        EXPECT_TRUE(Scripts().CreateScript(nullptr, handle, "Scp\\Scene.scp"));
        item.Init("Guard", 0, 0, 0, 0);
        item.SetScriptItem(handle);
        item.SetAnimations(&params.anims);
        item.SetFrameCount(100);
        CSpwItem::SetTicManager(&tics);
    }
    ~SpwItemTest() override
    {
        // The manager is set for the whole class and points at a member of this fixture, so it is
        // taken back before that member dies. Left in place, it would dangle in the next test.
        CSpwItem::SetTicManager(nullptr);
        s_test = nullptr;
    }

    // The scene script's handler: notes the call and runs the test's reaction.
    static int Heard(lua_State* state)
    {
        const std::string anim = lua_tostring(state, 2);
        // The flags become three digits in the order start, loop, end, so "010" is a loop
        // notification. Without the cast to int, each number would be written with decimals, as
        // "1.000000".
        const std::string flags = std::to_string(static_cast<int>(lua_tonumber(state, 3))) +
                                  std::to_string(static_cast<int>(lua_tonumber(state, 4))) +
                                  std::to_string(static_cast<int>(lua_tonumber(state, 5)));
        // The note comes before the reaction, so whatever the reaction causes, such as a
        // "StopAll", follows it in the log.
        s_test->calls.push_back(std::string(lua_tostring(state, 1)) + " " + anim + " " + flags);
        if (s_test->onHeard)
            s_test->onHeard(anim + " " + flags);
        return 0;
    }

    // Creates the record or overwrites its sequences, sounds and loop count. A sequence given as
    // {} has first -1 and counts as absent, and the default count of -1 loops without end. The
    // notify flags, isDefault and the frame of an existing record are left alone. The reference
    // returned lets a test set these afterwards.
    SpwAnimRecord& Add(const std::string& name, Sequence start, Sequence loop, Sequence end, std::int32_t count = -1)
    {
        SpwAnimRecord& anim = params.anims[name];
        anim.sounds = std::make_unique<RecordingSoundSet>(name, calls);
        anim.hasStart = start.first >= 0;
        anim.hasLoop = loop.first >= 0;
        anim.hasEnd = end.first >= 0;
        anim.startFirst = start.first;
        anim.startLast = start.last;
        anim.loopFirst = loop.first;
        anim.loopLast = loop.last;
        anim.endFirst = end.first;
        anim.endLast = end.last;
        anim.loopCount = count;
        return anim;
    }

    // Steps the frame n times, noting after each step "= animation frame mode" or "= none".
    void Step(int n)
    {
        for (int i = 0; i < n; ++i) {
            // The time starts again at 1000 with each call of Step, so the number in a tic call
            // tells its step: "EndTic 1005" belongs to the sixth.
            item.StepFrame(1000 + i);
            // Read again after the step, because a step may have ended the animation or changed to
            // another one.
            const SpwAnimRecord* anim = item.GetCurrentAnim();
            calls.push_back(anim ? "= " + item.GetCurrentAnimName() + " " + std::to_string(anim->frame) + " " +
                                       std::to_string(anim->mode)
                                 : "= none");
        }
    }

    inline static SpwItemTest* s_test = nullptr;
    std::vector<std::string> calls;
    std::function<void(const std::string&)> onHeard;
    TicDouble tics;
    // The item points at the animation table in here. Members die in reverse order, so declaring
    // the table before the item keeps it alive until the item is gone, and the log declared above
    // outlives the sound sets that write to it.
    SpwItemParams params;
    CSpwItem item;
    std::uint32_t handle = 0;
};

using Calls = std::vector<std::string>;

} // namespace

TEST_F(SpwItemTest, TheFrameStepWithoutAnAutomaton)
{
    // In the lines "= name frame mode" the mode is 1 in the start sequence, 2 in the loop and 3 in
    // the end sequence. The first step after a play keeps the frame where the play put it, so each
    // list begins with that frame.
    struct Case {
        const char* name;
        std::function<void(SpwItemTest&)> setUp; // adds the animations and plays one
        int steps;
        Calls calls;
    } cases[] = {
        {"start, loop, end, then the default",
         [](SpwItemTest& t) {
             // Frames 0 and 1 pass in mode 1, 2 and 3 once in mode 2, then 4 in mode 3. The sixth
             // step asks EndTic, which refuses since returnTo is empty, and only then the default
             // animation starts.
             t.Add("greet", {0, 1}, {2, 3}, {4, 4}, 1);
             t.Add("idle", {}, {}, {50, 50}).isDefault = true;
             t.item.PlayAnim("greet", -1, true);
         },
         6,
         {"= greet 0 1", "= greet 1 1", "= greet 2 2", "= greet 3 2", "= greet 4 3", "EndTic 1005", "StopAll greet 0",
          "= idle 50 3"}},
        {"every notification, the script deciding at the end",
         [](SpwItemTest& t) {
             // The end of the start sequence sends 100 and, as notifyEnd is set, 001 as well. Of
             // the two loop passes only the first sends 010, because the second one leads to the
             // end sequence. The last 001 comes before EndTic is asked.
             SpwAnimRecord& a = t.Add("greet", {0, 0}, {1, 1}, {2, 2}, 2);
             a.notifyStart = a.notifyLoop = a.notifyEnd = true;
             t.item.PlayAnim("greet", -1, true);
         },
         5,
         {"= greet 0 1", "Guard greet 100", "Guard greet 001", "= greet 1 2", "Guard greet 010", "= greet 1 2",
          "= greet 2 3", "Guard greet 001", "EndTic 1004", "= none"}},
        {"a counted loop of 0 plays once",
         [](SpwItemTest& t) {
             // Counts of 0 and 1 both give a single pass. There is no end sequence here, and the
             // default follows without a question to the tic manager.
             t.Add("wave", {}, {0, 1}, {}, 0);
             t.Add("idle", {}, {}, {50, 50}).isDefault = true;
             t.item.PlayAnim("wave", -1, true);
         },
         3,
         {"= wave 0 2", "= wave 1 2", "StopAll wave 0", "= idle 50 3"}},
        {"a counted loop of 1 that notifies stops quietly",
         [](SpwItemTest& t) {
             // The only pass is also the last, so despite notifyLoop no 010 is sent, and the item
             // is left without an animation.
             t.Add("wave", {}, {0, 1}, {}, 1).notifyLoop = true;
             t.item.PlayAnim("wave", -1, true);
         },
         3,
         {"= wave 0 2", "= wave 1 2", "= none"}},
        {"an endless loop asks for a tic at each pass",
         [](SpwItemTest& t) {
             t.Add("walk", {}, {5, 6}, {}).notifyLoop = true;
             // Starting at frame 6, the last of the loop, makes the pass end at the second step.
             // The manager is asked first, and only after its refusal does the script hear 010 and
             // the loop return to 5.
             t.item.PlayAnim("walk", 6, true);
         },
         3,
         {"= walk 6 2", "TryStartTic 1001", "Guard walk 010", "= walk 5 2", "= walk 6 2"}},
        {"a tic started at the end of a pass",
         [](SpwItemTest& t) {
             t.Add("walk", {}, {5, 5}, {});
             t.Add("yawn", {}, {}, {7, 8});
             // The tic takes the place of the next pass. Its first frame shows twice, once in the
             // step that started it and once in the following step, which keeps the frame as after
             // any play.
             t.tics.startTic = "yawn";
             t.item.PlayAnim("walk", -1, true);
         },
         3,
         {"= walk 5 2", "TryStartTic 1001", "StopAll walk 0", "= yawn 7 3", "= yawn 7 3"}},
        {"the end of a tic goes back to its return animation",
         [](SpwItemTest& t) {
             t.Add("yawn", {}, {}, {7, 7}).notifyEnd = true;
             t.Add("walk", {}, {5, 6}, {}).notifyLoop = true;
             // The script hears the end of "yawn" before the manager is asked. The animation
             // returned to sends its loop notification in the same step, before any pass of it has
             // run.
             t.tics.returnTo = "walk";
             t.item.PlayAnim("yawn", -1, true);
         },
         2,
         {"= yawn 7 3", "Guard yawn 001", "EndTic 1001", "StopAll yawn 0", "Guard walk 010", "= walk 5 2"}},
        {"a handler that stops the animation",
         [](SpwItemTest& t) {
             SpwAnimRecord& a = t.Add("greet", {0, 0}, {1, 2}, {});
             a.notifyStart = a.notifyEnd = true;
             // The handler runs in the middle of a step. Once it has stopped the animation, the
             // step must leave the old record alone, so the 001 that would follow the 100 is not
             // sent.
             t.onHeard = [&t](const std::string&) { t.item.StopAnimQuiet(); };
             t.item.PlayAnim("greet", -1, true);
         },
         2,
         {"= greet 0 1", "Guard greet 100", "StopAll greet 0", "= none"}},
        {"a handler that plays another animation",
         [](SpwItemTest& t) {
             SpwAnimRecord& a = t.Add("greet", {0, 0}, {1, 2}, {});
             a.notifyStart = a.notifyEnd = true;
             t.Add("idle", {}, {}, {50, 51});
             // Here too the 001 of "greet" is dropped, and the step does not advance the animation
             // that the handler started: "idle" stays at 50.
             t.onHeard = [&t](const std::string&) { t.item.PlayAnim("idle", -1, true); };
             t.item.PlayAnim("greet", -1, true);
         },
         3,
         {"= greet 0 1", "Guard greet 100", "StopAll greet 0", "= idle 50 3", "= idle 50 3"}},
        {"a sequence past the sprite's frames ends at the frame count",
         [](SpwItemTest& t) {
             // With two frames the last valid one is 1, so the pass ends there and not at 500.
             t.item.SetFrameCount(2);
             t.Add("walk", {}, {0, 500}, {}, 1).notifyLoop = true;
             t.item.PlayAnim("walk", -1, true);
         },
         3,
         {"= walk 0 2", "= walk 1 2", "= none"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The current animation is a record of the table emptied below, so the item lets go of it
        // first.
        item.StopAnimQuiet();
        item.SetFrameCount(100);
        params.anims.clear();
        tics.startTic.clear();
        tics.returnTo.clear();
        onHeard = nullptr;
        c.setUp(*this);
        // Cleared after the set-up, so that stopping the last case's animation and playing the new
        // one do not show in the list.
        calls.clear();
        Step(c.steps);
        EXPECT_EQ(calls, c.calls);
    }
}

TEST_F(SpwItemTest, PlayPlacesTheFrameInTheFirstSequence)
{
    // The last argument makes the set one that starts afresh at each play, which the log shows as
    // "ClearCurrent".
    Add("greet", {10, 12}, {20, 29}, {30, 31}).sounds = std::make_unique<RecordingSoundSet>("greet", calls, true);
    Add("loop", {}, {20, 29}, {});
    Add("empty", {}, {}, {});
    // A requested frame counts only inside the first sequence the animation has; otherwise that
    // sequence's first frame is taken. So 25 gives 10 for "greet", although 25 lies in its loop,
    // while "loop", whose first sequence is 20 to 29, accepts 29.
    struct Case {
        const char* name;
        std::int32_t frame;
        bool played;
        std::int32_t placed;
        std::int32_t mode;
    } cases[] = {
        {"greet", -1, true, 10, 1}, {"greet", 11, true, 11, 1}, {"greet", 13, true, 10, 1},
        {"greet", 25, true, 10, 1}, {"loop", 29, true, 29, 2},  {"empty", 3, false, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(item.PlayAnim(c.name, c.frame, true), c.played) << c.name << " " << c.frame;
        EXPECT_EQ(params.anims[c.name].frame, c.placed) << c.name << " " << c.frame;
        EXPECT_EQ(params.anims[c.name].mode, c.mode) << c.name << " " << c.frame;
    }
    calls.clear();
    EXPECT_FALSE(item.PlayAnim("unknown", 0, true));
    EXPECT_FALSE(item.HasCurrentAnim());
    // Playing "empty" returned false but still made it the current animation, as its "StopAll"
    // shows. An unknown name stops what was current and leaves nothing in its place.
    EXPECT_EQ(calls, (Calls{"StopAll empty 0"}));
    calls.clear();

    // A sound set stored with -1 starts afresh at each play; the one left is stopped.
    params.anims["greet"].loopCounter = 4;
    item.PlayAnim("loop", -1, true);
    item.PlayAnimNoTimeReset("greet", -1, false);
    EXPECT_EQ(params.anims["greet"].loopCounter, 4);
    item.PlayAnim("greet", -1, true);
    EXPECT_EQ(params.anims["greet"].loopCounter, 0);
    // Playing "greet" while it is already current stops no sounds, hence a single "StopAll" for
    // two plays.
    EXPECT_EQ(calls, (Calls{"StopAll loop 0", "ClearCurrent greet", "ClearCurrent greet"}));
    // The frame is counted from the start of the sequence: frame 10 of 10 to 12 is 0.
    EXPECT_EQ(item.GetCurrentAnimFrame(), 0);

    CSpwItem bare;
    EXPECT_FALSE(bare.PlayAnim("greet", 0, true));
    EXPECT_EQ(bare.StopAnim(), 0);
    EXPECT_EQ(bare.GetCurrentAnimFrame(), -1);
}

TEST_F(SpwItemTest, StopAndTheQueries)
{
    SpwAnimRecord& greet = Add("greet", {10, 12}, {20, 29}, {30, 31});
    greet.notifyStart = greet.notifyLoop = greet.notifyEnd = true;
    item.PlayAnim("greet", 12, true);
    EXPECT_EQ(item.GetCurrentAnimFrame(), 2);
    calls.clear();
    // The result is the frame within the sequence, 12 - 10 = 2. A stop without a current animation
    // gives 0 too, so 0 alone does not tell the two apart.
    EXPECT_EQ(item.StopAnim(), 2);
    // All three notifications that are switched on are sent, although only the start sequence was
    // playing.
    EXPECT_EQ(calls, (Calls{"StopAll greet 0", "Guard greet 100", "Guard greet 010", "Guard greet 001"}));
    EXPECT_EQ(item.StopAnim(), 0);
    item.PlayAnim("greet", 11, true);
    calls.clear();
    EXPECT_EQ(item.StopAnimQuiet(), 1);
    EXPECT_EQ(calls, (Calls{"StopAll greet 0"}));

    EXPECT_EQ(item.GetAnimFirstFrame("greet", 1), 10);
    EXPECT_EQ(item.GetAnimFirstFrame("greet", 2), 20);
    EXPECT_EQ(item.GetAnimFirstFrame("greet", 3), 30);
    // A mode other than 1, 2 or 3 gives the record's present frame, here the 11 of the last play.
    EXPECT_EQ(item.GetAnimFirstFrame("greet", 7), 11);
    EXPECT_EQ(item.GetAnimFirstFrame("nothing", 1), 0);

    // A frame is set only when it is one of the sprite's frames.
    item.SetFrameCount(40);
    // The limit is the sprite's count of 40 and not the animation's sequences: 39 is accepted
    // although "greet" ends at 31.
    EXPECT_TRUE(item.SetAnimFrame("greet", 39));
    EXPECT_FALSE(item.SetAnimFrame("greet", 40));
    EXPECT_FALSE(item.SetAnimFrame("greet", -1));
    EXPECT_FALSE(item.SetAnimFrame("nothing", 1));
    EXPECT_EQ(greet.frame, 39);

    // The mode keeps one sequence for good.
    EXPECT_EQ(item.SetAnimMode("greet", 2), 1);
    EXPECT_TRUE(!greet.hasStart && greet.hasLoop && !greet.hasEnd);
    // Played twice to show that the sequences dropped do not come back.
    for (int i = 0; i < 2; ++i) {
        item.PlayAnim("greet", -1, true);
        EXPECT_EQ(greet.mode, 2);
        EXPECT_EQ(greet.frame, 20);
    }
    // The result is the mode before the change. Mode 0 drops the loop as well and marks the
    // animation as a default.
    EXPECT_EQ(item.SetAnimMode("greet", 0), 2);
    EXPECT_TRUE(greet.isDefault && !greet.hasLoop);
    EXPECT_EQ(item.SetAnimMode("nothing", 1), 0);
}

//-- With an automaton

namespace {

// Each state gives its first and last frame, its options and then pairs of an event and the state
// it leads to. A state with "loop" plays in mode 2 and the others in mode 3. With "break" an event
// ends the state at once, and "stop" has nowhere to go.
const char* const GuardAut = "walk \"0 1\" \"loop 1\" notifyloop default {\n"
                             "  default turn\n"
                             "  hit Guard\n"
                             "}\n"
                             "turn \"2 3\" notifyend break {\n"
                             "  default walk\n"
                             "  hit stop\n"
                             "}\n"
                             "stop \"4 4\" notifyend { }\n"
                             "Guard \"5 5\" notifyloop notifyend { default Guard }\n";

} // namespace

TEST_F(SpwItemTest, LoadAutomatonFindsTheFileBesideTheSprite)
{
    struct Case {
        const char* sprite;
        const char* stored; // "" for none
        bool loaded;
    } cases[] = {
        {"Spw\\Guard.spw", "Spw\\Guard.aut", true},
        {"Spw\\GuardNight.spw", "Spw\\Guar.aut", true},
        {"Spw\\Other.spw", "Spw\\Guard.aut", false},
        {"..\\Spw\\Guard.spw", "Spw\\Guard.aut", false}, // a name leaving the data folder
    };
    // The automaton is found under the sprite's own base name or under its first four characters,
    // as "Guar" for "GuardNight". A successful load replaces the default name by the state marked
    // default, and a failed one leaves the block's name as it was.
    for (const Case& c : cases) {
        ItemFolder folder;
        folder.Store(c.stored, GuardAut);
        SpwItemParams block;
        block.file = c.sprite;
        block.defaultName = "kept";
        CSpwItem guard;
        EXPECT_EQ(guard.LoadAutomaton(block), c.loaded) << c.sprite;
        EXPECT_EQ(guard.IsAutomatonLoaded(), c.loaded) << c.sprite;
        EXPECT_EQ(block.defaultName, c.loaded ? "walk" : "kept") << c.sprite;
        EXPECT_EQ(guard.GetAutomatonState().GetCurrentName(), c.loaded ? "walk" : "") << c.sprite;
        EXPECT_EQ(guard.GetAutomatonState().GetOwner(), c.loaded ? &guard : nullptr) << c.sprite;
    }
}

TEST_F(SpwItemTest, TheAutomatonTakesOverAtTheEndOfEachState)
{
    struct Case {
        const char* name;
        std::function<void(SpwItemTest&)> setUp;
        int steps;
        Calls calls;
    } cases[] = {
        {"counted loop, end sequence, and back",
         [](SpwItemTest& t) { t.item.PlayAnim("walk", -1, true); },
         6,
         {"= walk 0 2", "= walk 1 2", "StopAll walk 0", "= turn 2 3", "= turn 2 3", "= turn 3 3", "Guard turn 001",
          "StopAll turn 0", "= walk 0 2"}},
        {"a state without transition stops the item",
         [](SpwItemTest& t) { t.item.PlayAnim("stop", -1, true); },
         2,
         {"= stop 4 3", "Guard stop 001", "= none"}},
        {"the state named as the item notifies its loop",
         [](SpwItemTest& t) { t.item.PlayAnim("Guard", -1, true); },
         2,
         {"= Guard 5 3", "Guard Guard 010", "= Guard 5 3"}},
        {"an event chosen by the script",
         [](SpwItemTest& t) {
             t.item.PlayAnim("walk", -1, true);
             // The event is looked up when the loop has ended, and "hit" then leads to "Guard" in
             // place of the default "turn".
             t.item.SetAnimEvent("hit"); // walk does not break: the event waits
         },
         3,
         {"= walk 0 2", "= walk 1 2", "StopAll walk 0", "= Guard 5 3"}},
        {"an event without transition takes the default",
         [](SpwItemTest& t) {
             t.item.PlayAnim("walk", -1, true);
             t.item.SetAnimEvent("miss");
         },
         3,
         {"= walk 0 2", "= walk 1 2", "StopAll walk 0", "= turn 2 3"}},
        {"a start sequence goes on to the animation's end sequence",
         [](SpwItemTest& t) {
             // These changes stay in the record, as the automaton is loaded once for the whole
             // table. The next case needs the start frames set here, so the two must keep their
             // order.
             SpwAnimRecord& stop = t.params.anims["stop"];
             stop.hasStart = stop.notifyStart = true;
             stop.startFirst = stop.startLast = 6;
             t.item.PlayAnim("stop", -1, true);
         },
         3,
         {"= stop 6 1", "Guard stop 100", "= stop 4 3", "Guard stop 001", "= none"}},
        {"a start sequence alone ends the state",
         [](SpwItemTest& t) {
             // With the end sequence dropped, the end of the start sequence is the end of the
             // state too, and one step sends both 100 and 001.
             t.item.SetAnimMode("stop", 1); // start frames 6 to 6 from the case before
             t.item.PlayAnim("stop", -1, true);
         },
         2,
         {"= stop 6 1", "Guard stop 100", "Guard stop 001", "= none"}},
    };
    Store("Spw\\Guard.aut", GuardAut);
    params.file = "Spw\\Guard.spw";
    ASSERT_TRUE(item.LoadAutomaton(params));
    // The load creates the records, so the recording sound sets can only be put in after it.
    for (auto& [name, anim] : params.anims)
        anim.sounds = std::make_unique<RecordingSoundSet>(name, calls);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        item.StopAnimQuiet();
        c.setUp(*this);
        calls.clear();
        Step(c.steps);
        EXPECT_EQ(calls, c.calls);
    }
}

TEST_F(SpwItemTest, ABreakStateEndsAtOnceOnAnEvent)
{
    Store("Spw\\Guard.aut", GuardAut);
    params.file = "Spw\\Guard.spw";
    ASSERT_TRUE(item.LoadAutomaton(params));
    item.PlayAnim("turn", -1, true);
    item.SetAnimEvent("hit");
    // No step has run: setting the event changed the state by itself and used the event up.
    EXPECT_EQ(item.GetCurrentAnimName(), "stop");
    EXPECT_EQ(item.GetAnimEvent(), "");
    EXPECT_EQ(calls, (Calls{})); // leaving early is no end of the animation
    EXPECT_EQ(item.GetAutomatonState().GetCurrentName(), "stop");
}

TEST(SpwItemClass, KeysComeFromTheBaseNameOfTheSpriteFile)
{
    struct Case {
        const char* file;
        const char* first;
        const char* second;
        const char* longKey;
    };
    // The key skips the third character of the base name. For "ABCDEF" the first part is "AB" and
    // the second the fourth character, "D"; the long key goes on to the end, "AB" + "DEF". Folder
    // and extension are cut off, and letter case is kept.
    const Case cases[] = {
        {"Spw\\ABCDEF.spw", "AB", "D", "ABDEF"},
        {"Spw/Sub\\abcd.SPR", "ab", "d", "abd"},
        {"ABC.spw", "AB", "", "AB"},
        {"A", "A", "", "A"},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        CSpwItem item;
        item.SetSpriteFile(c.file);
        std::string first;
        std::string second;
        item.GetSpriteName(first, second);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(second, c.second);
        EXPECT_EQ(item.GetSpriteKey(), std::string(c.first) + c.second);
        EXPECT_EQ(item.GetLongSpriteKey(), c.longKey);
    }
}

TEST(SpwItemClass, TheFramePeriodFollowsTheRateAndARateOfZeroOrBelowIsKept)
{
    EXPECT_EQ(CSpwItem::GetFramePeriod(), 66);
    struct Case {
        std::int8_t fps;
        std::int32_t period;
    };
    // The period is 1000 / rate, rounded down, as 1000 / 3 = 333. The rows depend on each other: 0
    // and -3 keep the 40 set by 25. The last row puts back the starting rate, which the whole
    // class shares.
    const Case cases[] = {{25, 40}, {0, 40}, {-3, 40}, {1, 1000}, {3, 333}, {15, 66}};
    for (const Case& c : cases) {
        CSpwItem::SetSpwFPS(c.fps);
        EXPECT_EQ(CSpwItem::GetFramePeriod(), c.period) << int(c.fps);
    }
}

TEST(SpwItemClass, CursorsByKind)
{
    // The kind is compared as a whole and not bit by bit: 3 has no cursor although 1 and 2 have
    // one.
    const std::pair<std::uint32_t, std::int32_t> cases[] = {{0, -1}, {1, 10}, {2, 11}, {3, -1},
                                                            {4, 12}, {8, 13}, {16, 9}, {32, -1}};
    for (const auto& [kind, cursor] : cases)
        EXPECT_EQ(CSpwItem::CursorOfKind(kind), cursor) << kind;
}

TEST_F(SpwItemTest, HidingAndShowingResumesTheSequenceFrameAndLoopCount)
{
    Add("walk", {}, {10, 19}, {}, 5).isDefault = false;
    Add("idle", {}, {0, 3}, {}).isDefault = true;
    item.SetSpriteFile("Spw\\GUARD1.spw");
    CDecor decor;
    item.SetDecor(&decor);
    ASSERT_TRUE(item.PlayAnim("walk", 13, true));
    params.anims["walk"].loopCounter = 2;

    item.SetVisible(false);
    EXPECT_FALSE(item.IsVisible());
    EXPECT_FALSE(item.HasCurrentAnim());
    // "GUARD1" gives the key "GU" + "R". The frame is saved relative to its sequence, 13 - 10 = 3.
    const SpwSavedState& saved = decor.GetSpriteStates().at("GUR");
    EXPECT_EQ(saved.animation, "walk");
    EXPECT_EQ(saved.frame, 3);
    EXPECT_EQ(saved.loopCounter, 2);
    EXPECT_EQ(saved.mode, SpwAnimRecord::ModeLoop);

    // Wiping the record shows that the frame and the counter come back from the decor, and "idle"
    // being the default shows that a saved animation goes first.
    params.anims["walk"] = {};
    Add("walk", {}, {10, 19}, {}, 5);
    item.SetVisible(true);
    EXPECT_TRUE(item.IsVisible());
    ASSERT_EQ(item.GetCurrentAnimName(), "walk");
    EXPECT_EQ(item.GetCurrentAnim()->frame, 13);
    EXPECT_EQ(item.GetCurrentAnim()->loopCounter, 2);
    EXPECT_EQ(item.GetCurrentAnim()->mode, SpwAnimRecord::ModeLoop);

    // With nothing saved the first default animation starts.
    CDecor empty;
    item.SetDecor(&empty);
    item.SetVisible(true);
    EXPECT_EQ(item.GetCurrentAnimName(), "idle");
    EXPECT_EQ(item.GetCurrentAnim()->frame, 0);
}

TEST_F(SpwItemTest, SpriteFilesSharingTheShortKeyShareOneSavedState)
{
    Add("walk", {}, {10, 19}, {});
    CDecor decor;
    item.SetSpriteFile("Spw\\GUxR_a.spw");
    item.SetDecor(&decor);
    ASSERT_TRUE(item.PlayAnim("walk", 15, true));
    item.StoreAnimState(decor);
    // Hiding the item below clears this flag as well, although the two keys have only "GU" in
    // common.
    decor.GetSpriteStates()["GUzz"].visible = true; // same first two characters, another key

    CSpwItem other;
    SpwItemParams otherParams;
    otherParams.anims["walk"] = {};
    otherParams.anims["walk"].hasLoop = true;
    otherParams.anims["walk"].loopFirst = 10;
    otherParams.anims["walk"].loopLast = 19;
    other.SetAnimations(&otherParams.anims);
    other.SetSpriteFile("Spw\\GUyR_b.SPW");
    ASSERT_EQ(other.GetSpriteKey(), item.GetSpriteKey());
    ASSERT_TRUE(other.RestoreAnimState(decor));
    // This item has its own table, so 15 can only come from the shared entry: 10 + the saved 5.
    EXPECT_EQ(otherParams.anims["walk"].frame, 15);

    item.SetVisible(false);
    EXPECT_FALSE(decor.GetSpriteStates().at("GUR").visible);
    EXPECT_FALSE(decor.GetSpriteStates().at("GUzz").visible);
    CDecor empty;
    EXPECT_FALSE(other.RestoreAnimState(empty));
}
