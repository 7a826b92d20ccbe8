// One frame of the engine, the frame task's tick, and the steps that end it: the frame rate,
// the transition, the presentation.

#include "core/Core.h"

#include "core/CoreServices.h"
#include "core/ui/Fader.h"
#include "core/ui/Interface.h"
#include "core/ui/MenuBase.h"
#include "core/world/Decor.h"
#include "display/device/Display.h"
#include "display/surface/Surface.h"
#include "display/surface/SurfaceDraw.h"
#include "sound/SoundManagerEx.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <new>

namespace {

// The transition the closing menu screen starts.
constexpr int MenuClosingTransition = 15;

// The frame-rate overlay: black, then white two pixels up and left of it, on a 1024 by 768
// screen.
constexpr CColor FpsShadow{0xFF000000};
constexpr CColor FpsText{0xFFFFFFFF};
constexpr LONG FpsShadowOffset = 10;
constexpr LONG FpsTextOffset = 8;
constexpr LONG ReferenceWidth = 1024;
constexpr LONG ReferenceHeight = 768;

// Ends the scene when an exception leaves the frame after the scene was begun.
class SceneGuard {
public:
    SceneGuard() : m_exceptions(std::uncaught_exceptions()) {}
    ~SceneGuard()
    {
        // The normal paths of Step call EndScene themselves, so the guard acts only while an
        // exception unwinds. Comparing with the count taken at construction, not with zero, keeps
        // it quiet when Step itself runs inside another unwinding.
        if (std::uncaught_exceptions() > m_exceptions)
            CDisplay::EndScene();
    }
    SceneGuard(const SceneGuard&) = delete;
    SceneGuard& operator=(const SceneGuard&) = delete;

private:
    int m_exceptions;
};

} // namespace

// A frame that stops early is still told to the interface and its scene is still ended, but it
// skips Render, so nothing of it is presented and the last picture stays.
void CCore::Step()
{
    if (!m_created || !CDisplay::IsActive() || !m_windowActive)
        return;
    CDisplay::BeginScene();
    // Built after BeginScene, so an exception thrown by BeginScene itself ends no scene.
    const SceneGuard guard;
    if (!RunFrameSteps()) {
        OnEndFrame(false);
        CDisplay::EndScene();
        return;
    }
    OnEndFrame(true);
    CDisplay::EndScene();
    // Render gives 0 even when it skips the presentation, so EndTransition follows each completed
    // frame.
    if (Render() != EndFrame)
        EndTransition();
}

// Returns false as soon as a step reports EndFrame, and the steps after it are left out. Input is
// sampled first, so commands, recorder keys and cursor work from this frame's state. A pause skips
// commands, video and pending changes, while the interface, the cursor and the transition go on.
bool CCore::RunFrameSteps()
{
    CFrameInput::Get().Sample();
    if (!m_paused) {
        ServeCommands();
        if (m_recorder)
            m_recorder->HoldPlayedButtons();
        OnBeginFrame();
        if (m_viewSequence.running)
            if (CDecor* decor = GetCurDecorPtr())
                decor->UpdateClock();
        if (UpdateVideo() == EndFrame || MainLoop() == EndFrame || UpdateViewSequence() == EndFrame)
            return false;
    }
    ServeRecorderKeys();
    m_cursorState.ClearChanged();
    // The recorder keeps its own clock: the seconds it is given are not used.
    if (m_recorder)
        m_recorder->Update(GetGameTime() / 1000);
    if (m_curInterface && !m_menuScreenMode)
        m_curInterface->Update(ReadFrameTime());
    if (m_dialogManager)
        m_dialogManager->Update(GetGameSeconds());
    if (UpdateFrame() == EndFrame)
        return false;
    // Held back while a volume request or a transition runs; a later frame that gets this far
    // tries again.
    if (!m_volumeRequestRunning && !IsTransitionRunning())
        m_scripts.FlushNotifications();
    // The order here is the painting order: the cursor over the world and interface, the hint over
    // the cursor, the transition over them all.
    if (DrawCursor() == EndFrame)
        return false;
    if (m_curInterface)
        m_curInterface->DrawHint();
    if (!MeasureFrameRate())
        return false;
    return UpdateTransition() != EndFrame;
}

bool CCore::MeasureFrameRate()
{
    // The time runs from the last reset, so frames that ended before this step are counted in.
    // With 0.02 seconds elapsed the rate is 50.
    m_frameTimer.accumulated += Now() - m_frameTimer.start;
    const double seconds = m_frameTimer.offset + m_frameTimer.accumulated;
    // A frame that took no measurable time keeps the last rate.
    if (seconds > 0)
        m_framesPerSecond = static_cast<float>(1.0 / seconds);
    if (DrawFps(m_frameTimer) == EndFrame)
        return false;
    m_frameTimer = CTimer{};
    // Restarted after DrawFps, which keeps the overlay's own drawing time out of the next measure.
    m_frameTimer.start = Now();
    return true;
}

// Each call reads the game time anew, so two steps of one frame can work with different times;
// m_frameGameTime holds the latest reading.
std::uint32_t CCore::ReadFrameTime()
{
    m_frameGameTime = GetGameTime();
    return m_frameGameTime;
}

void CCore::OnEndFrame(bool complete)
{
    if (m_curInterface)
        m_curInterface->OnEndFrame(complete);
}

std::uint32_t CCore::UpdateTransition()
{
    if (!m_transition)
        return 0;
    m_transition->Update(ReadFrameTime());
    // A true from Draw means the transition is over, and it is removed at once.
    if (m_transition->Draw())
        EndTransitionNow();
    return 0;
}

std::uint32_t CCore::Render()
{
    if (m_soundBank)
        m_soundBank->Update(ReadFrameTime());
    // With a count of 2, two calls present nothing and the third presents. The sound bank above is
    // updated in all three.
    if (m_framesToSkip != 0) {
        --m_framesToSkip;
        return 0;
    }
    // A write lock of the back buffer hands the frame's software drawing to the device.
    Tarnwel::CSurfaceLocks locks;
    locks.Lock(GetScreenSurface(), Tarnwel::SurfaceLockWrite);
    locks.Release();
    CDisplay::Present();
    return 0;
}

bool CCore::ForceRender()
{
    // Goes through the same skip count, so true does not promise that a picture was presented.
    Render();
    return true;
}

// Runs after the presentation and leaves m_transition alone, which UpdateTransition ends. It
// removes a closing menu screen, starting the new transition while that screen still exists.
std::uint32_t CCore::EndTransition()
{
    if (m_menuScreen && m_menuScreen->IsClosing()) {
        StartTransition(MenuClosingTransition);
        m_menuScreen->Destroy();
        m_menuScreen.reset();
    }
    // The flag lasts until the end of one completed frame; until then DrawCursor keeps the wait
    // cursor unpainted.
    if (!m_cursorReShown)
        return 0;
    if (!m_curInterface) {
        const CCoreServices& services = CCoreServices::Get();
        if (services.enableSpwNotify)
            services.enableSpwNotify(true);
        if (services.enableZoneNotify)
            services.enableZoneNotify(true);
    }
    m_cursorReShown = false;
    return 0;
}

std::uint32_t CCore::DrawFps(CTimer& timer)
{
    (void)timer;
    Tarnwel::CSurface* screen = GetScreenSurface();
    if (!IsDeveloperMode() || !CFrameInput::Get().IsKeyDown("s") || !screen)
        return 0;
    char text[32];
    std::snprintf(text, sizeof text, "fps %6.2f", static_cast<double>(m_framesPerSecond));
    const LONG width = static_cast<LONG>(m_screenWidth);
    const LONG height = static_cast<LONG>(m_screenHeight);
    Tarnwel::CSurfaceLocks locks;
    locks.Lock(screen, Tarnwel::SurfaceLockWrite | Tarnwel::SurfaceLockViewport);
    // Offsets scale with the screen in whole numbers: at 1920 by 1080 the shadow stands at 18, 14
    // and the text at 15, 11. The shadow goes first so that the text covers it.
    SurfaceDrawText(*screen,
                    POINT{width * FpsShadowOffset / ReferenceWidth, height * FpsShadowOffset / ReferenceHeight}, text,
                    FpsShadow);
    SurfaceDrawText(*screen, POINT{width * FpsTextOffset / ReferenceWidth, height * FpsTextOffset / ReferenceHeight},
                    text, FpsText);
    locks.Release();
    return 0;
}

namespace {

// The frame task's tick: one frame of its core.
class StepCallback final : public CCallback {
public:
    explicit StepCallback(CCore& core) : m_core(core) {}
    std::unique_ptr<CCallback> Clone() const override
    {
        // The copy refers to the same core; if memory runs out the result is null, not an
        // exception.
        return std::unique_ptr<CCallback>(new (std::nothrow) StepCallback(*this));
    }
    int Invoke(void*) override
    {
        m_core.Step();
        return 0;
    }

private:
    // Held by reference, so the core must outlive the task that ticks it.
    CCore& m_core;
};

} // namespace

void CCore::StartFrameTask()
{
    m_frameTask.SetDuration(CTask::Endless);
    m_frameTask.SetPeriod(0);
    m_frameTask.SetTickCallback(StepCallback(*this));
    m_frameTask.Start();
}
