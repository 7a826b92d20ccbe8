#pragma once

// Truevision TGA pictures: the header, the engine formats that match it, the colour map and
// the pixel data (uncompressed or run-length), and a writer of uncompressed true-colour
// files. Pixel bytes are copied as they stand: the formats chosen here have the file's byte
// layout. The readers report nothing; ReadTgaImage is the checked sequence callers use, and
// logs why it refuses a picture. A true-colour picture's colour map is skipped unread.

#include "display/image/ImageBuffer.h"
#include "display/surface/PixelFormat.h"
#include "display/surface/Surface.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <istream>
#include <ostream>
#include <span>

struct TgaHeader {
    std::uint8_t idLength = 0;
    std::uint8_t colorMapType = 0;
    std::uint8_t imageType = 0;
    std::uint16_t colorMapFirst = 0;
    std::uint16_t colorMapLength = 0;
    std::uint8_t colorMapEntrySize = 0;
    std::uint16_t xOrigin = 0;
    std::uint16_t yOrigin = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint8_t pixelDepth = 0;
    std::uint8_t descriptor = 0;

    static constexpr std::size_t Size = 18;
    static TgaHeader Parse(const std::array<std::uint8_t, Size>& bytes);
    std::array<std::uint8_t, Size> Bytes() const;
    // Pixel depth rounded up to whole bytes.
    unsigned BytesPerPixel() const { return (pixelDepth + 7u) / 8u; }
    bool IsColorMapped() const { return imageType == 1 || imageType == 9; }
    bool IsRunLength() const { return imageType == 9 || imageType == 10; }
    bool TopRowFirst() const { return (descriptor & 0x20) != 0; }
};

// Reads the 18 bytes, then skips the image-ID field and the colour map of a true-colour
// picture, so the pixels come next.
void ReadTgaHeader(std::istream& input, TgaHeader& header);
EPixelFormat TgaFormatOfPixels(const TgaHeader& header);
EPixelFormat TgaFormatOfColorMap(const TgaHeader& header);
// Colour-mapped types only. Entry i goes to palette entry (first entry index + i); entries
// past the palette's width x height are read and dropped.
void ReadTgaColorMap(std::istream& input, const TgaHeader& header, Tarnwel::CSurface* palette);
// Into a locked surface of the header's width, height and bytes a pixel; a surface that
// does not match reads nothing.
void ReadTgaPixels(std::istream& input, const TgaHeader& header, Tarnwel::CSurface* surface);
void LoadTga(std::istream& input, Tarnwel::CSurface* surface);
void LoadTgaWithColorMap(std::istream& input, Tarnwel::CSurface* surface, Tarnwel::CSurface* palette);

// The same over a standard buffered file. The header reader does not skip the image-ID field
// nor a true-colour picture's colour map.
void ReadTgaHeaderFile(std::FILE* file, TgaHeader& header);
void ReadTgaPixelsFile(std::FILE* file, const TgaHeader& header, Tarnwel::CSurface* surface);

// An uncompressed true-colour file, top row first: 32 bits a pixel from surfaces of 24 bits
// or more, otherwise 16 ("x1r5g5b5").
void WriteTga(std::ostream& output, Tarnwel::CSurface* surface);

// The whole read with every check: refuses an unknown format or image type, a side of 0 or
// above MaxImageSide, and a stream too short to hold the pixel data; a colour-mapped
// picture gets a palette of 256 entries ("p8") or 65,536 ("p16"), unused entries black.
// The image is a one-level buffer of the header's size, pitch = width.
bool ReadTgaImage(std::istream& input, CImageBuffer& image, CImageBuffer& palette);
bool ReadTgaImage(std::span<const std::uint8_t> bytes, CImageBuffer& image, CImageBuffer& palette);
