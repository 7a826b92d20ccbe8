#pragma once

// A decoded movie picture of 3-byte (blue, green, red) or 32-bit pixels on its way to a
// locked display surface: converted by the display's row converters at a rectangle's
// top-left, cut to the surface and to the rectangle, or enlarged to 800 or 1024 pixels.

#include "display/image/ImageBuffer.h"
#include "display/surface/ClipRect.h"

#include <cstdint>

using MovieRowConverter = void (*)(const void* source, void* destination, DWORD width, DWORD height, LONG pitch);

// The converter from 3- or 4-byte pixels to a surface format of that green width (5, 6, 8);
// null for any other.
MovieRowConverter MovieConverterFor(int sourceBytes, unsigned greenBits);
// The green width and bytes per pixel of a surface's format.
unsigned GreenBitsOf(const Tarnwel::CSurface& surface);
unsigned BytesPerPixelOf(const Tarnwel::CSurface& surface);

// The part of a picture of width x height that lands inside the surface and the rectangle
// when its top-left pixel is put at the rectangle's top-left; empty when nothing does.
struct MovieCopy {
    LONG sourceX = 0;
    LONG sourceY = 0;
    LONG x = 0;
    LONG y = 0;
    LONG width = 0;
    LONG height = 0;

    static MovieCopy Clamp(const Tarnwel::CSurface& target, const CClipRect& rectangle, int width, int height);
    bool Empty() const { return width <= 0 || height <= 0; }
};

struct MoviePicture {
    const std::uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int bytesPerPixel = 4;
    // In pixels.
    int pitch = 0;

    // Into the locked target at the rectangle's top-left.
    void Present(Tarnwel::CSurface& target, const CClipRect& rectangle) const;
    // A 640-pixel picture of at most 480 rows, converted into the scaling image in the target's
    // format, then enlarged at the target's top-left when the enlargement fits the target.
    void PresentScaled(Tarnwel::CSurface& target, CImageBuffer& scaling, bool wide) const;
};

// Enlarges a 640-pixel picture in the target's format (5-5-5, 5-6-5 or 32-bit) into the
// locked target at its top-left; nothing when it does not fit.
void EnlargeMoviePicture(const void* source, int rows, Tarnwel::CSurface& target, bool wide);
