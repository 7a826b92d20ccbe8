#pragma once

// Whole-rectangle pixel operations of the software device: fills for Clear and ColorFill,
// and the point-sampled copy behind StretchRect. Rectangles are right and bottom exclusive
// and already checked against the blocks by the caller.

#include "platform/raster/PixelStore.h"

// Writes value into the bits of mask of every pixel of rect, keeping the other bits.
void FillPixels(PixelStore& store, const RECT& rect, DWORD value, DWORD mask);

// Copies source rect into dest rect of a block of the same format; a rectangle of another
// size is scaled by taking the source pixel nearest to each destination pixel's centre.
void StretchPixels(const PixelStore& source, const RECT& sourceRect, PixelStore& dest, const RECT& destRect);

// The rectangle an operation covers: the whole block for null, else rect when it is not empty
// and lies inside width x height. Returns false for a rectangle the interface refuses.
bool ResolveRect(const RECT* rect, unsigned width, unsigned height, RECT& out);
