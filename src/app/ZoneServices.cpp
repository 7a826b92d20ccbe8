#include "app/ZoneServices.h"

#include "core/CoreServices.h"
#include "items/WarpItem.h"
#include "items/ZoneItem.h"

void RegisterZoneServices(CCoreServices& services)
{
    services.loaders[CCoreServices::ZoneLoader] = CZoneItem::Register;
    services.enableZoneNotify = CZoneItem::EnableNotify;
    services.setWarpCenteredView = CWarpItem::SetCenteredView;
}

namespace {

// The program's one registration point runs before main, so the core finds the slots filled.
const bool g_zonesRegistered = (RegisterZoneServices(CCoreServices::Get()), true);

} // namespace
