#pragma once

#include "script/ScriptApiEntry.h"

#include <span>

// The program's script API tables in the order the host opens them, as Lua's linit.c lists
// its libraries; handed to the host during static initialisation.
std::span<const ScriptApiEntry> GetScriptApiTable();
