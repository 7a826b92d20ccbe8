#pragma once

// A level for the functions on sprite characters: "Manor" in "Lvl\\manor.lvl", decor "Hall",
// the panorama scene "Landing" with its script LANDING, its panorama "pano", the guard (a plain
// sprite of 24 images of 8 by 8 pixels drawn at the screen's origin) and the zone "door".
//
// The guard's animations: "Idle" (default, loop 0 to 3), "Walk" (loop 10 to 20), "Wave" (start
// 4 to 6, loop 7 to 9), "Bow" (end 21 to 23) and "Hollow" (no sequence).

#include "ScriptCore.h"
#include "support/GreyFace.h"

#include "core/world/Scene.h"
#include "items/SpwItem.h"
#include "items/WarpItem.h"
#include "items/ZoneItem.h"
#include "levelpack/LevelWriter.h"
#include "levelpack/SpwRecordWriter.h"
#include "levelpack/WarpRecordWriter.h"
#include "levelpack/ZoneRecordWriter.h"
#include "sprconv/SpriteWriter.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

inline std::string GuardBytes(const std::vector<std::uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// A plain sprite of count opaque square images of side pixels.
inline std::string SquareSprite(int count, int side)
{
    std::vector<SprConv::SpriteFrame> frames;
    for (int i = 0; i < count; ++i)
        frames.push_back({{side, side, std::vector<std::uint32_t>(std::size_t(side * side), 0xFF000000u + 0x10u * i)}});
    return GuardBytes(SprConv::BuildSprite(frames));
}

inline LevelPack::SpwAnimEntry GuardAnim(const char* name, bool start, bool loop, bool end,
                                         std::array<std::int32_t, 7> frames)
{
    LevelPack::SpwAnimEntry anim;
    anim.name = name;
    anim.hasStart = start;
    anim.hasLoop = loop;
    anim.hasEnd = end;
    anim.frames = frames;
    return anim;
}

inline LevelPack::Item GuardRecord(std::uint32_t cursorKind)
{
    LevelPack::SpwAnimEntry idle = GuardAnim("Idle", false, true, false, {0, 0, 0, 3, -1, 0, 0});
    idle.isDefault = true;
    const LevelPack::SpwRecord sprite{"guard",
                                      "Spr\\guard.spr",
                                      true,
                                      cursorKind,
                                      {idle, GuardAnim("Walk", false, true, false, {0, 0, 10, 20, -1, 0, 0}),
                                       GuardAnim("Wave", true, true, false, {4, 6, 7, 9, 1, 0, 0}),
                                       GuardAnim("Bow", false, false, true, {0, 0, 0, 0, 0, 21, 23}),
                                       GuardAnim("Hollow", false, false, false, {})},
                                      "Idle"};
    LevelPack::Item item{sprite.name, "CSpwItem", {}};
    ByteWriter out(item.classRecord);
    LevelPack::WriteSpwRecordBody(out, sprite);
    return item;
}

inline LevelPack::Item PanoRecord()
{
    LevelPack::Item item{"pano", "CWarpItem", {}};
    ByteWriter out(item.classRecord);
    LevelPack::WriteWarpRecordBody(out, "pano", "Warp\\c0zz0000.tga");
    return item;
}

inline LevelPack::Item DoorRecord()
{
    LevelPack::ZoneRecord zone{"door", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {"Hall", "Landing", "", "", ""}, false};
    LevelPack::Item item{zone.name, "CZoneItem", {}};
    ByteWriter out(item.classRecord);
    LevelPack::WriteZoneRecordBody(out, zone);
    return item;
}

inline constexpr const char* LandingScript =
    "LANDING = {}\nfunction LANDING.Initialize() end\nfunction LANDING.UnInitialize() end\n";

class GuardLevel : public ScriptCore {
public:
    // The loaders the level needs, once for the process: the registry outlives the cores.
    static void RegisterLoaders()
    {
        if (!CItem::FindLoader("CWarpItem"))
            CWarpItem::Register();
        if (!CItem::FindLoader("CSpwItem"))
            CSpwItem::Register();
        if (!CItem::FindLoader("CZoneItem"))
            CZoneItem::Register();
    }

    // Writes the level and its files, then makes the landing current; the guard starts with
    // that behaviour mask.
    void EnterLanding(std::uint32_t cursorKind = 0)
    {
        RegisterLoaders();
        for (const char* code : {"ft", "bk", "up", "dn", "lf", "rt"})
            root.Write(std::string("Datas/CMN/CMN/Warp/c0") + code + "0000.tga", GreyFace());
        root.Write("Datas/CMN/CMN/Spr/guard.spr", SquareSprite(24, 8));
        root.Write("Datas/CMN/CMN/Scp/Landing.scp", LandingScript);
        const LevelPack::Level level{"Manor",
                                     {{"Hall",
                                       {{CScene::TypeWarp,
                                         "Landing",
                                         "Scp\\Landing.scp",
                                         1.0f,
                                         {PanoRecord(), GuardRecord(cursorKind), DoorRecord()},
                                         {}}},
                                       {},
                                       ""}}};
        root.Write("Datas/CMN/CMN/Lvl/manor.lvl", GuardBytes(LevelPack::WriteLevel(level)));
        ASSERT_TRUE(core->LoadLevel("Lvl\\manor.lvl")) << TakeLog();
        ASSERT_TRUE(core->SetCurLevel("Manor")) << TakeLog();
        ASSERT_TRUE(core->SetCurDecor("Hall")) << TakeLog();
        ASSERT_TRUE(core->SetCurScene("Landing")) << TakeLog();
        guard = dynamic_cast<CSpwItem*>(core->GetCurScenePtr()->FindItem("guard"));
        ASSERT_NE(guard, nullptr) << TakeLog();
        TakeLog();
        g_calls.clear();
    }

    ~GuardLevel() { CWarpItem::ReleaseFaces(); }

    CSpwItem* guard = nullptr;
};
