#include "app/WarpStateServices.h"

#include "core/CoreServices.h"
#include "scriptapi/ScriptFunction.h"

void RegisterWarpStateServices(CCoreServices& services)
{
    // The core has no use for the results, which only the scripts read.
    services.saveWarpState = [] { CScriptFunction::SaveWarpState(); };
    services.restaureWarpState = [] { CScriptFunction::RestaureWarpState(); };
    services.restaureOrientation = [] { CScriptFunction::RestaureOrientation(); };
}

namespace {

// The program's one registration point runs before main, so the core finds the slots filled.
const bool g_warpStateRegistered = (RegisterWarpStateServices(CCoreServices::Get()), true);

} // namespace
