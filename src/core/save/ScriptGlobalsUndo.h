#pragma once

// The script globals as they stand, kept so that a restore that fails half-way can put them
// back: every global name with its value, shallow. A restore sets globals to new values and
// the save arrays' reader hands each global a new table, so the values kept are what the
// globals were; a table changed in place would not come back. Holds its copy in the Lua
// registry until it goes.

struct lua_State;

class CScriptGlobalsUndo {
public:
    // Nothing is kept for a null state.
    explicit CScriptGlobalsUndo(lua_State* state);
    ~CScriptGlobalsUndo();
    CScriptGlobalsUndo(const CScriptGlobalsUndo&) = delete;
    CScriptGlobalsUndo& operator=(const CScriptGlobalsUndo&) = delete;

    // Every global back to its kept value; the globals made since are removed.
    void Restore();

private:
    lua_State* m_state = nullptr;
    int m_copy = 0;
};
