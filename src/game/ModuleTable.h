#pragma once

// The game's screen modules by name: the key a name is compared with (in any capitals, the
// first match deciding), the scripts given to the module, and the maker of its class.

#include <span>

class CScriptObject;

struct CModuleRow {
    const char* key;
    // Null: the module keeps its own scripts.
    const char* script;
    const char* interfaceScript;
    // A new module of the row, null when it cannot be made; the maker itself is null until the
    // row's class is part of the game.
    CScriptObject* (*make)(const CModuleRow& row);
};

std::span<const CModuleRow> GetModuleRows();
// The first row whose key is the name, or null.
const CModuleRow* FindModuleRow(const char* name);
