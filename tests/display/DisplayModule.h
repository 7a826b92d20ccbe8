#pragma once

// The display module started once per test program: a windowed 64 x 48 device in
// x8r8g8b8 with d24s8 depth, whose factories the tests' resources are made with.

#include "display/Display.h"
#include "display/PixelFormat.h"

inline void StartDisplayModule()
{
    static const bool started = [] {
        CDisplayMode mode;
        mode.width = 64;
        mode.height = 48;
        mode.verticalSync = 0;
        mode.displayFormat = PF_X8R8G8B8;
        mode.depthFormat = PF_D24S8;
        CDisplay::Initialize(mode);
        return true;
    }();
    (void)started;
}
