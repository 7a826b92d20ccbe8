#pragma once

// A created game core whose script host carries the program's binding, for running Lua
// snippets through the real host: the core's test subclass with the game's hooks recording
// into g_calls (commands, the reset hook, the transition factory, the display reset), a main
// interface that also records its commands and drags, and a raw function Note(text) by which
// scripts record into the same list.

#include "core/CoreFolder.h"

#include "Snippets.h"

#include "core/Item.h"
#include "core/save/SaveManager.h"
#include "core/ui/Fader.h"
#include "foundation/DebugLog.h"
#include "script/ScriptApiEntry.h"
#include "script/ScriptManager.h"
#include "scriptapi/ScriptFunction.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>
#include <utility>
#include <vector>

inline std::string CallText(const char* text) { return text ? text : "(null)"; }

// A transition of the game's factory, which records what the core asks of it (named apart
// from the frame tests' recording fader, which the same program links).
class ScriptTestFader : public IFader {
public:
    void Reset() override { g_calls.push_back("Fader::Reset"); }
    void Finish() override { g_calls.push_back("Fader::Finish"); }
    void Update(std::uint32_t) override {}
    bool Draw() override { return false; }
    void SetEnabled(std::uint8_t enabled) override
    {
        g_calls.push_back("Fader::SetEnabled " + std::to_string(enabled));
    }
    void SetDuration(const CFaderDuration&) override {}
};

// The game's core as the script functions see it; its hooks record.
class ScriptTestCore : public TestCore {
public:
    using TestCore::TestCore;

    const char* OnCommand(const char* command, const char* arguments) override
    {
        g_calls.push_back("OnCommand " + CallText(command) + " " + CallText(arguments));
        return commandReply;
    }
    void OnResetGame() override { g_calls.push_back("OnResetGame"); }
    IFader* CreateTransition(int number) override
    {
        g_calls.push_back("CreateTransition " + std::to_string(number));
        return number == knownTransition ? &fader : nullptr;
    }
    void PostResetDisplay() override
    {
        g_calls.push_back("PostResetDisplay");
        CCore::PostResetDisplay();
    }

    // The game's module factory: the module that makeModule makes of the name, if any, is
    // queued to start.
    CScriptObject* CreateModule(const char* name) override
    {
        CScriptObject* module = makeModule ? makeModule(name) : nullptr;
        if (module)
            PostStartModule(module);
        return module;
    }

    const char* commandReply = nullptr;
    int knownTransition = 1;
    ScriptTestFader fader;
    CScriptObject* (*makeModule)(const char* name) = nullptr;
};

// The game's main interface: its commands, its drag and its reload.
class ScriptTestInterface : public RecordingInterface {
public:
    ScriptTestInterface() : RecordingInterface(1024, 768) {}

    const char* OnCommand(const char* command, const char* argument) override
    {
        g_calls.push_back("Interface::OnCommand " + CallText(command) + " " + CallText(argument));
        return commandReply;
    }
    CItem* GetDraggedItem() override { return dragged; }
    void UndoDrag() override { g_calls.push_back("UndoDrag"); }

    const char* commandReply = nullptr;
    CItem* dragged = nullptr;
};

// Snippets and the results expected of them.
using SnippetCases = std::vector<std::pair<const char*, const char*>>;

// Note(text): a script's own record in g_calls.
inline int NoteCall(lua_State* state)
{
    g_calls.emplace_back(luaL_checkstring(state, 1));
    return 0;
}

inline int OpenNote(lua_State* state)
{
    lua_register(state, "Note", NoteCall);
    return 0;
}

inline void CloseNote(lua_State* state)
{
    lua_pushnil(state);
    lua_setglobal(state, "Note");
}

inline constexpr ScriptApiEntry ScriptCoreApi[] = {{3, tolua_ScriptFunction_open, tolua_ScriptFunction_close},
                                                   {5, RegisterDatabaseCallbacks, UnregisterDatabaseCallbacks},
                                                   {5, OpenNote, CloseNote}};

// The global script, which the core is given with Show after it: a rerun notes itself, and
// fails while FailGlobal is set.
inline const char* const ScriptCoreGlobal = R"lua(
GlobalRuns = (GlobalRuns or 0) + 1
if FailGlobal then error('global refused') end
if Note then Note('global script') end
)lua";

class ScriptCore : public CoreFolder {
public:
    ScriptCore()
    {
        CScriptManager::SetApi(ScriptCoreApi);
        root.Write("Datas/CMN/CMN/Scp/Global.scp", std::string(ScriptCoreGlobal) + ShowScript);
        gameCore = new ScriptTestCore(ProgramFolder());
        CCore::SetInstance(gameCore);
        core = gameCore;
        ui = new ScriptTestInterface;
        CCoreCreateInfo info = MakeInfo(ui);
        info.saveManager = new CSaveManager;
        created = core->Create(&info);
        g_calls.clear();
        TakeLog();
    }
    ~ScriptCore()
    {
        CCore::SetInstance(nullptr);
        CScriptManager::SetApi({});
        CScriptFunction::SetGameTables({});
    }

    CScriptManager& Host() { return core->GetScriptManager(); }

    // The snippet's result through Show, or "error: " and the message's first line without
    // the place the runtime puts in front.
    std::string RunLua(const std::string& body)
    {
        if (Host().ExecuteString(SnippetChunk(body).c_str()) != 0)
            return "chunk failed";
        lua_State* state = Host().GetLuaState();
        lua_getglobal(state, "Result");
        const std::string text = lua_isstring(state, -1) ? lua_tostring(state, -1) : "";
        lua_pop(state, 1);
        return SnippetText(text);
    }

    void CheckSnippets(const SnippetCases& cases)
    {
        for (const auto& [body, expected] : cases)
            EXPECT_EQ(RunLua(body), expected) << body;
    }

    // A core item of class T, placed but not created.
    template <typename T>
    T& CoreItem(const char* name)
    {
        auto* item = new T;
        item->Init(name, 0.1f, 0.1f, 0.2f, 0.2f);
        core->CreateItem(item);
        return *item;
    }

    ScriptTestCore* gameCore = nullptr;
    ScriptTestInterface* ui = nullptr;
    bool created = false;
};
