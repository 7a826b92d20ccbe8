#include "app/ScriptApiTable.h"

#include "script/ScriptManager.h"
#include "scriptapi/ScriptFunction.h"

namespace {

// Step 3: the binding, right after tolua. The raw functions join as a step-5 entry.
constexpr ScriptApiEntry Entries[] = {
    {3, tolua_ScriptFunction_open, tolua_ScriptFunction_close},
};

const bool g_registered = (CScriptManager::SetApi(Entries), true);

} // namespace

std::span<const ScriptApiEntry> GetScriptApiTable() { return Entries; }
