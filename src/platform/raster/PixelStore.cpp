/*
 * Sizes a pixel block and reads or writes single pixels as little-endian values of up to four
 * bytes. Allocate must succeed before pixels are accessed, since the accessors rely on its format
 * and pitch and check no coordinates.
 */
#include "platform/raster/PixelStore.h"

#include <cstring>
#include <new>

bool PixelStore::Allocate(const FormatInfo& format, unsigned w, unsigned h)
{
    // Only the address is kept, so the format must outlive its use here.
    info = &format;
    width = height = 0;
    pitch = 0;
    bytes = {};
    // Each factor is checked before the product, which then stays far below the size limit.
    const std::size_t rowBytes = format.RowBytes(w);
    const std::size_t rows = format.StorageRows(h);
    if (rowBytes > MaxBytes || rows > MaxBytes)
        return false;
    const std::size_t rowPitch = (rowBytes + 3u) & ~std::size_t{3};
    // Dividing the limit avoids forming a product that could overflow; the test for zero rows
    // guards the division.
    if (rows != 0 && rowPitch > MaxBytes / rows)
        return false;
    try {
        bytes.assign(rowPitch * rows, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    width = w;
    height = h;
    pitch = rowPitch;
    return true;
}

DWORD PixelStore::ReadPixel(unsigned x, unsigned y) const
{
    const std::uint8_t* p = Row(y) + static_cast<std::size_t>(x) * PixelBytes();
    DWORD value = 0;
    for (unsigned i = 0; i < PixelBytes() && i < 4; ++i)
        value |= static_cast<DWORD>(p[i]) << (8 * i);
    return value;
}

void PixelStore::WritePixel(unsigned x, unsigned y, DWORD value)
{
    std::uint8_t* p = Row(y) + static_cast<std::size_t>(x) * PixelBytes();
    for (unsigned i = 0; i < PixelBytes() && i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(value >> (8 * i));
}
