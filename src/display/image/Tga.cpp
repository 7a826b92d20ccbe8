/*
 * Moves TGA pictures between byte streams and surfaces. The stream and file readers first gather a
 * bounded number of bytes in memory, then share the same decoding of colour map and pixels through
 * a ByteReader. Header, image ID, colour map and pixels lie in that order, and each step starts
 * where the one before stopped, so the calls must keep it. ReadTgaImage checks sizes before it
 * creates its buffers and logs the reason for a refusal, while the smaller readers quietly leave a
 * surface alone when it does not match. Writing converts the surface into a temporary buffer and
 * sends that out in one piece.
 */
#include "display/image/Tga.h"

#include "base/ByteReader.h"
#include "base/ByteWriter.h"
#include "display/surface/PixelConvert.h"
#include "foundation/DebugLog.h"

#include <algorithm>
#include <cstring>
#include <vector>

using Tarnwel::CSurface;

namespace {

constexpr std::size_t ReadChunk = 64 * 1024;

// Up to limit bytes from read(buffer, count), which returns how many it got; grows by chunks
// so a size from a damaged header allocates no more than the input holds.
template <class ReadFunction>
std::vector<std::uint8_t> ReadUpTo(std::uint64_t limit, ReadFunction read)
{
    std::vector<std::uint8_t> bytes;
    while (bytes.size() < limit) {
        // If a header promises gigabytes but the input holds 1000 bytes, the first pass grows to
        // 65,536, gets 1000, shrinks to 1000 and stops at the short read.
        const std::size_t at = bytes.size();
        const std::size_t want = std::size_t(std::min<std::uint64_t>(ReadChunk, limit - at));
        bytes.resize(at + want);
        const std::size_t got = read(bytes.data() + at, want);
        bytes.resize(at + got);
        if (got != want)
            break;
    }
    return bytes;
}

std::vector<std::uint8_t> ReadUpTo(std::istream& input, std::uint64_t limit)
{
    return ReadUpTo(limit, [&input](std::uint8_t* buffer, std::size_t count) {
        // A short read puts the stream in a failed state but gcount still tells how many bytes
        // arrived, so they are not lost.
        input.read(reinterpret_cast<char*>(buffer), static_cast<std::streamsize>(count));
        return static_cast<std::size_t>(input.gcount());
    });
}

std::vector<std::uint8_t> ReadUpTo(std::FILE* file, std::uint64_t limit)
{
    return ReadUpTo(limit,
                    [file](std::uint8_t* buffer, std::size_t count) { return std::fread(buffer, 1, count, file); });
}

DWORD SurfaceBytesPerPixel(const CSurface& surface) { return GetPixelFormat(surface.format).BytesPerPixel(); }

// Compares bytes a pixel, not formats, because pixels are copied unconverted: two different 16-bit
// formats both pass. Pitch counts pixels and may be negative, hence the absolute value.
bool SurfaceFits(const TgaHeader& header, const CSurface* surface)
{
    return surface != nullptr && surface->bits != nullptr && surface->width == header.width &&
           surface->height == header.height && SurfaceBytesPerPixel(*surface) == header.BytesPerPixel() &&
           static_cast<DWORD>(std::abs(surface->pitch)) >= surface->width;
}

// Row r of the surface for file row fileRow, by the header's orientation.
std::uint8_t* SurfaceRow(const TgaHeader& header, CSurface* surface, DWORD fileRow)
{
    // Without the top-first bit the file starts at the bottom: in a picture 480 high, file row 0
    // goes to surface row 479.
    DWORD row = header.TopRowFirst() ? fileRow : header.height - 1 - fileRow;
    // Signed, so a negative pitch steps backwards through memory from bits.
    std::ptrdiff_t step = static_cast<std::ptrdiff_t>(surface->pitch) * SurfaceBytesPerPixel(*surface);
    return static_cast<std::uint8_t*>(surface->bits) + step * static_cast<std::ptrdiff_t>(row);
}

// Packets continue across rows; each is cut at the end of the block, and data that ends
// early leaves the rest of the (zeroed) block as it was.
void DecodeRunLength(ByteReader& input, std::vector<std::uint8_t>& block, unsigned pixelBytes)
{
    std::size_t filled = 0;
    while (filled < block.size()) {
        const std::uint8_t packet = input.U8();
        if (input.Failed())
            return;
        // The low seven bits hold the pixel count less one: packet 0x83 means 4 pixels, 12 bytes
        // at 24 bits. Capping at the room left keeps an overlong packet from writing past the
        // block.
        const std::size_t bytes = std::min<std::size_t>(((packet & 127u) + 1u) * pixelBytes, block.size() - filled);
        // A clear high bit means that many literal pixels follow. When the input runs short, the
        // bytes it does hold are still copied.
        if (packet < 128) {
            std::span<const std::uint8_t> raw = input.Bytes(std::min(bytes, input.Left()));
            std::memcpy(block.data() + filled, raw.data(), raw.size());
            filled += raw.size();
            if (raw.size() != bytes)
                return;
            continue;
        }
        // A run stores one pixel to be repeated. The block size and the filled count are both
        // multiples of the pixel size here, so the loop ends exactly at the packet's end.
        std::span<const std::uint8_t> pixel = input.Bytes(pixelBytes);
        if (pixel.size() != pixelBytes)
            return;
        for (std::size_t i = 0; i < bytes; i += pixelBytes, filled += pixelBytes)
            std::memcpy(block.data() + filled, pixel.data(), pixelBytes);
    }
}

void ReadPixels(ByteReader& input, const TgaHeader& header, CSurface* surface)
{
    // Types other than 1, 2, 9 and 10 leave the surface untouched.
    bool known = header.imageType == 1 || header.imageType == 2 || header.IsRunLength();
    if (!known || !SurfaceFits(header, surface))
        return;
    std::size_t rowBytes = std::size_t(header.width) * header.BytesPerPixel();
    if (!header.IsRunLength()) {
        // A short file fills the rows it holds, the last one partly.
        for (DWORD row = 0; row < header.height; ++row) {
            std::span<const std::uint8_t> bytes = input.Bytes(std::min(rowBytes, input.Left()));
            std::memcpy(SurfaceRow(header, surface, row), bytes.data(), bytes.size());
            if (bytes.size() != rowBytes)
                return;
        }
        return;
    }
    // Decoded in file order into one block, since a packet may cross a row end while the surface
    // rows may run bottom to top or be spaced by a wider pitch. Zero filling makes the missing
    // pixels of a short file 0.
    std::vector<std::uint8_t> block(rowBytes * header.height, 0);
    DecodeRunLength(input, block, header.BytesPerPixel());
    for (DWORD row = 0; row < header.height; ++row)
        std::memcpy(SurfaceRow(header, surface, row), block.data() + row * rowBytes, rowBytes);
}

void ReadColorMap(ByteReader& input, const TgaHeader& header, CSurface* palette)
{
    if (!header.IsColorMapped() || palette == nullptr)
        return;
    // The entry size comes from the palette surface, not from the header. The palette's format
    // must therefore match TgaFormatOfColorMap, or the reader drifts away from the start of the
    // pixels.
    DWORD entryBytes = SurfaceBytesPerPixel(*palette);
    if (entryBytes == 0)
        return;
    // Without bits the capacity is 0: entries are still read, which moves the input on to the
    // pixels, but none is stored.
    std::size_t capacity = palette->bits ? std::size_t(palette->width) * palette->height : 0;
    auto* bits = static_cast<std::uint8_t*>(palette->bits);
    for (std::size_t i = 0; i < header.colorMapLength; ++i) {
        std::span<const std::uint8_t> entry = input.Bytes(entryBytes);
        if (input.Failed())
            return;
        // With a first index of 16 and 240 entries, the slots run from 16 to 255.
        std::size_t slot = header.colorMapFirst + i;
        if (slot < capacity)
            std::memcpy(bits + slot * entryBytes, entry.data(), entryBytes);
    }
}

// Bytes of the colour map a true-colour picture may carry and does not use; they lie between
// the image-ID field and the pixels.
std::size_t UnusedColorMapBytes(const TgaHeader& header)
{
    if (header.colorMapType != 1 || header.IsColorMapped())
        return 0;
    // Entry bits round up to whole bytes: 256 entries of 15 bits take 512 bytes, and of 24 bits
    // 768.
    return std::size_t(header.colorMapLength) * ((header.colorMapEntrySize + 7u) / 8u);
}

std::size_t ColorMapBytes(const TgaHeader& header, const CSurface* palette)
{
    // A null palette gives 0, so the map stays unread in the stream, ahead of the pixels.
    if (!header.IsColorMapped() || palette == nullptr)
        return 0;
    return std::size_t(header.colorMapLength) * SurfaceBytesPerPixel(*palette);
}

// Bytes the pixel data can take at most: raw, or in packets of one raw pixel each.
std::uint64_t LargestPixelData(const TgaHeader& header)
{
    // Widened to 64 bits before multiplying, as two 16-bit sides and a pixel size can pass 32
    // bits. At 640 x 480 and 24 bits, raw data takes 921,600 bytes and the worst packets
    // 1,228,800.
    std::uint64_t pixels = std::uint64_t(header.width) * header.height;
    if (!header.IsRunLength())
        return pixels * header.BytesPerPixel();
    return pixels * (1u + header.BytesPerPixel());
}

// Bytes the pixel data needs at least: raw, or in runs of 128 pixels.
std::uint64_t SmallestPixelData(const TgaHeader& header)
{
    std::uint64_t pixels = std::uint64_t(header.width) * header.height;
    if (!header.IsRunLength())
        return pixels * header.BytesPerPixel();
    // Adding 127 rounds up to whole packets. At 640 x 480 and 24 bits that is 2400 runs of 4
    // bytes, 9600 in all.
    return (pixels + 127) / 128 * (1u + header.BytesPerPixel());
}

void ReadTgaHeaderFrom(std::istream& input, TgaHeader& header)
{
    // Zeroed first, so fields that a short stream does not reach parse as 0.
    std::array<std::uint8_t, TgaHeader::Size> bytes{};
    input.read(reinterpret_cast<char*>(bytes.data()), bytes.size());
    header = TgaHeader::Parse(bytes);
}

// Covers the full range of an 8-bit or 16-bit index whatever the map's length, so a pixel that
// points past the map still finds an entry.
std::size_t PaletteEntries(EPixelFormat pixels) { return pixels == PF_P16 ? 65536 : 256; }

} // namespace

TgaHeader TgaHeader::Parse(const std::array<std::uint8_t, Size>& bytes)
{
    ByteReader in(bytes.data(), bytes.size());
    TgaHeader h;
    // Read field by field because the file packs its 18 bytes, while the struct may have padding
    // before the 16-bit members.
    h.idLength = in.U8();
    h.colorMapType = in.U8();
    h.imageType = in.U8();
    h.colorMapFirst = in.U16();
    h.colorMapLength = in.U16();
    h.colorMapEntrySize = in.U8();
    h.xOrigin = in.U16();
    h.yOrigin = in.U16();
    h.width = in.U16();
    h.height = in.U16();
    h.pixelDepth = in.U8();
    h.descriptor = in.U8();
    return h;
}

std::array<std::uint8_t, TgaHeader::Size> TgaHeader::Bytes() const
{
    // Must keep the order and widths of Parse. The fields add up to exactly 18 bytes, which the
    // copy into the fixed array relies on.
    std::vector<std::uint8_t> written;
    ByteWriter out(written);
    out.U8(idLength);
    out.U8(colorMapType);
    out.U8(imageType);
    out.U16(colorMapFirst);
    out.U16(colorMapLength);
    out.U8(colorMapEntrySize);
    out.U16(xOrigin);
    out.U16(yOrigin);
    out.U16(width);
    out.U16(height);
    out.U8(pixelDepth);
    out.U8(descriptor);
    std::array<std::uint8_t, Size> bytes{};
    std::copy(written.begin(), written.end(), bytes.begin());
    return bytes;
}

void ReadTgaHeader(std::istream& input, TgaHeader& header)
{
    ReadTgaHeaderFrom(input, header);
    // A colour-mapped picture's own map is not counted, so the stream then stands at that map and
    // ReadTgaColorMap has to come before the pixels.
    const std::size_t skipped = header.idLength + UnusedColorMapBytes(header);
    if (skipped != 0)
        input.ignore(static_cast<std::streamsize>(skipped));
}

EPixelFormat TgaFormatOfPixels(const TgaHeader& header)
{
    switch (header.pixelDepth) {
    case 8:
        return PF_P8;
    case 15:
    case 16:
        // The same depth serves two kinds of picture: without a colour map the 16 bits are a
        // colour, with one they are an index.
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
    // Takes no more than the map itself, which leaves the stream at the first pixel byte.
    const std::vector<std::uint8_t> bytes = ReadUpTo(input, ColorMapBytes(header, palette));
    ByteReader in(bytes.data(), bytes.size());
    ReadColorMap(in, header, palette);
}

void ReadTgaPixels(std::istream& input, const TgaHeader& header, CSurface* surface)
{
    // Checked before reading, so a surface that does not match leaves the stream where it was.
    if (!SurfaceFits(header, surface))
        return;
    // Run-length data has no stored size, so the worst case is requested. This can swallow bytes
    // behind the picture; do not count on the stream position afterwards.
    const std::vector<std::uint8_t> bytes = ReadUpTo(input, LargestPixelData(header));
    ByteReader in(bytes.data(), bytes.size());
    ReadPixels(in, header, surface);
}

// Meant for true-colour pictures. Colour-mapped ones need LoadTgaWithColorMap, which takes the map
// out of the stream before the pixels.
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
    std::array<std::uint8_t, TgaHeader::Size> bytes{};
    const std::vector<std::uint8_t> read = ReadUpTo(file, bytes.size());
    // At most 18 bytes come back, so the copy fits; after a short file the rest stays 0.
    std::copy(read.begin(), read.end(), bytes.begin());
    header = TgaHeader::Parse(bytes);
}

void ReadTgaPixelsFile(std::FILE* file, const TgaHeader& header, CSurface* surface)
{
    if (!SurfaceFits(header, surface))
        return;
    // The file must already stand at the pixels, past any image ID and colour map, since
    // ReadTgaHeaderFile stops right after the 18 bytes.
    const std::vector<std::uint8_t> bytes = ReadUpTo(file, LargestPixelData(header));
    ByteReader in(bytes.data(), bytes.size());
    ReadPixels(in, header, surface);
}

void WriteTga(std::ostream& output, CSurface* surface)
{
    // Two output formats cover all surfaces: a 24-bit source grows to 32 bits, and an 8-bit one
    // becomes 16.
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
    // The bit that TopRowFirst tests. The buffer's rows are written in memory order, so without it
    // readers would show the picture upside down.
    header.descriptor = 0x20;
    const auto bytes = header.Bytes();
    output.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());

    // The access flag goes in before the lock and is masked out again before the unlock; bits is
    // used between the two.
    work.flags |= Tarnwel::SurfaceLockRead;
    work.VirtualLock(0);
    // One write is enough because the buffer's pitch equals its width, with no gaps between rows.
    std::size_t size = std::size_t(work.width) * work.height * GetPixelFormat(format).BytesPerPixel();
    output.write(static_cast<const char*>(work.bits), static_cast<std::streamsize>(size));
    work.flags &= Tarnwel::SurfaceUnlockMask;
    work.VirtualUnlock();
}

bool ReadTgaImage(std::istream& input, CImageBuffer& image, CImageBuffer& palette)
{
    // The largest picture of the largest format, its colour map and ID field bound the read.
    constexpr std::uint64_t Largest =
        std::uint64_t(MaxImageSide) * MaxImageSide * 5 + 65536 * 4 + 255 + TgaHeader::Size;
    // In the bound above, 5 is the worst case a pixel: a packet byte plus four colour bytes. The
    // map adds 65,536 entries of 4 bytes and the ID field up to 255.
    const std::vector<std::uint8_t> bytes = ReadUpTo(input, Largest);
    return ReadTgaImage(std::span<const std::uint8_t>(bytes), image, palette);
}

namespace {

// Why ReadTgaImage refuses a picture, or nothing when it reads it.
const char* ReadCheckedImage(ByteReader& in, CImageBuffer& image, CImageBuffer& palette)
{
    // Works from cheap checks towards allocations. A refusal can come after the palette, or even
    // the image, was recreated, so callers must not expect their old contents after a false
    // result.
    std::array<std::uint8_t, TgaHeader::Size> head{};
    if (!in.Copy(head.data(), head.size()))
        return "entete coupee";
    const TgaHeader header = TgaHeader::Parse(head);
    EPixelFormat format = TgaFormatOfPixels(header);
    bool knownType = header.imageType == 1 || header.imageType == 2 || header.IsRunLength();
    if (format == PF_UNKNOWN || !knownType)
        return "format inconnu";
    if (header.width == 0 || header.height == 0 || header.width > MaxImageSide || header.height > MaxImageSide)
        return "taille invalide";
    if (!in.Skip(header.idLength + UnusedColorMapBytes(header)))
        return "fichier coupe";

    if (header.IsColorMapped()) {
        EPixelFormat paletteFormat = TgaFormatOfColorMap(header);
        if (paletteFormat == PF_UNKNOWN)
            return "format de palette inconnu";
        // Uses the same entry size as ReadColorMap will, so once this passes the map can be read
        // whole.
        if (in.Left() < std::size_t(header.colorMapLength) * GetPixelFormat(paletteFormat).BytesPerPixel())
            return "fichier coupe";
        palette.Recreate(static_cast<DWORD>(PaletteEntries(format)), 1, paletteFormat, 0, 1);
        if (palette.IsEmpty())
            return "allocation palette";
        ReadColorMap(in, header, &palette);
    }
    // Stops a tiny file with a huge claimed size before the image is allocated. For run-length
    // data this is just the lower bound: a stream that passes may still end early, and its
    // remaining pixels are 0.
    if (in.Left() < SmallestPixelData(header))
        return "fichier coupe";
    image.Recreate(header.width, header.height, format, 0, 1);
    if (image.IsEmpty())
        return "allocation image";
    // The lock must surround ReadPixels, which returns without a word when the surface has no
    // bits.
    image.flags |= Tarnwel::SurfaceLockWrite;
    image.VirtualLock(0);
    ReadPixels(in, header, &image);
    image.flags &= Tarnwel::SurfaceUnlockMask;
    image.VirtualUnlock();
    return nullptr;
}

} // namespace

bool ReadTgaImage(std::span<const std::uint8_t> bytes, CImageBuffer& image, CImageBuffer& palette)
{
    ByteReader in(bytes);
    // Null means success here; otherwise the text is the reason put into the log line.
    const char* refusal = ReadCheckedImage(in, image, palette);
    if (refusal == nullptr)
        return true;
    DebugLog("Erreur( ReadTgaImage ) : Lecture tga impossible (%s) !\n", refusal);
    return false;
}
