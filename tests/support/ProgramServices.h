#pragma once

// The program's service slots and script API, as its registration point fills them, for the
// tests that run the game's own start-up.

#include "app/FixedViewServices.h"
#include "app/InterfaceServices.h"
#include "app/Item3DServices.h"
#include "app/PanoramaServices.h"
#include "app/ScriptApiTable.h"
#include "app/SpriteServices.h"
#include "app/ViewServices.h"
#include "app/WarpStateServices.h"
#include "app/WidgetServices.h"
#include "app/ZoneServices.h"
#include "core/CoreServices.h"
#include "script/ScriptManager.h"

inline void RegisterProgramServices()
{
    CCoreServices& services = CCoreServices::Get();
    for (auto registerServices : {RegisterPanoramaServices, RegisterSpriteServices, RegisterWarpStateServices,
                                  RegisterWidgetServices, RegisterZoneServices, RegisterViewServices,
                                  RegisterFixedViewServices, RegisterItem3DServices, RegisterInterfaceServices})
        registerServices(services);
    CScriptManager::SetApi(GetScriptApiTable());
}
