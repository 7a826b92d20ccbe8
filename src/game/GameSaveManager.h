#pragma once

// The game's save-game manager: the engine's, with the saves in the current profile's folder,
// a user data value in every file (the "USR" block after the date), and two blocks of the game
// after the engine's entries: the journal (type 6) and the inventory block (type 7: the
// inventory, the notebook's state and the told map). A file must hold each block once; the
// engine's restore reads them aside with its own entries and applies them only once the whole
// file is known good, so a damaged save changes none of them.

#include "core/save/SaveManager.h"
#include "game/inventory/InventoryBlock.h"
#include "game/state/JournalEntry.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

class CGameSaveManager : public CSaveManager {
public:
    static constexpr int SavePuzzleEntry = 5;
    static constexpr int JournalEntry = 6;
    static constexpr int InventoryEntry = 7;
    // The descriptions the listing takes are a little longer than those a restore takes.
    static constexpr std::size_t MaxListedDescription = 259;

    CGameSaveManager() = default;
    ~CGameSaveManager() override = default;

    // Slot -2 and below: the profile's "Save%03d_%02d.tmp" with -slot and userData; slot -1
    // or no description: the installation folder's "Save.tmp" ("temporaire" when not
    // described, no thumbnail); a listed slot: its file; any other: "Save.%03d", or when a
    // file the listing passed over is there, the first number without a file. The new file
    // replaces the old only once it is complete and restores.
    bool SaveGame(int slot, const char* description, int userData) override;
    // True when the slot holds no readable save header; slot -1 always, slots -2 and below
    // test "Save%03d.tmp" (one number).
    bool IsEmptySav(int slot) override;
    // The listed save's user data, slots 1 to the list's length.
    bool GetUserdataSav(int slot, int& value) override;
    // Lists the profile's saves: slot 0 "Save.000" with an empty description, then "Save.001"
    // on up to the first missing number, damaged files skipped.
    void UpdateTextSav(const char* profile) override;
    // The engine's entries, the journal and the inventory block; the engine's count plus 2,
    // or -1.
    int WriteState(std::FILE* file) override;
    // The engine's entry; types 6 and 7 read here into what the restore applies (-1 when
    // damaged or read a second time), any other type unread.
    int ReadState(std::FILE* file) override;

    //-- The game's blocks. The writers write the type byte; the readers start after it and
    // read into the value given, false on the first short read or bad field.
    // The journal: the count, each entry's kind (0 to 2) and record, the page and page count.
    static bool WriteJournal(std::FILE* file);
    static bool ReadJournal(std::FILE* file, CJournalList& journal);
    // Text id, picture and media (at most 255 bytes each).
    static bool WriteJournalEntry(std::FILE* file, const CJournalEntry& entry);
    static bool ReadJournalEntry(std::FILE* file, CJournalEntry& entry);
    // The inventory block, with the told map of the core's dialogue manager.
    static bool WriteInventoryBlock(std::FILE* file);
    static bool ReadInventoryBlock(std::FILE* file, CInventoryBlock& block);
    // The script global SavePuzzle as a type-5 entry.
    static bool WriteSavePuzzle(std::FILE* file);
    static bool ReadSavePuzzle(std::FILE* file);

    // The user data of the listed saves from slot 1 on, -1 for a file without.
    const std::vector<std::int32_t>& GetUserData() const { return m_userData; }

protected:
    // "USR" and the user data; a file written before it has its first entry there instead.
    bool WriteUserBlock(std::FILE* file, int userValue) override;
    bool ReadUserBlock(std::FILE* file, Header& header) override;
    // Slot -2 and below: "Save%03d_%02d.tmp" with -slot and second; -1: "Save.tmp"; a listed
    // slot: its file.
    std::string RestorePath(int slot, int second) const override;
    void ListSaves() override;
    int LastEntryType() const override { return InventoryEntry; }
    void DropStaged() override;
    bool StagedWhole() const override { return m_journal && m_inventory; }
    void ApplyStaged() override;

private:
    std::string TwoNumberPath(int first, int second) const;
    // The file of a listed slot; "" outside the list.
    std::string ListedPath(int slot) const;
    // The file of a slot past the list: its own number unless a file is there.
    std::string NewSlotPath(int slot) const;

    std::vector<std::int32_t> m_userData;
    // What a restore has read of the game's blocks so far.
    std::optional<CJournalList> m_journal;
    std::optional<CInventoryBlock> m_inventory;
};
