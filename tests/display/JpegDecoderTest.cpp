/*
 * Checks CJpegDecoder on small files, from the header scan to the decoded pixels. Put() writes the
 * bytes, and Bind() opens them through the file manager and hands the id to the decoder; Open()
 * then reads the stream and Decode() fills a locked surface. Decode() returns nothing, so the
 * tests judge it by the pixels and the log. Reading starts at the file's current position, so
 * decoding the same file again takes a Seek(0, false) before Open().
 */
#include "display/image/JpegDecoder.h"

#include "PictureFiles.h"
#include "display/image/ImageBuffer.h"
#include "support/JpegFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

class JpegDecoderTest : public PictureFiles {
protected:
    // Binds a decoder to name, opened by id.
    bool Bind(CJpegDecoder& decoder, const char* name)
    {
        // The id stays with the fixture, which closes the file. The decoder merely refers to it:
        // after files.Close(id) its Tell() gives -1.
        if (!files.Open(id, name, "rb"))
            return false;
        decoder.OpenDataFile(id);
        return true;
    }
    ~JpegDecoderTest() override { files.Close(id); }

    std::uint32_t id = 0;
};

// Without this step Decode() leaves the surface untouched, as the "not locked" case shows.
void Lock(Tarnwel::CSurface& surface)
{
    surface.flags |= Tarnwel::SurfaceLockWrite;
    surface.VirtualLock(0);
}

} // namespace

TEST_F(JpegDecoderTest, DecodesAFileIntoAnR8G8B8Buffer)
{
    Put("face.jpg", FlatJpeg(24, 16, 200, 100, 30));
    CJpegDecoder decoder;
    ASSERT_TRUE(Bind(decoder, "face.jpg"));
    EXPECT_EQ(decoder.Open(), IJL_OK);
    ASSERT_EQ(decoder.GetWidth(), 24u);
    ASSERT_EQ(decoder.GetHeight(), 16u);
    CImageBuffer image(24, 16, PF_R8G8B8, 0, 1);
    Lock(image);
    decoder.Decode(&image);
    const auto* p = static_cast<const std::uint8_t*>(image.bits);
    for (std::size_t i = 0; i < std::size_t(24) * 16 * 3; i += 3) {
        // The bytes lie blue, green, red, the reverse of the colour arguments of FlatJpeg().
        // Near() allows for the loss in JPEG coding.
        ASSERT_TRUE(Near(p[i], 30) && Near(p[i + 1], 100) && Near(p[i + 2], 200)) << i;
    }
    EXPECT_EQ(Logged(), "");
}

// The 32-bit surfaces get the 24-bit decode's very bytes, with alpha 255.
TEST_F(JpegDecoderTest, DecodesStraightIntoThirtyTwoBitSurfaces)
{
    // Neighbouring bytes differ (0, 37, 74, 111, 148, ...), so a shifted pixel or swapped channels
    // would show, which a flat picture could hide. The wide surfaces are compared with the 24-bit
    // decode and not with these values, because JPEG does not give them back exactly.
    std::vector<std::uint8_t> rgb(std::size_t(24) * 16 * 3);
    for (std::size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = static_cast<std::uint8_t>(i * 37 % 251);
    Put("face.jpg", EncodeJpeg(rgb, 24, 16, 3));
    CJpegDecoder decoder;
    ASSERT_TRUE(Bind(decoder, "face.jpg"));
    ASSERT_EQ(decoder.Open(), IJL_OK);
    CImageBuffer narrow(24, 16, PF_R8G8B8, 0, 1);
    Lock(narrow);
    decoder.Decode(&narrow);
    const auto* n = static_cast<const std::uint8_t*>(narrow.bits);
    for (const EPixelFormat& format : {PF_X8R8G8B8, PF_A8R8G8B8}) {
        decoder.Seek(0, false);
        ASSERT_EQ(decoder.Open(), IJL_OK);
        CImageBuffer wide(24, 16, format, 0, 1);
        Lock(wide);
        decoder.Decode(&wide);
        const auto* w = static_cast<const std::uint8_t*>(wide.bits);
        for (std::size_t i = 0; i < std::size_t(24) * 16; ++i) {
            ASSERT_EQ(w[i * 4], n[i * 3]) << i;
            ASSERT_EQ(w[i * 4 + 1], n[i * 3 + 1]) << i;
            ASSERT_EQ(w[i * 4 + 2], n[i * 3 + 2]) << i;
            ASSERT_EQ(w[i * 4 + 3], 255) << i;
        }
    }
    EXPECT_EQ(Logged(), "");
}

TEST_F(JpegDecoderTest, DecodeRefusesASurfaceThatDoesNotFitExactly)
{
    Put("face.jpg", FlatJpeg(16, 8, 10, 20, 30));
    struct Case {
        const char* name;
        DWORD width, height;
        EPixelFormat format;
        LONG pitch;
        bool locked;
    };
    // Each case departs from the 16 by 8 picture in one respect. The pitch counts pixels, so 20
    // leaves four spare pixels in each row, and that is refused for 24 and 32 bits alike.
    const Case cases[] = {
        {"smaller", 8, 8, PF_R8G8B8, 0, true},
        {"taller", 16, 9, PF_R8G8B8, 0, true},
        {"other format", 16, 8, PF_R5G6B5, 0, true},
        {"padded rows", 16, 8, PF_R8G8B8, 20, true},
        {"padded 32-bit rows", 16, 8, PF_X8R8G8B8, 20, true},
        {"not locked", 16, 8, PF_R8G8B8, 0, false},
    };
    CJpegDecoder decoder;
    ASSERT_TRUE(Bind(decoder, "face.jpg"));
    for (const Case& c : cases) {
        decoder.Seek(0, false);
        ASSERT_EQ(decoder.Open(), IJL_OK) << c.name;
        CImageBuffer image(c.width, c.height, c.format, c.pitch, 1);
        if (c.locked)
            Lock(image);
        decoder.Decode(&image);
        const auto* p = static_cast<const std::uint8_t*>(image.bits);
        // The picture's blue is about 30, so a 0 here means that nothing was decoded into the
        // surface.
        EXPECT_EQ(p[0], 0) << c.name;
    }
    // Just the start of the log is compared: the first refusal, of the smaller surface, must have
    // written this line before anything else.
    EXPECT_EQ(Logged().find("Jpg -8\n"), 0u);
    // After the refusals the next Open starts afresh and decodes.
    decoder.Seek(0, false);
    ASSERT_EQ(decoder.Open(), IJL_OK);
    CImageBuffer image(16, 8, PF_R8G8B8, 0, 1);
    Lock(image);
    decoder.Decode(&image);
    EXPECT_TRUE(Near(static_cast<const std::uint8_t*>(image.bits)[0], 30));
}

TEST_F(JpegDecoderTest, FailedOpenMakesDecodeLogItsCodeAndOnlyFree)
{
    auto jpeg = FlatJpeg(8, 8, 1, 2, 3);
    auto corrupt = jpeg;
    // A loop, not std::fill: at -O1 g++ cannot see the stream is longer than two bytes and
    // warns of a memset of a negative length.
    for (std::size_t i = 2; i < corrupt.size(); ++i)
        corrupt[i] = 0x11;
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::uint32_t dataSize;
    };
    // The short read asks for one byte more than the file holds. The corrupt stream keeps its
    // first two bytes, so it begins like a JPEG and fails after that.
    const Case cases[] = {
        {"short read", jpeg, std::uint32_t(jpeg.size() + 1)},
        {"corrupt stream", corrupt, std::uint32_t(corrupt.size())},
    };
    for (const Case& c : cases) {
        Put("face.jpg", c.bytes);
        CJpegDecoder decoder;
        ASSERT_TRUE(Bind(decoder, "face.jpg")) << c.name;
        decoder.SetDataSize(c.dataSize);
        const std::size_t before = Logged().size();
        const int result = decoder.Open();
        EXPECT_LT(result, 0) << c.name;
        EXPECT_EQ(decoder.GetWidth(), 0u) << c.name;
        CImageBuffer image(8, 8, PF_R8G8B8, 0, 1);
        Lock(image);
        decoder.Decode(&image);
        EXPECT_EQ(static_cast<const std::uint8_t*>(image.bits)[0], 0) << c.name;
        EXPECT_EQ(Logged().substr(before), "Jpg " + std::to_string(result) + "\n") << c.name;
        // The failure is told once: a stray second Decode has nothing left to report.
        decoder.Decode(&image);
        EXPECT_EQ(Logged().substr(before), "Jpg " + std::to_string(result) + "\n") << c.name;
        // The next Bind() overwrites id, so a file left open here could no longer be closed by the
        // fixture.
        files.Close(id);
    }
}

TEST_F(JpegDecoderTest, DataFileOperations)
{
    Put("data.bin", {1, 2, 3, 4, 5, 6, 7, 8});
    CJpegDecoder unbound;
    std::uint8_t byte = 0;
    // Reading 0 bytes succeeds even with no file bound. An unbound decoder also tells position 0,
    // unlike one whose file was closed, which tells -1.
    EXPECT_TRUE(unbound.Read(&byte, 0));
    EXPECT_FALSE(unbound.Read(&byte, 1));
    EXPECT_EQ(unbound.Tell(), 0);
    EXPECT_EQ(unbound.GetSize(), 0u);

    CJpegDecoder decoder;
    ASSERT_TRUE(Bind(decoder, "data.bin"));
    EXPECT_EQ(decoder.GetDataSize(), 8u);
    decoder.Seek(3, false);
    // GetSize() has to leave the position at 3, which the next check proves. The relative seek
    // then leads to 5, so the first byte read is 6 and three bytes reach the end of the file.
    EXPECT_EQ(decoder.GetSize(), 8u);
    EXPECT_EQ(decoder.Tell(), 3);
    decoder.Seek(2, true);
    std::uint8_t bytes[3] = {};
    EXPECT_TRUE(decoder.Read(bytes, 3));
    EXPECT_EQ(bytes[0], 6);
    EXPECT_FALSE(decoder.Read(bytes, 1));
    EXPECT_FALSE(decoder.Read(nullptr, 1));
    files.Close(id);
    EXPECT_EQ(decoder.Tell(), -1);
}

TEST_F(JpegDecoderTest, HeaderScan)
{
    auto colour = FlatJpeg(40, 24, 1, 2, 3);
    std::vector<std::uint8_t> grey(16 * 8, 90);
    auto greyJpeg = EncodeJpeg(grey, 16, 8, 1);
    // SOI, a comment of length 2 (skips nothing), fill bytes, a frame header of height 0x8000.
    std::vector<std::uint8_t> negative = {0xFF, 0xD8, 0xFF, 0xFE, 0x00, 0x02, 0xFF, 0xFF, 0xC0,
                                          0x00, 0x11, 0x08, 0x80, 0x00, 0x00, 0x10, 0x03};
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool found;
        std::uint32_t width, height;
        EPixelFormat format;
    };
    // In the "negative height" stream the comment's length of 2 covers just the length field, so
    // the scan goes on right behind it, passes the fill bytes and meets the frame header 0xC0.
    // There 0x8000 is taken as a signed 16-bit height, -32768, which reads as 0xFFFF8000 unsigned;
    // the width is 0x0010 = 16. The component count picks the format: 3 gives PF_R8G8B8, 1 gives
    // PF_L8.
    const Case cases[] = {
        {"colour", colour, true, 40, 24, PF_R8G8B8},
        {"grey", greyJpeg, true, 16, 8, PF_L8},
        {"negative height", negative, true, 16, 0xFFFF8000u, PF_R8G8B8},
        {"cut after the start", {0xFF, 0xD8}, false, 0, 0, PF_UNKNOWN},
        {"fill bytes to the end", std::vector<std::uint8_t>(64, 0xFF), false, 0, 0, PF_UNKNOWN},
        {"stuffed zero to the end", {0xFF, 0x00, 0x12, 0x34}, false, 0, 0, PF_UNKNOWN},
        {"frame header cut", {0xFF, 0xC0, 0x00, 0x11, 0x08}, false, 0, 0, PF_UNKNOWN},
    };
    for (const Case& c : cases) {
        Put("scan.jpg", c.bytes);
        CJpegDecoder decoder;
        ASSERT_TRUE(Bind(decoder, "scan.jpg"));
        EXPECT_EQ(decoder.ReadHeader(), c.found) << c.name;
        EXPECT_EQ(decoder.GetFormat(), c.format) << c.name;
        if (c.found) {
            EXPECT_EQ(decoder.GetWidth(), c.width) << c.name;
            EXPECT_EQ(decoder.GetHeight(), c.height) << c.name;
        }
        files.Close(id);
    }
}
