#pragma once

// The frame's input as the widgets read it in their updates: the position in screen fractions
// and the core's left-button flag with its press edge. A widget that takes the click does so
// through the record (CFrameInput::TakeClick), so that no later item of the frame sees it.

#include "core/Core.h"
#include "core/FrameInput.h"

struct CWidgetMouse {
    float x = 0.0f;
    float y = 0.0f;
    // The current left flag, and whether the previous frame's was clear.
    bool held = false;
    bool newPress = false;

    static CWidgetMouse Read(CCore& core)
    {
        CFrameInput& input = CFrameInput::Get();
        CWidgetMouse mouse;
        mouse.x = input.GetFractionX(core.GetScreenWidth());
        mouse.y = input.GetFractionY(core.GetScreenHeight());
        mouse.held = input.GetButtons().left;
        mouse.newPress = input.IsLeftPressed();
        return mouse;
    }
};
