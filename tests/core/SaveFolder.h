#pragma once

// A created game core for the saved-game tests: 32-bit screen, the save manager of the test
// (whose WriteState appends a type-6 block when asked), a profile folder "Users/Player", and a
// global script whose SaveGlobalArray and LoadGlobalArray write and read an array as string
// fields (the type byte "s" and a text) through two primitives of a small test API
// (WriteSaveText, ReadSaveText).

#include "CoreFolder.h"

#include "core/CoreServices.h"
#include "core/Item.h"
#include "core/save/SaveManager.h"
#include "core/save/SaveStream.h"
#include "script/ScriptApiEntry.h"
#include "script/ScriptManager.h"

#include <lua.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

inline int WriteSaveText(lua_State* state)
{
    auto* file = static_cast<std::FILE*>(lua_touserdata(state, 1));
    std::size_t size = 0;
    const char* text = luaL_checklstring(state, 2, &size);
    if (!file || !SaveStream::WriteU8(file, SaveStream::ArrayString) ||
        !SaveStream::WriteText(file, std::string_view(text, size)))
        return luaL_error(state, "WriteSaveText failed");
    return 0;
}

inline int ReadSaveText(lua_State* state)
{
    auto* file = static_cast<std::FILE*>(lua_touserdata(state, 1));
    std::string text;
    std::uint8_t type = 0;
    if (!file || !SaveStream::ReadU8(file, type) || type != SaveStream::ArrayString ||
        !SaveStream::ReadText(file, text))
        return luaL_error(state, "ReadSaveText failed");
    lua_pushlstring(state, text.data(), text.size());
    return 1;
}

inline int OpenSaveApi(lua_State* state)
{
    lua_register(state, "WriteSaveText", WriteSaveText);
    lua_register(state, "ReadSaveText", ReadSaveText);
    return 0;
}

inline void CloseSaveApi(lua_State* state)
{
    for (const char* name : {"WriteSaveText", "ReadSaveText"}) {
        lua_pushnil(state);
        lua_setglobal(state, name);
    }
}

inline constexpr ScriptApiEntry SaveApi[] = {{3, OpenSaveApi, CloseSaveApi}};

inline const char* const SaveGlobalScript = "GlobalRan = 1\n"
                                            "function SaveGlobalArray(f, name)\n"
                                            "  if FailArrays then error('disque plein') end\n"
                                            "  if EmptyArrays then return end\n"
                                            "  local t = _G[name]\n"
                                            "  WriteSaveText(f, name)\n"
                                            "  WriteSaveText(f, tostring(#t))\n"
                                            "  for i = 1, #t do WriteSaveText(f, t[i]) end\n"
                                            "end\n"
                                            "function LoadGlobalArray(f)\n"
                                            "  local name = ReadSaveText(f)\n"
                                            "  local t = {}\n"
                                            "  for i = 1, tonumber(ReadSaveText(f)) do t[i] = ReadSaveText(f) end\n"
                                            "  _G[name] = t\n"
                                            "  if FailLoad then error('illisible') end\n"
                                            "end\n";

// The game's save manager stands in: one block of type 6 after the base entries, read aside
// and applied into readBlock once the restore is whole. duringWrite, when set, runs while the
// entries are written.
class TestSaveManager : public CSaveManager {
protected:
    int LastEntryType() const override { return 6; }
    void DropStaged() override { staged.clear(); }
    void ApplyStaged() override { readBlock = staged; }

public:
    int WriteState(std::FILE* file) override
    {
        if (duringWrite)
            duringWrite();
        const int count = CSaveManager::WriteState(file);
        if (count < 0 || block.empty())
            return count;
        if (!SaveStream::WriteU8(file, 6) || !SaveStream::WriteText(file, block))
            return -1;
        return count + 1;
    }
    int ReadState(std::FILE* file) override
    {
        const int type = CSaveManager::ReadState(file);
        if (type != 6)
            return type;
        return SaveStream::ReadText(file, staged) ? type : -1;
    }

    std::string block;
    std::string readBlock;
    std::string staged;
    std::function<void()> duringWrite;
};

// A core item the inventory can list; it notes its display resources going and coming.
class InventoryItem : public CItem {
public:
    explicit InventoryItem(const char* name) : CItem(0) { Init(name, 0, 0, 0.1f, 0.1f); }
    void Release() override { g_calls.push_back("Release " + GetName()); }
    void Refresh() override { g_calls.push_back("Refresh " + GetName()); }
};

// The script function's body as the game has it: the named core item into the inventory.
inline int AddInventoryItem(const char* name)
{
    CCore* core = CCore::GetInstance();
    return core->GetMainInterface()->AddItemByName(name) ? 0 : -1;
}

// Configuration keys of section OPTION, set before the core is made.
using SaveKeys = std::vector<std::pair<const char*, const char*>>;

class SaveFolder : public CoreFolder {
public:
    // makeCore, when given, makes the game's core over the program folder in place of a
    // plain TestCore.
    explicit SaveFolder(const SaveKeys& keys = {}, TestCore* (*makeCore)(const std::string& programFolder) = nullptr)
    {
        CScriptManager::SetApi(SaveApi);
        Set("bUse32BitsScreen", "1");
        for (const auto& [key, value] : keys)
            Set(key, value);
        root.Write("Datas/CMN/CMN/Scp/Global.scp", SaveGlobalScript);
        std::filesystem::create_directories(root.Path() + "/Users/Player");
        CCoreServices::Get().addInventoryItem = AddInventoryItem;
        if (makeCore) {
            core = makeCore(ProgramFolder());
            CCore::SetInstance(core);
        } else {
            MakeCore();
        }
        CCoreCreateInfo info = MakeInfo();
        saves = new TestSaveManager;
        info.saveManager = saves;
        created = core->Create(&info);
        saves->UpdateTextSav("Player");
    }
    ~SaveFolder() { CScriptManager::SetApi({}); }

    CScriptManager& Scripts() { return core->GetScriptManager(); }
    // Runs Lua text in the host; true when it ran.
    bool Run(const std::string& text) { return Scripts().ExecuteString(text.c_str()) == 0; }
    double Number(const char* name)
    {
        lua_State* state = Scripts().GetLuaState();
        lua_getglobal(state, name);
        const double value = lua_tonumber(state, -1);
        lua_pop(state, 1);
        return value;
    }
    std::string Text(const char* name)
    {
        lua_State* state = Scripts().GetLuaState();
        lua_getglobal(state, name);
        std::size_t size = 0;
        const char* text = lua_tolstring(state, -1, &size);
        std::string value = text ? std::string(text, size) : std::string("<nil>");
        lua_pop(state, 1);
        return value;
    }
    // A core item listed in the inventory.
    void AddToInventory(const char* name)
    {
        core->CreateItem(new InventoryItem(name));
        core->GetMainInterface()->AddItemByName(name);
    }
    std::vector<std::string> Inventory()
    {
        std::vector<std::string> names;
        CInterface* inventory = core->GetMainInterface();
        for (const char* name = inventory->GetNextItemName(true); name; name = inventory->GetNextItemName(false))
            names.emplace_back(name);
        return names;
    }

    std::string ProfileFile(const std::string& name) const { return "Users/Player/" + name; }
    bool Exists(const std::string& relative) const { return std::filesystem::exists(root.Path() + "/" + relative); }
    // The names in a folder of the tree, sorted.
    std::vector<std::string> Listing(const std::string& relative) const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(root.Path() + "/" + relative))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    TestSaveManager* saves = nullptr;
    bool created = false;
};
