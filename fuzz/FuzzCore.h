#pragma once

// A core over a developer-mode data folder of its own, with its script host, made once for a
// fuzz target's run: for the readers that the core and its scripts drive. The core stays to
// the end of the process: the statics it uses at destruction may be gone by then.

#include "ScratchFolder.h"

#include "core/Core.h"
#include "foundation/FileManager.h"
#include "script/ScriptManager.h"

#include <lua.hpp>

#include <cstdint>
#include <span>
#include <string>

class FuzzCore : public CCore {
public:
    explicit FuzzCore(const std::string& programFolder) : CCore(programFolder) {}
    bool IsDeveloperMode() const override { return true; }
};

class FuzzCoreSetup {
public:
    FuzzCoreSetup()
    {
        folder.Write("Bin/.keep", {});
        folder.Write("Datas/CMN/CMN/.keep", {});
        core = new FuzzCore(folder.Path() + "/Bin/");
        CCore::SetInstance(core);
        core->GetFileManager().SetDataPath((folder.Path() + "/Datas").c_str());
        core->GetFileManager().LoadManifest(nullptr);
        core->GetScriptManager().Create(nullptr);
    }

    // A data file where developer mode finds it by its engine name ("Scp\\Room.scp").
    void Store(std::string name, std::span<const std::uint8_t> bytes) const
    {
        for (char& c : name)
            if (c == '\\')
                c = '/';
        folder.Write("Datas/CMN/CMN/" + name, bytes);
    }
    void Store(const std::string& name, const std::string& text) const
    {
        Store(name, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    }

    // Frees what the input's scripts left to the collector, so that an input allocates no more
    // than it frees unless it leaks: libFuzzer then runs its leak check only for those.
    void CollectGarbage() const { lua_gc(core->GetScriptManager().GetLuaState(), LUA_GCCOLLECT, 0); }

    ScratchFolder folder;
    FuzzCore* core = nullptr;
};
