// The item loaders by class name and the reading of an item record's head.

#include "core/Core.h"
#include "core/Item.h"

#include "base/ByteReader.h"
#include "foundation/DebugLog.h"
#include "foundation/FileManager.h"
#include "foundation/OpenFile.h"

#include <cstdio>
#include <map>

namespace {

// A function-local static: classes registering from static constructors in any file find
// it made, and it lives until exit.
std::map<std::string, CItemLoaderEntry>& Loaders()
{
    static std::map<std::string, CItemLoaderEntry> loaders;
    return loaders;
}

bool ReadRecordSize(CFileManager& files, std::uint32_t fileId, std::uint32_t& size)
{
    std::uint8_t bytes[4];
    if (files.Read(fileId, bytes, sizeof bytes) != sizeof bytes)
        return false;
    size = ByteReader(bytes, sizeof bytes).U32();
    return true;
}

// Moves the file from where it stands to the absolute position target, which must lie
// inside the file: a record running past the end leaves nothing after it to read. Only the
// failure roads size the file, so records that load cost no seek.
bool SkipTo(COpenFile& file, std::int64_t target)
{
    const std::int64_t at = file.Tell();
    return at >= 0 && target <= file.Size() && file.Seek(target - at, SEEK_CUR);
}

} // namespace

bool CItem::AddLoader(const char* className, ItemLoader loader, ItemCreater creater, ItemDestroyer destroyer,
                      std::uint32_t recordSize)
{
    const std::string name = className ? className : "";
    if (Loaders().contains(name)) {
        DebugLog("Erreur( CItem \\ AddLoader ) : Erreur loader item %s existant !", name.c_str());
        return false;
    }
    Loaders().emplace(name, CItemLoaderEntry{loader, creater, destroyer, recordSize});
    return true;
}

const CItemLoaderEntry* CItem::FindLoader(const char* className)
{
    const auto found = Loaders().find(className ? className : "");
    return found == Loaders().end() ? nullptr : &found->second;
}

bool CItem::Create(std::uint32_t fileId, CItemRecord* record)
{
    bool followable = true;
    return Create(fileId, record, followable);
}

bool CItem::Create(std::uint32_t fileId, CItemRecord* record, bool& followable)
{
    followable = false;
    if (Loaders().empty()) {
        DebugLog("Erreur( CItem \\ Create ) : Aucun loader de disponible !\n");
        return false;
    }
    CFileManager& files = CCore::GetInstance()->GetFileManager();
    COpenFile* file = files.GetOpenFile(fileId);
    if (!record || !file)
        return false;
    if (!files.ReadLengthPrefixedText(fileId, record->itemName) ||
        !files.ReadLengthPrefixedText(fileId, record->className) || !ReadRecordSize(files, fileId, record->recordSize))
        return false;
    const std::int64_t start = file->Tell();
    const std::int64_t end = start + record->recordSize;

    const CItemLoaderEntry* entry = FindLoader(record->className.c_str());
    if (!entry) {
        DebugLog("Erreur( CItem \\ Create ) : Erreur loader item %s introuvable !", record->className.c_str());
        followable = start >= 0 && SkipTo(*file, end);
        return false;
    }
    record->creater = entry->creater;
    if (entry->loader && entry->loader(fileId, &record->loadRecord)) {
        // The file stands where the Loader left it.
        followable = true;
        return true;
    }
    // Whatever the Loader read, the next record starts where this one ends.
    followable = start >= 0 && SkipTo(*file, end);
    return false;
}

void CItem::Destroyer(const char* className, void* loadRecord, CScene* scene)
{
    const char* name = className ? className : "";
    const CItemLoaderEntry* entry = FindLoader(name);
    if (!entry) {
        DebugLog("Erreur( CItem \\ Destroyer ) : Erreur loader item %s introuvable !", name);
        return;
    }
    if (!entry->destroyer) {
        DebugLog("Erreur( CItem \\ Destroyer ) : Erreur pointeur destroyer item %s invalide !", name);
        return;
    }
    entry->destroyer(loadRecord, scene);
}
