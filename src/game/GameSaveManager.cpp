/*
 * Extends the engine's save manager with the game's own data: a user value, the journal, and the
 * inventory with the told map. The slot number chooses the file: -2 and below a two-number file,
 * -1 the temporary save, 0 and above an entry of the listed saves or a new file. Reading is done
 * in two steps: ReadState stages the journal and inventory, and ApplyStaged hands them to the
 * game, so until then a half-read save leaves the live ones untouched. ListSaves fills the lists
 * from which later saves and restores take their paths.
 */
#include "game/GameSaveManager.h"

#include "core/Core.h"
#include "core/save/SaveStream.h"
#include "game/GameDialogManager.h"
#include "platform/win32/Files.h"
#include "script/ScriptGlobals.h"

#include <cstring>
#include <limits>
#include <utility>

namespace {

// Three characters without a terminating zero, so sizeof gives exactly the bytes written and
// compared.
constexpr char UserMagic[3] = {'U', 'S', 'R'};
constexpr int TemporarySlot = -1;
// Kind, text id and the two text lengths.
constexpr std::size_t JournalRecordSize = 16;

CGameDialogManager* Dialogs()
{
    // Null when there is no core or its dialogue manager is not the game's; callers must allow for
    // both.
    CCore* core = CCore::GetInstance();
    return core ? dynamic_cast<CGameDialogManager*>(core->GetDialogManager()) : nullptr;
}

bool FileExists(const std::string& path)
{
    WIN32_FIND_DATAA found;
    // A folder of that name also counts as existing, so NewSlotPath does not choose it.
    const HANDLE search = FindFirstFileA(path.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    FindClose(search);
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Paths
// ---------------------------------------------------------------------------------------

std::string CGameSaveManager::TwoNumberPath(int first, int second) const
{
    const std::string folder = ProfileFolder();
    if (folder.empty())
        return {};
    char name[48];
    // First 2 and second 5 give "\Save002_05.tmp". Larger numbers widen the name instead of being
    // cut, and the buffer has room for any two ints.
    std::snprintf(name, sizeof name, "\\Save%03d_%02d.tmp", first, second);
    return folder + name;
}

std::string CGameSaveManager::ListedPath(int slot) const
{
    // Slots count from 0 in the order of the listing, not by file number; one outside the list
    // gives an empty path.
    if (slot < 0 || static_cast<std::size_t>(slot) >= m_paths.size())
        return {};
    return m_paths[static_cast<std::size_t>(slot)];
}

std::string CGameSaveManager::NewSlotPath(int slot) const
{
    // With files 1, 2 and 3 present and 2 damaged, two saves are listed. A new save in slot 2
    // would meet the damaged file, so it goes to number 4.
    const std::string own = CataloguePath(slot);
    if (own.empty() || !FileExists(own))
        return own;
    // The listing passed over the file there, so the player never chose it: the save takes
    // the first number free, where the listing will find it.
    for (int number = 1;; ++number) {
        const std::string path = CataloguePath(number);
        if (!FileExists(path))
            return path;
    }
}

std::string CGameSaveManager::RestorePath(int slot, int second) const
{
    // Must choose files as SaveGame does, or a save could not be found again: slot -3 with second
    // 7 reads "Save003_07.tmp" in both.
    if (slot <= -2)
        return TwoNumberPath(-slot, second);
    if (slot == TemporarySlot)
        return TemporaryPath();
    return ListedPath(slot);
}

// ---------------------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------------------

bool CGameSaveManager::SaveGame(int slot, const char* description, int userData)
{
    std::string path;
    if (slot <= -2) {
        // Here userData is also the second number of the file name, so RestorePath needs the same
        // value to find the save.
        path = TwoNumberPath(-slot, userData);
    } else if (!description || slot == TemporarySlot) {
        // Slot -1 is the temporary save whatever the description, so that RestoreGame(-1)
        // finds it; no file of the profile is named after it.
        path = TemporaryPath();
        slot = TemporarySlot;
    } else if (static_cast<std::size_t>(slot) < m_paths.size()) {
        path = ListedPath(slot);
    } else {
        path = NewSlotPath(slot);
    }
    // A null description gets the default text, an empty one stays empty, and any other is cut to
    // length.
    const std::string text = !description ? DefaultDescription : *description ? CutDescription(description) : "";
    // The last argument is true for listed and new slots alone. A save without a description was
    // moved to slot -1 above, so it counts as temporary whatever slot was asked for.
    return WriteSave(path, text, userData, slot >= 0);
}

bool CGameSaveManager::WriteUserBlock(std::FILE* file, int userValue)
{
    return SaveStream::WriteBytes(file, UserMagic, sizeof UserMagic) && SaveStream::WriteI32(file, userValue);
}

int CGameSaveManager::WriteState(std::FILE* file)
{
    // The engine's entries come first. A negative count is its failure and is passed on; otherwise
    // the journal and the inventory block add two.
    const int count = CSaveManager::WriteState(file);
    if (count < 0)
        return count;
    if (!WriteJournal(file) || !WriteInventoryBlock(file))
        return -1;
    return count + 2;
}

bool CGameSaveManager::WriteJournal(std::FILE* file)
{
    const CJournalList& journal = TheJournal();
    // The type byte opens the block. On reading, the engine's ReadState returns it, so ReadJournal
    // starts at the entry count.
    if (!SaveStream::WriteU8(file, JournalEntry) ||
        !SaveStream::WriteU32(file, static_cast<std::uint32_t>(journal.entries.size())))
        return false;
    for (const CJournalEntry& entry : journal.entries)
        if (!SaveStream::WriteI32(file, entry.kind) || !WriteJournalEntry(file, entry))
            return false;
    // The page goes before the page count because the reader checks the count against the page.
    return SaveStream::WriteI32(file, journal.page) && SaveStream::WriteI32(file, journal.pageCount);
}

bool CGameSaveManager::WriteJournalEntry(std::FILE* file, const CJournalEntry& entry)
{
    return SaveStream::WriteI32(file, entry.textId) && SaveStream::WriteShortText(file, entry.picture) &&
           SaveStream::WriteShortText(file, entry.media);
}

bool CGameSaveManager::WriteInventoryBlock(std::FILE* file)
{
    const CGameDialogManager* dialogs = Dialogs();
    const CGameDialogManager::ToldMap none;
    // Without a dialogue manager an empty told map is written, so the block keeps its layout.
    return SaveStream::WriteU8(file, InventoryEntry) && CInventory::Save(file, dialogs ? dialogs->GetToldMap() : none);
}

bool CGameSaveManager::WriteSavePuzzle(std::FILE* file)
{
    std::string text;
    ScriptGetGlobalString("SavePuzzle", text);
    return SaveStream::WriteU8(file, SavePuzzleEntry) && SaveStream::WriteText(file, text);
}

// ---------------------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------------------

bool CGameSaveManager::ReadUserBlock(std::FILE* file, Header& header)
{
    // Stays -1 for a save without a user block.
    header.userData = -1;
    const long userAt = std::ftell(file);
    char user[sizeof UserMagic] = {};
    if (userAt < 0)
        return false;
    // The block is optional: if the mark is not there, the file goes back to where it was so the
    // next reader starts at the same byte. With the mark present, a missing number is a failure.
    if (!SaveStream::ReadBytes(file, user, sizeof user) || std::memcmp(user, UserMagic, sizeof UserMagic) != 0)
        return std::fseek(file, userAt, SEEK_SET) == 0;
    return SaveStream::ReadI32(file, header.userData);
}

void CGameSaveManager::DropStaged()
{
    m_journal.reset();
    m_inventory.reset();
}

void CGameSaveManager::ApplyStaged()
{
    if (m_journal) {
        TheJournal() = std::move(*m_journal);
        JournalChanged();
    }
    if (m_inventory) {
        CInventory::Apply(*m_inventory);
        // The told map is moved out after Apply has had the whole block; the other order would
        // hand Apply an emptied map.
        if (CGameDialogManager* dialogs = Dialogs())
            dialogs->ReplaceToldMap(std::move(m_inventory->told));
    }
    // Emptied so that the next save read can stage its own blocks, since ReadState refuses a block
    // while one is staged.
    DropStaged();
}

int CGameSaveManager::ReadState(std::FILE* file)
{
    // The engine reads first; a type that is not one of the game's two is returned unchanged.
    const int type = CSaveManager::ReadState(file);
    if (type == JournalEntry) {
        CJournalList journal;
        // A second journal in the same save is refused. The entries are read into a local list, so
        // a failed read stages nothing.
        if (m_journal || !ReadJournal(file, journal))
            return -1;
        m_journal = std::move(journal);
        return type;
    }
    if (type == InventoryEntry) {
        // What the block does not name keeps its current value.
        CInventoryBlock block = CInventory::Snapshot();
        if (m_inventory || !ReadInventoryBlock(file, block))
            return -1;
        m_inventory = std::move(block);
        return type;
    }
    return type;
}

bool CGameSaveManager::ReadJournal(std::FILE* file, CJournalList& journal)
{
    journal = CJournalList{};
    std::uint32_t count = 0;
    if (!SaveStream::ReadU32(file, count) || !SaveStream::CountFits(file, count, JournalRecordSize))
        return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        CJournalEntry entry;
        // A kind outside the range fails the whole journal instead of dropping one entry.
        if (!SaveStream::ReadI32In(file, entry.kind, CJournalEntry::Text, CJournalEntry::Comics) ||
            !ReadJournalEntry(file, entry))
            return false;
        AppendJournalEntry(journal, std::move(entry));
    }
    // The page shown is one of the pages; an empty journal has its one page.
    const std::int32_t most = journal.entries.empty() ? 1 : std::numeric_limits<std::int32_t>::max();
    // Page 3 of 2 is refused, because the count may not be below the page. For an empty journal
    // both numbers must be 1.
    return SaveStream::ReadI32In(file, journal.page, 1, most) &&
           SaveStream::ReadI32In(file, journal.pageCount, journal.page, most);
}

bool CGameSaveManager::ReadJournalEntry(std::FILE* file, CJournalEntry& entry)
{
    return SaveStream::ReadI32(file, entry.textId) && SaveStream::ReadShortText(file, entry.picture) &&
           SaveStream::ReadShortText(file, entry.media);
}

bool CGameSaveManager::ReadInventoryBlock(std::FILE* file, CInventoryBlock& block)
{
    // The block arrives holding the current inventory, taken by the snapshot in ReadState.
    return CInventory::Load(file, block);
}

bool CGameSaveManager::ReadSavePuzzle(std::FILE* file)
{
    std::string text;
    // Fails if either the text cannot be read or the script global cannot be set.
    return SaveStream::ReadText(file, text) && ScriptSetGlobalString("SavePuzzle", text.c_str());
}

// Slot -1 is reported empty even when a temporary save exists.
bool CGameSaveManager::IsEmptySav(int slot) { return slot == TemporarySlot || CSaveManager::IsEmptySav(slot); }

bool CGameSaveManager::GetUserdataSav(int slot, int& value)
{
    // Slots count from 1 here, so slot 1 is m_userData[0], while ListedPath counts the same saves
    // from 0. Outside the list, value is left untouched.
    if (slot < 1 || static_cast<std::size_t>(slot) > m_userData.size())
        return false;
    value = m_userData[static_cast<std::size_t>(slot - 1)];
    return true;
}

// ---------------------------------------------------------------------------------------
// The listing
// ---------------------------------------------------------------------------------------

void CGameSaveManager::UpdateTextSav(const char* profile)
{
    // Cleared before the engine's part because ListSaves appends without clearing.
    m_userData.clear();
    CSaveManager::UpdateTextSav(profile);
}

void CGameSaveManager::ListSaves()
{
    // The listing stops at the first number missing; a damaged file is passed over.
    for (int number = 1;; ++number) {
        // With files 1, 2 and 4 the listing ends at 3, and 4 is not seen.
        const std::string path = CataloguePath(number);
        OpenedFile file = OpenForReading(path);
        if (!file)
            return;
        Header header;
        if (!ReadHeader(file.get(), header, MaxListedDescription))
            continue;
        // The three lists grow together, after the header has been read, so one index means the
        // same save in all of them.
        m_userData.push_back(header.userData);
        m_texts.push_back(std::move(header.description));
        m_paths.push_back(path);
    }
}
