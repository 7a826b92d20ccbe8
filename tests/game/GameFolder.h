#pragma once

// The game over a temporary run tree laid out as the program's: "config.ini" and
// "report.log" in Bin/Game/, the developer-mode data at "..\\..\\Datas" from there, with a text
// database written by the strtab writer, the global script, the interface script and the
// menu screen's script. The game is a subclass that records its creation info, loads a
// cursor table when told and answers a recording module for "Menus" unless told to make the
// game's own; the core's service slots hold the recording doubles of tests/core.

#include "base/ByteWriter.h"
#include "core/FrameInput.h"
#include "core/ServiceDoubles.h"

#include "core/CoreServices.h"
#include "core/ui/MsgBox.h"
#include "core/ui/SprItemBase.h"
#include "display/input/Input.h"
#include "core/world/Scene.h"
#include "game/Game.h"
#include "levelpack/LevelWriter.h"
#include "levelpack/SpwRecordWriter.h"
#include "levelpack/WarpRecordWriter.h"
#include "sound/Sound.h"
#include "sound/SoundManagerEx.h"
#include "platform/dsound/SoundOutput.h"
#include "platform/win32/ProfileStrings.h"
#include "platform/win32/Volumes.h"
#include "script/ScriptGlobals.h"
#include "sprconv/SpriteWriter.h"
#include "strtab/StringTableWriter.h"
#include "support/BackBufferPixel.h"
#include "support/SavedCameraControls.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// The calls that begin with one of the prefixes, in order.
inline std::vector<std::string> Only(const std::vector<std::string>& calls, const std::vector<std::string>& prefixes)
{
    std::vector<std::string> kept;
    for (const std::string& call : calls)
        if (std::any_of(prefixes.begin(), prefixes.end(),
                        [&](const std::string& prefix) { return call.rfind(prefix, 0) == 0; }))
            kept.push_back(call);
    return kept;
}

// The back buffer's pixels in the version line's grey where the line is drawn: the bottom
// 15 rows of the screen's left edge.
inline int VersionLinePixels(int screenHeight)
{
    int count = 0;
    for (int y = screenHeight - 15; y < screenHeight; ++y)
        for (int x = 0; x < 60; ++x)
            count += (BackBufferPixel(x, y) & 0xFFFFFF) == 0x808080u;
    return count;
}

// The game's texts in the test's words.
inline const std::vector<StringTableEntry> GameTexts = {
    {57, "Fendral test", ""}, {68, "FENDRAL%d", ""}, {70, "Insert the other disc", ""},
    {185, "Yes", ""},         {186, "No", ""},
};

// The global script defines what the game's code runs in it and counts the calls.
inline const char* const GameGlobalScript = R"lua(
CleanCalls = 0
function CleanMusicManager() CleanCalls = CleanCalls + 1 end
GameTimeCalls = 0
function FLSetGameTime() GameTimeCalls = GameTimeCalls + 1 nGameTime = 125 end
)lua";

// The interface script keeps its mouse events, and on a click asks for the transition of the
// global Want when it is set.
inline const char* const GameInterfaceScript = R"lua(
INTERFACE = {}
Events = Events or {}
function INTERFACE.Initialize() end
function INTERFACE.WidgetNotify(area, event, item, parameter)
  table.insert(Events, area .. '|' .. event)
  if event == 'Clic' and Want then StartTransition(Want) Want = nil end
end
)lua";

inline const char* const GameMenuScript = "BUILDMENU = {}\nfunction BUILDMENU.Initialize() end\n";
inline const char* const RoomScript = "ROOM = {}\nfunction ROOM.Initialize() end\nfunction ROOM.UnInitialize() end\n";

// The game clock, in seconds, which the tests move on.
inline double g_gameSeconds = 1.0;
inline double GameClock() { return g_gameSeconds; }

// A screen module that notes its start and its end.
class RecordingModule : public Inert<CScriptObject> {
public:
    explicit RecordingModule(std::string name) : m_name(std::move(name)) {}
    ~RecordingModule() override { g_calls.push_back("~Module " + m_name); }
    bool Start() override
    {
        g_calls.push_back("Module::Start " + m_name);
        return true;
    }

private:
    std::string m_name;
};

class TestGame : public CGame {
public:
    explicit TestGame(const std::string& programFolder) : CGame(programFolder) {}

    bool Create(const CCoreCreateInfo* info) override
    {
        g_calls.push_back("Create");
        recordedInfo = *info;
        dataPath = info->developmentDataPath ? info->developmentDataPath : "";
        textDatabase = info->textDatabase ? info->textDatabase : "";
        fonts.assign(info->fonts, info->fonts + info->fontCount);
        if (!CGame::Create(info))
            return false;
        // What the scripts would load: each entry its own sprite, looping as the test says.
        for (std::size_t index = 0; index < cursorLoops.size(); ++index) {
            Cursor(static_cast<int>(index), ("spr\\cursor" + std::to_string(index) + ".spr").c_str());
            if (CCursorEntry* entry = GetCursorEntry(static_cast<std::uint32_t>(index)); entry && entry->item)
                entry->item->SetLooping(cursorLoops[index]);
        }
        return true;
    }
    void OnEndFrame(bool complete) override
    {
        g_calls.push_back(complete ? "OnEndFrame 1" : "OnEndFrame 0");
        CGame::OnEndFrame(complete);
    }
    CScriptObject* CreateModule(const char* name) override
    {
        g_calls.push_back(std::string("CreateModule ") + name);
        if (realMenus || std::string(name) != "Menus")
            return CGame::CreateModule(name);
        auto* module = new RecordingModule(name);
        PostStartModule(module);
        return module;
    }

    CCoreCreateInfo recordedInfo;
    std::string dataPath;
    std::string textDatabase;
    std::vector<FontDescriptor> fonts;
    // The loop switches of the cursor entries loaded at creation, one an entry.
    std::vector<bool> cursorLoops;
    // The game's own "Menus" screen in place of the recording module.
    bool realMenus = false;
};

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

class GameFolder {
public:
    static constexpr DWORD SoundRate = 22050;

    GameFolder()
    {
        g_calls.clear();
        m_services = CCoreServices::Get();
        FillServiceSlots();
        std::filesystem::create_directories(root.Path() + "/Bin/Game");
        Set("DEVMODE", "1");
        Set("LOG", "1");
        // An x8r8g8b8 back buffer, which the pixel checks read.
        Set("bUse32BitsScreen", "1");
        WriteTexts(GameTexts);
        Store("Scp\\Global.scp", GameGlobalScript);
        Store("Scp\\Interface.scp", GameInterfaceScript);
        // Looked up as "scp\\BUILDMENU.scp": one folder holds every script, whatever its spelling.
        Store("Scp\\BUILDMENU.scp", GameMenuScript);
        StoreBandSprites();
        g_mouse = MouseBlock{};
        g_keyboard.keyState = {};
        CFrameInput::Get().Sample();
        g_gameSeconds = 1.0;
        m_clock = CCore::SetClockFunction(GameClock);
        // The mixer runs only when a test steps it.
        DSoundOutput::SetMode(DSoundOutput::Mode::Stepped, SoundRate);
        DSoundOutput::SetMasterGain(1.0f);
    }
    ~GameFolder()
    {
        CCore::SetInstance(nullptr);
        CCore::SetClockFunction(m_clock);
        for (auto setter :
             {&CSound::SetSfxFactor, &CSound::SetVoiceFactor, &CSound::SetAmbientFactor, &CSound::SetSfx3dFactor})
            setter(1.0f);
        DSoundOutput::SetMode(DSoundOutput::Mode::Device);
        CCoreServices::Get() = m_services;
        for (CMsgBox::Setting s : {CMsgBox::SettingA, CMsgBox::SettingB, CMsgBox::SettingC, CMsgBox::SettingD})
            CMsgBox::SetButton(s, "", -1);
        CMsgBox::SetBackground("");
        SetVolumeFolders({});
        g_mouse = MouseBlock{};
        g_keyboard.keyState = {};
        CFrameInput::Get().Sample();
    }
    GameFolder(const GameFolder&) = delete;
    GameFolder& operator=(const GameFolder&) = delete;

    std::string ProgramFolder() const { return root.Path() + "/Bin/Game/"; }
    std::string DataFolder() const { return root.Path() + "/Datas"; }

    void Set(const char* key, const char* value, const char* section = "OPTION") const
    {
        WritePrivateProfileStringA(section, key, value, (ProgramFolder() + "config.ini").c_str());
    }
    // A file where developer mode finds it by its engine name.
    void Store(std::string name, const std::string& bytes) const
    {
        for (char& c : name)
            if (c == '\\')
                c = '/';
        root.Write("Datas/CMN/CMN/" + name, bytes);
    }
    void StoreSprite(const std::string& name, const std::vector<SprConv::SpriteFrame>& images) const
    {
        const std::vector<std::uint8_t> bytes = SprConv::BuildSprite(images);
        Store(name, std::string(bytes.begin(), bytes.end()));
    }
    // The in-game band's sprites, which the game's main interface loads at start-up; each image
    // in a colour of its own.
    void StoreBandSprites() const
    {
        StoreSprite("Spr\\quitter.SPR", NumberedImages(10, 20, 20));
        for (const char* name : {"Spr\\i_texte_debut.SPR", "Spr\\i_texte_up.SPR", "Spr\\i_texte_down.SPR",
                                 "Spr\\i_texte_fin.SPR", "Spr\\I_zone_texte.SPR", "Spr\\D_Appeau_S.SPR",
                                 "Spr\\D_Masque_S.SPR", "spr\\A_Cadre_objet_tenu.SPR", "spr\\A_prise_objet.SPR"})
            StoreSprite(name, NumberedImages(3));
    }
    void Remove(std::string name) const
    {
        for (char& c : name)
            if (c == '\\')
                c = '/';
        std::filesystem::remove(root.Path() + "/Datas/CMN/CMN/" + name);
    }
    void WriteTexts(const std::vector<StringTableEntry>& texts) const
    {
        const std::vector<std::uint8_t> table = WriteStringTable(texts);
        Store("Txt\\Fendral.bin", std::string(table.begin(), table.end()));
    }

    // A new game over the folder, installed as the core singleton.
    TestGame& MakeGame()
    {
        game = new TestGame(ProgramFolder());
        CCore::SetInstance(game);
        return *game;
    }
    // Makes the game and starts it.
    bool StartGame()
    {
        MakeGame();
        return game->Start();
    }

    std::string Log() const { return root.Read("Bin/Game/report.log"); }

    // One frame of the started game, the clock 20 ms on.
    void Frame()
    {
        g_gameSeconds += 0.02;
        game->Step();
    }
    // Loads level "Room" and enters its fixed-view scene "Door" of decor "Hall".
    void EnterRoom()
    {
        const LevelPack::Level level{
            "Room", {{"Hall", {{CScene::TypeFixedView, "Door", "Scp\\Room.scp", 1.0f, {}, {}}}, {}, "Hall.db"}}};
        const std::vector<std::uint8_t> bytes = LevelPack::WriteLevel(level);
        Store("Lvl\\room.lvl", std::string(bytes.begin(), bytes.end()));
        Store("Scp\\Room.scp", RoomScript);
        game->PostLoadLevel("Lvl\\room.lvl");
        game->PostSetCurLevel("Room", "Hall", "Door", "");
        Frame();
        Frame();
    }

    TempFolder root;
    TestGame* game = nullptr;

private:
    // Put back once the game is gone: scripts and look-ats turn the class-wide camera.
    SavedCameraControls m_cameraControls;
    CCoreServices m_services;
    CCore::ClockFunction m_clock = nullptr;
};

// The level "Manor": the hall's panorama scene "Landing" (script "Scp\\Landing.scp", faces
// "Warp\\c0zz0000.tga") with the guard ("Spr\\guard.spr") in his looping idle animation.
inline std::string LandingWithGuardLevel()
{
    LevelPack::Item pano{"pano", "CWarpItem", {}};
    ByteWriter panoOut(pano.classRecord);
    LevelPack::WriteWarpRecordBody(panoOut, "pano", "Warp\\c0zz0000.tga");
    LevelPack::SpwAnimEntry idle;
    idle.name = "Idle";
    idle.isDefault = true;
    idle.hasLoop = true;
    idle.frames = {0, 0, 0, 3, -1, 0, 0};
    const LevelPack::SpwRecord sprite{"guard", "Spr\\guard.spr", true, 8, {idle}, "Idle"};
    LevelPack::Item guard{"guard", "CSpwItem", {}};
    ByteWriter guardOut(guard.classRecord);
    LevelPack::WriteSpwRecordBody(guardOut, sprite);
    const LevelPack::Level level{
        "Manor", {{"Hall", {{CScene::TypeWarp, "Landing", "Scp\\Landing.scp", 1.0f, {pano, guard}, {}}}, {}, ""}}};
    const std::vector<std::uint8_t> bytes = LevelPack::WriteLevel(level);
    return std::string(bytes.begin(), bytes.end());
}
