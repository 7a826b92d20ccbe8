// The panorama's camera control: turning with the mouse at the screen edges or by mouse look,
// the cursors of the nine screen regions, the smooth turn to a view, and the effects scripts
// start and stop (shake, roll, space movement, mouse delay). The state is class-wide, since
// only the current scene's panorama is updated.

#include "items/WarpItem.h"

#include "core/Core.h"
#include "core/FrameInput.h"
#include "foundation/DebugLog.h"
#include "foundation/Matrix3.h"

#include <algorithm>
#include <cmath>

std::array<float, 4> CWarpItem::s_savedDeadScreen{};
int CWarpItem::s_warpLocks = 0;
std::array<float, 2> CWarpItem::s_viewCentre{0.5f, 0.5f};
float CWarpItem::s_speed = 1.0f;
float CWarpItem::s_mouseVelocity = 2.0f;
// Already in the stored unit: 1000 is what SetSmoothViewTime(6000) would leave.
std::int32_t CWarpItem::s_smoothViewTime = 1000;
bool CWarpItem::s_cameraLocked = false;
bool CWarpItem::s_mouseLook = false;
CWarpItem::Sway CWarpItem::s_shake;
CWarpItem::Sway CWarpItem::s_roll;
float CWarpItem::s_rollValue = 0.0f;
bool CWarpItem::s_spaceMovement = false;
std::int32_t CWarpItem::s_spaceDivisor = 1;
bool CWarpItem::s_mouseFilterActive = false;
CInputRecorder CWarpItem::s_mouseFilter;

namespace {

constexpr float Pi = 3.1415927f;
constexpr float OneOver180 = 0.0055555557f;
// Slightly above pi / 2, as the ease has always used.
constexpr float EaseQuarter = 1.5707985f;
constexpr float PitchLimit = 90.0f;
constexpr std::size_t CentreCursor = 8;

constexpr C3DVector AxisX{1.0f, 0.0f, 0.0f};
constexpr C3DVector AxisY{0.0f, 1.0f, 0.0f};
constexpr C3DVector AxisZ{0.0f, 0.0f, 1.0f};

// The angle is in radians.
CQuaternion AxisAngle(const C3DVector& axis, float angle) { return CQuaternion(CMatrix3(axis, angle)); }

// The node's own axis as the root sees it.
C3DVector AxisInRoot(CTransform& node, const C3DVector& axis)
{
    C3DVector out;
    CMatrix3(node.GetRotation(CTransform::Root)).TransformVector(out, axis);
    return out;
}

} // namespace

//-- Setters

void CWarpItem::LockWarp()
{
    // A lock over a lock would save the whole dead screen and lose the view's edges for good.
    if (s_warpLocks++ == 0)
        s_savedDeadScreen = s_cameraDeadScreen;
    // The dead area becomes the whole screen, so without mouse look UpdateTime finds the pointer
    // inside it and does not turn the view.
    s_cameraDeadScreen = {0.0f, 1.0f, 0.0f, 1.0f};
}

void CWarpItem::UnlockWarp()
{
    // Nested locks are counted: after two LockWarp calls the first unlock returns here and the
    // second restores the saved edges.
    if (s_warpLocks > 0 && --s_warpLocks > 0)
        return;
    s_cameraDeadScreen = s_savedDeadScreen;
}

void CWarpItem::SetPosPlayer(float x, float y)
{
    s_viewCentre = {x, y};
    s_camera.SetScreenCenter(float(s_screenWidth) * x, float(s_screenHeight) * y);
}

bool CWarpItem::SetSmoothViewTime(std::int32_t time)
{
    if (time <= 0) {
        DebugLog("Erreur( CWarpItem \\ SetSmoothViewTime ) : Time invalide( > 0 )  !\n");
        return false;
    }
    // The division is by whole numbers: 3000 is stored as 500, and 1 to 5 become 0, which makes
    // UpdateSmoothView finish the turn on its next step.
    s_smoothViewTime = time / 6;
    return true;
}

bool CWarpItem::SetFocale(float angle)
{
    // The angle comes in degrees and the projection takes radians: 90 becomes about 1.5708.
    s_camera.SetProjection(angle * Pi * OneOver180, s_screenWidth, s_screenHeight, s_screenWidth, s_screenHeight);
    return true;
}

void CWarpItem::StartShake(float amplitude, float period)
{
    // The period divides in UpdateShake, so zero, negative and NaN values are refused. A shake
    // already running keeps its own values.
    if (s_shake.active || !(period > 0.0f))
        return;
    s_shake = {true, false, amplitude, period};
}

void CWarpItem::StopShake()
{
    if (!s_shake.active)
        return;
    s_shake.active = false;
    s_viewCentre = {0.5f, 0.5f};
}

void CWarpItem::StartRool(float amplitude, float period)
{
    if (s_roll.active || !(period > 0.0f))
        return;
    s_roll = {true, false, amplitude, period};
    s_rollValue = 0.0f;
}

void CWarpItem::StopRool()
{
    if (!s_roll.active)
        return;
    s_roll.active = false;
    // Uses the current roll value, so it has to come before the reset to zero.
    s_targetView.Rotate(&s_targetView, AxisAngle(AxisZ, -s_rollValue));
    s_rollValue = 0.0f;
}

void CWarpItem::StartMouseDelay(std::uint32_t delay, bool echo)
{
    // A second start is ignored until StopMouseDelay, so the first delay and echo stay in force.
    if (s_mouseFilterActive)
        return;
    s_mouseFilterActive = true;
    s_mouseFilter.StartRecording(true, delay, echo);
}

void CWarpItem::StopMouseDelay()
{
    if (!s_mouseFilterActive)
        return;
    s_mouseFilterActive = false;
    s_mouseFilter.StopMouseDelay();
}

void CWarpItem::StartSpaceMovement(std::int32_t divisor)
{
    // The divisor scales the sway in UpdateSpaceMovement, so zero is refused.
    if (s_spaceMovement || divisor == 0)
        return;
    s_spaceMovement = true;
    s_spaceDivisor = divisor;
}

//-- Effect steps

void CWarpItem::UpdateShake(std::int32_t delta)
{
    if (!s_shake.active)
        return;
    // The centre covers one amplitude per period. With amplitude 0.1, period 500 and a delta of 50
    // it moves 0.01; going from 0.5 to 0.6 takes one period, and from 0.6 down to 0.4 takes two.
    const float rate = s_shake.amplitude / s_shake.period;
    float y = s_viewCentre[1];
    if (!s_shake.falling) {
        y += rate * float(delta);
        if (y > 0.5f + s_shake.amplitude) {
            y = 0.5f + s_shake.amplitude;
            s_shake.falling = true;
        }
        y = std::min(y, 1.0f);
    } else {
        y -= rate * float(delta);
        if (y < 0.5f - s_shake.amplitude) {
            y = 0.5f - s_shake.amplitude;
            s_shake.falling = false;
        }
        y = std::max(y, 0.0f);
    }
    // Stores the new height in s_viewCentre, where the next step reads it, and moves the camera's
    // screen centre with it.
    SetPosPlayer(s_viewCentre[0], y);
}

void CWarpItem::UpdateRool(std::int32_t delta)
{
    if (!s_roll.active)
        return;
    // Same swing as the shake, but around 0 and in radians: the value runs between -amplitude and
    // amplitude, and what overshoots an end is cut off before the direction changes.
    const float rate = s_roll.amplitude / s_roll.period;
    if (!s_roll.falling) {
        s_rollValue += rate * float(delta);
        if (s_rollValue > s_roll.amplitude) {
            s_rollValue = s_roll.amplitude;
            s_roll.falling = true;
        }
        return;
    }
    s_rollValue -= rate * float(delta);
    if (s_rollValue < -s_roll.amplitude) {
        s_rollValue = -s_roll.amplitude;
        s_roll.falling = false;
    }
}

void CWarpItem::UpdateMouseDelay(std::uint32_t now)
{
    if (s_mouseFilterActive)
        s_mouseFilter.Update(now);
}

void CWarpItem::UpdateSpaceMovement(std::uint32_t now)
{
    if (!s_spaceMovement)
        return;
    const float seconds = float(now) * 0.001f;
    // The divisor bounds each step's angle: with 100 it is at most 0.01 radian in full screen and
    // 0.0025 in a window.
    const float divisor = float(s_spaceDivisor) * (CCore::GetInstance()->IsFullScreen() ? 1.0f : 4.0f);
    s_targetView.Rotate(CTransform::Root, AxisAngle(AxisY, std::sin(seconds) / divisor));
    s_targetView.Rotate(&s_targetView, AxisAngle(AxisX, -std::cos(seconds) / divisor));
}

//-- The view

void CWarpItem::RollView()
{
    // Turns about the view's own Z axis, so the tilt follows wherever the view is looking.
    if (s_roll.active)
        s_targetView.Rotate(&s_targetView, AxisAngle(AxisZ, s_rollValue));
}

void CWarpItem::FollowView()
{
    CTransform& node = s_camera.GetTransform();
    // Each call closes half of the remaining angle, so a gap of 8 degrees becomes 4, then 2, then
    // 1. The camera thus trails s_targetView, which is the rotation the input changes.
    node.SetRotation(CTransform::Root,
                     Slerp(node.GetRotation(CTransform::Root), s_targetView.GetRotation(CTransform::Root), 0.5f));
}

void CWarpItem::LimitPitch()
{
    if (!CTransform::Root->IsWorldValid())
        CTransform::Root->UpdateWorld();
    if (!s_targetView.IsWorldValid())
        s_targetView.UpdateWorld();
    const C3DVector up = Normalize(AxisInRoot(s_targetView, AxisY));
    // The Y part of the unit up vector is the cosine of its tilt from the vertical. The clamp
    // keeps a rounding result such as 1.0000001 from making acos return NaN.
    const float angle = std::acos(std::clamp(up.y, -1.0f, 1.0f)) * 180.0f / Pi;
    if (!(angle > PitchLimit))
        return;
    const C3DVector forward = AxisInRoot(s_targetView, AxisZ);
    // Above 90 degrees the view would be upside down. The correction is the part past the limit,
    // signed by whether the view looks down or up: a tilt of 95 gives -5 or 5.
    const float excess = forward.y < 0.0f ? PitchLimit - angle : angle - PitchLimit;
    s_targetView.Rotate(&s_targetView, AxisAngle(AxisX, excess * Pi * OneOver180));
}

bool CWarpItem::CenterCameraOn(const CViewDescription& view, bool smooth)
{
    CTransform& node = s_camera.GetTransform();
    // Only records the turn, starting from where the camera points now, so a request made during
    // another turn continues from the current rotation. UpdateSmoothView does the turning.
    if (smooth) {
        m_smoothTarget = view;
        m_smoothStart = node.GetRotation(CTransform::Root);
        m_smoothProgress = 0.0f;
        SetSmoothViewRunning(true);
        return true;
    }
    s_targetView.SetRotation(CTransform::Root, view.rotation);
    s_targetView.SetPosition(CTransform::Root, view.position);
    // A view without a field of view keeps the camera's, so no zero focal reaches the picture.
    if (view.fieldOfView > 0.0f)
        s_camera.SetProjection(view.fieldOfView, -1, 0, 0, 0);
    // A factor of 1 puts the camera on the target at once, where FollowView would take several
    // steps.
    node.SetRotation(CTransform::Root,
                     Slerp(node.GetRotation(CTransform::Root), s_targetView.GetRotation(CTransform::Root), 1.0f));
    // Ends a smooth turn still running, which would otherwise overwrite this view on the next
    // update.
    SetSmoothViewRunning(false);
    return true;
}

void CWarpItem::UpdateSmoothView(std::int32_t delta)
{
    if (!IsSmoothViewRunning())
        return;
    CTransform& node = s_camera.GetTransform();
    // A stored time of 0 completes the turn now instead of dividing by it.
    m_smoothProgress = s_smoothViewTime > 0 ? m_smoothProgress + float(delta) / float(s_smoothViewTime) : 1.0f;
    // The cosine makes the turn start fast and slow down at the end: at progress 0.5 it gives
    // about 0.71, so 71 percent of the angle is done in half the time.
    if (m_smoothProgress < 1.0f) {
        const CQuaternion q =
            Slerp(m_smoothStart, m_smoothTarget.rotation, std::cos((1.0f - m_smoothProgress) * EaseQuarter));
        // Target and camera get the same rotation, so FollowView has no old target to pull the
        // camera back to.
        s_targetView.SetRotation(CTransform::Root, q);
        node.SetRotation(CTransform::Root, q);
    } else {
        SetSmoothViewRunning(false);
        if (GetScriptItem() != NoScript)
            Notify("SmoothView", 0, 1);
        // Progress can step past 1, for example from 0.98 to 1.03, so the end is set from the
        // target itself and not from the ease.
        s_targetView.SetRotation(CTransform::Root, m_smoothTarget.rotation);
        node.SetRotation(CTransform::Root, m_smoothTarget.rotation);
    }
    RollView();
}

// With a script attached, the script is told the cursor number and the core's cursor is left alone
// here. The region must be an index into m_cursors.
void CWarpItem::SelectCursor(std::size_t region)
{
    const std::int32_t cursor = m_cursors[region];
    if (GetScriptItem() == NoScript) {
        CCore::GetInstance()->SetCurCursor(cursor);
        return;
    }
    Notify("SetCursor", 0, std::uint32_t(cursor));
}

// Gives the two turn angles in radians, from the mouse's movement in mouse look and otherwise from
// how far the pointer is beyond the dead area.
void CWarpItem::ComputeTurn(float mx, float my, float speed, float& horizontal, float& vertical)
{
    if (s_mouseLook) {
        SelectCursor(CentreCursor);
        CFrameInput& input = CFrameInput::Get();
        // With the default velocity of 2, moving 100 pixels on a screen 1000 wide turns the view
        // by 0.2 radian, whatever the frame time.
        horizontal = s_screenWidth > 0 ? float(input.GetDx()) / float(s_screenWidth) * s_mouseVelocity : 0.0f;
        vertical = s_screenHeight > 0 ? float(input.GetDy()) / float(s_screenHeight) * s_mouseVelocity : 0.0f;
        // Done after the movement is read: the pointer goes back to the middle so that the screen
        // border cannot stop it.
        input.MoveMouse(s_screenWidth / 2, s_screenHeight / 2);
        return;
    }
    const auto& dead = s_cameraDeadScreen;
    const float left = dead[0], right = dead[1], top = dead[2], bottom = dead[3];
    // Regions run round the screen from the top-left corner, as the cursor numbers do.
    const int column = mx < left ? 0 : (mx > right ? 2 : 1);
    const int row = my < top ? 0 : (my > bottom ? 2 : 1);
    static constexpr std::size_t Regions[3][3] = {{0, 1, 2}, {7, CentreCursor, 3}, {6, 5, 4}};
    // Distance beyond the dead area's edge: negative at the left and top, positive at the right
    // and bottom, 0 in the middle band.
    const float offsetX = column == 0 ? mx - left : (column == 2 ? mx - right : 0.0f);
    const float offsetY = row == 0 ? my - top : (row == 2 ? my - bottom : 0.0f);
    SelectCursor(Regions[row][column]);
    // left and top are divisors below; LockWarp sets both to 0.
    if (speed == 0.0f || left == 0.0f || top == 0.0f) {
        horizontal = vertical = 0.0f;
        return;
    }
    // Speed grows evenly from the dead area to the screen's edge: with left at 0.1, a pointer at
    // 0.05 turns at half speed and at 0 at full speed. The right side shares this divisor, so it
    // matches when its margin is equal.
    horizontal = speed / left * offsetX;
    vertical = speed / top * offsetY;
}

void CWarpItem::UpdateTime(std::int32_t now)
{
    CItem::UpdateTime(now);
    const std::int32_t delta = GetDelta();
    // The effects step before the returns below, so they go on while the cursor is hidden, outside
    // the camera's area or the camera is locked.
    UpdateShake(delta);
    UpdateRool(delta);
    UpdateMouseDelay(std::uint32_t(now));
    UpdateSpaceMovement(std::uint32_t(now));
    UpdateSmoothView(delta);

    CCore& core = *CCore::GetInstance();
    if (!core.GetCursorState().IsShown()) {
        SelectCursor(CentreCursor);
        RollView();
        return;
    }
    const float width = float(core.GetScreenWidth());
    const float height = float(core.GetScreenHeight());
    const CFrameInput& input = CFrameInput::Get();
    const float mx = width > 0.0f ? float(input.GetX()) / width : 0.0f;
    const float my = height > 0.0f ? float(input.GetY()) / height : 0.0f;
    const auto& screen = s_cameraScreen;
    if (mx < screen[0] || mx > screen[1] || my < screen[2] || my > screen[3]) {
        RollView();
        return;
    }
    // At s_speed 1 this is a quarter turn per 1000 units of delta; a delta of 20 gives about 0.031
    // radian.
    const float speed = Pi * 0.5f * float(delta) * 0.001f * s_speed;
    const auto& dead = s_cameraDeadScreen;
    const bool inDead = dead[0] <= mx && mx <= dead[1] && dead[2] <= my && my <= dead[3];
    // Mouse look turns by movement and not by position, so the dead area does not stop it.
    if (inDead && !s_mouseLook) {
        if (s_cameraLocked)
            return;
        SelectCursor(CentreCursor);
        RollView();
        // The target no longer moves here, but the camera still has to close the gap left from the
        // last turn.
        FollowView();
        return;
    }
    if (s_cameraLocked)
        return;
    float horizontal = 0.0f;
    float vertical = 0.0f;
    ComputeTurn(mx, my, speed, horizontal, vertical);
    // Sideways turns go about the root's vertical axis and up or down about the view's own X axis,
    // so combining them does not tilt the horizon.
    s_targetView.Rotate(CTransform::Root, AxisAngle(AxisY, horizontal));
    s_targetView.Rotate(&s_targetView, AxisAngle(AxisX, -vertical));
    // Must precede RollView: rolling tilts the up axis, which LimitPitch would take for pitch.
    LimitPitch();
    RollView();
    FollowView();
}
