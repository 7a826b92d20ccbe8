// The camera and panorama family: the panorama camera's settings, views and cameras, the saved
// view in Lua globals over a level of a panorama scene and a fixed-view scene, the centre view
// and the engine's mouse position.

#include "ScriptCore.h"
#include "core/FrameInput.h"
#include "support/GreyFace.h"

#include "app/PanoramaServices.h"
#include "app/WarpStateServices.h"
#include "core/CoreCommand.h"
#include "core/world/Scene.h"
#include "core/world/SpwItemBase.h"
#include "core/world/ViewItemBase.h"
#include "core/world/ViewDescription.h"
#include "display/input/Input.h"
#include "foundation/Matrix3.h"
#include "items/WarpItem.h"
#include "levelpack/LevelWriter.h"
#include "levelpack/WarpRecordWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// Each row pairs a Lua chunk with the exact text RunLua gives for it, which is either the returned
// value or the message of a raised error. Where a chunk ends in its own "return 0", the row shows
// only that the call before it did not raise.
struct Case {
    const char* body;
    const char* expected;
};

LevelPack::Item WarpRecord()
{
    LevelPack::Item item{"pano", "CWarpItem", {}};
    ByteWriter out(item.classRecord);
    // The name has zz where the six files written by LoadManor have ft, bk, up, dn, lf or rt, so
    // this one text covers them all: c0zz0000.tga against c0ft0000.tga, c0bk0000.tga and so on.
    // Change one side and the other must follow.
    LevelPack::WriteWarpRecordBody(out, "pano", "Warp\\c0zz0000.tga");
    return item;
}

// A sprite character standing at a given place, for CenterCameraOn to look at.
class StandingSprite : public CSpwItemBase {
public:
    explicit StandingSprite(const C3DVector& place) : m_transform(CTransform::Root, place, CQuaternion(), 1.0f) {}

    CTransform& GetTransform() override { return m_transform; }
    void GetSpriteName(std::string& first, std::string& second) const override
    {
        first = "gd";
        second = "a";
    }
    // The animation overrides play nothing and report false, zero or null, because the tests here
    // use this character only for the place it stands at.
    bool PlayAnim(const std::string&, std::int32_t, bool) override { return false; }
    bool PlayAnimNoTimeReset(const std::string&, std::int32_t, bool) override { return false; }
    std::int32_t StopAnim() override { return 0; }
    Sound3DParams* HasEntity(const char*) override { return nullptr; }
    void StoreAnimState(CDecor&) override {}
    bool RestoreAnimState(CDecor&) override { return false; }

    // The creating function has no parameter for a place, so a test passes it through this static.
    // It has to be set before the scene makes the item.
    static inline C3DVector s_place;

private:
    CTransform m_transform;
};

CItem* CreateStandingSprite(void*, CScene*)
{
    // The place is copied into the sprite's transform at this moment, so a later change of s_place
    // does not move a sprite that already exists.
    auto* sprite = new StandingSprite(StandingSprite::s_place);
    sprite->Init("Guard", 0, 0, 1, 1);
    return sprite;
}

// Does nothing for either class it serves: the loader of CSideView is registered with it as well.
void DestroyStandingSprite(void*, CScene*) {}

// A viewpoint of the scene looking a quarter turn to the side.
class SideView : public CViewItemBase {
public:
    void GetStoredView(CQuaternion& rotation, C3DVector& position, float& fieldOfView) const override
    {
        // The parts are x, y, z and w. 0.36 + 0.64 = 1 makes this a unit quaternion about the y
        // axis, with an angle of 2 * atan2(0.6, 0.8), about 74 degrees. Tests recognise the view
        // by these two numbers.
        rotation = CQuaternion(0.0f, 0.6f, 0.0f, 0.8f);
        position = C3DVector();
        fieldOfView = 1.0f;
    }
};

CItem* CreateSideView(void*, CScene*)
{
    auto* view = new SideView;
    view->Init("North", 0, 0, 1, 1);
    return view;
}

// The class-wide camera as the program starts it, so no test sees another's settings.
void ResetPanoramaCamera()
{
    // All of this is static state of CWarpItem that outlives a single panorama and a single test,
    // which is why both SetUp and TearDown come through here.
    CWarpItem::StopShake();
    CWarpItem::StopRool();
    CWarpItem::StopSpaceMovement();
    CWarpItem::StopMouseDelay();
    CWarpItem::LockCamera(false);
    CWarpItem::SetMouseVelocity(2.0f);
    // The setter keeps a sixth of what it is given, so this leaves 1000 in GetSmoothViewTime.
    CWarpItem::SetSmoothViewTime(1000 * 6);
    // StopShake recentres the view only when a shake is running, so a centre moved by SetPosPlayer
    // has to be put back explicitly.
    CWarpItem::SetPosPlayer(0.5f, 0.5f);
    const float screen[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    // The order is left, right, top, bottom, so both rectangles become the whole screen, the same
    // value that LockWarp gives the dead screen.
    CWarpItem::SetCameraScreen(screen);
    CWarpItem::SetCameraDeadScreen(screen);
    // The target view and the camera hold separate rotations. Resetting only one of them would
    // leave the other turned for the next test.
    CWarpItem::GetTargetView().SetRotation(CTransform::Root, CQuaternion());
    CWarpItem::GetCamera().GetTransform().SetRotation(CTransform::Root, CQuaternion());
    CWarpItem::GetCamera().GetTransform().SetPosition(CTransform::Root, C3DVector());
}

// The level "Manor" in "Lvl\\manor.lvl": decor "Hall" with the panorama scene "Landing" and the
// fixed-view scene "Study".
class CameraFunctions : public ScriptCore, public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, while TearDown still runs.
        ASSERT_TRUE(created) << TakeLog();
        RegisterPanoramaServices(CCoreServices::Get());
        // The registry is the process's: a class registered by an earlier test stays.
        if (!CItem::FindLoader("CWarpItem")) {
            ASSERT_TRUE(CWarpItem::Register());
        }
        ResetPanoramaCamera();
        g_mouse = MouseBlock{};
        // Sampling right after clearing the mouse block makes the frame input take over the
        // cleared values instead of keeping those of the previous test.
        CFrameInput::Get().Sample();
    }
    void TearDown() override
    {
        ResetPanoramaCamera();
        // The call is static, so the faces belong to the class and not to one panorama. It runs
        // here because TearDown comes before the ScriptCore base is destroyed.
        CWarpItem::ReleaseFaces();
        g_mouse = MouseBlock{};
        CFrameInput::Get().Sample();
    }

    // Builds the level on disk, loads it and selects level and decor, but leaves the scene to
    // Enter. An ASSERT that fails in here ends only this helper, not the test that called it.
    void LoadManor()
    {
        for (const char* code : {"ft", "bk", "up", "dn", "lf", "rt"})
            root.Write(std::string("Datas/CMN/CMN/Warp/c0") + code + "0000.tga", GreyFace());
        // Only "Landing" gets an item, the panorama. "Study" has none, which makes it the
        // counterpart for calls that need a panorama.
        const LevelPack::Level level{"Manor",
                                     {{"Hall",
                                       {{CScene::TypeWarp, "Landing", "", 1.0f, {WarpRecord()}, {}},
                                        {CScene::TypeFixedView, "Study", "", 1.0f, {}, {}}},
                                       {},
                                       ""}}};
        const std::vector<std::uint8_t> bytes = LevelPack::WriteLevel(level);
        // The level is binary and may contain zero bytes, so the string is built from the whole
        // range and not from a C string.
        root.Write("Datas/CMN/CMN/Lvl/manor.lvl", std::string(bytes.begin(), bytes.end()));
        // The name the core takes is relative to Datas/CMN/CMN and uses a backslash. The same
        // spelling later comes back in CurLevelFile.
        ASSERT_TRUE(core->LoadLevel("Lvl\\manor.lvl")) << TakeLog();
        ASSERT_TRUE(core->SetCurLevel("Manor")) << TakeLog();
        ASSERT_TRUE(core->SetCurDecor("Hall")) << TakeLog();
    }
    void Enter(const char* scene)
    {
        ASSERT_TRUE(core->SetCurScene(scene)) << TakeLog();
        // Whatever the entry logged or recorded is dropped, so a test's expectations on TakeLog
        // and g_calls cover only what follows its last Enter.
        TakeLog();
        g_calls.clear();
    }

    // The rows run in order on one Lua state and one core, so a row can see what an earlier one
    // set. A failed row does not stop the rest.
    void Check(const std::vector<Case>& cases)
    {
        for (const Case& c : cases)
            EXPECT_EQ(RunLua(c.body), c.expected) << c.body;
    }

    // The twelve globals of the saved view as the scripts read them.
    std::string SavedView()
    {
        // The order is the four names, the quaternion as x, y, z, w, the position and the field of
        // view. The loop counts to 12 because Lua's length operator is not reliable on a table
        // with nils in it. Each value is followed by a blank, so the expected texts end in one
        // too.
        return RunLua("local t = {CurLevelFile, CurLevel, CurDecor, CurScene, CurViewQuaternion0, "
                      "CurViewQuaternion1, CurViewQuaternion2, CurViewQuaternion3, CurViewTranslation0, "
                      "CurViewTranslation1, CurViewTranslation2, CurViewFOV} "
                      "local s = '' for i = 1, 12 do s = s .. Show(t[i]) .. ' ' end return s");
    }

    // The queued core commands, each as its type and its texts.
    Strings Commands() const
    {
        // The type comes first and each text follows in brackets, so an empty text stays visible
        // as []. The queue is only read, never emptied, and commands of earlier calls therefore
        // stay in the list.
        Strings commands;
        for (const CCoreCommand& command : core->GetCommands()) {
            std::string text = std::to_string(command.type);
            for (const std::string& arg : command.args)
                text += " [" + arg + "]";
            commands.push_back(text);
        }
        return commands;
    }
};

//-- The panorama camera's settings

// The scripts give rectangles as left, top, right, bottom; the panorama keeps left, right,
// top, bottom.
TEST_F(CameraFunctions, RectanglesTradeTheirMiddleValues)
{
    // The four values all differ, so a wrong exchange of any two would show: 0.1, 0.2, 0.9, 0.8
    // has to become 0.1, 0.9, 0.2, 0.8.
    EXPECT_EQ(RunLua("SetCameraDeadScreen(0.1, 0.2, 0.9, 0.8) return 0"), "0");
    EXPECT_EQ(CWarpItem::GetCameraDeadScreen(), (std::array<float, 4>{0.1f, 0.9f, 0.2f, 0.8f}));
    EXPECT_EQ(RunLua("SetCameraScreen(0.05, 0.25, 0.75, 0.95) return 0"), "0");
    EXPECT_EQ(CWarpItem::GetCameraScreen(), (std::array<float, 4>{0.05f, 0.75f, 0.25f, 0.95f}));
    // The dead screen's saved copy is what UnlockWarp brings back.
    EXPECT_EQ(RunLua("LockWarp() return 0"), "0");
    // Locking widens the dead screen to the whole screen while the script's own rectangle is kept
    // aside for UnlockWarp.
    EXPECT_EQ(CWarpItem::GetCameraDeadScreen(), (std::array<float, 4>{0.0f, 1.0f, 0.0f, 1.0f}));
    EXPECT_EQ(RunLua("UnlockWarp() return 0"), "0");
    EXPECT_EQ(CWarpItem::GetCameraDeadScreen(), (std::array<float, 4>{0.1f, 0.9f, 0.2f, 0.8f}));
    Check({
        {"return SetCameraDeadScreen(0.1, 0.2, 0.9)", "error: error in function 'SetCameraDeadScreen'."},
        {"return SetCameraScreen(0.1, 0.2, 0.9, nil)", "error: error in function 'SetCameraScreen'."},
    });
    // The refused calls raised before storing anything, so the rectangle is still the one
    // UnlockWarp restored.
    EXPECT_EQ(CWarpItem::GetCameraDeadScreen(), (std::array<float, 4>{0.1f, 0.9f, 0.2f, 0.8f}));
}

// The lock holds only when the script asks in a scene that has a view item: a locked camera
// does not turn with the mouse at the screen's left edge.
TEST_F(CameraFunctions, LockCameraNeedsASceneWithAView)
{
    // Tells whether the mouse can turn the panorama. It starts from an unturned target, runs one
    // update with the mouse in the middle and a second one, 100 later, with it at the left edge. A
    // scene with a panorama must be current.
    const auto turns = [this] {
        auto* panorama = dynamic_cast<CWarpItem*>(core->GetCurScenePtr()->GetViewItem());
        CTransform& target = CWarpItem::GetTargetView();
        target.SetRotation(CTransform::Root, CQuaternion());
        g_mouse.x = LONG(core->GetScreenWidth() / 2);
        g_mouse.y = LONG(core->GetScreenHeight() / 2);
        CFrameInput::Get().Sample();
        panorama->UpdateTime(1000);
        g_mouse.x = 0;
        CFrameInput::Get().Sample();
        panorama->UpdateTime(1100);
        // An unturned quaternion has w = 1 and w is the cosine of half the angle, so falling below
        // 0.9999 means a turn of more than about 1.6 degrees. The margin keeps rounding from
        // counting as a turn.
        return target.GetRotation(CTransform::Root).w < 0.9999f;
    };
    // Leaves a tenth of the screen free on every side, so that x = 0 lies outside the dead
    // rectangle. The one set by ResetPanoramaCamera covers the whole screen.
    const float dead[4] = {0.1f, 0.9f, 0.1f, 0.9f};
    CWarpItem::SetCameraDeadScreen(dead);
    // No scene is current yet, so the request is dropped without an error, and the first check
    // after entering the landing finds the camera still turning.
    EXPECT_EQ(RunLua("LockCamera(1) return 0"), "0");
    LoadManor();
    Enter("Landing");
    EXPECT_TRUE(turns());
    EXPECT_EQ(RunLua("LockCamera(1) return 0"), "0");
    EXPECT_FALSE(turns());
    EXPECT_EQ(RunLua("LockCamera(0) return 0"), "0");
    EXPECT_TRUE(turns());
    EXPECT_EQ(RunLua("return LockCamera()"), "error: error in function 'LockCamera'.");
}

// The stored time is the given one divided by 6 as an integer: 600 gives 100, and 4 is accepted as
// positive yet gives 0. The two refused rows expect the 100 left by the first row, so the order of
// the rows matters.
TEST_F(CameraFunctions, TheSmoothViewTimeMustBePositive)
{
    struct TimeCase {
        const char* time;
        const char* result;
        std::int32_t stored;
        const char* line;
    };
    const char* const Refused = "Erreur( CWarpItem \\ SetSmoothViewTime ) : Time invalide( > 0 )  !\n";
    for (const TimeCase& c : {TimeCase{"600", "0", 100, ""}, TimeCase{"0", "-1", 100, Refused},
                              TimeCase{"-5", "-1", 100, Refused}, TimeCase{"4", "0", 0, ""}}) {
        EXPECT_EQ(RunLua(std::string("return SetTimeSmoothView(") + c.time + ")"), c.result) << c.time;
        EXPECT_EQ(CWarpItem::GetSmoothViewTime(), c.stored) << c.time;
        // Taking the log in each round also empties it, so a refusal's line cannot reach the next
        // row's comparison.
        EXPECT_EQ(TakeLog(), c.line) << c.time;
    }
}

// The first velocity of 2 is the one ResetPanoramaCamera set. The error rows cover a surplus
// argument, missing ones and a text in place of a number.
TEST_F(CameraFunctions, SettersReachTheClassWideCamera)
{
    Check({
        {"return GetMouseVelocity()", "2"},
        {"SetMouseVelocity(3.5) return GetMouseVelocity()", "3.5"},
        {"SetPosPlayer(0.25, 0.75) return 0", "0"},
        {"return GetMouseVelocity(1)", "error: error in function 'GetMouseVelocity'."},
        {"return SetSpeed()", "error: error in function 'SetSpeed'."},
        {"return StartShake(1)", "error: error in function 'StartShake'."},
        {"return StartMouseEcho('x')", "error: error in function 'StartMouseEcho'."},
    });
    EXPECT_EQ(CWarpItem::GetViewCentre(), (std::array<float, 2>{0.25f, 0.75f}));
    // Stopping a running shake puts the view centre back in the middle; without one it stays.
    EXPECT_EQ(RunLua("StopShake() return 0"), "0");
    EXPECT_EQ(CWarpItem::GetViewCentre(), (std::array<float, 2>{0.25f, 0.75f}));
    // Start and stop share one chunk with no update between them, so having started is enough for
    // StopShake to recentre the view.
    EXPECT_EQ(RunLua("StartShake(0.1, 100) StopShake() return 0"), "0");
    EXPECT_EQ(CWarpItem::GetViewCentre(), (std::array<float, 2>{0.5f, 0.5f}));
    // The roll turns the view over its period; StopRool puts it back.
    EXPECT_EQ(RunLua("StartRool(0.5, 100) return 0"), "0");
    // This is a quarter of the period of 100. Only a roll other than zero is asked for here, not
    // its exact size.
    CWarpItem::UpdateRool(25);
    EXPECT_NE(CWarpItem::GetRollValue(), 0.0f);
    EXPECT_EQ(RunLua("StopRool() return 0"), "0");
    EXPECT_EQ(CWarpItem::GetRollValue(), 0.0f);
    // SetFocale takes degrees.
    EXPECT_EQ(RunLua("SetFocale(90) return 0"), "0");
    EXPECT_FLOAT_EQ(CWarpItem::GetCamera().GetFieldOfView(), 3.1415927f / 2.0f);
}

//-- Views and cameras

TEST_F(CameraFunctions, SetCameraViewStartsTransitionTwentyOnlyWhenNotSmooth)
{
    // No scene is loaded, so the three complete calls answer -1. Even so one transition is
    // recorded, which means that a cut can start its transition and still fail to find the view.
    Check({
        {"return SetCameraView(nil, 0)", "-1"},
        {"return SetCameraView('Door', 1)", "-1"},
        {"return SetCameraView('Door', 0)", "-1"},
        {"return SetCameraView('Door')", "error: error in function 'SetCameraView'."},
    });
    Strings transitions;
    // Other recorded calls are left out, so the comparison fails only on a missing, surplus or
    // differently numbered transition.
    for (const std::string& call : g_calls)
        if (call.starts_with("CreateTransition"))
            transitions.push_back(call);
    EXPECT_EQ(transitions, Strings{"CreateTransition 20"});
}

// Smooth 1 turns the panorama toward the view over the smooth-view time, with no transition;
// smooth 0 cuts to it behind transition 20.
TEST_F(CameraFunctions, SetCameraViewTurnsSmoothlyOrCutsAtOnce)
{
    // The class registry lasts as long as the process. The static makes AddLoader run once even
    // when the test is repeated in the same run, and the assertion then checks the remembered
    // answer.
    static const bool registered = CItem::AddLoader("CSideView", nullptr, CreateSideView, DestroyStandingSprite, 0);
    ASSERT_TRUE(registered);
    LoadManor();
    Enter("Landing");
    auto record = std::make_unique<CItemRecord>();
    record->itemName = "North";
    record->className = "CSideView";
    // The record does not come from a level file, so the creating function is filled in by hand
    // next to the class name.
    record->creater = CreateSideView;
    ASSERT_TRUE(core->GetCurScenePtr()->AddItem(std::move(record)));
    // Leaving and entering again lets the scene make the new item from its record. It also clears
    // g_calls, so the transitions are counted from here.
    Enter("Study");
    Enter("Landing");
    auto transitions = [] { return std::count(g_calls.begin(), g_calls.end(), std::string("CreateTransition 20")); };

    EXPECT_EQ(RunLua("return SetCameraView('North', 1)"), "0");
    EXPECT_EQ(RunLua("return IsSmoothChangingView()"), "1");
    EXPECT_EQ(transitions(), 0);

    // The smooth turn started above is still under way, as no update has run. The cut ends it as
    // well as moving the camera.
    EXPECT_EQ(RunLua("return SetCameraView('North', 0)"), "0");
    EXPECT_EQ(RunLua("return IsSmoothChangingView()"), "0");
    EXPECT_EQ(transitions(), 1);
    // Read without any update in between, so the cut must have written the camera itself and not
    // only a target for later frames.
    const CQuaternion turned = CWarpItem::GetCamera().GetTransform().GetRotation(CTransform::Root);
    EXPECT_NEAR(turned.y, 0.6f, 1e-5f);
    EXPECT_NEAR(turned.w, 0.8f, 1e-5f);
}

// The arguments are a script handle, the rotation as x, y, z, w, the position and the field of
// view, nine in all. The camera is only noted as pending in the core. A nil handle answers -1 and
// leaves nothing pending, while a missing ninth argument raises.
TEST_F(CameraFunctions, SetCurCameraLeavesAPendingCamera)
{
    // The file defines the table but not ROOM.this. That handle comes from the host when it
    // creates the script, so the script must exist before the calls below.
    root.Write("Datas/CMN/CMN/Scp/Room.scp", "ROOM = {} function ROOM.Initialize() end\n");
    const std::uint32_t handle = CScriptManager::NewHandle();
    ASSERT_TRUE(Host().CreateScript(nullptr, handle, "Scp\\Room.scp"));
    ASSERT_TRUE(Host().InitializeScript(handle));
    EXPECT_EQ(RunLua("return SetCurCamera(nil, 0, 0, 0, 1, 1, 2, 3, 1)"), "-1");
    EXPECT_FALSE(core->GetPendingCamera().pending);
    EXPECT_EQ(RunLua("return SetCurCamera(ROOM.this, 0, 0.6, 0, 0.8, 1, 2, 3, 1.25)"), "0");
    const CCore::CPendingCamera& camera = core->GetPendingCamera();
    ASSERT_TRUE(camera.pending);
    EXPECT_EQ(camera.rotation.y, 0.6f);
    EXPECT_EQ(camera.rotation.w, 0.8f);
    EXPECT_EQ(camera.position.z, 3.0f);
    EXPECT_EQ(camera.fieldOfView, 1.25f);
    EXPECT_EQ(RunLua("return SetCurCamera(ROOM.this, 0, 0, 0, 1, 1, 2, 3)"),
              "error: error in function 'SetCurCamera'.");
}

TEST_F(CameraFunctions, CenterCameraOnNeedsASceneAndAnItem)
{
    EXPECT_EQ(RunLua("return CenterCameraOn('Guard')"), "-1");
    LoadManor();
    Enter("Landing");
    // The camera is turned away from its reset position first, because otherwise a call that
    // wrongly reset it would go unnoticed.
    CWarpItem::GetCamera().GetTransform().SetRotation(CTransform::Root, CQuaternion(0.0f, 0.6f, 0.0f, 0.8f));
    // The panorama is an item of the scene, but not a sprite character: nothing turns.
    Check({
        {"return CenterCameraOn('Guard')", "-1"},
        {"return CenterCameraOn(nil)", "-1"},
        {"return CenterCameraOn('pano')", "0"},
        {"return CenterCameraOn()", "error: error in function 'CenterCameraOn'."},
    });
    const CQuaternion rotation = CWarpItem::GetCamera().GetTransform().GetRotation(CTransform::Root);
    EXPECT_NEAR(rotation.y, 0.6f, 1e-6f);
}

// The panorama turns at once to look from its camera toward the character, at 76 degrees.
TEST_F(CameraFunctions, CenterCameraOnLooksFromTheCameraTowardTheCharacter)
{
    static const bool registered =
        CItem::AddLoader("CStandingSprite", nullptr, CreateStandingSprite, DestroyStandingSprite, 0);
    ASSERT_TRUE(registered);
    LoadManor();
    Enter("Landing");
    auto record = std::make_unique<CItemRecord>();
    record->itemName = "Guard";
    record->className = "CStandingSprite";
    record->creater = CreateStandingSprite;
    ASSERT_TRUE(core->GetCurScenePtr()->AddItem(std::move(record)));
    // Must come before the scene is entered again, since CreateStandingSprite reads the place when
    // the item is made.
    StandingSprite::s_place = C3DVector(10.0f, 0.0f, 10.0f);
    Enter("Study");
    Enter("Landing");
    CTransform& camera = CWarpItem::GetCamera().GetTransform();
    // From (0, 0, 10) to the character at (10, 0, 10) the direction is straight along x. Looking
    // from the origin instead would give about 0.707 for both x and z, so the checks tell the two
    // apart.
    camera.SetPosition(CTransform::Root, C3DVector(0.0f, 0.0f, 10.0f));
    // Starts from a different field of view, so that the 76 degrees found below can only come from
    // the call.
    CWarpItem::SetFocale(90.0f);

    EXPECT_EQ(RunLua("return CenterCameraOn('Guard')"), "0");
    C3DVector forward;
    CMatrix3(camera.GetRotation(CTransform::Root)).TransformVector(forward, C3DVector(0.0f, 0.0f, 1.0f));
    EXPECT_NEAR(forward.x, 1.0f, 1e-5f);
    EXPECT_NEAR(forward.y, 0.0f, 1e-5f);
    EXPECT_NEAR(forward.z, 0.0f, 1e-5f);
    C3DVector down;
    // Turning the local y axis and finding it unchanged shows that the camera gained no roll and
    // no tilt on the way.
    CMatrix3(camera.GetRotation(CTransform::Root)).TransformVector(down, C3DVector(0.0f, 1.0f, 0.0f));
    EXPECT_NEAR(down.y, 1.0f, 1e-5f);
    // The field of view is kept in radians: 76 * pi / 180 is 1.32645.
    EXPECT_EQ(CWarpItem::GetCamera().GetFieldOfView(), 1.3264503f);
    EXPECT_EQ(RunLua("return IsSmoothChangingView()"), "0");
}

TEST_F(CameraFunctions, IsSmoothChangingViewFollowsThePanoramasSmoothView)
{
    EXPECT_EQ(RunLua("return IsSmoothChangingView()"), "0");
    EXPECT_EQ(TakeLog(), "IsSmoothChangingView : bad scene ptr\n");
    LoadManor();
    Enter("Landing");
    EXPECT_EQ(RunLua("return IsSmoothChangingView()"), "0");
    auto* panorama = dynamic_cast<CWarpItem*>(core->GetCurScenePtr()->GetViewItem());
    ASSERT_NE(panorama, nullptr);
    CViewDescription view;
    view.rotation = CQuaternion(0.0f, 0.6f, 0.0f, 0.8f);
    // Goes straight to the panorama, so the answer of IsSmoothChangingView is tested apart from
    // SetCameraView. True starts a smooth turn, and false cuts and so ends it.
    panorama->CenterCameraOn(view, true);
    EXPECT_EQ(RunLua("return IsSmoothChangingView()"), "1");
    panorama->CenterCameraOn(view, false);
    EXPECT_EQ(RunLua("return IsSmoothChangingView()"), "0");
    // A scene without a panorama answers 0 in silence, whereas having no scene at all also answers
    // 0 but logs a line.
    Enter("Study");
    EXPECT_EQ(RunLua("return IsSmoothChangingView()"), "0");
    EXPECT_EQ(TakeLog(), "");
}

//-- The saved view

TEST_F(CameraFunctions, SaveWarpStateWithoutASceneSetsTheNamesOnly)
{
    // The field of view is set beforehand to show that the call leaves the view globals alone and
    // does not clear them.
    EXPECT_EQ(RunLua("CurViewFOV = 7 return SaveWarpState()"), "0");
    EXPECT_EQ(SavedView(), "nil nil nil nil nil nil nil nil nil nil nil 7 ");
    EXPECT_NE(TakeLog().find("Bad scene ptr : savewarpstate\n"), std::string::npos);
}

TEST_F(CameraFunctions, SaveWarpStateKeepsThePanoramaCamerasView)
{
    LoadManor();
    Enter("Landing");
    CTransform& camera = CWarpItem::GetCamera().GetTransform();
    camera.SetRotation(CTransform::Root, CQuaternion(0.0f, 0.6f, 0.0f, 0.8f));
    camera.SetPosition(CTransform::Root, C3DVector(1.0f, -2.0f, 0.5f));
    CWarpItem::SetFocale(90.0f);
    EXPECT_EQ(RunLua("return SaveWarpState()"), "0");
    // The camera's floats are widened to Lua numbers and printed with 14 significant digits, which
    // is why 0.6 reads 0.60000002384186. The last number is 90 degrees in radians.
    EXPECT_EQ(SavedView(), "Lvl\\manor.lvl Manor Hall Landing 0 0.60000002384186 0 0.80000001192093 1 -2 0.5 "
                           "1.5707963705063 ");
    EXPECT_EQ(TakeLog(), "");
}

// A fixed-view scene saves its names; the view globals keep the panorama's.
TEST_F(CameraFunctions, SaveWarpStateInAFixedViewSceneLeavesTheViewGlobals)
{
    LoadManor();
    Enter("Landing");
    ASSERT_EQ(RunLua("return SaveWarpState()"), "0");
    const std::string panorama = SavedView();
    Enter("Study");
    EXPECT_EQ(RunLua("return SaveWarpState()"), "0");
    std::string expected = panorama;
    // 7 is the length of "Landing". Everything else in the text, the eight view numbers included,
    // has to stay as the panorama left it.
    expected.replace(expected.find("Landing"), 7, "Study");
    EXPECT_EQ(SavedView(), expected);
}

TEST_F(CameraFunctions, SaveWarpStateTakesSevenArgumentsOrNone)
{
    // The script owns what new makes, so one quaternion and one vector serve every case.
    ASSERT_EQ(RunLua("Q = Quaternion3D:new() V = Vector3D:new(1, 2, 3) return 0"), "0");
    // Only the first row stores anything. The others have one, six and eight arguments, or a
    // vector where the quaternion belongs, and all of them raise.
    Check({
        {"return SaveWarpState('Lvl\\\\a.lvl', 'A', 'B', 'C', Q, V, 0.5)", "0"},
        {"return SaveWarpState(1)", "error: error in function 'SaveWarpState'."},
        {"return SaveWarpState('a', 'b', 'c', 'd', Q, V)", "error: error in function 'SaveWarpState'."},
        {"return SaveWarpState('a', 'b', 'c', 'd', V, V, 1)", "error: error in function 'SaveWarpState'."},
        {"return SaveWarpState('a', 'b', 'c', 'd', Q, V, 1, 2)", "error: error in function 'SaveWarpState'."},
    });
    // The values are those of the accepted row, so the refused calls changed no global. The four
    // backslashes in the C++ text are two in Lua and one in the stored name.
    EXPECT_EQ(SavedView(), "Lvl\\a.lvl A B C 0 0 0 1 1 2 3 0.5 ");
    // Nil texts clear their globals; a nil orientation and position are the identity and origin.
    EXPECT_EQ(RunLua("return SaveWarpState(nil, 'A', nil, 'C', nil, nil, 2)"), "0");
    EXPECT_EQ(SavedView(), "nil A nil C 0 0 0 1 0 0 0 2 ");
    EXPECT_EQ(RunLua("Q:delete() V:delete() return 0"), "0");
}

// Restoring only queues work. Command 4 carries the level file and command 5 the level, decor and
// scene, with a fourth text left empty. Without a saved level file the answer is -1 and the queue
// stays empty.
TEST_F(CameraFunctions, RestaureWarpStateQueuesTheSavedLevelAndItsSelection)
{
    EXPECT_EQ(RunLua("return RestaureWarpState()"), "-1");
    EXPECT_EQ(Commands(), Strings{});
    LoadManor();
    Enter("Landing");
    ASSERT_EQ(RunLua("return SaveWarpState()"), "0");
    EXPECT_EQ(RunLua("return RestaureWarpState()"), "0");
    EXPECT_EQ(Commands(), (Strings{"4 [Lvl\\manor.lvl]", "5 [Manor] [Hall] [Landing] []"}));
}

// Numbers pass as texts, as they do in Lua's own string conversion, so 12 becomes a file name and
// 3 a scene. A nil scene drops only the selection, while a nil or a table as the level file
// refuses the whole call.
TEST_F(CameraFunctions, RestaureWarpStateSelectsOnlyWhenTheThreeNamesAreTexts)
{
    struct RestoreCase {
        const char* globals;
        const char* result;
        Strings commands;
    };
    const std::vector<RestoreCase> cases = {
        {"CurLevelFile = 'Lvl\\\\b.lvl' CurLevel = 'B' CurDecor = 'D' CurScene = nil", "0", {"4 [Lvl\\b.lvl]"}},
        {"CurLevelFile = 12 CurLevel = 'B' CurDecor = 'D' CurScene = 3", "0", {"4 [12]", "5 [B] [D] [3] []"}},
        {"CurLevelFile = {} CurLevel = 'B' CurDecor = 'D' CurScene = 'S'", "-1", {}},
        {"CurLevelFile = nil CurLevel = 'B' CurDecor = 'D' CurScene = 'S'", "-1", {}},
    };
    for (const RestoreCase& c : cases) {
        // The queue keeps growing over the rows, so each row compares only the commands added
        // after this count.
        const std::size_t before = core->GetCommands().size();
        EXPECT_EQ(RunLua(std::string(c.globals) + " return RestaureWarpState()"), c.result) << c.globals;
        const Strings all = Commands();
        EXPECT_EQ(Strings(all.begin() + std::ptrdiff_t(before), all.end()), c.commands) << c.globals;
    }
    EXPECT_EQ(RunLua("return RestaureWarpState(1)"), "error: error in function 'RestaureWarpState'.");
}

// The core runs the body outside any protected call, where a lookup that raises would end
// the process: the globals are read raw.
TEST_F(CameraFunctions, RestaureWarpStateReadsTheGlobalsRaw)
{
    // From here on any ordinary read of an undefined global raises. A raw read passes the
    // metatable by and simply finds nil.
    ASSERT_EQ(Host().ExecuteString("setmetatable(_G, {__index = function() error('no such global') end})"), 0);
    EXPECT_EQ(CScriptFunction::RestaureWarpState(), -1);
    // The chunk only assigns, so the raising lookup is not triggered. CurDecor stays undefined,
    // and therefore only the level command is queued.
    ASSERT_EQ(Host().ExecuteString("CurLevelFile = 'Lvl\\\\b.lvl' CurLevel = 'B'"), 0);
    EXPECT_EQ(CScriptFunction::RestaureWarpState(), 0);
    EXPECT_EQ(Commands(), Strings{"4 [Lvl\\b.lvl]"});
}

TEST_F(CameraFunctions, RestaureOrientationGivesTheSavedViewToTheNextFrame)
{
    EXPECT_EQ(RunLua("return RestaureOrientation()"), "0");
    EXPECT_EQ(TakeLog(), "Bad scene ptr : resaureorientation\n");
    LoadManor();
    Enter("Landing");
    // The values saved here differ from the camera's own, so the pending camera below can only
    // have got them from the globals.
    ASSERT_EQ(RunLua("local q, v = Quaternion3D:new(), Vector3D:new(4, 5, 6) q.y = 0.6 q.w = 0.8 "
                     "local r = SaveWarpState('Lvl\\\\manor.lvl', 'Manor', 'Hall', 'Landing', q, v, 1.3264503) "
                     "q:delete() v:delete() return r"),
              "0");
    // Saving alone asks nothing of the camera. Only RestaureOrientation makes one pending.
    EXPECT_FALSE(core->GetPendingCamera().pending);
    EXPECT_EQ(RunLua("return RestaureOrientation()"), "0");
    const CCore::CPendingCamera& camera = core->GetPendingCamera();
    ASSERT_TRUE(camera.pending);
    EXPECT_EQ(camera.rotation.x, 0.0f);
    EXPECT_EQ(camera.rotation.y, 0.6f);
    EXPECT_EQ(camera.rotation.z, 0.0f);
    EXPECT_EQ(camera.rotation.w, 0.8f);
    EXPECT_EQ(camera.position.x, 4.0f);
    EXPECT_EQ(camera.position.y, 5.0f);
    EXPECT_EQ(camera.position.z, 6.0f);
    EXPECT_EQ(camera.fieldOfView, 1.3264503f);
    EXPECT_EQ(TakeLog(), "");
}

TEST_F(CameraFunctions, RestaureOrientationReadsMissingNumbersAsZero)
{
    LoadManor();
    Enter("Landing");
    // A text that is not a number and a nil both read as 0, as do the globals never set, and the
    // camera becomes pending all the same.
    EXPECT_EQ(RunLua("CurViewQuaternion3 = 'x' CurViewTranslation1 = 2 CurViewFOV = nil return RestaureOrientation()"),
              "0");
    const CCore::CPendingCamera& camera = core->GetPendingCamera();
    ASSERT_TRUE(camera.pending);
    EXPECT_EQ(camera.rotation.w, 0.0f);
    EXPECT_EQ(camera.position.y, 2.0f);
    EXPECT_EQ(camera.fieldOfView, 0.0f);
}

TEST_F(CameraFunctions, RestaureOrientationDoesNothingInAFixedViewScene)
{
    LoadManor();
    Enter("Study");
    EXPECT_EQ(RunLua("CurViewQuaternion3 = 1 return RestaureOrientation()"), "0");
    EXPECT_FALSE(core->GetPendingCamera().pending);
    EXPECT_EQ(TakeLog(), "");
}

// The core runs the same bodies through its slots, which the program fills.
TEST_F(CameraFunctions, TheProgramGivesTheCoreTheWarpStateBodies)
{
    CCoreServices& services = CCoreServices::Get();
    RegisterWarpStateServices(services);
    LoadManor();
    Enter("Landing");
    // Called straight through the slot without any Lua call around it. The result is then read
    // back through a script global.
    services.saveWarpState();
    EXPECT_EQ(RunLua("return CurScene"), "Landing");
    services.restaureWarpState();
    EXPECT_EQ(Commands(), (Strings{"4 [Lvl\\manor.lvl]", "5 [Manor] [Hall] [Landing] []"}));
    services.restaureOrientation();
    EXPECT_TRUE(core->GetPendingCamera().pending);
}

//-- The mouse and the centre view

TEST_F(CameraFunctions, SetMousePosWritesTheEnginesMouseUnclamped)
{
    Check({
        {"return SetMousePos(-5, 5000)", "0"},
        {"return SetMousePos(1)", "error: error in function 'SetMousePos'."},
    });
    // Read from the mouse block directly and without sampling, since the call writes the block
    // itself and keeps values beyond the screen.
    EXPECT_EQ(g_mouse.x, -5);
    EXPECT_EQ(g_mouse.y, 5000);
}

TEST_F(CameraFunctions, CenterViewNeedsTheConfigurationsConsent)
{
    // The rest rests on the default configuration refusing the centre view. With that the request
    // is dropped without an error.
    ASSERT_FALSE(core->IsCenteredViewAllowed());
    EXPECT_EQ(RunLua("CenterView(1) return 0"), "0");
    EXPECT_FALSE(core->IsCenteredView());
    EXPECT_EQ(RunLua("return CenterView()"), "error: error in function 'CenterView'.");
}

// A core created over a configuration with bScreenResolution and bCenterMouse set.
class ConfiguredCamera : public CameraFunctions {
protected:
    // Replaces the core that the fixture made with one built over the given settings. Both
    // settings are written before Create, and core, gameCore and ui are pointed at the new objects
    // so that the inherited helpers work on them.
    void Recreate(const char* resolution, const char* centerMouse)
    {
        Set("bScreenResolution", resolution);
        Set("bCenterMouse", centerMouse);
        gameCore = new ScriptTestCore(ProgramFolder());
        CCore::SetInstance(gameCore);
        core = gameCore;
        ui = new ScriptTestInterface;
        CCoreCreateInfo info = MakeInfo(ui);
        ASSERT_TRUE(core->Create(&info)) << TakeLog();
    }
};

TEST_F(ConfiguredCamera, CenterMouseTakesHalfTheScreen)
{
    struct ScreenCase {
        const char* resolution;
        LONG x, y;
    };
    // Setting 2 gives a screen of 1024 by 768 and setting 1 one of 800 by 600, so the middles are
    // 512, 384 and 400, 300.
    for (const ScreenCase& c : {ScreenCase{"2", 512, 384}, ScreenCase{"1", 400, 300}}) {
        Recreate(c.resolution, "0");
        // The mouse starts away from either middle, so the position found afterwards must come
        // from CenterMouse.
        g_mouse.x = 3;
        g_mouse.y = 4;
        CFrameInput::Get().Sample();
        EXPECT_EQ(RunLua("return CenterMouse()"), "0") << c.resolution;
        EXPECT_EQ(g_mouse.x, c.x) << c.resolution;
        EXPECT_EQ(g_mouse.y, c.y) << c.resolution;
    }
    EXPECT_EQ(RunLua("return CenterMouse(1)"), "error: error in function 'CenterMouse'.");
}

TEST_F(ConfiguredCamera, CenterViewTakesOnlyOne)
{
    // The second setting is the consent that the default configuration lacks. With it 1 switches
    // the centre view on and 0 switches it off, while 2 does not switch it on.
    Recreate("1", "1");
    Check({
        {"CenterView(2) return 0", "0"},
    });
    EXPECT_FALSE(core->IsCenteredView());
    EXPECT_EQ(RunLua("CenterView(1) return 0"), "0");
    EXPECT_TRUE(core->IsCenteredView());
    EXPECT_EQ(RunLua("CenterView(0) return 0"), "0");
    EXPECT_FALSE(core->IsCenteredView());
}

} // namespace
