#pragma once

// Device contexts over pixels that another layer owns: the Direct3D layer hands one out for
// GetDC on a 32-bit or 16-bit surface, and GDI text output then draws straight into those
// pixels.

#include "platform/win32/Types.h"

#include <cstdint>

// The layouts of the pixels a context draws into; the bits that hold no colour (the top byte,
// the x bit) are left as they are.
enum class GdiSurfacePixels : std::uint8_t {
    Xrgb8888, // 32-bit words 0x00RRGGBB
    Rgb565,   // 16-bit words, red in the top five bits
    Xrgb1555, // 16-bit words 0x0RRRRRGGGGGBBBBB
};

// Creates a device context that draws into width x height pixels of the given layout starting
// at bits, rows pitchBytes apart; null when a row cannot hold width pixels. The pixels stay the
// caller's; they must outlive the context.
HDC GdiCreateSurfaceDC(void* bits, int pitchBytes, int width, int height,
                       GdiSurfacePixels pixels = GdiSurfacePixels::Xrgb8888);

// Deletes a context made by GdiCreateSurfaceDC; the fonts selected into it stay alive.
void GdiDeleteSurfaceDC(HDC dc);
