/*
 * Creates the concrete widgets and returns them as base pointers, so a caller needs only the
 * forward-declared base classes and none of the widget headers.
 */
#include "app/WidgetServices.h"

#include "ui/widgets/ButtonItem.h"
#include "ui/widgets/JpegItem.h"
#include "ui/menu/Menu.h"
#include "ui/print/PrintManager.h"
#include "ui/widgets/SprItem.h"
#include "ui/widgets/TgaItem.h"
#include "ui/widgets/TxtItem.h"
#include "ui/video/VideoItem.h"

#include <new>

// Null when the widget cannot be allocated; the core then says so in its own line.
CTgaItemBase* NewTgaItem() { return new (std::nothrow) CTgaItem; }
// std::nothrow covers only the object's own allocation; an exception thrown inside a constructor
// still reaches the caller.
CJpegItemBase* NewJpegItem() { return new (std::nothrow) CJpegItem; }
CSprItemBase* NewSprItem() { return new (std::nothrow) CSprItem; }
CTxtItemBase* NewTxtItem() { return new (std::nothrow) CTxtItem; }
CButtonItemBase* NewButtonItem() { return new (std::nothrow) CButtonItem; }
CPrintManagerBase* NewPrintManager() { return new (std::nothrow) CPrintManager; }
CMenuBase* NewMenu() { return new (std::nothrow) CMenu; }
// The owner deletes through the base pointer, which requires a virtual destructor in the base
// class.
CVideoItemBase* NewVideoItem() { return new (std::nothrow) CVideoItem; }
