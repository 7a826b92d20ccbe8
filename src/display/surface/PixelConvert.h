#pragma once

// Copies between software surfaces whose pixel formats may differ, converting each pixel
// through the channel masks of the pixel-format table. No copy scales: a whole-surface copy
// covers the top-left region both surfaces share. A pair of formats that is not handled
// leaves the destination unchanged; nothing here reports anything.

#include "display/surface/ClipRect.h"
#include "display/surface/FaceCellMask.h"
#include "display/surface/Surface.h"
#include "platform/win32/Types.h"

void ConvertSurface(Tarnwel::CSurface* destination, Tarnwel::CSurface* source);
// Source pixels equal to key (a raw source pixel value) become 0, unless the source has alpha.
void ConvertSurfaceKeyed(Tarnwel::CSurface* destination, Tarnwel::CSurface* source, DWORD key);
void LockAndConvert(Tarnwel::CSurface* destination, Tarnwel::CSurface* source, bool keyed, DWORD key);

// 8-bit indices through a palette surface whose pixels, read as one array, are the entries.
// Indices past the palette's entries give 0.
void ConvertSurfacePalette(Tarnwel::CSurface* destination, Tarnwel::CSurface* source, Tarnwel::CSurface* palette);
void ConvertSurfacePaletteKeyed(Tarnwel::CSurface* destination, Tarnwel::CSurface* source, Tarnwel::CSurface* palette,
                                DWORD key);
void LockAndConvertPalette(Tarnwel::CSurface* destination, Tarnwel::CSurface* source, Tarnwel::CSurface* palette,
                           bool keyed, DWORD key);

// The dispatcher; the surfaces must be locked already. palette may be null.
void ConvertPixels(Tarnwel::CSurface* destination, Tarnwel::CSurface* source, Tarnwel::CSurface* palette, bool keyed,
                   DWORD key);
void ConvertDepthPixels(Tarnwel::CSurface* destination, Tarnwel::CSurface* source);

// One pixel value moved channel by channel (alpha included) from one format to another.
DWORD ConvertPixelValue(DWORD destinationFormat, DWORD sourceFormat, DWORD pixel);

// Copies a rectangle between two surfaces of one 16- or 32-bit RGB format, leaving the
// destination unchanged under source pixels of the colour (alpha in the top byte, not used).
void BlitColorKeyed(Tarnwel::CSurface* destination, const CClipRect& destinationRect, Tarnwel::CSurface* source,
                    const CClipRect& sourceRect, DWORD argb);

// Halves, in a 16-bit target, the screen blocks under the marked cells of a panorama face.
// The geometry surface gives the scale and the format of the halving.
void DimMaskedCells(Tarnwel::CSurface* geometry, Tarnwel::CSurface* target, Tarnwel::CSurface* face,
                    const CFaceCellMask& mask);

// Members of the dispatcher, for surfaces already locked.
// Between two RGB formats of 8, 16, 24 or 32 bits; the key applies only to sources without alpha.
void ConvertRgbPixels(Tarnwel::CSurface* destination, Tarnwel::CSurface* source, bool keyed, DWORD key);
// 8-bit indices through a 16-, 24- or 32-bit RGB palette into an 8- to 32-bit RGB format.
void ConvertIndexedPixels(Tarnwel::CSurface* destination, Tarnwel::CSurface* source, Tarnwel::CSurface* palette,
                          bool keyed, DWORD key);
