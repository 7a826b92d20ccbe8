#include "app/InterfaceServices.h"

#include "core/CoreServices.h"
#include "scriptapi/ScriptFunction.h"

void RegisterInterfaceServices(CCoreServices& services)
{
    // The core has no use for StopDialog's result, which only the scripts read.
    services.stopDialog = [] { CScriptFunction::StopDialog(); };
    services.addInventoryItem = [](const char* name) {
        return static_cast<int>(CScriptFunction::AddInventoryItem(name));
    };
}

namespace {

// The program's one registration point runs before main, so the core finds the slots filled.
const bool g_interfaceRegistered = (RegisterInterfaceServices(CCoreServices::Get()), true);

} // namespace
