#pragma once

#include "platform/win32/Types.h"

#include <cstdint>

// What the script host reads of the engine core, which sits above it. CCore implements this
// interface and installs itself; until then Get() answers with a plain core that has no
// window, no debugger and an action hook doing nothing, so the result is never null. The
// developer flag and the file manager come through the foundation's link.
class CScriptLink {
public:
    // What the plain core answers, and what the core's constructor starts from.
    static constexpr HWND DefaultWindowHandle = nullptr;
    static constexpr bool DefaultDebuggerEnabled = false;

    virtual ~CScriptLink() = default;

    // Returns the game window, which receives the script debugger's messages.
    virtual HWND GetWindowHandle() const { return DefaultWindowHandle; }
    // Returns the debugger flag (configuration key DEBUGGER reads as a non-zero number).
    virtual bool IsDebuggerEnabled() const { return DefaultDebuggerEnabled; }
    // The core's action hook (CCore::SetCursor): sees every delivered action notification
    // before its script does; the core reacts to "SetCursor" by making cursor valueB current.
    virtual void SetCursor(std::uint32_t handle, const char* name, const char* action, std::uint32_t valueA,
                           std::uint32_t valueB)
    {
        (void)handle;
        (void)name;
        (void)action;
        (void)valueA;
        (void)valueB;
    }

    // Told around every call into Lua, nested ones included: what a script ends while a call
    // runs (a module and its interface) is kept until the outermost call has returned.
    virtual void OnLuaCallBegin() {}
    virtual void OnLuaCallEnd() {}

    // Returns the installed core, or the plain one when none is installed.
    static CScriptLink& Get();
    // Installs a core (or, with null, goes back to the plain one). Not owned.
    static void Install(CScriptLink* core);
};
