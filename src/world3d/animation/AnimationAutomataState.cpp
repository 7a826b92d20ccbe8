/*
 * Steps a character through the states of its automaton and writes the current state's keys into
 * the model's nodes. Bind has to succeed first: it sets the pivot, and a null pivot marks the
 * object as inert. Advance then follows the transitions that time calls for and poses at the time
 * left over. Nothing here adds elapsed frames to time, so that happens outside, before the step. A
 * transition is chosen by the pending event, reported to the owner and followed by a realignment
 * of the root to the pivot.
 */
#include "world3d/animation/AnimationAutomataState.h"

#include "geometry/ModelNode.h"
#include "platform/win32/Random.h"

#include <cmath>

namespace {

// The states one step may pass through; a normal frame passes one or two.
constexpr int MostTransitionsAStep = 64;

// Needs a non-zero quaternion, because the length divides each component: (0, 0, 0, 2) has length
// 2 and becomes (0, 0, 0, 1).
CQuaternion Normalised(const CQuaternion& q)
{
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return {q.x / length, q.y / length, q.z / length, q.w / length};
}

// Normalises the node's rotation in its parent's frame; setting it marks the subtree stale.
void NormaliseLocalRotation(CTransform& node)
{
    CTransform* parent = node.GetParent();
    node.SetRotation(parent, Normalised(node.GetRotation(parent)));
}

} // namespace

std::multimap<std::int32_t, std::string>::const_iterator
PickRandomTransition(std::multimap<std::int32_t, std::string>::const_iterator first,
                     std::multimap<std::int32_t, std::string>::const_iterator last)
{
    const auto count = std::distance(first, last);
    // The scale is the float just below 1/32767, taken in double precision: in single precision
    // the largest draw rounds to exactly one and would pick the end.
    constexpr double Scale = 3.05185094e-05f;
    // The cast drops the fraction, so the offset runs from 0 to count - 1. With four transitions a
    // draw of 16383 gives about 1.9999 and picks offset 1, while 16384 gives just over 2 and picks
    // offset 2.
    const double scaled = static_cast<double>(Crt::rand()) * Scale * static_cast<double>(count);
    std::advance(first, static_cast<long>(scaled));
    return first;
}

CModelNodeTree& CAnimationAutomataState::ActiveTree() const
{
    // A skeleton tree without nodes counts as no skeleton, so such a model is animated through its
    // visible tree.
    return skeletonRoot && !skeletonRoot->nodes.empty() ? *skeletonRoot : *visibleRoot;
}

void CAnimationAutomataState::Bind(CAnimationAutomaton* automaton_, CModelNodeTree* visibleRoot_,
                                   CModelNodeTree* skeletonRoot_)
{
    automaton = automaton_;
    visibleRoot = visibleRoot_;
    skeletonRoot = skeletonRoot_;
    // Cleared before the checks, so that a failed second Bind leaves the object inert instead of
    // running on the former model's pivot.
    pivot = nullptr;
    if (!automaton || !automaton->initialState || !visibleRoot)
        return;
    currentState = automaton->initialState;
    currentStateName = automaton->initialStateName;
    CModelNodeTree& tree = ActiveTree();
    if (tree.nodes.empty())
        return;
    activeRoot = &tree.root;
    pivot = &tree.nodes.front().transform;
    // The offsets are taken before the first keys are written below; afterwards they would hold an
    // animated pose, and RealignRoot would restore the wrong one.
    rootRotationAtBind = activeRoot->GetRotation(pivot);
    rootPositionAtBind = activeRoot->GetPosition(pivot);
    pivotRotationAtBind = pivot->GetRotation(activeRoot);
    pivotPositionAtBind = pivot->GetPosition(activeRoot);
    Advance(1.0f, CKeyTrack::PoseItems);
}

void CAnimationAutomataState::Advance(float weight, std::uint32_t flags)
{
    if (!IsBound())
        return;
    AdvanceTime(weight);
    ApplyCurrentKeys(time, weight, flags);
}

// Settles the state without adding to time. Below the state's length only a break can leave it; at
// exactly the length the state holds, and only a time beyond it starts the transitions.
void CAnimationAutomataState::AdvanceTime(float weight)
{
    if (!IsBound())
        return;
    // NaN would fail both comparisons below, and infinity would never shrink by subtracting a
    // length, so either restarts the state.
    if (!std::isfinite(time))
        time = 0.0f;
    float frames = static_cast<float>(currentState->frameCount);
    if (time < frames) {
        // A break state is left early only for a non-default event that differs from the one seen
        // last step. Storing lastEvent afterwards keeps an event that stays selected from breaking
        // again on each step.
        if ((currentState->flags & CAnimationStateInfo::BreakFlag) && pendingEvent != 0 && pendingEvent != lastEvent) {
            ApplyCurrentKeys(time, weight, CKeyTrack::PoseItems);
            time = 0.0f;
            FollowTransition();
        }
        lastEvent = pendingEvent;
        return;
    }
    // Each pass poses the end of the state before leaving it, since RealignRoot takes the root's
    // new place from the pivot's last pose. With time 25 and states of 10 frames, 15 and then 5
    // are left, so two transitions are followed and time ends at 5.
    for (int transitions = 1; time > frames; ++transitions) {
        ApplyCurrentKeys(frames, weight, CKeyTrack::PoseItems);
        const float left = time - frames;
        FollowTransition();
        // A state of no length cannot consume time: one transition a step, then time 0.
        if (frames == 0.0f) {
            time = 0.0f;
            return;
        }
        frames = static_cast<float>(currentState->frameCount);
        // A step longer than the transitions it may follow, or a time so large that a state's
        // length no longer changes it, goes on within the state reached.
        if (transitions == MostTransitionsAStep || left == time) {
            time = frames > 0.0f ? std::fmod(left, frames) : 0.0f;
            return;
        }
        time = left;
    }
}

CAnimationStateInfo* CAnimationAutomataState::NextState(std::int32_t event) const
{
    const auto [first, last] = currentState->transitions.equal_range(event);
    if (first == last)
        return nullptr;
    // A lone transition is taken without a draw, so the random sequence moves on only where there
    // is a choice.
    const auto chosen = std::next(first) == last ? first : PickRandomTransition(first, last);
    const auto found = automaton->states.find(chosen->second);
    return found == automaton->states.end() ? nullptr : &found->second;
}

std::string CAnimationAutomataState::NameOf(const CAnimationStateInfo* state) const
{
    // Matches by address, which works because currentState points at an entry inside
    // automaton->states.
    for (const auto& [name, info] : automaton->states)
        if (&info == state)
            return name;
    return {};
}

void CAnimationAutomataState::FollowTransition()
{
    if (!IsBound())
        return;
    // Tries the pending event, then event 0, then the current state again. An event that leads
    // somewhere stays pending, while one that leads nowhere is dropped along with lastEvent.
    CAnimationStateInfo* next = NextState(pendingEvent);
    if (!next) {
        pendingEvent = 0;
        lastEvent = 0;
        next = NextState(0);
    }
    if (!next)
        next = currentState;
    currentState = next;
    // During this call currentState is already the new state, while currentStateName still holds
    // the old name.
    OnStateChanged(currentStateName, NameOf(next));
    // The owner may have changed the state from inside the call.
    currentStateName = NameOf(currentState);
    RealignRoot();
}

void CAnimationAutomataState::SelectEvent(const std::string& name)
{
    if (!IsBound())
        return;
    const auto found = automaton->events.find(name);
    // An unknown name selects event 0, the default. The choice takes effect at the next transition
    // or break.
    pendingEvent = found == automaton->events.end() ? 0 : found->second;
}

void CAnimationAutomataState::ChangeState(const std::string& name)
{
    if (!IsBound())
        return;
    const auto found = automaton->states.find(name);
    if (found == automaton->states.end())
        return;
    RealignRoot();
    // Unlike in FollowTransition, the owner is told before the fields change, so a state it sets
    // from inside the call is overwritten below.
    OnStateChanged(currentStateName, name);
    currentState = &found->second;
    currentStateName = name;
    pendingEvent = 0;
    lastEvent = 0;
    time = 0.0f;
}

void CAnimationAutomataState::RealignRoot()
{
    if (!IsBound())
        return;
    CTransform* world = CTransform::Root;
    // The root moves first, while the pivot still holds its animated position; once the pivot is
    // back at its bind offset, that displacement could no longer be carried over.
    activeRoot->SetPosition(pivot, rootPositionAtBind);
    // Saved because turning the root also turns a pivot that hangs below it.
    const CQuaternion pivotWorld = pivot->GetRotation(world);
    activeRoot->SetRotation(pivot, rootRotationAtBind);
    NormaliseLocalRotation(*activeRoot);
    pivot->SetRotation(world, pivotWorld);
    pivot->SetPosition(activeRoot, pivotPositionAtBind);
    NormaliseLocalRotation(*activeRoot);
    NormaliseLocalRotation(*pivot);
}

const CAnimationAutomaton::TrackList* CAnimationAutomataState::TrackListOf(const std::string& name) const
{
    const auto& lists = &ActiveTree() == skeletonRoot ? automaton->skeletonTrackLists : automaton->visibleTrackLists;
    const auto found = lists.find(name);
    return found == lists.end() ? nullptr : &found->second;
}

void CAnimationAutomataState::Walk(const CAnimationAutomaton::TrackList& tracks, CModelNodeTree& tree, KeyMode mode,
                                   float time_, float weight, std::uint32_t flags)
{
    // Tracks and nodes are paired by position, not by name, so a null track must still use up its
    // node. The shorter of the two lists ends the walk.
    auto track = tracks.begin();
    for (auto node = tree.nodes.begin(); node != tree.nodes.end() && track != tracks.end(); ++node, ++track) {
        if (!*track)
            continue;
        const bool top = node->transform.GetParent() == &tree.root;
        if (!(flags & (top ? TopNodes : LowerNodes)))
            continue;
        if (mode == KeyMode::Pose)
            CKeyTrack::EvaluatePose(**track, time_, node->transform, flags);
        else
            CKeyTrack::EvaluateBlend(**track, time_, weight, node->transform, flags);
    }
}

void CAnimationAutomataState::ApplyKeys(const std::string& name, float time_, float weight, std::uint32_t flags)
{
    if (!IsBound())
        return;
    const CAnimationAutomaton::TrackList* tracks = TrackListOf(name);
    if (!tracks)
        return;
    Walk(*tracks, ActiveTree(), weight == 1.0f ? KeyMode::Pose : KeyMode::Blend, time_, weight, flags);
}

void CAnimationAutomataState::ApplyCurrentKeys(float time_, float weight, std::uint32_t flags)
{
    if (!IsBound())
        return;
    const CAnimationAutomaton::TrackList none;
    const CAnimationAutomaton::TrackList* found = TrackListOf(currentStateName);
    const CAnimationAutomaton::TrackList& tracks = found ? *found : none;
    CModelNodeTree& tree = ActiveTree();
    // The two passes set their own node bit and clear the other, so the caller's node bits don't
    // narrow the result: flags of 0 still reach the top nodes first and the lower ones second.
    Walk(tracks, tree, KeyMode::Pose, time_, weight, (flags & ~LowerNodes) | CKeyTrack::PoseChannels | TopNodes);
    const std::uint32_t lower = (flags & ~TopNodes) | CKeyTrack::PoseChannels | LowerNodes;
    if (weight == 1.0f)
        Walk(tracks, tree, KeyMode::Pose, time_, weight, lower);
    else
        BlendTrackList(tracks, time_, weight, tree, lower);
}

void CAnimationAutomataState::BlendTrackList(const CAnimationAutomaton::TrackList& tracks, float time_, float weight,
                                             CModelNodeTree& root, std::uint32_t flags)
{
    Walk(tracks, root, KeyMode::Blend, time_, weight, flags);
}

void CAnimationAutomataState::AttachRootToPivot()
{
    if (!IsBound())
        return;
    // The pivot must leave the root before the root goes below it, or each would be the other's
    // ancestor. A detach is expected before the next attach, since savedRootParent takes whatever
    // parent the root has now.
    pivot->SetParent(CTransform::Root, true);
    savedRootParent = activeRoot->GetParent();
    activeRoot->SetParent(pivot, true);
    NormaliseLocalRotation(*activeRoot);
    NormaliseLocalRotation(*pivot);
}

void CAnimationAutomataState::DetachRootFromPivot()
{
    if (!IsBound() || !savedRootParent)
        return;
    // Undoes the attach in reverse: the root leaves the pivot before the pivot returns below it.
    // Clearing savedRootParent then makes a second detach do nothing.
    activeRoot->SetParent(savedRootParent, true);
    pivot->SetParent(activeRoot, true);
    savedRootParent = nullptr;
    NormaliseLocalRotation(*activeRoot);
    NormaliseLocalRotation(*pivot);
}
