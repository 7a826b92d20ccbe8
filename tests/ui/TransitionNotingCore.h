#pragma once

// A widgets' test core that notes the screen transitions it is asked for, which the game's
// factory would make; it makes none.

#include "WidgetCore.h"

#include <string>
#include <vector>

class TransitionNotingCore : public WidgetTestCore {
public:
    using WidgetTestCore::WidgetTestCore;
    IFader* CreateTransition(int number) override
    {
        transitions.push_back(number);
        return nullptr;
    }
    std::vector<int> transitions;
};

inline WidgetTestCore* MakeTransitionNotingCore(const std::string& programFolder)
{
    return new TransitionNotingCore(programFolder);
}
