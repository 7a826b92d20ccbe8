#pragma once

// The program's frames, headless: each pass mixes 20 ms of the stepped sound output, moves
// the scheduler's clock and the game's on 20 ms together and runs the scheduler once, so the
// window task reads the input fed as SDL events and the frame task runs a frame.

#include "foundation/Task.h"
#include "platform/dsound/SoundOutput.h"
#include "platform/win32/Types.h"
#include "platform/win32/Window.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

class SchedulerPasses {
public:
    static constexpr DWORD SoundRate = 22050;

    // gameSeconds: the clock the game reads, moved on with the scheduler's.
    explicit SchedulerPasses(double& gameSeconds) : m_gameSeconds(gameSeconds)
    {
        // The window task is the process's: its due time stays from the runs before, so the
        // clock only ever moves on.
        const double now = TaskScheduler::GetTime();
        m_source = TaskScheduler::SetTimeSource(Clock);
        s_seconds = std::max(s_seconds, now);
    }
    ~SchedulerPasses() { TaskScheduler::SetTimeSource(m_source); }
    SchedulerPasses(const SchedulerPasses&) = delete;
    SchedulerPasses& operator=(const SchedulerPasses&) = delete;

    // One pass of that many milliseconds; the loudest sample of the sound mixed before it. A
    // movie paces the frame that waits for its next picture by the sound output's clock, which
    // only the passes move: while one plays, a pass must be at least as long as its frames.
    int Pass(DWORD milliseconds = 20)
    {
        // A pass whose length holds no whole number of samples (16 ms) leaves the rest to the
        // next, so that the sound keeps time with the clocks.
        const std::size_t samples = std::size_t(SoundRate) * milliseconds + m_sampleRest;
        const std::size_t frames = samples / 1000;
        m_sampleRest = samples % 1000;
        std::vector<std::int16_t> out(2 * frames);
        DSoundOutput::Step(out.data(), frames);
        s_seconds += milliseconds / 1000.0;
        m_gameSeconds += milliseconds / 1000.0;
        TaskScheduler::Update();
        int peak = 0;
        for (std::int16_t sample : out)
            peak = std::max(peak, std::abs(int(sample)));
        return peak;
    }
    // The event, addressed to the window.
    static void Push(HWND window, SDL_Event event)
    {
        event.window.windowID = SDL_GetWindowID(GetSDLWindow(window));
        SDL_PushEvent(&event);
    }

private:
    static double Clock() { return s_seconds; }
    static inline double s_seconds = 0;

    double& m_gameSeconds;
    TaskScheduler::TimeSource m_source = nullptr;
    // Thousandths of a sample that the passes so far have not mixed.
    std::size_t m_sampleRest = 0;
};
