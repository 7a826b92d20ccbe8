// The game's module factory: a screen module made by name and posted to start at the next
// frame.

#include "game/Game.h"

#include "game/ModuleTable.h"

CScriptObject* CGame::CreateModule(const char* name)
{
    const CModuleRow* row = FindModuleRow(name);
    if (!row || !row->make)
        return nullptr;
    CScriptObject* module = row->make(*row);
    if (!module)
        return nullptr;
    PostStartModule(module);
    return module;
}
