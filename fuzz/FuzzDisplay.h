#pragma once

// The display, made once for a fuzz target's run, for the targets whose builders make vertex
// buffers, index buffers and textures: headless, on the software device, as the tests make it.

#include "display/device/Display.h"
#include "display/surface/PixelFormat.h"

#include <cstdlib>

// A device that cannot be made throws, which ends the run.
inline void InitializeFuzzDisplayOnce()
{
    static const bool made = [] {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        CDisplayMode mode;
        mode.width = 64;
        mode.height = 48;
        mode.displayFormat = PF_X8R8G8B8;
        mode.depthFormat = PF_D24S8;
        CDisplay::Initialize(mode);
        return true;
    }();
    (void)made;
}
