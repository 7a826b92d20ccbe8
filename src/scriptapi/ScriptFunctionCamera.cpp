// The camera and panorama family: the panorama camera's class-wide settings, named views and
// cameras given by values, turning the view toward a sprite character, the current level,
// decor, scene and view saved into and restored from Lua globals, the centre-view switch and
// the engine's mouse position.

#include "scriptapi/ScriptFunction.h"

#include "core/Core.h"
#include "core/world/Scene.h"
#include "core/world/SpwItemBase.h"
#include "core/world/ViewDescription.h"
#include "core/world/WarpItemBase.h"
#include "core/FrameInput.h"
#include "core/world/WarpState.h"
#include "foundation/DebugLog.h"
#include "foundation/Transform.h"
#include "items/WarpItem.h"
#include "scriptapi/ScriptNumbers.h"

#include <array>

namespace {

// 76 degrees as the single-precision product pi * 76 * (1/180) rounds it: one step above the
// float nearest to 76 degrees in radians, which the saved views of the data were made with.
constexpr float Pi = 3.1415927f;
constexpr float OneOver180 = 0.0055555557f;
constexpr float CenteredFieldOfView = Pi * 76.0f * OneOver180;
static_assert(CenteredFieldOfView == 1.3264503f);

// Look-at rotations of the world take y pointing down as their up vector.
constexpr C3DVector LookUp{0.0f, -1.0f, 0.0f};

CScene* CurrentScene() { return CCore::GetInstance()->GetCurScenePtr(); }

// The rectangle as the panorama keeps it: left, right, top, bottom.
std::array<float, 4> PanoramaRectangle(float left, float top, float right, float bottom)
{
    return {left, right, top, bottom};
}

} // namespace

//-- Camera and panorama settings

void CScriptFunction::SetPosPlayer(ScriptNumber x, ScriptNumber y)
{
    if (FiniteNumbers("SetPosPlayer", {x, y}))
        CWarpItem::SetPosPlayer(x, y);
}

void CScriptFunction::SetSpeed(ScriptNumber speed)
{
    if (FiniteNumbers("SetSpeed", {speed}))
        CWarpItem::SetSpeed(speed);
}

void CScriptFunction::LockCamera(ScriptInteger flag)
{
    const CScene* scene = CurrentScene();
    if (!scene || !scene->GetViewItem())
        return;
    CWarpItem::LockCamera(flag != 0);
}

void CScriptFunction::LockWarp() { CWarpItem::LockWarp(); }

void CScriptFunction::UnlockWarp() { CWarpItem::UnlockWarp(); }

void CScriptFunction::SetCameraScreen(ScriptNumber left, ScriptNumber top, ScriptNumber right, ScriptNumber bottom)
{
    if (!FiniteNumbers("SetCameraScreen", {left, top, right, bottom}))
        return;
    const std::array<float, 4> rectangle = PanoramaRectangle(left, top, right, bottom);
    CWarpItem::SetCameraScreen(rectangle.data());
}

void CScriptFunction::SetCameraDeadScreen(ScriptNumber left, ScriptNumber top, ScriptNumber right, ScriptNumber bottom)
{
    if (!FiniteNumbers("SetCameraDeadScreen", {left, top, right, bottom}))
        return;
    const std::array<float, 4> rectangle = PanoramaRectangle(left, top, right, bottom);
    CWarpItem::SetCameraDeadScreen(rectangle.data());
}

ScriptInteger CScriptFunction::SetTimeSmoothView(ScriptInteger time)
{
    return CWarpItem::SetSmoothViewTime(time) ? 0 : -1;
}

void CScriptFunction::StartShake(ScriptNumber amplitude, ScriptNumber period)
{
    if (FiniteNumbers("StartShake", {amplitude, period}))
        CWarpItem::StartShake(amplitude, period);
}

void CScriptFunction::StopShake() { CWarpItem::StopShake(); }

void CScriptFunction::StartRool(ScriptNumber amplitude, ScriptNumber period)
{
    if (FiniteNumbers("StartRool", {amplitude, period}))
        CWarpItem::StartRool(amplitude, period);
}

void CScriptFunction::StopRool() { CWarpItem::StopRool(); }

void CScriptFunction::StartMouseDelay(ScriptInteger delay)
{
    CWarpItem::StartMouseDelay(static_cast<std::uint32_t>(delay), false);
}

void CScriptFunction::StopMouseDelay() { CWarpItem::StopMouseDelay(); }

void CScriptFunction::StartMouseEcho(ScriptInteger delay)
{
    CWarpItem::StartMouseDelay(static_cast<std::uint32_t>(delay), true);
}

// The echo is the delay filter with its echo on: one stop ends both.
void CScriptFunction::StopMouseEcho() { CWarpItem::StopMouseDelay(); }

void CScriptFunction::StartSpaceMovement(ScriptInteger divisor) { CWarpItem::StartSpaceMovement(divisor); }

void CScriptFunction::StopSpaceMovement() { CWarpItem::StopSpaceMovement(); }

void CScriptFunction::SetMouseVelocity(ScriptNumber velocity)
{
    if (FiniteNumbers("SetMouseVelocity", {velocity}))
        CWarpItem::SetMouseVelocity(velocity);
}

ScriptNumber CScriptFunction::GetMouseVelocity() { return CWarpItem::GetMouseVelocity(); }

void CScriptFunction::SetFocale(ScriptNumber angle)
{
    if (FiniteNumbers("SetFocale", {angle}))
        CWarpItem::SetFocale(angle);
}

//-- Views and cameras

ScriptInteger CScriptFunction::SetCameraView(ScriptText view, ScriptInteger smooth)
{
    if (!view)
        return -1;
    return CCore::GetInstance()->SetCameraView(view, smooth != 0) ? 0 : -1;
}

ScriptInteger CScriptFunction::SetCurCamera(CScript* script, ScriptNumber qx, ScriptNumber qy, ScriptNumber qz,
                                            ScriptNumber qw, ScriptNumber px, ScriptNumber py, ScriptNumber pz,
                                            ScriptNumber fieldOfView)
{
    if (!script)
        return -1;
    const CQuaternion rotation(qx, qy, qz, qw);
    if (!UsableRotation("SetCurCamera", rotation) || !FiniteNumbers("SetCurCamera", {px, py, pz, fieldOfView}))
        return -1;
    CCore::GetInstance()->SetCurCamera(rotation, C3DVector{px, py, pz}, fieldOfView);
    return 0;
}

ScriptInteger CScriptFunction::CenterCameraOn(ScriptText name)
{
    CScene* scene = CurrentScene();
    if (!scene)
        return -1;
    CItem* item = scene->FindItem(name);
    if (!item)
        return -1;
    auto* sprite = dynamic_cast<CSpwItemBase*>(item);
    auto* panorama = dynamic_cast<CWarpItemBase*>(scene->GetViewItem());
    if (!sprite || !panorama)
        return 0;
    CTransform target(sprite->GetTransform());
    CTransform camera(CWarpItem::GetCamera().GetTransform());
    const C3DVector from = camera.GetPosition(CTransform::Root);
    const C3DVector direction = target.GetPosition(CTransform::Root) - from;
    target.SetRotation(CTransform::Root, CQuaternion(direction, LookUp));
    CViewDescription view;
    view.rotation = target.GetRotation(CTransform::Root);
    view.position = from;
    view.fieldOfView = CenteredFieldOfView;
    panorama->CenterCameraOn(view, false);
    return 0;
}

ScriptInteger CScriptFunction::IsSmoothChangingView()
{
    CScene* scene = CurrentScene();
    if (!scene) {
        DebugLog("IsSmoothChangingView : bad scene ptr");
        return 0;
    }
    return scene->IsViewSettled() ? 0 : 1;
}

//-- Saving and restoring the view

ScriptInteger CScriptFunction::SaveWarpState() { return WarpState::Save(); }

ScriptInteger CScriptFunction::SaveWarpState(ScriptText levelFile, ScriptText level, ScriptText decor, ScriptText scene,
                                             const CQuaternion* rotation, const C3DVector* position,
                                             ScriptNumber fieldOfView)
{
    if ((rotation && !UsableRotation("SaveWarpState", *rotation)) ||
        (position && !FiniteVector("SaveWarpState", *position)) || !FiniteNumbers("SaveWarpState", {fieldOfView}))
        return -1;
    // A nil value stands for the identity and the origin, as a scene without view gives them.
    WarpState::SetGlobals(levelFile, level, decor, scene, rotation ? *rotation : CQuaternion(),
                          position ? *position : C3DVector(), fieldOfView);
    return 0;
}

ScriptInteger CScriptFunction::RestaureWarpState() { return WarpState::Restaure(); }

ScriptInteger CScriptFunction::RestaureOrientation() { return WarpState::RestaureOrientation(); }

//-- The mouse and the centre view

void CScriptFunction::CenterView(ScriptInteger flag) { CCore::GetInstance()->CenterView(flag == 1); }

ScriptInteger CScriptFunction::SetMousePos(ScriptInteger x, ScriptInteger y)
{
    CFrameInput::Get().MoveMouse(x, y);
    return 0;
}

ScriptInteger CScriptFunction::CenterMouse()
{
    CCore::GetInstance()->CenterMouse();
    return 0;
}
