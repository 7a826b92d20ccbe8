#include "app/FixedViewServices.h"

#include "core/CoreServices.h"
#include "items/FixedViewItem.h"

void RegisterFixedViewServices(CCoreServices& services)
{
    services.loaders[CCoreServices::FixedViewLoader] = CFixedViewItem::Register;
}

namespace {

// The program's one registration point runs before main, so the core finds the slots filled.
const bool g_fixedViewsRegistered = (RegisterFixedViewServices(CCoreServices::Get()), true);

} // namespace
