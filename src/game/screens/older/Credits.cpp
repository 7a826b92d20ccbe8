/*
 * Starts the credits in a fixed order: the module's script object, the interface with its own
 * script, then the module script's initialisation, which needs the interface check to have passed.
 */
#include "game/screens/older/Credits.h"

#include "core/Core.h"
#include "game/screens/older/CreditsInterface.h"
#include "script/ScriptManager.h"

#include <memory>
#include <utility>

bool CCredits::Start()
{
    if (!CScriptObject::Create(Name, Script, Depth))
        return false;
    CCore& core = *CCore::GetInstance();
    KeepCurrentInterface();
    auto credits = std::make_unique<CCreditsInterface>(core.GetScreenWidth(), core.GetScreenHeight());
    credits->Create(InterfaceScript);
    MakeCurrent(std::move(credits));
    if (!CheckInterfaceScript())
        return false;
    return core.GetScriptManager().InitializeScript(GetScriptHandle());
}

// The cast relies on Start handing MakeCurrent a CCreditsInterface.
CCreditsInterface* CCredits::GetInterface() const { return static_cast<CCreditsInterface*>(OwnInterface()); }
