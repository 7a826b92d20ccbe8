#include "app/WidgetServices.h"

#include "core/CoreServices.h"
#include "ui/ButtonItem.h"
#include "ui/Menu.h"
#include "ui/PrintManager.h"
#include "ui/SprItem.h"
#include "ui/TgaItem.h"
#include "ui/TxtItem.h"
#include "ui/VideoItem.h"

#include <new>

namespace {

// Null when the widget cannot be allocated; the core then says so in its own line.
CTgaItemBase* NewTgaItem() { return new (std::nothrow) CTgaItem; }
CSprItemBase* NewSprItem() { return new (std::nothrow) CSprItem; }
CTxtItemBase* NewTxtItem() { return new (std::nothrow) CTxtItem; }
CButtonItemBase* NewButtonItem() { return new (std::nothrow) CButtonItem; }
CPrintManagerBase* NewPrintManager() { return new (std::nothrow) CPrintManager; }
CMenuBase* NewMenu() { return new (std::nothrow) CMenu; }
CVideoItemBase* NewVideoItem() { return new (std::nothrow) CVideoItem; }

} // namespace

void RegisterWidgetServices(CCoreServices& services)
{
    services.newTgaItem = NewTgaItem;
    services.newSprItem = NewSprItem;
    services.newTxtItem = NewTxtItem;
    services.newButtonItem = NewButtonItem;
    services.newPrintManager = NewPrintManager;
    services.newMenu = NewMenu;
    services.newVideoItem = NewVideoItem;
}

namespace {

// The program's one registration point runs before main, so the core finds the slots filled.
const bool g_widgetsRegistered = (RegisterWidgetServices(CCoreServices::Get()), true);

} // namespace
