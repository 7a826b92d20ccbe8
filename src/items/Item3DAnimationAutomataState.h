#pragma once

#include "world3d/animation/AnimationAutomataState.h"

#include <string>

class C3DItem;

// The running automaton of a 3D item: every state entry goes to the item, which plays the
// state's sounds and tells its script.
class C3DItemAnimationAutomataState : public CAnimationAutomataState {
public:
    void OnStateChanged(const std::string& oldName, const std::string& newName) override;

    C3DItem* owner = nullptr;
};
