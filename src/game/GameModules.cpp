// The game's module factory: a screen module made by name and posted to start at the next
// frame.

#include "game/Game.h"

#include "game/ModuleTable.h"
#include "game/screens/comics/Comics.h"
#include "game/screens/msgbox/MsgBoxModule.h"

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

CMsgBoxModule* CGame::ShowMsgBox(std::int32_t message, std::int32_t button1, std::int32_t button2, std::int32_t button3)
{
    auto* box = dynamic_cast<CMsgBoxModule*>(CreateModule("MsgBox"));
    if (box)
        box->SetParams(message, button1, button2, button3);
    return box;
}

CComics* CGame::PlayComics(const std::string& name)
{
    auto* comic = dynamic_cast<CComics*>(CreateModule("Comics"));
    if (comic)
        comic->SetName(name);
    return comic;
}
