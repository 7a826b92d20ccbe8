#pragma once

// The engine core: one object, reached through CCore::GetInstance, that holds the
// configuration read from "config.ini", starts every manager in a fixed order, owns them and
// shuts them down in order. The libraries below read it through their links, which it
// implements and installs.

#include "core/CoreCommand.h"
#include "core/CoreCreateInfo.h"
#include "core/CursorState.h"
#include "core/FrameInput.h"
#include "core/InputRecorder.h"
#include "core/NamedSurface.h"
#include "core/RetiredObjects.h"
#include "core/database/DataBase.h"
#include "core/dialogue/DialogManager.h"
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
#include "foundation/Task.h"
#include "platform/win32/Window.h"
#include "script/ScriptLink.h"
#include "script/ScriptManager.h"
#include "sound/SoundLink.h"
#include "world3d/3DWorld.h"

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
class CVideoItemBase;
class CSoundManagerEx;
class IFader;
struct CClipRect;

// One entry of the cursor table: the cursor's sprite widget, which the table does not own,
// and the sprite file it was loaded from.
struct CCursorEntry {
    CSprItemBase* item = nullptr;
    std::string file;
};

class CCore : public CCoreLink, public CDisplayLink, public CScriptLink, public CSoundLink {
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
    // The installed core, or null: for callers that work without one and must not make it.
    static CCore* GetInstalled() { return s_instance; }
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
    // Writes the four graphics options of "config.ini" (bUseHardware, bUse32BitsSprites,
    // bUse32BitsScreen, bScreenResolution) as decimal texts, then queues a display reset that
    // applies them.
    void GfxEngineUpdate(std::int32_t hardware, std::int32_t sprites32, std::int32_t screen32, std::int32_t resolution);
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
    // The window's activation handler: a display that went inactive gets a reset queued,
    // unless the script host has a debugger link.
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
    // Writes through a temporary file renamed into place; false when the profile layer
    // refuses (a text holding CR or LF), the file staying as it was.
    bool SetSectionMemoVar(const char* section, const char* key, const char* value) const;
    bool GetMemoVar(const char* key, std::string& value) const;
    bool SetMemoVar(const char* key, const char* value) const;

    //-- Core items: widgets that belong to the core rather than to a scene; owned
    // Appends an item the caller has created and set up; false for one already listed.
    bool CreateItem(CItem* item);
    // Removes the item when it is in the list and deletes it once every holder the core and
    // its interfaces keep has let go (cursor entries, the cursor item, the interfaces' lists
    // and drags); false otherwise. Destroyed from a script's handler, it is retired.
    bool DestroyItem(CItem* item);
    // The same for the first item of exactly that name; false when none has it.
    bool DestroyItemByName(const char* name);
    // The first item of that name in any capitals, else null.
    CItem* FindCoreItem(const char* name) const;
    // The core's item of that name; scene items come with the levels.
    CItem* FindItem(const char* name) const;
    // Release and Refresh of every item around a display reset.
    virtual void ReleaseItems();
    virtual void RefreshItems();
    const std::vector<std::unique_ptr<CItem>>& GetCoreItems() const { return m_items; }

    //-- Objects that a script or a callback ends while a caller holds them (modules, the
    // interfaces' areas, the message box, items): held around the calls into scripts
    CRetiredObjects& GetRetiredObjects() { return m_retired; }
    // Retires object with the installed core (leaving the pointer null), or deletes it at once
    // when there is no core.
    template <typename T>
    static void Retire(std::unique_ptr<T>& object)
    {
        if (!object)
            return;
        if (CCore* core = GetInstance()) {
            core->m_retired.Retire(std::move(object));
            return;
        }
        object.reset();
    }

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
    // The full-screen picture drawn over the world, in place of any earlier one; false, with
    // its line, when the widget cannot be made or created (a widget that failed its Create stays
    // the mask until DestroyMask).
    bool CreateMask(const char* file);
    void DestroyMask();
    CTgaItemBase* GetMask() const { return m_mask.get(); }

    //-- The print manager and the menu screen
    bool BuildPrintManager();
    void DestroyPrintManager();
    CPrintManagerBase* GetPrintManager() const { return m_printManager.get(); }
    // Stops every registered bank's sounds, then makes and creates the menu screen once
    // after start-up; showing it is another matter.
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
    // The entry shown while the wait cursor is on (WaitCursor unless the game says otherwise).
    void SetWaitCursorIndex(int index) { m_waitCursor = index; }
    int GetWaitCursorIndex() const { return m_waitCursor; }
    // Sprite characters show their own cursor kind even while an object is held.
    void SetSpriteItemCursor(bool on) { m_spriteItemCursor = on; }
    bool IsSpriteItemCursor() const { return m_spriteItemCursor; }
    // Puts the mouse at the centre of the screen.
    void CenterMouse();
    int GetCurCursor() const { return m_curCursor; }
    bool IsCursorReleased() const { return m_cursorReleased; }
    bool IsCursorReShown() const { return m_cursorReShown; }
    void ClearCursorReShown() { m_cursorReShown = false; }
    // The buttons of this frame and of the previous one, which the game's begin-frame hook
    // sets once a frame; a widget that takes a click clears this frame's. They live in the
    // frame's input record.
    CMouseButtons& GetMouseButtons() { return CFrameInput::Get().GetButtons(); }
    CMouseButtons& GetPreviousMouseButtons() { return CFrameInput::Get().GetPreviousButtons(); }

    //-- Game time
    // Where the game clock reads seconds; by default the process clock. Returns the previous.
    using ClockFunction = double (*)();
    static ClockFunction SetClockFunction(ClockFunction function);
    // Milliseconds of game time: it stands still while the application is inactive.
    std::uint32_t GetGameTime() const;
    // The same game time in whole seconds.
    std::uint32_t GetGameSeconds() const;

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
    // The folder of "config.ini" and "report.log", with its separator.
    const std::string& GetProgramFolder() const { return m_programFolder; }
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
    // Hold the retired objects across the host's calls into Lua.
    void OnLuaCallBegin() override { m_retired.Enter(); }
    void OnLuaCallEnd() override { m_retired.Leave(); }
    // The developer keys' recorder, made at start-up; null before and after.
    CInputRecorder* GetInputRecorder() const { return m_recorder.get(); }
    // The 3D world, made at start-up right after the recorder; null before and after.
    virtual C3DWorld* Get3DWorld() const { return m_world.get(); }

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
    // The cursor entry shown while the menu-cursor mode is on, in place of the current cursor;
    // a page that is built sets it.
    int GetMenuCursor() const { return m_menuCursor; }
    void SetMenuCursor(int index) { m_menuCursor = index; }
    bool IsMenuCursorMode() const { return m_menuCursorMode; }
    void SetMenuCursorMode(bool on) { m_menuCursorMode = on; }
    bool IsWaitCursor() const { return m_waitCursorOn; }
    bool IsWorldUnloaded() const { return m_worldUnloaded; }
    void SetWorldUnloaded(bool unloaded) { m_worldUnloaded = unloaded; }

    //-- The level table, which owns the levels, and the selection of level, decor, scene and view
    // Reads a level file into the table in place of a level of the same name; selects nothing.
    bool LoadLevel(const char* file);
    bool SetCurLevel(const char* name);
    bool SetCurDecor(const char* name);
    bool SetCurScene(const char* name);
    // Starts transition 20 first unless smooth; the level turns the view smoothly or at once.
    bool SetCameraView(const char* camera, bool smooth);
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
    // The decor, its short cut and the scene that were current when the last selection of a
    // level was served ("" where none was, and before any).
    const std::string& GetLastDecorName() const { return m_lastDecorName; }
    const std::string& GetLastDecorShortCut() const { return m_lastDecorShortCut; }
    const std::string& GetLastSceneName() const { return m_lastSceneName; }
    // Null, without a line, when there is none.
    CScene* GetCurScenePtr() const;
    CDecor* GetCurDecorPtr() const;

    // Appends a record as it stands.
    void PostCommand(CCoreCommand command) { m_commands.push_back(std::move(command)); }

    //-- One frame, the frame task's tick: nothing unless the core is created and both the
    // display and the window are active
    void Step();
    // The per-frame steps, in the order the frame runs them; EndFrame ends the frame early: it
    // is then ended unpresented.
    static constexpr std::uint32_t EndFrame = 1;
    virtual std::uint32_t UpdateVideo();
    virtual std::uint32_t MainLoop();
    virtual std::uint32_t UpdateModule();
    virtual std::uint32_t UpdateScreen();
    virtual std::uint32_t UpdateWorld();
    virtual std::uint32_t DrawCursor();
    // timer: the frame timer, whose elapsed time is this frame's so far.
    virtual std::uint32_t DrawFps(CTimer& timer);
    virtual std::uint32_t UpdateTransition();
    // Presents the frame unless frames are to be skipped.
    virtual std::uint32_t Render();
    virtual std::uint32_t EndTransition();
    virtual std::uint32_t UpdateViewSequence();
    // The message box, then the module, the menu screen or the world.
    virtual std::uint32_t UpdateFrame();
    // complete: whether the frame ran to its end. Passed on to the current interface.
    virtual void OnEndFrame(bool complete);
    virtual void OnBeginFrame() {}
    virtual void OnPostDrawWorld() {}
    virtual void OnPreDrawWorld() {}
    virtual void OnPostDrawInterface() {}
    virtual void OnPreDrawInterface() {}
    // Presents at once, outside the frame. Returns true.
    bool ForceRender();
    CTask& GetFrameTask() { return m_frameTask; }
    // While set, frames keep the queue, the video, the pending changes, the view sequence and
    // the module, menu-screen and world updates waiting (a data volume is being asked for).
    bool IsPaused() const { return m_paused; }
    void SetPaused(bool paused) { m_paused = paused; }
    // While set, the script notifications wait.
    bool IsVolumeRequestRunning() const { return m_volumeRequestRunning; }
    void SetVolumeRequestRunning(bool running) { m_volumeRequestRunning = running; }
    float GetFramesPerSecond() const { return m_framesPerSecond; }
    // Frames drawn but not presented, counted down by Render.
    void SkipFlips(std::uint32_t count) { m_framesToSkip = count; }
    std::uint32_t GetFramesToSkip() const { return m_framesToSkip; }
    // Game time in milliseconds as the last frame step read it.
    std::uint32_t GetFrameGameTime() const { return m_frameGameTime; }

    //-- Videos: played from the queue, one at a time; while one plays a frame serves the
    // queue, then draws and presents the video and ends
    // Queues the play-video record; -1 as width or height stands for the screen's. Returns true.
    bool StartVideo(const char* name, int x, int y, int width, int height, const char* subtitle);
    void PostStopVideo();
    // Asked on every frame of a video; true stops it. The game's class reads the keyboard.
    virtual bool IsVideoSkipRequested(const char* name, bool flag)
    {
        (void)name;
        (void)flag;
        return false;
    }
    virtual void OnPlayVideo() {}
    virtual void OnStopVideo() {}
    CVideoItemBase* GetVideoItem() const { return m_videoItem.get(); }
    bool IsVideoPlaying() const { return m_videoPlaying; }
    // The upper-cased name of the video last played.
    const std::string& GetVideoName() const { return m_videoName; }
    // The current decor's sounds keep being served while a video plays.
    void SetAmbianceDuringVideo(bool on) { m_ambianceDuringVideo = on; }
    bool IsAmbianceDuringVideo() const { return m_ambianceDuringVideo; }
    // Handed to each new video item that shows subtitles.
    void SetSubTitleBaseTime(float time) { m_subTitleBaseTime = time; }
    float GetSubTitleBaseTime() const { return m_subTitleBaseTime; }

    //-- The pending scene change's orientation: the next change takes the camera that
    // RestaureOrientation sets up, in place of its camera view
    void SetRestoreOrientation(bool restore) { m_restoreOrientation = restore; }
    bool IsRestoreOrientation() const { return m_restoreOrientation; }

    //-- The view sequence of a navigation zone: the scene turns to the view, the scene change
    // is requested, then the video plays; one state a frame
    void StartViewSequence(const char* decor, const char* scene, const char* camera, const char* video,
                           const char* view);
    bool IsViewSequenceRunning() const { return m_viewSequence.running; }
    std::uint32_t GetViewSequenceState() const { return m_viewSequence.state; }

    //-- The cursor as drawn: its place in screen fractions and the item it carries
    // x and y: screen fractions added to the cursor's place.
    void SetCursorItem(CItem* item, float x, float y);
    std::uint32_t ClearCursorItem();
    CItem* GetCursorItem() const { return m_cursorItem; }
    float GetCursorX() const { return m_cursorX; }
    float GetCursorY() const { return m_cursorY; }
    // The cursor is painted over the item it carries rather than under it.
    void SetCursorAboveItem(bool above) { m_cursorAboveItem = above; }
    bool IsCursorAboveItem() const { return m_cursorAboveItem; }
    // The cursor's frame is kept on the screen.
    void SetClampCursor(bool clamp) { m_clampCursor = clamp; }
    bool IsClampCursor() const { return m_clampCursor; }
    // Set by zones and sprite characters under the mouse; the cursor drawing clears it.
    void SetOverHotSpot(bool over) { m_overHotSpot = over; }
    bool IsOverHotSpot() const { return m_overHotSpot; }

    //-- Sound banks: the core's own, and the registry of every owner's, which it does not own
    // Registering twice keeps one entry. Returns true.
    bool RegisterSoundManager(CSoundManagerEx* bank);
    // False, after its line, for a bank that is not registered.
    bool UnRegisterSoundManager(CSoundManagerEx* bank);
    bool IsSoundManagerRegistered(CSoundManagerEx* bank) const { return m_soundBanks.contains(bank); }
    std::size_t GetSoundManagerCount() const { return m_soundBanks.size(); }
    // The category volume (0 to 100) for every registered bank.
    void SetVolumeSfx(float volume);
    void SetVolumeVoice(float volume);
    void SetVolumeAmbient(float volume);
    void SetVolumeSfx3d(float volume);
    // Stops every sound of every registered bank. Returns true.
    bool StopAllSoundManagers();
    // The bank the sound script functions drive; null before Create.
    CSoundManagerEx* GetSoundBank() const { return m_soundBank.get(); }
    // The sound link; GetMemoVar above answers it too.
    std::uint32_t GetCurInterfaceScript() const override;
    CTransform* GetSceneCameraTransform() override;
    Sound3DParams* FindSpwEntity(const char* item, const char* entity) override;
    void SoundNotifyScript(std::uint32_t handle, const char* name, bool flagA, bool flagB, std::uint8_t value) override;
    // "soundtrace.txt" beside "report.log".
    std::string GetSoundTracePath() const override;

    //-- Text commands, dialogues and the encyclopedia
    // The core's vocabulary of script commands: "ClearScreen" and the words that drive the
    // dialogue manager. The word is compared in any capitals; the arguments are read by the
    // word's own fields. Returns "1" done, "0" refused or malformed, a name, a decimal text
    // (valid until the next call) or null for a word outside the vocabulary and for every
    // dialogue word while there is no dialogue manager.
    virtual const char* OnCommand(const char* command, const char* arguments);
    // Takes ownership of the game's dialogue manager, deleting any earlier one.
    void SetDialogManager(CDialogManager* manager) { m_dialogManager.reset(manager); }
    CDialogManager* GetDialogManager() const { return m_dialogManager.get(); }
    CDataBase& GetDataBase() { return m_dataBase; }

    //-- Data volumes, numbered 1 to 3
    // The game's message asking for the volume; the core's own is empty.
    virtual std::string GetVolumeRequestText(std::uint32_t volume)
    {
        (void)volume;
        return "";
    }
    // The caption of the box shown before the window exists; the core's own is empty.
    virtual std::string GetVolumeRequestTitle() { return ""; }
    // The drive (0 for A:) that holds the volume now; 0 when it is not found (the game looks
    // from C: on). The core's own finds nothing.
    virtual std::uint8_t FindVolumeDrive(std::uint32_t volume)
    {
        (void)volume;
        return 0;
    }
    // The file manager's request for data volume volumeIndex + 1 (core is the CCore): true
    // once the drive is handed over, false when refused (developer mode, or Cancel, which
    // ends the program).
    static bool OnVolumeRequest(std::uint8_t volumeIndex, void* core);
    // The volume a request waits for, or a nested request asked for last; 0 before any.
    std::uint32_t GetAwaitedVolume() const { return m_awaitedVolume; }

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
    double GameClockSeconds() const;
    static void InstallLinks(CCore* core);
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
    // Core items and the names scenes leave out.
    std::vector<std::unique_ptr<CItem>> m_items;
    // Clears every holder of the core and its interfaces that keeps item.
    void ForgetItem(const CItem* item);
    void RetireItem(std::vector<std::unique_ptr<CItem>>::iterator listed);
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
    // False when the record ends the serving pass.
    bool ServeCommand(std::size_t index);
    void KeepModuleAfterFailedLoad(std::size_t index, const std::string& file);
    // A record's text, "" past its list.
    const char* Argument(std::size_t index, std::size_t argument) const;
    void SelectLevel(std::size_t index);
    void DestroyLevel(std::size_t index);
    void RestoreModuleView(const CScriptObject* module);
    void DeleteCurModule();
    // Queues the frame task, whose tick is Step, behind the window task.
    void StartFrameTask();
    // The frame's steps from the queue to the transition; false when one ended the frame.
    bool RunFrameSteps();
    bool MeasureFrameRate();
    // Reads the game time in milliseconds and keeps it as the frame's.
    std::uint32_t ReadFrameTime();
    bool IsChangePending() const { return m_pendingScene.pending || m_pendingCamera.pending; }
    void DrawInterface();
    void SaveWarpState();
    void ApplyPendingCamera();
    void PlaceWarpCamera();
    // The play-video record; false when it made a video, which ends the serving pass.
    bool PlayVideo(std::size_t index);
    void StopVideo();
    // Stops the video item, tells its script "End" and deletes it.
    void DeleteVideoItem();
    void EndViewSequence();
    CSprItemBase* CursorSprite(int index) const;
    void ClampCursor(CSprItemBase* sprite, float& x, float& y);
    void PaintCursor(CSprItemBase* sprite, bool allowed, float x, float y);

    std::uint32_t m_servingPosition = 0;
    CPendingScene m_pendingScene;
    CPendingCamera m_pendingCamera;
    std::unique_ptr<CScriptObject> m_curModule;
    std::vector<CWaitingModule> m_moduleStack;
    std::map<const CScriptObject*, bool> m_moduleViewFlags;
    bool m_moduleRunning = false;
    bool m_modulePaused = false;
    bool m_menuScreenMode = false;
    bool m_menuCursorMode = false;
    int m_menuCursor = static_cast<int>(WaitCursor);
    bool m_worldUnloaded = false;
    std::map<std::string, std::unique_ptr<CLevel>> m_levels;
    std::map<std::string, std::unique_ptr<CLevel>>::iterator m_curLevel = m_levels.end();
    bool m_hasCurLevel = false;
    CLevel* m_previousLevel = nullptr;
    std::string m_lastDecorName;
    std::string m_lastDecorShortCut;
    std::string m_lastSceneName;
    std::string m_levelToDelete;
    // The frame.
    CTask m_frameTask;
    CTimer m_frameTimer;
    float m_framesPerSecond = 60.0f;
    std::uint32_t m_framesToSkip = 0;
    bool m_paused = false;
    bool m_volumeRequestRunning = false;
    std::uint32_t m_frameGameTime = 0;
    // The video.
    std::unique_ptr<CVideoItemBase> m_videoItem;
    std::string m_videoName;
    bool m_videoPlaying = false;
    bool m_menuMusicPaused = false;
    bool m_ambianceDuringVideo = true;
    float m_subTitleBaseTime = 100.0f;
    bool m_restoreOrientation = false;
    // The view sequence.
    struct CViewSequence {
        bool running = false;
        std::uint32_t state = 0;
        std::string video;
        std::string view;
        std::string decor;
        std::string scene;
        std::string camera;
    };
    CViewSequence m_viewSequence;
    // The cursor as drawn.
    float m_cursorX = 0;
    float m_cursorY = 0;
    CItem* m_cursorItem = nullptr;
    float m_cursorItemX = 0;
    float m_cursorItemY = 0;
    bool m_cursorAboveItem = false;
    bool m_clampCursor = true;
    bool m_spriteItemCursor = false;
    bool m_overHotSpot = false;
    // The current cursor's sprite as the previous frame drew it.
    CSprItemBase* m_drawnCursor = nullptr;
    // Dialogues, the text commands' decimal result and the encyclopedia.
    std::unique_ptr<CDialogManager> m_dialogManager;
    std::string m_commandResult;
    CDataBase m_dataBase;
    std::unique_ptr<CInputRecorder> m_recorder;
    std::unique_ptr<C3DWorld> m_world;
    // In developer mode while "alt" is down: "f10" starts a recording, "f12" plays
    // "scp/sequence.rec", "f11" writes the recording into the data folder, in that order.
    void ServeRecorderKeys();
    // Asks for volume v until it is found; true once its drive is handed to the file manager.
    bool RequestVolume(std::uint32_t volume);
    // The system box before the window exists: the drive found after an OK, 0 for Cancel.
    std::uint8_t AskWithSystemBox(std::uint32_t volume);
    // The engine's box while whole frames run paused: the drive of the volume once it is in.
    std::uint8_t WaitWithEngineBox(std::uint32_t volume);
    // Set while a request is served, so that the file accesses of the frames run meanwhile
    // do not ask again; left set by a Cancel that ends the program.
    static bool s_volumeRequestInProgress;
    std::uint32_t m_awaitedVolume = 0;
    std::int32_t m_foundVolume = 0;
    std::unique_ptr<CSaveManager> m_saveManager;
    // Sound banks.
    bool CreateSoundBank();
    void DestroySoundBank();
    std::unique_ptr<CSoundManagerEx> m_soundBank;
    std::map<CSoundManagerEx*, std::uint32_t> m_soundBanks;
    // Emptied by Destroy; declared last, so that anything left goes before the other members.
    CRetiredObjects m_retired;
};
