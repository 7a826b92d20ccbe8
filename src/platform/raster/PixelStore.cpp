#include "platform/raster/PixelStore.h"

#include <cstring>

void PixelStore::Allocate(const FormatInfo& format, unsigned w, unsigned h)
{
    info = &format;
    width = w;
    height = h;
    pitch = (format.RowBytes(w) + 3u) & ~std::size_t{3};
    bytes.assign(pitch * format.StorageRows(h), 0);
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
