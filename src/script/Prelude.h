#pragma once

struct lua_State;

// Gives scripts the Lua 4.0 global names they were written against (string and table
// helpers, mathematics in degrees, random numbers of the Windows run time, call, dostring,
// getglobal, setglobal, date, clock) over the Lua 5.1 libraries the host opened. Guards
// the loaders against precompiled chunks. Runs protected; returns the runtime's status.
int OpenPrelude(lua_State* state);
