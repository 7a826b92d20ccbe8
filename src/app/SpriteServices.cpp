#include "app/SpriteServices.h"

#include "core/CoreServices.h"
#include "items/SpwItem.h"
#include "items/TicManager.h"

void RegisterSpriteServices(CCoreServices& services)
{
    services.loaders[CCoreServices::SpwLoader] = CSpwItem::Register;
    services.enableSpwNotify = CSpwItem::EnableNotify;
    CSpwItem::SetTicManager(&CTicManager::Shared());
}

namespace {

// The program's one registration point runs before main, so the core finds the slots filled.
const bool g_spritesRegistered = (RegisterSpriteServices(CCoreServices::Get()), true);

} // namespace
