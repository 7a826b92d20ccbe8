#pragma once

// A core for the scripted-object and item tests: the game's core over a temporary program
// folder in developer mode, its file manager on the folder's data, the script host open
// without a global script, the debug log in the folder, and doubles for what the display
// would answer (screen size, back buffer) and for the core's action hook.

#include "core/Core.h"
#include "display/surface/Surface.h"
#include "foundation/DebugLog.h"
#include "script/ScriptManager.h"

#include "CoreFolder.h"

#include <cstdint>
#include <string>
#include <vector>

class ItemCore : public TestCore {
public:
    explicit ItemCore(const std::string& programFolder) : TestCore(programFolder) {}

    unsigned GetScreenWidth() const override { return screenWidth; }
    unsigned GetScreenHeight() const override { return screenHeight; }
    Tarnwel::CSurface* GetScreenSurface() override { return screenSurface ? screenSurface : &backBuffer; }
    bool IsHardwareRendering() const override { return hardware; }
    bool IsDeveloperMode() const override { return developerMode; }
    // The core reads its log key only in Create.
    bool IsLogEnabled() const override { return true; }
    // The core is not created: its world is the folder's own.
    C3DWorld* Get3DWorld() const override { return &world; }
    // Every delivered action notification, as "handle name action a b".
    void SetCursor(std::uint32_t handle, const char* name, const char* action, std::uint32_t valueA,
                   std::uint32_t valueB) override
    {
        actions.push_back(std::to_string(handle) + " '" + name + "' " + action + " " + std::to_string(valueA) + " " +
                          std::to_string(valueB));
    }

    unsigned screenWidth = 640;
    unsigned screenHeight = 480;
    bool developerMode = true;
    Tarnwel::CSurface backBuffer{4, 4, 27, 0, 0, 1};
    // In place of the back buffer when set.
    Tarnwel::CSurface* screenSurface = nullptr;
    bool hardware = false;
    std::vector<std::string> actions;
    mutable C3DWorld world;
};

class ItemFolder : public CoreFolder {
public:
    ItemFolder()
    {
        core = itemCore = new ItemCore(ProgramFolder());
        CCore::SetInstance(itemCore);
        Files().SetDataPath(DataFolder().c_str());
        Files().LoadManifest(nullptr);
        std::string log = root.Path() + "/Bin/items.log";
        for (char& c : log)
            if (c == '/')
                c = '\\';
        InitDebugLog(log.c_str(), true, false);
        TakeLog();
        itemCore->GetScriptManager().Create(nullptr);
    }
    ~ItemFolder() { InitDebugLog(nullptr, true, true); }

    CFileManager& Files() { return itemCore->GetFileManager(); }
    CScriptManager& Scripts() { return itemCore->GetScriptManager(); }

    // A file where developer mode finds it by its engine name.
    void Store(std::string name, const std::string& bytes) const
    {
        for (char& c : name)
            if (c == '\\')
                c = '/';
        root.Write("Datas/CMN/CMN/" + name, bytes);
    }
    // The log written since the last call.
    std::string TakeLog()
    {
        const std::string text = root.Read("Bin/items.log");
        const std::string taken = text.substr(std::min(m_logStart, text.size()));
        m_logStart = text.size();
        return taken;
    }

    ItemCore* itemCore = nullptr;

private:
    std::size_t m_logStart = 0;
};
