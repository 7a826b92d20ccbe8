#pragma once

// The engine core: one object, reached through CCore::GetInstance, that holds the
// configuration read from "config.ini", starts every manager in a fixed order, owns them and
// shuts them down in order. The libraries below read it through their links, which it
// implements and installs.

#include "core/CoreCommand.h"
#include "core/CoreCreateInfo.h"
#include "core/CursorState.h"
#include "core/NamedSurface.h"
#include "display/DisplayLink.h"
#include "display/surface/DirectDrawSurface.h"
#include "display/text/FontManager.h"
#include "display/text/TextTiles.h"
#include "foundation/Callback.h"
#include "foundation/Camera.h"
#include "foundation/Clock.h"
#include "foundation/CoreLink.h"
#include "foundation/FileManager.h"
#include "foundation/Quaternion.h"
#include "foundation/Vector.h"
#include "foundation/StringManager.h"
#include "platform/win32/Window.h"
#include "script/ScriptLink.h"
#include "script/ScriptManager.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CInterface;
class CDecor;
class CItem;
class CLevel;
class CScene;
class CSaveManager;
class CMenuBase;
class CPrintManagerBase;
class CSprItemBase;
class CTgaItemBase;
class IFader;
struct CClipRect;

// One entry of the cursor table: the cursor's sprite widget, which the table does not own,
// and the sprite file it was loaded from.
struct CCursorEntry {
    CSprItemBase* item = nullptr;
    std::string file;
};

// The mouse buttons held in a frame.
struct CMouseButtons {
    bool left = false;
    bool right = false;
    bool middle = false;
};

class CCore : public CCoreLink, public CDisplayLink, public CScriptLink {
public:
    // Entries of the cursor table: 8 the default cursor, 14 the wait cursor, 15 the locked one.
    static constexpr std::uint32_t CursorCount = 16;
    static constexpr std::uint32_t DefaultCursor = 8;
    static constexpr std::uint32_t WaitCursor = 14;
    // The sprite texture pool, smallest first.
    static constexpr std::array<DWORD, 5> PoolSizes = {16, 32, 64, 128, 256};
    static constexpr std::uint32_t LockedCursor = 15;
    // Profile values are read into buffers of this size.
    static constexpr DWORD MemoSize = 260;
    // The mask's colour key.
    static constexpr std::uint32_t MaskColour = 0xFFFF00FF;

    // Reads the configuration beside the executable.
    CCore();
    // Runs Destroy; puts the plain links back when this core is the installed one.
    ~CCore() override;
    CCore(const CCore&) = delete;
    CCore& operator=(const CCore&) = delete;

    // The installed core; the first call without one makes a plain core (null when that fails).
    static CCore* GetInstance();
    // Deletes the installed core (unless it is core), then installs core and its links.
    static void SetInstance(CCore* core);

    //-- Life of the engine
    // Starts the engine in its fixed order; false, with the reason in the debug log, when a
    // step fails, leaving what was set up for the destructor.
    virtual bool Create(const CCoreCreateInfo* info);
    // Shuts the engine down in order; the destructor calls it.
    virtual void Destroy();
    // Asked before the display is made; false ends start-up without a line.
    virtual bool OnCreateWindow() { return true; }
    // Called last by the script function ReInitGame.
    virtual void OnResetGame() {}
    // Queues a display reset for the next frame.
    virtual void PostResetDisplay();
    // Releases every display resource in a fixed order, makes the core's surfaces again, lets
    // every owner refresh itself and brings the game state back. Returns true.
    bool ResetDisplay();
    // Told the files dropped on the window.
    virtual void OnDropFiles(const std::vector<std::string>& files) { (void)files; }
    // Told every WM_COPYDATA of the window.
    virtual void OnCopyData(WPARAM wParam, LPARAM lParam)
    {
        (void)wParam;
        (void)lParam;
    }

    // The display from the options: mode, surfaces, transforms, the window procedure, the
    // sprite texture formats. Returns true; a device that cannot be made throws.
    bool CreateDisplay();
    // Registers the six item loaders in order; false at the first that fails, after its line.
    bool InitialisalizeLoader();
    // A table of 16 empty entries in place of any old one; false, with count 0, when it
    // cannot be allocated.
    bool AllocTabCursor();
    // Drops the table; the sprites stay where they live.
    void FreeTabCursor();
    // The procedure the core puts over the display window.
    static LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // The keyboard's key-release handler: Alt+F4 ends the program with code 0.
    void OnKeyEvent();
    // The window's activation handler: a display that went inactive gets a reset queued.
    void OnDeviceLost();
    // Centres the mouse on the point; the core itself does nothing with it.
    void SetMousePosition(float x, float y)
    {
        (void)x;
        (void)y;
    }

    //-- Configuration memo variables of "config.ini"
    // The key's text (cut at 259 characters), "" when absent; true when not empty.
    bool GetSectionMemoVar(const char* section, const char* key, std::string& value) const;
    // Writes through a temporary file renamed into place; a text holding CR or LF is refused
    // by the profile layer and the file stays as it was. Returns true.
    bool SetSectionMemoVar(const char* section, const char* key, const char* value) const;
    bool GetMemoVar(const char* key, std::string& value) const;
    bool SetMemoVar(const char* key, const char* value) const;

    //-- Core items: widgets that belong to the core rather than to a scene; owned
    // Appends an item the caller has created and set up. Returns true.
    bool CreateItem(CItem* item);
    // Deletes and removes the item when it is in the list; false otherwise.
    bool DestroyItem(CItem* item);
    // Deletes and removes the first item of exactly that name; false when none has it.
    bool DestroyItemByName(const char* name);
    // The first item of that name in any capitals, else null.
    CItem* FindCoreItem(const char* name) const;
    // The core's item of that name; scene items come with the levels.
    CItem* FindItem(const char* name) const;
    // Release and Refresh of every item around a display reset.
    virtual void ReleaseItems();
    virtual void RefreshItems();
    const std::vector<std::unique_ptr<CItem>>& GetCoreItems() const { return m_items; }

    //-- Names that scenes leave out, compared exactly
    bool IsIgnoredItem(const char* name) const;
    void AddIgnoredItem(const char* name);
    void RemoveIgnoredItem(const char* name);
    // Empties the set; the scene-items-changed flag stays as it is.
    void ResetIgnoredItemsList();
    bool AreSceneItemsChanged() const { return m_sceneItemsChanged; }
    void SetSceneItemsChanged(bool changed) { m_sceneItemsChanged = changed; }

    //-- Hover keys ("ZCN" or "SPW" and the item's name) and the focus reset
    // The key of the item that was under the mouse at the end of the previous frame.
    const std::string& GetOverKey() const { return m_overKey; }
    void SetOverKey(const std::string& key) { m_overKey = key; }
    // Written during the frame by the zone or sprite item under the mouse.
    const std::string& GetNewOverKey() const { return m_newOverKey; }
    void SetNewOverKey(const std::string& key) { m_newOverKey = key; }
    // At its next update the current scene tells the item of the over key that it has lost
    // the mouse, and clears the flag.
    bool IsFocusReset() const { return m_focusReset; }
    void SetFocusReset(bool reset) { m_focusReset = reset; }

    //-- Screen transitions and the mask
    // The game's factory of transitions by number; the core's own makes none.
    virtual IFader* CreateTransition(int number)
    {
        (void)number;
        return nullptr;
    }
    // Told the transition that EndTransitionNow has finished.
    virtual void OnTransitionStopped(IFader* transition) { (void)transition; }
    // The factory's transition replaces the running one, which is neither stopped nor deleted.
    void StartTransition(int number);
    bool IsTransitionRunning() const { return m_transition != nullptr; }
    IFader* GetTransition() const { return m_transition; }
    // Passes the state to the running transition. Returns true.
    bool SetStateTransition(std::uint8_t state);
    // Finishes the running transition at once and forgets it.
    void EndTransitionNow();
    bool IsWorldUpdateDuringTransition() const { return m_worldUpdateDuringTransition; }
    void ClearWorldUpdateDuringTransition() { m_worldUpdateDuringTransition = false; }
    // The full-screen picture drawn over the world, in place of any earlier one.
    bool CreateMask(const char* file);
    void DestroyMask();
    CTgaItemBase* GetMask() const { return m_mask.get(); }

    //-- The print manager and the menu screen
    bool BuildPrintManager();
    void DestroyPrintManager();
    CPrintManagerBase* GetPrintManager() const { return m_printManager.get(); }
    // Makes and creates the menu screen once after start-up; showing it is another matter.
    bool BuildMenuScreen();
    // Takes ownership of menu, in place of the current one (which is not deleted).
    void SetMenuScreen(CMenuBase* menu);
    CMenuBase* GetMenuScreen() const { return m_menuScreen.get(); }
    void RequestMenuScreenEnd();

    //-- Random numbers, leaving, drawing
    // Where Random draws its 0..32767 numbers; by default Crt::rand. Returns the previous.
    using RandomFunction = int (*)();
    static RandomFunction SetRandomFunction(RandomFunction function);
    // 0 to n, n itself only for the source's largest number.
    int Random(int n) const;
    // The message box on the current interface: picture, when not null, becomes the box's
    // background; one button, or two when both flags are set, reporting to the script of
    // handle (NoScript for none). Returns true.
    bool ShowMessageHBox(const char* picture, std::int32_t textId, bool flagA, bool flagB, std::uint32_t handle);
    bool ShowMessageTBox(const char* picture, const char* text, bool flagA, bool flagB, std::uint32_t handle);
    // Gives the window its own procedure back and posts the quit message.
    void ExitGame();
    void StopVideoRequest() { m_videoStopRequested = true; }
    bool IsVideoStopRequested() const { return m_videoStopRequested; }
    // A filled, translucent rectangle of ARGB colour over the current frame; surface is not
    // used.
    void DrawRect(Tarnwel::CSurface* surface, const CClipRect& rect, std::uint32_t colour);

    //-- Cursors
    // Loads a cursor sprite into an entry, one sprite per file shared through the item list.
    bool Cursor(int index, const char* file);
    // Makes an entry current; refused while the locked entry holds the cursor.
    bool SetCurCursor(int index);
    // The action hook: "SetCursor" makes cursor valueB current.
    void SetCursor(std::uint32_t handle, const char* name, const char* action, std::uint32_t valueA,
                   std::uint32_t valueB) override;
    // The wait cursor while its flag is on, else the current cursor.
    CSprItemBase* GetCurCursorItem() const;
    // Lets a cursor replace the locked entry.
    void ReleaseCursor() { m_cursorReleased = true; }
    // Puts item into the locked entry; it becomes current, or with null the default cursor.
    void SetLockedCursorItem(CSprItemBase* item);
    // The item of the first entry loaded from exactly that file, else null.
    CSprItemBase* FindCursorByFile(const char* file) const;
    // Shows or hides the cursor everywhere.
    void ShowCursor(bool show);
    void SetCurInterface(CInterface* interface);
    // The centred view only where the configuration allows it.
    void CenterView(bool centered) { m_centeredView = centered && m_centeredViewAllowed; }
    void SetWaitCursor(bool on) { m_waitCursorOn = on; }
    int GetCurCursor() const { return m_curCursor; }
    bool IsCursorReleased() const { return m_cursorReleased; }
    bool IsCursorReShown() const { return m_cursorReShown; }
    void ClearCursorReShown() { m_cursorReShown = false; }
    // The buttons of this frame and of the previous one, which the game's begin-frame hook
    // sets once a frame; a widget that takes a click clears this frame's.
    CMouseButtons& GetMouseButtons() { return m_mouseButtons; }
    CMouseButtons& GetPreviousMouseButtons() { return m_previousMouseButtons; }

    //-- Game time
    // Where the game clock reads seconds; by default the process clock. Returns the previous.
    using ClockFunction = double (*)();
    static ClockFunction SetClockFunction(ClockFunction function);
    // Milliseconds of game time: it stands still while the application is inactive.
    std::uint32_t GetGameTime() const;

    //-- State
    bool IsCreated() const { return m_created; }
    bool IsFullScreen() const { return m_fullScreen; }
    bool IsDemoMode() const { return m_demoMode; }
    bool IsWindowActive() const { return m_windowActive; }
    bool IsHighResolution() const { return m_highResolution; }
    bool IsCenteredViewAllowed() const { return m_centeredViewAllowed; }
    bool IsCenteredView() const { return m_centeredView; }
    bool IsBilinearSprites() const { return m_bilinearSprites; }
    bool Is32BitSprites() const { return m_32BitSprites; }
    // The display and its window are the process's: whether a core initialised the display,
    // and the window's procedure from before the core's, outlive Destroy and the core.
    static bool IsDisplayInitialised() { return s_displayInitialised; }
    static WNDPROC GetSavedWindowProc() { return s_savedWindowProc; }
    const std::string& GetDataFolder() const { return m_dataFolder; }
    const std::string& GetConfigPath() const { return m_configPath; }
    DWORD GetCharSet() const { return m_charSet; }
    std::uint32_t GetProcessorClock() const { return m_processorClock; }
    unsigned GetSecondTextureFormat() const { return m_secondTextureFormat; }
    CInterface* GetCurInterface() const { return m_curInterface; }
    CInterface* GetMainInterface() const { return m_mainInterface; }
    CStringManager& GetStringManager() { return m_strings; }
    CScriptManager& GetScriptManager() { return m_scripts; }
    CFontManager& GetFontManager() { return m_fonts; }
    CCursorState& GetCursorState() { return m_cursorState; }
    // The creation info's save manager, owned from Create on; null before.
    CSaveManager* GetSaveManager() const { return m_saveManager.get(); }
    // The back buffer, the thumbnails' source.
    Tarnwel::CDirectDrawSurface* GetBackBuffer() { return &m_backBuffer; }
    std::uint32_t GetCursorTableCount() const { return m_cursorCount; }
    // Null past the table.
    CCursorEntry* GetCursorEntry(std::uint32_t index);
    const std::vector<CCoreCommand>& GetCommands() const { return m_commands; }
    const std::array<std::uint32_t, 3>& GetGameVersion() const { return m_gameVersion; }
    // The pool entry for sprites of at most size pixels: 16, 32, 64, 128, else 256.
    CNamedSurface& GetSpriteTexturePoolEntry(int size);

    //-- The links
    bool IsLogEnabled() const override { return m_log; }
    bool IsDeveloperMode() const override { return m_developerMode; }
    void SetGameVersion(int major, int minor, int patch) override;
    void ShowMessageBox(const char* text, const char* caption) override;
    CFileManager& GetFileManager() override { return m_files; }
    unsigned GetDisplayPixelFormat() const override { return m_screenFormat; }
    bool IsHardwareRendering() const override { return m_hardware; }
    unsigned GetSpriteTextureFormat() const override { return m_spriteTextureFormat; }
    Tarnwel::CSurface* GetScreenSurface() override;
    Tarnwel::CDirectDrawSurface* GetTextSurface() override { return m_textTiles.GetTextSurface(); }
    Tarnwel::CDirectDrawSurface* GetTextTile(unsigned size) override { return m_textTiles.GetTile(size); }
    unsigned GetScreenWidth() const override { return m_screenWidth; }
    unsigned GetScreenHeight() const override { return m_screenHeight; }
    // 0 the screen camera, any other index the interface camera.
    const CCamera& GetCamera(unsigned index) const override;
    // The camera sized to the interface, which CInterface::SetScreenSize sets up.
    CCamera& GetInterfaceCamera() { return m_interfaceCamera; }
    // Null in software rendering, where the pool is not made.
    Tarnwel::CDirectDrawSurface* GetSpriteTexturePool(unsigned size) override;
    HWND GetWindowHandle() const override { return m_window; }
    bool IsDebuggerEnabled() const override { return m_debugger; }
    void UpdateDecorClock() override;

    // The pending scene change and camera that the next frame applies.
    struct CPendingScene {
        bool pending = false;
        std::string decor;
        std::string scene;
        std::string camera;
    };
    struct CPendingCamera {
        bool pending = false;
        CQuaternion rotation;
        C3DVector position;
        float fieldOfView = 0;
    };

    //-- Deferred commands: posted now, served at the start of the next frame
    // The game's module factory; the core's own makes none.
    virtual CScriptObject* CreateModule(const char* name)
    {
        (void)name;
        return nullptr;
    }
    // Queues the start of a module made, not started, by the caller; the queue owns it.
    virtual void PostStartModule(CScriptObject* module);
    // Marks the current module as closing, then queues its end.
    virtual void PostEndModule();
    virtual bool PostLoadLevel(const char* file);
    virtual void PostSetCurLevel(const char* level, const char* decor, const char* scene, const char* camera);
    bool PostDestroyLevel(const char* name);
    void PostDestroyAllLevel();
    // Records the scene change that the next frame applies; the current level stays.
    virtual void RequestCurScene(const char* decor, const char* scene, const char* camera);
    // Records the camera that the next scene change applies.
    void SetCurCamera(const CQuaternion& rotation, const C3DVector& position, float fieldOfView);
    // Serves the queue from where the previous pass stopped; records posted meanwhile are served
    // in the same pass. The queue is emptied once every record has been served.
    void ServeCommands();
    std::uint32_t GetServingPosition() const { return m_servingPosition; }

    //-- The module stack
    // Serves the start-module record at that queue position.
    void StartModule(std::size_t index);
    virtual void ActivateCurModule();
    // Ends the current module at once; the one waiting under it, if any, comes back.
    virtual void EndCurModule();
    virtual void PauseModule() { m_modulePaused = true; }
    virtual void ResumeModule() { m_modulePaused = false; }
    CScriptObject* GetCurModule() const { return m_curModule.get(); }
    // The modules waiting under the current one.
    std::size_t GetWaitingModuleCount() const { return m_moduleStack.size(); }
    bool IsModuleRunning() const { return m_moduleRunning; }
    bool IsModulePaused() const { return m_modulePaused; }
    bool IsMenuScreenMode() const { return m_menuScreenMode; }
    void SetMenuScreenMode(bool on) { m_menuScreenMode = on; }
    bool IsWaitCursor() const { return m_waitCursorOn; }
    bool IsWorldUnloaded() const { return m_worldUnloaded; }
    void SetWorldUnloaded(bool unloaded) { m_worldUnloaded = unloaded; }

    //-- The level table, which owns the levels, and the selection of level, decor, scene and view
    // Reads a level file into the table in place of a level of the same name; selects nothing.
    bool LoadLevel(const char* file);
    bool SetCurLevel(const char* name);
    bool SetCurDecor(const char* name);
    bool SetCurScene(const char* name);
    // Starts transition 20 first unless immediate.
    bool SetCameraView(const char* camera, bool immediate);
    // Deletes the level named by the level-to-delete name, or every level when it is empty.
    void DeleteLevels();
    bool IsLevelCurrent() const { return m_hasCurLevel && m_curLevel != m_levels.end(); }
    // Null when no level is current.
    CLevel* GetCurLevel() const { return IsLevelCurrent() ? m_curLevel->second.get() : nullptr; }
    // The level that was current before the last selection, for the next frame to deactivate.
    CLevel* GetPreviousLevel() const { return m_previousLevel; }
    void ClearPreviousLevel() { m_previousLevel = nullptr; }
    const std::map<std::string, std::unique_ptr<CLevel>>& GetLevels() const { return m_levels; }
    const CPendingScene& GetPendingScene() const { return m_pendingScene; }
    const CPendingCamera& GetPendingCamera() const { return m_pendingCamera; }
    // Null, with a line, when no level is current.
    const char* GetCurLevelName() const;
    const char* GetCurLevelFileName() const;
    const char* GetCurDecorName() const;
    const char* GetCurDecorShortCut() const;
    const char* GetCurSceneName() const;
    // Null, without a line, when there is none.
    CScene* GetCurScenePtr() const;
    CDecor* GetCurDecorPtr() const;

    // Appends a record as it stands.
    void PostCommand(CCoreCommand command) { m_commands.push_back(std::move(command)); }

protected:
    // A core whose "config.ini" and "report.log" lie in programFolder (an engine path ending
    // with a separator) instead of the executable's folder.
    explicit CCore(const std::string& programFolder);

private:
    void ReadConstructionKeys();
    bool ReadFlag(const char* key, const char* defaultValue) const;
    int ReadNumber(const char* key, const char* defaultValue) const;
    void ApplyLanguage();
    void ApplyDataset();
    bool SetUpFileManager(const CCoreCreateInfo& info);
    bool CreateInterface();
    bool CreateSaveSurfaces(const CCoreCreateInfo& info);
    void CreateSpriteTexturePool();
    void ConfigureCameras();
    void ConfigureScreenCamera();
    void ReleaseModules();
    void RefreshModules();
    void ReadDisplayKeys();
    void InstallWindowProc();
    void WriteBackScreenDepth() const;
    LRESULT HandleWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void OnActivateApp(bool active);
    std::vector<std::string> DroppedFiles(WPARAM drop) const;
    double Now() const;
    static void InstallLinks(CCore* core);
    // The file manager's request for a removable data volume.
    static bool OnVolumeRequest(std::uint8_t volumeIndex, void* core);
    // The keyboard's and the window's callbacks; they reach the installed core only.
    static int OnKeyReleased(void* unused);
    static int OnActivationChanged(void* core);

    static CCore* s_instance;
    static bool s_displayInitialised;
    static WNDPROC s_savedWindowProc;

    // Views and sprites.
    bool m_centeredViewAllowed = true;
    bool m_hardware = DefaultHardwareRendering;
    bool m_32BitSprites = false;
    bool m_bilinearSprites = false;
    CCamera m_screenCamera;
    CCamera m_interfaceCamera;
    unsigned m_screenFormat = DefaultDisplayPixelFormat;
    unsigned m_spriteTextureFormat = DefaultSpriteTextureFormat;
    unsigned m_secondTextureFormat = DefaultSpriteTextureFormat;
    std::array<CNamedSurface, PoolSizes.size()> m_spritePool;
    CTextTiles m_textTiles;
    // Game time.
    CTimer m_gameClock;
    double m_savedGameTime = 0;
    // The device's surfaces, attached by CreateDisplay; they survive Destroy's release.
    Tarnwel::CDirectDrawSurface m_backBuffer;
    Tarnwel::CDirectDrawSurface m_depthBuffer;
    CCallback::Slot m_activationCallback;
    // Configuration.
    bool m_log = DefaultLogEnabled;
    unsigned m_screenWidth = DefaultScreenWidth;
    unsigned m_screenHeight = DefaultScreenHeight;
    CCursorState m_cursorState;
    bool m_fullScreen = false;
    bool m_windowActive = false;
    bool m_debugger = DefaultDebuggerEnabled;
    bool m_developerMode = DefaultDeveloperMode;
    bool m_demoMode = false;
    bool m_created = false;
    // The window.
    bool m_highResolution = false;
    HWND m_window = DefaultWindowHandle;
    HINSTANCE m_instance = nullptr;
    HICON m_icon = nullptr;
    CFontManager m_fonts;
    DWORD m_charSet = 0;
    // Cursors.
    std::unique_ptr<CCursorEntry[]> m_cursors;
    std::uint32_t m_cursorCount = 0;
    bool m_centeredView = false;
    int m_curCursor = DefaultCursor;
    int m_waitCursor = WaitCursor;
    bool m_waitCursorOn = false;
    bool m_cursorReleased = false;
    bool m_cursorReShown = false;
    CMouseButtons m_mouseButtons;
    CMouseButtons m_previousMouseButtons;
    // Core items and the names scenes leave out.
    std::vector<std::unique_ptr<CItem>> m_items;
    std::map<std::string, bool> m_ignoredItems;
    bool m_sceneItemsChanged = false;
    std::string m_overKey;
    std::string m_newOverKey;
    bool m_focusReset = false;
    // The running transition, the factory's; the mask, the print manager and the menu screen.
    IFader* m_transition = nullptr;
    bool m_worldUpdateDuringTransition = false;
    std::unique_ptr<CTgaItemBase> m_mask;
    std::unique_ptr<CPrintManagerBase> m_printManager;
    std::unique_ptr<CMenuBase> m_menuScreen;
    bool m_videoStopRequested = false;
    // Interfaces, owned from Create on.
    CInterface* m_curInterface = nullptr;
    CInterface* m_mainInterface = nullptr;
    std::uint32_t m_processorClock = 0;
    // The folder of "config.ini" and "report.log", the data folder, the configuration path.
    std::string m_programFolder;
    std::string m_dataFolder;
    std::string m_configPath;
    CScriptManager m_scripts;
    CStringManager m_strings;
    CFileManager m_files;
    std::vector<CCoreCommand> m_commands;
    std::array<std::uint32_t, 3> m_gameVersion{};
    // A module waiting under the current one, with the interface that was current with it.
    struct CWaitingModule {
        std::unique_ptr<CScriptObject> module;
        CInterface* interface = nullptr;
    };
    void ServeCommand(std::size_t index);
    // A record's text, "" past its list.
    const char* Argument(std::size_t index, std::size_t argument) const;
    void SelectLevel(std::size_t index);
    void DestroyLevel(std::size_t index);
    void RestoreModuleView(const CScriptObject* module);
    void DeleteCurModule();

    std::uint32_t m_servingPosition = 0;
    CPendingScene m_pendingScene;
    CPendingCamera m_pendingCamera;
    std::unique_ptr<CScriptObject> m_curModule;
    std::vector<CWaitingModule> m_moduleStack;
    std::map<const CScriptObject*, bool> m_moduleViewFlags;
    bool m_moduleRunning = false;
    bool m_modulePaused = false;
    bool m_menuScreenMode = false;
    bool m_worldUnloaded = false;
    std::map<std::string, std::unique_ptr<CLevel>> m_levels;
    std::map<std::string, std::unique_ptr<CLevel>>::iterator m_curLevel = m_levels.end();
    bool m_hasCurLevel = false;
    CLevel* m_previousLevel = nullptr;
    std::string m_levelToDelete;
    std::unique_ptr<CSaveManager> m_saveManager;
};
