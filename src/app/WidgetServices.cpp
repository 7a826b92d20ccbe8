#include "app/WidgetServices.h"

#include "core/CoreServices.h"
#include "ui/TgaItem.h"
#include "ui/TxtItem.h"

#include <new>

namespace {

// Null when the widget cannot be allocated; the core then says so in its own line.
CTgaItemBase* NewTgaItem() { return new (std::nothrow) CTgaItem; }
CTxtItemBase* NewTxtItem() { return new (std::nothrow) CTxtItem; }

} // namespace

void RegisterWidgetServices(CCoreServices& services)
{
    services.newTgaItem = NewTgaItem;
    services.newTxtItem = NewTxtItem;
}

namespace {

// The program's one registration point runs before main, so the core finds the slots filled.
const bool g_widgetsRegistered = (RegisterWidgetServices(CCoreServices::Get()), true);

} // namespace
