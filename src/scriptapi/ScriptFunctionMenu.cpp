// The menus, pages and widgets family: the core's menu screen and its pages, and the items of
// those pages, found through the menu's name or the menu object and then by page and name.

#include "scriptapi/ScriptFunction.h"

#include "core/Core.h"
#include "core/ui/Interface.h"
#include "core/ui/LayoutContainer.h"
#include "core/world/Scene.h"
#include "core/world/SpwItemBase.h"
#include "scriptapi/ScriptNumbers.h"
#include "scriptapi/ScriptOwner.h"
#include "ui/widgets/ButtonItem.h"
#include "ui/widgets/LstBoxItem.h"
#include "ui/widgets/JpegItem.h"
#include "ui/widgets/LinkTextItem.h"
#include "ui/menu/Menu.h"
#include "ui/menu/Page.h"
#include "ui/widgets/SaveItem.h"
#include "ui/widgets/SprItem.h"
#include "ui/widgets/TgaItem.h"
#include "ui/widgets/TxtItem.h"
#include "ui/widgets/VerticalSliderItem.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <span>
#include <utility>
#include <string>

namespace {

// The instance is dereferenced without a test, so the core must exist before a script calls into
// this family.
CCore& Core() { return *CCore::GetInstance(); }

// The core's own menu screen when menu is it; any other value is no menu.
CMenu* OwnMenu(const void* menu)
{
    // The cast yields null both when the core has no menu screen and when its screen is of another
    // class.
    auto* own = dynamic_cast<CMenu*>(Core().GetMenuScreen());
    // The script's value is compared as an address and not dereferenced, so a pointer to a menu
    // that is gone fails to match instead of being read. The address that matches is that of the
    // CMenu itself, which is what GetMenuPtr hands out.
    return own && menu == own ? own : nullptr;
}

// The core's menu screen when its name is exactly name.
CMenu* NamedMenu(const char* name)
{
    auto* own = dynamic_cast<CMenu*>(Core().GetMenuScreen());
    // A null name finds no menu; it is tested before the comparison.
    return own && name && own->GetName() == name ? own : nullptr;
}

// A null menu is accepted and gives no page, so the result of OwnMenu or NamedMenu can be passed
// in without a test of its own.
CPage* FindPage(CMenu* menu, const char* page) { return menu && page ? menu->FindPagePtr(page) : nullptr; }

CItem* FindPageItem(CMenu* menu, const char* page, const char* item)
{
    // A wrong menu or a missing page arrives here as null and is passed on as no item.
    CPage* found = FindPage(menu, page);
    return found && item ? found->FindItemPtr(item) : nullptr;
}

// The item of a page of the named menu, when it is of class T.
template <typename T>
T* NamedMenuItem(const char* menu, const char* page, const char* item)
{
    // dynamic_cast of null is null, so the caller's single test covers a wrong menu name, a
    // missing page, a missing item and an item of another class. With T as CItem an item of any
    // class is accepted.
    return dynamic_cast<T*>(FindPageItem(NamedMenu(menu), page, item));
}

// The same search as NamedMenuItem, but the script identifies the menu by its object instead of
// its name.
template <typename T>
T* OwnMenuItem(const void* menu, const char* page, const char* item)
{
    return dynamic_cast<T*>(FindPageItem(OwnMenu(menu), page, item));
}

// The file of a small picture: the name without its last four characters, then "_S.jpg"; empty
// for a name too short to have them.
std::string SmallPicture(const char* picture)
{
    // The picture must not be null here; ChangeImageItem tests it before calling.
    const std::size_t length = std::strlen(picture);
    if (length < 4)
        return {};
    // Four characters are cut whatever they are: "door.jpg" has 8, keeps "door" and becomes
    // "door_S.jpg", while "door.jpeg" has 9, keeps "door." and becomes "door._S.jpg". A name of
    // exactly four characters gives just "_S.jpg".
    return std::string(picture, length - 4) + "_S.jpg";
}

// The core item of that name in any capitals, when it is of class T.
template <typename T>
T* CoreItem(const char* name)
{
    return name ? dynamic_cast<T*>(Core().FindCoreItem(name)) : nullptr;
}

// The core's item of that name, else the current scene's.
CItem* AnyItem(const char* name)
{
    if (!name)
        return nullptr;
    // The core is asked first, so a core item hides a scene item of the same name.
    if (CItem* item = Core().FindCoreItem(name))
        return item;
    return CurrentSceneItem(name);
}

// Finds the item by address alone, without reading through the pointer that is sought, which may
// be stale. Taking &*held lets the same code serve lists of plain and of smart pointers, and the
// cast to CItem makes both sides addresses of the same base.
template <typename List>
bool Holds(const List& items, const CItem* item)
{
    return std::any_of(items.begin(), items.end(),
                       [item](const auto& held) { return static_cast<const CItem*>(&*held) == item; });
}

// The item when it is still one of the core's or of the current scene's; a value whose item
// was destroyed is none.
CItem* LiveItem(CItem* item)
{
    if (!item)
        return nullptr;
    // Until a match is found the pointer must not be dereferenced, for the script may have kept it
    // after the item was destroyed. The core's items need no scene, so they are searched before
    // the scene is asked for.
    if (Holds(Core().GetCoreItems(), item))
        return item;
    const CScene* scene = Core().GetCurScenePtr();
    if (!scene)
        return nullptr;
    // The scene's view item is compared on its own, in addition to the three lists.
    const bool held = Holds(scene->Get3DItems(), item) || Holds(scene->GetSprites(), item) ||
                      Holds(scene->GetOtherItems(), item) || scene->GetViewItem() == item;
    return held ? item : nullptr;
}

// The string-table text of a text id; null for -1, "" for 0 and for ids the table lacks.
const char* TextOfId(ScriptInteger id)
{
    // -1 is caught before the cast. Other negative ids are looked up as large unsigned ones: -2
    // becomes 4294967294.
    return id == -1 ? nullptr : Core().GetStringManager().GetString(static_cast<std::uint32_t>(id));
}

using AlignmentCode = std::pair<const char*, std::uint32_t>;

// The text item's alignment keywords and their codes.
constexpr AlignmentCode HorizontalCodes[] = {
    {"HA_DEFAULT", 4}, {"HA_LEFT", 0}, {"HA_RIGHT", 1}, {"HA_CENTER", 2}, {"HA_JUSTIFY", 3}};
// VA_DEFAULT shares code 0 with VA_TOP, whereas HA_DEFAULT has a code of its own, 4, apart from
// HA_LEFT.
constexpr AlignmentCode VerticalCodes[] = {
    {"VA_DEFAULT", 0}, {"VA_TOP", 0}, {"VA_BOTTOM", 1}, {"VA_CENTER", 2}, {"VA_JUSTIFY", 3}};

// The keyword's code, compared exactly; false for a keyword outside the table or none.
bool FindAlignment(std::span<const AlignmentCode> codes, const char* keyword, std::uint32_t& code)
{
    // strcmp must not be given null, so a missing keyword is refused before the search.
    if (!keyword)
        return false;
    for (const auto& [word, value] : codes)
        if (std::strcmp(keyword, word) == 0) {
            // The caller's code is written on a match alone and otherwise keeps its value.
            // "HA_CENTER" gives 2, while "ha_center" is refused.
            code = value;
            return true;
        }
    return false;
}

// The made widget joins the core's items; one that failed its creation is deleted.
template <typename T>
CItem* Joined(std::unique_ptr<T> widget, bool created)
{
    // The order matters: a widget that failed its creation must not be offered to the core, and a
    // null widget, as CreateLstBoxItem may pass, is not used. The unique_ptr still owns the widget
    // during CreateItem, so a refusal by the core deletes it on return.
    if (!created || !Core().CreateItem(widget.get()))
        return nullptr;
    // Ownership is given up only after the core has accepted the widget; the script receives a
    // plain pointer that it does not own.
    return widget.release();
}

} // namespace

//------------------------------------------------------------------------------------------
// The menu screen and its pages

CMenu* CScriptFunction::GetMenuPtr() { return dynamic_cast<CMenu*>(Core().GetMenuScreen()); }

ScriptInteger CScriptFunction::DisplayMenu(ScriptInteger show)
{
    // Only 1 shows the menu; any other value, 2 or -1 included, hides it. The cursor mode is
    // switched with the screen so that the two agree.
    Core().SetMenuScreenMode(show == 1);
    Core().SetMenuCursorMode(show == 1);
    return 0;
}

ScriptInteger CScriptFunction::ActivatePage(void* menu, ScriptText page)
{
    CMenu* own = OwnMenu(menu);
    // The result is 0 only when the menu is the core's own, a page name is given and the menu
    // accepts it.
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
    // The page object stays the same and is rebuilt in place.
    found->ReCreate();
    return 0;
}

ScriptInteger CScriptFunction::ChangeScriptPage(void* menu, ScriptText page, ScriptText script)
{
    CMenu* own = OwnMenu(menu);
    if (!own)
        return -1;
    // A null page name changes nothing yet still answers 0; -1 is kept for a menu that is not the
    // core's own. What ChangeScriptPage makes of the name is not reported to the script.
    if (page)
        own->ChangeScriptPage(page, script);
    return 0;
}

double CScriptFunction::GetScriptPage(void* menu, ScriptText page)
{
    CPage* found = FindPage(OwnMenu(menu), page);
    // A double holds every 32-bit integer exactly, so a handle of that size comes through
    // unrounded.
    return found ? static_cast<double>(found->GetScriptHandle()) : -1.0;
}

ScriptInteger CScriptFunction::AddItemMenu(CMenu* menu, ScriptText page, ScriptText item)
{
    CPage* found = FindPage(OwnMenu(menu), page);
    if (!found || !item)
        return -1;
    // The item is looked up among the core's items alone, so a widget has to be made by one of the
    // creators below before it can be put on a page. AddItem has the last word on the result.
    return found->AddItem(item, Core().FindCoreItem(item)) ? 0 : -1;
}

ScriptInteger CScriptFunction::GetCurScript()
{
    CCore& core = Core();
    // An open module takes precedence over the menu, but the handle comes from the interface, not
    // from the module. If either of the two is missing, the menu screen's script is the answer.
    if (core.GetCurModule() && core.GetCurInterface())
        return static_cast<ScriptInteger>(core.GetCurInterface()->GetScriptHandle());
    if (CMenuBase* menu = core.GetMenuScreen())
        return static_cast<ScriptInteger>(menu->GetScriptHandle());
    return -1;
}

ScriptString CScriptFunction::GetPuzzle()
{
    const CScriptObject* module = Core().GetCurModule();
    // With no module open the script gets an empty string, not a null.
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
    // Only 1 enables; any other value disables.
    found->SetEnabled(enable == 1);
    return 0;
}

ScriptInteger CScriptFunction::ShowItemMenu(ScriptText menu, ScriptText page, ScriptText item, ScriptInteger show)
{
    auto* found = NamedMenuItem<CItem>(menu, page, item);
    if (!found)
        return -1;
    // Only 1 shows the item here, unlike SetVisibleItem, where any value but 0 does: 2 hides an
    // item through this function and shows it through that one.
    found->SetVisible(show == 1);
    return 0;
}

ScriptInteger CScriptFunction::ChangeImageItem(ScriptText menu, ScriptText page, ScriptText item, ScriptText picture,
                                               ScriptInteger small)
{
    auto* found = NamedMenuItem<CJpegItem>(menu, page, item);
    if (!found || !picture)
        return -1;
    // Only a small value of exactly 1 selects the derived name, so "map.jpg" is then loaded as
    // "map_S.jpg".
    const std::string file = small == 1 ? SmallPicture(picture) : std::string(picture);
    if (file.empty())
        return -1;
    // Name, place and size are copied out now because the item is reset before the Create that
    // needs them again.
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
    // The shown picture is let go only at this point; each earlier return leaves the item as it
    // was. The trial has been reset already, so the item then loads the file for itself with the
    // same arguments.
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
    // The number is checked before the clamp because a NaN is false in both comparisons below and
    // would reach the slider unchanged.
    if (!found || !FiniteNumbers("SetSliderLevel", {level}))
        return -1;
    // Out-of-range levels are moved to the nearer end and not refused: with a range of 0 to 100,
    // 130 is set as 100 and -5 as 0, and the script still gets 0 as its result.
    float clamped = level;
    if (clamped < found->GetMinimum())
        clamped = found->GetMinimum();
    if (clamped > found->GetMaximum())
        clamped = found->GetMaximum();
    found->SetLevel(clamped);
    // The level is set before the notification goes out, so a receiver that asks for it reads the
    // new, clamped value. The notification does not depend on the level having changed.
    if (found->IsNotifying())
        found->Notify("Scroll", found->GetNotifyTarget(), 0);
    return 0;
}

//------------------------------------------------------------------------------------------
// The creators

CItem* CScriptFunction::CreateLstBoxItem(ScriptText name, ScriptText sprite, ScriptInteger font, ScriptNumber x,
                                         ScriptNumber y, ScriptNumber width, ScriptNumber height)
{
    if (!name || !FiniteNumbers("CreateLstBoxItem", {x, y, width, height}))
        return nullptr;
    // The list keeps a background that fails to load; it is then left out.
    std::unique_ptr<CLstBoxItem> list =
        CLstBoxItem::CreateForScript(name, sprite, static_cast<BYTE>(font), x, y, width, height);
    // This must be read before the move. Within the call below, the order in which the arguments
    // are evaluated is not fixed, and a list already moved from would test as null.
    const bool created = list != nullptr;
    return Joined(std::move(list), created);
}

CItem* CScriptFunction::CreateButtonItem(ScriptText name, ScriptText sprite, ScriptInteger textId, ScriptInteger font,
                                         ScriptNumber gap, ScriptNumber x, ScriptNumber y, ScriptNumber textOffset,
                                         ScriptInteger referenceWidth, ScriptInteger referenceHeight)
{
    if (!FiniteNumbers("CreateButtonItem", {gap, x, y, textOffset}))
        return nullptr;
    auto button = std::make_unique<CButtonItem>();
    // A null name skips Create, and Joined then deletes the button. A text id of -1 passes a null
    // text, as distinct from the empty one that id 0 gives. The font keeps its low 8 bits, so 256
    // becomes 0.
    const bool created = name && button->Create(name, sprite, TextOfId(textId), static_cast<std::uint8_t>(font), gap, x,
                                                y, referenceWidth, referenceHeight, textOffset, 3);
    return Joined(std::move(button), created);
}

CItem* CScriptFunction::CreateTextItem(ScriptText name, ScriptInteger textId, ScriptInteger font, ScriptNumber x,
                                       ScriptNumber y, ScriptNumber width, ScriptNumber height, ScriptInteger red,
                                       ScriptInteger green, ScriptInteger blue, ScriptText horizontal,
                                       ScriptText vertical)
{
    if (!FiniteNumbers("CreateTextItem", {x, y, width, height}))
        return nullptr;
    std::uint32_t horizontalCode = 0;
    std::uint32_t verticalCode = 0;
    // Both keywords must be in their tables; an unknown or missing one ends the call before any
    // widget is made, with no fall back to the default alignment.
    if (!FindAlignment(HorizontalCodes, horizontal, horizontalCode) ||
        !FindAlignment(VerticalCodes, vertical, verticalCode))
        return nullptr;
    auto text = std::make_unique<CTxtItem>();
    // TextOfId gives null for -1, so that id is turned into an empty text here; the button creator
    // passes the null on instead.
    const char* shown = textId == -1 ? "" : TextOfId(textId);
    const std::uint32_t colour = ScriptColour(red, green, blue);
    const bool created = name && text->Create(name, shown, static_cast<std::uint8_t>(font), &colour, x, y,
                                              horizontalCode, verticalCode, width, height);
    return Joined(std::move(text), created);
}

CItem* CScriptFunction::CreateVerticalSliderItem(ScriptText name, ScriptText sprite, ScriptNumber x, ScriptNumber y,
                                                 ScriptNumber width, ScriptNumber height)
{
    if (!FiniteNumbers("CreateVerticalSliderItem", {x, y, width, height}))
        return nullptr;
    auto slider = std::make_unique<CVerticalSliderItem>();
    // The sprite is required here, whereas the button creator hands a null one on to its widget.
    const bool created = name && sprite && slider->Create(name, sprite, x, y, width, height);
    return Joined(std::move(slider), created);
}

CItem* CScriptFunction::CreateSaveItem(ScriptText name, ScriptNumber x, ScriptNumber y)
{
    if (!FiniteNumbers("CreateSaveItem", {x, y}))
        return nullptr;
    auto slot = std::make_unique<CSaveItem>();
    const bool created = name && slot->Create(name, x, y);
    return Joined(std::move(slot), created);
}

CItem* CScriptFunction::CreateLinkTextItem(ScriptText name, ScriptText text, ScriptInteger font, ScriptNumber x,
                                           ScriptNumber y, ScriptNumber width, ScriptNumber height)
{
    if (!FiniteNumbers("CreateLinkTextItem", {x, y, width, height}))
        return nullptr;
    auto links = std::make_unique<CLinkTextItem>();
    // The text comes directly from the script and not from the string table, so no text id is
    // involved.
    const bool created = name && links->Create(name, text, static_cast<std::uint8_t>(font), x, y, width, height);
    return Joined(std::move(links), created);
}

CItem* CScriptFunction::CreateJpegItem(ScriptText name, ScriptText picture, ScriptNumber x, ScriptNumber y,
                                       ScriptNumber width, ScriptNumber height)
{
    if (!FiniteNumbers("CreateJpegItem", {x, y, width, height}))
        return nullptr;
    auto jpeg = std::make_unique<CJpegItem>();
    Tarnwel::CSurface* surface = Core().GetScreenSurface();
    bool created = false;
    // A zero in either dimension drops both: 200 by 0 calls the form without a size, just as 0 by
    // 0 does. Only when neither is zero are width and height passed on.
    if (name && picture)
        created = width == 0.0f || height == 0.0f ? jpeg->Create(name, picture, surface, x, y)
                                                  : jpeg->Create(name, picture, surface, x, y, width, height);
    return Joined(std::move(jpeg), created);
}

CItem* CScriptFunction::CreateTgaItem(ScriptText name, ScriptText picture, ScriptNumber x, ScriptNumber y,
                                      ScriptInteger red, ScriptInteger green, ScriptInteger blue)
{
    if (!FiniteNumbers("CreateTgaItem", {x, y}))
        return nullptr;
    auto tga = std::make_unique<CTgaItem>();
    const std::uint32_t colour = ScriptColour(red, green, blue);
    // There is no size to give, unlike for a JPEG item; the colour is handed over by address and
    // so needs a local of its own.
    const bool created = name && picture && tga->Create(name, picture, Core().GetScreenSurface(), x, y, &colour);
    return Joined(std::move(tga), created);
}

CItem* CScriptFunction::CreateSprItem(ScriptText name, ScriptText sprite, ScriptInteger frameTime, ScriptNumber x,
                                      ScriptNumber y, ScriptInteger flag)
{
    if (!name)
        return nullptr;
    // A core item of that name, of any class, is the answer.
    if (CItem* existing = Core().FindCoreItem(name))
        return existing;
    // The numbers are checked only once no existing item was found, so a repeated call returns the
    // first item whatever position or sprite it names, and leaves that item unchanged.
    if (!FiniteNumbers("CreateSprItem", {x, y}))
        return nullptr;
    const CInterface* ui = Core().GetCurInterface();
    // The script gives no reference size here, as it does for a button: it is the current
    // interface's, or 640 by 480 while there is none.
    const std::int32_t referenceWidth = ui ? ui->GetWidth() : 640;
    const std::int32_t referenceHeight = ui ? ui->GetHeight() : 480;
    auto item = std::make_unique<CSprItem>();
    const bool created =
        sprite && item->Create(name, sprite, frameTime, x, y, referenceWidth, referenceHeight, flag != 0, 0);
    return Joined(std::move(item), created);
}

//------------------------------------------------------------------------------------------
// The items of the core and of the current scene

ScriptInteger CScriptFunction::DestroyItem(CItem* item)
{
    // The script's pointer may be stale, so it is matched against the living items before it is
    // used. Destroying the same item twice therefore gives -1 the second time, unless a new item
    // has taken its address.
    CItem* live = LiveItem(item);
    return live && Core().DestroyItem(live) ? 0 : -1;
}

ScriptInteger CScriptFunction::DestroyItemByName(ScriptText name)
{
    return name && Core().DestroyItemByName(name) ? 0 : -1;
}

ScriptInteger CScriptFunction::AddLstLine(ScriptText name, ScriptText line)
{
    auto* list = CoreItem<CLstBoxItem>(name);
    // The list's own result is passed on, so a value other than -1 comes from AddString.
    return list ? list->AddString(line) : -1;
}

ScriptInteger CScriptFunction::ClearLstLines(ScriptText name)
{
    auto* list = CoreItem<CLstBoxItem>(name);
    if (!list)
        return -1;
    list->Clear();
    return 0;
}

ScriptInteger CScriptFunction::GetLstPos(ScriptText name)
{
    auto* list = CoreItem<CLstBoxItem>(name);
    return list ? list->GetSelection() : -1;
}

ScriptInteger CScriptFunction::SetLstPos(ScriptText name, ScriptInteger line)
{
    auto* list = CoreItem<CLstBoxItem>(name);
    if (!list)
        return -1;
    // The line number is passed on unchecked by this function, and the result is 0 whatever the
    // list does with it.
    list->SetLstPos(line);
    return 0;
}

ScriptInteger CScriptFunction::SetColorTxtButtonItem(ScriptText name, ScriptInteger red1, ScriptInteger green1,
                                                     ScriptInteger blue1, ScriptInteger red2, ScriptInteger green2,
                                                     ScriptInteger blue2, ScriptInteger red3, ScriptInteger green3,
                                                     ScriptInteger blue3)
{
    auto* button = CoreItem<CButtonItem>(name);
    if (!button)
        return -1;
    const std::uint32_t normal = ScriptColour(red1, green1, blue1);
    const std::uint32_t over = ScriptColour(red2, green2, blue2);
    const std::uint32_t disabled = ScriptColour(red3, green3, blue3);
    // The nine numbers form three red, green and blue triples, in the order normal, over,
    // disabled.
    button->SetColor(&normal, &over, &disabled);
    return 0;
}

ScriptInteger CScriptFunction::SetColorLinkTextItem(ScriptText name, ScriptInteger red1, ScriptInteger green1,
                                                    ScriptInteger blue1, ScriptInteger red2, ScriptInteger green2,
                                                    ScriptInteger blue2, ScriptInteger red3, ScriptInteger green3,
                                                    ScriptInteger blue3)
{
    auto* text = CoreItem<CLinkTextItem>(name);
    if (!text)
        return -1;
    const std::uint32_t plain = ScriptColour(red1, green1, blue1);
    const std::uint32_t link = ScriptColour(red2, green2, blue2);
    const std::uint32_t hover = ScriptColour(red3, green3, blue3);
    // The triples are taken in the order plain, link, hover.
    text->SetColor(&plain, &link, &hover, 0);
    return 0;
}

ScriptInteger CScriptFunction::SetMemoSelectionLinkTextItem(ScriptText name, ScriptInteger keep)
{
    auto* text = CoreItem<CLinkTextItem>(name);
    if (!text)
        return -1;
    text->SetMemoSelection(keep != 0);
    return 0;
}

ScriptInteger CScriptFunction::SetScriptItem(ScriptText name, ScriptInteger handle)
{
    auto* item = CoreItem<CItem>(name);
    if (!item)
        return -1;
    // The handle is reinterpreted as unsigned, so -1 is passed as 4294967295.
    item->SetScriptItem(static_cast<std::uint32_t>(handle));
    return 0;
}

ScriptInteger CScriptFunction::SetNotifyItem(ScriptText name, CMenu* menu, ScriptInteger notify)
{
    auto* item = CoreItem<CItem>(name);
    CMenu* own = OwnMenu(menu);
    if (!item || !own)
        return -1;
    // The menu's address, as an integer, is the target the item is given. Both lookups are tested
    // first, so a wrong menu leaves the item untouched. The item's enabled state is not changed
    // here, unlike in SetNotifyZone.
    item->SetNotifyItem(notify == 1, reinterpret_cast<std::uintptr_t>(own));
    return 0;
}

ScriptInteger CScriptFunction::SetNotifyZone(ScriptText zone, ScriptInteger notify)
{
    // Only the current scene is searched; a core item of that name is not found.
    CItem* item = CurrentSceneItem(zone);
    if (!item)
        return -1;
    // The target is the scene itself, where SetNotifyItem gives the menu. The zone is enabled or
    // disabled along with its notifications, and any value but 1 turns both off.
    item->SetNotifyItem(notify == 1, reinterpret_cast<std::uintptr_t>(Core().GetCurScenePtr()));
    item->SetEnabled(notify == 1);
    return 0;
}

ScriptInteger CScriptFunction::SetVisibleItem(ScriptText name, ScriptInteger show)
{
    CItem* item = AnyItem(name);
    if (!item)
        return -1;
    // Any value but 0 shows the item.
    item->SetVisible(show != 0);
    return 0;
}

ScriptInteger CScriptFunction::SetVisibleItemCond(ScriptText name, ScriptInteger show)
{
    CItem* item = AnyItem(name);
    if (!item)
        return -1;
    // SetVisible is called only for a real change. The wanted state is reduced to true or false
    // before comparing, so 2 on a visible item counts as no change.
    if (item->IsVisible() != (show != 0))
        item->SetVisible(show != 0);
    return 0;
}

ScriptInteger CScriptFunction::IsVisibleItem(ScriptText name)
{
    CItem* item = AnyItem(name);
    if (!item)
        return -1;
    // There are three answers, and the -1 for an unknown name is not zero, so a script should
    // compare with 1 instead of testing for non-zero.
    return item->IsVisible() ? 1 : 0;
}

ScriptInteger CScriptFunction::EnableItem(ScriptText name, ScriptInteger enable)
{
    CItem* item = AnyItem(name);
    if (!item)
        return -1;
    // Only 1 enables, so the 2 that would show an item through SetVisibleItem disables it here.
    item->SetEnabled(enable == 1);
    return 0;
}

void CScriptFunction::ShowItemGame() {}

ScriptInteger CScriptFunction::SetItemLocDescr(ScriptText name, ScriptInteger shortId, ScriptInteger longId)
{
    // The third id is passed as -1; all three places are handed over in one call.
    return SetItemLocDescr2(name, shortId, longId, -1);
}

ScriptInteger CScriptFunction::SetItemLocDescr2(ScriptText name, ScriptInteger shortId, ScriptInteger longId,
                                                ScriptInteger thirdId)
{
    auto* item = CoreItem<CItem>(name);
    if (!item)
        return -1;
    item->SetTextIds(shortId, longId, thirdId);
    return 0;
}

ScriptInteger CScriptFunction::GetItemLocDescr(ScriptText name)
{
    auto* item = CoreItem<CItem>(name);
    // The result is the text id, not the text, and -1 when the core has no such item.
    return item ? item->GetShortTextId() : -1;
}

ScriptInteger CScriptFunction::GetItemLocLongDescr(ScriptText name)
{
    auto* item = CoreItem<CItem>(name);
    return item ? item->GetLongTextId() : -1;
}

ScriptOptionalString CScriptFunction::GetItemName(CItem* item)
{
    CItem* live = LiveItem(item);
    if (!live)
        return std::nullopt;
    // The name is read only after the pointer was found among the living items; a stale one gives
    // no value at all, which a script can tell from an empty name.
    return live->GetName();
}

ScriptString CScriptFunction::GetWidgetItem(ScriptText area)
{
    CInterface* ui = Core().GetCurInterface();
    CLayoutContainer* root = ui ? ui->GetRoot() : nullptr;
    if (!root || !area)
        return {};
    // Only the root's own children, by their exact name.
    for (std::size_t i = 0; i < root->GetChildCount(); ++i) {
        const CLayoutArea* child = root->GetChild(i);
        if (child->GetName() == area)
            return child->item ? child->item->GetName() : std::string();
    }
    return {};
}

ScriptInteger CScriptFunction::SetNotifyWidget(ScriptText area, ScriptInteger notify)
{
    CInterface* ui = Core().GetCurInterface();
    CLayoutContainer* root = ui ? ui->GetRoot() : nullptr;
    CLayoutArea* found = root && area ? root->FindByName(area) : nullptr;
    if (!found)
        return -1;
    // An area's switch is its enabled flag; its item follows a change.
    const bool on = notify == 1;
    // When the flag already has the wanted value the item is left alone, even if its own enabled
    // state differs, for example after EnableItem. To force the item into step, the area has to be
    // switched off and on again.
    if (found->enabled != on) {
        found->enabled = on;
        if (found->item)
            found->item->SetEnabled(on);
    }
    return 0;
}
