#pragma once

// The mouse as the widgets read it in their updates: the position in screen fractions and
// the left button from the core's flags, which the game's begin-frame hook sets once a frame.

#include "core/Core.h"
#include "display/input/Input.h"

struct CWidgetMouse {
    float x = 0.0f;
    float y = 0.0f;
    // The current left flag, and whether the previous frame's was clear.
    bool held = false;
    bool newPress = false;

    static CWidgetMouse Read(CCore& core)
    {
        CWidgetMouse mouse;
        mouse.x = static_cast<float>(g_mouse.x) / static_cast<float>(core.GetScreenWidth());
        mouse.y = static_cast<float>(g_mouse.y) / static_cast<float>(core.GetScreenHeight());
        mouse.held = core.GetMouseButtons().left;
        mouse.newPress = mouse.held && !core.GetPreviousMouseButtons().left;
        return mouse;
    }

    // A widget that takes the click clears the core's three current flags, so that no later
    // item of the frame sees it.
    static void TakeClick(CCore& core) { core.GetMouseButtons() = CMouseButtons{}; }
};
