#pragma once

// Software drawing into the pixels of a surface: single pixels, filled rectangles, clears,
// clipped lines and outlines, text in the built-in 8 x 16 font and a checkerboard. Colours are
// packed once per call into the surface's format (a palette format takes the colour's value as
// the index). Formats of 8, 16, 24 and 32 bits per pixel are drawn, palette formats at 8 and 16
// only; any other format draws nothing.
//
// Only SurfaceFillRect and SurfaceClear lock the surface themselves; every other routine needs
// a surface its caller has locked. A clip rectangle is inclusive; the forms without one use the
// whole surface. No pixel is ever written outside the clip rectangle or the surface.

#include "display/surface/ClipRect.h"
#include "display/surface/Surface.h"
#include "foundation/Color.h"
#include "platform/win32/Types.h"

#include <span>

// {0, height - 1, width - 1, 0}.
CClipRect SurfaceBounds(const Tarnwel::CSurface& surface);

void SurfacePutPixel(Tarnwel::CSurface& surface, POINT p, const CClipRect& clip, const CColor& color);
void SurfacePutPixel(Tarnwel::CSurface& surface, POINT p, const CColor& color);

// The rectangle is cut to the surface first.
void SurfaceFillRect(Tarnwel::CSurface& surface, const CClipRect& rect, const CColor& color);
void SurfaceClear(Tarnwel::CSurface& surface, const CColor& color);

// One line of text: every byte up to the terminating zero is a glyph, control codes included;
// character k sits in the cell whose left edge is p.x + k x the cell width.
void SurfaceDrawText(Tarnwel::CSurface& surface, POINT p, const char* text, const CClipRect& clip, const CColor& color);
void SurfaceDrawText(Tarnwel::CSurface& surface, POINT p, const char* text, const CColor& color);

// Clips the segment to the rectangle, moving its ends onto the edges it crosses. Returns
// whether anything of it is visible. Rounding may leave a moved end one step outside.
bool ClipLine(const CClipRect& clip, LONG& x0, LONG& y0, LONG& x1, LONG& y1);

// Both ends included.
void SurfaceDrawLine(Tarnwel::CSurface& surface, POINT p0, POINT p1, const CClipRect& clip, const CColor& color);
void SurfaceDrawLine(Tarnwel::CSurface& surface, POINT p0, POINT p1, const CColor& color);

// The outline's four edges: bottom, right, top, left.
void SurfaceDrawRect(Tarnwel::CSurface& surface, const CClipRect& outline, const CClipRect& clip, const CColor& color);
void SurfaceDrawRect(Tarnwel::CSurface& surface, const CClipRect& outline, const CColor& color);

// Opaque white and black squares of cell pixels, white at (0, 0), over the whole surface, or
// over an area of the rectangle's width and height from the surface's origin.
void SurfaceFillCheckerboard(Tarnwel::CSurface& surface, DWORD cell);
void SurfaceFillCheckerboard(Tarnwel::CSurface& surface, const CClipRect& area, DWORD cell);

// Replaces the font for the rest of the run: 256 glyphs of 16 bytes, and the cell's width and
// height. The built-in font is in place at start, with a cell of 10 by 16.
void SurfaceSetFont(std::span<const BYTE, 4096> glyphs, DWORD cellWidth, DWORD cellHeight);
