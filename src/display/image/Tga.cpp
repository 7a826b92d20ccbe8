#include "display/image/Tga.h"

#include "display/surface/PixelConvert.h"

#include <algorithm>
#include <cstring>
#include <vector>

using Tarnwel::CSurface;

namespace {

// Where the pixel readers take their bytes from; Read returns how many it got.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::size_t Read(void* buffer, std::size_t count) = 0;
};

class StreamSource final : public ByteSource {
public:
    explicit StreamSource(std::istream& input) : m_input(input) {}
    std::size_t Read(void* buffer, std::size_t count) override
    {
        m_input.read(static_cast<char*>(buffer), static_cast<std::streamsize>(count));
        return static_cast<std::size_t>(m_input.gcount());
    }

private:
    std::istream& m_input;
};

class FileSource final : public ByteSource {
public:
    explicit FileSource(std::FILE* file) : m_file(file) {}
    std::size_t Read(void* buffer, std::size_t count) override { return std::fread(buffer, 1, count, m_file); }

private:
    std::FILE* m_file;
};

std::uint16_t Le16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

void PutLe16(std::uint8_t* p, std::uint16_t value)
{
    p[0] = static_cast<std::uint8_t>(value);
    p[1] = static_cast<std::uint8_t>(value >> 8);
}

DWORD SurfaceBytesPerPixel(const CSurface& surface)
{
    return GetPixelFormat(surface.format).BytesPerPixel();
}

bool SurfaceFits(const TgaHeader& header, const CSurface* surface)
{
    return surface != nullptr && surface->bits != nullptr && surface->width == header.width
        && surface->height == header.height && SurfaceBytesPerPixel(*surface) == header.BytesPerPixel()
        && static_cast<DWORD>(std::abs(surface->pitch)) >= surface->width;
}

// Row r of the surface for file row fileRow, by the header's orientation.
std::uint8_t* SurfaceRow(const TgaHeader& header, CSurface* surface, DWORD fileRow)
{
    DWORD row = header.TopRowFirst() ? fileRow : header.height - 1 - fileRow;
    std::ptrdiff_t step = static_cast<std::ptrdiff_t>(surface->pitch) * SurfaceBytesPerPixel(*surface);
    return static_cast<std::uint8_t*>(surface->bits) + step * static_cast<std::ptrdiff_t>(row);
}

// Packets continue across rows; each is cut at the end of the block, and a stream that
// ends early leaves the rest of the (zeroed) block as it was.
void DecodeRunLength(ByteSource& source, std::vector<std::uint8_t>& block, unsigned pixelBytes)
{
    std::size_t filled = 0;
    std::uint8_t pixel[4];
    while (filled < block.size()) {
        std::uint8_t packet = 0;
        if (source.Read(&packet, 1) != 1)
            return;
        std::size_t bytes = std::min<std::size_t>(((packet & 127u) + 1u) * pixelBytes, block.size() - filled);
        if (packet < 128) {
            std::size_t got = source.Read(block.data() + filled, bytes);
            filled += got;
            if (got != bytes)
                return;
            continue;
        }
        if (source.Read(pixel, pixelBytes) != pixelBytes)
            return;
        for (std::size_t i = 0; i < bytes; i += pixelBytes, filled += pixelBytes)
            std::memcpy(block.data() + filled, pixel, pixelBytes);
    }
}

void ReadPixels(ByteSource& source, const TgaHeader& header, CSurface* surface)
{
    bool known = header.imageType == 1 || header.imageType == 2 || header.IsRunLength();
    if (!known || !SurfaceFits(header, surface))
        return;
    std::size_t rowBytes = std::size_t(header.width) * header.BytesPerPixel();
    if (!header.IsRunLength()) {
        for (DWORD row = 0; row < header.height; ++row)
            if (source.Read(SurfaceRow(header, surface, row), rowBytes) != rowBytes)
                return;
        return;
    }
    std::vector<std::uint8_t> block(rowBytes * header.height, 0);
    DecodeRunLength(source, block, header.BytesPerPixel());
    for (DWORD row = 0; row < header.height; ++row)
        std::memcpy(SurfaceRow(header, surface, row), block.data() + row * rowBytes, rowBytes);
}

void ReadHeaderBytes(ByteSource& source, TgaHeader& header)
{
    std::array<std::uint8_t, TgaHeader::Size> bytes{};
    source.Read(bytes.data(), bytes.size());
    header = TgaHeader::Parse(bytes);
}

// Bytes the pixel data needs at least: raw, or in runs of 128 pixels.
std::uint64_t SmallestPixelData(const TgaHeader& header)
{
    std::uint64_t pixels = std::uint64_t(header.width) * header.height;
    if (!header.IsRunLength())
        return pixels * header.BytesPerPixel();
    return (pixels + 127) / 128 * (1u + header.BytesPerPixel());
}

// Bytes left in the stream; -1 when it cannot tell.
std::int64_t RemainingBytes(std::istream& input)
{
    std::istream::pos_type here = input.tellg();
    if (here == std::istream::pos_type(-1))
        return -1;
    input.seekg(0, std::ios::end);
    std::istream::pos_type end = input.tellg();
    input.seekg(here);
    if (end == std::istream::pos_type(-1) || !input)
        return -1;
    return static_cast<std::int64_t>(end - here);
}

std::size_t PaletteEntries(EPixelFormat pixels)
{
    return pixels == PF_P16 ? 65536 : 256;
}

} // namespace

TgaHeader TgaHeader::Parse(const std::array<std::uint8_t, Size>& b)
{
    TgaHeader h;
    h.idLength = b[0];
    h.colorMapType = b[1];
    h.imageType = b[2];
    h.colorMapFirst = Le16(&b[3]);
    h.colorMapLength = Le16(&b[5]);
    h.colorMapEntrySize = b[7];
    h.xOrigin = Le16(&b[8]);
    h.yOrigin = Le16(&b[10]);
    h.width = Le16(&b[12]);
    h.height = Le16(&b[14]);
    h.pixelDepth = b[16];
    h.descriptor = b[17];
    return h;
}

std::array<std::uint8_t, TgaHeader::Size> TgaHeader::Bytes() const
{
    std::array<std::uint8_t, Size> b{};
    b[0] = idLength;
    b[1] = colorMapType;
    b[2] = imageType;
    PutLe16(&b[3], colorMapFirst);
    PutLe16(&b[5], colorMapLength);
    b[7] = colorMapEntrySize;
    PutLe16(&b[8], xOrigin);
    PutLe16(&b[10], yOrigin);
    PutLe16(&b[12], width);
    PutLe16(&b[14], height);
    b[16] = pixelDepth;
    b[17] = descriptor;
    return b;
}

void ReadTgaHeader(std::istream& input, TgaHeader& header)
{
    StreamSource source(input);
    ReadHeaderBytes(source, header);
    if (header.idLength != 0)
        input.ignore(header.idLength);
}

EPixelFormat TgaFormatOfPixels(const TgaHeader& header)
{
    switch (header.pixelDepth) {
    case 8:
        return PF_P8;
    case 15:
    case 16:
        return header.colorMapType == 0 ? PF_X1R5G5B5 : PF_P16;
    case 24:
        return PF_R8G8B8;
    case 32:
        return PF_A8R8G8B8;
    default:
        return PF_UNKNOWN;
    }
}

EPixelFormat TgaFormatOfColorMap(const TgaHeader& header)
{
    switch (header.colorMapEntrySize) {
    case 8:
        return PF_R3G3B2;
    case 15:
    case 16:
        return PF_X1R5G5B5;
    case 24:
        return PF_R8G8B8;
    case 32:
        return PF_A8R8G8B8;
    default:
        return PF_UNKNOWN;
    }
}

void ReadTgaColorMap(std::istream& input, const TgaHeader& header, CSurface* palette)
{
    if (!header.IsColorMapped() || palette == nullptr)
        return;
    DWORD entryBytes = SurfaceBytesPerPixel(*palette);
    if (entryBytes == 0)
        return;
    std::size_t capacity = palette->bits ? std::size_t(palette->width) * palette->height : 0;
    std::vector<std::uint8_t> entries(std::size_t(header.colorMapLength) * entryBytes);
    StreamSource source(input);
    std::size_t got = source.Read(entries.data(), entries.size()) / entryBytes;
    auto* bits = static_cast<std::uint8_t*>(palette->bits);
    for (std::size_t i = 0; i < got; ++i) {
        std::size_t slot = header.colorMapFirst + i;
        if (slot >= capacity)
            break;
        std::memcpy(bits + slot * entryBytes, &entries[i * entryBytes], entryBytes);
    }
}

void ReadTgaPixels(std::istream& input, const TgaHeader& header, CSurface* surface)
{
    StreamSource source(input);
    ReadPixels(source, header, surface);
}

void LoadTga(std::istream& input, CSurface* surface)
{
    TgaHeader header;
    ReadTgaHeader(input, header);
    ReadTgaPixels(input, header, surface);
}

void LoadTgaWithColorMap(std::istream& input, CSurface* surface, CSurface* palette)
{
    TgaHeader header;
    ReadTgaHeader(input, header);
    ReadTgaColorMap(input, header, palette);
    ReadTgaPixels(input, header, surface);
}

void ReadTgaHeaderFile(std::FILE* file, TgaHeader& header)
{
    FileSource source(file);
    ReadHeaderBytes(source, header);
}

void ReadTgaPixelsFile(std::FILE* file, const TgaHeader& header, CSurface* surface)
{
    FileSource source(file);
    ReadPixels(source, header, surface);
}

void WriteTga(std::ostream& output, CSurface* surface)
{
    EPixelFormat format = GetPixelFormat(surface->format).bitsPerPixel >= 24 ? PF_A8R8G8B8 : PF_X1R5G5B5;
    CImageBuffer work(surface->width, surface->height, format, 0, 1);
    if (work.IsEmpty())
        return;
    ConvertSurface(&work, surface);

    TgaHeader header;
    header.imageType = 2;
    header.width = static_cast<std::uint16_t>(surface->width);
    header.height = static_cast<std::uint16_t>(surface->height);
    header.pixelDepth = static_cast<std::uint8_t>(GetPixelFormat(format).bitsPerPixel);
    header.descriptor = 0x20;
    auto bytes = header.Bytes();
    output.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());

    work.flags |= Tarnwel::SURFACE_LOCK_READ;
    work.VirtualLock(0);
    std::size_t size = std::size_t(work.width) * work.height * GetPixelFormat(format).BytesPerPixel();
    output.write(static_cast<const char*>(work.bits), static_cast<std::streamsize>(size));
    work.flags &= Tarnwel::SURFACE_UNLOCK_MASK;
    work.VirtualUnlock();
}

bool ReadTgaImage(std::istream& input, CImageBuffer& image, CImageBuffer& palette)
{
    TgaHeader header;
    ReadTgaHeader(input, header);
    if (!input)
        return false;
    EPixelFormat format = TgaFormatOfPixels(header);
    bool knownType = header.imageType == 1 || header.imageType == 2 || header.IsRunLength();
    if (format == PF_UNKNOWN || !knownType || header.width == 0 || header.height == 0
        || header.width > MaxImageSide || header.height > MaxImageSide)
        return false;
    std::int64_t remaining = RemainingBytes(input);
    if (remaining >= 0 && static_cast<std::uint64_t>(remaining) < SmallestPixelData(header))
        return false;

    if (header.IsColorMapped()) {
        EPixelFormat paletteFormat = TgaFormatOfColorMap(header);
        if (paletteFormat == PF_UNKNOWN)
            return false;
        palette.Recreate(static_cast<DWORD>(PaletteEntries(format)), 1, paletteFormat, 0, 1);
        if (palette.IsEmpty())
            return false;
        ReadTgaColorMap(input, header, &palette);
    }
    image.Recreate(header.width, header.height, format, 0, 1);
    if (image.IsEmpty())
        return false;
    image.flags |= Tarnwel::SURFACE_LOCK_WRITE;
    image.VirtualLock(0);
    ReadTgaPixels(input, header, &image);
    image.flags &= Tarnwel::SURFACE_UNLOCK_MASK;
    image.VirtualUnlock();
    return true;
}
