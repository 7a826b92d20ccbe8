#pragma once

// The display module over the real window and software device, for suites that go through
// CDisplay: made once in a process, as the core does, with one mode every such suite shares.

#include "display/device/Display.h"
#include "display/device/RenderState.h"
#include "display/surface/ClipRect.h"
#include "display/surface/PixelFormat.h"
#include "foundation/Matrix.h"

// The shared display in its mode, drawing through the display with its immediate buffer and
// the whole target as viewport. Made the first time; reset when an earlier test left it in
// another mode or without its immediate buffer (a core's shut-down takes the buffer along).
inline void InitializeDisplayOnce()
{
    CDisplayMode mode;
    mode.width = 64;
    mode.height = 48;
    mode.displayFormat = PF_X8R8G8B8;
    mode.depthFormat = PF_D24S8;
    if (CDisplay::GetD3DDevice() == nullptr) {
        CDisplay::Initialize(mode);
        return;
    }
    const CDisplayMode& current = CDisplay::GetMode();
    const bool sameMode = current.flags == mode.flags && current.width == mode.width && current.height == mode.height &&
                          current.displayFormat == mode.displayFormat && current.depthFormat == mode.depthFormat;
    if (!sameMode || CRenderState::GetDefaultImmediateBuffer() == nullptr)
        CDisplay::Reset(mode);
    CRenderState::SetDrawHandler(CDisplay::Draw);
    CRenderState::SetViewport(CClipRect{0, 0, LONG(mode.width) - 1, LONG(mode.height) - 1});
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
