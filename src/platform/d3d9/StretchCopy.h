#pragma once

// The copy behind StretchRect when the two surfaces differ in format or the copy filters
// linearly: every pixel goes through 0xAARRGGBB, as a display adapter converts between its
// colour formats. Rectangles are right and bottom exclusive and already checked.

#include "platform/d3d9/D3D9Types.h"
#include "platform/raster/PixelStore.h"

// True when StretchRect converts from one format into the other: the 16- and 32-bit colour
// formats a display adapter renders to, in any pair.
bool IsStretchConversion(D3DFORMAT from, D3DFORMAT to);

// Copies source rect into dest rect, converting each pixel; a rectangle of another size is
// scaled by the source pixel nearest to each destination pixel's centre (point or no filter)
// or by a blend of the four around it (linear filter), taken inside the source rectangle.
void StretchConvertPixels(const PixelStore& source, const RECT& sourceRect, PixelStore& dest, const RECT& destRect,
                          D3DTEXTUREFILTERTYPE filter);
