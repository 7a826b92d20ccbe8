#pragma once

// Shows a surface in a window's client area, at its own size from the top-left corner,
// through the window's GDI device context.

#include "display/surface/BitmapSurface.h"
#include "display/surface/Surface.h"

// Any RGB surface: rows of 32 bits go to GDI as they are (the surface's pitch as the
// bitmap's width), others are converted to x8r8g8b8 first, so a 16-bit surface of either
// layout shows its own colours. False, with one line in the log, when the surface has no
// pixels, the window gives no context or GDI refuses the drawing.
bool ShowSurfaceInWindow(HWND window, Tarnwel::CSurface* surface);
// The same with the header the bitmap surface carries.
bool ShowBitmapSurfaceInWindow(HWND window, CBitmapSurface* surface);
