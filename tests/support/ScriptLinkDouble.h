#pragma once

// The engine core as the script host reads it: the foundation's answers of CoreLinkDouble and
// the script link's, from plain fields a test sets. It installs itself as both links for its
// lifetime, starts with the plain core's answers and records what its action hook is given.

#include "script/ScriptLink.h"
#include "support/CoreLinkDouble.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct ScriptLinkDouble : CoreLinkDouble, CScriptLink {
    struct Action {
        std::uint32_t handle;
        std::string name;
        std::string action;
        std::uint32_t valueA;
        std::uint32_t valueB;
    };

    ScriptLinkDouble() { CScriptLink::Install(this); }
    ~ScriptLinkDouble() override { CScriptLink::Install(nullptr); }

    HWND GetWindowHandle() const override { return windowHandle; }
    bool IsDebuggerEnabled() const override { return debuggerEnabled; }
    void SetCursor(std::uint32_t handle, const char* name, const char* action, std::uint32_t valueA,
                   std::uint32_t valueB) override
    {
        actions.push_back({handle, name, action, valueA, valueB});
        if (onAction)
            onAction(actions.back());
    }

    HWND windowHandle = DefaultWindowHandle;
    bool debuggerEnabled = DefaultDebuggerEnabled;
    // What the action hook was given, in order; onAction runs after each is recorded.
    std::vector<Action> actions;
    std::function<void(const Action&)> onAction;
};
