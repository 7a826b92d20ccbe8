#pragma once

// A started core with its display, headless, in one rendering mode on a 32-bit screen, with
// the program's panorama services and a level file of one panorama scene.

#include "app/PanoramaServices.h"
#include "base/ByteWriter.h"
#include "core/CoreServices.h"
#include "core/world/Level.h"
#include "core/world/Scene.h"
#include "display/device/Display.h"
#include "items/WarpItem.h"
#include "levelpack/LevelWriter.h"
#include "levelpack/WarpRecordWriter.h"

#include "core/CoreFolder.h"
#include "support/BackBufferPixel.h"

#include <cstdlib>
#include <memory>
#include <string>

class PanoramaCore : public CoreFolder {
public:
    PanoramaCore(bool hardware, const std::string& panorama)
    {
        CWarpItem::ReleaseFaces();
        Set("bUseHardware", hardware ? "1" : "0");
        Set("bUse32BitsScreen", "1");
        RegisterPanoramaServices(CCoreServices::Get());
        std::vector<std::uint8_t> record;
        ByteWriter out(record);
        LevelPack::WriteWarpRecordBody(out, "pano", panorama);
        const LevelPack::Level written{
            "Manor",
            {{"Hall",
              {{CScene::TypeWarp, "Warp_1", "Scp\\Room.scp", 1.0f, {{"pano", "CWarpItem", record}}, {}}},
              {},
              ""}}};
        const std::vector<std::uint8_t> level = LevelPack::WriteLevel(written);
        Store("Lvl\\level.lvl", std::string(level.begin(), level.end()));
        Store("Scp\\Room.scp", "ROOM = {}\nfunction ROOM.Initialize() end\nfunction ROOM.UnInitialize() end\n");
    }
    ~PanoramaCore()
    {
        level.reset();
        CWarpItem::ReleaseFaces();
    }

    void Store(std::string name, const std::string& bytes) const
    {
        for (char& c : name)
            if (c == '\\')
                c = '/';
        root.Write("Datas/CMN/CMN/" + name, bytes);
    }

    // The level loaded and its panorama scene entered; the scene's panorama, or null.
    CWarpItem* MakePanorama()
    {
        std::string name;
        if (!CLevel::Load("Lvl\\level.lvl", name, level) || !level->SetCurDecor("Hall") ||
            !level->SetCurScene("Warp_1"))
            return nullptr;
        scene = level->GetCurScenePtr();
        item = scene ? dynamic_cast<CWarpItem*>(scene->GetViewItem()) : nullptr;
        return item;
    }

    // The colour at the screen's centre after the scene has drawn one frame.
    std::uint32_t CentreAfterFrame()
    {
        CDisplay::BeginScene();
        scene->Draw();
        CDisplay::EndScene();
        const CDisplayMode& mode = CDisplay::GetMode();
        return BackBufferPixel(int(mode.width / 2), int(mode.height / 2)) & 0xFFFFFF;
    }

    // The same with the panorama alone painting, for frames whose cycle the test runs itself.
    std::uint32_t CentreAfterPaint()
    {
        CDisplay::BeginScene();
        item->OnPaint();
        CDisplay::EndScene();
        const CDisplayMode& mode = CDisplay::GetMode();
        return BackBufferPixel(int(mode.width / 2), int(mode.height / 2)) & 0xFFFFFF;
    }

    std::unique_ptr<CLevel> level;
    CScene* scene = nullptr;
    CWarpItem* item = nullptr;
};

inline bool Near(std::uint32_t a, std::uint32_t b, int tolerance)
{
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}
