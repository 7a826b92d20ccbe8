// What the cursor carries in the world view: an inventory object in hand (the inventory's),
// or a scene object that a script links to the cursor, shown by a copy of its sprite.

#include "game/interface/GameInterface.h"

#include "core/Core.h"
#include "core/world/Scene.h"
#include "game/interface/InfoObjArea.h"
#include "game/inventory/Inventory.h"
#include "platform/win32/Time.h"
#include "script/ScriptManager.h"
#include "ui/widgets/SprItem.h"

#include <string_view>

namespace {

constexpr const char* MouseLinkName = "MouseLink";
constexpr const char* NothingCarried = "noundodrag";
// The cursor's copy sits 36 pixels right of and below the mouse at 1024 by 768.
constexpr float MouseLinkX = 36.0f / 1024.0f;
constexpr float MouseLinkY = 36.0f / 768.0f;
// A longer sprite shows its fourth image while carried.
constexpr std::int32_t CarriedImage = 3;

bool NamesASource(std::string_view name) { return !name.empty() && name != "--"; }

// The current interface drags an item, or there is no current interface.
bool HasDraggedItem()
{
    CInterface* current = CCore::GetInstance()->GetCurInterface();
    return !current || current->GetDraggedItem() != nullptr;
}

void ShowCarriedImage(CSprItem& sprite)
{
    if (sprite.GetFrameCount() > CarriedImage)
        sprite.SetCurFrame(CarriedImage);
}

void DeleteCursorItem()
{
    CCore& core = *CCore::GetInstance();
    if (!core.GetCursorItem())
        return;
    delete core.GetCursorItem();
    core.ClearCursorItem();
}

// A script's own item, as SetVisibleItem finds it: a core item, else one of the scene's.
void ShowItem(const std::string& name)
{
    CCore& core = *CCore::GetInstance();
    CItem* item = core.FindCoreItem(name.c_str());
    if (!item)
        if (CScene* scene = core.GetCurScenePtr())
            item = scene->FindItem(name.c_str());
    if (item)
        item->SetVisible(true);
}

} // namespace

CItem* CGameInterface::FindItem(const char* name)
{
    return CInventory::FindItem(name) ? CInterface::FindItem(name) : nullptr;
}

void CGameInterface::DropHeldObject(CItem* object, bool silent)
{
    if (object != m_draggedObject)
        if (CCore* core = CCore::GetInstance())
            core->SetFocusReset(true);
    StartDrag(object);
    m_draggedObject = object;
    if (silent || !m_inHand)
        return;
    m_inHand->ShowObject(object, true);
    m_inHand->SetVisible(true);
}

void CGameInterface::LinkItemToCursor(const char* sprite, const char* source, bool keep)
{
    if (!keep && (HasDraggedItem() || m_heldObject))
        UndoDrag();
    CCore& core = *CCore::GetInstance();
    CItem* item = core.FindCoreItem(sprite);
    // Nothing to carry: nothing is linked and the record stays empty.
    if (!item || item->GetKind() != ItemSprite)
        return;
    auto* original = static_cast<CSprItem*>(item);
    m_heldRecord = CSlotEntry{item->GetName(), -1, timeGetTime(), true};
    m_heldObject = original->Clone(item->GetName().c_str(), item->GetX(), item->GetY());
    if (!m_heldObject)
        return;
    MouseLink(m_heldObject.get());
    if (auto* link = static_cast<CSprItem*>(core.GetCursorItem())) {
        ShowCarriedImage(*link);
        core.SetCursorItem(link, 0.0f, 0.0f);
    }
    m_heldSource = NamesASource(source ? source : "") ? source : "";
    DropHeldObject(m_heldObject.get(), true);
}

void CGameInterface::MouseLink(CSprItem* sprite)
{
    if (!sprite)
        return;
    std::unique_ptr<CSprItem> link = sprite->Clone(MouseLinkName, sprite->GetX(), sprite->GetY());
    if (!link)
        return;
    ShowCarriedImage(*link);
    link->AnimSprite(false);
    // One cursor copy at a time: an earlier one is not left behind unowned.
    DeleteCursorItem();
    CCore::GetInstance()->SetCursorItem(link.release(), MouseLinkX, MouseLinkY);
}

void CGameInterface::DropLinkedObject()
{
    DropHeldObject(nullptr, true);
    m_heldRecord.Clear();
    m_heldObject.reset();
    DeleteCursorItem();
}

void CGameInterface::UndoDrag()
{
    std::string name = NothingCarried;
    CCore& core = *CCore::GetInstance();
    if (m_heldObject) {
        name = m_heldRecord.text;
        DropLinkedObject();
        if (NamesASource(m_heldSource))
            ShowItem(m_heldSource);
    } else if (CInterface* current = core.GetCurInterface(); current && current->GetDraggedItem()) {
        name = current->GetDraggedItem()->GetName();
        CInventory::UndoDrag();
        // A full inventory kept it in the hand: nothing came back.
        if (CInventory::GetCursorSprite())
            return;
    }
    if (CScene* scene = core.GetCurScenePtr(); scene && scene->GetScriptManager())
        scene->GetScriptManager()->ActionNotifyScript(scene->GetScriptHandle(), name.c_str(), "UndoDrag", nullptr, 0);
}

bool CGameInterface::LeaveDraggedItem()
{
    // The linked object is also the drag item, so it is asked for first.
    if (m_heldObject)
        DropLinkedObject();
    else if (HasDraggedItem())
        CInventory::LeaveDraggedItem();
    return true;
}
