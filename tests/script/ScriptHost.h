#pragma once

// The script host over the link double, in developer mode with a temporary data folder, the
// debug log in a file and a small script API of the tests' own: the user type "CScript" and
//   Post(handle, name, action, a, b)  posts an action notification,
//   Destroy(handle)                   destroys a script,
//   Action(handle, name, action)      calls the host's ActionNotifyScript forward at once,
//   Record(value)                     keeps the value's text for the test (see Recorded).

#include "foundation/DebugLog.h"
#include "script/ScriptManager.h"
#include "support/ScriptLinkDouble.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct lua_State;

// A room script the debugger tests stop in: a local on line 7, a call on line 8 into a helper
// whose body is lines 3 and 4, the record on line 10.
inline constexpr const char* RoomScript = R"(ROOM = {}
function Helper()
  local h = 1
  return h
end
function ROOM.Update(time)
  local x = 7
  Helper()
  x = x + 1
  Record(x)
  return 0
end
)";

class ScriptHost : public testing::Test {
protected:
    ScriptHost();
    ~ScriptHost() override;

    // Writes a script where developer mode finds it: name in engine form, below "CMN\CMN\".
    void WriteScript(const std::string& name, const std::string& text) const;
    // The log written since the last call.
    std::string TakeLog();
    // The values scripts recorded since the last call.
    static std::vector<std::string> TakeRecorded();
    // Creates, loads and checks a script under a new handle.
    std::uint32_t Load(const std::string& name, const std::string& text);
    lua_State* State() const { return host.GetLuaState(); }
    // Runs Record(expression) and returns what it recorded ("error" when the text failed).
    std::string Evaluate(const std::string& expression);

    TempFolder root;
    ScriptLinkDouble core;
    CScriptManager host;

private:
    std::size_t m_logStart = 0;
};
