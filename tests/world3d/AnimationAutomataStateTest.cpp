// Running an automaton over a character's skeleton: transitions, breaks, the random choice,
// state changes, the keys written into the nodes and moving the character by its pivot.

#include "world3d/animation/AnimationAutomataState.h"

#include "ModelFixtures.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/Random.h"
#include "world3d/model/ModelNodes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// Hip is the top node, with the two legs below it; Hip walks 10 units along z over 10
// frames while LegL lifts; LegR has no track. "short.db" lasts 4 frames, "none.db" has no
// animation record.
constexpr const char* Skeleton = "node Hip \"\" \"\" skeleton 0 0 0 0 0 0 0 1 1\n"
                                 "node LegL Hip \"\" skeleton 0 1 0 0 0 0 0 1 1\n"
                                 "node LegR Hip \"\" skeleton 0 -1 0 0 0 0 0 1 1\n";
// Each key reads frame, then x y z, and a rot key adds w. Between the two keys LegL gains 0.5 in y
// a frame, so it stands at y 2.5 at frame 5, while it turns 90 degrees about y.
constexpr const char* Walk = "anim Hip 10\npos 0 0 0 0\npos 10 0 0 10\n"
                             "anim LegL 10\npos 0 1 0 0\npos 10 1 5 0\nrot 0 0 0 0 1\nrot 10 0 0.7071068 0 0.7071068\n";
// Hip rises 0.25 a frame here and LegL moves out 0.5 a frame in x with its y at 0, so a pose tells
// which of the two animations made it.
constexpr const char* Short = "anim Hip 4\npos 0 0 0 0\npos 4 0 1 0\nanim LegL 4\npos 0 1 0 0\npos 4 3 0 0\n";

// Records every state entry as old>new; may jump elsewhere from inside the call.
class RecordingState : public CAnimationAutomataState {
public:
    // The automaton state calls this on each state entry, so a run leaves a text such as "a>b b>a
    // " that a test compares whole, order included.
    void OnStateChanged(const std::string& oldName, const std::string& newName) override
    {
        calls += oldName + ">" + newName + " ";
        if (!jumpTo.empty()) {
            // The target is copied and cleared before the jump because ChangeState calls this
            // method again; with jumpTo still set the calls would nest without end.
            const std::string target = jumpTo;
            jumpTo.clear();
            ChangeState(target);
        }
    }

    std::string calls;
    std::string jumpTo;
};

// Holds one automaton and the state that runs it over the skeleton. The state keeps pointers into
// the automaton and the trees, so it is declared after them and destroyed first. A test calls
// Start once to parse and bind, then Step for each frame.
class AnimationAutomataStateTest : public ::testing::Test {
protected:
    AnimationAutomataStateTest()
    {
        // The keys begin with a separator because the parser joins the folder of the .aut file,
        // empty for "hero.aut", to "\walk.db".
        loader.files["\\walk.db"] = SceneFile((std::string(Skeleton) + Walk).c_str());
        loader.files["\\short.db"] = SceneFile((std::string(Skeleton) + Short).c_str());
        loader.files["\\none.db"] = SceneFile(Skeleton);
        CDbScene scene;
        std::string error;
        EXPECT_TRUE(DbPack::ParseDescription(Skeleton, scene, error)) << error;
        // One hierarchy feeds both trees, split by the skeleton mark. All three nodes carry it, so
        // the visible tree gets none of them and Bind has to work on the skeleton.
        BuildModelNodeTree(scene.hierarchy, IsSkeletonNode, nullptr, skeleton);
        BuildModelNodeTree(scene.hierarchy, IsNotSkeletonNode, nullptr, visible);
    }
    // The answer set in Start is global and outlives the fixture unless it is taken back here,
    // where it runs after a failed test as well.
    ~AnimationAutomataStateTest() override { SetMessageBoxAnswer(nullptr, nullptr); }

    // Parses without strictness, so that targets naming no state stay, and binds.
    void Start(const std::string& text)
    {
        SetMessageBoxAnswer([](LPCSTR, LPCSTR, UINT, void*) { return IDOK; }, nullptr);
        loader.files["hero.aut"] = text;
        // A failure here leaves Start before Bind, so the state is never bound to an automaton
        // that did not parse.
        ASSERT_TRUE(automaton.ParseAnimationAutomata("hero.aut", &loader, false));
        state.Bind(&automaton, &visible, &skeleton);
    }

    // One frame as the 3D item runs it.
    void Step(const std::string& event, float frames)
    {
        // The event and the new time go in before Advance, which judges both together: after "go"
        // with 3 and then 8 frames it sees time 11 against a length of 10 and moves on with 1
        // frame left.
        state.SelectEvent(event);
        state.time += frames;
        state.Advance(1.0f, CKeyTrack::PoseItems);
    }

    // Searches the skeleton tree alone. It returns a reference into the tree, so a test can move
    // the real node, and throws on an unknown name since there is nothing to refer to.
    CModelNode& Node(const std::string& name)
    {
        for (CModelNode& node : skeleton.nodes)
            if (node.name == name)
                return node;
        throw std::runtime_error("no node " + name);
    }
    C3DVector World(const std::string& name) { return Node(name).transform.GetPosition(CTransform::Root); }
    // Measured against the parent, so the value can be compared with a track's key whatever the
    // hip has done meanwhile.
    C3DVector Local(const std::string& name)
    {
        CTransform& transform = Node(name).transform;
        return transform.GetPosition(transform.GetParent());
    }

    RecordingLoader loader;
    CModelNodeTree visible;
    CModelNodeTree skeleton;
    CAnimationAutomaton automaton;
    RecordingState state;
};

void ExpectNear(const C3DVector& actual, const C3DVector& expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

std::string Repeated(const std::string& text, int times)
{
    std::string repeated;
    for (int i = 0; i < times; ++i)
        repeated += text;
    return repeated;
}

} // namespace

// Each case plays its steps on a freshly parsed automaton and checks the entries, the state
// reached and the time left in it. Overrun carries into the next state: 25 frames in a loop of 10
// leave 15, then 5, after two entries; 16 frames through "a" of 10 and "b" of 4 leave 6, then 2. A
// broken state passes nothing on, so its successor starts at 0.
TEST_F(AnimationAutomataStateTest, FramesFollowTransitionsAndNotifyEveryStateEntry)
{
    struct Frame {
        const char* event;
        float frames;
    };
    struct Case {
        const char* name;
        const char* text;
        // Played in order on one binding, so time adds up: steps of 10 and 0.5 reach 10.5, which
        // is past the end, where 10 alone was not.
        std::vector<Frame> steps;
        std::string calls;
        const char* finalState;
        // Time inside the final state, not the total played. For the step of 1000, 64 entries use
        // up 640 frames and the other 360 wrap to 0 in a length of 10. At 3e9 neighbouring floats
        // lie 256 apart, so taking 10 away changes nothing and the time restarts at 0 after one
        // entry.
        float finalTime;
    } cases[] = {
        {"a state without transitions loops", "a walk.db { }", {{"", 25}}, "a>a a>a ", "a", 5},
        {"several states pass in one frame",
         "a walk.db { default b } b short.db { default a }",
         {{"", 16}},
         "a>b b>a ",
         "a",
         2},
        {"time equal to the length does not end", "a walk.db { default b } b short.db { }", {{"", 10}}, "", "a", 10},
        {"the step past the length ends",
         "a walk.db { default b } b short.db { }",
         {{"", 10}, {"", 0.5f}},
         "a>b ",
         "b",
         0.5f},
        {"an event ends the state only at its end",
         "a walk.db { go b } b short.db { }",
         {{"go", 3}, {"go", 8}},
         "a>b ",
         "b",
         1},
        {"a break leaves at once, not twice for one event",
         "a walk.db break { go b } b walk.db break { go a }",
         {{"go", 1}, {"go", 1}, {"", 1}, {"go", 1}},
         "a>b b>a ",
         "a",
         0},
        {"a break without a transition starts over",
         "a walk.db break { stop b } b short.db { go b }",
         {{"go", 2}},
         "a>a ",
         "a",
         0},
        {"a missing target falls back on default",
         "a walk.db { go nowhere default b } b short.db { }",
         {{"go", 11}},
         "a>b ",
         "b",
         1},
        {"a missing target without default restarts", "a walk.db { go nowhere }", {{"go", 11}}, "a>a ", "a", 1},
        {"a state of no length moves once a frame", "z none.db { default z }", {{"", 5}, {"", 5}}, "z>z z>z ", "z", 0},
        {"a time that is no number counts as 0",
         "a walk.db { }",
         {{"", std::numeric_limits<float>::quiet_NaN()}},
         "",
         "a",
         0},
        {"a long step follows 64 transitions, then goes on within the state",
         "a walk.db { }",
         {{"", 1000}},
         Repeated("a>a ", 64),
         "a",
         0},
        {"a time a length no longer changes follows one transition",
         "a walk.db { }",
         {{"", 3e9f}, {"", 3}},
         "a>a ",
         "a",
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replacing the automaton leaves the state's pointers into the old one stale until Start
        // binds again, so nothing may advance in between.
        automaton = CAnimationAutomaton();
        state.calls.clear();
        state.time = 0.0f;
        // The event numbers are cleared along with the time, so a "go" left by one case cannot
        // count as already seen in the next.
        state.pendingEvent = state.lastEvent = 0;
        Start(c.text);
        for (const Frame& step : c.steps)
            Step(step.event, step.frames);
        EXPECT_EQ(state.calls, c.calls);
        EXPECT_EQ(state.currentStateName, c.finalState);
        // Compares addresses: the state points at the automaton's own record, not at a copy of it.
        EXPECT_EQ(state.currentState, &automaton.states.at(c.finalState));
        EXPECT_FLOAT_EQ(state.time, c.finalTime);
    }
}

// ChangeState leaves "a" at frame 3 of 10 without waiting for its end and clears the time and both
// events. An unknown name must change none of these, nor notify.
TEST_F(AnimationAutomataStateTest, ChangeStateJumpsAtOnceAndIgnoresUnknownNames)
{
    Start("a walk.db { go b } b short.db { } c short.db { }");
    Step("go", 3);
    state.ChangeState("nowhere");
    EXPECT_EQ(state.calls, "");
    EXPECT_EQ(state.currentStateName, "a");
    EXPECT_FLOAT_EQ(state.time, 3);

    state.ChangeState("b");
    EXPECT_EQ(state.calls, "a>b ");
    EXPECT_EQ(state.currentStateName, "b");
    EXPECT_EQ(state.pendingEvent, 0);
    EXPECT_EQ(state.lastEvent, 0);
    EXPECT_EQ(state.time, 0.0f);

    // A change asked from inside the notification is overridden by the outer one.
    state.jumpTo = "c";
    // The record shows the order inside ChangeState. The inner jump is noted as b>c, not a>c, so
    // the current name is still "b" during the notification; the outer call stores "a" after it
    // returns and so wins.
    state.ChangeState("a");
    EXPECT_EQ(state.calls, "a>b b>a b>c ");
    EXPECT_EQ(state.currentStateName, "a");

    // From inside a transition the owner's choice holds.
    state.jumpTo = "c";
    // From time 0, 11 frames pass the end of "a" and "go" leads to "b". The jump made during that
    // notification stays, since the transition does not write its own target over it.
    Step("go", 11);
    EXPECT_EQ(state.currentStateName, "c");
}

// A fair pick gives each of the three 10000 of the 30000 draws, and 200 allows 2 percent either
// way. The fixed seed makes the counts the same on every run.
TEST(PickRandomTransitionTest, ThreeTransitionsShareTheDrawsAboutEqually)
{
    const std::multimap<std::int32_t, std::string> transitions = {{1, "a"}, {1, "b"}, {1, "c"}};
    std::map<std::string, int> taken;
    Crt::srand(7);
    for (int i = 0; i < 30000; ++i)
        ++taken[PickRandomTransition(transitions.begin(), transitions.end())->second];
    // Checked first because the loop below sees just the names that were drawn; one never taken
    // would otherwise go unnoticed.
    ASSERT_EQ(taken.size(), 3u);
    for (const auto& [name, count] : taken)
        EXPECT_NEAR(count, 10000, 200) << name;
}

// The generator's largest value takes the last transition: the scale stays below one.
TEST(PickRandomTransitionTest, TheLargestDrawTakesTheLastTransition)
{
    // The test rests on this seed giving the largest value as its first draw, which the last two
    // lines of the test confirm.
    constexpr unsigned SeedOfLargestFirstDraw = 30091;
    for (const int count : {2, 3, 7, 100}) {
        SCOPED_TRACE(count);
        std::multimap<std::int32_t, std::string> transitions;
        // Entries with equal keys keep their order of insertion, so the last one in the range is
        // count - 1.
        for (int i = 0; i < count; ++i)
            transitions.emplace(1, std::to_string(i));
        Crt::srand(SeedOfLargestFirstDraw);
        const auto chosen = PickRandomTransition(transitions.begin(), transitions.end());
        // A scale that reached one would turn the largest draw into index count, which is end(),
        // so this is checked before the iterator is read.
        ASSERT_NE(chosen, transitions.end());
        EXPECT_EQ(chosen->second, std::to_string(count - 1));
    }
    Crt::srand(SeedOfLargestFirstDraw);
    EXPECT_EQ(Crt::rand(), Crt::RAND_MAX_VALUE);
}

TEST_F(AnimationAutomataStateTest, BindPosesTheFirstFrameAndKeysFollowTheTracks)
{
    Start("a walk.db { }");
    EXPECT_EQ(state.activeRoot, &skeleton.root);
    EXPECT_EQ(state.pivot, &Node("Hip").transform);
    const CKeyTrack& leg = automaton.stateTracks.at("a").at("LegL");
    // The steps add up: the pose is checked at frames 0, 2.5 and 6.5, the last giving LegL's y as
    // 6.5 * 0.5 = 3.25.
    for (float frames : {0.0f, 2.5f, 4.0f}) {
        SCOPED_TRACE(frames);
        Step("", frames);
        ExpectNear(Local("LegL"), leg.PositionAt(state.time));
    }
    ExpectNear(Local("LegL"), C3DVector(1, 3.25f, 0));
    ExpectNear(Local("LegR"), C3DVector(-1, 0, 0)); // no track: untouched
}

// The tracks start near the origin in every state, so without the motion kept at an entry the
// character would jump back on each change.
TEST_F(AnimationAutomataStateTest, EachStateEntryKeepsTheMotionOfTheStateBefore)
{
    Start("a walk.db { default b } b short.db { default a }");
    Step("", 5);
    ExpectNear(World("Hip"), C3DVector(0, 0, 5));
    // Time 11 ends "a" with the hip at z 10 and leaves 1 frame in "b", which adds 0.25 in y.
    // Reaching y 0.25 with z still 10 shows the end pose was kept, not the pose at frame 5.
    Step("", 6); // a ends at z 10; b starts there and walks one frame up
    EXPECT_EQ(state.currentStateName, "b");
    ExpectNear(World("Hip"), C3DVector(0, 0.25f, 10));
    Step("", 3.5f); // b ends at y 1; a starts over from there
    EXPECT_EQ(state.currentStateName, "a");
    ExpectNear(World("Hip"), C3DVector(0, 1, 10.5f));
    // The hip at (0, 1, 10.5) plus LegL's local (1, 0.25, 0) at frame 0.5; the hip does not turn,
    // so the two simply add.
    ExpectNear(World("LegL"), C3DVector(1, 1.25f, 10.5f));
}

// With no node in the skeleton tree, the root and the pivot come from the visible tree instead,
// the pivot being its first node. Box has no track in walk.db, yet the initial state is still
// entered.
TEST_F(AnimationAutomataStateTest, BindWithoutSkeletonUsesTheVisibleTree)
{
    CDbScene scene;
    std::string error;
    ASSERT_TRUE(DbPack::ParseDescription("node Box \"\" \"\" \"\" 0 3 0 0 0 0 0 1 1\n", scene, error));
    CModelNodeTree boxes;
    BuildModelNodeTree(scene.hierarchy, IsNotSkeletonNode, nullptr, boxes);
    CModelNodeTree none;
    loader.files["hero.aut"] = "a walk.db { }";
    ASSERT_TRUE(automaton.ParseAnimationAutomata("hero.aut", &loader, false));
    state.Bind(&automaton, &boxes, &none);
    EXPECT_EQ(state.activeRoot, &boxes.root);
    EXPECT_EQ(state.pivot, &boxes.nodes.front().transform);
    EXPECT_EQ(state.currentStateName, "a");
}

// With no state or no node to work on, every call has to return without notifying, moving a node
// or touching the time. The first case binds the real skeleton, so a stray pose would show in
// LegL's position.
TEST_F(AnimationAutomataStateTest, AnUnboundRunningStateStaysInert)
{
    CModelNodeTree empty;
    struct Case {
        const char* name;
        const char* text;
        CModelNodeTree* tree;
    } cases[] = {{"no state", "", &skeleton}, {"no node", "a walk.db { }", &empty}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAnimationAutomaton parsed;
        loader.files["hero.aut"] = c.text;
        ASSERT_TRUE(parsed.ParseAnimationAutomata("hero.aut", &loader, false));
        RecordingState inert;
        inert.Bind(&parsed, &empty, c.tree);
        // A time far past any length here would set off transitions if Advance did run.
        inert.time = 100.0f;
        inert.SelectEvent("default");
        inert.Advance(1.0f, CKeyTrack::PoseItems);
        inert.ChangeState("a");
        inert.ApplyKeys("a", 5, 1, 31);
        inert.AttachRootToPivot();
        inert.DetachRootFromPivot();
        EXPECT_EQ(inert.calls, "");
        EXPECT_EQ(inert.time, 100.0f);
        ExpectNear(World("LegL"), C3DVector(1, 0, 0));
    }
}

// Bit 8 lets the top node take its keys and bit 16 the nodes below it; 31 is both with the low
// three bits. The weight blends from the present pose: halfway from y 9 to the key's 2.5 is 5.75.
TEST_F(AnimationAutomataStateTest, KeysReachTheNodesTheFlagsAndTheWeightSelect)
{
    // From a pose away from every key, which nodes move and to where.
    struct Case {
        const char* name;
        float weight;
        std::uint32_t flags;
        // ApplyCurrentKeys reaches top and lower nodes even with flags 0, so its cases do not
        // depend on the two node bits.
        bool current; // ApplyCurrentKeys, else ApplyKeys
        bool hipPosed;
        float legY; // LegL's local y afterwards (its key y at frame 5 is 2.5, the start 9)
    } cases[] = {
        {"a full pose", 1.0f, 31, false, true, 2.5f},
        {"top nodes alone", 1.0f, 8 | 7, false, true, 9.0f},
        {"lower nodes alone", 1.0f, 16 | 7, false, false, 2.5f},
        {"neither bit", 1.0f, 7, false, false, 9.0f},
        {"a blend of lower nodes", 0.5f, 16 | 7, false, false, 5.75f},
        {"current keys pose the top at any weight", 0.99f, 0, true, true, 9.0f + 0.99f * (2.5f - 9.0f)},
        {"current keys at full weight", 1.0f, 0, true, true, 2.5f},
    };
    Start("a walk.db { }");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts again from this pose, since the one before has moved the nodes and a
        // blend depends on where they stood.
        Node("Hip").transform.SetPosition(&skeleton.root, C3DVector(7, 7, 7));
        Node("LegL").transform.SetPosition(&Node("Hip").transform, C3DVector(1, 9, 0));
        Node("LegR").transform.SetPosition(&Node("Hip").transform, C3DVector(-1, 9, 0));
        if (c.current)
            state.ApplyCurrentKeys(5, c.weight, c.flags);
        else
            state.ApplyKeys("a", 5, c.weight, c.flags);
        // At weight 0.99 a blended hip would stop at (0.07, 0.07, 5.02), outside the tolerance, so
        // this also shows the top node is posed in full.
        ExpectNear(Local("Hip"), c.hipPosed ? C3DVector(0, 0, 5) : C3DVector(7, 7, 7));
        EXPECT_NEAR(Local("LegL").y, c.legY, 1e-4f);
        ExpectNear(Local("LegR"), C3DVector(-1, 9, 0)); // a null track
    }
    Node("LegL").transform.SetPosition(&Node("Hip").transform, C3DVector(1, 9, 0));
    // A state name with no tracks leaves the pose alone; LegL was put back just above so that a
    // change would show.
    state.ApplyKeys("nowhere", 5, 1.0f, 31);
    ExpectNear(Local("LegL"), C3DVector(1, 9, 0));
}

// Both blocks named "a" add three entries to one list, six against three nodes. Pairing stops at
// the last node, so LegL gets the first block's (1, 2.5, 0) and not a key of short.db, whose x
// differs.
TEST_F(AnimationAutomataStateTest, ATrackListLongerThanTheTreeIsUsedUpToItsNodes)
{
    Start("a walk.db { } a short.db { }");
    ASSERT_GT(automaton.skeletonTrackLists.at("a").size(), skeleton.nodes.size());
    state.ApplyKeys("a", 5, 1.0f, 31);
    ExpectNear(Local("LegL"), C3DVector(1, 2.5f, 0));
}

// Attaching turns the link round so that the root hangs from the hip. Moving the hip then carries
// the root and every other node, and detaching restores the usual order without changing any world
// position.
TEST_F(AnimationAutomataStateTest, ThePivotCarriesTheWholeCharacter)
{
    Start("a walk.db { }");
    Step("", 3);
    std::vector<C3DVector> before;
    for (CModelNode& node : skeleton.nodes)
        before.push_back(node.transform.GetPosition(CTransform::Root));
    const CQuaternion legRotation = Node("LegL").transform.GetRotation(CTransform::Root);

    state.DetachRootFromPivot(); // nothing attached: nothing happens
    EXPECT_EQ(Node("Hip").transform.GetParent(), &skeleton.root);

    state.AttachRootToPivot();
    EXPECT_EQ(skeleton.root.GetParent(), &Node("Hip").transform);
    state.DetachRootFromPivot();
    EXPECT_EQ(Node("Hip").transform.GetParent(), &skeleton.root);
    EXPECT_EQ(state.savedRootParent, nullptr);
    std::size_t i = 0;
    for (CModelNode& node : skeleton.nodes)
        ExpectNear(node.transform.GetPosition(CTransform::Root), before[i++], 1e-5f);
    const CQuaternion after = Node("LegL").transform.GetRotation(CTransform::Root);
    // The leg turns about y alone, so y and w hold its whole rotation.
    EXPECT_NEAR(after.y, legRotation.y, 1e-5f);
    EXPECT_NEAR(after.w, legRotation.w, 1e-5f);

    state.AttachRootToPivot();
    const C3DVector hip = Node("Hip").transform.GetPosition(CTransform::Root);
    // The move is made in world space while the root hangs from the pivot; made after detaching,
    // it would shift the hip and its legs but leave the root behind.
    Node("Hip").transform.SetPosition(CTransform::Root, hip + C3DVector(2, 0, 0));
    state.DetachRootFromPivot();
    i = 0;
    for (CModelNode& node : skeleton.nodes)
        ExpectNear(node.transform.GetPosition(CTransform::Root), before[i++] + C3DVector(2, 0, 0), 1e-5f);
    // The root itself has moved from the origin by the same 2 units, not just the nodes under it.
    ExpectNear(skeleton.root.GetPosition(CTransform::Root), C3DVector(2, 0, 0), 1e-5f);
}
