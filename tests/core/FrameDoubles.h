#pragma once

// A game's core whose per-frame steps note their calls and can end the frame, and a fixture
// that creates the core over the headless display with a clock the test advances; its video
// item slot makes the recording video item of tests/support.

#include "InterfaceDoubles.h"
#include "core/FrameInput.h"
#include "LevelFileFolder.h"

#include "core/CoreServices.h"
#include "display/device/Display.h"
#include "display/input/Input.h"
#include "levelpack/LevelWriter.h"
#include "platform/d3d9/SoftDevice.h"
#include "support/VideoItemDouble.h"

#include <stdexcept>
#include <string>
#include <vector>

// The core's clock, in seconds, which the tests move on.
inline double g_frameClock = 0;
inline double FrameClock() { return g_frameClock; }

class FrameCore : public TransitionCore {
public:
    using TransitionCore::TransitionCore;

    std::uint32_t UpdateVideo() override
    {
        return Run("UpdateVideo", [&] { return CCore::UpdateVideo(); });
    }
    std::uint32_t MainLoop() override
    {
        return Run("MainLoop", [&] { return CCore::MainLoop(); });
    }
    std::uint32_t UpdateViewSequence() override
    {
        return Run("UpdateViewSequence", [&] { return CCore::UpdateViewSequence(); });
    }
    std::uint32_t UpdateFrame() override
    {
        return Run("UpdateFrame", [&] { return CCore::UpdateFrame(); });
    }
    std::uint32_t UpdateModule() override
    {
        return Run("UpdateModule", [&] { return CCore::UpdateModule(); });
    }
    std::uint32_t UpdateScreen() override
    {
        return Run("UpdateScreen", [&] { return CCore::UpdateScreen(); });
    }
    std::uint32_t UpdateWorld() override
    {
        return Run("UpdateWorld", [&] { return CCore::UpdateWorld(); });
    }
    std::uint32_t DrawCursor() override
    {
        return Run("DrawCursor", [&] { return CCore::DrawCursor(); });
    }
    std::uint32_t DrawFps(CTimer& timer) override
    {
        return Run("DrawFps", [&] { return CCore::DrawFps(timer); });
    }
    std::uint32_t UpdateTransition() override
    {
        return Run("UpdateTransition", [&] { return CCore::UpdateTransition(); });
    }
    std::uint32_t Render() override
    {
        return Run("Render", [&] { return CCore::Render(); });
    }
    std::uint32_t EndTransition() override
    {
        return Run("EndTransition", [&] { return CCore::EndTransition(); });
    }

    void OnEndFrame(bool complete) override
    {
        Note(complete ? "OnEndFrame 1" : "OnEndFrame 0");
        CCore::OnEndFrame(complete);
    }
    // The game's begin-frame hook: this frame's buttons, and the previous frame's.
    void OnBeginFrame() override
    {
        Note("OnBeginFrame");
        GetPreviousMouseButtons() = GetMouseButtons();
        GetMouseButtons() =
            CMouseButtons{(g_mouse.buttons & MouseButtonLeft) != 0, (g_mouse.buttons & MouseButtonRight) != 0,
                          (g_mouse.buttons & MouseButtonMiddle) != 0};
    }
    void OnPreDrawWorld() override { Note("OnPreDrawWorld"); }
    void OnPostDrawWorld() override { Note("OnPostDrawWorld"); }
    void OnPreDrawInterface() override { Note("OnPreDrawInterface"); }
    void OnPostDrawInterface() override
    {
        Note("OnPostDrawInterface");
        if (postDrawInterface)
            postDrawInterface();
    }
    void OnPlayVideo() override { Note("OnPlayVideo"); }
    void OnStopVideo() override { Note("OnStopVideo"); }
    bool IsVideoSkipRequested(const char* name, bool flag) override
    {
        Note(std::string("IsVideoSkipRequested ") + name + (flag ? " 1" : " 0"));
        return skipVideo;
    }
    // Every delivered action notification.
    void SetCursor(std::uint32_t handle, const char* name, const char* action, std::uint32_t valueA,
                   std::uint32_t valueB) override
    {
        (void)handle;
        Note(std::string("Action ") + name + " " + action + " " + std::to_string(valueA) + " " +
             std::to_string(valueB));
        CCore::SetCursor(handle, name, action, valueA, valueB);
    }

    bool IsDeveloperMode() const override { return developerMode; }

    void Note(const std::string& call)
    {
        if (record)
            g_calls.push_back(call);
    }

    // The step of this name answers 1 without running.
    std::string endAt;
    // The step of this name throws.
    std::string throwAt;
    bool skipVideo = false;
    bool record = true;
    bool developerMode = true;
    // Run as the game's draw hook after the interface.
    void (*postDrawInterface)() = nullptr;

private:
    template <typename Base>
    std::uint32_t Run(const char* name, Base base)
    {
        Note(name);
        if (throwAt == name)
            throw std::runtime_error(name);
        return endAt == name ? CCore::EndFrame : base();
    }
};

inline void RecordSaveWarpState() { g_calls.push_back("SaveWarpState"); }
inline void RecordRestaureWarpState() { g_calls.push_back("RestaureWarpState"); }
inline void RecordRestaureOrientation() { g_calls.push_back("RestaureOrientation"); }
inline void RecordCenteredView(bool on) { g_calls.push_back(on ? "CenteredView 1" : "CenteredView 0"); }

inline CallLog& DeviceLog() { return AsSoftDevice(CDisplay::GetD3DDevice())->Log(); }

// The device calls of the frame methods, in order.
inline std::vector<std::string> FrameCalls()
{
    std::vector<std::string> calls;
    for (const D3D9Call& call : DeviceLog().Calls())
        if (call.method == "BeginScene" || call.method == "EndScene" || call.method == "Present")
            calls.push_back(call.method);
    DeviceLog().Clear();
    return calls;
}

// A created frame core over the headless display, its script host running the global
// script, every service slot filled with the recording doubles, the clock at 1 s and moving
// 20 ms a frame.
class FrameFolder : public CoreFolder {
public:
    FrameFolder()
    {
        FillServiceSlots();
        g_video = VideoSwitches{};
        g_video.calls = &g_calls;
        g_video.opens = ReadThroughCore;
        g_frameClock = 1.0;
        m_previousClock = CCore::SetClockFunction(FrameClock);
        CCoreServices& services = CCoreServices::Get();
        services.newVideoItem = NewRecording<RecordingVideoItem, CVideoItemBase>;
        services.saveWarpState = RecordSaveWarpState;
        services.restaureWarpState = RecordRestaureWarpState;
        services.restaureOrientation = RecordRestaureOrientation;
        services.setWarpCenteredView = RecordCenteredView;
        services.enableZoneNotify = RecordZoneNotify;
        services.enableSpwNotify = RecordSpwNotify;
        g_mouse = MouseBlock{};
        CFrameInput::Get().Sample();
        frameCore = new FrameCore(ProgramFolder());
        core = frameCore;
        CCore::SetInstance(frameCore);
    }
    ~FrameFolder()
    {
        DeviceLog().SetRecording(false);
        DeviceLog().Clear();
        CCore::SetClockFunction(m_previousClock);
        g_mouse = MouseBlock{};
        CFrameInput::Get().Sample();
    }

    // Creates the core and starts the device's call log; the calls so far are dropped. The
    // scene scripts "Scp\\Room.scp" and "Scp\\Hall.scp" record through the Lua function Record.
    bool CreateFrameCore()
    {
        RegisterFileFake();
        Store("Scp\\Room.scp", SceneRecordingScript("ROOM"));
        Store("Scp\\Hall.scp", SceneRecordingScript("HALL"));
        FakeItem::noteUpdates = false;
        if (!Create())
            return false;
        lua_State* state = frameCore->GetScriptManager().GetLuaState();
        lua_pushcfunction(state, RecordFromLua);
        lua_setglobal(state, "Record");
        DeviceLog().Clear();
        DeviceLog().SetRecording(true);
        g_calls.clear();
        return true;
    }

    // One frame, the clock 20 ms on.
    void Frame()
    {
        g_frameClock += 0.02;
        frameCore->Step();
    }

    // The calls since the last call, and a fresh list.
    static std::vector<std::string> TakeCalls()
    {
        std::vector<std::string> taken;
        taken.swap(g_calls);
        return taken;
    }

    // A file where developer mode finds it by its engine name.
    void Store(std::string name, const std::string& bytes) const
    {
        for (char& c : name)
            if (c == '\\')
                c = '/';
        root.Write("Datas/CMN/CMN/" + name, bytes);
    }

    // Writes the level file and queues its load and the selection of its first decor and
    // scene, which the next frames serve and apply.
    void PostLevel(const char* file, const LevelPack::Level& level)
    {
        const std::vector<std::uint8_t> bytes = LevelPack::WriteLevel(level);
        Store(file, std::string(bytes.begin(), bytes.end()));
        frameCore->PostLoadLevel(file);
        frameCore->PostSetCurLevel(level.name.c_str(), level.decors[0].name.c_str(),
                                   level.decors[0].scenes[0].name.c_str(), "");
    }
    // Level "Manor": decor "Hall" with the fixed-view scene "Door" running "Scp\\Room.scp" and
    // the panorama "Stairs"; decor "Attic" with the panorama "Roof".
    static LevelPack::Level Manor()
    {
        return {"Manor",
                {{"Hall",
                  {{CScene::TypeFixedView, "Door", "Scp\\Room.scp", 1.0f, {FileFake("Lamp")}, {}},
                   {CScene::TypeWarp, "Stairs", "Scp\\Hall.scp", 1.0f, {}, {}}},
                  {},
                  "Hall.db"},
                 {"Attic", {{CScene::TypeWarp, "Roof", "Scp\\Hall.scp", 1.0f, {}, {}}}, {}, "Attic.db"}}};
    }
    // Loads and selects the manor, frames on until the scene change is applied.
    void EnterManor()
    {
        PostLevel("Lvl\\manor.lvl", Manor());
        Frame();
        Frame();
        TakeCalls();
        FrameCalls();
    }

    FrameCore* frameCore = nullptr;

private:
    CCore::ClockFunction m_previousClock = nullptr;
};
