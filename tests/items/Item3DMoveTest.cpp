#include "items/FixedView3DItem.h"
#include "items/Item3D.h"

#include "script/ScriptManager.h"

#include "core/InterfaceDoubles.h"
#include "core/ItemFolder.h"
#include "support/DisplayModule.h"
#include "world3d/HeroCharacter.h"
#include "world3d/ModelFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

// A room with a floor square at height y (100 by 100, facing both ways) and a ground of 80
// by 20 at the same height; two trigger cubes
// of 2 on a side, "#TriggerB" listed first at x = 0 and "#TriggerA" at x = 1; a cube whose
// name is no trigger's and a trigger node without mesh, both where the triggers overlap.
std::string Room(float y)
{
    const std::string h = std::to_string(y);
    return "mesh Floor\n"
           "vertex -50 " +
           h + " -50\nvertex 50 " + h + " -50\nvertex 50 " + h + " 50\nvertex -50 " + h +
           " 50\n"
           "face 0 1 2 Stone\nface 0 2 3 Stone\nface 0 2 1 Stone\nface 0 3 2 Stone\n"
           "mesh #Ground\n"
           "vertex -40 " +
           h + " -10\nvertex 40 " + h + " -10\nvertex 40 " + h + " 10\nvertex -40 " + h +
           " 10\n"
           "face 0 1 2 Stone\nface 0 2 3 Stone\n"
           "mesh Cube\n"
           "vertex -1 -1 -1\nvertex 1 -1 -1\nvertex 1 1 -1\nvertex -1 1 -1\n"
           "vertex -1 -1 1\nvertex 1 -1 1\nvertex 1 1 1\nvertex -1 1 1\n"
           "face 0 1 2 Stone\nface 4 5 6 Stone\nface 3 7 0 Stone\n"
           "material Stone 0 FFFFFFFF 0 0 0 0 0 \"\"\n"
           "node Floor \"\" Floor \"\" 0 0 0 0 0 0 0 1 1\n"
           "node #TriggerB \"\" Cube \"\" 0 0 0 0 0 0 0 1 1\n"
           "node #TriggerA \"\" Cube \"\" 0 1 0 0 0 0 0 1 1\n"
           "node #Ground \"\" #Ground \"\" 0 0 0 0 0 0 0 1 1\n"
           "node #Box \"\" Cube \"\" 0 0.5 0 0 0 0 0 1 1\n"
           "node #TriggerEmpty \"\" \"\" \"\" 0 0.5 0 0 0 0 0 1 1\n";
}

// A square of 30 by 30: a bounding radius of about 21.2, so it reaches 10.6 up and down.
constexpr const char* Wide = "mesh Wide\n"
                             "vertex -15 -15 0\nvertex 15 -15 0\nvertex 15 15 0\nvertex -15 15 0\n"
                             "face 0 1 2 Paint\nface 0 2 3 Paint\n"
                             "material Paint 0 FFFFFFFF FFFFFFFF 0 0 0 0 \"\"\n"
                             "node Wide \"\" Wide \"\" 0 0 0 0 0 0 0 1 1\n";

// A square of 2 by 2: it reaches no floor.
constexpr const char* Small = "mesh Small\n"
                              "vertex -1 -1 0\nvertex 1 -1 0\nvertex 1 1 0\nvertex -1 1 0\n"
                              "face 0 1 2 Paint\nface 0 2 3 Paint\n"
                              "material Paint 0 FFFFFFFF FFFFFFFF 0 0 0 0 \"\"\n"
                              "node Small \"\" Small \"\" 0 0 0 0 0 0 0 1 1\n";

constexpr const char* RecordingScript =
    "Events = {}\n"
    "function Note(text) Events[#Events + 1] = text end\n"
    "function DefaultTriggerNotify(item, event, trigger) Note('default ' .. event .. ' ' .. trigger) end\n"
    "function DefaultPostUpdate(item) Note('default PostUpdate ' .. item) end\n"
    "function DefaultInterpolationNotify(item, text) Note('default Interpolation ' .. text) end\n"
    "function DefaultAnim3DNotify(item, event, state) Note('default ' .. event .. ' ' .. state) end\n"
    "function UpdateAutomaton(item, behaviour, empty) Note('UpdateAutomaton ' .. item .. ' ' .. behaviour .. ' ' .. "
    "empty) end\n"
    "SCENE = {}\n"
    "function SCENE.PostUpdate(item) Note('PostUpdate ' .. item) return Answer end\n"
    "function SCENE.TriggerNotify(item, event, trigger) Note(event .. ' ' .. trigger) return Answer end\n"
    "function SCENE.InterpolationNotify(item, text) Note('Interpolation ' .. text) return Answer end\n"
    "function SCENE.Anim3DNotify(item, event, state) Note(event .. ' ' .. state) return Answer end\n";

using Texts = std::vector<std::string>;

void ExpectNear(const C3DVector& a, const C3DVector& b, float within = 1e-4f)
{
    EXPECT_NEAR(a.x, b.x, within);
    EXPECT_NEAR(a.y, b.y, within);
    EXPECT_NEAR(a.z, b.z, within);
}

// Two quaternions of one rotation (q and -q alike).
void ExpectSameRotation(const CQuaternion& a, const CQuaternion& b) { EXPECT_NEAR(std::fabs(Dot(a, b)), 1.0f, 1e-4f); }

class Item3DMoveTest : public testing::Test, public ItemFolder {
public:
    Item3DMoveTest()
    {
        InitializeDisplayOnce();
        Store("room.db", SceneFile(Room(10.0f).c_str()));
        Store("deep.db", SceneFile(Room(12.0f).c_str()));
        Store("props/wide.db", SceneFile(Wide));
        Store("props/small.db", SceneFile(Small));
        Store("chars/hero/hero.db", SceneFile((std::string(Skeleton) + Body + Idle).c_str()));
        Store("chars/hero/idle.db", SceneFile((std::string(Skeleton) + Idle).c_str()));
        Store("chars/hero/walk.db", SceneFile((std::string(Skeleton) + Walk).c_str()));
        Store("chars/hero/hero.aut", Automaton);
        Store("Scp\\Scene.scp", RecordingScript);
        handle = CScriptManager::NewHandle();
        EXPECT_TRUE(Scripts().CreateScript(nullptr, handle, "Scp\\Scene.scp"));
        Answer("nil");
    }

    CFixedView3DItem& View(const char* file)
    {
        view = std::make_unique<CFixedView3DItem>();
        EXPECT_TRUE(view->Create("view", "", file, 0, 0, 640, 480));
        return *view;
    }

    // An item of model in the view (none when view is null), with or without the script.
    std::unique_ptr<C3DItem> Item(const char* model, CFixedView3DItem* in, bool scripted)
    {
        auto item = std::make_unique<C3DItem>();
        EXPECT_TRUE(item->Create("Hero", model));
        item->SetView(in);
        item->SetScriptItem(scripted ? handle : CItem::NoScript);
        return item;
    }

    void Answer(const char* value) { Scripts().ExecuteString((std::string("Answer = ") + value).c_str()); }

    std::uint32_t handle = 0;
    std::unique_ptr<CFixedView3DItem> view;
};

} // namespace

TEST_F(Item3DMoveTest, TheHeightFollowsTheFloorATenthOfTheWayWithinHalfTheRadius)
{
    const struct {
        const char* what;
        const char* room;
        const char* model;
        std::vector<float> heights; // after each update, 10 ms apart
    } cases[] = {
        {"a floor 10 below", "room.db", "props/wide.db", {1.0f, 1.9f, 2.71f}},
        {"a floor beyond half the radius", "deep.db", "props/wide.db", {0.0f, 0.0f}},
        {"a model too small to reach it", "room.db", "props/small.db", {0.0f, 0.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto item = Item(c.model, &View(c.room), false);
        std::int32_t now = 1000;
        for (float height : c.heights) {
            item->UpdateTime(now);
            now += 10;
            EXPECT_NEAR(item->GetPosition3D().y, height, 1e-4f);
        }
        // Only the height moves, and the path end stays.
        EXPECT_EQ(item->GetPosition3D().x, 0.0f);
        EXPECT_EQ(item->GetPathEnd().y, 0.0f);
    }
    // Without a view the item stays where it is and still calls its script.
    auto alone = Item("props/wide.db", nullptr, false);
    TakeScriptEvents(Scripts());
    alone->UpdateTime(0);
    EXPECT_EQ(alone->GetPosition3D().y, 0.0f);
    EXPECT_EQ(TakeScriptEvents(Scripts()), (Texts{"default PostUpdate Hero"}));
}

TEST_F(Item3DMoveTest, TriggersAreEnteredStayedInAndLeftInNameOrder)
{
    const struct {
        float x;
        Texts events;
    } steps[] = {
        {-5.0f, {}},
        {0.5f, {"default Enter #TriggerA", "default Enter #TriggerB"}},
        {0.6f, {"default Inside #TriggerA", "default Inside #TriggerB"}},
        {1.8f, {"default Inside #TriggerA", "default Leave #TriggerB"}},
        {5.0f, {"default Leave #TriggerA"}},
    };
    auto item = Item("props/small.db", &View("room.db"), false);
    std::int32_t now = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.x);
        item->SetPosition3D({step.x, 0.0f, 0.0f}, false);
        TakeScriptEvents(Scripts());
        item->UpdateTriggers();
        EXPECT_EQ(TakeScriptEvents(Scripts()), step.events);
        item->UpdateTime(now += 10);
    }
    EXPECT_TRUE(item->GetTriggersInside().empty());
}

TEST_F(Item3DMoveTest, ScriptCallsFallBackToTheDefaultsWithoutHandleOrOnAFalseAnswer)
{
    const struct {
        const char* what;
        bool scripted;
        const char* answer;
        Texts events;
    } cases[] = {
        {"no handle", false, "true", {"default Enter #TriggerB", "default PostUpdate Hero"}},
        {"the script answers true", true, "true", {"Enter #TriggerB", "PostUpdate Hero"}},
        {"the script answers false",
         true,
         "false",
         {"Enter #TriggerB", "default Enter #TriggerB", "PostUpdate Hero", "default PostUpdate Hero"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto item = Item("props/small.db", &View("room.db"), c.scripted);
        item->SetPosition3D({-0.5f, 0.0f, 0.0f}, false);
        Answer(c.answer);
        TakeScriptEvents(Scripts());
        item->UpdateTime(0);
        EXPECT_EQ(TakeScriptEvents(Scripts()), c.events);
    }
}

TEST_F(Item3DMoveTest, TheClockStartsAtZeroAndTakesTheUnsignedDifference)
{
    auto item = Item("chars/hero/hero.db", nullptr, false);
    item->SetPlaying(true);
    // The first update has no time to spend; a second at the same time neither.
    item->UpdateTime(5000);
    item->UpdateTime(5000);
    EXPECT_EQ(item->GetAutomataState().time, 0.0f);
    // 100 ms at 30 frames a second are three frames.
    item->UpdateTime(5100);
    EXPECT_NEAR(item->GetAutomataState().time, 3.0f, 1e-4f);
    EXPECT_EQ(item->GetLastUpdate(), 5100);
    // Across the wrap of the millisecond count the step stays 100 ms.
    auto wrapped = Item("chars/hero/hero.db", nullptr, false);
    wrapped->SetPlaying(true);
    wrapped->UpdateTime(-50);
    wrapped->UpdateTime(50);
    EXPECT_NEAR(wrapped->GetAutomataState().time, 3.0f, 1e-4f);
}

TEST_F(Item3DMoveTest, TheAutomatonHearsUpdateAutomatonAndItsEventForOneUpdate)
{
    auto item = Item("chars/hero/hero.db", nullptr, false);
    item->SetAnimBehavior("wander");
    item->UpdateTime(0);
    // Offered at an update that ends the standing state, the event leads to walking.
    item->SetAnimEvent("walk");
    TakeScriptEvents(Scripts());
    item->UpdateTime(400);
    EXPECT_EQ(TakeScriptEvents(Scripts()), (Texts{"UpdateAutomaton Hero wander 1", "default End idle",
                                                  "default Start walk", "default PostUpdate Hero"}));
    EXPECT_EQ(item->GetAnim(), "walk");
    // Stopped, the automaton is left alone.
    item->StopAnim();
    TakeScriptEvents(Scripts());
    item->UpdateTime(10);
    EXPECT_EQ(TakeScriptEvents(Scripts()), (Texts{"default PostUpdate Hero"}));
    // Played again by name it starts the state over.
    item->PlayAnim("idle");
    EXPECT_TRUE(item->IsPlaying());
    EXPECT_EQ(item->GetAnim(), "idle");
}

TEST_F(Item3DMoveTest, StopAnimTellsEndOnlyWithAScriptHandle)
{
    const struct {
        const char* model;
        bool scripted;
        Texts events;
    } cases[] = {
        {"chars/hero/hero.db", true, {"End idle"}},
        {"chars/hero/hero.db", false, {}},
        {"props/small.db", true, {"End "}},
        {"props/small.db", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.model) + (c.scripted ? " scripted" : ""));
        auto item = Item(c.model, nullptr, c.scripted);
        item->SetPlaying(true);
        Answer("true");
        TakeScriptEvents(Scripts());
        item->StopAnim();
        EXPECT_EQ(TakeScriptEvents(Scripts()), c.events);
        EXPECT_FALSE(item->IsPlaying());
        // Stopping again tells nothing.
        item->StopAnim();
        EXPECT_TRUE(TakeScriptEvents(Scripts()).empty());
    }
}

TEST_F(Item3DMoveTest, KeyTracksPastTheLastFrameTellEndAtEveryUpdate)
{
    auto item = Item("props/small.db", nullptr, false);
    item->PlayAnim("");
    item->UpdateTime(0);
    TakeScriptEvents(Scripts());
    for (std::int32_t now : {100, 200}) {
        item->UpdateTime(now);
        EXPECT_EQ(TakeScriptEvents(Scripts()), (Texts{"default End ", "default PostUpdate Hero"}));
        EXPECT_EQ(item->GetFrame(), item->GetModel().length);
    }
}

TEST_F(Item3DMoveTest, RotationAndPositionReadBackWhatWasSetWithAndWithoutAutomaton)
{
    for (const char* model : {"chars/hero/hero.db", "props/small.db"}) {
        SCOPED_TRACE(model);
        auto item = Item(model, nullptr, false);
        const CQuaternion turned(C3DVector(0.3f, 1.0f, 0.2f), 0.8f);
        item->SetRotation(turned);
        ExpectSameRotation(item->GetRotation(), turned);
        item->SetPosition3D({3.0f, -2.0f, 7.0f}, true);
        ExpectNear(item->GetPosition3D(), {3.0f, -2.0f, 7.0f});
        ExpectNear(item->GetPathEnd(), {3.0f, -2.0f, 7.0f});
        ExpectSameRotation(item->GetRotation(), turned);
        // A look along x faces x, with its z axis.
        item->SetOrientation(C3DVector(4.0f, 9.0f, 0.0f));
        ExpectNear(RotateVector(item->GetRotation(), {0.0f, 0.0f, 1.0f}), {1.0f, 0.0f, 0.0f});
        // A direction almost along the up vector keeps the rotation.
        const CQuaternion before = item->GetRotation();
        item->SetOrientation(C3DVector(0.001f, -5.0f, 0.001f));
        ExpectSameRotation(item->GetRotation(), before);
        // Steering faces away from the target: its z axis along position - target.
        item->SteerTowardsPosition({3.0f, -2.0f, 17.0f}, 1.0f);
        ExpectNear(RotateVector(item->GetRotation(), {0.0f, 0.0f, 1.0f}), {0.0f, 0.0f, -1.0f});
        item->SteerTowardsPosition({3.0f, 5.0f, 7.005f}, 1.0f);
        ExpectNear(RotateVector(item->GetRotation(), {0.0f, 0.0f, 1.0f}), {0.0f, 0.0f, -1.0f});
    }
}

TEST_F(Item3DMoveTest, GetAngleIsSignedAndZeroAtTheItemsOwnPosition)
{
    const float pi = std::numbers::pi_v<float>;
    const struct {
        C3DVector target;
        float angle;
    } cases[] = {
        {{0.0f, 0.0f, -5.0f}, 0.0f},    {{-5.0f, 3.0f, 0.0f}, pi / 2}, {{5.0f, 0.0f, 0.0f}, -pi / 2},
        {{0.005f, 0.0f, 0.005f}, 0.0f}, {{0.0f, 0.0f, 5.0f}, -pi},
    };
    auto item = Item("props/small.db", nullptr, false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target.x);
        EXPECT_NEAR(item->GetAngle(c.target), c.angle, 1e-4f);
    }
}

TEST_F(Item3DMoveTest, SetPathKeepsMovingAndTheEndForAnEmptyPath)
{
    auto item = Item("props/small.db", nullptr, false);
    item->SetPath(CFixedViewPath{{{1, 0, 0}, {4, 0, 0}}, 1});
    EXPECT_TRUE(item->IsMoving());
    EXPECT_FALSE(item->IsTurning());
    ExpectNear(item->GetPathEnd(), {4, 0, 0});
    ExpectNear(item->GetPathEndPosition(), {4, 0, 0});
    // An empty path keeps moving and the end; the rotation form still turns.
    item->SetPath(CFixedViewPath{});
    EXPECT_TRUE(item->IsMoving());
    EXPECT_TRUE(item->GetPath().empty());
    ExpectNear(item->GetPathEnd(), {4, 0, 0});
    ExpectNear(item->GetPathEndPosition(), {0, 0, 0});
    item->SetPath(CFixedViewPath{}, CQuaternion());
    EXPECT_TRUE(item->IsTurning());
    // A path whose query flag is clear does not move the item.
    item->SetPath(CFixedViewPath{{{2, 0, 0}}, 0});
    EXPECT_FALSE(item->IsMoving());
    EXPECT_FALSE(item->IsTurning());
    // The look-ahead walks the path from where the item stands.
    item->SetPath(CFixedViewPath{{{0, 0, 0}, {10, 0, 0}}, 1});
    EXPECT_FALSE(item->ComputePathNextPosition(4.0f));
    ExpectNear(item->GetPathNextPosition(), {4, 0, 0});
    EXPECT_TRUE(item->ComputePathNextPosition(40.0f));
}

TEST_F(Item3DMoveTest, FinalizeInterpolationEndsWithinOneAndTellsItsTextEachTime)
{
    auto item = Item("props/small.db", nullptr, false);
    item->SetInterpolationNotify("arrived");
    item->SetPath(CFixedViewPath{{{3, 0, 0}}, 1});
    TakeScriptEvents(Scripts());
    // 3 away: half the way, not finished.
    EXPECT_FALSE(item->FinalizeInterpolation(0.5f, 1.0f));
    ExpectNear(item->GetPosition3D(), {1.5f, 0, 0});
    EXPECT_FALSE(item->FinalizeInterpolation(1.0f / 3.0f, 1.0f));
    // Exactly 1.0 away: finished without a last move.
    ExpectNear(item->GetPosition3D(), {2.0f, 0, 0});
    EXPECT_TRUE(TakeScriptEvents(Scripts()).empty());
    EXPECT_TRUE(item->FinalizeInterpolation(0.5f, 1.0f));
    ExpectNear(item->GetPosition3D(), {2.0f, 0, 0});
    EXPECT_FALSE(item->IsMoving());
    EXPECT_EQ(TakeScriptEvents(Scripts()), (Texts{"default Interpolation arrived"}));
    // Again after true: true again, told again.
    EXPECT_TRUE(item->FinalizeInterpolation(0.5f, 1.0f));
    EXPECT_EQ(TakeScriptEvents(Scripts()), (Texts{"default Interpolation arrived"}));
    // A final rotation already reached ends at once; a turn about the up vector leaves the up
    // vector in place, so the turn towards it has nothing to face and it never ends.
    const CQuaternion final(C3DVector(0, 1, 0), 1.0f);
    item->SetRotation(final);
    item->SetPath(CFixedViewPath{}, final);
    EXPECT_TRUE(item->FinalizeInterpolation(0.5f, 1.0f));
    item->SetPath(CFixedViewPath{}, CQuaternion());
    EXPECT_FALSE(item->FinalizeInterpolation(0.5f, 1.0f));
    ExpectSameRotation(item->GetRotation(), final);
    EXPECT_TRUE(item->IsTurning());
    item->SetPath(CFixedViewPath{});
    // No text, no call.
    item->SetInterpolationNotify("");
    TakeScriptEvents(Scripts());
    EXPECT_TRUE(item->FinalizeInterpolation(0.5f, 1.0f));
    EXPECT_TRUE(TakeScriptEvents(Scripts()).empty());
}

TEST_F(Item3DMoveTest, AWalkAlongTheViewsGroundPathEndsAtItsEndOnTheFloor)
{
    CFixedView3DItem& room = View("room.db");
    auto item = Item("props/wide.db", &room, false);
    item->SetInterpolationNotify("arrived");
    item->SetPosition3D({-20.0f, 10.0f, 0.0f}, true);
    const C3DVector target(20.0f, 10.0f, 5.0f);
    item->SetPath(room.FindGroundPath("#Ground", item->GetPosition3D(), target));
    ASSERT_FALSE(item->GetPath().empty());
    ExpectNear(item->GetPathEndPosition(), target, 0.01f);
    // The frames a script's "PostUpdate" makes: look ahead, face the way, step, and once
    // arrived finish the interpolation.
    TakeScriptEvents(Scripts());
    bool finished = false;
    float lastX = item->GetPosition3D().x;
    for (std::int32_t now = 0; now < 2000 && !finished; now += 20) {
        item->UpdateTime(now);
        const bool arrived = item->ComputePathNextPosition(1.0f);
        item->SteerTowardsPosition(item->GetPathNextPosition(), 1.0f);
        item->SetPosition3D(item->GetPathNextPosition(), false);
        EXPECT_GE(item->GetPosition3D().x, lastX);
        EXPECT_NEAR(item->GetPosition3D().y, 10.0f, 0.01f);
        lastX = item->GetPosition3D().x;
        finished = arrived && item->FinalizeInterpolation(0.5f, 0.5f);
    }
    EXPECT_TRUE(finished);
    EXPECT_LE((item->GetPosition3D() - target).Length(), 1.0f);
    const Texts events = TakeScriptEvents(Scripts());
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), "default Interpolation arrived");
    // An unknown ground gives no path: the item keeps its place.
    item->SetPath(room.FindGroundPath("#Nowhere", item->GetPosition3D(), {0, 10, 0}));
    EXPECT_TRUE(item->GetPath().empty());
}
