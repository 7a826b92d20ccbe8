/*
 * Checks the TGA reader and writer on files held in strings. Write produces files with WriteTga,
 * while Header and File put together the ones that need run-length packets, colour maps or damage;
 * Read and ReadPixels take either kind back through ReadTgaImage. Other tests call the lower
 * steps, which must follow the order of the file: header, ID field, colour map, then pixels.
 * Expected values are mostly raw bytes, with a pixel's blue first.
 */
#include "display/image/Tga.h"

#include "PictureFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The default descriptor 0x20 says that the first row in the file is the top one, so tests that
// don't care about the order get their bytes back as written.
TgaHeader Header(std::uint8_t type, std::uint16_t width, std::uint16_t height, std::uint8_t depth,
                 std::uint8_t descriptor = 0x20)
{
    TgaHeader h;
    h.imageType = type;
    h.width = width;
    h.height = height;
    h.pixelDepth = depth;
    h.descriptor = descriptor;
    return h;
}

// A file built by hand for what our writer does not produce (run-length, colour maps).
std::string File(const TgaHeader& header, const Bytes& rest)
{
    auto head = header.Bytes();
    std::string file(head.begin(), head.end());
    file.append(rest.begin(), rest.end());
    return file;
}

std::string Write(Tarnwel::CSurface& surface)
{
    std::ostringstream out;
    WriteTga(out, &surface);
    return out.str();
}

Bytes Pixels(const CImageBuffer& image)
{
    // One copy is enough because the rows are taken to lie without padding between them.
    const auto* p = static_cast<const std::uint8_t*>(image.bits);
    return Bytes(p, p + std::size_t(image.width) * image.height * GetPixelFormat(image.format).BytesPerPixel());
}

bool Read(const std::string& file, CImageBuffer& image, CImageBuffer& palette)
{
    std::istringstream in(file);
    return ReadTgaImage(in, image, palette);
}

Bytes ReadPixels(const std::string& file)
{
    CImageBuffer image, palette;
    EXPECT_TRUE(Read(file, image, palette));
    return Pixels(image);
}

} // namespace

TEST(Tga, WriterRoundTripsByteExact)
{
    struct Case {
        EPixelFormat format;
        unsigned depth;
    };
    for (const Case c : {Case{PF_A8R8G8B8, 32}, Case{PF_X1R5G5B5, 16}}) {
        CImageBuffer source(5, 3, c.format, 0, 1);
        auto* bits = static_cast<std::uint8_t*>(source.bits);
        // The pattern makes neighbouring bytes differ, so a shifted or swapped byte shows. At 16
        // bits the odd bytes are the high halves of the pixels; the mask 0x7F clears the top bit
        // there, which X1R5G5B5 gives to no colour.
        for (std::size_t i = 0; i < std::size_t(5) * 3 * c.depth / 8; ++i)
            bits[i] = static_cast<std::uint8_t>(i * 37 + 11) & (c.depth == 16 && i % 2 ? 0x7F : 0xFF);
        std::string first = Write(source);
        ASSERT_EQ(first.size(), 18 + std::size_t(5) * 3 * c.depth / 8);
        EXPECT_EQ(std::uint8_t(first[16]), c.depth);
        EXPECT_EQ(std::uint8_t(first[17]), 0x20);
        CImageBuffer image, palette;
        ASSERT_TRUE(Read(first, image, palette));
        EXPECT_EQ(image.format, c.format);
        EXPECT_EQ(Pixels(image), Pixels(source));
        EXPECT_EQ(Write(image), first);
    }
}

TEST(Tga, TwentyFourBitSurfaceIsWrittenAsThirtyTwo)
{
    CImageBuffer source(2, 1, PF_R8G8B8, 0, 1);
    const std::uint8_t pixels[] = {1, 2, 3, 4, 5, 6};
    std::memcpy(source.bits, pixels, sizeof pixels);
    std::string file = Write(source);
    ASSERT_EQ(file.size(), 18u + 2 * 4);
    EXPECT_EQ(std::uint8_t(file[2]), 2);
    EXPECT_EQ(std::uint8_t(file[16]), 32);
    // Bytes 21 and 25, the fourth of each pixel, are passed over: a 24-bit source has no alpha to
    // compare them with.
    EXPECT_EQ(Bytes(file.begin() + 18, file.begin() + 21), (Bytes{1, 2, 3}));
    EXPECT_EQ(Bytes(file.begin() + 22, file.begin() + 25), (Bytes{4, 5, 6}));
}

TEST(Tga, FormatTables)
{
    struct Case {
        std::uint8_t depth, mapType;
        EPixelFormat pixels;
    };
    // Depth 16 depends on the map type: P16 with a colour map, X1R5G5B5 without. Depths 15 and 16
    // share a format when there is no map, and 12 has none, which makes ReadTgaImage refuse the
    // file.
    const Case pixelCases[] = {{8, 0, PF_P8},      {15, 0, PF_X1R5G5B5}, {16, 0, PF_X1R5G5B5}, {16, 1, PF_P16},
                               {24, 1, PF_R8G8B8}, {32, 0, PF_A8R8G8B8}, {12, 0, PF_UNKNOWN}};
    for (const Case& c : pixelCases) {
        TgaHeader h = Header(2, 1, 1, c.depth);
        h.colorMapType = c.mapType;
        EXPECT_EQ(TgaFormatOfPixels(h), c.pixels) << int(c.depth);
    }
    struct MapCase {
        std::uint8_t entrySize;
        EPixelFormat format;
    };
    const MapCase mapCases[] = {{8, PF_R3G3B2},  {15, PF_X1R5G5B5}, {16, PF_X1R5G5B5},
                                {24, PF_R8G8B8}, {32, PF_A8R8G8B8}, {7, PF_UNKNOWN}};
    for (const MapCase& c : mapCases) {
        TgaHeader h;
        h.colorMapEntrySize = c.entrySize;
        EXPECT_EQ(TgaFormatOfColorMap(h), c.format) << int(c.entrySize);
    }
}

TEST(Tga, OrientationAndImageId)
{
    struct Case {
        std::uint8_t descriptor;
        std::uint8_t idLength;
        Bytes expected;
    };
    const Case cases[] = {
        {0x00, 0, {3, 4, 1, 2}}, // first file row is the bottom row
        {0x20, 0, {1, 2, 3, 4}},
        {0x20, 5, {1, 2, 3, 4}}, // five ID bytes skipped
    };
    for (const Case& c : cases) {
        TgaHeader h = Header(2, 2, 2, 32, c.descriptor);
        h.idLength = c.idLength;
        Bytes rest(c.idLength, 0xEE);
        // The value goes into the first byte of each 32-bit pixel, so the pixel order can be read
        // from every fourth byte. For descriptor 0x00 the file rows 1 2 and 3 4 come out as 3 4 1
        // 2.
        for (std::uint8_t v : {1, 2, 3, 4})
            rest.insert(rest.end(), {v, 0, 0, 0});
        Bytes pixels = ReadPixels(File(h, rest));
        Bytes firstBytes;
        for (std::size_t i = 0; i < pixels.size(); i += 4)
            firstBytes.push_back(pixels[i]);
        EXPECT_EQ(firstBytes, c.expected) << int(c.descriptor) << " " << int(c.idLength);
    }
}

TEST(Tga, RunLengthPackets)
{
    struct Case {
        const char* name;
        std::uint16_t width, height;
        Bytes data;
        Bytes expected; // first byte of every pixel, rows top first
    };
    // The top bit of a packet's first byte marks a run, the low seven bits hold the pixel count
    // less one: 0x83 repeats one pixel 4 times, 0x02 copies 3. 0xFF and 0x7F ask for 128 pixels,
    // but only the 2 that fit are stored. When the data runs out, the missing pixels stay 0.
    const Case cases[] = {
        {"run of four", 4, 1, {0x83, 9, 9, 9}, {9, 9, 9, 9}},
        {"raw three", 3, 1, {0x02, 1, 1, 1, 2, 2, 2, 3, 3, 3}, {1, 2, 3}},
        {"run across the row end", 2, 2, {0x00, 5, 5, 5, 0x82, 6, 6, 6}, {5, 6, 6, 6}},
        {"run cut at the block end", 2, 1, {0xFF, 7, 7, 7}, {7, 7}},
        {"raw cut at the block end", 2, 1, {0x7F, 1, 1, 1, 2, 2, 2, 3, 3, 3}, {1, 2}},
        {"stream ends early", 3, 1, {0x00, 4, 4, 4}, {4, 0, 0}},
    };
    for (const Case& c : cases) {
        std::string file = File(Header(10, c.width, c.height, 24), c.data);
        // The length check is for whole pictures; feed ReadTgaPixels directly.
        CImageBuffer image(c.width, c.height, PF_R8G8B8, 0, 1);
        std::istringstream in(file);
        TgaHeader h;
        ReadTgaHeader(in, h);
        ReadTgaPixels(in, h, &image);
        Bytes pixels = Pixels(image), firstBytes;
        for (std::size_t i = 0; i < pixels.size(); i += 3) {
            firstBytes.push_back(pixels[i]);
            EXPECT_EQ(pixels[i + 1], pixels[i]) << c.name;
        }
        EXPECT_EQ(firstBytes, c.expected) << c.name;
    }
}

TEST(Tga, ColorMapFillsA256EntryPaletteFromItsFirstIndex)
{
    TgaHeader h = Header(1, 2, 1, 8);
    h.colorMapType = 1;
    h.colorMapFirst = 3;
    h.colorMapLength = 2;
    h.colorMapEntrySize = 24;
    std::string file = File(h, {10, 11, 12, 20, 21, 22, /* pixels */ 3, 255});
    CImageBuffer image, palette;
    ASSERT_TRUE(Read(file, image, palette));
    EXPECT_EQ(image.format, PF_P8);
    EXPECT_EQ(Pixels(image), (Bytes{3, 255}));
    ASSERT_EQ(palette.width, 256u);
    EXPECT_EQ(palette.format, PF_R8G8B8);
    Bytes entries = Pixels(palette);
    // The first map entry belongs to index 3, at byte 3 * 3 = 9, and the two entries reach up to
    // byte 15. Index 255, which a pixel uses though the map doesn't define it, stays 0.
    EXPECT_EQ(Bytes(entries.begin() + 9, entries.begin() + 15), (Bytes{10, 11, 12, 20, 21, 22}));
    EXPECT_EQ(Bytes(entries.begin(), entries.begin() + 9), Bytes(9, 0));
    EXPECT_EQ(entries[255 * 3], 0);
}

TEST(Tga, TrueColourPixelsFollowAnUnusedColourMap)
{
    struct Case {
        std::uint8_t type;
        Bytes pixelData;
    };
    const Case cases[] = {
        {2, {1, 2, 3, 4, 5, 6}},
        {10, {0x81, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        TgaHeader h = Header(c.type, 2, 1, 24);
        h.idLength = 1;
        h.colorMapType = 1;
        h.colorMapLength = 3;
        h.colorMapEntrySize = 15; // two bytes an entry
        // One ID byte, then 3 entries of 2 bytes each, as 15 bits round up to two bytes. Skipping
        // 15 / 8 = 1 byte an entry would leave three 9s to be read as pixels.
        Bytes rest = {0xEE, /* map */ 9, 9, 9, 9, 9, 9};
        rest.insert(rest.end(), c.pixelData.begin(), c.pixelData.end());
        const std::string file = File(h, rest);
        const Bytes expected = c.type == 2 ? Bytes{1, 2, 3, 4, 5, 6} : Bytes{1, 2, 3, 1, 2, 3};
        EXPECT_EQ(ReadPixels(file), expected) << int(c.type);
        CImageBuffer image(2, 1, PF_R8G8B8, 0, 1);
        std::istringstream in(file);
        LoadTga(in, &image);
        EXPECT_EQ(Pixels(image), expected) << int(c.type);
    }
}

class TgaRefusal : public PictureFiles {};

TEST_F(TgaRefusal, DamagedFilesAreRefusedWithALine)
{
    struct Case {
        const char* name;
        TgaHeader header;
        std::size_t dataBytes;
    };
    TgaHeader mapped = Header(1, 2, 2, 8);
    mapped.colorMapType = 1;
    mapped.colorMapLength = 1;
    mapped.colorMapEntrySize = 12;
    // Where the length is not the fault, there is enough data: 9000 bytes cover the 9000 x 1
    // picture, so only its size can be refused. The raw case needs 4 * 4 * 4 = 64 bytes and has
    // 63. The run-length one needs at least 3 packets for 300 pixels, 3 * 5 = 15 bytes, and has 9.
    const Case cases[] = {
        {"unknown depth", Header(2, 2, 2, 12), 64},
        {"greyscale type", Header(3, 2, 2, 8), 64},
        {"no image", Header(0, 2, 2, 8), 64},
        {"width 0", Header(2, 0, 2, 32), 64},
        {"oversized", Header(2, 9000, 1, 8), 9000},
        {"short raw data", Header(2, 4, 4, 32), 63},
        {"short run-length data", Header(10, 300, 1, 32), 9},
        {"unknown colour-map entry", mapped, 64},
        {"header cut", Header(2, 1, 1, 8), 0},
    };
    for (const Case& c : cases) {
        std::string file = File(c.header, Bytes(c.dataBytes, 0));
        // 0 stands for a header cut to 10 of its 18 bytes.
        if (c.dataBytes == 0)
            file.resize(10);
        CImageBuffer image, palette;
        // The log grows over the cases, so only what this one adds is compared. rfind with
        // position 0 tests for a prefix.
        const std::size_t before = Logged().size();
        EXPECT_FALSE(Read(file, image, palette)) << c.name;
        const std::string logged = Logged().substr(before);
        EXPECT_EQ(logged.rfind("Erreur( ReadTgaImage ) : Lecture tga impossible (", 0), 0u) << c.name << logged;
        EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 1) << c.name;
    }
}

TEST(Tga, SurfaceOfAnotherSizeReadsNothing)
{
    // The file has two rows and the surface one; the surface is left alone rather than filled in
    // part.
    std::string file = File(Header(2, 2, 2, 8), {1, 2, 3, 4});
    CImageBuffer image(2, 1, PF_P8, 0, 1);
    std::istringstream in(file);
    LoadTga(in, &image);
    EXPECT_EQ(Pixels(image), (Bytes{0, 0}));
}

TEST(Tga, StdioReaders)
{
    TgaHeader h = Header(2, 2, 1, 16);
    h.idLength = 2;
    std::string file = File(h, {0xAA, 0xBB, 1, 2, 3, 4});
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    std::fwrite(file.data(), 1, file.size(), f);
    // A stdio stream must be repositioned between writing and reading. Later the ID has to be
    // skipped by hand: ReadTgaHeaderFile stops at 18, and ReadTgaPixelsFile reads from where the
    // file stands.
    std::rewind(f);
    TgaHeader read;
    ReadTgaHeaderFile(f, read);
    EXPECT_EQ(read.width, 2);
    EXPECT_EQ(std::ftell(f), 18); // the ID field is the caller's to skip
    std::fseek(f, read.idLength, SEEK_CUR);
    CImageBuffer image(2, 1, TgaFormatOfPixels(read), 0, 1);
    ReadTgaPixelsFile(f, read, &image);
    std::fclose(f);
    EXPECT_EQ(Pixels(image), (Bytes{1, 2, 3, 4}));
}
