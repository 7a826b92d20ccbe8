#pragma once

class CButtonItemBase;
class CJpegItemBase;
class CMenuBase;
class CPrintManagerBase;
class CSprItemBase;
class CTgaItemBase;
class CTxtItemBase;
class CVideoItemBase;
struct CCoreServices;

// The widgets the core makes without naming them: the mask's TGA picture, the fixed view's
// background, the cursors' and the message box's sprites, the text widget of the interface's
// hint and the message box, the message box's buttons, the print manager, the menu screen and
// the video item. Each is a new object the caller owns, or null when it cannot be allocated.
CTgaItemBase* NewTgaItem();
CJpegItemBase* NewJpegItem();
CSprItemBase* NewSprItem();
CTxtItemBase* NewTxtItem();
CButtonItemBase* NewButtonItem();
CPrintManagerBase* NewPrintManager();
CMenuBase* NewMenu();
CVideoItemBase* NewVideoItem();

// Fills the core's slots for those widgets (Registrations.cpp).
void RegisterWidgetServices(CCoreServices& services);
