/*
 * Starts the older menu screen. The module's own script is made first, then the interface is built
 * at the core's screen size and made current, and the script's Initialize runs last, so it finds
 * the menu already in place.
 */
#include "game/screens/older/MenusModule.h"

#include "core/Core.h"
#include "game/screens/older/MenuInterface.h"
#include "script/ScriptManager.h"

#include <memory>
#include <utility>

CMenusModule::CMenusModule(const char* name) : m_moduleName(name ? name : "") {}

bool CMenusModule::Start()
{
    if (!CScriptObject::Create(Name, Script, Depth))
        return false;
    CCore& core = *CCore::GetInstance();
    KeepCurrentInterface();
    auto menu = std::make_unique<CMenuInterface>(core.GetScreenWidth(), core.GetScreenHeight());
    menu->Create(InterfaceScript);
    MakeCurrent(std::move(menu));
    if (!CheckInterfaceScript())
        return false;
    return core.GetScriptManager().InitializeScript(GetScriptHandle());
}

CMenuInterface* CMenusModule::GetInterface() const { return static_cast<CMenuInterface*>(OwnInterface()); }
