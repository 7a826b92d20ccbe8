#pragma once

#include <string>

struct lua_State;

// The Lua state the script functions and the helpers below work on: the host's, stored
// when it opens its state and cleared when it closes it; null while no host is open.
lua_State* GetSharedLuaState();
void SetSharedLuaState(lua_State* state);

// Global helpers for the engine's code (saved games, puzzles, dialogue state). Each reads or
// writes one global of the shared state, leaves the stack as it found it and returns true
// (also when no state is open, which changes nothing). Values read as the engine reads every
// script value: true as 1, false as nil.

// True when the global's value is exactly 1 (nil and non-numbers read as 0).
bool ScriptGetGlobalBool(const char* name, bool& value);
// The global's number, 0 for nil and non-numbers.
bool ScriptGetGlobalNumber(const char* name, float& value);
// The field of a global table when it is a number; otherwise value is left as it was.
bool ScriptGetTableNumber(const char* table, const char* key, float& value);
// The global's text (a number in its text form), "" for anything else.
bool ScriptGetGlobalString(const char* name, std::string& value);
// Sets the number 1 or 0.
bool ScriptSetGlobalBool(const char* name, bool value);
bool ScriptSetGlobalNumber(const char* name, float value);
// A null text sets nil.
bool ScriptSetGlobalString(const char* name, const char* value);
