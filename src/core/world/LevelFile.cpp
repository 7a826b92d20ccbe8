// The level-file readers: the file is taken into memory in one read and closed, then parsed
// in one pass, each reader building the object of its record and handing it out before it
// reads on, so a failed read still leaves the caller what was built. A count is weighed
// against the bytes left before its loop, and a read that ends early fails its record at
// once: nothing after it could be read right.

#include "core/Core.h"
#include "core/world/Decor.h"
#include "core/world/FixedViewScene.h"
#include "core/world/Level.h"
#include "core/world/Scene.h"
#include "core/world/WarpScene.h"

#include "base/ByteReader.h"
#include "foundation/DebugLog.h"
#include "foundation/FileManager.h"

#include <climits>
#include <memory>
#include <new>
#include <vector>

namespace {

// The fewest bytes each record takes: its texts empty, its counts zero.
constexpr std::size_t SmallestDecor = 4 + 4 + 4 + 4;     // name, scene count, ambiance count, db name
constexpr std::size_t SmallestScene = 4 + 4 + 4 + 4 + 4; // type, name, script, volume, item count
constexpr std::size_t SmallestItem = 4 + 4 + 4;          // item name, class name, record size

CFileManager& Files() { return CCore::GetInstance()->GetFileManager(); }

bool ReadText(ByteReader& file, std::string& text) { return CFileManager::ReadLengthPrefixedText(file, text); }

// Reads a count and checks that the bytes left can hold that many records of at least
// smallest bytes each.
bool ReadCount(ByteReader& file, std::size_t smallest, std::uint32_t& count)
{
    count = file.U32();
    return !file.Failed() && count <= file.Left() / smallest;
}

// Room for count records, taken once; the count has been weighed against the bytes left.
bool Reserve(std::vector<std::unique_ptr<CItemRecord>>& records, std::size_t count)
{
    try {
        records.reserve(count);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// The file's bytes, not zeroed first: one read fills them and nothing reads past it.
struct WholeFile {
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t size = 0;
};

// The whole file from its opening position, then closed. A file whose length is unknown
// or too large for one read yields no bytes, so its first field fails to read.
WholeFile ReadWholeFile(const char* fileName, bool& opened)
{
    WholeFile file;
    // Ids start at 1; a failed open may still have taken one, which is closed too.
    std::uint32_t id = 0;
    opened = Files().Open(id, fileName, "rb");
    const std::int64_t size = opened ? Files().GetRemainingSize(id) : -1;
    if (size > 0 && size <= INT32_MAX)
        file.bytes.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(size)]);
    if (file.bytes) {
        const std::int32_t read = Files().Read(id, file.bytes.get(), static_cast<std::int32_t>(size));
        file.size = static_cast<std::size_t>(read > 0 ? read : 0);
    }
    if (id != 0)
        Files().Close(id);
    return file;
}

} // namespace

//-- The level

bool CLevel::Load(const char* fileName, std::string& levelName, std::unique_ptr<CLevel>& level)
{
    level = std::make_unique<CLevel>();
    levelName.clear();
    bool opened = false;
    const WholeFile whole = ReadWholeFile(fileName, opened);
    if (!opened)
        return false;
    ByteReader file(whole.bytes.get(), whole.size);
    std::uint32_t decorCount = 0;
    if (!ReadText(file, levelName)) {
        DebugLog("Erreur( CLevel \\ Load ) : Erreur lecture nom du niveau !\n");
        return false;
    }
    level->Create(levelName.c_str(), fileName);
    if (!ReadCount(file, SmallestDecor, decorCount)) {
        DebugLog("Erreur( CLevel \\ Load ) : Erreur lecture nombre de decors !\n");
        return false;
    }
    for (std::uint32_t i = 0; i < decorCount; ++i) {
        std::string decorName;
        std::unique_ptr<CDecor> decor;
        if (!CDecor::Create(file, decorName, decor, level.get()))
            return false;
        // A second decor of a name fails the level without a line: the core reports it.
        if (!level->AddDecor(decorName, std::move(decor)))
            return false;
    }
    return true;
}

//-- A decor

bool CDecor::Create(ByteReader& file, std::string& name, std::unique_ptr<CDecor>& decor, CLevel* level)
{
    decor.reset(new (std::nothrow) CDecor);
    if (!decor) {
        DebugLog("Erreur( CDecor \\ Create ) : Erreur allocation objet decor impossible !\n");
        return false;
    }
    if (!ReadText(file, name)) {
        DebugLog("Erreur( CDecor \\ Create ) : Erreur lecture nom du decor !\n");
        return false;
    }
    decor->Init(level, name.c_str());
    std::uint32_t sceneCount = 0;
    if (!ReadCount(file, SmallestScene, sceneCount)) {
        DebugLog("Erreur( CDecor \\ Create ) : Erreur lecture nombre de scenes !\n");
        return false;
    }
    for (std::uint32_t i = 0; i < sceneCount; ++i) {
        std::string sceneName;
        std::unique_ptr<CScene> scene;
        if (!CScene::Create(file, sceneName, scene, decor.get())) {
            DebugLog("Erreur( CDecor \\ Create ) : Erreur lecture scene !\n");
            return false;
        }
        if (!decor->AddScene(sceneName, std::move(scene))) {
            DebugLog("Erreur( CDecor \\ Create ) : Erreur ajout scene -> decor !\n");
            return false;
        }
    }
    std::string dbName;
    if (!decor->m_ambiance.Load(file) || !ReadText(file, dbName)) {
        DebugLog("Erreur( CDecor \\ Create ) : Erreur lecture ambiance ou base 3D du decor !\n");
        return false;
    }
    decor->SetDbName(dbName);
    // A decor whose ".db" data cannot be read has no frames and cameras, and still loads.
    decor->LoadFrames();
    return true;
}

//-- A scene

bool CScene::Create(ByteReader& file, std::string& name, std::unique_ptr<CScene>& scene, CDecor* decor)
{
    const std::uint32_t type = file.U32();
    if (file.Failed()) {
        DebugLog("Erreur( CScene \\ Create ):Erreur type de scene !\n");
        return false;
    }
    if (type == TypeFixedView)
        scene.reset(new (std::nothrow) CFixedViewScene);
    else
        scene.reset(new (std::nothrow) CWarpScene);
    if (!scene) {
        DebugLog("Erreur( CScene \\ Create ):Erreur allocation objet scene impossible !\n");
        return false;
    }
    scene->SetSceneType(type);
    std::string script;
    if (!ReadText(file, name) || !ReadText(file, script)) {
        DebugLog("Erreur( CScene \\ Create ):Erreur lecture nom de scene ou de script !\n");
        return false;
    }
    float volume = file.F32();
    if (file.Failed()) {
        DebugLog("Erreur( CScene \\ Create ):Erreur lecture volume d'ambiance !\n");
        return false;
    }
    // Written so that a volume that is not a number is taken as 0.0 too.
    if (!(volume >= 0.0f))
        volume = 0.0f;
    if (!scene->Create(decor, name.c_str(), script.c_str(), volume)) {
        DebugLog("Erreur( CScene \\ Create ):Erreur création scéne !\n");
        return false;
    }
    std::uint32_t itemCount = 0;
    if (!ReadCount(file, SmallestItem, itemCount)) {
        DebugLog("Erreur( CScene \\ Create ):Erreur lecture nombre d'items !\n");
        return false;
    }
    if (!Reserve(scene->m_records, itemCount)) {
        DebugLog("Erreur( CScene \\ Create ):Erreur allocation structre ITEM !\n");
        return false;
    }
    for (std::uint32_t i = 0; i < itemCount; ++i) {
        if (decor)
            decor->UpdateClock();
        auto record = std::unique_ptr<CItemRecord>(new (std::nothrow) CItemRecord);
        if (!record) {
            DebugLog("Erreur( CScene \\ Create ):Erreur allocation structre ITEM !\n");
            return false;
        }
        bool followable = false;
        if (!CItem::Create(file, record.get(), followable)) {
            DebugLog("Erreur( CSceneLoader \\ Create ):Erreur lecture item !\n");
            // A record whose end cannot be found leaves nothing after it to read.
            if (!followable)
                return false;
            continue;
        }
        if (!scene->AddItem(std::move(record))) {
            DebugLog("Erreur( CScene \\ Create ):Erreur ajout item -> scene !\n");
            return false;
        }
    }
    if (type != TypeEmpty && !scene->m_ambiance.Load(file)) {
        DebugLog("Erreur( CSceneLoader \\ ReadAmbiance ):Erreur lecture ambiance !\n");
        return false;
    }
    return true;
}
