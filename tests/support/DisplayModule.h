#pragma once

// The display module over the real window and software device, for suites that go through
// CDisplay: made once in a process, as the core does, with one mode every such suite shares.

#include "display/device/Display.h"
#include "display/surface/PixelFormat.h"
#include "foundation/Matrix.h"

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

// Pixel coordinates straight through the pipeline on that display: with identity world and
// view matrices and the full-target viewport, x and y come back out, y downwards.
inline CMatrix PixelProjection()
{
    CMatrix m;
    m.m[0] = 2.0f / 64;
    m.m[5] = -2.0f / 48;
    m.m[12] = -1.0f;
    m.m[13] = 1.0f;
    return m;
}
