/*
 * Checks that the script host already holds the program's table of script entries, and that a
 * created host can run scripts that use them. The tests register nothing themselves, so they
 * depend on the registration having happened before their bodies run.
 */
#include "app/ScriptApiTable.h"

#include "game/GameTables.h"
#include "script/ScriptManager.h"
#include "scriptapi/ScriptFunction.h"
#include "support/ScriptLinkDouble.h"

#include <gtest/gtest.h>

namespace {

TEST(ScriptApiTable, IsHandedToTheHostBeforeTheEntryRuns)
{
    const std::span<const ScriptApiEntry> table = GetScriptApiTable();
    // Equal addresses mean the host refers to the program's own table, not to a copy of it.
    EXPECT_EQ(CScriptManager::GetApi().data(), table.data());
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0].createStep, 3);
    EXPECT_EQ(table[0].open, tolua_ScriptFunction_open);
    EXPECT_EQ(table[0].close, tolua_ScriptFunction_close);
    EXPECT_EQ(table[1].createStep, 5);
    EXPECT_EQ(table[1].open, RegisterDatabaseCallbacks);
    EXPECT_EQ(table[1].close, UnregisterDatabaseCallbacks);

    ScriptLinkDouble core;
    CScriptManager host;
    ASSERT_TRUE(host.Create(nullptr));
    EXPECT_EQ(host.ExecuteString("local v = Vector3D:new(1, 2, 3) v:delete()"), 0);
    // A name that is missing or not a function makes the assert raise a Lua error instead of
    // finishing with 0.
    EXPECT_EQ(host.ExecuteString("assert(type(GetCard) == 'function' and type(SetCurChapter) == 'function')"), 0);
}

// The game's names reach the script functions at the program's registration point.
TEST(ScriptApiTable, TheGamesTablesAreHandedToTheScriptFunctions)
{
    const CScriptGameTables& tables = CScriptFunction::GetGameTables();
    EXPECT_EQ(tables.dragObjects, GetGameDragObjects());
    EXPECT_EQ(tables.levelGroups, GetGameLevelGroups());
}

} // namespace
