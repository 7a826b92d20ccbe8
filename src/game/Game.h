#pragma once

// The game's core: installed as the core singleton before the engine starts, so that every
// road of the engine that asks for a game decision (which module a name means, which
// transition a number means, what to draw at the end of a frame, whether a movie is skipped,
// where a data volume is) reaches the game.

#include "core/Core.h"
#include "core/ui/Fader.h"
#include "foundation/Color.h"
#include "game/inventory/InventoryViews.h"
#include "game/state/GameState.h"
#include "ui/fades/ColorFilter.h"

#include <cstdint>
#include <memory>
#include <string>

class CComics;
class CGameDialogManager;
class CMsgBoxModule;
class CMusicManager;
struct _finddata_t;

class CGame : public CCore {
public:
    // What the older menu counts down before it takes the mouse.
    static constexpr std::int32_t StartUpFrames = 2;
    // Both filters' colour until the game's commands set another.
    static constexpr std::uint32_t DefaultFilterColour = 0x80000000u;
    static constexpr std::uint32_t FontCount = 13;
    // The fade filter blends its colour over the frame by the colour's alpha.
    static constexpr std::uint32_t FadeBlend = 1;

    // Reads the configuration beside the executable.
    CGame();
    // Runs Destroy and the core's shutdown while the game's state is still there for the
    // screens and items that go, then the core's destructor.
    ~CGame() override;

    // The game installed as the core. When the core installed is none or no game (a part of
    // the game run on its own), a game is made and takes its place, as the core makes itself
    // when none is installed.
    static CGame& GetGame();
    // What a saved game carries and what outlives a screen.
    CGameState& GetState() { return m_state; }
    // What shows the inventory's values; nothing of it is saved.
    CInventoryViews& GetInventoryViews() { return m_inventoryViews; }

    // Makes the game, installs it as the core singleton and starts it; false when it cannot be
    // made or does not start (the failing step has logged its line).
    static bool Init();
    // The start-up after the game is installed: the main interface, the save manager and the
    // development data path handed to CCore::Create, then the game's own steps, which leave
    // the game running whatever they meet. False when an allocation or CCore::Create fails.
    bool Start();

    // The game's part of the shutdown: its dialogue manager, transition, filters and music.
    void Destroy() override;
    // Both filters' surfaces with their colours.
    void CreateFilters();
    void CreateMusicManager();
    CMusicManager* GetMusicManager() const { return m_musicManager.get(); }
    // The game's dialogue manager; null while the core holds another.
    CGameDialogManager* GetDialogManager() const;

    //-- The hooks of the core
    void OnBeginFrame() override;
    // The core's part, then (complete frames only) the filters and the version line, then the
    // music in every case.
    void OnEndFrame(bool complete) override;
    void OnPlayVideo() override {}
    void ReleaseItems() override;
    void RefreshItems() override;
    bool OnCreateWindow() override { return true; }
    void OnResetGame() override;
    // True once for each new press of the left button or the space bar.
    bool IsVideoSkipRequested(const char* name, bool flag) override;
    std::string GetVolumeRequestText(std::uint32_t volume) override;
    std::string GetVolumeRequestTitle() override;
    // 2 for C: up to 25 for Z:, the first drive whose label is the volume's; 0 for none.
    std::uint8_t FindVolumeDrive(std::uint32_t volume) override;
    // The module of the game's table for the name, posted to start at the next frame; null,
    // posting nothing, for a name outside the table or a module that cannot be made.
    CScriptObject* CreateModule(const char* name) override;
    // The factory's "MsgBox" given the four text ids (-1 leaves a part out); null when the
    // factory makes no message box.
    CMsgBoxModule* ShowMsgBox(std::int32_t message, std::int32_t button1, std::int32_t button2, std::int32_t button3);
    // The factory's "Comics" given the comic's name; null when the factory makes no comic.
    CComics* PlayComics(const std::string& name);
    // The fader of the game's table for the number, in place of the one made before; null,
    // changing nothing, for a number outside the table and while the fade filter is on.
    IFader* CreateTransition(int number) override;
    // The frame rate, then the developer overlay while S is held. Returns 0.
    std::uint32_t DrawFps(CTimer& timer) override;
    // The game's command words, compared in any capitals; every other word, and most of the
    // game's own after they acted, goes on to the core's. A decimal or read text is valid
    // until the next call.
    const char* OnCommand(const char* command, const char* arguments) override;

    //-- Player profiles: folders in "Users" beside the data folder, each with its options in
    // "config.ini" (section OPTIONS) and its media list "Media.ini"
    // Makes the profile's folder and its options from the engine's; false, changing nothing,
    // when the folder exists already or cannot be made, or the name is no folder name.
    bool CreateProfile(const std::string& name);
    // Makes the profile current and applies its options at once; false, keeping the current
    // profile, for a name that is no folder name.
    bool SetProfile(const std::string& name);
    const std::string& GetProfileName() const { return m_profileName; }
    // False, value untouched, when the option is missing or empty.
    bool GetProfileVar(const std::string& profile, const char* key, std::string& value);
    // False when the profile-string layer refuses the key or the value.
    bool SetProfileVar(const std::string& profile, const char* key, const char* value);
    // The engine option nProfiles; 0 when missing.
    int GetProfileCount() const;
    // Appends the line to the current profile's media list unless the list holds it already
    // (compared exactly). A line too long for the list's readers, or no current profile,
    // adds nothing.
    void AddMediaToProfile(const std::string& line);
    // The names in "Users", without their extension, one at a time; false at the end, which
    // also ends the listing.
    bool ListProfiles(std::string& name);
    bool NextProfile(std::string& name);
    // Speed and mouse velocity of the panoramas by a digit '0' to '4'; any other changes nothing.
    static void SetWarpSpeed(char digit);

    //-- The cursor entries 0 to 14 that loop their animation (6, 9, 10, 12, 13); the others,
    // the wait cursor among them, play once and stay on their last image
    void MarkCursorLoops();

    //-- The filters laid over every complete frame while switched on: the colour filter adds
    // its colour, the fade filter blends its own over the frame
    void SetColorFilterOn(bool on) { m_colorFilterOn = on; }
    bool IsColorFilterOn() const { return m_colorFilterOn; }
    void SetColorFilterColor(const CColor& colour);
    const CColor& GetColorFilterColor() const { return m_colorFilterColour; }
    void SetFadeFilterOn(bool on) { m_fadeFilterOn = on; }
    bool IsFadeFilterOn() const { return m_fadeFilterOn; }
    void SetFadeFilterColor(const CColor& colour);
    const CColor& GetFadeFilterColor() const { return m_fadeFilterColour; }
    CColorFilter& GetColorFilter() { return m_colorFilter; }
    CColorFilter& GetFadeFilter() { return m_fadeFilter; }

    //-- State
    // The transition made last, which the game owns.
    IFader* GetLastTransition() const { return m_transition.get(); }
    std::int32_t GetStartUpFrames() const { return m_startUpFrames; }
    void SetStartUpFrames(std::int32_t frames) { m_startUpFrames = frames; }
    bool IsVideoSkipLatched() const { return m_videoSkipLatch; }
    // The version line at the bottom left of every complete frame.
    void SetVersionDisplay(bool on) { m_versionDisplay = on; }
    bool IsVersionDisplay() const { return m_versionDisplay; }
    // "v" and the manifest's three version numbers, the last two without a separator.
    std::string GetVersionLine() const;
    // The version line in grey at the bottom left of the screen surface.
    void DrawVersionLine();

    // Every "$" of the text becomes a blank, in place.
    static void ReplaceDollarSigns(char* text);

protected:
    // A game whose "config.ini" and "report.log" lie in programFolder (an engine path ending
    // with a separator); its development data lies at "..\\..\\Datas" from there.
    explicit CGame(const std::string& programFolder);

private:
    // The game made last, from the end of its construction to the start of its destruction:
    // while it is the core installed, GetGame finds it without a dynamic cast, which the
    // game's state, asked for at every turn of the game's code, would otherwise cost.
    static CGame* s_whole;

    // The program's folder (the executable's drive and folder) followed by "..\\..\\Datas".
    std::string DevelopmentDataPath() const;
    void SetMessageBoxLook();
    void DeleteTransition();
    void DrawDeveloperOverlay();
    std::string UsersFolder();
    std::string ProfileFolder(const std::string& profile);
    // The listing's next name other than "." and ".."; false, closing it, at its end.
    bool TakeProfileName(_finddata_t& found, std::string& name);
    void CloseProfileListing();
    const char* RunInclude(const char* command, const char* arguments);

    std::int32_t m_startUpFrames = StartUpFrames;
    std::unique_ptr<IFader> m_transition;
    bool m_videoSkipLatch = false;
    // Text 68 that is no single-number format is said once.
    bool m_volumeFormatReported = false;
    CColorFilter m_colorFilter{CColorFilter::Additive};
    bool m_colorFilterOn = false;
    CColor m_colorFilterColour{DefaultFilterColour};
    CColorFilter m_fadeFilter{FadeBlend};
    bool m_fadeFilterOn = false;
    CColor m_fadeFilterColour{DefaultFilterColour};
    std::unique_ptr<CMusicManager> m_musicManager;
    std::string m_profileName;
    // The answer of the command "GetProfileVar", valid until the next.
    std::string m_profileVarAnswer;
    std::intptr_t m_profileListing = -1;
    bool m_versionDisplay = false;
    CGameState m_state;
    CInventoryViews m_inventoryViews;
};

// True when a lies between b - 0.000001 and b + 0.000001, both included.
bool IsNearlyEqual(float a, float b);
