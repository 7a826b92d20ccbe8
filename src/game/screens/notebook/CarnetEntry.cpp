/*
 * Gives access to the entry list in the current game state; the accessors return references, so
 * callers change the list itself.
 */
#include "game/screens/notebook/CarnetEntry.h"

#include "game/state/GameState.h"

namespace {

CarnetEntryList& TheList() { return CGameState::Current().carnetEntries; }

} // namespace

std::vector<CarnetEntry>& CarnetEntries() { return TheList().entries; }

std::int32_t& CarnetEntryPageNumber() { return TheList().page; }

std::int32_t& CarnetEntryPageCount() { return TheList().pageCount; }

bool ClearCarnetEntries()
{
    CarnetEntryList& list = TheList();
    list.entries.clear();
    list.page = 1;
    list.pageCount = 1;
    return true;
}

void DestroyCarnetEntries()
{
    std::vector<CarnetEntry>& entries = TheList().entries;
    entries.clear();
    // clear alone keeps the capacity, so the storage is given up separately.
    entries.shrink_to_fit();
}
