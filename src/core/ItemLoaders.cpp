// The item loaders by class name and the reading of an item record's head.

#include "core/Item.h"

#include "base/ByteReader.h"
#include "foundation/DebugLog.h"
#include "foundation/FileManager.h"

#include <functional>
#include <string_view>
#include <unordered_map>

namespace {

// Hashes a class name however it is held, so that a lookup makes no copy of it.
struct ClassNameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};

// Looked up once for every item record of a level file, by the class name as read.
using LoaderMap = std::unordered_map<std::string, CItemLoaderEntry, ClassNameHash, std::equal_to<>>;

// A function-local static: classes registering from static constructors in any file find
// it made, and it lives until exit.
LoaderMap& Loaders()
{
    static LoaderMap loaders;
    return loaders;
}

// Moves the file to the absolute position target, which must lie inside the file: a record
// running past the end leaves nothing after it to read.
bool SkipTo(ByteReader& file, std::uint64_t target) { return target <= file.Size() && file.Seek(target); }

const CItemLoaderEntry* FindEntry(std::string_view className)
{
    const auto found = Loaders().find(className);
    return found == Loaders().end() ? nullptr : &found->second;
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

const CItemLoaderEntry* CItem::FindLoader(const char* className) { return FindEntry(className ? className : ""); }

bool CItem::Create(ByteReader& file, CItemRecord* record)
{
    bool followable = true;
    return Create(file, record, followable);
}

bool CItem::Create(ByteReader& file, CItemRecord* record, bool& followable)
{
    followable = false;
    if (Loaders().empty()) {
        DebugLog("Erreur( CItem \\ Create ) : Aucun loader de disponible !\n");
        return false;
    }
    if (!record)
        return false;
    if (!CFileManager::ReadLengthPrefixedText(file, record->itemName) ||
        !CFileManager::ReadLengthPrefixedText(file, record->className))
        return false;
    record->recordSize = file.U32();
    if (file.Failed())
        return false;
    const std::uint64_t end = std::uint64_t(file.Position()) + record->recordSize;

    const CItemLoaderEntry* entry = FindEntry(record->className);
    if (!entry) {
        DebugLog("Erreur( CItem \\ Create ) : Erreur loader item %s introuvable !", record->className.c_str());
        followable = SkipTo(file, end);
        return false;
    }
    record->creater = entry->creater;
    // The Loader reads a copy, so that what it failed to read does not fail the file.
    ByteReader loaderFile = file;
    if (entry->loader && entry->loader(loaderFile, &record->loadRecord)) {
        // The file stands where the Loader left it.
        file = loaderFile;
        followable = true;
        return true;
    }
    // Whatever the Loader read, the next record starts where this one ends.
    followable = SkipTo(file, end);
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
