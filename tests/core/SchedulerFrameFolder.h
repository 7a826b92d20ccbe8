#pragma once

#include "FrameDoubles.h"

#include "display/device/Direct3DWindow.h"
#include "foundation/Task.h"
#include "platform/win32/Messages.h"

#include <SDL.h>

#include <string>
#include <vector>

inline double g_schedulerClock = 0;
inline double SchedulerClock() { return g_schedulerClock; }

// Frames as the program runs them: scheduler passes in which the window task reads the input
// fed as SDL events, then the frame task runs a frame.
class SchedulerFrameFolder : public FrameFolder {
public:
    SchedulerFrameFolder()
    {
        m_previousSource = TaskScheduler::SetTimeSource(SchedulerClock);
        g_schedulerClock = TaskScheduler::GetTime();
    }
    ~SchedulerFrameFolder()
    {
        // The window's message queue keeps the buttons held for the process's next window.
        if (m_leftDown) {
            SetLeftButton(false);
            MSG message;
            while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
                ;
        }
        TaskScheduler::SetTimeSource(m_previousSource);
    }
    SchedulerFrameFolder(const SchedulerFrameFolder&) = delete;
    SchedulerFrameFolder& operator=(const SchedulerFrameFolder&) = delete;

    // One scheduler pass, the clocks 20 ms on; the calls of its frame.
    std::vector<std::string> Pass()
    {
        g_schedulerClock += 0.02;
        g_frameClock += 0.02;
        TaskScheduler::Update();
        return FrameCalls();
    }

    void Push(SDL_Event event)
    {
        event.window.windowID = SDL_GetWindowID(GetSDLWindow(frameCore->GetWindowHandle()));
        SDL_PushEvent(&event);
    }
    void MoveMouseTo(int x, int y)
    {
        SDL_Event motion{};
        motion.type = SDL_MOUSEMOTION;
        motion.motion.xrel = x - g_mouse.x;
        motion.motion.yrel = y - g_mouse.y;
        Push(motion);
    }
    void SetLeftButton(bool down)
    {
        SDL_Event press{};
        press.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        press.button.button = SDL_BUTTON_LEFT;
        Push(press);
        m_leftDown = down;
    }

private:
    TaskScheduler::TimeSource m_previousSource = nullptr;
    bool m_leftDown = false;
};
