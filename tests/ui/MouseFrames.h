#pragma once

// Frames of a started core with the mouse fed through SDL: the events go to the core's
// window, the window task reads them into the mouse block, then the core steps one frame.

#include "core/Core.h"
#include "display/device/Direct3DWindow.h"
#include "display/input/Input.h"
#include "platform/win32/Window.h"

#include <SDL.h>

inline void PushToWindow(CCore& core, SDL_Event event)
{
    event.window.windowID = SDL_GetWindowID(GetSDLWindow(core.GetWindowHandle()));
    SDL_PushEvent(&event);
}

// The mouse moved to (x, y) pixels, then a button pressed (positive SDL button) or released
// (negative), or nothing (0); then one frame.
inline void StepWithMouse(CCore& core, int x, int y, int button)
{
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.xrel = x - g_mouse.x;
    motion.motion.yrel = y - g_mouse.y;
    PushToWindow(core, motion);
    if (button != 0) {
        SDL_Event event{};
        event.type = button > 0 ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.button = static_cast<Uint8>(button > 0 ? button : -button);
        PushToWindow(core, event);
    }
    GetDirect3DWindow().Update();
    core.Step();
}
