/*
 * Runs ijlInit, ijlRead and ijlFree over small JPEGs held in memory. Decode goes through the whole
 * cycle: a header read fills in the size, which then sizes the output buffer and describes the DIB
 * for the image read. Two tests examine the pixels, channel order and row layout that come out.
 * The refusal test fills the properties by hand instead, so that each row of its table breaks one
 * thing and expects one error code.
 */
#include "platform/ijl/Ijl.h"

#include "support/JpegFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Decoded {
    IJLERR header;
    IJLERR image;
    JPEG_CORE_PROPERTIES properties;
};

Decoded Decode(const std::vector<std::uint8_t>& jpeg, std::vector<std::uint8_t>& out, int color, int pad = 0,
               int channels = 3)
{
    Decoded d{};
    ijlInit(&d.properties);
    d.properties.JPGBytes = jpeg.data();
    d.properties.JPGSizeBytes = static_cast<std::uint32_t>(jpeg.size());
    d.header = ijlRead(&d.properties, IJL_JBUFF_READPARAMS);
    // The size comes from the header read, so that read has to come first. The 0xEE fill shows
    // afterwards which bytes the decoder left untouched: 8 pixels of 3 channels with a pad of 4
    // give 28 bytes a row.
    out.assign(std::size_t(d.properties.JPGWidth * channels + pad) * d.properties.JPGHeight, 0xEE);
    d.properties.DIBWidth = d.properties.JPGWidth;
    d.properties.DIBHeight = d.properties.JPGHeight;
    d.properties.DIBChannels = channels;
    d.properties.DIBColor = color;
    d.properties.DIBPadBytes = pad;
    d.properties.DIBBytes = out.data();
    d.image = ijlRead(&d.properties, IJL_JBUFF_READWHOLEIMAGE);
    EXPECT_EQ(ijlFree(&d.properties), IJL_OK);
    return d;
}

} // namespace

TEST(Ijl, DecodesInTheAskedChannelOrder)
{
    struct Case {
        int color, channels;
        int first, third; // expected first and third byte of a pixel
    };
    const auto jpeg = FlatJpeg(16, 8, 200, 100, 30);
    // The fixture colour is 200, 100, 30. IJL_BGR therefore puts 30 first and IJL_RGB puts 200
    // first, while the middle byte stays 100 in both.
    const Case cases[] = {{IJL_BGR, 3, 30, 200}, {IJL_RGB, 3, 200, 30}, {IJL_BGR, 4, 30, 200}, {IJL_RGB, 4, 200, 30}};
    for (const Case& c : cases) {
        std::vector<std::uint8_t> out;
        Decoded d = Decode(jpeg, out, c.color, 0, c.channels);
        ASSERT_EQ(d.header, IJL_OK);
        EXPECT_EQ(d.properties.JPGWidth, 16);
        EXPECT_EQ(d.properties.JPGHeight, 8);
        EXPECT_EQ(d.properties.JPGChannels, 3);
        ASSERT_EQ(d.image, IJL_OK);
        // Colour bytes are compared with Near because JPEG is lossy. The fourth byte is not stored
        // in the picture, so it has to be exactly 255.
        for (std::size_t i = 0; i < out.size(); i += std::size_t(c.channels)) {
            EXPECT_TRUE(Near(out[i], c.first)) << i;
            EXPECT_TRUE(Near(out[i + 1], 100)) << i;
            EXPECT_TRUE(Near(out[i + 2], c.third)) << i;
            if (c.channels == 4) {
                EXPECT_EQ(out[i + 3], 255) << i;
            }
        }
    }
}

TEST(Ijl, TopRowFirstGreyInThreeChannelsAndPaddedRows)
{
    std::vector<std::uint8_t> grey(8 * 8, 0);
    // Only the first 8 bytes turn white, so a picture decoded bottom row first would show black at
    // the start.
    for (int x = 0; x < 8; ++x)
        grey[x] = 255; // top row white
    std::vector<std::uint8_t> out;
    Decoded d = Decode(EncodeJpeg(grey, 8, 8, 1), out, IJL_BGR, 4);
    ASSERT_EQ(d.image, IJL_OK);
    EXPECT_EQ(d.properties.JPGChannels, 1);
    // A row is 24 pixel bytes and 4 pad bytes, 28 in all. Index 24 is the first pad byte of the
    // top row, and 7 * 28 + 27 = 223 is the last byte of the buffer.
    const std::size_t stride = 8 * 3 + 4;
    EXPECT_TRUE(Near(out[0], 255) && Near(out[1], 255) && Near(out[2], 255));
    EXPECT_TRUE(Near(out[7 * stride], 0));
    EXPECT_EQ(out[24], 0xEE); // the padding is left alone
    EXPECT_EQ(out[7 * stride + 27], 0xEE);
}

TEST(Ijl, Refusals)
{
    const auto jpeg = FlatJpeg(8, 8, 1, 2, 3);
    std::vector<std::uint8_t> out(8 * 8 * 3);
    struct Case {
        const char* name;
        const std::uint8_t* bytes;
        std::uint32_t size;
        IJLIOTYPE io;
        int width, channels, color;
        IJLERR expected;
    };
    const std::uint8_t garbage[16] = {1, 2, 3};
    // The whole-image rows are read without a header read before them, so that read has to find
    // the JPEG's own width of 8 by itself to refuse a DIB width of 7.
    const Case cases[] = {
        {"no data", nullptr, 0, IJL_JBUFF_READPARAMS, 8, 3, IJL_BGR, IJL_NO_JPEG_DATA},
        {"not a JPEG", garbage, sizeof garbage, IJL_JBUFF_READPARAMS, 8, 3, IJL_BGR, IJL_BAD_HEADER},
        {"header cut", jpeg.data(), 20, IJL_JBUFF_READPARAMS, 8, 3, IJL_BGR, IJL_BAD_HEADER},
        {"other width", jpeg.data(), std::uint32_t(jpeg.size()), IJL_JBUFF_READWHOLEIMAGE, 7, 3, IJL_BGR, IJL_BAD_DIB},
        {"two channels", jpeg.data(), std::uint32_t(jpeg.size()), IJL_JBUFF_READWHOLEIMAGE, 8, 2, IJL_BGR, IJL_BAD_DIB},
        {"unknown colour", jpeg.data(), std::uint32_t(jpeg.size()), IJL_JBUFF_READWHOLEIMAGE, 8, 3, 9, IJL_BAD_COLOR},
        {"unknown read", jpeg.data(), std::uint32_t(jpeg.size()), IJLIOTYPE(7), 8, 3, IJL_BGR, IJL_BAD_IO_TYPE},
    };
    for (const Case& c : cases) {
        JPEG_CORE_PROPERTIES p;
        ijlInit(&p);
        p.JPGBytes = c.bytes;
        p.JPGSizeBytes = c.size;
        p.DIBWidth = c.width;
        p.DIBHeight = 8;
        p.DIBChannels = c.channels;
        p.DIBColor = c.color;
        p.DIBBytes = out.data();
        EXPECT_EQ(ijlRead(&p, c.io), c.expected) << c.name;
        ijlFree(&p);
    }
    EXPECT_EQ(ijlRead(nullptr, IJL_JBUFF_READPARAMS), IJL_NULL_PROPERTIES);
}
