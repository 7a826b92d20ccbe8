/*
 * Keeps the objects the player carries, in tabs of slots or in the hand, along with the notebook's
 * tools, sheet states and thumbnail. S() gives the current game state's data and V() the sprites,
 * surfaces, listeners and links around it. InitTools prepares both before use, and Release gives
 * up what V() owns. An object goes from slot to hand through SetObjInvInHand and back through
 * UndoDrag and Store. The interface is told of changes through a listener, and the core is reached
 * for drags and items through the links set by SetLinks.
 */
#include "game/inventory/Inventory.h"

#include "core/Core.h"
#include "core/Item.h"
#include "core/ui/Interface.h"
#include "core/ui/LayoutArea.h"
#include "core/world/Scene.h"
#include "display/surface/DirectDrawSurface.h"
#include "display/surface/PixelFormat.h"
#include "game/Game.h"
#include "game/inventory/InventoryListener.h"
#include "platform/win32/Time.h"
#include "script/ScriptGlobals.h"
#include "script/ScriptManager.h"
#include "ui/widgets/SprItem.h"

#include <cstring>
#include <string_view>

namespace {

constexpr int SlotsPerTab = CInventory::ColumnCount * CInventory::RowCount;
constexpr std::int32_t AllSheetsFound = 3;
constexpr std::uint32_t ThumbnailFlags = Tarnwel::DrawableSystemMemory;
constexpr std::uint32_t NoTime = 0xFFFFFFFFu;
constexpr const char* MouseLinkName = "MouseLink";
// The cursor's copy sits 36 pixels right of and below the mouse at 1024 by 768.
constexpr float MouseLinkX = 0.0351562f;
constexpr float MouseLinkY = 0.046875f;

CInventoryViews& V() { return CGame::GetGame().GetInventoryViews(); }

CInventoryState& S() { return CGameState::Current().inventory; }

bool CoreHasDraggedItem()
{
    // No interface counts as dragging. Store then leaves the return slot alone, as it does during
    // a real drag.
    CCore* core = CCore::GetInstance();
    CInterface* current = core ? core->GetCurInterface() : nullptr;
    return !current || current->GetDraggedItem() != nullptr;
}

CItem* CoreFindItem(const char* name)
{
    CCore* core = CCore::GetInstance();
    return core ? core->FindCoreItem(name) : nullptr;
}

// Without links nothing is dragged and no core item is found, so the slots still work with no core
// behind them.
bool HasDraggedItem() { return V().links.hasDraggedItem && V().links.hasDraggedItem(); }

CItem* FindCore(const char* name) { return V().links.findCoreItem ? V().links.findCoreItem(name) : nullptr; }

// Placement order walks a tab row by row; removal order column by column.
CInventory::SlotKey PlacementSlot(int index)
{
    // With four columns and two rows to a tab, index 9 is 1 within its tab, so column 1, row 0.
    // The tab itself, 9 / 8 = 1, is left to the caller.
    const int inTab = index % SlotsPerTab;
    return {inTab % CInventory::ColumnCount, inTab / CInventory::ColumnCount};
}

int PlacementIndex(const CInventory::Place& place)
{
    // The inverse of PlacementSlot with the tab included: tab 1, row 0, column 1 gives 8 + 0 + 1 =
    // 9 in the same layout.
    return place.tab * SlotsPerTab + place.row * CInventory::ColumnCount + place.column;
}

// Each entry of the tabs in removal order, while visit returns true.
template <typename Visit>
void EachInRemovalOrder(Visit visit)
{
    for (int tab = 0; tab < CInventory::TabCount; ++tab)
        for (int column = 0; column < CInventory::ColumnCount; ++column)
            for (int row = 0; row < CInventory::RowCount; ++row) {
                auto& slots = S().tabs[static_cast<std::size_t>(tab)];
                // Each slot is looked up afresh by its key and no iterator is kept between steps,
                // so visit may change the tabs, as SetObjInvInHand does. Cleared entries are
                // visited too, with an empty name.
                const auto found = slots.find({column, row});
                if (found != slots.end() && !visit(found->second, tab, column, row))
                    return;
            }
}

// Goes by the first two letters only, so "Or" and "Or5" both count; a shorter name does not match
// and does not throw.
bool IsMoney(std::string_view name) { return name.substr(0, 2) == "Or"; }

// A null name is compared as an empty one and would match a cleared slot, which is why RemoveItem
// and Count turn empty names away first.
bool NameIs(const CSlotEntry& entry, const char* name) { return entry.text == (name ? name : ""); }

CSprItem* AsSprite(CItem* item)
{
    return item && item->GetKind() == ItemSprite ? static_cast<CSprItem*>(item) : nullptr;
}

// A copy of the object's sprite under name, on its second image when it has more than one.
std::unique_ptr<CSprItem> CopyOf(CSprItem* sprite, const char* name)
{
    if (!sprite)
        return nullptr;
    std::unique_ptr<CSprItem> copy = sprite->Clone(name, sprite->GetX(), sprite->GetY());
    if (copy && copy->GetFrameCount() > 1)
        copy->SetCurFrame(1);
    return copy;
}

} // namespace

void CInventory::SetLinks(const Links& links) { V().links = links; }

CInventory::Links CInventory::CoreLinks() { return Links{&CoreHasDraggedItem, &CoreFindItem}; }

//-- Life

void CInventory::InitTools()
{
    CInventoryState& s = S();
    CInventoryViews& v = V();
    CCore* core = CCore::GetInstance();
    // The main interface need not be a listener. The band is then null, and counts, texts and held
    // objects are reported to nobody.
    v.band = core ? dynamic_cast<CInventoryListener*>(core->GetMainInterface()) : nullptr;
    for (Tab& tab : s.tabs)
        tab.clear();
    // A sprite left over from a game that was not released goes now, not at exit.
    v.cursorSprite.reset();
    s.objectInHand.Clear();
    s.currentTab = 0;
    v.slotAreas.clear();
    s.nameAtOpening.clear();
    s.objectText.clear();
    for (ToolPage& page : s.toolPages)
        page.clear();
    s.snapshotPending = false;
    s.returnSlot = Place{};
    s.coinsInHand = 0;
    // The three tools take the keys {0, 0}, {0, 1} and {0, 2} of the first page, with NoTime in
    // place of a start time.
    for (int column = 0; const char* tool : {"Miroir", "Fusain", "Sanguine"})
        s.toolPages[0][{0, column++}] = CSlotEntry{tool, -1, NoTime, false};
    MakeThumbnail();
    s.sheetStates.fill(0);
    s.sheetStates[0] = AllSheetsFound;
    s.sheetStates[1] = AllSheetsFound;
    s.currentSheet = 0;
}

void CInventory::MakeThumbnail()
{
    CInventoryViews& v = V();
    // Deleted and set to null first, so a repeated InitTools does not leak the old surface and a
    // failure below leaves null rather than a stale pointer.
    delete v.thumbnail;
    v.thumbnail = nullptr;
    CCore* core = CCore::GetInstance();
    Tarnwel::CSurface* screen = core ? core->GetScreenSurface() : nullptr;
    if (!screen)
        return;
    auto thumbnail = std::make_unique<Tarnwel::CDirectDrawSurface>();
    if (!thumbnail->Create(ThumbnailWidth, ThumbnailHeight, screen->format, ThumbnailFlags))
        return;
    // Grey until the notebook first draws into it, every byte of every row.
    {
        Tarnwel::CSurfaceLocks locks;
        locks.Lock(thumbnail.get(), Tarnwel::SurfaceLockWrite);
        if (thumbnail->bits) {
            const std::size_t bytesPerPixel = GetPixelFormat(thumbnail->format).BytesPerPixel();
            auto* row = static_cast<std::uint8_t*>(thumbnail->bits);
            // The pitch counts pixels and can exceed the width. With a width of 100, a pitch of
            // 128 and 2 bytes per pixel, rows lie 256 bytes apart and 200 of them are filled.
            const std::size_t pitchBytes = static_cast<std::size_t>(thumbnail->pitch) * bytesPerPixel;
            for (DWORD y = 0; y < thumbnail->height; ++y, row += pitchBytes)
                std::memset(row, ThumbnailFill, thumbnail->width * bytesPerPixel);
        }
    }
    v.thumbnail = thumbnail.release();
}

void CInventory::Release()
{
    CInventoryState& s = S();
    CInventoryViews& v = V();
    // The interface holds a plain pointer to the cursor sprite, so it must let go before the
    // sprite is destroyed, and while the band is still there to be told.
    DropHeld(nullptr);
    v.cursorSprite.reset();
    s.objectInHand.Clear();
    DropCursorCopy();
    delete v.thumbnail;
    v.thumbnail = nullptr;
    v.band = nullptr;
}

void CInventory::Update(std::uint32_t time, bool flag)
{
    (void)time;
    (void)flag;
}

void CInventory::MouseLink(CSprItem* sprite)
{
    CCore* core = CCore::GetInstance();
    if (!core)
        return;
    // The hand cursor is set even when there is no sprite to copy; in that case an earlier cursor
    // copy also stays.
    core->Cursor(HandCursor, HandCursorFile);
    if (CInventoryListener* screen = V().openScreen)
        screen->OnHandCursor();
    std::unique_ptr<CSprItem> link = CopyOf(sprite, MouseLinkName);
    if (!link)
        return;
    link->AnimSprite(false);
    // One cursor copy at a time: the one before is not left behind unowned.
    if (CItem* old = core->GetCursorItem()) {
        old->Reset();
        delete old;
        core->ClearCursorItem();
    }
    core->SetCursorItem(link.release(), MouseLinkX, MouseLinkY);
}

//-- Objects

bool CInventory::FindFreeSlot(int start, int& found)
{
    const CInventoryState& s = S();
    const bool dragging = HasDraggedItem();
    // While an object is dragged, the slot it came from is passed over and so stays free for its
    // return. -1 matches no index.
    const int passedOver = dragging && s.returnSlot.IsSet() ? PlacementIndex(s.returnSlot) : -1;
    for (int step = 0; step < SlotCount; ++step) {
        // The search wraps round: with 10 slots and a start of 7 it tries 7, 8, 9, then 0 to 6.
        const int index = (start + step) % SlotCount;
        if (index == passedOver)
            continue;
        const Tab& tab = s.tabs[static_cast<std::size_t>(index / SlotsPerTab)];
        const auto slot = tab.find(PlacementSlot(index));
        // A slot is free either when its key was never used or when its entry was cleared, as
        // RemoveItem clears entries without erasing the key.
        if (slot == tab.end() || slot->second.IsEmpty()) {
            found = index;
            return true;
        }
    }
    return false;
}

bool CInventory::Store(const CSlotEntry& entry)
{
    CInventoryState& s = S();
    CInventoryViews& v = V();
    int start = 0;
    // The return slot serves once and only when nothing is dragged, so UndoDrag lets go of the
    // held object before it calls Store. The object gets its old slot back, or the next free one
    // after it.
    if (s.returnSlot.IsSet() && !HasDraggedItem()) {
        start = PlacementIndex(s.returnSlot);
        s.returnSlot = Place{};
    }
    int found = 0;
    if (!FindFreeSlot(start, found)) {
        if (v.band)
            v.band->OnInventoryText(FullText, FullTextDuration, FullTextColour);
        return false;
    }
    s.tabs[static_cast<std::size_t>(found / SlotsPerTab)][PlacementSlot(found)] = entry;
    // The tab that received the object becomes the current one.
    s.currentTab = found / SlotsPerTab;
    return true;
}

CItem* CInventory::AddItem(const char* name, std::int32_t value)
{
    // An empty name is a free slot, not an object.
    if (!name || !*name)
        return nullptr;
    const CSlotEntry entry{name, value, timeGetTime(), true};
    CItem* bundle = nullptr;
    // Tried before Store, so a bundle's own name never takes a slot. The parts come back through
    // AddItem, and as none of them is a bundle the recursion ends there.
    if (ExpandBundle(entry.text.c_str(), bundle))
        return bundle;
    if (!Store(entry))
        return nullptr;
    // Null here means only that no core item has this name; the object is stored all the same. A
    // caller cannot take null as proof that there was no room.
    return FindCore(entry.text.c_str());
}

bool CInventory::ExpandBundle(const char* name, CItem*& item)
{
    const std::string_view text = name ? name : "";
    const auto repeat = [&](const char* part, int times) {
        // The item returned is that of the last part added, so it is null if that one found no
        // room, even when earlier parts did.
        for (int i = 0; i < times; ++i)
            item = AddItem(part, -1);
        return true;
    };
    if (text == "QuatreFlans")
        return repeat("Flan", 4);
    // Matches "Or1" to "Or10". Coins take no slot: the number goes to the interface's counter.
    // "Or11" matches nothing here and would be stored as an ordinary object.
    for (int coins = 1; coins <= 10; ++coins)
        if (text == "Or" + std::to_string(coins)) {
            NotifyInterface("AddOr", "SubOr", coins);
            item = FindCore(name);
            return true;
        }
    if (text == "PatesAPapier")
        return repeat("PateAPapier", 3);
    return false;
}

bool CInventory::RemoveItem(const char* name)
{
    if (!name || !*name)
        return false;
    // The hand comes before the slots, so with one copy held and one stored, the held one goes.
    if (NameIs(S().objectInHand, name)) {
        LeaveDraggedItem();
        // Held without a sprite (none could be made), it goes all the same.
        if (NameIs(S().objectInHand, name)) {
            EmptyHand();
            S().coinsInHand = 0;
        }
        return true;
    }
    bool removed = false;
    EachInRemovalOrder([&](CSlotEntry& entry, int, int, int) {
        if (!NameIs(entry, name))
            return true;
        // Only the first match in removal order is cleared; returning false then stops the walk,
        // and further copies stay.
        entry.Clear();
        removed = true;
        return false;
    });
    return removed;
}

void CInventory::RenameEntry(CSlotEntry& entry, const char* name)
{
    entry.text = name ? name : "";
    // The age starts again at the renaming, so a later change of the new object is timed from here
    // and not from when the old one was obtained.
    entry.startTime = timeGetTime();
    entry.value = -1;
}

int CInventory::Count(const char* name)
{
    if (!name || !*name)
        return 0;
    // The object in the hand is in no slot, so it is added separately.
    int count = NameIs(S().objectInHand, name) ? 1 : 0;
    EachInRemovalOrder([&](CSlotEntry& entry, int, int, int) {
        count += NameIs(entry, name) ? 1 : 0;
        return true;
    });
    return count;
}

void CInventory::SetObjInHand(const char* name)
{
    // Has to come before the entry is overwritten, because UndoDrag reads from it the name of the
    // object to put back.
    UndoDrag();
    CInventoryState& s = S();
    s.objectInHand = CSlotEntry{name ? name : "", -1, timeGetTime(), true};
    const CSprItem* source = AsSprite(ObjectItem(name));
    ShowInHand(source ? source->GetFileName() : std::string());
}

void CInventory::ShowInHand(const std::string& file)
{
    CInventoryState& s = S();
    CInventoryViews& v = V();
    auto sprite = std::make_unique<CSprItem>();
    // Without a picture to show, the object is held all the same, by a sprite without one.
    if (file.empty() || !sprite->Create(s.objectInHand.text.c_str(), file.c_str(), -1, 0.0f, 0.0f, 800, 600, false, 0))
        sprite->Init(s.objectInHand.text.c_str(), 0.0f, 0.0f, 0.0f, 0.0f);
    // The sprite is made even without a picture because UndoDrag and LeaveDraggedItem take a null
    // cursor sprite to mean an empty hand. The interface gets only a plain pointer; the sprite
    // stays owned here.
    v.cursorSprite = std::move(sprite);
    DropHeld(v.cursorSprite.get());
}

void CInventory::SetObjInvInHand(const char* name)
{
    // Puts back what is held first, so a copy in the hand is among the slots again before the
    // search starts.
    UndoDrag();
    // Once the first copy is in the hand, RemoveItem finds the later ones there: they stay.
    EachInRemovalOrder([&](CSlotEntry& entry, int, int, int) {
        if (NameIs(entry, name)) {
            // With three copies stored, the first is moved to the hand. For the other two
            // RemoveItem empties the hand and SetObjInHand fills it again, so two remain in the
            // slots.
            RemoveItem(name);
            SetObjInHand(name);
        }
        return true;
    });
}

void CInventory::UndoDrag()
{
    CInventoryState& s = S();
    CInventoryViews& v = V();
    if (!v.cursorSprite)
        return;
    // Copied, since EmptyHand clears the entry before NotifyScene needs the name.
    const std::string name = s.objectInHand.text;
    DropHeld(nullptr);
    // Coins go back to the interface's counter and not to a slot: with 5 in the hand, 5 is
    // reported and the hand's count returns to zero.
    if (IsMoney(name)) {
        NotifyInterface("AddOr", "SubOr", s.coinsInHand);
        s.coinsInHand = 0;
    } else if (!Store(CSlotEntry{name, -1, timeGetTime(), true})) {
        // No room: the object stays in the hand rather than being lost.
        DropHeld(v.cursorSprite.get());
        return;
    }
    EmptyHand();
    DropCursorCopy();
    // The script is told last, when hand and cursor are empty, so anything it puts in the hand in
    // answer is not wiped by the steps above.
    NotifyScene(name.c_str(), "UndoDrag");
}

void CInventory::LeaveDraggedItem()
{
    CInventoryState& s = S();
    CInventoryViews& v = V();
    if (!v.cursorSprite)
        return;
    // Same order as in UndoDrag, but the object is given up: it is not stored, its coins are not
    // returned and the scene is not told.
    DropHeld(nullptr);
    EmptyHand();
    DropCursorCopy();
    s.coinsInHand = 0;
}

void CInventory::DropCursorCopy()
{
    CCore* core = CCore::GetInstance();
    if (!core || !core->GetCursorItem())
        return;
    delete core->GetCursorItem();
    // Cleared right after the delete, so the core is not left pointing at a freed item.
    core->ClearCursorItem();
}

void CInventory::EmptyHand()
{
    CInventoryState& s = S();
    CInventoryViews& v = V();
    // Frees the sprite, so where one exists the caller first calls DropHeld(nullptr) to make the
    // interface forget it.
    v.cursorSprite.reset();
    s.objectInHand.Clear();
}

void CInventory::TransformAgedObjects(const char* oldName, const char* newName, std::uint32_t age, bool searchTabs)
{
    CInventoryState& s = S();
    CInventoryViews& v = V();
    const std::uint32_t now = timeGetTime();
    // The age must be exceeded, not just reached: with an age of 1000, an entry 1000 milliseconds
    // old stays and one of 1001 changes. The unsigned subtraction stays right when the clock
    // wraps.
    const auto aged = [&](const CSlotEntry& entry) { return NameIs(entry, oldName) && now - entry.startTime > age; };
    if (searchTabs)
        EachInRemovalOrder([&](CSlotEntry& entry, int tab, int column, int row) {
            if (!aged(entry))
                return true;
            RenameEntry(entry, newName);
            // Slot areas are looked up for the current tab only; in other tabs renaming the entry
            // is enough.
            if (tab != s.currentTab)
                return true;
            const auto area = v.slotAreas.find({column, row, 0});
            if (area == v.slotAreas.end() || !area->second)
                return true;
            // The new picture takes the area's name and is made before the old one is deleted. If
            // the new object has no sprite, the area is left with no item.
            std::unique_ptr<CSprItem> copy = CopyOf(AsSprite(FindCore(newName)), area->second->GetName().c_str());
            delete area->second->item;
            area->second->SetItem(copy.release());
            area->second->SetTextId(FindSlotChild(newName));
            return true;
        });
    if (!aged(s.objectInHand))
        return;
    RenameEntry(s.objectInHand, newName);
    CSprItem* source = AsSprite(FindCore(newName));
    // The assignment below frees the old sprite, so the interface lets go of it first and is then
    // given the new one, or null if there is none.
    DropHeld(nullptr);
    v.cursorSprite = source ? source->Clone(newName, source->GetX(), source->GetY()) : nullptr;
    DropHeld(v.cursorSprite.get());
    CCore* core = CCore::GetInstance();
    // The cursor's copy is replaced only if there was one; a renamed object does not bring up a
    // copy by itself.
    if (!core || !core->GetCursorItem())
        return;
    delete core->GetCursorItem();
    core->ClearCursorItem();
    if (std::unique_ptr<CSprItem> link = CopyOf(source, MouseLinkName)) {
        link->AnimSprite(false);
        core->SetCursorItem(link.release(), MouseLinkX, MouseLinkY);
    }
}

//-- Object tables

bool CInventory::IsGarment(const CSlotEntry& entry)
{
    return entry.text == "Pourpoint" || entry.text == "VesteCuir" || entry.text == "HabitGarde";
}

bool CInventory::IsAccessory(const CSlotEntry& entry)
{
    return entry.text == "Gants" || entry.text == "MasqueApiculteur" || entry.text == "Roseaux";
}

std::pair<int, int> CInventory::GetSheetOfObject(const CSlotEntry& entry)
{
    struct Sheet {
        const char* object;
        int index;
        int side;
    };
    // A Recto has side 2, a Verso side 1 and a sheet stored in one piece 3, the sum of both;
    // "CarteRoulee" alone has 4.
    static constexpr Sheet Sheets[] = {
        {"Feuillet3", 2, 3},      {"Feuillet4", 3, 3},       {"Feuillet5Recto", 4, 2}, {"Feuillet5Verso", 4, 1},
        {"Feuillet6", 5, 3},      {"Feuillet7Recto", 6, 2},  {"Feuillet7Verso", 6, 1}, {"Feuillet8Recto", 7, 2},
        {"Feuillet8Verso", 7, 1}, {"Feuillet9RectoF", 8, 2}, {"CarteRoulee", 9, 4},
    };
    for (const Sheet& sheet : Sheets)
        if (entry.text == sheet.object)
            return {sheet.index, sheet.side};
    // Index -1 marks an object that is no sheet; GetSheetState answers it with null.
    return {-1, 0};
}

CItem* CInventory::ObjectItem(const char* name)
{
    // The interface's own item first, as the scripts hand their objects to it; else the core's.
    if (CInventoryListener* band = V().band)
        if (CItem* item = band->FindOwnObject(name))
            return item;
    return FindCore(name);
}

std::int32_t CInventory::FindSlotChild(const char* name)
{
    // The result is the object's short text id, or -1 without an item, which the caption in the
    // object area shows as no text.
    CItem* item = ObjectItem(name);
    return item ? item->GetShortTextId() : -1;
}

std::int32_t CInventory::GetDescriptionTextId(const char* name)
{
    CItem* item = ObjectItem(name);
    return item ? item->GetLongTextId() : -1;
}

std::int32_t CInventory::GetThirdTextId(const char* name)
{
    CItem* item = ObjectItem(name);
    return item ? item->GetThirdTextId() : -1;
}

int CInventory::GetBonus()
{
    // Starts at zero so that a read that writes nothing gives no bonus; the conversion cuts the
    // fraction, so 2.9 gives 2.
    float bonus = 0.0f;
    ScriptGetGlobalNumber("nBonus", bonus);
    return static_cast<int>(bonus);
}

void CInventory::ChangeBonus(int n) { NotifyInterface("AddBonus", "SubBonus", n); }

void CInventory::NotifyInterface(const char* add, const char* sub, int n)
{
    // Both names and n are passed on as they are; nothing here chooses between them by the sign of
    // n. Without a band the change goes unreported.
    if (CInventoryListener* band = V().band)
        band->OnCountChanged(add, sub, n);
}

void CInventory::NotifyScene(const char* name, const char* action)
{
    CCore* core = CCore::GetInstance();
    CScene* scene = core ? core->GetCurScenePtr() : nullptr;
    if (scene && scene->GetScriptManager())
        scene->GetScriptManager()->ActionNotifyScript(scene->GetScriptHandle(), name, action, nullptr, 0);
}

void CInventory::DropHeld(CItem* object)
{
    // The object is lent, not given: whoever replaces or frees the cursor sprite must announce
    // null or the new one here.
    if (CInventoryListener* band = V().band)
        band->OnHeldObjectChanged(object);
}

//-- The values in place

CInventory::Tab& CInventory::GetTab(int tab) { return S().tabs.at(static_cast<std::size_t>(tab)); }
// Hands out the live value, so a write takes effect at once; the caller keeps it within the tabs,
// as GetTab throws for an index outside them.
int& CInventory::GetCurrentTab() { return S().currentTab; }
CSlotEntry& CInventory::GetObjectInHand() { return S().objectInHand; }
CSprItem* CInventory::GetCursorSprite() { return V().cursorSprite.get(); }
// Frees the sprite held before, so an interface still pointing at that one must be told through
// DropHeld first.
void CInventory::SetCursorSprite(std::unique_ptr<CSprItem> sprite) { V().cursorSprite = std::move(sprite); }
int& CInventory::GetCoinsInHand() { return S().coinsInHand; }
CInventory::Place& CInventory::GetReturnSlot() { return S().returnSlot; }
std::string& CInventory::GetPointedObject() { return S().pointedObject; }
std::string& CInventory::GetNameAtOpening() { return S().nameAtOpening; }
std::string& CInventory::GetObjectText() { return S().objectText; }
CInventory::SlotAreaMap& CInventory::GetSlotAreaMap() { return V().slotAreas; }
CInventoryListener* CInventory::GetOpenScreen() { return V().openScreen; }
// The screen is not owned and MouseLink calls it while it is set, so it has to be set to null
// before the screen is destroyed.
void CInventory::SetOpenScreen(CInventoryListener* screen) { V().openScreen = screen; }
bool& CInventory::IsSnapshotPending() { return S().snapshotPending; }

std::int32_t* CInventory::GetSheetState(int index)
{
    if (index < 0 || index > SheetCount)
        return nullptr;
    return &S().sheetStates[static_cast<std::size_t>(index)];
}

std::int32_t* CInventory::GetCurrentSheet() { return &S().currentSheet; }
std::int32_t* CInventory::GetCarnetToolPage() { return &S().toolPage; }
CInventory::ToolPage* CInventory::GetPageEntries() { return S().toolPages.data(); }
CInventory::CarnetMap* CInventory::GetCarnetMap() { return &V().carnetMap; }
// Gives the address of the owning pointer. A surface put there is deleted by MakeThumbnail or
// Release, so it must come from new and have no other owner.
Tarnwel::CDirectDrawSurface** CInventory::GetCarnetThumbnail() { return &V().thumbnail; }
