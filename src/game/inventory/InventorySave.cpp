// The inventory block of a saved game: written from the inventory's values, read into a
// block that is applied once the whole file has been read.

#include "game/inventory/Inventory.h"

#include "core/save/SaveStream.h"
#include "game/GameDialogManager.h"
#include "game/inventory/InventoryBlock.h"
#include "game/screens/notebook/Carnet.h"
#include "platform/win32/Confine.h"
#include "ui/widgets/SprItem.h"

namespace {

// 7 columns by 3 rows gives 21, the largest object count ReadTab accepts for one tab.
constexpr int SlotsPerTab = CInventory::ColumnCount * CInventory::RowCount;
// One state more than there are sheets. The loops below run over indices 0 to 10, which is as far
// as GetSheetState answers without null, so they dereference its result directly.
constexpr int SheetStateCount = CInventory::SheetCount + 1;
// The spread position counts the sheets turned.
constexpr std::int32_t LastSpread = CInventory::SheetCount;

} // namespace

bool CInventory::Save(std::FILE* file, const std::map<std::string, bool>& told)
{
    // Only the tabs are preceded by their number. Tool pages and sheet states follow without one,
    // so changing ToolPageCount or SheetCount shifts everything after them for files already
    // written.
    if (!SaveStream::WriteI32(file, TabCount))
        return false;
    for (int tab = 0; tab < TabCount; ++tab)
        if (!WriteTab(tab, file))
            return false;
    for (int page = 0; page < ToolPageCount; ++page)
        if (!CCarnet::WritePage(page, file))
            return false;
    for (int sheet = 0; sheet < SheetStateCount; ++sheet)
        if (!SaveStream::WriteI32(file, *GetSheetState(sheet)))
            return false;
    return CCarnet::WritePuzzleState(file) && WriteHeldObject(file) && WriteGlobals(file) &&
           CGameDialogManager::WriteTold(file, told);
}

bool CInventory::Load(std::FILE* file, CInventoryBlock& block)
{
    std::int32_t tabs = 0;
    // Fewer than five tabs is accepted: with a count of 2, two tab blocks are read and the tabs
    // they don't name keep what the block already held.
    if (!SaveStream::ReadI32In(file, tabs, 0, TabCount))
        return false;
    for (std::int32_t i = 0; i < tabs; ++i)
        if (!ReadTab(file, block))
            return false;
    for (int page = 0; page < ToolPageCount; ++page)
        if (!CCarnet::ReadPage(file, block.toolPages.data()))
            return false;
    for (std::int32_t& state : block.sheetStates)
        if (!SaveStream::ReadI32(file, state))
            return false;
    // The order of these calls is the order in the file, and && stops at the first failure. After
    // false the block may be partly overwritten, so it must not be applied.
    return CCarnet::ReadPuzzleState(file, block.puzzles) && ReadHeldObject(file, block) && ReadGlobals(file, block) &&
           CGameDialogManager::ReadTold(file, block.told);
}

bool CInventory::WriteTab(int tab, std::FILE* file)
{
    Tab& slots = GetTab(tab);
    // The count stands before the records in the file, hence a first pass over the grid. Both
    // passes must skip the same entries, or the reader would take the wrong number of records.
    std::int32_t count = 0;
    for (int column = 0; column < ColumnCount; ++column)
        for (int row = 0; row < RowCount; ++row)
            count += slots[{column, row}].IsEmpty() ? 0 : 1;
    if (!SaveStream::WriteI32(file, tab) || !SaveStream::WriteI32(file, count))
        return false;
    for (int column = 0; column < ColumnCount; ++column)
        for (int row = 0; row < RowCount; ++row) {
            const CSlotEntry& entry = slots[{column, row}];
            if (entry.IsEmpty())
                continue;
            // The position goes with each object because empty slots leave no trace: objects at
            // (0,2) and (3,1) give count 2, then 0, 2, record, 3, 1, record.
            if (!SaveStream::WriteI32(file, column) || !SaveStream::WriteI32(file, row) || !entry.Write(file))
                return false;
        }
    return true;
}

bool CInventory::ReadTab(std::FILE* file, CInventoryBlock& block)
{
    std::int32_t tab = 0;
    std::int32_t count = 0;
    if (!SaveStream::ReadI32In(file, tab, 0, TabCount - 1) || !SaveStream::ReadI32In(file, count, 0, SlotsPerTab))
        return false;
    Tab& slots = block.tabs[static_cast<std::size_t>(tab)];
    // Removes the objects the block started with, so they don't mix with the file's. If a file
    // names the same tab twice, the later block wins.
    slots.clear();
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t column = 0;
        std::int32_t row = 0;
        CSlotEntry entry;
        if (!SaveStream::ReadI32In(file, column, 0, ColumnCount - 1) ||
            !SaveStream::ReadI32In(file, row, 0, RowCount - 1) || !entry.Read(file))
            return false;
        // A position that occurs twice keeps the later object, so the tab can end up with fewer
        // objects than count.
        slots[{column, row}] = std::move(entry);
    }
    return true;
}

bool CInventory::WriteHeldObject(std::FILE* file)
{
    const CSlotEntry& held = GetObjectInHand();
    if (held.IsEmpty())
        return SaveStream::WriteI32(file, 0);
    const CSprItem* sprite = GetCursorSprite();
    // Without a cursor sprite an empty name is written, which ReadHeldObject accepts as an object
    // without a picture file.
    return SaveStream::WriteI32(file, 1) && held.Write(file) &&
           SaveStream::WriteShortText(file, sprite ? sprite->GetFileName() : std::string());
}

bool CInventory::ReadHeldObject(std::FILE* file, CInventoryBlock& block)
{
    std::int32_t present = 0;
    if (!SaveStream::ReadI32(file, present))
        return false;
    // The block may still carry the hand of the running game. It is cleared here so that a file
    // with no object in hand, or a refused sprite name, really gives an empty hand.
    block.holding = false;
    block.objectInHand.Clear();
    block.cursorFile.clear();
    if (present == 0)
        return true;
    CSlotEntry held;
    std::string name;
    // Record and name are both consumed before the name is judged, so that even when it is refused
    // the stream stands at the values ReadGlobals reads next.
    if (!held.Read(file) || !SaveStream::ReadShortText(file, name))
        return false;
    // The name is opened as a data file: one that would leave the data folder is refused, and
    // the hand stays empty.
    const ConfinedPath checked = NormaliseDataName(name);
    // An empty name is no error, only a missing picture. A refused one answers true, so the rest
    // of the load goes on.
    if (!name.empty() && !checked)
        return true;
    block.holding = true;
    block.objectInHand = std::move(held);
    block.cursorFile = name.empty() ? std::string() : checked.hostPath;
    return true;
}

bool CInventory::WriteGlobals(std::FILE* file)
{
    return SaveStream::WriteI32(file, GetCurrentTab()) && SaveStream::WriteI32(file, *GetCarnetToolPage()) &&
           SaveStream::WriteI32(file, *GetCurrentSheet());
}

bool CInventory::ReadGlobals(std::FILE* file, CInventoryBlock& block)
{
    // The upper limits are inclusive: ten sheets give eleven spread positions, 0 with none turned
    // up to 10 with all turned.
    return SaveStream::ReadI32In(file, block.currentTab, 0, TabCount - 1) &&
           SaveStream::ReadI32In(file, block.toolPage, 0, ToolPageCount - 1) &&
           SaveStream::ReadI32In(file, block.currentSheet, 0, LastSpread);
}

CInventoryBlock CInventory::Snapshot()
{
    CInventoryBlock block;
    for (int tab = 0; tab < TabCount; ++tab)
        block.tabs[static_cast<std::size_t>(tab)] = GetTab(tab);
    for (int page = 0; page < ToolPageCount; ++page)
        block.toolPages[static_cast<std::size_t>(page)] = GetPageEntries()[page];
    for (int sheet = 0; sheet < SheetStateCount; ++sheet)
        block.sheetStates[static_cast<std::size_t>(sheet)] = *GetSheetState(sheet);
    block.puzzles = CCarnetPuzzleState::Get();
    block.objectInHand = GetObjectInHand();
    block.holding = !block.objectInHand.IsEmpty();
    // The file name is taken even when nothing is held; Apply returns on holding being false
    // before it looks at the name.
    if (const CSprItem* sprite = GetCursorSprite())
        block.cursorFile = sprite->GetFileName();
    block.currentTab = GetCurrentTab();
    block.toolPage = *GetCarnetToolPage();
    block.currentSheet = *GetCurrentSheet();
    return block;
}

void CInventory::Apply(const CInventoryBlock& block)
{
    for (int tab = 0; tab < TabCount; ++tab)
        GetTab(tab) = block.tabs[static_cast<std::size_t>(tab)];
    for (int page = 0; page < ToolPageCount; ++page)
        GetPageEntries()[page] = block.toolPages[static_cast<std::size_t>(page)];
    for (int sheet = 0; sheet < SheetStateCount; ++sheet)
        *GetSheetState(sheet) = block.sheetStates[static_cast<std::size_t>(sheet)];
    CCarnetPuzzleState::Get() = block.puzzles;
    GetCurrentTab() = block.currentTab;
    *GetCarnetToolPage() = block.toolPage;
    *GetCurrentSheet() = block.currentSheet;
    // A restore replaces the hand too: what was held before it goes, even when the save held
    // nothing.
    DropHeld(nullptr);
    // The old hand has to be emptied before the block's object is put in below, otherwise the
    // restored object would be the one given up.
    EmptyHand();
    if (!block.holding)
        return;
    // The entry is set before ShowInHand, which receives only the file name and shows whatever is
    // in hand. MouseLink comes last because it needs the sprite ShowInHand makes.
    GetObjectInHand() = block.objectInHand;
    ShowInHand(block.cursorFile);
    // Restored while the inventory screen is open, the hand follows the mouse at once.
    if (GetOpenScreen())
        MouseLink(GetCursorSprite());
}
