#pragma once

// A core over a developer-mode data folder of its own, with its script host, made once for a
// fuzz target's run: for the readers that the core and its scripts drive. The core stays to
// the end of the process: the statics it uses at destruction may be gone by then.

#include "ScratchFolder.h"

#include "core/Core.h"
#include "foundation/FileManager.h"
#include "script/ScriptManager.h"

#include <lua.hpp>

#include <cstddef>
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

    // For the targets whose input is Lua text: starts the input's budget of instructions, in
    // proportion to its length. An endless loop, or a function that calls itself for each of
    // its lines, runs for as long as the interpreter lets it and tells nothing of the readers
    // the script feeds; past the budget the running script fails with an error, as any script
    // error ends it. A fixed budget of 300,000 made every such input of a few bytes cost as much
    // as the largest script.
    void StartScriptBudget(std::size_t inputSize) const
    {
        s_stepsLeft = static_cast<int>(BaseSteps + inputSize / BytesPerStep);
        lua_sethook(core->GetScriptManager().GetLuaState(), CountSteps, LUA_MASKCOUNT, InstructionsPerStep);
    }

    // Frees what the input's scripts left to the collector, so that an input allocates no more
    // than it frees unless it leaks: libFuzzer then runs its leak check only for those.
    void CollectGarbage() const { lua_gc(core->GetScriptManager().GetLuaState(), LUA_GCCOLLECT, 0); }

    ScratchFolder folder;
    FuzzCore* core = nullptr;

private:
    // 10,000 instructions for the calls around the script, and 4 for each of its bytes: a script
    // without loops runs under one instruction a byte (the committed inputs well under), and
    // a loop's every pass repeats the same code.
    static constexpr int InstructionsPerStep = 100;
    static constexpr std::size_t BaseSteps = 100;
    static constexpr std::size_t BytesPerStep = 25;

    static void CountSteps(lua_State* state, lua_Debug*)
    {
        if (--s_stepsLeft < 0)
            luaL_error(state, "the fuzz input's script ran past its budget");
    }
    static inline int s_stepsLeft = 0;
};
