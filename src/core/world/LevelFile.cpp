// The level-file readers: one pass through the file, each reader building the object of its
// record and handing it out before it reads on, so a failed read still leaves the caller
// what was built. Texts go through the file manager's length-prefixed rule; numbers are read
// from the open file itself. A count is weighed against the bytes left before its loop, and
// a read that ends early fails its record at once: nothing after it could be read right.

#include "core/Core.h"
#include "core/world/Decor.h"
#include "core/world/FixedViewScene.h"
#include "core/world/Level.h"
#include "core/world/Scene.h"
#include "core/world/WarpScene.h"

#include "base/ByteReader.h"
#include "foundation/DebugLog.h"
#include "foundation/FileManager.h"
#include "foundation/OpenFile.h"

#include <climits>
#include <new>
#include <vector>

namespace {

// The fewest bytes each record takes: its texts empty, its counts zero.
constexpr std::int64_t SmallestDecor = 4 + 4 + 4 + 4;     // name, scene count, ambiance count, db name
constexpr std::int64_t SmallestScene = 4 + 4 + 4 + 4 + 4; // type, name, script, volume, item count
constexpr std::int64_t SmallestItem = 4 + 4 + 4;          // item name, class name, record size

CFileManager& Files() { return CCore::GetInstance()->GetFileManager(); }

bool ReadWord(std::uint32_t fileId, std::uint8_t (&bytes)[4])
{
    COpenFile* file = Files().GetOpenFile(fileId);
    return file && file->Read(bytes, sizeof bytes) == sizeof bytes;
}

bool ReadU32(std::uint32_t fileId, std::uint32_t& value)
{
    std::uint8_t bytes[4];
    if (!ReadWord(fileId, bytes))
        return false;
    value = ByteReader(bytes, sizeof bytes).U32();
    return true;
}

bool ReadF32(std::uint32_t fileId, float& value)
{
    std::uint8_t bytes[4];
    if (!ReadWord(fileId, bytes))
        return false;
    value = ByteReader(bytes, sizeof bytes).F32();
    return true;
}

bool ReadText(std::uint32_t fileId, std::string& text) { return Files().ReadLengthPrefixedText(fileId, text); }

// Reads a count and checks that the bytes left can hold that many records of at least
// smallest bytes each.
bool ReadCount(std::uint32_t fileId, std::int64_t smallest, std::uint32_t& count)
{
    if (!ReadU32(fileId, count))
        return false;
    const std::int64_t left = Files().GetRemainingSize(fileId);
    return left >= 0 && static_cast<std::int64_t>(count) <= left / smallest;
}

// Takes the opened level file into memory in one read and has its record read from there:
// the records read field by field, and a field from memory is a copy rather than a call into
// the host file or the archive. The record reads the bytes as it read the file, so a short or
// lying file fails as it did; a file whose length is unknown is read where it is.
void TakeIntoMemory(std::uint32_t fileId, std::vector<std::uint8_t>& bytes)
{
    COpenFile* file = Files().GetOpenFile(fileId);
    const std::int64_t size = Files().GetRemainingSize(fileId);
    if (!file || size < 0 || size > INT32_MAX)
        return;
    bytes.resize(static_cast<std::size_t>(size));
    bytes.resize(static_cast<std::size_t>(Files().Read(fileId, bytes.data(), static_cast<std::int32_t>(size))));
    file->Close();
    file->AttachMemory(bytes);
}

// Closes the level file however the reading ends.
class FileCloser {
public:
    explicit FileCloser(const std::uint32_t& id) : m_id(id) {}
    ~FileCloser()
    {
        if (m_id != Unopened)
            Files().Close(m_id);
    }
    FileCloser(const FileCloser&) = delete;
    FileCloser& operator=(const FileCloser&) = delete;

    static constexpr std::uint32_t Unopened = 0xFFFFFFFFu;

private:
    const std::uint32_t& m_id;
};

} // namespace

//-- The level

bool CLevel::Load(const char* fileName, std::string& levelName, std::unique_ptr<CLevel>& level)
{
    level = std::make_unique<CLevel>();
    levelName.clear();
    // The bytes outlive the record reading them: the closer empties it first.
    std::vector<std::uint8_t> bytes;
    std::uint32_t id = FileCloser::Unopened;
    const FileCloser closer(id);
    if (!Files().Open(id, fileName, "rb"))
        return false;
    TakeIntoMemory(id, bytes);
    std::uint32_t decorCount = 0;
    if (!ReadText(id, levelName)) {
        DebugLog("Erreur( CLevel \\ Load ) : Erreur lecture nom du niveau !\n");
        return false;
    }
    level->Create(levelName.c_str(), fileName);
    if (!ReadCount(id, SmallestDecor, decorCount)) {
        DebugLog("Erreur( CLevel \\ Load ) : Erreur lecture nombre de decors !\n");
        return false;
    }
    for (std::uint32_t i = 0; i < decorCount; ++i) {
        std::string decorName;
        std::unique_ptr<CDecor> decor;
        if (!CDecor::Create(id, decorName, decor, level.get()))
            return false;
        // A second decor of a name fails the level without a line: the core reports it.
        if (!level->AddDecor(decorName, std::move(decor)))
            return false;
    }
    return true;
}

//-- A decor

bool CDecor::Create(std::uint32_t fileId, std::string& name, std::unique_ptr<CDecor>& decor, CLevel* level)
{
    decor.reset(new (std::nothrow) CDecor);
    if (!decor) {
        DebugLog("Erreur( CDecor \\ Create ) : Erreur allocation objet decor impossible !\n");
        return false;
    }
    if (!ReadText(fileId, name)) {
        DebugLog("Erreur( CDecor \\ Create ) : Erreur lecture nom du decor !\n");
        return false;
    }
    decor->Init(level, name.c_str());
    std::uint32_t sceneCount = 0;
    if (!ReadCount(fileId, SmallestScene, sceneCount)) {
        DebugLog("Erreur( CDecor \\ Create ) : Erreur lecture nombre de scenes !\n");
        return false;
    }
    for (std::uint32_t i = 0; i < sceneCount; ++i) {
        std::string sceneName;
        std::unique_ptr<CScene> scene;
        if (!CScene::Create(fileId, sceneName, scene, decor.get())) {
            DebugLog("Erreur( CDecor \\ Create ) : Erreur lecture scene !\n");
            return false;
        }
        if (!decor->AddScene(sceneName, std::move(scene))) {
            DebugLog("Erreur( CDecor \\ Create ) : Erreur ajout scene -> decor !\n");
            return false;
        }
    }
    std::string dbName;
    if (!decor->m_ambiance.Load(fileId) || !ReadText(fileId, dbName)) {
        DebugLog("Erreur( CDecor \\ Create ) : Erreur lecture ambiance ou base 3D du decor !\n");
        return false;
    }
    decor->SetDbName(dbName);
    // A decor whose ".db" data cannot be read has no frames and cameras, and still loads.
    decor->LoadFrames();
    return true;
}

//-- A scene

bool CScene::Create(std::uint32_t fileId, std::string& name, std::unique_ptr<CScene>& scene, CDecor* decor)
{
    std::uint32_t type = 0;
    if (!ReadU32(fileId, type)) {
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
    if (!ReadText(fileId, name) || !ReadText(fileId, script)) {
        DebugLog("Erreur( CScene \\ Create ):Erreur lecture nom de scene ou de script !\n");
        return false;
    }
    float volume = 0.0f;
    if (!ReadF32(fileId, volume)) {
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
    if (!ReadCount(fileId, SmallestItem, itemCount)) {
        DebugLog("Erreur( CScene \\ Create ):Erreur lecture nombre d'items !\n");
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
        if (!CItem::Create(fileId, record.get(), followable)) {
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
    if (type != TypeEmpty && !scene->m_ambiance.Load(fileId)) {
        DebugLog("Erreur( CSceneLoader \\ ReadAmbiance ):Erreur lecture ambiance !\n");
        return false;
    }
    return true;
}
