#pragma once

// The display module over the real window and software device, for suites that go through
// CDisplay: made once in a process, as the core does, with one mode every such suite shares.

#include "display/device/Display.h"
#include "display/surface/PixelFormat.h"

inline void InitializeDisplayOnce()
{
    if (CDisplay::GetD3DDevice() != nullptr)
        return;
    CDisplayMode mode;
    mode.width = 64;
    mode.height = 48;
    mode.displayFormat = PF_X8R8G8B8;
    mode.depthFormat = PF_D24S8;
    CDisplay::Initialize(mode);
}
