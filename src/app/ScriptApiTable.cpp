#include "app/ScriptApiTable.h"

#include "game/GameTables.h"
#include "script/ScriptManager.h"
#include "scriptapi/ScriptFunction.h"

namespace {

// Step 3: the binding, right after tolua; step 5, after the debugger link, the raw functions
// of the encyclopedia, which are closed before the binding.
constexpr ScriptApiEntry Entries[] = {
    {3, tolua_ScriptFunction_open, tolua_ScriptFunction_close},
    {5, RegisterDatabaseCallbacks, UnregisterDatabaseCallbacks},
};

const bool g_registered = (CScriptManager::SetApi(Entries), true);
// The game's names that the script functions look up; the game cannot name the script API.
const bool g_tablesRegistered =
    (CScriptFunction::SetGameTables(CScriptGameTables{GetGameDragObjects(), GetGameLevelGroups()}), true);

} // namespace

std::span<const ScriptApiEntry> GetScriptApiTable() { return Entries; }
