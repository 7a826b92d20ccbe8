#pragma once

struct lua_State;

// The script API binding: the user types, then the registrations of every family file of
// ScriptFunction.pkg in order. Opens tolua first (a second opening changes nothing).
int tolua_ScriptFunction_open(lua_State* state);
// Sets every global that the open function registered to nil, in the same order: each
// function registration (a name registered twice is cleared twice) and each class table.
void tolua_ScriptFunction_close(lua_State* state);
