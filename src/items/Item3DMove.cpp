// The 3D item over time: its clock, animation, ground following, sounds, triggers and
// script calls; its position and rotation, the paths the scripts walk it along, and the
// animation control the scripts call.
#include "items/FixedView3DItem.h"
#include "items/Item3D.h"

#include "core/Core.h"
#include "core/world/Decor.h"
#include "core/world/Scene.h"
#include "geometry/BoxTests.h"
#include "geometry/GroundGrid.h"
#include "script/ScriptManager.h"
#include "world3d/animation/KeyTrack.h"
#include "world3d/WorldFrame.h"

#include <algorithm>
#include <cmath>

namespace {

// The up argument of every look-at rotation, and what a rotation turns to face somewhere.
const C3DVector Up(0.0f, -1.0f, 0.0f);
// Every key kind on every node.
constexpr std::uint32_t AllKeys = 31;
// The five bits of AllKeys and bit 0x40 as well; AddAnim is its only user.
constexpr std::uint32_t AddedKeys = 0x5F;

CQuaternion Normalized(const CQuaternion& q)
{
    // A zero quaternion gives the default one, which avoids a division by zero.
    const float length = std::sqrt(Dot(q, q));
    if (length <= 0.0f)
        return {};
    return {q.x / length, q.y / length, q.z / length, q.w / length};
}

C3DVector Horizontal(const C3DVector& v) { return {v.x, 0.0f, v.z}; }

// Left squared to spare a root, so the limits it is compared with are squares too: 0.0001 stands
// for a length of 0.01.
float HorizontalLengthSquared(const C3DVector& v) { return v.x * v.x + v.z * v.z; }

CScriptManager& Scripts() { return CCore::GetInstance()->GetScriptManager(); }

} // namespace

//-- Over time

void C3DItem::UpdateTime(std::int32_t now)
{
    CItem::UpdateTime(now);
    // The first update after creation or Reinit starts the clock, and its step is 0.
    if (m_lastUpdate == -1)
        m_lastUpdate = now;
    // The unsigned difference stays right across the millisecond count's wrap.
    const float dt = float(std::uint32_t(now) - std::uint32_t(m_lastUpdate)) * 0.001f;
    m_lastUpdate = now;
    if (m_playing) {
        if (m_hasAutomaton) {
            // The script is asked before the automaton advances, so an event it sets in this call
            // is used in the same update.
            NotifyUpdateAutomaton();
            AdvanceAutomaton(dt);
        } else {
            UpdateKeys(dt, false);
        }
    }
    // After the animation, which may have moved the item; the sounds and triggers below then use
    // the corrected position.
    FollowGround();
    if (m_currentSoundSet)
        m_currentSoundSet->Update(SoundBank(), GetPosition3D(), std::uint32_t(now));
    UpdateTriggers();
    const char* name = GetName().c_str();
    if (GetScriptItem() != NoScript && Scripts().Notify(GetScriptItem(), "PostUpdate", "s", name))
        return;
    Scripts().Notify("DefaultPostUpdate", "s", name);
}

void C3DItem::FollowGround()
{
    C3DModel* ground = m_view ? m_view->GetModel() : nullptr;
    if (!ground)
        return;
    // Y grows downwards, so the ray runs from half a radius above the item to half a radius below
    // it. With a radius of 100, ground more than 50 away is not found and the height stays.
    const float reach = 0.5f * GetBoundingSphere().radius;
    const C3DVector p = GetPosition3D();
    CRayCastResult hit;
    ground->RayCast(hit, {p.x, p.y - reach, p.z}, {p.x, p.y + reach, p.z}, 0.0f);
    if (!hit.mesh)
        return;
    // X and z come out unchanged; the height closes a tenth of the gap per update. From y = 0 with
    // ground at 10 it goes to 1, then 1.9. Passing false leaves m_pathEnd alone.
    SetPosition3D(p * 0.9f + C3DVector(p.x, hit.point.y, p.z) * 0.1f, false);
}

void C3DItem::UpdateKeys(float dt, bool loop)
{
    const float last = m_model.length;
    // Speed is in frames per second: at 30, a step of 0.1 s adds 3 frames. A negative speed that
    // passes below 0 goes on from the last frame.
    m_frame += dt * m_speed;
    if (m_frame < 0.0f)
        m_frame = last;
    if (m_frame > last) {
        m_frame = loop ? 0.0f : last;
        NotifyAnim3D("End", "");
    }
    CModelNodeTree* tree = m_model.GetActiveNodes();
    // Tracks pair with nodes by index, so they must come from the same tree. A null track leaves
    // its node's pose as it is, and the shorter list ends the walk.
    const std::vector<CKeyTrack*>& tracks =
        tree == &m_model.skeletonTree ? m_model.skeletonTracks : m_model.visibleTracks;
    auto track = tracks.begin();
    for (auto node = tree->nodes.begin(); node != tree->nodes.end() && track != tracks.end(); ++node, ++track)
        if (*track)
            CKeyTrack::EvaluatePose(**track, m_frame, node->transform, AllKeys);
}

void C3DItem::AdvanceAutomaton(float dt)
{
    // The event is offered before the time moves, so Advance already works with the choice. Time
    // counts in frames here too: 0.02 s at speed 30 adds 0.6.
    m_state.SelectEvent(m_pendingEvent);
    m_state.time += dt * m_speed;
    m_state.Advance(1.0f, AllKeys);
    // An event is offered for one update only.
    m_pendingEvent.clear();
}

void C3DItem::NotifyUpdateAutomaton()
{
    // The last argument is 1 when there is no path to walk.
    Scripts().Notify("UpdateAutomaton", "ssi", GetName().c_str(), m_behavior.c_str(), m_path.empty() ? 1 : 0);
}

void C3DItem::UpdateTriggers()
{
    C3DModel* model = m_view ? m_view->GetModel() : nullptr;
    if (!model)
        return;
    std::set<std::string> inside;
    // Working on a copy lets each name still inside be struck off; what remains has been left.
    // With A and B before and B and C now, B gets "Inside", C "Enter" and A "Leave".
    std::set<std::string> previous = m_triggersInside;
    const C3DVector p = GetPosition3D();
    for (CModelNode& node : model->GetActiveNodes()->nodes) {
        // Only the first eight characters count, so "#Trigger_door" is one too. A node without a
        // mesh has no box to test.
        if (!node.mesh || node.name.compare(0, 8, "#Trigger") != 0)
            continue;
        // The point is taken into the node's frame because the box is in mesh coordinates, so a
        // turned trigger needs no special case.
        if (IsPointInOrientedBox(WorldFrame(node.transform).FromWorld(p), node.mesh->box))
            inside.insert(node.name);
    }
    for (const std::string& name : inside)
        SendTrigger(previous.erase(name) ? "Inside" : "Enter", name);
    for (const std::string& name : previous)
        SendTrigger("Leave", name);
    // Replaced after the calls, so GetTriggersInside still gives the last update's names inside
    // the handlers.
    m_triggersInside = std::move(inside);
}

void C3DItem::SendTrigger(const char* event, const std::string& trigger)
{
    const char* name = GetName().c_str();
    if (GetScriptItem() != NoScript &&
        Scripts().Notify(GetScriptItem(), "TriggerNotify", "sss", name, event, trigger.c_str()))
        return;
    Scripts().Notify("DefaultTriggerNotify", "sss", name, event, trigger.c_str());
}

//-- Where it stands

template <typename Change>
void C3DItem::MoveItemNode(Change change)
{
    if (!m_hasAutomaton || !m_state.pivot) {
        change(m_model.GetActiveNodes()->root);
        return;
    }
    // SetPosition3D and SetRotation reach the pivot only through here, so both calls surround each
    // of their changes; a new way to move the item should go through here as well.
    m_state.AttachRootToPivot();
    change(*m_state.pivot);
    m_state.DetachRootFromPivot();
}

void C3DItem::SetPosition3D(const C3DVector& position, bool asPathEnd)
{
    MoveItemNode([&](CTransform& node) { node.SetPosition(CTransform::Root, position); });
    // Read back after the move, so FinalizeInterpolation finds no gap and does not pull the item
    // to an older path end.
    if (asPathEnd)
        m_pathEnd = GetPosition3D();
}

CQuaternion C3DItem::GetRotation()
{
    if (!m_hasAutomaton || !m_state.pivot)
        return WorldFrame(m_model.GetActiveNodes()->root).rotation;
    // The first two factors give the pivot's world rotation; the conjugate takes out the rotation
    // it had when bound, so callers do not see it.
    const CQuaternion reference = WorldFrame(*m_state.activeRoot).rotation;
    const CQuaternion relative = m_state.pivot->GetRotation(m_state.activeRoot);
    return Normalized(reference * relative * Normalized(m_state.pivotRotationAtBind).Conjugate());
}

void C3DItem::SetRotation(const CQuaternion& rotation)
{
    if (!m_hasAutomaton || !m_state.pivot) {
        m_model.GetActiveNodes()->root.SetRotation(CTransform::Root, rotation);
        return;
    }
    const CQuaternion reference = WorldFrame(*m_state.activeRoot).rotation;
    // The reference cancels out for a unit quaternion, leaving rotation * pivotRotationAtBind.
    // GetRotation removes that last factor, which is why the two agree.
    const CQuaternion world = reference * (reference.Conjugate() * rotation * m_state.pivotRotationAtBind);
    MoveItemNode([&](CTransform& node) { node.SetRotation(CTransform::Root, world); });
}

void C3DItem::SetOrientation(const C3DVector& direction)
{
    const C3DVector h = Horizontal(direction);
    // For (3, 5, 4) the horizontal part is (3, 0, 4), squared length 25, and the item turns; for
    // (0, 5, 0) it is 0 and gives no direction to face.
    if (HorizontalLengthSquared(h) > 0.00001f)
        SetRotation(CQuaternion(h, Up));
}

void C3DItem::SetOrientation(const CQuaternion& rotation) { SetOrientation(RotateVector(rotation, Up)); }

void C3DItem::TurnTowards(const C3DVector& direction, float t)
{
    const C3DVector h = Horizontal(direction);
    // A t of 0 keeps the rotation and 1 reaches the goal; called on every update with a small t,
    // it eases the turn.
    if (HorizontalLengthSquared(h) > 0.00001f)
        SetRotation(Slerp(GetRotation(), CQuaternion(h, Up), t));
}

void C3DItem::TurnTowards(const CQuaternion& rotation, float t) { TurnTowards(RotateVector(rotation, Up), t); }

void C3DItem::SteerTowardsPosition(const C3DVector& target, float t)
{
    // The direction runs from the target to the item, as in GetAngle, so it is the negative z axis
    // that ends up facing the target.
    const C3DVector h = Horizontal(GetPosition3D() - target);
    if (HorizontalLengthSquared(h) > 0.0001f)
        SetRotation(Normalized(Slerp(GetRotation(), CQuaternion(h, Up), t)));
}

float C3DItem::GetAngle(const C3DVector& target)
{
    C3DVector h = Horizontal(GetPosition3D() - target);
    // Within 0.01 of the target there is no usable direction, and the angle counts as 0.
    if (HorizontalLengthSquared(h) <= 0.0001f)
        return 0.0f;
    const C3DVector f = Normalize(RotateVector(GetRotation(), {0.0f, 0.0f, 1.0f}));
    h = Normalize(h);
    // Rounding can take the product of two unit vectors just past 1, where acos gives no number.
    const float c = std::clamp(Dot(f, h), -1.0f, 1.0f);
    // For an unrotated item at (5, 0, 0) and a target at the origin, f is (0, 0, 1) and h is (1,
    // 0, 0); the cross product is (1, 0, 0), so the angle is plus pi / 2.
    const float sign = Dot(Cross(f, Up), h) > 0.0f ? 1.0f : -1.0f;
    return std::acos(c) * sign;
}

void C3DItem::MoveTowards(const C3DVector& target, float f)
{
    // Covers the fraction f of what is left: from 0 to 10 with 0.25 gives 2.5, then 4.375.
    SetPosition3D(GetPosition3D() * (1.0f - f) + target * f, false);
}

//-- Paths

void C3DItem::SetPath(const CFixedViewPath& path)
{
    m_path = path.points;
    // Drops a final rotation asked for by an earlier path. An empty path stops below, before
    // back(), and leaves m_moving and m_pathEnd as they were.
    m_turning = false;
    if (m_path.empty())
        return;
    m_moving = path.flag != 0;
    m_pathEnd = m_path.back();
}

void C3DItem::SetPath(const CFixedViewPath& path, const CQuaternion& finalRotation)
{
    m_path = path.points;
    m_finalRotation = finalRotation;
    // Set before the test for an empty path, so such a call still makes the item turn to
    // finalRotation.
    m_turning = true;
    if (m_path.empty())
        return;
    m_moving = true;
    m_pathEnd = m_path.back();
}

bool C3DItem::ComputePathNextPosition(float distance)
{
    CGroundPath path;
    // The points are copied and m_path stays whole; the walk along it is worked out from the
    // item's present position each time.
    path.points.assign(m_path.begin(), m_path.end());
    const CPointResult next = path.Advance(GetPosition3D(), distance);
    m_nextPathPosition = next.point;
    return next.found;
}

C3DVector C3DItem::GetPathEndPosition() const { return m_path.empty() ? C3DVector() : m_path.back(); }

bool C3DItem::FinalizeInterpolation(float positionFactor, float rotationFactor)
{
    bool placed = true;
    // Steps by a fraction never quite arrive, so one unit counts as there. From 10 away with a
    // factor of 0.5 the gap goes 5, 2.5, 1.25, 0.625, and the fifth call finds it placed.
    if (m_moving && (m_pathEnd - GetPosition3D()).Length() > 1.0f) {
        MoveTowards(m_pathEnd, positionFactor);
        placed = false;
    }
    bool turned = true;
    if (m_turning) {
        const C3DVector back(0.0f, 0.0f, -1.0f);
        // Compares where the negative z axis points, not the quaternions, since q and -q are the
        // same rotation. A roll about that axis is not seen.
        const C3DVector gap = RotateVector(GetRotation(), back) - RotateVector(m_finalRotation, back);
        if (Dot(gap, gap) >= 0.001f * 0.001f) {
            TurnTowards(m_finalRotation, rotationFactor);
            turned = false;
        }
    }
    if (!placed || !turned)
        return false;
    // Cleared before the script is told, so a path set from its handler keeps its own flags.
    m_moving = false;
    m_turning = false;
    if (m_interpolationNotify.empty())
        return true;
    const char* name = GetName().c_str();
    if (GetScriptItem() != NoScript &&
        Scripts().Notify(GetScriptItem(), "InterpolationNotify", "ss", name, m_interpolationNotify.c_str()))
        return true;
    Scripts().Notify("DefaultInterpolationNotify", "ss", name, m_interpolationNotify.c_str());
    return true;
}

//-- Animation control

void C3DItem::PlayAnim(const std::string& name)
{
    m_playing = true;
    // The frame counts only for a model without an automaton, which plays its own tracks and
    // ignores the name.
    m_frame = 0.0f;
    if (m_hasAutomaton)
        m_state.ChangeState(name);
}

void C3DItem::AddAnim(const std::string& name, float time)
{
    if (m_hasAutomaton)
        m_state.ApplyKeys(name, time, 1.0f, AddedKeys);
}

void C3DItem::SetAnimEvent(const std::string& name)
{
    m_playing = true;
    // Held until the next AdvanceAutomaton; a second event set before then replaces the first.
    m_pendingEvent = name;
}

void C3DItem::SetAnimBehavior(const std::string& name)
{
    m_playing = true;
    m_behavior = name;
    // An event still waiting was meant for the earlier behaviour and is dropped.
    m_pendingEvent.clear();
}

void C3DItem::StopAnim()
{
    // The script is told first, so IsPlaying is still true in its handler. An item without a
    // script stops silently, without the default handler.
    if (m_playing && GetScriptItem() != NoScript)
        NotifyAnim3D("End", GetAnim());
    m_playing = false;
}

std::string C3DItem::GetAnim() const { return m_hasAutomaton ? m_state.currentStateName : ""; }
