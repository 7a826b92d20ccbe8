#include "app/ViewServices.h"

#include "core/CoreServices.h"
#include "items/ViewItem.h"

void RegisterViewServices(CCoreServices& services)
{
    services.loaders[CCoreServices::ViewLoader] = CViewItem::Register;
}

namespace {

// The program's one registration point runs before main, so the core finds the slot filled.
const bool g_viewsRegistered = (RegisterViewServices(CCoreServices::Get()), true);

} // namespace
