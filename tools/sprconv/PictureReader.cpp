/*
 * Loads a PNG or TGA file into a Picture with one 0xAARRGGBB word a pixel, top row first.
 * ReadPicture picks the decoder by the file's extension, and both decoders bring their format to
 * that same layout. A failure of either gives nullopt without a reason, so the caller words the
 * message.
 */
#include "sprconv/SpriteWriter.h"

#include "base/ByteReader.h"

#include <png.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

namespace SprConv {

namespace {

// end must be given in lower case, as only the characters of text are lowered.
bool EndsWithNoCase(const std::string& text, const std::string& end)
{
    if (text.size() < end.size())
        return false;
    for (std::size_t i = 0; i < end.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[text.size() - end.size() + i])) != end[i])
            return false;
    }
    return true;
}

// Types 2 (true colour) and 10 (run-length true colour), 24 or 32 bits.
std::optional<Picture> ReadTga(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    // The reads and skips below add up to the 18 bytes of a TGA header. A file that can't be
    // opened gives no bytes and ends at the Failed test.
    ByteReader header(bytes.data(), bytes.size());
    const int idLength = header.U8();
    header.Skip(1);
    const int type = header.U8();
    header.Skip(9);
    const int width = header.U16();
    const int height = header.U16();
    const int bits = header.U8();
    // This bit says that the rows are stored from the top; without it they run from the bottom up.
    const bool topDown = (header.U8() & 0x20) != 0;
    if (header.Failed())
        return std::nullopt;
    if ((type != 2 && type != 10) || (bits != 24 && bits != 32))
        return std::nullopt;
    const std::size_t pixelSize = bits / 8;
    std::size_t at = 18 + std::size_t(idLength);
    Picture picture{width, height, std::vector<std::uint32_t>(std::size_t(width) * height)};
    // Reads pixelSize bytes from p, so the bounds must be checked before the call. Bytes 10 20 30
    // in hex become 0xFF302010, opaque when there is no alpha byte.
    auto pixelAt = [&](std::size_t p) {
        const std::uint32_t alpha = pixelSize == 4 ? bytes[p + 3] : 0xFF;
        return alpha << 24 | std::uint32_t(bytes[p + 2]) << 16 | std::uint32_t(bytes[p + 1]) << 8 | bytes[p];
    };
    std::size_t done = 0;
    std::vector<std::uint32_t> decoded(picture.pixels.size());
    while (done < decoded.size()) {
        // Uncompressed data passes through the same loop as runs of one stored pixel.
        std::size_t run = 1;
        bool repeat = false;
        if (type == 10) {
            if (at >= bytes.size())
                return std::nullopt;
            // The low seven bits hold the length less one, the top bit marks a repeat: 0x83 is one
            // pixel used four times, 0x02 is three stored pixels.
            run = (bytes[at] & 0x7F) + 1;
            repeat = (bytes[at] & 0x80) != 0;
            ++at;
        }
        // A repeated packet holds one pixel for the whole run.
        const std::size_t stored = repeat ? 1 : run;
        if (at + stored * pixelSize > bytes.size())
            return std::nullopt;
        // A run may cross from one row to the next, but is cut at the end of the image.
        for (std::size_t i = 0; i < run && done < decoded.size(); ++i)
            decoded[done++] = pixelAt(at + (repeat ? 0 : i * pixelSize));
        at += stored * pixelSize;
    }
    for (int row = 0; row < height; ++row) {
        // In a bottom-up image of height 3, row 0 comes from stored row 2.
        const int source = topDown ? row : height - 1 - row;
        std::copy_n(decoded.begin() + std::ptrdiff_t(source) * width, width,
                    picture.pixels.begin() + std::ptrdiff_t(row) * width);
    }
    return picture;
}

std::optional<Picture> ReadPng(const std::string& path)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return std::nullopt;
    // Must be set before PNG_IMAGE_SIZE, which works out the buffer's size from the format.
    image.format = PNG_FORMAT_BGRA;
    std::vector<std::uint8_t> bytes(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    Picture picture{int(image.width), int(image.height),
                    std::vector<std::uint32_t>(std::size_t(image.width) * image.height)};
    // Blue, green, red, alpha: one little-endian 0xAARRGGBB word a pixel.
    ByteReader in(bytes.data(), bytes.size());
    for (std::uint32_t& pixel : picture.pixels)
        pixel = in.U32();
    return picture;
}

} // namespace

// Goes by the name alone, not the content; another extension gives nullopt.
std::optional<Picture> ReadPicture(const std::string& path)
{
    if (EndsWithNoCase(path, ".png"))
        return ReadPng(path);
    if (EndsWithNoCase(path, ".tga"))
        return ReadTga(path);
    return std::nullopt;
}

} // namespace SprConv
