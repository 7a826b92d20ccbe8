/*
 * Drives CWarpItem frame by frame with a simulated mouse and clock, and checks where the view
 * turns, which cursor the script is asked for, and how the lock, smooth view, shake, roll and
 * mouse look change that. A test sets g_mouse, samples it through CFrameInput so that the item
 * sees it, then calls Update, which moves the clock and runs the item. Results are read from two
 * class-wide transforms, the target view and the camera that follows it, and from the posted
 * action notifications. This camera state outlives an item, so the fixture resets it before and
 * after a test.
 */
#include "items/WarpItem.h"
#include "core/FrameInput.h"

#include "display/input/Input.h"
#include "foundation/Matrix3.h"
#include "script/ScriptManager.h"

#include "PanoramaFixture.h"
#include "core/ItemFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr float Pi = 3.1415927f;

CQuaternion AxisAngle(const C3DVector& axis, float angle) { return CQuaternion(CMatrix3(axis, angle)); }

// The same rotation, whichever sign the quaternion carries.
bool SameRotation(const CQuaternion& a, const CQuaternion& b, float tolerance = 1e-4f)
{
    // For unit quaternions the dot product is the cosine of half the angle between them, and its
    // sign carries no meaning. A tolerance of 1e-4 lets about 0.028 radians through, well below
    // the 0.157 of one edge turn.
    return std::fabs(std::fabs(Dot(a, b)) - 1.0f) < tolerance;
}

// A 640 by 480 panorama over six small faces, with a scene script that receives its action
// notifications, and the class-wide camera state put back to the start-up settings.
class WarpCameraTest : public testing::Test, public ItemFolder {
public:
    WarpCameraTest()
    {
        // The faces belong to the class, not to the item, so those of an earlier test have to go
        // first.
        CWarpItem::ReleaseFaces();
        for (int k = 0; k < 6; ++k)
            Store(std::string("Warp\\c0") + FaceCodes[k] + "0000.tga", FlatTga(8, 8, FaceColors[std::size_t(k)]));
        Store("Scp\\Scene.scp", "SCENE = {}\n");
        handle = CScriptManager::NewHandle();
        EXPECT_TRUE(Scripts().CreateScript(nullptr, handle, "Scp\\Scene.scp"));
        // Create puts the six face codes in place of the zz, which gives the names stored above.
        EXPECT_TRUE(item.Create("pano", "Warp\\c0zz0000.tga", 0, 0, 640, 480));
        // Each argument equals the slot it fills, so a cursor number names its region: 0 to 7 run
        // clockwise from the top left corner, and 8 is the middle.
        item.SetCursorTable(8, 1, 5, 7, 3, 0, 2, 6, 4);
        item.SetScriptItem(handle);
        item.SetNotifyItem(true, handle);
        ResetCamera();
        g_mouse = MouseBlock{};
        CFrameInput::Get().Sample();
        TakeLog();
    }
    ~WarpCameraTest() override
    {
        ResetCamera();
        CWarpItem::ReleaseFaces();
    }

    static void ResetCamera()
    {
        CWarpItem::StopShake();
        CWarpItem::StopRool();
        CWarpItem::StopSpaceMovement();
        CWarpItem::StopMouseDelay();
        CWarpItem::SetSpeed(1.0f);
        CWarpItem::LockCamera(false);
        CWarpItem::SetCenteredView(false);
        // A sixth of this is kept, the 1000 ms that the smooth view test counts on.
        CWarpItem::SetSmoothViewTime(6000);
        CWarpItem::SetPosPlayer(0.5f, 0.5f);
        // Low and high edges in pairs, as fractions of the screen. On 640 by 480, 0.1 and 0.9 give
        // a dead screen from 64 to 576 across and from 48 to 432 down.
        const float screen[4] = {0.0f, 1.0f, 0.0f, 1.0f};
        const float dead[4] = {0.1f, 0.9f, 0.1f, 0.9f};
        CWarpItem::SetCameraScreen(screen);
        CWarpItem::SetCameraDeadScreen(dead);
        // The rotations are set after the stops, because StopRool itself turns the target view
        // back by the current roll.
        CWarpItem::GetTargetView().SetRotation(CTransform::Root, CQuaternion());
        CWarpItem::GetCamera().GetTransform().SetRotation(CTransform::Root, CQuaternion());
    }

    // An update with the mouse at the centre, then one 100 ms later with the mouse at (x, y).
    void TurnOnce(LONG x, LONG y)
    {
        // With the mouse in the middle this update leaves the view alone and only gives the item a
        // last time, so that the second one counts exactly its 100 ms.
        g_mouse.x = 320;
        g_mouse.y = 240;
        CFrameInput::Get().Sample();
        Update(1000);
        g_mouse.x = x;
        g_mouse.y = y;
        CFrameInput::Get().Sample();
        Update(100);
    }
    // An update delta milliseconds after the last one.
    void Update(std::int32_t delta)
    {
        // UpdateTime takes the running clock, not the step, and the item works out the difference
        // itself.
        now += delta;
        item.UpdateTime(now);
    }

    // The action notifications posted since the last call, delivered through the core's hook.
    std::vector<std::string> Actions()
    {
        Scripts().FlushNotifications();
        std::vector<std::string> taken;
        // The swap leaves the core's list empty, so no notification is seen twice.
        taken.swap(itemCore->actions);
        return taken;
    }
    std::string LastCursor()
    {
        // The newest SetCursor wins, and its number is the text after the last space. Taking the
        // list through Actions also drops the other notifications, so a test that needs those must
        // call Actions itself.
        std::string cursor = "none";
        for (const std::string& action : Actions())
            if (action.find("SetCursor") != std::string::npos)
                cursor = action.substr(action.rfind(' ') + 1);
        return cursor;
    }

    static CQuaternion View() { return CWarpItem::GetTargetView().GetRotation(CTransform::Root); }
    static CQuaternion CameraNode() { return CWarpItem::GetCamera().GetTransform().GetRotation(CTransform::Root); }

    std::uint32_t handle = 0;
    std::int32_t now = 1000;
    // As a member it is destroyed before the ItemFolder base, so the item core is still there when
    // it goes.
    CWarpItem item;
};

} // namespace

TEST_F(WarpCameraTest, TheMouseRegionGivesTheCursorAndTheTurn)
{
    // 100 ms at full deflection: a quarter turn a second.
    const float speed = Pi * 0.5f * 0.1f;
    struct Case {
        LONG x, y;
        const char* cursor;
        float horizontal, vertical;
    };
    const Case cases[] = {
        {0, 0, "0", -speed, -speed},
        {320, 0, "1", 0, -speed},
        {640, 0, "2", speed, -speed},
        {640, 240, "3", speed, 0},
        {640, 480, "4", speed, speed},
        {320, 480, "5", 0, speed},
        {0, 480, "6", -speed, speed},
        {0, 240, "7", -speed, 0},
        // Borders of the dead screen count as inside it.
        {64, 48, "8", 0, 0},
        {576, 432, "8", 0, 0},
        {320, 240, "8", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        // Turns add up in the class-wide view, so each case has to start again from no rotation.
        ResetCamera();
        TurnOnce(c.x, c.y);
        EXPECT_EQ(LastCursor(), c.cursor);
        // Screen y grows downwards, so the pitch takes the opposite sign: at y = 0 the vertical
        // turn is -0.157 and the pitch about x is +0.157.
        const CQuaternion expected = AxisAngle({0, 1, 0}, c.horizontal) * AxisAngle({1, 0, 0}, -c.vertical);
        EXPECT_TRUE(SameRotation(View(), expected));
        // The camera follows half way each frame.
        EXPECT_TRUE(SameRotation(CameraNode(), Slerp(CQuaternion(), View(), 0.5f)));
    }
}

TEST_F(WarpCameraTest, TheFirstUpdateDoesNotTurnAndAZeroDeadEdgeTurnsNothing)
{
    g_mouse.x = 0;
    g_mouse.y = 240;
    CFrameInput::Get().Sample();
    // The item has no earlier time to measure from, so the left edge gives its cursor but no turn.
    Update(0);
    EXPECT_TRUE(SameRotation(View(), CQuaternion()));
    EXPECT_EQ(LastCursor(), "7");

    // With the first edge at 0 the mouse on the right still gets cursor 3 while the view stays.
    // The run with 0.1 is the counter-check that the same mouse position does turn it, by an angle
    // outside the tolerance.
    for (const float dead : {0.0f, 0.1f}) {
        SCOPED_TRACE(dead);
        const float rectangle[4] = {dead, 0.9f, 0.1f, 0.9f};
        CWarpItem::SetCameraDeadScreen(rectangle);
        CWarpItem::GetTargetView().SetRotation(CTransform::Root, CQuaternion());
        g_mouse.x = 640;
        CFrameInput::Get().Sample();
        Update(100);
        EXPECT_EQ(LastCursor(), "3");
        EXPECT_EQ(SameRotation(View(), CQuaternion()), dead == 0.0f);
    }
}

TEST_F(WarpCameraTest, TheSmoothViewTimeIsASixthAndRefusesNothingPositive)
{
    struct Case {
        std::int32_t time;
        bool accepted;
        std::int32_t stored;
    };
    // The division drops the remainder: 7 gives 1 and 5 gives 0. The order of the rows matters,
    // since the refused times must leave the 1 that the 7 stored.
    const Case cases[] = {{6000, true, 1000}, {1, true, 0}, {5, true, 0}, {7, true, 1}, {0, false, 1}, {-6, false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        EXPECT_EQ(CWarpItem::SetSmoothViewTime(c.time), c.accepted);
        EXPECT_EQ(CWarpItem::GetSmoothViewTime(), c.stored);
        const bool logged =
            TakeLog().find("Erreur( CWarpItem \\ SetSmoothViewTime ) : Time invalide( > 0 )  !\n") != std::string::npos;
        EXPECT_EQ(logged, !c.accepted);
    }
}

TEST_F(WarpCameraTest, ASmoothViewEasesOverItsTimeAndTellsTheScriptAtTheEnd)
{
    CViewDescription view;
    view.rotation = AxisAngle({0, 1, 0}, 1.0f);
    view.fieldOfView = 1.0f;
    g_mouse.x = 320;
    g_mouse.y = 240;
    CFrameInput::Get().Sample();
    ASSERT_TRUE(item.CenterCameraOn(view, true));
    // The item's first update only sets its last time. The two updates of 500 ms after it then
    // fill the 1000 ms.
    Update(0);
    EXPECT_TRUE(item.IsSmoothViewRunning()) << "no progress without a delta";
    EXPECT_FLOAT_EQ(item.GetSmoothProgress(), 0.0f);
    Update(500);
    EXPECT_FLOAT_EQ(item.GetSmoothProgress(), 0.5f);
    // The easing is not linear: cos(0.5 * 1.5708) is about 0.707, so half the time does not bring
    // half of the 1 radian.
    const CQuaternion half = Slerp(CQuaternion(), view.rotation, std::cos(0.5f * 1.5707985f));
    EXPECT_TRUE(SameRotation(View(), half));
    // Drops what was posted so far, so the SmoothView line found below must come from the update
    // that completes the move.
    Actions();
    Update(500);
    EXPECT_FALSE(item.IsSmoothViewRunning());
    EXPECT_TRUE(SameRotation(View(), view.rotation));
    const auto actions = Actions();
    EXPECT_NE(std::find(actions.begin(), actions.end(), std::to_string(handle) + " 'pano' SmoothView 0 1"),
              actions.end());

    // A stored time of 0 completes at the next update, without a NaN.
    CWarpItem::SetSmoothViewTime(5);
    CViewDescription back;
    ASSERT_TRUE(item.CenterCameraOn(back, true));
    // 5 is stored as 0 and the step is 0 too, so a plain division of elapsed time by total time
    // would be 0 / 0.
    Update(0);
    EXPECT_FALSE(item.IsSmoothViewRunning());
    const CQuaternion q = View();
    EXPECT_FALSE(std::isnan(q.x) || std::isnan(q.y) || std::isnan(q.z) || std::isnan(q.w));
    EXPECT_TRUE(SameRotation(q, CQuaternion()));

    // The immediate form sets both nodes at once.
    ASSERT_TRUE(item.CenterCameraOn(view, false));
    // Read with no update in between, so the camera cannot have got there by following.
    EXPECT_TRUE(SameRotation(View(), view.rotation));
    EXPECT_TRUE(SameRotation(CameraNode(), view.rotation));
}

// A screen opened over another locks again: the view stays still until both are closed, then
// turns at its edges as before.
TEST_F(WarpCameraTest, LockWarpTwiceLeavesTheWholeScreenDeadAfterOneUnlockAndTheEdgesBackAfterTwo)
{
    const std::array<float, 4> start = CWarpItem::GetCameraDeadScreen();
    const std::array<float, 4> whole = {0.0f, 1.0f, 0.0f, 1.0f};
    CWarpItem::LockWarp();
    EXPECT_EQ(CWarpItem::GetCameraDeadScreen(), whole);
    CWarpItem::UnlockWarp();
    EXPECT_EQ(CWarpItem::GetCameraDeadScreen(), start);
    // The second lock must not save the rectangle again: it would save the whole screen, and the
    // last unlock would give that back instead of the start.
    CWarpItem::LockWarp();
    CWarpItem::LockWarp();
    CWarpItem::UnlockWarp();
    EXPECT_EQ(CWarpItem::GetCameraDeadScreen(), whole);
    // The corner lies on the border of the whole-screen rectangle, which counts as inside, so even
    // there the cursor is 8.
    TurnOnce(0, 0);
    EXPECT_EQ(LastCursor(), "8");
    EXPECT_TRUE(SameRotation(View(), CQuaternion()));
    CWarpItem::UnlockWarp();
    EXPECT_EQ(CWarpItem::GetCameraDeadScreen(), start);
    // An unlock without a lock gives the saved rectangle, as it always did.
    CWarpItem::UnlockWarp();
    EXPECT_EQ(CWarpItem::GetCameraDeadScreen(), start);
}

TEST_F(WarpCameraTest, TheLockFreezesViewAndCursorButAHiddenCursorStillAsksForTheCentre)
{
    struct Case {
        const char* what;
        LONG x;
        bool shown;
        const char* cursor;
    };
    // At x = 0 the region's own cursor would be 7, so the 8 of the last row comes from the hidden
    // state and not from the mouse position.
    const Case cases[] = {
        {"edge", 0, true, "none"},
        {"dead screen", 320, true, "none"},
        {"hidden cursor", 0, false, "8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetCamera();
        CWarpItem::LockCamera(true);
        itemCore->GetCursorState().SetShown(c.shown);
        // The camera starts 0.3 radians away from the view. One follow step would halve that, so
        // an unchanged node shows that the lock holds the camera as well.
        CWarpItem::GetCamera().GetTransform().SetRotation(CTransform::Root, AxisAngle({0, 1, 0}, 0.3f));
        TurnOnce(c.x, 240);
        EXPECT_EQ(LastCursor(), c.cursor);
        EXPECT_TRUE(SameRotation(View(), CQuaternion()));
        EXPECT_TRUE(SameRotation(CameraNode(), AxisAngle({0, 1, 0}, 0.3f)));
    }
    itemCore->GetCursorState().SetShown(true);
}

TEST_F(WarpCameraTest, ShakeAndRollSwayBetweenTheirAmplitudes)
{
    CWarpItem::StartShake(0.1f, 0.0f);
    CWarpItem::StartRool(0.2f, -1.0f);
    CWarpItem::UpdateShake(50);
    CWarpItem::UpdateRool(50);
    EXPECT_FLOAT_EQ(CWarpItem::GetViewCentre()[1], 0.5f) << "a period of 0 or less is ignored";
    EXPECT_FLOAT_EQ(CWarpItem::GetRollValue(), 0.0f);

    CWarpItem::StartShake(0.1f, 100.0f);
    CWarpItem::StartRool(0.2f, 100.0f);
    struct Step {
        std::int32_t delta;
        float centre, roll;
    };
    // Both values move evenly, by amplitude over period per millisecond, and drop what would pass
    // an end. The centre is at 0.55 after 50 ms; 60 more would give 0.61 but it stops at 0.6, and
    // the next 100 bring it to 0.5, not 0.49.
    const Step steps[] = {{0, 0.5f, 0.0f},   {50, 0.55f, 0.1f},  {60, 0.6f, 0.2f},
                          {100, 0.5f, 0.0f}, {150, 0.4f, -0.2f}, {50, 0.45f, -0.1f}};
    for (const Step& s : steps) {
        CWarpItem::UpdateShake(s.delta);
        CWarpItem::UpdateRool(s.delta);
        EXPECT_NEAR(CWarpItem::GetViewCentre()[1], s.centre, 1e-5f);
        EXPECT_NEAR(CWarpItem::GetRollValue(), s.roll, 1e-5f);
    }
    // The centre is a fraction of the height: 0.45 of 480 is 216.
    EXPECT_NEAR(CWarpItem::GetCamera().GetScreenCenterY(), 480.0f * 0.45f, 1e-3f);
    CWarpItem::StopShake();
    EXPECT_FLOAT_EQ(CWarpItem::GetViewCentre()[1], 0.5f);
    EXPECT_NEAR(CWarpItem::GetCamera().GetScreenCenterY(), 480.0f * 0.45f, 1e-3f) << "the picture stays";

    // Stopping the roll undoes one roll step of the view.
    CWarpItem::GetTargetView().SetRotation(CTransform::Root, CQuaternion());
    // The roll stands at -0.1 here, so undoing it turns the fresh view by +0.1 about z.
    CWarpItem::StopRool();
    EXPECT_TRUE(SameRotation(View(), AxisAngle({0, 0, 1}, 0.1f)));
    EXPECT_FLOAT_EQ(CWarpItem::GetRollValue(), 0.0f);

    g_mouse.x = 320;
    g_mouse.y = 240;
    CFrameInput::Get().Sample();
    // With the mouse in the middle and the roll stopped, the drift is the one thing left that
    // could turn the view. Update(0) gives the item its last time first, so the 100 ms after it
    // count.
    CWarpItem::StartSpaceMovement(0);
    Update(0);
    Update(100);
    EXPECT_TRUE(SameRotation(View(), AxisAngle({0, 0, 1}, 0.1f))) << "a divisor of 0 is ignored";
    CWarpItem::StartSpaceMovement(2);
    Update(100);
    EXPECT_FALSE(SameRotation(View(), AxisAngle({0, 0, 1}, 0.1f))) << "the drift turns the view";
}

TEST_F(WarpCameraTest, ThePitchStopsAtTheVerticalAfterLargeTurns)
{
    // Even at speed 1 a 400 ms frame at the edge is 36 degrees, so eight of them would run far
    // past the vertical if nothing stopped the pitch.
    CWarpItem::SetSpeed(3.0f);
    // The second pass starts from the limit the first one reached and swings through to the
    // opposite one.
    for (const LONG y : {0, 480}) {
        g_mouse.x = 320;
        g_mouse.y = y;
        CFrameInput::Get().Sample();
        for (int frame = 0; frame < 8; ++frame) {
            Update(400);
            C3DVector up;
            CMatrix3(View()).TransformVector(up, C3DVector{0, 1, 0});
            // The y of the turned up vector is the cosine of its tilt, so a view past the vertical
            // gives more than 90. The clamp keeps rounding just above 1 from making acos return
            // NaN.
            const float angle = std::acos(std::clamp(up.y, -1.0f, 1.0f)) * 180.0f / Pi;
            EXPECT_LE(angle, 90.01f) << "frame " << frame << " mouse y " << y;
        }
    }
}

TEST_F(WarpCameraTest, MouseLookTurnsByTheMovementAndPutsTheMouseBack)
{
    CWarpItem::SetCenteredView(true);
    g_mouse.x = 100;
    g_mouse.y = 100;
    CFrameInput::Get().Sample();
    Update(0);
    // 64 of 640 and 48 of 480 are each a tenth of the screen, and each turns the view by 0.2
    // radians. A negative dy, the mouse moving up, gives a positive pitch.
    g_mouse.dx = 64;
    g_mouse.dy = -48;
    CFrameInput::Get().Sample();
    Update(100);
    EXPECT_EQ(g_mouse.x, 320);
    EXPECT_EQ(g_mouse.y, 240);
    EXPECT_EQ(LastCursor(), "8");
    const CQuaternion expected = AxisAngle({0, 1, 0}, 0.2f) * AxisAngle({1, 0, 0}, 0.2f);
    EXPECT_TRUE(SameRotation(View(), expected));
}

TEST_F(WarpCameraTest, OutsideTheCameraScreenNothingButTheRollHappens)
{
    // Both mouse positions of TurnOnce have y = 240, which lies outside this empty rectangle.
    const float none[4] = {0, 0, 0, 0};
    CWarpItem::SetCameraScreen(none);
    CWarpItem::StartRool(0.2f, 100.0f);
    TurnOnce(0, 240);
    EXPECT_EQ(LastCursor(), "none");
    // The first update has no step and the second has 100 ms, a full period, so the roll reaches
    // 0.2. The camera node would be at half of that if it had followed.
    EXPECT_TRUE(SameRotation(View(), AxisAngle({0, 0, 1}, 0.2f)));
    EXPECT_TRUE(SameRotation(CameraNode(), CQuaternion()));
}
