/*
 * Keeps the state of one interface: a root container of areas, a hint area, a list of items, at
 * most one drag and the link to the message box. Create makes the script object and the areas,
 * PostCreate then initialises the script, and Destroy takes everything down so that Create can run
 * again. Items are held by plain pointer and are never deleted here. Showing a message box lets go
 * of the open one, has CMsgBox build the new one and puts its area under the root;
 * m_messageBoxOpen and m_modalArea then record it until it closes or is destroyed.
 */
#include "core/ui/Interface.h"

#include "core/Core.h"
#include "core/CoreServices.h"
#include "core/Item.h"
#include "core/ui/LayoutArea.h"
#include "core/ui/LayoutContainer.h"
#include "foundation/CaseFold.h"
#include "foundation/DebugLog.h"
#include "sound/SoundManagerEx.h"
#include "script/ScriptManager.h"

#include <algorithm>
#include <numbers>

namespace {

// The interface camera's field of view: 76 degrees.
constexpr float FieldOfView = std::numbers::pi_v<float> * 0.42222222f;

void SetCameraScreen(float left, float right, float top, float bottom)
{
    // The hook is optional: without it the call does nothing.
    const auto setCameraScreen = CCoreServices::Get().setCameraScreen;
    const float rectangle[4] = {left, right, top, bottom};
    if (setCameraScreen)
        setCameraScreen(rectangle);
}

void SwitchWorldNotify(bool on)
{
    // Each hook is tested by itself, so one may be set without the other.
    const CCoreServices& services = CCoreServices::Get();
    if (services.enableSpwNotify)
        services.enableSpwNotify(on);
    if (services.enableZoneNotify)
        services.enableZoneNotify(on);
}

// An area's own enabled flag, and its item's, without its children's.
void EnableAlone(CLayoutArea& area, bool enabled)
{
    // With no change the item is not told again.
    if (area.enabled == enabled)
        return;
    area.enabled = enabled;
    if (area.item)
        area.item->SetEnabled(enabled);
}

} // namespace

CInterface::CInterface(int width, int height) : m_width(width), m_height(height) {}

// The qualified name says which Destroy runs: in a destructor the derived part is already gone.
CInterface::~CInterface() { CInterface::Destroy(); }

//-- Life of an interface

bool CInterface::PreCreate(const char* script)
{
    (void)script;
    return true;
}

bool CInterface::Create(const char* script)
{
    CreateSoundBank();
    if (!CScriptObject::Create("Interface", script, 0.0f)) {
        DebugLog("Erreur ( CInterface \\ Create ) : Erreur appel fonction de base !\n");
        return false;
    }
    m_root = std::make_unique<CLayoutContainer>("Root", 0.0f, 0.0f, 1.0f, 1.0f, 0, CLayoutArea::NoText, true, false);
    m_hintArea = std::make_unique<CLayoutArea>("Hint", 0.0f, 0.0f, 0.0f, 0.0f, 0, CLayoutArea::NoText, false, false);
    m_interfaceScript = script ? script : "";
    // The script handle exists only once the base Create has succeeded, so the bank, made earlier,
    // learns it here.
    if (m_soundBank)
        m_soundBank->SetNotifyScript(GetScriptHandle());
    return true;
}

bool CInterface::PostCreate(const char* script)
{
    (void)script;
    // Kept apart from Create, so the script starts only when the root and hint areas exist.
    if (GetScriptManager() && GetScriptHandle() != NoScript)
        GetScriptManager()->InitializeScript(GetScriptHandle());
    return true;
}

bool CInterface::Reload()
{
    // The script file is copied first: Create replaces the stored one.
    const std::string script = m_interfaceScript;
    Destroy();
    // PostCreate is not called from here; a reload ends with the script object made again.
    return Create(script.c_str());
}

void CInterface::Destroy()
{
    CScriptObject::Destroy();
    DestroySoundBank();
    m_items.clear();
    m_nextItem = 0;
    // A reload from one of this interface's events destroys the areas its update still holds:
    // they are retired until the update is over.
    ++m_areasGeneration;
    // The box's area leaves the root before the root is retired, because CMsgBox::Destroy below is
    // what ends the box.
    if (m_root && CMsgBox::GetArea())
        m_root->RemoveChild(CMsgBox::GetArea());
    CCore::Retire(m_root);
    CCore::Retire(m_hintArea);
    m_hintShown = false;
    // There is one message box in the program: destroying any interface destroys it, and the
    // box first takes itself out of the interface that shows it.
    CMsgBox::Destroy();
    m_messageBoxOpen = false;
    if (m_dragArea) {
        // The dragged item is not the drag area's to delete.
        m_dragArea->SetItem(nullptr);
        CCore::Retire(m_dragArea);
    }
    // These point into areas that have just been retired, so none may outlive this call.
    m_modalArea = nullptr;
    m_hoveredArea = nullptr;
    m_dragSource = nullptr;
}

void CInterface::Release()
{
    if (m_root)
        m_root->Release();
    for (CItem* item : m_items)
        item->Release();
}

void CInterface::Refresh()
{
    if (m_root)
        m_root->Refresh();
    for (CItem* item : m_items)
        item->Refresh();
    // The kept kind and id are enough to show the document again after a display reset.
    if (m_documentShown)
        ShowBaseDoc(m_documentKind, m_documentId);
}

// The base has no sprite animations: the three calls ignore their arguments and report failure or
// 0.
bool CInterface::PlayAnimSprite(const char* sprite, const char* animation, std::int32_t startFrame)
{
    (void)sprite;
    (void)animation;
    (void)startFrame;
    return false;
}

std::int32_t CInterface::StopAnimSprite(const char* sprite)
{
    (void)sprite;
    return 0;
}

bool CInterface::PauseAnimSprite(const char* sprite, bool pause)
{
    (void)sprite;
    (void)pause;
    return false;
}

//-- Dialogues

bool CInterface::DisableWorldItems()
{
    SwitchWorldNotify(false);
    CCore::GetInstance()->ShowCursor(true);
    return true;
}

// The arguments are ignored here; the world is switched off as in the plain call.
bool CInterface::DisableWorldItems(const char*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                   std::uint32_t, std::uint32_t)
{
    return DisableWorldItems();
}

void CInterface::EnableWorldItems()
{
    // Undoes DisableWorldItems and also leaves dialogue mode. The cursor is shown in both
    // directions, and here its hidden state is cleared too.
    m_dialogueMode = false;
    SwitchWorldNotify(true);
    CCore& core = *CCore::GetInstance();
    core.ShowCursor(true);
    core.GetCursorState().SetHidden(false);
}

//-- Items

bool CInterface::AddItemByName(const char* name) { return AddItem(CCore::GetInstance()->FindCoreItem(name)); }

// Refuses a null item, a full list and a name already present. FindItem ignores case, so "Lamp"
// keeps "LAMP" out.
bool CInterface::AddItem(CItem* item)
{
    if (!item)
        return false;
    if (FindItem(item->GetName().c_str()))
        return false;
    if (m_items.size() >= m_itemCapacity)
        return false;
    m_items.push_back(item);
    return true;
}

bool CInterface::RemoveItem(const char* name)
{
    // A null name is looked up as an empty one.
    const std::string_view wanted = name ? name : "";
    const auto found = std::find_if(m_items.begin(), m_items.end(),
                                    [&](const CItem* item) { return CaseFold::Equal(item->GetName(), wanted); });
    if (found == m_items.end())
        return false;
    // Only the list entry goes; the item itself lives on.
    m_items.erase(found);
    return true;
}

CItem* CInterface::FindItem(const char* name)
{
    const std::string_view wanted = name ? name : "";
    for (CItem* item : m_items)
        if (CaseFold::Equal(item->GetName(), wanted))
            return item;
    return nullptr;
}

// Hands out one name per call. With two items, a call with first set and two without it give the
// first name, the second, then null.
const char* CInterface::GetNextItemName(bool first)
{
    if (first)
        m_nextItem = 0;
    // A list that shrank under the iteration ends it rather than reading past the end.
    if (m_nextItem >= m_items.size())
        return nullptr;
    return m_items[m_nextItem++]->GetName().c_str();
}

// Compares addresses without reading the item, so a pointer can be checked before it is used.
bool CInterface::HasItem(const CItem* item) { return std::find(m_items.begin(), m_items.end(), item) != m_items.end(); }

// Drops each reference held in the list and in the drag, for an item about to go away. Matching is
// by address, not by name.
void CInterface::ForgetItem(const CItem* item)
{
    if (!item)
        return;
    std::erase(m_items, item);
    if (m_dragArea && m_dragArea->item == item)
        StartDrag(nullptr);
}

//-- Drag and drop

void CInterface::StartDrag(CItem* item)
{
    // A running drag is not replaced: a new item is refused until the drag ends, which a null item
    // does.
    if (m_dragArea && item)
        return;
    if (m_dragArea) {
        // The item is not the drag's: it lives on where it came from.
        m_dragArea->SetItem(nullptr);
        m_dragArea.reset();
    }
    if (item) {
        m_dragArea =
            std::make_unique<CLayoutArea>("Dragged", 0.0f, 0.0f, 0.0f, 0.0f, 0, CLayoutArea::NoText, false, false);
        m_dragArea->SetItem(item);
    }
    // Cleared at every start and end, so the source of a new drag must be recorded after this
    // call.
    m_dragSource = nullptr;
}

// While the area is taken out there is no drag as far as GetDraggedItem, ShowCursor and UndoDrag
// can tell. PutBackDragArea replaces whatever drag area is there by then.
std::unique_ptr<CLayoutArea> CInterface::TakeDragArea() { return std::move(m_dragArea); }

void CInterface::PutBackDragArea(std::unique_ptr<CLayoutArea> area) { m_dragArea = std::move(area); }

CItem* CInterface::GetDraggedItem() { return m_dragArea ? m_dragArea->item : nullptr; }

void CInterface::UndoDrag()
{
    if (!m_dragArea)
        return;
    const std::uint32_t eventScript = EventScript();
    // A source that gave up its item when the drag began gets it back directly; in the other cases
    // the script is asked.
    if (m_dragSource && m_dragSource->releaseItemOnDrag) {
        CItem* item = m_dragArea->item;
        // The drag area lets go first, so that two areas never hold the item at once.
        m_dragArea->SetItem(nullptr);
        m_dragSource->SetItem(item);
        m_dragSource->OnItemReturned();
        StartDrag(nullptr);
        return;
    }
    CItem* item = m_dragArea->item;
    // The drag area stays as it is here; the script receives the item's name, or an empty one, and
    // ends the drag.
    SendEvent(eventScript, "", "UndoDrag", item ? item->GetName().c_str() : "", "1");
}

//-- Documents

bool CInterface::ShowBaseDoc(std::int32_t kind, std::int32_t id)
{
    // Records the document only; Refresh reads these three fields.
    m_documentKind = kind;
    m_documentId = id;
    m_documentShown = true;
    return true;
}

bool CInterface::CloseBaseDoc()
{
    // The kind and id stay, but Refresh tests this flag before using them.
    m_documentShown = false;
    return true;
}

//-- The cursor, the root's switch and the screen size

void CInterface::ShowCursor(bool shown)
{
    // A dragged item follows the cursor's visibility; without a drag there is nothing to change.
    if (m_dragArea)
        m_dragArea->SetVisible(shown);
}

void CInterface::ClearHoveredArea() { m_hoveredArea = nullptr; }

void CInterface::EnableItems(bool enabled)
{
    // m_itemsEnabled remembers the last request, so repeating it does not touch the root.
    if (enabled == m_itemsEnabled)
        return;
    // Only the root's own flag: its children keep answering.
    if (m_root)
        EnableAlone(*m_root, enabled);
    m_itemsEnabled = enabled;
}

void CInterface::SetScreenSize(int width, int height)
{
    m_width = width;
    m_height = height;
    CCamera& camera = CCore::GetInstance()->GetInterfaceCamera();
    // The centre is half of each side and the clip limits are the last row and column: 800 by 600
    // gives (400, 300), 599 and 799.
    camera.SetScreenCenter(width * 0.5f, height * 0.5f);
    camera.SetClipRect(0, height - 1, width - 1, 0);
    camera.SetProjection(FieldOfView, width, height, width, height);
}

//-- The message box

void CInterface::ShowMessageHBox(std::int32_t boxId, std::uint32_t type, std::int32_t textId, float width, float height,
                                 CMsgBox::Callback callback, std::intptr_t userValue, std::uint32_t scriptHandle)
{
    // Checked before the open box is let go, so a refused type leaves that box in place.
    if (!CMsgBox::CheckType(type, "ShowHBox"))
        return;
    LetGoOfOpenMessageBox();
    CMsgBox::ShowHBox(boxId, type, textId, width, height, callback, userValue, scriptHandle);
    OpenMessageBox();
}

void CInterface::ShowMessageTBox(std::int32_t boxId, std::uint32_t type, const char* text, float width, float height,
                                 CMsgBox::Callback callback, std::intptr_t userValue, std::uint32_t scriptHandle)
{
    if (!CMsgBox::CheckType(type, "ShowTBox"))
        return;
    // The same order as for ShowMessageHBox: let go, show, then open, since OpenMessageBox takes
    // the area the show has just made.
    LetGoOfOpenMessageBox();
    CMsgBox::ShowTBox(boxId, type, text, width, height, callback, userValue, scriptHandle);
    OpenMessageBox();
}

void CInterface::LetGoOfOpenMessageBox()
{
    // The show deletes the open box: it leaves the root first, and the panorama keeps its
    // steering away since a new box opens at once.
    if (!m_messageBoxOpen)
        return;
    if (m_root)
        m_root->RemoveChild(m_modalArea);
    m_modalArea = nullptr;
    m_messageBoxOpen = false;
}

void CInterface::OpenMessageBox()
{
    CLayoutContainer* box = CMsgBox::GetArea();
    // With no box made, or no root to hold it, nothing is marked open.
    if (!box || !m_root)
        return;
    m_root->AddChild(box, false);
    // Counts a change among the root's children, as closing and destroying the box do.
    ++m_areasGeneration;
    m_messageBoxOpen = true;
    // The same pointer that LetGoOfOpenMessageBox and CloseMessageBox later take out of the root.
    m_modalArea = box;
    box->SetVisible(true);
    EnableAlone(*box, true);
    CMsgBox::SetHost(this);
    // An empty rectangle while the box is open; closing it gives back 0 to 1 on both axes, the
    // whole screen.
    SetCameraScreen(0.0f, 0.0f, 0.0f, 0.0f);
}

void CInterface::CloseMessageBox()
{
    // The flag is set together with m_modalArea, so past this test the pointer can be used.
    if (!m_messageBoxOpen)
        return;
    ++m_areasGeneration;
    m_messageBoxOpen = false;
    m_modalArea->SetVisible(false);
    EnableAlone(*m_modalArea, false);
    // The box is hidden, disabled and taken out, but not deleted: CMsgBox still has it.
    if (m_root)
        m_root->RemoveChild(m_modalArea);
    m_modalArea = nullptr;
    SetCameraScreen(0.0f, 1.0f, 0.0f, 1.0f);
}

void CInterface::OnMessageBoxDestroyed(CLayoutArea* box)
{
    ++m_areasGeneration;
    if (m_root)
        m_root->RemoveChild(box);
    // A hovered area inside the box would point to freed memory, so it is dropped along with its
    // hint.
    if (m_hoveredArea && CMsgBox::Holds(m_hoveredArea)) {
        m_hoveredArea = nullptr;
        m_hintShown = false;
    }
    if (m_modalArea == box)
        m_modalArea = nullptr;
    // The camera screen is given back only if the box was still open. After LetGoOfOpenMessageBox
    // the flag is already false, so replacing one box by another does not release the steering in
    // between.
    if (!m_messageBoxOpen)
        return;
    m_messageBoxOpen = false;
    SetCameraScreen(0.0f, 1.0f, 0.0f, 1.0f);
}
