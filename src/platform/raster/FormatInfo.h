#pragma once

// What the software device knows of each Direct3D format: its pixel or block size, its colour
// masks and its depth and stencil bits.

#include "platform/raster/FormatCodes.h"

#include <cstdint>

struct FormatInfo {
    D3DFORMAT format;
    std::uint8_t bitsPerPixel; // 0 for block-compressed formats
    std::uint8_t blockBytes;   // bytes per 4 by 4 block of a compressed format, else 0
    DWORD alphaMask;
    DWORD redMask;
    DWORD greenMask;
    DWORD blueMask;
    std::uint8_t depthBits;   // depth sits in the high bits of the pixel
    std::uint8_t stencilBits; // stencil in the low bits
    bool floatDepth;
    bool lockableDepth;

    bool IsDepth() const { return depthBits != 0; }
    bool IsCompressed() const { return blockBytes != 0; }
    bool HasColorMasks() const { return (alphaMask | redMask | greenMask | blueMask) != 0 && !IsDepth(); }
    // Bytes of one row of width pixels, without padding.
    std::size_t RowBytes(unsigned width) const;
    // Rows of storage for height pixels (a compressed row holds four pixel rows).
    unsigned StorageRows(unsigned height) const;
};

// Returns the description of a format, or null for a format the device does not know.
const FormatInfo* FindFormat(D3DFORMAT format);

// Packs an 0xAARRGGBB colour into a pixel of a format with colour masks.
DWORD PackFormatColor(const FormatInfo& info, DWORD color);

// Unpacks a pixel of a format with colour masks to 0xAARRGGBB; missing alpha reads as 0xFF.
DWORD UnpackFormatColor(const FormatInfo& info, DWORD pixel);

// Packs a depth (0 to 1) and a stencil value into a pixel of a depth format.
DWORD PackDepthStencil(const FormatInfo& info, float z, DWORD stencil);

// The bits of a depth format's pixel that hold depth, and those that hold stencil.
DWORD DepthMask(const FormatInfo& info);
DWORD StencilMask(const FormatInfo& info);
