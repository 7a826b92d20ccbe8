#pragma once

struct lua_State;

// One table of the script API as the host opens it: the program lists its tables in one
// ordered array (as Lua's linit.c lists its libraries) and hands it to the host once.
struct ScriptApiEntry {
    // The creation step after which the table is opened: 3 right after tolua (the
    // binding), 5 after the debugger link (the raw functions).
    int createStep = 3;
    // Registers the table's globals; runs protected, so it may raise a Lua error.
    int (*open)(lua_State* state) = nullptr;
    // Sets every global that open registered to nil; the host closes the tables in
    // reverse order before it closes the state.
    void (*close)(lua_State* state) = nullptr;
};
