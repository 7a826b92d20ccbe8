#pragma once

// The game over a run tree that also holds the in-game band's sprites (written by the
// sprite writer, each image in a colour of its own) and sounds, with the in-game interface
// reached as the core's main interface.

#include "game/GameFolder.h"

#include "core/ui/LayoutContainer.h"
#include "game/interface/GameInterface.h"
#include "platform/win32/Time.h"
#include "script/ScriptManager.h"
#include "sprconv/SpriteWriter.h"

#include <cstdint>
#include <string>
#include <vector>

// A picture of one colour.
inline SprConv::SpriteFrame BandImage(int width, int height, std::uint32_t colour)
{
    return {{width, height, std::vector<std::uint32_t>(std::size_t(width) * std::size_t(height), colour)}, 0, 0};
}

// count images of one size, image i in colour 0xFF000000 + i + 1.
inline std::vector<SprConv::SpriteFrame> NumberedImages(int count, int width = 8, int height = 8)
{
    std::vector<SprConv::SpriteFrame> images;
    for (int i = 0; i < count; ++i)
        images.push_back(BandImage(width, height, 0xFF000000u + static_cast<std::uint32_t>(i + 1) * 0x101010u));
    return images;
}

class BandFolder : public GameFolder {
public:
    BandFolder()
    {
        StoreSprite("Spr\\quitter.SPR", NumberedImages(10, 20, 20));
        for (const char* name : {"Spr\\i_texte_debut.SPR", "Spr\\i_texte_up.SPR", "Spr\\i_texte_down.SPR",
                                 "Spr\\i_texte_fin.SPR", "Spr\\I_zone_texte.SPR", "Spr\\D_Appeau_S.SPR",
                                 "Spr\\D_Masque_S.SPR", "spr\\A_Cadre_objet_tenu.SPR", "spr\\A_prise_objet.SPR"})
            StoreSprite(name, NumberedImages(3));
    }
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

    void StoreSprite(const std::string& name, const std::vector<SprConv::SpriteFrame>& images) const
    {
        const std::vector<std::uint8_t> bytes = SprConv::BuildSprite(images);
        Store(name, std::string(bytes.begin(), bytes.end()));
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
