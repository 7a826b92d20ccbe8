#pragma once

// The game started over its run tree with what the message box, the profile screen and the
// comics need: their sprites (each image of a button or panel in a colour of its own), the
// profile background, their sounds, texts and scripts. Every script keeps its action
// notifications as "name|action" in the global table Events; the in-game interface's script
// does too. Frames move the game clock and the test clock behind timeGetTime together.

#include "game/interface/BandFolder.h"
#include "core/FrameInput.h"

#include "app/ScriptApiTable.h"
#include "core/CoreServices.h"
#include "sound/SoundFiles.h"
#include "support/JpegFixture.h"
#include "support/VideoItemDouble.h"

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

// Popup, buttons and panels.
inline constexpr int PopupWidth = 400;
inline constexpr int PopupHeight = 200;
inline constexpr int ButtonWidth = 80;
inline constexpr int ButtonHeight = 30;
inline constexpr std::uint32_t PopupColour = 0xFF20A040u;
inline constexpr int PanelWidth = 200;
inline constexpr int PanelHeight = 150;
inline constexpr std::uint32_t PanelColours[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};

// A script of the table name that keeps its action notifications.
inline std::string ActionRecordingScript(const std::string& table)
{
    return table + " = {}\nEvents = Events or {}\nfunction " + table + ".Initialize() end\nfunction " + table +
           ".UnInitialize() end\nfunction " + table +
           ".ActionNotify(name, action, object, number)\n  table.insert(Events, name .. '|' .. action)\n  return 1\n"
           "end\n";
}

inline CVideoItemBase* NewRecordingVideoItem() { return new RecordingVideoItem; }

class ScreensFolder : public BandFolder {
public:
    static constexpr int ScreenWidth = 1024;
    static constexpr int ScreenHeight = 768;
    static constexpr std::int32_t MessageText = 57;
    static constexpr std::int32_t YesText = 185;
    static constexpr std::int32_t NoText = 186;
    static constexpr std::int32_t VoiceText = 300;
    // The voice of VoiceText, "OGG\\" + the name + ".ogg".
    static constexpr const char* VoiceName = "Comic300";

    ScreensFolder()
    {
        // No screen opens by itself.
        Set("sLoadAndSet", "1");
        Set("bScreenResolution", "2");
        std::vector<StringTableEntry> texts = GameTexts;
        for (int i = 1; i <= 5; ++i)
            texts.push_back({std::uint32_t(3 + i), "Player " + std::to_string(i), ""});
        texts.push_back({VoiceText, "Once upon a time", VoiceName});
        texts.push_back({301, "The end", ""});
        WriteTexts(texts);
        Store("Scp\\Interface.scp", ActionRecordingScript("INTERFACE"));
        for (const char* table :
             {"MsgBox", "MsgboxInterface", "Profiles", "ProfilesInterface", "Comics", "ComicsInterface"}) {
            std::string upper = table;
            for (char& c : upper)
                c = char(std::toupper(static_cast<unsigned char>(c)));
            Store(std::string("Scp\\") + table + ".scp", ActionRecordingScript(upper));
        }
        // The popup's pictures are drawn around their point, as the game's files are.
        StoreSprite("Spr\\I_popup_fond.SPR", Centred({BandImage(PopupWidth, PopupHeight, PopupColour)}));
        StoreSprite("Spr\\I_popup_oui.SPR", Centred(NumberedImages(16, ButtonWidth, ButtonHeight)));
        StoreSprite("Spr\\I_popup_non.SPR", Centred(NumberedImages(16, ButtonWidth, ButtonHeight)));
        StoreSprite("spr\\I_focus_on_demarrage.SPR", Centred(NumberedImages(2, 300, 50)));
        const std::vector<std::uint8_t> background = FlatJpeg(ScreenWidth, ScreenHeight, 40, 80, 160);
        Store("Jpg\\Profiles_Jv3.jpg", std::string(background.begin(), background.end()));
        std::vector<SprConv::SpriteFrame> panels;
        for (std::uint32_t colour : PanelColours)
            panels.push_back(BandImage(PanelWidth, PanelHeight, colour));
        StoreSprite("Spr\\Comic.spr", panels);
        for (const char* name : {"WAV\\ouverturemenu.wav", "WAV\\choixmenu.wav"})
            StoreSound(name, 1);
        // Five seconds of track.
        StoreSound("WAV\\Comic.wav", 5);
        CScriptManager::SetApi(GetScriptApiTable());
        g_video = VideoSwitches{};
        g_video.calls = &g_calls;
        CCoreServices::Get().newVideoItem = NewRecordingVideoItem;
    }
    ~ScreensFolder() { g_video = VideoSwitches{}; }

    static std::vector<SprConv::SpriteFrame> Centred(std::vector<SprConv::SpriteFrame> images)
    {
        for (SprConv::SpriteFrame& image : images) {
            image.offsetX = -image.picture.width / 2;
            image.offsetY = -image.picture.height / 2;
        }
        return images;
    }
    void StoreSound(const char* name, int seconds) const
    {
        const Bytes wave = WaveFile(Tone(std::size_t(seconds) * SoundRate, 1), 1, SoundRate);
        Store(name, std::string(wave.begin(), wave.end()));
    }

    // The game started, and frames until the start-up's own transition is over.
    bool StartSettled()
    {
        if (!StartGame())
            return false;
        for (int i = 0; i < 200 && game->IsTransitionRunning(); ++i)
            Frame();
        return !game->IsTransitionRunning();
    }
    // One frame, both clocks ms on.
    void Frame(std::uint32_t ms = 20)
    {
        clock.now += ms;
        g_gameSeconds += ms / 1000.0;
        game->Step();
    }
    void Frames(int count, std::uint32_t ms = 20)
    {
        for (int i = 0; i < count; ++i)
            Frame(ms);
    }
    // The mouse at (x, y) with its buttons for the frames to come.
    static void Mouse(int x, int y, bool left = false, bool right = false)
    {
        g_mouse.x = x;
        g_mouse.y = y;
        g_mouse.buttons = BYTE((left ? MouseButtonLeft : 0) | (right ? MouseButtonRight : 0));
        CFrameInput::Get().Sample();
    }
    // A press in one frame, let go in the next.
    void Click(int x, int y)
    {
        Mouse(x, y, true);
        Frame();
        Mouse(x, y);
        Frame();
    }
    // The pixel of the area's middle; its size is a fraction of its parent's.
    static int MiddleX(const CLayoutArea& area, const CLayoutArea* parent = nullptr)
    {
        const float scale = parent ? parent->GetWidth() : 1.0f;
        return int((area.GetPlacedX() + area.GetWidth() * scale * 0.5f) * float(ScreenWidth));
    }
    static int MiddleY(const CLayoutArea& area, const CLayoutArea* parent = nullptr)
    {
        const float scale = parent ? parent->GetHeight() : 1.0f;
        return int((area.GetPlacedY() + area.GetHeight() * scale * 0.5f) * float(ScreenHeight));
    }
    // The action notifications delivered so far.
    std::vector<std::string> Notified()
    {
        game->GetScriptManager().FlushNotifications();
        return Events();
    }
};
