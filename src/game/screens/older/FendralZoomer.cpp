/*
 * Brings the zoomer up in a fixed order: the module's own script object, the interface made
 * current and created, then the module script's Initialize.
 */
#include "game/screens/older/FendralZoomer.h"

#include "core/Core.h"
#include "game/screens/older/FendralZoomerInterface.h"
#include "script/ScriptManager.h"

#include <memory>

CFendralZoomer::CFendralZoomer(const char* script, const char* interfaceScript)
    : m_script(script ? script : DefaultScript),
      m_interfaceScript(interfaceScript ? interfaceScript : DefaultInterfaceScript)
{
}

bool CFendralZoomer::Start()
{
    if (!CScriptObject::Create(Name, m_script.c_str(), Depth))
        return false;
    KeepCurrentInterface();
    MakeCurrent(std::make_unique<CFendralZoomerInterface>());
    GetInterface()->Create(m_interfaceScript.c_str());
    if (!CheckInterfaceScript())
        return false;
    return CCore::GetInstance()->GetScriptManager().InitializeScript(GetScriptHandle());
}

CFendralZoomerInterface* CFendralZoomer::GetInterface() const
{
    // The cast holds because Start gives MakeCurrent no other type than CFendralZoomerInterface.
    return static_cast<CFendralZoomerInterface*>(OwnInterface());
}
