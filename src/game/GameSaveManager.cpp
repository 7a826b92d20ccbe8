#include "game/GameSaveManager.h"

#include "core/Core.h"
#include "core/save/SaveStream.h"
#include "game/GameDialogManager.h"
#include "game/SaveFields.h"
#include "platform/win32/Confine.h"
#include "platform/win32/PathMapping.h"
#include "platform/win32/ReplaceFile.h"
#include "script/ScriptGlobals.h"

#include <cstring>
#include <utility>

namespace {

constexpr char Magic[3] = {'S', 'A', 'V'};
constexpr char UserMagic[3] = {'U', 'S', 'R'};
constexpr std::uint8_t Version = 1;
constexpr long CountOffset = 4;
constexpr int TemporarySlot = -1;
// Kind, text id and the two text lengths.
constexpr std::size_t JournalRecordSize = 16;

CGameDialogManager* Dialogs()
{
    CCore* core = CCore::GetInstance();
    return core ? dynamic_cast<CGameDialogManager*>(core->GetDialogManager()) : nullptr;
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
    std::snprintf(name, sizeof name, "\\Save%03d_%02d.tmp", first, second);
    return folder + name;
}

std::string CGameSaveManager::ListedPath(int slot) const
{
    if (slot < 0 || static_cast<std::size_t>(slot) >= m_paths.size())
        return {};
    return m_paths[static_cast<std::size_t>(slot)];
}

// ---------------------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------------------

bool CGameSaveManager::SaveGame(int slot, const char* description, int userData)
{
    std::string path;
    if (slot <= -2) {
        path = TwoNumberPath(-slot, userData);
    } else if (!description || slot == TemporarySlot) {
        // Slot -1 is the temporary save whatever the description, so that RestoreGame(-1)
        // finds it; no file of the profile is named after it.
        path = TemporaryPath();
        slot = TemporarySlot;
    } else if (static_cast<std::size_t>(slot) < m_paths.size()) {
        path = ListedPath(slot);
    } else {
        path = CataloguePath(slot);
    }
    const std::string hostPath = path.empty() ? std::string() : MapPath(path);
    if (hostPath.empty())
        return false;
    const std::string text = !description ? DefaultDescription : *description ? CutDescription(description) : "";
    // The old save stays until the new file is whole on the disc.
    return WriteFileReplacing(hostPath, [&](std::FILE* file) { return WriteFile(file, text, userData, slot >= 0); });
}

bool CGameSaveManager::WriteFile(std::FILE* file, const std::string& description, std::int32_t userData, bool thumbnail)
{
    SYSTEMTIME now;
    m_clock(&now);
    if (!SaveStream::WriteBytes(file, Magic, sizeof Magic) || !SaveStream::WriteU8(file, Version) ||
        !SaveStream::WriteU32(file, 0) || !SaveStream::WriteText(file, description) ||
        !SaveStream::WriteText(file, DateText(now)) || !SaveStream::WriteBytes(file, UserMagic, sizeof UserMagic) ||
        !SaveFields::WriteI32(file, userData))
        return false;
    if (thumbnail && !WriteThumbnail(file))
        return false;
    const int count = WriteState(file);
    if (count < 0)
        return false;
    return std::fseek(file, CountOffset, SEEK_SET) == 0 &&
           SaveStream::WriteU32(file, static_cast<std::uint32_t>(count));
}

int CGameSaveManager::WriteState(std::FILE* file)
{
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
    if (!SaveStream::WriteU8(file, JournalEntry) ||
        !SaveStream::WriteU32(file, static_cast<std::uint32_t>(journal.entries.size())))
        return false;
    for (const CJournalEntry& entry : journal.entries)
        if (!SaveFields::WriteI32(file, entry.kind) || !WriteJournalEntry(file, entry))
            return false;
    return SaveFields::WriteI32(file, journal.page) && SaveFields::WriteI32(file, journal.pageCount);
}

bool CGameSaveManager::WriteJournalEntry(std::FILE* file, const CJournalEntry& entry)
{
    return SaveFields::WriteI32(file, entry.textId) && SaveStream::WriteText(file, entry.picture) &&
           SaveStream::WriteText(file, entry.media);
}

bool CGameSaveManager::WriteInventoryBlock(std::FILE* file)
{
    const CGameDialogManager* dialogs = Dialogs();
    const CGameDialogManager::ToldMap none;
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

bool CGameSaveManager::ReadGameHeader(std::FILE* file, Header& header, std::size_t maxDescription)
{
    char magic[sizeof Magic] = {};
    std::uint8_t version = 0;
    std::string date;
    // The version is read and compared with nothing.
    if (!SaveStream::ReadBytes(file, magic, sizeof magic) || std::memcmp(magic, Magic, sizeof Magic) != 0 ||
        !SaveStream::ReadU8(file, version) || !SaveStream::ReadU32(file, header.count) ||
        !SaveFields::ReadText(file, header.description, maxDescription) || !SaveFields::ReadText(file, date))
        return false;
    // Files written before the user data have their first entry here.
    const long userAt = std::ftell(file);
    char user[sizeof UserMagic] = {};
    if (userAt < 0)
        return false;
    if (!SaveStream::ReadBytes(file, user, sizeof user) || std::memcmp(user, UserMagic, sizeof UserMagic) != 0) {
        header.userData = -1;
        return std::fseek(file, userAt, SEEK_SET) == 0;
    }
    return SaveFields::ReadI32(file, header.userData);
}

bool CGameSaveManager::RestoreGame(int slot, int second)
{
    m_restorePending = true;
    m_journal.reset();
    m_inventory.reset();
    std::string path;
    if (slot <= -2)
        path = TwoNumberPath(-slot, second);
    else if (slot == TemporarySlot)
        path = TemporaryPath();
    else
        path = ListedPath(slot);
    OpenedFile file = OpenForReading(path);
    if (!file)
        return false;
    Header header;
    bool read = ReadGameHeader(file.get(), header, MaxDescription) && (slot < 0 || ReadThumbnail(file.get()));
    for (std::uint32_t i = 0; read && i < header.count; ++i)
        read = ReadState(file.get()) > 0;
    file.reset();
    if (!read) {
        m_journal.reset();
        m_inventory.reset();
        LogReadError("RestoreGame", path);
        return false;
    }
    EndRestore();
    ApplyStaged();
    return true;
}

void CGameSaveManager::ApplyStaged()
{
    if (m_journal) {
        TheJournal() = std::move(*m_journal);
        JournalChanged();
    }
    if (m_inventory) {
        CInventory::Apply(*m_inventory);
        if (CGameDialogManager* dialogs = Dialogs())
            dialogs->ReplaceToldMap(std::move(m_inventory->told));
    }
    m_journal.reset();
    m_inventory.reset();
}

int CGameSaveManager::ReadState(std::FILE* file)
{
    const int type = CSaveManager::ReadState(file);
    if (type == JournalEntry) {
        CJournalList journal;
        if (!ReadJournal(file, journal))
            return -1;
        m_journal = std::move(journal);
        return type;
    }
    if (type == InventoryEntry) {
        // A second block in one file reads over the first's values.
        CInventoryBlock block = m_inventory ? std::move(*m_inventory) : CInventory::Snapshot();
        m_inventory.reset();
        if (!ReadInventoryBlock(file, block))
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
    if (!SaveStream::ReadU32(file, count) || !SaveFields::CountFits(file, count, JournalRecordSize))
        return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        CJournalEntry entry;
        if (!SaveFields::ReadI32In(file, entry.kind, CJournalEntry::Text, CJournalEntry::Comics) ||
            !ReadJournalEntry(file, entry))
            return false;
        AppendJournalEntry(journal, std::move(entry));
    }
    return SaveFields::ReadI32(file, journal.page) && SaveFields::ReadI32(file, journal.pageCount);
}

bool CGameSaveManager::ReadJournalEntry(std::FILE* file, CJournalEntry& entry)
{
    return SaveFields::ReadI32(file, entry.textId) && SaveFields::ReadText(file, entry.picture) &&
           SaveFields::ReadText(file, entry.media);
}

bool CGameSaveManager::ReadInventoryBlock(std::FILE* file, CInventoryBlock& block)
{
    return CInventory::Load(file, block);
}

bool CGameSaveManager::ReadSavePuzzle(std::FILE* file)
{
    std::string text;
    return SaveStream::ReadText(file, text) && ScriptSetGlobalString("SavePuzzle", text.c_str());
}

bool CGameSaveManager::SelectGameSav(int slot)
{
    if (m_paths.empty())
        return false;
    const std::string path = ListedPath(slot);
    if (path.empty()) {
        m_thumbnailLoaded = false;
        return false;
    }
    OpenedFile file = OpenForReading(path);
    if (!file)
        return false;
    Header header;
    if (ReadGameHeader(file.get(), header, MaxDescription) && ReadThumbnail(file.get()))
        return true;
    LogReadError("SelectGameSav", path);
    return false;
}

bool CGameSaveManager::IsEmptySav(int slot)
{
    if (slot >= 0 && static_cast<std::size_t>(slot) >= m_paths.size())
        return true;
    std::string path;
    if (slot <= -2) {
        path = WorkPath(-slot);
    } else {
        if (m_paths.empty() || slot == TemporarySlot || (slot == 0 && !m_anySave))
            return true;
        path = ListedPath(slot);
    }
    OpenedFile file = OpenForReading(path);
    Header header;
    return !file || !ReadGameHeader(file.get(), header, MaxDescription);
}

bool CGameSaveManager::GetUserdataSav(int slot, int& value)
{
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
    // The engine's part checks the name, sweeps the folder of interrupted saves and sets the
    // saves-present flag; the listing after slot 0 is made again here, with the user data and
    // past damaged files.
    CSaveManager::UpdateTextSav(profile);
    m_userData.clear();
    if (m_profile.empty())
        return;
    m_texts.resize(1);
    m_paths.resize(1);
    // The listing stops at the first number missing; a damaged file is passed over.
    for (int number = 1;; ++number) {
        const std::string path = CataloguePath(number);
        OpenedFile file = OpenForReading(path);
        if (!file)
            return;
        Header header;
        if (!ReadGameHeader(file.get(), header, MaxListedDescription))
            continue;
        m_userData.push_back(header.userData);
        m_texts.push_back(std::move(header.description));
        m_paths.push_back(path);
    }
}
