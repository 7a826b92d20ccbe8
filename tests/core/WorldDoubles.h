#pragma once

// Fake scene items for the level, decor and scene tests, and a fixture that builds scenes of
// them with the real loader registry. One registered class, "CFakeItem", makes an item of
// any kind from its load record: sprite characters (11) with a place, a sprite file and
// animations; fixed views (19) with cameras; 3D items (20) that first take back a kept item
// of their name from the decor; any other kind as a plain item. Every item notes what the
// scene does to it in g_calls (CoreFolder.h), together with the scene script, whose Lua
// functions record through the global function Record.

#include "core/world/Decor.h"
#include "core/world/FixedView3DItemBase.h"
#include "core/world/Level.h"
#include "core/world/Scene.h"
#include "core/world/SpwItemBase.h"

#include "ItemFolder.h"

#include <lua.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

// What the class's Creater makes.
struct FakeLoad {
    std::uint32_t kind = ItemZone;
    std::string name;
    // Entered into the scene's sounds in use, as the items' sound sets do.
    std::vector<std::string> sounds;
    // Sprite characters: where they stand, and their sprite file's base name.
    C3DVector position;
    std::string spriteFile = "ab_c";
    bool plain = false;
    // Fixed views: the names of their cameras.
    std::vector<std::string> cameras;
    // The item takes the scene's script.
    bool scripted = true;
    // The Creater answers null.
    bool fail = false;
    // The item reports the mouse over it during its update, as zones do.
    bool hovered = false;
};

// Notes what happens to it; with noteUpdates off its UpdateTime counts silently.
class FakeItem : public CItem {
public:
    explicit FakeItem(std::uint32_t kind) : CItem(kind) {}
    ~FakeItem() override { g_calls.push_back("~" + GetName()); }
    void UpdateTime(std::int32_t now) override
    {
        CItem::UpdateTime(now);
        ++updates;
        if (hovered)
            CCore::GetInstance()->SetNewOverKey("ZCN" + GetName());
        if (noteUpdates)
            g_calls.push_back("Update " + GetName() + " over '" + CCore::GetInstance()->GetOverKey() + "'");
    }
    void Reset() override
    {
        g_calls.push_back("Reset " + GetName());
        CItem::Reset();
    }
    void Refresh() override { g_calls.push_back("Refresh " + GetName()); }

    static inline bool noteUpdates = true;
    int updates = 0;
    bool hovered = false;
};

class FakeSprite : public CSpwItemBase {
public:
    FakeSprite(const C3DVector& position, const std::string& file, bool plain)
        : m_transform(CTransform::Root, position, CQuaternion(), 1.0f), m_file(file)
    {
        SetPlainSprite(plain);
    }
    ~FakeSprite() override { g_calls.push_back("~" + GetName()); }

    CTransform& GetTransform() override { return m_transform; }
    void GetSpriteName(std::string& first, std::string& second) const override
    {
        first = m_file.substr(0, 2);
        second = m_file.size() > 3 ? m_file.substr(3, 1) : "";
    }
    bool PlayAnim(const std::string& name, std::int32_t frame, bool resetLoops) override
    {
        return Play("PlayAnim", name, frame, resetLoops);
    }
    bool PlayAnimNoTimeReset(const std::string& name, std::int32_t frame, bool resetLoops) override
    {
        return Play("PlayAnimNoTimeReset", name, frame, resetLoops);
    }
    std::int32_t StopAnim() override
    {
        g_calls.push_back("StopAnim " + GetName());
        animation.clear();
        return 7;
    }
    Sound3DParams* HasEntity(const char* entity) override
    {
        const auto found = entities.find(entity);
        return found == entities.end() ? nullptr : found->second;
    }
    void StoreAnimState(CDecor& decor) override
    {
        g_calls.push_back("StoreAnimState " + GetName() + " " + animation);
        decor.GetSpriteStates()[GetSpriteKey()].animation = animation;
    }
    bool RestoreAnimState(CDecor& decor) override
    {
        const auto found = decor.GetSpriteStates().find(GetSpriteKey());
        g_calls.push_back("RestoreAnimState " + GetName() +
                          (found == decor.GetSpriteStates().end() ? " none" : " " + found->second.animation));
        if (found == decor.GetSpriteStates().end())
            return false;
        animation = found->second.animation;
        return true;
    }
    void UpdateTime(std::int32_t now) override
    {
        CItem::UpdateTime(now);
        if (FakeItem::noteUpdates)
            g_calls.push_back("Update " + GetName() + " over '" + CCore::GetInstance()->GetOverKey() + "'");
    }

    std::string animation;
    std::map<std::string, Sound3DParams*> entities;

private:
    bool Play(const char* operation, const std::string& name, std::int32_t frame, bool resetLoops)
    {
        g_calls.push_back(std::string(operation) + " " + GetName() + " " + name + " " + std::to_string(frame) + " " +
                          (resetLoops ? "1" : "0"));
        animation = name;
        return name != "absent";
    }

    CTransform m_transform;
    std::string m_file;
};

class FakeFixedView : public CFixedView3DItemBase {
public:
    explicit FakeFixedView(const std::vector<std::string>& names)
    {
        for (const std::string& name : names)
            m_cameras[name].SetName(name);
    }
    ~FakeFixedView() override { g_calls.push_back("~" + GetName()); }
    CCamera* FindCamera(const std::string& name) override
    {
        const auto found = m_cameras.find(name);
        return found == m_cameras.end() ? nullptr : &found->second;
    }

private:
    std::map<std::string, CCamera> m_cameras;
};

inline CItem* CreateFake(void* loadRecord, CScene* scene)
{
    const FakeLoad& load = *static_cast<FakeLoad*>(loadRecord);
    g_calls.push_back("Create " + load.name);
    if (load.fail)
        return nullptr;
    for (const std::string& sound : load.sounds)
        scene->GetSoundsInUse()[sound] = sound;
    CItem* item = nullptr;
    if (load.kind == Item3D && scene->GetDecor())
        item = scene->GetDecor()->TakeKeptItem(load.name.c_str());
    if (item) {
        g_calls.push_back("Taken " + load.name);
        return item;
    }
    if (load.kind == ItemSpw)
        item = new FakeSprite(load.position, load.spriteFile, load.plain);
    else if (load.kind == ItemFixedView)
        item = new FakeFixedView(load.cameras);
    else {
        auto* plain = new FakeItem(load.kind);
        plain->hovered = load.hovered;
        item = plain;
    }
    item->Init(load.name.c_str(), 0, 0, 1, 1);
    if (load.scripted)
        item->SetScriptItem(scene->GetScriptHandle());
    return item;
}

inline void DestroyFake(void* loadRecord, CScene*)
{
    auto* load = static_cast<FakeLoad*>(loadRecord);
    g_calls.push_back("Destroyer " + load->name);
    delete load;
}

// The record of a fake item, as the level reader leaves it.
inline std::unique_ptr<CItemRecord> FakeRecord(const FakeLoad& load)
{
    auto record = std::make_unique<CItemRecord>();
    record->itemName = load.name;
    record->className = "CFakeItem";
    record->creater = CItem::FindLoader("CFakeItem")->creater;
    record->loadRecord = new FakeLoad(load);
    return record;
}

// An interface that notes the commands the scene sends it while it builds its items.
class CommandInterface : public RecordingInterface {
public:
    CommandInterface() : RecordingInterface(640, 480) {}
    const char* OnCommand(const char* command, const char* argument) override
    {
        g_calls.push_back(std::string(command) + " " + argument);
        return nullptr;
    }
};

// Notes the Lua side's calls in g_calls.
inline int RecordFromLua(lua_State* state)
{
    g_calls.push_back(luaL_checkstring(state, 1));
    return 0;
}

// A scene script whose every call records itself; its table is named after the file.
inline std::string SceneRecordingScript(const std::string& table)
{
    return table +
           " = {}\n"
           "function " +
           table + ".Initialize() Record('Initialize " + table + "') end\n" + "function " + table +
           ".UnInitialize() Record('UnInitialize " + table + "') end\n" + "function " + table +
           ".Update(t) Record('ScriptUpdate " + table + " ' .. t) return 1 end\n" + "function " + table +
           ".SpriteNotify(name, a, b) Record('SpriteNotify ' .. name .. ' ' .. tostring(a) .. ' ' .. tostring(b)) "
           "end\n" +
           "function " + table +
           ".ZoneClicNotify(name, a, b) Record('ZoneClicNotify ' .. name .. ' ' .. tostring(a) .. ' ' .. "
           "tostring(b)) return 1 end\n";
}

// A core with its script host, the fake class registered, a current interface that notes the
// progress commands, and scene scripts "Scp\\Room.scp" and "Scp\\Hall.scp".
class WorldFolder : public ItemFolder {
public:
    WorldFolder()
    {
        static const bool registered = CItem::AddLoader("CFakeItem", nullptr, CreateFake, DestroyFake, 0);
        (void)registered;
        FakeItem::noteUpdates = true;
        itemCore->SetCurInterface(new CommandInterface);
        Store("Scp\\Room.scp", SceneRecordingScript("ROOM"));
        Store("Scp\\Hall.scp", SceneRecordingScript("HALL"));
        lua_State* state = Scripts().GetLuaState();
        lua_pushcfunction(state, RecordFromLua);
        lua_setglobal(state, "Record");
        Scripts().ExecuteString("function DefaultInitialize() Record('DefaultInitialize') end");
        g_calls.clear();
    }
    // A decor of the level, named name, with its db name.
    CDecor* AddDecor(CLevel& level, const char* name, const char* dbName = "")
    {
        auto decor = std::make_unique<CDecor>();
        decor->Init(&level, name);
        decor->SetDbName(dbName);
        CDecor* kept = decor.get();
        level.AddDecor(name, std::move(decor));
        return kept;
    }

    // A scene of the decor under its own name, with the items of the loads.
    CScene* AddScene(CDecor& decor, const char* name, const char* script, const std::vector<FakeLoad>& loads = {},
                     std::uint32_t type = CScene::TypeWarp)
    {
        auto scene = std::make_unique<CScene>();
        scene->Create(&decor, name, script, 1.0f);
        scene->SetSceneType(type);
        for (const FakeLoad& load : loads)
            scene->AddItem(FakeRecord(load));
        CScene* kept = scene.get();
        decor.AddScene(name, std::move(scene));
        return kept;
    }

    // The calls noted since the last call, and a fresh list.
    std::vector<std::string> TakeCalls()
    {
        std::vector<std::string> taken;
        taken.swap(g_calls);
        return taken;
    }
};

// Only the entries that begin with one of the prefixes, in order.
inline std::vector<std::string> Only(const std::vector<std::string>& calls, const std::vector<std::string>& prefixes)
{
    std::vector<std::string> kept;
    for (const std::string& call : calls)
        for (const std::string& prefix : prefixes)
            if (call.starts_with(prefix)) {
                kept.push_back(call);
                break;
            }
    return kept;
}
