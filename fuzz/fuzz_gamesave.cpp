// Reads the input as one of the game's entries of a saved game, its first byte the entry type
// as in the file: 6 the journal block, 7 the inventory block (tabs, tool pages, sheet states,
// page puzzles, object in hand, told map), any other the told map alone. The readers fill
// values that are never applied, and must stop at the first bad field within the input.
#include "ScratchFolder.h"

#include "core/save/SaveStream.h"
#include "game/GameDialogManager.h"
#include "game/GameSaveManager.h"
#include "game/inventory/InventoryBlock.h"

#include <cstdint>
#include <cstdio>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static ScratchFolder folder;
    std::FILE* file = std::fopen(folder.Write("entry.sav", std::span(data, size)).c_str(), "rb");
    if (!file)
        return 0;
    std::uint8_t type = 0;
    if (SaveStream::ReadU8(file, type)) {
        if (type == CGameSaveManager::JournalEntry) {
            CJournalList journal;
            CGameSaveManager::ReadJournal(file, journal);
        } else if (type == CGameSaveManager::InventoryEntry) {
            CInventoryBlock block = CInventory::Snapshot();
            CGameSaveManager::ReadInventoryBlock(file, block);
        } else {
            CGameDialogManager::ToldMap told;
            CGameDialogManager::ReadTold(file, told);
        }
    }
    std::fclose(file);
    return 0;
}
