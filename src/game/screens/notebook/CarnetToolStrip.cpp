// The notebook's tool strip: three slot areas showing the tools of one tool page, and the hand
// that carries a tool taken from them until it goes back into its own slot.
//
// A slot's name tells its content and place ("objinv(Fusain 0 1)", "voidinv(0 2)"). Areas keep
// their name for life, so a slot whose name changes is replaced by a new area at the same
// place; the old one is retired, since a click on it may be what renamed it.

#include "game/screens/notebook/CarnetInterface.h"

#include "core/Core.h"
#include "core/ui/LayoutArea.h"
#include "core/ui/LayoutContainer.h"
#include "game/interface/GameInterface.h"
#include "game/inventory/Inventory.h"
#include "game/screens/ScreenModule.h"
#include "game/screens/atelier/AtelierInterface.h"
#include "platform/win32/Time.h"
#include "ui/widgets/SprItem.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr int SlotRow = 0;

// The prefix decides who reacts to the slot: the hover, pick-up and put-back handlers below read
// "objinv" and "voidinv" names, and ignore "objcarnet" and "voidcarnet" ones.
std::string ToolSlotName(const char* prefix, const std::string& tool, int row, int column)
{
    return std::string(prefix) + "(" + tool + " " + std::to_string(row) + " " + std::to_string(column) + ")";
}

std::string EmptySlotName(const char* prefix, int row, int column)
{
    return std::string(prefix) + "(" + std::to_string(row) + " " + std::to_string(column) + ")";
}

// "objinv(%s %d %d)" read back.
bool ReadToolSlotName(const std::string& name, std::string& tool, int& row, int& column)
{
    // Room for the 255 characters the scan may store and the closing zero. The scan stops at white
    // space, so a tool name with a space in it is not read back: in "objinv(A B 0 1)" the "B"
    // fails as a row.
    char text[256] = {};
    if (name.size() >= sizeof text || std::sscanf(name.c_str(), "objinv(%255s %d %d)", text, &row, &column) != 3)
        return false;
    tool = text;
    return true;
}

// "voidinv(%d %d)" read back.
bool ReadEmptySlotName(const std::string& name, int& row, int& column)
{
    return std::sscanf(name.c_str(), "voidinv(%d %d)", &row, &column) == 2;
}

// Falls back to page 0 when there is no stored page. The stored number is not range checked here;
// ToolEntry does that.
int CurrentToolPage()
{
    const std::int32_t* page = CInventory::GetCarnetToolPage();
    return page ? *page : 0;
}

bool IsToolPage(int page) { return page >= 0 && page < CInventory::ToolPageCount; }

// A frame the sprite does not have is ignored and the current one stays.
void SetFrame(CSprItem& item, std::int32_t frame)
{
    if (frame >= 0 && frame < item.GetFrameCount())
        item.SetCurFrame(frame);
}

} // namespace

// Null means no page table or a page out of range. The column is not checked, and an unknown one
// would be inserted as a new entry, so callers keep to the strip's columns.
CSlotEntry* CCarnetInterface::ToolEntry(int page, int column)
{
    CInventory::ToolPage* pages = CInventory::GetPageEntries();
    if (!pages || !IsToolPage(page))
        return nullptr;
    // Looked up with insertion: a missing key is an empty slot.
    return &pages[page][{SlotRow, column}];
}

std::int32_t CCarnetInterface::EmptySlotTextId() const
{
    return CurrentToolPage() == LastToolPage ? LastPageEmptySlotText : EmptySlotText;
}

// Gives the caller a copy of its own to place in a slot, leaving the core's item alone. The kind
// is tested first because the static_cast checks nothing; null means no sprite of that name.
std::unique_ptr<CSprItem> CCarnetInterface::ToolItem(const std::string& tool) const
{
    CItem* item = CCore::GetInstance()->FindCoreItem(tool.c_str());
    if (!item || item->GetKind() != ItemSprite)
        return nullptr;
    return static_cast<CSprItem*>(item)->Clone(tool.c_str(), 0.0f, 0.0f);
}

CLayoutArea* CCarnetInterface::SlotArea(int column, const std::string& name)
{
    CInventory::CarnetMap* map = CInventory::GetCarnetMap();
    if (!map)
        return nullptr;
    // A reference into the map, so the assignment below changes the map itself. An unknown column
    // starts as null, which RetireArea must therefore accept.
    CLayoutArea*& slot = (*map)[{SlotRow, column}];
    if (slot && slot->GetName() == name)
        return slot;
    auto* area = new CLayoutArea(name.c_str(), SlotX + float(column) * SlotStep, SlotY, SlotWidth, SlotHeight, 0,
                                 CLayoutArea::NoText, true, false);
    RetireArea(*this, slot);
    slot = area;
    GetRoot()->AddChild(area, false);
    return area;
}

// Whatever frame is asked for, an entry whose flag is off gets the unavailable frame. When no
// sprite is found, the slot still gets its text and stays active.
void CCarnetInterface::FillToolSlot(CLayoutArea& area, const CSlotEntry& entry, std::int32_t frame) const
{
    area.DestroyItem();
    if (std::unique_ptr<CSprItem> item = ToolItem(entry.text)) {
        SetFrame(*item, entry.flag ? frame : ToolUnavailableFrame);
        item->SetScriptItem(GetScriptHandle());
        item->SetNotifyItem(true, GetScriptHandle());
        // The area takes over the sprite here, so the pointer must be released and not merely
        // lent.
        area.SetItem(item.release());
    }
    area.SetTextId(CInventory::FindSlotChild(entry.text.c_str()));
    area.SetVisible(true);
    area.Enable(true);
}

// An empty slot stays visible and enabled, since a click on it is how a held tool is put back.
void CCarnetInterface::FillEmptySlot(CLayoutArea& area) const
{
    area.DestroyItem();
    area.SetTextId(EmptySlotTextId());
    area.SetVisible(true);
    area.Enable(true);
}

// Lays out the strip under the "carnet" names. RefreshToolSlots later gives the same slots their
// "inv" names, which replaces the areas.
void CCarnetInterface::BuildToolSlots(int page)
{
    for (int column = 0; column < SlotCount; ++column) {
        CSlotEntry* entry = ToolEntry(page, column);
        if (!entry || entry->IsEmpty()) {
            if (CLayoutArea* area = SlotArea(column, EmptySlotName("voidcarnet", SlotRow, column)))
                FillEmptySlot(*area);
            continue;
        }
        // The flag is switched on in the stored entry itself and not switched off here, so a tool
        // found once stays available after it has left the game interface.
        if (m_gameInterface && m_gameInterface->FindItem(entry->text.c_str()))
            entry->flag = true;
        if (CLayoutArea* area = SlotArea(column, ToolSlotName("objcarnet", entry->text, SlotRow, column)))
            FillToolSlot(*area, *entry, ToolFrame);
    }
}

void CCarnetInterface::RefreshToolSlots()
{
    CInventory::CarnetMap* map = CInventory::GetCarnetMap();
    if (!map)
        return;
    const int page = CurrentToolPage();
    for (int column = 0; column < SlotCount; ++column) {
        const CSlotEntry* entry = ToolEntry(page, column);
        if (!entry || entry->IsEmpty()) {
            if (CLayoutArea* area = SlotArea(column, EmptySlotName("voidinv", SlotRow, column)))
                FillEmptySlot(*area);
            continue;
        }
        // The hover frame survives the refresh.
        std::int32_t frame = ToolFrame;
        // The frame must be read before SlotArea and FillToolSlot, which may retire the old area
        // or destroy its sprite.
        if (CLayoutArea* old = (*map)[{SlotRow, column}]; old && old->item)
            if (auto* shown = dynamic_cast<CSprItem*>(old->item))
                frame = shown->GetCurFrame();
        if (CLayoutArea* area = SlotArea(column, ToolSlotName("objinv", entry->text, SlotRow, column)))
            FillToolSlot(*area, *entry, frame);
    }
}

void CCarnetInterface::RemoveToolSlots()
{
    CInventory::CarnetMap* map = CInventory::GetCarnetMap();
    if (!map)
        return;
    for (int column = 0; column < SlotCount; ++column) {
        CLayoutArea*& slot = (*map)[{SlotRow, column}];
        RetireArea(*this, slot);
        // Without this, the next SlotArea could match the name of a retired area and hand it out
        // again.
        slot = nullptr;
    }
}

void CCarnetInterface::RebuildToolSlots()
{
    // A held tool goes back first, so that its entry is filled again when the slots are built.
    // This may also change the current page, which is why CurrentToolPage is read only afterwards.
    if (m_held.HoldsTool()) {
        ReturnHeldTool();
        ReleaseHeldTool();
    }
    RemoveToolSlots();
    BuildToolSlots(CurrentToolPage());
}

void CCarnetInterface::HoverToolSlot(CLayoutArea* area, std::uint32_t event, bool entering)
{
    (void)event;
    std::string tool;
    int row = 0;
    int column = 0;
    if (!area || !ReadToolSlotName(area->GetName(), tool, row, column))
        return;
    auto* item = dynamic_cast<CSprItem*>(area->item);
    // While something is in the hand, the cursor belongs to it; hovering then changes only the
    // slot's frame.
    const bool emptyHand = m_held.sprite == nullptr;
    if (!entering) {
        if (emptyHand)
            m_cursorMode = NormalCursor;
        if (item && item->GetFrameCount() > 1)
            item->SetCurFrame(ToolFrame);
        return;
    }
    const CSlotEntry* entry = ToolEntry(CurrentToolPage(), column);
    // An unavailable tool keeps its frame and shows the no-action cursor, matching PickUpTool,
    // which refuses it.
    if (!entry || !entry->flag) {
        if (emptyHand)
            m_cursorMode = NoActionCursor;
        return;
    }
    if (emptyHand)
        m_cursorMode = TakeCursor;
    if (item && item->GetFrameCount() > 2)
        item->SetCurFrame(ToolHoverFrame);
}

void CCarnetInterface::PickUpTool(CLayoutArea* area, std::uint32_t event, std::uintptr_t button)
{
    (void)event;
    (void)button;
    std::string tool;
    int row = 0;
    int column = 0;
    if (!area || !ReadToolSlotName(area->GetName(), tool, row, column) || row != SlotRow)
        return;
    const int page = CurrentToolPage();
    CSlotEntry* entry = ToolEntry(page, column);
    // The hand holds one thing at a time, be it a tool or a page's object.
    if (!entry || entry->IsEmpty() || !entry->flag || m_held.sprite)
        return;
    // The record and the sprite's file name are taken before the entry is cleared and the slot
    // replaced. Taking "objinv(Fusain 0 1)" leaves "voidinv(0 1)" in its place.
    m_held.record = *entry;
    auto* shown = dynamic_cast<CSprItem*>(area->item);
    const std::string file = shown ? shown->GetFileName() : std::string();
    m_held.toolSprite = std::make_unique<CSprItem>();
    m_held.toolSprite->Create(tool.c_str(), file.c_str(), -1, 0.0f, 0.0f, 800, 600, false, 0);
    // A plain pointer to what toolSprite owns; the two must be dropped together.
    m_held.sprite = m_held.toolSprite.get();
    entry->Clear();
    if (CLayoutArea* slot = SlotArea(column, EmptySlotName("voidinv", row, column)))
        FillEmptySlot(*slot);
    m_held.sourcePage = page;
    m_held.sourceRow = row;
    m_held.sourceColumn = column;
    PlayPickUp();
}

void CCarnetInterface::PutBackTool(CLayoutArea* area, std::uint32_t event, std::uintptr_t button)
{
    (void)event;
    (void)button;
    int row = 0;
    int column = 0;
    if (!area || !m_held.HoldsTool() || !ReadEmptySlotName(area->GetName(), row, column))
        return;
    const int page = CurrentToolPage();
    // Only the tool's own slot takes it back: one taken from column 1 is refused by "voidinv(0
    // 2)", and by column 1 of another page.
    if (m_held.sourcePage != page || row != m_held.sourceRow || column != m_held.sourceColumn)
        return;
    CSlotEntry* entry = ToolEntry(page, column);
    if (!entry)
        return;
    *entry = m_held.record;
    if (CLayoutArea* slot = SlotArea(column, ToolSlotName("objinv", entry->text, row, column)))
        FillToolSlot(*slot, *entry, ToolFrame);
    m_held.sprite = nullptr;
    m_held.toolSprite.reset();
    m_held.ClearSource();
    ReleaseHeldTool();
    ShowTextString("", -1);
}

// With no sprite the cursor still changes, but nothing is linked to it.
void CCarnetInterface::AttachHeldCursor(CSprItem* sprite)
{
    CCore& core = *CCore::GetInstance();
    core.Cursor(ToolCursor, ToolCursorFile);
    m_cursorMode = ToolCursor;
    if (sprite)
        LinkCursor(*sprite, MouseLinkX, MouseLinkY);
}

void CCarnetInterface::PlayPickUp()
{
    // Links whatever is in the hand now, so m_held.sprite must be set before this is called.
    AttachHeldCursor(m_held.sprite);
    PlayInterfaceSound(CAtelierInterface::PickUpSound);
}

// Empties the hand without refilling any slot. The record is lost here, so a tool must be put back
// first, by PutBackTool or ReturnHeldTool.
void CCarnetInterface::ReleaseHeldTool()
{
    // A page's object is its own; only the strip's copy of a tool is deleted with the hand.
    m_held.sprite = nullptr;
    m_held.toolSprite.reset();
    m_held.record.Clear();
    m_cursorMode = NormalCursor;
    UpdateTextScrollButtons();
    PlayInterfaceSound(CAtelierInterface::PickUpSound);
}

// Restores the stored entry but not the slot areas or the cursor; RebuildToolSlots does those
// afterwards.
void CCarnetInterface::ReturnHeldTool()
{
    // Only a tool of the strip has a slot to go back to; a page's object in the hand is the
    // page's to give back.
    if (!m_held.sprite || !m_held.HoldsTool() || !IsToolPage(m_held.sourcePage))
        return;
    // The text is passed by reference to the record itself, so the record may be cleared only
    // after the call.
    RestoreToolSlot(m_held.record.text, -1);
    m_held.sprite = nullptr;
    m_held.toolSprite.reset();
    m_held.record.text.clear();
    m_held.record.flag = false;
}

CItem* CCarnetInterface::RestoreToolSlot(const std::string& text, std::int32_t value)
{
    // Builds a new entry, stamped with the current time and marked available, where PutBackTool
    // copies the held record back whole.
    if (CSlotEntry* entry = ToolEntry(m_held.sourcePage, m_held.sourceColumn))
        *entry = CSlotEntry{text, value, timeGetTime(), true};
    // The strip turns back to the page the tool came from, so a tool taken on page 1 and returned
    // while page 0 shows makes page 1 current.
    if (std::int32_t* page = CInventory::GetCarnetToolPage(); page && IsToolPage(m_held.sourcePage))
        *page = m_held.sourcePage;
    // Must come last among the uses of the source: both steps above read the page, and the first
    // the column.
    m_held.ClearSource();
    return CCore::GetInstance()->FindCoreItem(text.c_str());
}
