#pragma once

// The fixture of the widgets' main roads: a started core on the test's screen, the program's
// widget registration, the interface's script writing down "name|action|number" for every
// ActionNotify, a game clock the test steps, and frames with the mouse fed through SDL.

#include "MouseFrames.h"
#include "core/FrameInput.h"
#include "WidgetCore.h"

#include "app/WidgetServices.h"
#include "core/CoreServices.h"
#include "core/ui/MsgBox.h"

#include <gtest/gtest.h>

#include <memory>

class MainRoad : public ::testing::Test {
protected:
    explicit MainRoad(Screen screen) : m_screen(screen) {}

    void SetUp() override
    {
        m_previousClock = CCore::SetClockFunction(Clock);
        folder = std::make_unique<WidgetCore>(m_screen);
        ASSERT_TRUE(folder->created) << folder->Log();
        RegisterWidgetServices(CCoreServices::Get());
        folder->core->GetScriptManager().ExecuteString(
            "function INTERFACE.ActionNotify(name, action, object, number)\n"
            "  table.insert(Actions, name .. '|' .. action .. '|' .. number)\nend\n");
    }
    void TearDown() override
    {
        folder->widgetCore->owned.clear();
        CMsgBox::Destroy();
        folder.reset();
        CCore::SetClockFunction(m_previousClock);
        g_mouse = MouseBlock{};
        CFrameInput::Get().Sample();
    }

    // One frame, the game clock that many seconds later.
    void Step(int x, int y, int button, double seconds = 0.02)
    {
        s_seconds += seconds;
        StepWithMouse(*folder->core, x, y, button);
    }

    std::unique_ptr<WidgetCore> folder;

private:
    static double Clock() { return s_seconds; }

    static inline double s_seconds = 100.0;
    Screen m_screen;
    CCore::ClockFunction m_previousClock = nullptr;
};
