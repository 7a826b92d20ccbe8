#pragma once

// A created core for the dialogue and text-command tests: a main interface that notes when
// the dialogue manager shows subjects and retorts and gives the world back, a dialogue script
// and a scene script that keep their notifications in the global table Events, a level whose
// one scene runs the scene script, and the StopDialog body's double.

#include "CoreFolder.h"
#include "InterfaceDoubles.h"

#include "core/dialogue/DialogManager.h"
#include "core/world/Level.h"
#include "core/world/Scene.h"
#include "levelpack/LevelWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

// What the interfaces were asked, in order.
inline std::vector<std::string> g_interfaceCalls;

// A main interface (or, tagged otherwise, a current one) that reads the manager's state when
// it is asked to show something, as the game's interface does.
class DialogInterface : public RecordingInterface {
public:
    using RecordingInterface::RecordingInterface;

    void ShowSubjects() override
    {
        g_interfaceCalls.push_back("ShowSubjects " +
                                   std::to_string(CCore::GetInstance()->GetDialogManager()->GetSubjects().size()));
    }
    void ShowRetort() override
    {
        const CDialogManager& dialog = *CCore::GetInstance()->GetDialogManager();
        const CDialogRetort* retort = dialog.GetCurRetort();
        const CDialogSpeaker* speaker = retort ? dialog.FindSpeaker(retort->speaker) : nullptr;
        char line[128];
        std::snprintf(line, sizeof line, "ShowRetort %d %08X", retort ? retort->number : -1,
                      speaker ? speaker->colour.value : 0u);
        g_interfaceCalls.push_back(line);
    }
    void EnableWorldItems() override
    {
        g_interfaceCalls.push_back(std::string("EnableWorldItems ") + tag);
        CInterface::EnableWorldItems();
    }
};

// The script function StopDialog's body: the current interface gives the world back.
inline void StopDialogDouble() { CCore::GetInstance()->GetCurInterface()->EnableWorldItems(); }

// A dialogue script whose table, as the script host names it after the file, is table.
inline std::string DialogScript(const std::string& table)
{
    return "local t = {}\n_G['" + table +
           "'] = t\n"
           "Events = Events or {}\n"
           "function t.Initialize() table.insert(Events, 'Initialize') end\n"
           "function t.Update(time) table.insert(Events, 'Update ' .. time) return 1 end\n"
           "function t.ActionNotify(name, action, object, number)\n"
           "  table.insert(Events, action .. ' ' .. name .. ' ' .. number)\n"
           "  return 1\n"
           "end\n";
}

inline const char* const SceneScriptText = "ROOM = {}\n"
                                           "Events = Events or {}\n"
                                           "function ROOM.Initialize() end\n"
                                           "function ROOM.ActionNotify(name, action, object, number)\n"
                                           "  table.insert(Events, 'Room ' .. action .. ' ' .. name .. ' ' .. number)\n"
                                           "  return 1\n"
                                           "end\n";

class DialogFolder : public CoreFolder {
public:
    DialogFolder()
    {
        Store("Scp\\Dial.scp", DialogScript("DIAL"));
        Store("Scp\\Room.scp", SceneScriptText);
        const LevelPack::Level level{
            "A", {{"Hall", {{CScene::TypeWarp, "Door", "Scp\\Room.scp", 1.0f, {}, {}}}, {}, "Hall.db"}}};
        const std::vector<std::uint8_t> bytes = LevelPack::WriteLevel(level);
        Store("Lvl\\a.lvl", std::string(bytes.begin(), bytes.end()));
        g_interfaceCalls.clear();
        CCoreServices::Get().stopDialog = StopDialogDouble;
    }

    // Creates the core with a dialogue interface as its main interface.
    bool CreateCore()
    {
        MakeCore();
        interface = new DialogInterface(1024, 768);
        CCoreCreateInfo info = MakeInfo(interface);
        const bool created = core->Create(&info);
        TakeLog();
        g_calls.clear();
        return created;
    }

    // Loads the level and activates its one scene, whose script is then loaded.
    void SelectScene()
    {
        ASSERT_TRUE(core->LoadLevel("Lvl\\a.lvl"));
        ASSERT_TRUE(core->SetCurLevel("A"));
        ASSERT_TRUE(core->SetCurDecor("Hall"));
        ASSERT_TRUE(core->SetCurScene("Door"));
        ASSERT_TRUE(core->GetCurLevel()->ActiveCurScene());
        ASSERT_NE(core->GetCurScenePtr(), nullptr);
        Events();
    }

    // A file where developer mode finds it by its engine name.
    void Store(std::string name, const std::string& bytes) const
    {
        for (char& c : name)
            if (c == '\\')
                c = '/';
        root.Write("Datas/CMN/CMN/" + name, bytes);
    }

    // The events the scripts kept since the last call.
    std::vector<std::string> Events() { return TakeScriptEvents(core->GetScriptManager()); }
    // The interfaces' calls since the last call.
    static std::vector<std::string> InterfaceCalls()
    {
        std::vector<std::string> calls;
        calls.swap(g_interfaceCalls);
        return calls;
    }
};
