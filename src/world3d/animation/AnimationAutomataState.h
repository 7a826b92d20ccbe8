#pragma once

#include "foundation/Quaternion.h"
#include "foundation/Transform.h"
#include "foundation/Vector.h"
#include "world3d/animation/AnimationAutomaton.h"

#include <cstdint>
#include <map>
#include <string>

struct CModelNodeTree;

// Runs an automaton for one character: the current state, the frames spent in it and the
// events its owner selects; it follows transitions, writes the state's keys into the
// model's nodes and keeps the character's root at its animated top node (the pivot). The
// owner derives from it to hear of every state entry. Owns nothing.
class CAnimationAutomataState {
public:
    // Node-selection bits of the key flags: the top nodes, the nodes below them.
    static constexpr std::uint32_t TopNodes = 8;
    static constexpr std::uint32_t LowerNodes = 16;

    CAnimationAutomataState() = default;
    CAnimationAutomataState(const CAnimationAutomataState&) = delete;
    CAnimationAutomataState& operator=(const CAnimationAutomataState&) = delete;
    virtual ~CAnimationAutomataState() = default;

    // Binds to automaton and the model's two trees and poses the initial state's first
    // frame. Without a state, or with no node in the active tree, the running state stays
    // inert: every later call does nothing.
    void Bind(CAnimationAutomaton* automaton, CModelNodeTree* visibleRoot, CModelNodeTree* skeletonRoot);
    // Follows the transitions the time calls for, then writes the current keys.
    void Advance(float weight, std::uint32_t flags);
    void AdvanceTime(float weight);
    void FollowTransition();
    void SelectEvent(const std::string& name);
    // Jumps to the named state at time 0; nothing for an unknown name.
    void ChangeState(const std::string& name);
    // Puts the root back at its bind offset from the pivot, the pivot keeping its world
    // rotation.
    void RealignRoot();

    // Poses (weight exactly 1) or blends the nodes that flags select with the named
    // state's tracks at time; nothing for an unknown state.
    void ApplyKeys(const std::string& name, float time, float weight, std::uint32_t flags);
    // The same for the current state, the top nodes always posed in full.
    void ApplyCurrentKeys(float time, float weight, std::uint32_t flags);
    void BlendTrackList(const CAnimationAutomaton::TrackList& tracks, float time, float weight, CModelNodeTree& root,
                        std::uint32_t flags);
    // Makes the pivot the root's parent so that moving the pivot carries the character, and
    // back; each keeps every world pose. A detach without an attach does nothing.
    void AttachRootToPivot();
    void DetachRootFromPivot();

    // Called on every state entry, also when a state starts over.
    virtual void OnStateChanged(const std::string& oldName, const std::string& newName)
    {
        (void)oldName;
        (void)newName;
    }

    CAnimationStateInfo* currentState = nullptr;
    float time = 0.0f;
    CModelNodeTree* visibleRoot = nullptr;
    CModelNodeTree* skeletonRoot = nullptr;
    CAnimationAutomaton* automaton = nullptr;
    std::int32_t pendingEvent = 0;
    std::int32_t lastEvent = 0;
    std::string currentStateName;
    CQuaternion rootRotationAtBind;
    C3DVector rootPositionAtBind;
    CQuaternion pivotRotationAtBind;
    C3DVector pivotPositionAtBind;
    CTransform* activeRoot = nullptr;
    CTransform* pivot = nullptr;
    CTransform* savedRootParent = nullptr;

private:
    enum class KeyMode { Pose, Blend };

    bool IsBound() const { return pivot != nullptr; }
    CModelNodeTree& ActiveTree() const;
    const CAnimationAutomaton::TrackList* TrackListOf(const std::string& name) const;
    CAnimationStateInfo* NextState(std::int32_t event) const;
    std::string NameOf(const CAnimationStateInfo* state) const;
    void Walk(const CAnimationAutomaton::TrackList& tracks, CModelNodeTree& tree, KeyMode mode, float time,
              float weight, std::uint32_t flags);
};

// One transition of the non-empty range [first, last), drawn with Crt::rand.
std::multimap<std::int32_t, std::string>::const_iterator
PickRandomTransition(std::multimap<std::int32_t, std::string>::const_iterator first,
                     std::multimap<std::int32_t, std::string>::const_iterator last);
