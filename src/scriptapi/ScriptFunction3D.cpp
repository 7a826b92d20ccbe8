// The 3D family: the current scene's 3D items walked, turned and animated, the current
// fixed 3D view's click, hover point and nodes, and the vector maths of the scripts.
#include "scriptapi/ScriptFunction.h"

#include "core/Core.h"
#include "core/world/Scene.h"
#include "foundation/DebugLog.h"
#include "foundation/Quaternion.h"
#include "foundation/Transform.h"
#include "foundation/Vector.h"
#include "items/FixedView3DItem.h"
#include "items/Item3D.h"
#include "scriptapi/ScriptNumbers.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// The named item when it is a 3D item; otherwise its line, filled with the name.
C3DItem* Find3DItem(ScriptText name, const char* missing)
{
    // A nil name is searched and logged as empty text, so no null pointer reaches FindItem or the
    // %s of the line.
    const char* text = name ? name : "";
    // The cast turns both an unknown name and an item of another kind into null, so callers need
    // one test for the two.
    auto* item = dynamic_cast<C3DItem*>(CCore::GetInstance()->FindItem(text));
    // A null line means a quiet search: GetPosition3D and GetDummyPosition3D pass it because they
    // still have the view's nodes to try.
    if (!item && missing)
        DebugLog(missing, text);
    return item;
}

// The current scene's fixed 3D view, or null.
CFixedView3DItem* CurrentView()
{
    CScene* scene = CCore::GetInstance()->GetCurScenePtr();
    // A view of another kind, such as a panorama, also gives null here, so callers have a single
    // case for "no fixed 3D view".
    return scene ? dynamic_cast<CFixedView3DItem*>(scene->GetViewItem()) : nullptr;
}

// Writes no line when there is no view, no name or no node; GetPosition3D and GetDummyPosition3D
// log the failure themselves, and FrameExists takes it as an ordinary answer.
CTransform* ViewNode(ScriptText name)
{
    CFixedView3DItem* view = CurrentView();
    return view && name ? view->FindModelNode(name) : nullptr;
}

// A nil vector or quaternion reaches the body as null: the function's line, then false.
bool Given(const void* value, const char* function)
{
    if (value)
        return true;
    DebugLog("Erreur ( CScriptFunction \\ %s ) : argument nil", function);
    return false;
}

// A vector or quaternion the body can use: given, finite, and for a rotation of a length
// that normalises.
bool Usable(const C3DVector* value, const char* function)
{
    // The order matters: Given has to refuse a null before the right side dereferences the
    // pointer.
    return Given(value, function) && FiniteVector(function, *value);
}
bool Usable(const CQuaternion* value, const char* function)
{
    return Given(value, function) && UsableRotation(function, *value);
}

// The animation speeds a script may set, in frames a second: up to a hundred times the usual
// 30 either way, so that a step of an automaton passes through few states.
constexpr float MostAnimSpeed = 3000.0f;

// Building a std::string from a null pointer is undefined, so every optional text of a script goes
// through here and nil becomes empty text.
std::string Text(ScriptText text) { return text ? text : ""; }

// Shared by SetRotation3D and both forms of SetOrientation3D. Each of these lines is used as a
// format with the item's name as its one argument, so it must keep exactly one %s.
constexpr const char* MissingSetRotation = "Erreur ( CScriptFunction \\ SetRotation3D ) : l'item %s est introuvable";
constexpr const char* MissingGoto = "Erreur ( CScriptFunction \\ GotoPosition3D ) : l'item %s est introuvable";
constexpr const char* MissingPlay = "Erreur ( CScriptFunction \\ PlayAnim3DItem ) : l'item %s est introuvable";
constexpr const char* MissingBehavior = "Erreur ( CScriptFunction \\ SetAnimBahavior3D ) : l'item %s est introuvable";

// The path over the item's view's ground, the behaviour and the notification of both forms.
void Goto(C3DItem& item, const C3DVector& target, const CQuaternion* finalRotation, ScriptText ground,
          ScriptText behavior, ScriptText notification)
{
    // The ground comes from the item's own view, not from CurrentView, and the path starts where
    // the item stands now. An item without a view gets an empty path, and its behaviour and
    // notification are still set.
    CFixedView3DItem* view = item.GetView();
    const CFixedViewPath path =
        view ? view->FindGroundPath(Text(ground), item.GetPosition3D(), target) : CFixedViewPath{};
    // Null means that the script asked for no final rotation; the longer GotoPosition3D has
    // already refused a nil one, so only the shorter form comes here with null.
    if (finalRotation)
        item.SetPath(path, *finalRotation);
    else
        item.SetPath(path);
    item.SetAnimBehavior(Text(behavior));
    item.SetInterpolationNotify(Text(notification));
}

} // namespace

void CScriptFunction::MoveCharacter(ScriptText, ScriptText) {}

// Gives 0 when an argument is refused, which a script cannot tell from two equal points; only the
// log shows the difference.
ScriptNumber CScriptFunction::Distance(const C3DVector* a, const C3DVector* b)
{
    if (!Usable(a, "Distance") || !Usable(b, "Distance"))
        return 0.0f;
    return (*a - *b).Length();
}

// The angle from a to b in radians, between -pi and pi, with n choosing the side that counts as
// positive. For a = (1,0,0), b = (0,1,0) and n = (0,0,1), Cross(ua, n) is (0,-1,0), its dot
// product with ub is -1, and the result is -pi/2; with b = (0,-1,0) it is +pi/2.
ScriptNumber CScriptFunction::SignedAngle(const C3DVector* a, const C3DVector* b, const C3DVector* n)
{
    if (!Usable(a, "SignedAngle") || !Usable(b, "SignedAngle") || !Usable(n, "SignedAngle"))
        return 0.0f;
    // The limit is on squared length, so a vector of length 0.01 or less counts as having no
    // direction and the angle is 0. This also keeps a zero vector away from Normalize.
    if (a->LengthSquared() <= 0.0001f || b->LengthSquared() <= 0.0001f)
        return 0.0f;
    const C3DVector ua = Normalize(*a);
    const C3DVector ub = Normalize(*b);
    // Rounding can take the dot product of two unit vectors slightly past 1 or -1, where acos
    // would return NaN.
    const float c = std::clamp(Dot(ua, ub), -1.0f, 1.0f);
    // Only the sign is read, so n need not be of unit length. A product of exactly 0 takes the
    // negative side: exactly opposite vectors give -pi.
    const float sign = Dot(ub, Cross(ua, *n)) > 0.0f ? 1.0f : -1.0f;
    return std::acos(c) * sign;
}

C3DVector CScriptFunction::Transform(const CQuaternion* q, const C3DVector* v)
{
    if (!Usable(q, "Transform") || !Usable(v, "Transform"))
        return {};
    return RotateVector(*q, *v);
}

// The order of the arguments counts, since swapping them reverses the result, and the length is
// kept as it comes: (2,0,0) and (0,3,0) give (0,0,6).
C3DVector CScriptFunction::CrossProduct(const C3DVector* a, const C3DVector* b)
{
    if (!Usable(a, "CrossProduct") || !Usable(b, "CrossProduct"))
        return {};
    return Cross(*a, *b);
}

// Without a fixed 3D view the answer is the origin, with no line in the log, so a script cannot
// tell it from a click at that point.
C3DVector CScriptFunction::GetClic3D()
{
    CFixedView3DItem* view = CurrentView();
    return view ? view->GetClickPoint() : C3DVector();
}

C3DVector CScriptFunction::GetRay3D()
{
    CFixedView3DItem* view = CurrentView();
    return view ? view->GetHoverPoint() : C3DVector();
}

// Items are searched before the view's nodes, so a 3D item hides a node of the same name. The
// error line is written only once both searches have failed.
C3DVector CScriptFunction::GetPosition3D(ScriptText name)
{
    if (C3DItem* item = Find3DItem(name, nullptr))
        return item->GetPosition3D();
    // The node's position is asked for relative to the root, not to its parent node.
    if (CTransform* node = ViewNode(name))
        return node->GetPosition(CTransform::Root);
    DebugLog("Erreur ( CScriptFunction \\ GetPosition3D ) : %s est introuvable", name ? name : "");
    return {};
}

// Returns a rotation, whatever the name suggests, with the same search order as GetPosition3D: the
// item first, then the node, and the identity when neither exists.
CQuaternion CScriptFunction::GetDummyPosition3D(ScriptText name)
{
    if (C3DItem* item = Find3DItem(name, nullptr))
        return item->GetRotation();
    if (CTransform* node = ViewNode(name))
        return node->GetRotation(CTransform::Root);
    DebugLog("Erreur ( CScriptFunction \\ GetDummyPosition3D ) : %s est introuvable", name ? name : "");
    return {};
}

ScriptNumber CScriptFunction::GetAngle3D(ScriptText name, const C3DVector* target)
{
    C3DItem* item = Find3DItem(name, "Erreur ( CScriptFunction \\ GetAngle3D ) : l'item %s est introuvable");
    // The item is tested first, so a missing item logs its own line and the target is then not
    // examined. The other functions taking an item and a value keep this order.
    if (!item || !Usable(target, "GetAngle3D"))
        return 0.0f;
    return item->GetAngle(*target);
}

void CScriptFunction::Set3DPosition(ScriptText name, const C3DVector* position)
{
    C3DItem* item = Find3DItem(name, "Erreur ( CScriptFunction \\ Set3DPosition ) : l'item %s est introuvable");
    if (item && Usable(position, "Set3DPosition"))
        item->SetPosition3D(*position, true);
}

void CScriptFunction::SetRotation3D(ScriptText name, const CQuaternion* rotation)
{
    C3DItem* item = Find3DItem(name, MissingSetRotation);
    if (item && Usable(rotation, "SetRotation3D"))
        item->SetRotation(*rotation);
}

void CScriptFunction::SetOrientation3D(ScriptText name, const CQuaternion* rotation)
{
    C3DItem* item = Find3DItem(name, MissingSetRotation);
    if (item && Usable(rotation, "SetOrientation3D"))
        item->SetOrientation(*rotation);
}

// Overload resolution on the pointer type selects the vector form of Usable here, so the direction
// is not put through the rotation check of the quaternion form.
void CScriptFunction::SetOrientation3D(ScriptText name, const C3DVector* direction)
{
    C3DItem* item = Find3DItem(name, MissingSetRotation);
    if (item && Usable(direction, "SetOrientation3D"))
        item->SetOrientation(*direction);
}

void CScriptFunction::GotoPosition3D(ScriptText name, const C3DVector* target, ScriptText ground, ScriptText behavior,
                                     ScriptText notification)
{
    C3DItem* item = Find3DItem(name, MissingGoto);
    if (item && Usable(target, "GotoPosition3D"))
        Goto(*item, *target, nullptr, ground, behavior, notification);
}

// In this form the final rotation is required: a nil one cancels the whole walk instead of falling
// back to the shorter form, and the item keeps its path, behaviour and notification.
void CScriptFunction::GotoPosition3D(ScriptText name, const C3DVector* target, const CQuaternion* finalRotation,
                                     ScriptText ground, ScriptText behavior, ScriptText notification)
{
    C3DItem* item = Find3DItem(name, MissingGoto);
    if (item && Usable(target, "GotoPosition3D") && Usable(finalRotation, "GotoPosition3D"))
        Goto(*item, *target, finalRotation, ground, behavior, notification);
}

// The number is taken from the script but has no effect here; AddAnim3D is the one that hands its
// time to the item.
void CScriptFunction::PlayAnim3DItem(ScriptText name, ScriptText animation, ScriptNumber)
{
    if (C3DItem* item = Find3DItem(name, MissingPlay))
        item->PlayAnim(Text(animation));
}

void CScriptFunction::AddAnim3D(ScriptText name, ScriptText animation, ScriptNumber time)
{
    C3DItem* item = Find3DItem(name, MissingPlay);
    if (item && FiniteNumbers("AddAnim3D", {time}))
        item->AddAnim(Text(animation), time);
}

void CScriptFunction::StopAnim3DItem(ScriptText name)
{
    if (C3DItem* item = Find3DItem(name, "Erreur ( CScriptFunction \\ StopAnim3DItem ) : l'item %s est introuvable"))
        item->StopAnim();
}

void CScriptFunction::SetAnim3DItemSpeed(ScriptText name, ScriptNumber speed)
{
    C3DItem* item = Find3DItem(name, "Erreur ( CScriptFunction \\ SetAnim3DItemSpeed ) : l'item %s est introuvable");
    // The finite check must come before the clamp, because std::clamp lets NaN through. Speeds
    // beyond the limit are cut, not refused: 5000 becomes 3000 and -5000 becomes -3000.
    if (item && FiniteNumbers("SetAnim3DItemSpeed", {speed}))
        item->SetSpeed(std::clamp(speed, -MostAnimSpeed, MostAnimSpeed));
}

// A missing item gives 0, the same value as an animation whose speed is 0.
ScriptNumber CScriptFunction::GetAnimSpeed3D(ScriptText name)
{
    C3DItem* item = Find3DItem(name, "Erreur ( CScriptFunction \\ GetAnimSpeed3D ) : l'item %s est introuvable");
    return item ? item->GetSpeed() : 0.0f;
}

// The flag says whether the animation plays, not whether it pauses: true lets it run and false
// holds it.
void CScriptFunction::PauseAnim3DItem(ScriptText name, ScriptTruth playing)
{
    if (C3DItem* item = Find3DItem(name, "Erreur ( CScriptFunction \\ PauseAnim3DItem ) : l'item %s est introuvable"))
        item->SetPlaying(playing);
}

void CScriptFunction::PlayEvent3DItem(ScriptText name, ScriptText event)
{
    if (C3DItem* item = Find3DItem(name, "Erreur ( CScriptFunction \\ PlayEvent3DItem ) : l'item %s est introuvable"))
        item->SetAnimEvent(Text(event));
}

void CScriptFunction::SetAnimBahavior3D(ScriptText name, ScriptText behavior)
{
    if (C3DItem* item = Find3DItem(name, MissingBehavior))
        item->SetAnimBehavior(Text(behavior));
}

ScriptString CScriptFunction::GetAnim3D(ScriptText name)
{
    C3DItem* item = Find3DItem(name, "Erreur ( CScriptFunction \\ GetAnim3D ) : l'item %s est introuvable");
    return item ? item->GetAnim() : "";
}

ScriptString CScriptFunction::GetAnimBehavior3D(ScriptText name)
{
    C3DItem* item = Find3DItem(name, MissingBehavior);
    return item ? item->GetBehavior() : "";
}

void CScriptFunction::ClearPath3D(ScriptText name)
{
    if (C3DItem* item = Find3DItem(name, "Erreur ( CScriptFunction \\ ClearPath3D ) : l'item %s est introuvable"))
        item->ClearPath();
}

// False has three sources: a missing item, a distance that is not finite, or the item's own
// refusal. The position itself is not returned; a script reads it through NextPathPosition3D.
ScriptTruth CScriptFunction::ComputeNextPathPosition3D(ScriptText name, ScriptNumber distance)
{
    C3DItem* item =
        Find3DItem(name, "Erreur ( CScriptFunction \\ ComputeNextPathPosition3D ) : l'item %s est introuvable");
    return item && FiniteNumbers("ComputeNextPathPosition3D", {distance}) && item->ComputePathNextPosition(distance);
}

C3DVector CScriptFunction::NextPathPosition3D(ScriptText name)
{
    C3DItem* item = Find3DItem(name, "Erreur ( CScriptFunction \\ NextPathPosition3D ) : l'item %s est introuvable");
    return item ? item->GetPathNextPosition() : C3DVector();
}

C3DVector CScriptFunction::GetPathEndPosition3D(ScriptText name)
{
    C3DItem* item = Find3DItem(name, "Erreur ( CScriptFunction \\ GetPathEndPosition3D ) : l'item %s est introuvable");
    return item ? item->GetPathEndPosition() : C3DVector();
}

void CScriptFunction::SteerTowardsPosition3D(ScriptText name, const C3DVector* target, ScriptNumber t)
{
    C3DItem* item =
        Find3DItem(name, "Erreur ( CScriptFunction \\ SteerTowardsPosition3D ) : l'item %s est introuvable");
    if (item && Usable(target, "SteerTowardsPosition3D") && FiniteNumbers("SteerTowardsPosition3D", {t}))
        item->SteerTowardsPosition(*target, t);
}

ScriptTruth CScriptFunction::FinalizeInterpolation3D(ScriptText name, ScriptNumber positionFactor,
                                                     ScriptNumber rotationFactor)
{
    C3DItem* item =
        Find3DItem(name, "Erreur ( CScriptFunction \\ FinalizeInterpolation3D ) : l'item %s est introuvable");
    // The item is touched only when both factors are finite; one bad factor refuses the whole call
    // and returns false.
    return item && FiniteNumbers("FinalizeInterpolation3D", {positionFactor, rotationFactor}) &&
           item->FinalizeInterpolation(positionFactor, rotationFactor);
}

ScriptString CScriptFunction::GetUserInfo3D(ScriptText name)
{
    CFixedView3DItem* view = CurrentView();
    // A nil name is stopped before GetUserInfo, and like a missing view it gives empty text
    // without a line in the log.
    return view && name ? view->GetUserInfo(name) : "";
}

// Looks only at the nodes of the current fixed 3D view, so a 3D item's name alone does not count;
// with no such view the answer is 0.
ScriptInteger CScriptFunction::FrameExists(ScriptText name) { return ViewNode(name) ? 1 : 0; }
