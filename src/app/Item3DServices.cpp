#include "app/Item3DServices.h"

#include "core/CoreServices.h"
#include "items/Item3D.h"

void RegisterItem3DServices(CCoreServices& services)
{
    services.loaders[CCoreServices::Item3DLoader] = C3DItem::Register;
}

namespace {

// The program's one registration point runs before main, so the core finds the slots filled.
const bool g_items3DRegistered = (RegisterItem3DServices(CCoreServices::Get()), true);

} // namespace
