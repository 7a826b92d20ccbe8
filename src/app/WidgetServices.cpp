#include "app/WidgetServices.h"

#include "ui/ButtonItem.h"
#include "ui/JpegItem.h"
#include "ui/Menu.h"
#include "ui/PrintManager.h"
#include "ui/SprItem.h"
#include "ui/TgaItem.h"
#include "ui/TxtItem.h"
#include "ui/VideoItem.h"

#include <new>

// Null when the widget cannot be allocated; the core then says so in its own line.
CTgaItemBase* NewTgaItem() { return new (std::nothrow) CTgaItem; }
CJpegItemBase* NewJpegItem() { return new (std::nothrow) CJpegItem; }
CSprItemBase* NewSprItem() { return new (std::nothrow) CSprItem; }
CTxtItemBase* NewTxtItem() { return new (std::nothrow) CTxtItem; }
CButtonItemBase* NewButtonItem() { return new (std::nothrow) CButtonItem; }
CPrintManagerBase* NewPrintManager() { return new (std::nothrow) CPrintManager; }
CMenuBase* NewMenu() { return new (std::nothrow) CMenu; }
CVideoItemBase* NewVideoItem() { return new (std::nothrow) CVideoItem; }
