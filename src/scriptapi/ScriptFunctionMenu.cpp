// The menus, pages and widgets family: the core's menu screen and its pages, and the items of
// those pages, found through the menu's name or the menu object and then by page and name.

#include "scriptapi/ScriptFunction.h"

#include "core/Core.h"
#include "core/ui/Interface.h"
#include "ui/JpegItem.h"
#include "ui/LinkTextItem.h"
#include "ui/Menu.h"
#include "ui/Page.h"
#include "ui/TxtItem.h"
#include "ui/VerticalSliderItem.h"

#include <cstring>
#include <string>

namespace {

CCore& Core() { return *CCore::GetInstance(); }

// The core's own menu screen when menu is it; any other value is no menu.
CMenu* OwnMenu(const void* menu)
{
    auto* own = dynamic_cast<CMenu*>(Core().GetMenuScreen());
    return own && menu == own ? own : nullptr;
}

// The core's menu screen when its name is exactly name.
CMenu* NamedMenu(const char* name)
{
    auto* own = dynamic_cast<CMenu*>(Core().GetMenuScreen());
    return own && name && own->GetName() == name ? own : nullptr;
}

CPage* FindPage(CMenu* menu, const char* page) { return menu && page ? menu->FindPagePtr(page) : nullptr; }

CItem* FindPageItem(CMenu* menu, const char* page, const char* item)
{
    CPage* found = FindPage(menu, page);
    return found && item ? found->FindItemPtr(item) : nullptr;
}

// The item of a page of the named menu, when it is of class T.
template <typename T>
T* NamedMenuItem(const char* menu, const char* page, const char* item)
{
    return dynamic_cast<T*>(FindPageItem(NamedMenu(menu), page, item));
}

template <typename T>
T* OwnMenuItem(const void* menu, const char* page, const char* item)
{
    return dynamic_cast<T*>(FindPageItem(OwnMenu(menu), page, item));
}

// The file of a small picture: the name without its last four characters, then "_S.jpg"; empty
// for a name too short to have them.
std::string SmallPicture(const char* picture)
{
    const std::size_t length = std::strlen(picture);
    if (length < 4)
        return {};
    return std::string(picture, length - 4) + "_S.jpg";
}

} // namespace

//------------------------------------------------------------------------------------------
// The menu screen and its pages

CMenu* CScriptFunction::GetMenuPtr() { return dynamic_cast<CMenu*>(Core().GetMenuScreen()); }

ScriptInteger CScriptFunction::DisplayMenu(ScriptInteger show)
{
    Core().SetMenuScreenMode(show == 1);
    return 0;
}

ScriptInteger CScriptFunction::ActivatePage(void* menu, ScriptText page)
{
    CMenu* own = OwnMenu(menu);
    return own && page && own->ActivePage(page) ? 0 : -1;
}

CPage* CScriptFunction::CreatePageMenu(void* menu, ScriptText page, ScriptText background, ScriptText buildScript,
                                       ScriptText pageScript)
{
    CMenu* own = OwnMenu(menu);
    // The menu refuses a name it has before it makes anything.
    return own ? own->CreatePage(page, background, buildScript, pageScript) : nullptr;
}

ScriptInteger CScriptFunction::RefreshPage(void* menu, ScriptText page)
{
    CPage* found = FindPage(OwnMenu(menu), page);
    if (!found)
        return -1;
    found->ReCreate();
    return 0;
}

ScriptInteger CScriptFunction::ChangeScriptPage(void* menu, ScriptText page, ScriptText script)
{
    CMenu* own = OwnMenu(menu);
    if (!own)
        return -1;
    if (page)
        own->ChangeScriptPage(page, script);
    return 0;
}

double CScriptFunction::GetScriptPage(void* menu, ScriptText page)
{
    CPage* found = FindPage(OwnMenu(menu), page);
    return found ? static_cast<double>(found->GetScriptHandle()) : -1.0;
}

ScriptInteger CScriptFunction::AddItemMenu(CMenu* menu, ScriptText page, ScriptText item)
{
    CPage* found = FindPage(OwnMenu(menu), page);
    if (!found || !item)
        return -1;
    return found->AddItem(item, Core().FindCoreItem(item)) ? 0 : -1;
}

ScriptInteger CScriptFunction::GetCurScript()
{
    CCore& core = Core();
    if (core.GetCurModule() && core.GetCurInterface())
        return static_cast<ScriptInteger>(core.GetCurInterface()->GetScriptHandle());
    if (CMenuBase* menu = core.GetMenuScreen())
        return static_cast<ScriptInteger>(menu->GetScriptHandle());
    return -1;
}

ScriptString CScriptFunction::GetPuzzle()
{
    const CScriptObject* module = Core().GetCurModule();
    return module ? module->GetName() : std::string();
}

//------------------------------------------------------------------------------------------
// The items of pages

ScriptInteger CScriptFunction::SetTxtTxtItem(ScriptText menu, ScriptText page, ScriptText item, ScriptText text)
{
    auto* found = NamedMenuItem<CTxtItem>(menu, page, item);
    if (!found)
        return -1;
    found->SetText(text);
    return 0;
}

ScriptInteger CScriptFunction::SetLinkTxtItem(ScriptText menu, ScriptText page, ScriptText item, ScriptText text)
{
    auto* found = NamedMenuItem<CLinkTextItem>(menu, page, item);
    return found && found->SetLinkTxt(text, 3, 0) ? 0 : -1;
}

ScriptInteger CScriptFunction::EnableItemMenu(ScriptText menu, ScriptText page, ScriptText item, ScriptInteger enable)
{
    auto* found = NamedMenuItem<CItem>(menu, page, item);
    if (!found)
        return -1;
    found->SetEnabled(enable == 1);
    return 0;
}

ScriptInteger CScriptFunction::ShowItemMenu(ScriptText menu, ScriptText page, ScriptText item, ScriptInteger show)
{
    auto* found = NamedMenuItem<CItem>(menu, page, item);
    if (!found)
        return -1;
    found->SetVisible(show == 1);
    return 0;
}

ScriptInteger CScriptFunction::ChangeImageItem(ScriptText menu, ScriptText page, ScriptText item, ScriptText picture,
                                               ScriptInteger small)
{
    auto* found = NamedMenuItem<CJpegItem>(menu, page, item);
    if (!found || !picture)
        return -1;
    const std::string file = small == 1 ? SmallPicture(picture) : std::string(picture);
    if (file.empty())
        return -1;
    const std::string name = found->GetName();
    const float x = found->GetX();
    const float y = found->GetY();
    const float width = found->GetWidth();
    const float height = found->GetHeight();
    Tarnwel::CSurface* surface = Core().GetScreenSurface();
    // The new picture must load before the shown one is let go.
    CJpegItem trial;
    if (!trial.Create(name.c_str(), file.c_str(), surface, x, y, width, height))
        return -1;
    trial.Reset();
    found->Reset();
    return found->Create(name.c_str(), file.c_str(), surface, x, y, width, height) ? 0 : -1;
}

ScriptInteger CScriptFunction::SetLinkTextLevel(void* menu, ScriptText page, ScriptText item, ScriptInteger level)
{
    auto* found = OwnMenuItem<CLinkTextItem>(menu, page, item);
    if (!found)
        return -1;
    found->SetLevel(static_cast<float>(level));
    return 0;
}

ScriptNumber CScriptFunction::GetSliderLevel(void* menu, ScriptText page, ScriptText item)
{
    auto* found = OwnMenuItem<CVerticalSliderItem>(menu, page, item);
    return found ? found->GetLevel() : -1.0f;
}

ScriptInteger CScriptFunction::SetSliderLevel(void* menu, ScriptText page, ScriptText item, ScriptNumber level)
{
    auto* found = OwnMenuItem<CVerticalSliderItem>(menu, page, item);
    if (!found)
        return -1;
    float clamped = level;
    if (clamped < found->GetMinimum())
        clamped = found->GetMinimum();
    if (clamped > found->GetMaximum())
        clamped = found->GetMaximum();
    found->SetLevel(clamped);
    if (found->IsNotifying())
        found->Notify("Scroll", found->GetNotifyTarget(), 0);
    return 0;
}
