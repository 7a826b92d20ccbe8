#pragma once

// The game over its run tree (which holds the in-game band's sprites), with the in-game
// interface reached as the core's main interface.

#include "game/GameFolder.h"

#include "core/ui/LayoutContainer.h"
#include "game/interface/GameInterface.h"
#include "platform/win32/Time.h"
#include "script/ScriptManager.h"

#include <cstdint>
#include <string>
#include <vector>

class BandFolder : public GameFolder {
public:
    ~BandFolder() { SetTestClock(nullptr); }

    // The game started, then the test's clock behind timeGetTime (the start-up measures the
    // processor on the real one).
    bool StartGame()
    {
        if (!GameFolder::StartGame())
            return false;
        clock.now = 1000;
        SetTestClock(&clock);
        return true;
    }

    CGameInterface& Band() const { return *dynamic_cast<CGameInterface*>(game->GetMainInterface()); }
    CLayoutArea* Area(const char* name) const { return Band().GetRoot()->FindByName(name); }

    // Loads level "Room" and enters its fixed-view scene "Door", whose script keeps its action
    // notifications in the global table Events.
    void EnterRecordingRoom()
    {
        const LevelPack::Level level{
            "Room", {{"Hall", {{CScene::TypeFixedView, "Door", "Scp\\Door.scp", 1.0f, {}, {}}}, {}, "Hall.db"}}};
        const std::vector<std::uint8_t> bytes = LevelPack::WriteLevel(level);
        Store("Lvl\\room.lvl", std::string(bytes.begin(), bytes.end()));
        Store("Scp\\Door.scp", "DOOR = {}\nEvents = Events or {}\nfunction DOOR.Initialize() end\n"
                               "function DOOR.ActionNotify(name, action, object, number)\n"
                               "  table.insert(Events, action .. ' ' .. name .. ' ' .. number)\n  return 1\nend\n");
        game->PostLoadLevel("Lvl\\room.lvl");
        game->PostSetCurLevel("Room", "Hall", "Door", "");
        Frame();
        Frame();
    }
    // The texts the scripts put in their global table Events since the last call.
    std::vector<std::string> Events() const
    {
        std::vector<std::string> events;
        CScriptManager& scripts = game->GetScriptManager();
        scripts.ExecuteString("EventsText = table.concat(Events or {}, '#') Events = {}");
        std::string text;
        ScriptGetGlobalString("EventsText", text);
        std::size_t start = 0;
        while (!text.empty() && start <= text.size()) {
            const std::size_t end = text.find('#', start);
            events.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
        return events;
    }

    TestClock clock;
};
