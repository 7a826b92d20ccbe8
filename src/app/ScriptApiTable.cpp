#include "app/ScriptApiTable.h"

#include "game/GameTables.h"
#include "script/ScriptManager.h"
#include "scriptapi/ScriptFunction.h"

namespace {

// Step 3: the binding, right after tolua. The raw functions join as a step-5 entry.
constexpr ScriptApiEntry Entries[] = {
    {3, tolua_ScriptFunction_open, tolua_ScriptFunction_close},
};

const bool g_registered = (CScriptManager::SetApi(Entries), true);
// The game's names that the script functions look up; the game cannot name the script API.
const bool g_tablesRegistered =
    (CScriptFunction::SetGameTables(CScriptGameTables{GetGameDragObjects(), GetGameLevelGroups()}), true);

} // namespace

std::span<const ScriptApiEntry> GetScriptApiTable() { return Entries; }
