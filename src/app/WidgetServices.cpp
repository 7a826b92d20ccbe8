#include "app/WidgetServices.h"

#include "core/CoreServices.h"
#include "ui/PrintManager.h"
#include "ui/TgaItem.h"
#include "ui/TxtItem.h"

#include <new>

namespace {

// Null when the widget cannot be allocated; the core then says so in its own line.
CTgaItemBase* NewTgaItem() { return new (std::nothrow) CTgaItem; }
CTxtItemBase* NewTxtItem() { return new (std::nothrow) CTxtItem; }
CPrintManagerBase* NewPrintManager() { return new (std::nothrow) CPrintManager; }

} // namespace

void RegisterWidgetServices(CCoreServices& services)
{
    services.newTgaItem = NewTgaItem;
    services.newTxtItem = NewTxtItem;
    services.newPrintManager = NewPrintManager;
}

namespace {

// The program's one registration point runs before main, so the core finds the slots filled.
const bool g_widgetsRegistered = (RegisterWidgetServices(CCoreServices::Get()), true);

} // namespace
