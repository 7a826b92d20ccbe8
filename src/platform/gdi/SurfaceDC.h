#pragma once

// Device contexts over pixels that another layer owns: the Direct3D layer hands one out for
// GetDC on a 32-bit surface, and GDI text output then draws straight into those pixels.

#include "platform/win32/Types.h"

// Creates a device context that draws into width x height 32-bit pixels (0x00RRGGBB words,
// the top byte left as it is) starting at bits, rows pitchBytes apart. The pixels stay the
// caller's; they must outlive the context.
HDC GdiCreateSurfaceDC(void* bits, int pitchBytes, int width, int height);

// Deletes a context made by GdiCreateSurfaceDC; the fonts selected into it stay alive.
void GdiDeleteSurfaceDC(HDC dc);
