#pragma once

// A block of pixels in memory in one format: what every surface, texture level and cube face
// of the software device is made of. The device side works on these plain blocks only.

#include "platform/raster/FormatInfo.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct PixelStore {
    const FormatInfo* info = nullptr;
    unsigned width = 0;
    unsigned height = 0;
    std::size_t pitch = 0; // bytes from one row of storage to the next, a multiple of 4
    std::vector<std::uint8_t> bytes;

    // The largest block made: a 512 by 512 by 512 volume of 64-bit texels.
    static constexpr std::size_t MaxBytes = std::size_t{1} << 30;

    // Sizes the block for width x height pixels of the format, zero-filled. Returns false,
    // the block left empty (no rows, no bytes), when it would hold more than MaxBytes or the
    // memory cannot be had; the device answers E_OUTOFMEMORY then.
    [[nodiscard]] bool Allocate(const FormatInfo& format, unsigned w, unsigned h);
    std::uint8_t* Row(unsigned y) { return bytes.data() + y * pitch; }
    const std::uint8_t* Row(unsigned y) const { return bytes.data() + y * pitch; }
    // Bytes per pixel of an uncompressed format.
    unsigned PixelBytes() const { return info->bitsPerPixel / 8u; }

    DWORD ReadPixel(unsigned x, unsigned y) const;
    void WritePixel(unsigned x, unsigned y, DWORD value);
};

// The size of mip level `level` of an edge of `size` pixels (never below 1).
constexpr unsigned MipSize(unsigned size, unsigned level) { return size >> level == 0 ? 1u : size >> level; }

// The number of levels of a full mip chain down to 1 x 1 (x 1).
constexpr unsigned FullMipChain(unsigned width, unsigned height, unsigned depth = 1)
{
    unsigned largest = width > height ? width : height;
    largest = largest > depth ? largest : depth;
    unsigned levels = 1;
    while (largest > 1) {
        largest >>= 1;
        ++levels;
    }
    return levels;
}
